// The accessibility walker finds what a screen reader could not speak, and nothing else.
#include "support/AccessibilityWalk.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

// Builds small dialogs in code and compares what the walker reports about them with exact lists.
// Qt Test runs each private slot as a test of its own, and the two share no state, since each owns
// its dialog on the stack and the child widgets go with it. One test names the silent controls
// step by step until the list is empty; the other looks for two visible widgets that claim the
// same Alt letter.
class TestAccessibilityWalk : public QObject
{
    Q_OBJECT

private slots:
    void findsWhatCannotBeSpoken();
    void repeatedMnemonics();
};

void TestAccessibilityWalk::findsWhatCannotBeSpoken()
{
    QDialog window;
    auto *layout = new QGridLayout(&window);
    auto *group = new QGroupBox(QStringLiteral("Группа"), &window);
    auto *inGroup = new QGridLayout(group);
    layout->addWidget(group, 0, 0);

    auto *label = new QLabel(QStringLiteral("&Путь:"), group);
    auto *path = new QLineEdit(group);
    label->setBuddy(path);
    // The same "..." text appears on two buttons: this one must be reported, while the next passes
    // only because of its accessible name.
    auto *pick = new QToolButton(group);
    pick->setText(QStringLiteral("..."));
    pick->setObjectName(QStringLiteral("pick"));
    auto *named = new QToolButton(group);
    named->setText(QStringLiteral("..."));
    named->setAccessibleName(QStringLiteral("Выбрать путь"));
    // Named by its group's title only, as Qt would: a screen reader hears the group, not the field.
    auto *bare = new QSpinBox(group);
    bare->setObjectName(QStringLiteral("bare"));
    auto *list = new QComboBox(group);
    list->setObjectName(QStringLiteral("list"));
    list->addItems({QStringLiteral("один"), QStringLiteral("два")});
    auto *hidden = new QLineEdit(group);
    // An explicit hide outlasts the parent's show(), so this nameless field stays invisible and
    // must be missing from the report.
    hidden->hide();
    inGroup->addWidget(label, 0, 0);
    inGroup->addWidget(path, 0, 1);
    inGroup->addWidget(pick, 0, 2);
    inGroup->addWidget(named, 0, 3);
    inGroup->addWidget(bare, 1, 0);
    inGroup->addWidget(list, 1, 1);
    inGroup->addWidget(hidden, 1, 2);

    auto *tree = new QTreeWidget(&window);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setAccessibleName(QStringLiteral("Таблица"));
    tree->setColumnCount(3);
    auto *row = new QTreeWidgetItem(tree);
    row->setText(0, QStringLiteral("текст"));
    // Column 1 has a widget but no item text, so it is reported as "cell 0,1" (row 0, column 1).
    // Column 2 has neither and is not reported.
    tree->setItemWidget(row, 1, new QLabel(QStringLiteral("<a href=\"https://example.org/\">ссылка</a>")));
    layout->addWidget(tree, 1, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The comparison is order-sensitive: the controls come in the order they were created, then
    // the cell.
    QCOMPARE(AccessibilityWalk::unnamedControls(&window),
             (QStringList{"QToolButton pick", "QSpinBox bare", "QComboBox list", "cell 0,1 of tree"}));
    QCOMPARE(AccessibilityWalk::spokenName(path), QStringLiteral("Путь:"));
    // The combo box's current item, "один", must not pass for its name.
    QCOMPARE(AccessibilityWalk::spokenName(list), QString());
    // Once the last cell carries its own text and the others are named, nothing is left.
    tree->removeItemWidget(row, 1);
    row->setText(1, QStringLiteral("ссылка"));
    pick->setAccessibleName(QStringLiteral("Выбрать"));
    bare->setAccessibleName(QStringLiteral("Число"));
    auto *listLabel = new QLabel(QStringLiteral("Список:"), group);
    listLabel->setBuddy(list);
    QCOMPARE(AccessibilityWalk::unnamedControls(&window), QStringList());
    QCOMPARE(AccessibilityWalk::spokenName(list), QStringLiteral("Список:"));
}

void TestAccessibilityWalk::repeatedMnemonics()
{
    QDialog window;
    auto *layout = new QGridLayout(&window);
    auto *first = new QPushButton(QStringLiteral("&Поиск"), &window);
    first->setObjectName(QStringLiteral("first"));
    auto *second = new QLabel(QStringLiteral("&Путь:"), &window);
    second->setObjectName(QStringLiteral("second"));
    second->setBuddy(new QLineEdit(&window));
    auto *hiddenSame = new QPushButton(QStringLiteral("&Пауза"), &window);
    auto *other = new QPushButton(QStringLiteral("&Отмена"), &window);
    layout->addWidget(first, 0, 0);
    layout->addWidget(second, 0, 1);
    layout->addWidget(hiddenSame, 0, 2);
    layout->addWidget(other, 0, 3);
    hiddenSame->hide();
    window.show();
    // "Поиск" and "Путь:" share П, giving one entry that names the label itself, not its buddy.
    // The hidden "Пауза" adds nothing, and О occurs once.
    QCOMPARE(AccessibilityWalk::repeatedMnemonics(&window), QStringList{QStringLiteral("Alt+П: first and second")});
}

QTEST_MAIN(TestAccessibilityWalk)
#include "tst_accessibility_walk.moc"
