// The About window used with the keyboard alone and with a screen reader.
#include "about/DialogAbout.h"
#include "about/LibraryTable.h"
#include "support/AccessibilityWalk.h"
#include "support/KeyPresses.h"
#include "support/ModalDriver.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDesktopServices>
#include <QLabel>
#include <QTreeWidget>
#include <QtTest>

using namespace KeyPresses;

namespace {

// Presses Tab until the focus reaches the widget: the web site link takes a first Tab itself,
// to put its link under the focus.
bool tabTo(const QString &name)
{
    for (int i = 0; i < 3 && focusName() != name; ++i)
        press(Qt::Key_Tab);
    return focusName() == name;
}

} // namespace

// Stands in for the system browser.
class Browser : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }
};

class TestAboutKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tabReachesTheLinksTheTableAndOk();
    void screenReaderReadsEveryCell();
    void screenReaderPressesLinkCells_data();
    void screenReaderPressesLinkCells();
    void screenReaderFollowsTheCurrentCell();

private:
    Browser m_browser;
};

void TestAboutKeyboard::init()
{
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_browser, "open");
}

void TestAboutKeyboard::cleanup()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    m_browser.opened.clear();
    ModalDriver::clearActions();
    QTRY_COMPARE(ModalDriver::visibleTopLevels(), QStringList());
}

// Tab goes from the web site link to the table and to ОК; Enter on a table cell opens its link
// and keeps the window; Enter on ОК closes it.
void TestAboutKeyboard::tabReachesTheLinksTheTableAndOk()
{
    DialogAbout dialog(QStringLiteral("1.0"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(focusName(), QStringLiteral("link_1"));
    QVERIFY(tabTo(QStringLiteral("tree_license")));
    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("tree_license"));
    tree->setCurrentItem(tree->topLevelItem(0), 0);
    press(Qt::Key_Down);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    QCOMPARE(tree->currentIndex().row(), 1);
    QCOMPARE(tree->currentIndex().column(), 2);
    press(Qt::Key_Return);
    QCOMPARE(m_browser.opened, QList<QUrl>{QUrl(libraryTable(QStringLiteral("1.0")).at(1).licenceAddress)});
    QVERIFY(dialog.isVisible());
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("bbox"));
    QCOMPARE(qobject_cast<QAbstractButton *>(QApplication::focusWidget())->text(), QStringLiteral("ОК"));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("link_1"));
    QVERIFY(tabTo(QStringLiteral("bbox")));
    QCOMPARE(m_browser.opened.size(), 1);
    // The headings' Alt+letters lead to what they name.
    pressMnemonic(dialog.findChild<QLabel *>(QStringLiteral("label"))->text());
    QCOMPARE(focusName(), QStringLiteral("tree_license"));
    pressMnemonic(dialog.findChild<QLabel *>(QStringLiteral("label_1"))->text());
    QCOMPARE(focusName(), QStringLiteral("link_1"));
    QCOMPARE(AccessibilityWalk::repeatedMnemonics(&dialog), QStringList());
    QVERIFY(tabTo(QStringLiteral("bbox")));
    press(Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// Each cell of the table speaks its own text; the links are told as the cells' descriptions.
void TestAboutKeyboard::screenReaderReadsEveryCell()
{
    DialogAbout dialog(QStringLiteral("1.0"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QStringList unnamed = AccessibilityWalk::unnamedControls(&dialog);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("tree_license"));
    QCOMPARE(AccessibilityWalk::spokenName(tree), QStringLiteral("Лицензии"));
    QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(tree)->tableInterface();
    QVERIFY(table);
    const QVector<LibraryRecord> libraries = libraryTable(QStringLiteral("1.0"));
    QCOMPARE(table->rowCount(), libraries.size());
    for (int row = 0; row < libraries.size(); ++row) {
        QAccessibleInterface *name = table->cellAt(row, 0);
        QAccessibleInterface *licence = table->cellAt(row, 2);
        QCOMPARE(name->text(QAccessible::Name), libraries[row].name);
        QCOMPARE(table->cellAt(row, 1)->text(QAccessible::Name), libraries[row].version);
        QCOMPARE(licence->text(QAccessible::Name), libraries[row].licence);
        QCOMPARE(name->text(QAccessible::Description), libraries[row].homePage);
        QCOMPARE(licence->text(QAccessible::Description), libraries[row].licenceAddress);
    }
    dialog.reject();
}

void TestAboutKeyboard::screenReaderPressesLinkCells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("opens"); // "home", "licence" or "" for a cell that is no link

    QTest::newRow("Qt's name") << 0 << 0 << "home";
    QTest::newRow("libcsv's licence") << 1 << 2 << "licence";
    QTest::newRow("the driver core's name") << 4 << 0 << "home";
    QTest::newRow("a version, no link") << 2 << 1 << "";
}

// The press a screen reader offers on a link cell opens the link, as Enter does; the window stays.
void TestAboutKeyboard::screenReaderPressesLinkCells()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, opens);

    DialogAbout dialog(QStringLiteral("1.0"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("tree_license"));
    QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(tree)->tableInterface();
    QVERIFY(table);
    QAccessibleInterface *cell = table->cellAt(row, column);
    QVERIFY(cell);
    QAccessibleActionInterface *actions = cell->actionInterface();
    QVERIFY(actions);
    const LibraryRecord library = libraryTable(QStringLiteral("1.0")).at(row);
    if (opens.isEmpty()) {
        QVERIFY(!actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QVERIFY(!cell->state().linked);
        return;
    }
    QVERIFY(cell->state().linked);
    QCOMPARE(actions->actionNames().value(0), QAccessibleActionInterface::pressAction());
    actions->doAction(QAccessibleActionInterface::pressAction());
    const QString address = opens == QLatin1String("home") ? library.homePage : library.licenceAddress;
    QCOMPARE(m_browser.opened, QList<QUrl>{QUrl(address)});
    QVERIFY(dialog.isVisible());
    // The cell pressed is the current one, as after the arrows and Enter.
    QCOMPARE(tree->currentIndex().row(), row);
    QCOMPARE(tree->currentIndex().column(), column);
    dialog.reject();
}

// The cell the arrows move to is the one the screen reader is told has the focus.
void TestAboutKeyboard::screenReaderFollowsTheCurrentCell()
{
    DialogAbout dialog(QStringLiteral("1.0"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QVERIFY(tabTo(QStringLiteral("tree_license")));
    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("tree_license"));
    tree->setCurrentItem(tree->topLevelItem(0), 0);
    press(Qt::Key_Down);
    press(Qt::Key_Right);
    QAccessibleInterface *focused = QAccessible::queryAccessibleInterface(tree)->focusChild();
    QVERIFY(focused);
    QCOMPARE(focused->text(QAccessible::Name), libraryTable(QStringLiteral("1.0")).at(1).version);
    QVERIFY(focused->state().focused);
    QCOMPARE(focused->tableCellInterface()->rowIndex(), 1);
    QCOMPARE(focused->tableCellInterface()->columnIndex(), 1);
    dialog.reject();
}

QTEST_MAIN(TestAboutKeyboard)
#include "tst_about_keyboard.moc"
