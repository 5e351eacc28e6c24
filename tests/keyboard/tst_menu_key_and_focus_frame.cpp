// Shift+F10 for the Menu key that till keyboards lack, and the focus frame of a window that has
// just opened.
#include "cliche/ZorvClicheLineEdit.h"
#include "platform/WindowKeyboard.h"
#include "settings/SettingsDialogTest.h"
#include "support/KeyPresses.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>

using namespace SettingsDialogTest;
using namespace KeyPresses;

namespace {

// The items of the menu that the press opens, the menu closed again; empty when none opened.
// The cliche editor's menu runs a loop of its own, so the menu is looked for while the press is
// still being handled.
QStringList menuOpenedBy(const std::function<void()> &press)
{
    QStringList items;
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || seen)
            return;
        seen = true;
        for (const QAction *action : menu->actions()) {
            if (!action->isSeparator())
                items << action->text();
        }
        menu->close();
    });
    poll.start();
    press();
    // A menu that opens opens at once; no menu is told by none within half a second.
    if (!QTest::qWaitFor([&] { return seen; }, 500))
        return {};
    return items;
}

// What the window system sends for the Menu key: a context menu event of reason Keyboard.
void pressMenuKey()
{
    QWidget *focus = QApplication::focusWidget();
    const QPoint at = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at));
    QApplication::sendEvent(focus, &event);
}

// The window, active, with the keyboard use of ours.
bool openServed(QWidget *window)
{
    keyboard::serveKeyboardUse(window);
    window->show();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

} // namespace

class TestMenuKeyAndFocusFrame : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void shiftF10OpensTheMenuKeysMenu_data();
    void shiftF10OpensTheMenuKeysMenu();
    void shiftF10InAHostsWindowIsLeftToTheHost();
    void focusFrameShowsAtOnce();
};

void TestMenuKeyAndFocusFrame::cleanup()
{
    ModalDriver::clearActions();
    QCOMPARE(leftOverWindows(), QStringList());
}

void TestMenuKeyAndFocusFrame::shiftF10OpensTheMenuKeysMenu_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("item"); // one item the menu must have

    QTest::newRow("cliche line with every insert") << "cliche" << "Промотать ЧЛ";
    QTest::newRow("plain line edit") << "plain" << "";
}

void TestMenuKeyAndFocusFrame::shiftF10OpensTheMenuKeysMenu()
{
    QFETCH(QString, editor);
    QFETCH(QString, item);

    QDialog window;
    auto *layout = new QVBoxLayout(&window);
    QLineEdit *edit = editor == QLatin1String("cliche")
        ? new ZorvClicheLineEdit(&window, 40, true, true, true, true, true)
        : new QLineEdit(&window);
    edit->setText(QStringLiteral("ЗОРВ"));
    layout->addWidget(edit);
    layout->addWidget(new QLineEdit(&window));
    QVERIFY(openServed(&window));
    edit->setFocus();

    const QStringList byMenuKey = menuOpenedBy(pressMenuKey);
    QVERIFY(!byMenuKey.isEmpty());
    if (!item.isEmpty())
        QVERIFY2(byMenuKey.contains(item), qPrintable(byMenuKey.join(QLatin1Char('|'))));
    const QStringList byShiftF10 = menuOpenedBy([] { press(Qt::Key_F10, Qt::ShiftModifier); });
    QCOMPARE(byShiftF10, byMenuKey);
    // The key went to the menu, not into the line.
    QCOMPARE(edit->text(), QStringLiteral("ЗОРВ"));
    QVERIFY(edit->hasFocus());
}

// A Qt host's own window outside ours keeps Shift+F10 for itself.
void TestMenuKeyAndFocusFrame::shiftF10InAHostsWindowIsLeftToTheHost()
{
    QDialog ours;
    keyboard::serveKeyboardUse(&ours);
    QLineEdit hosts;
    hosts.show();
    QApplication::setActiveWindow(&hosts);
    QVERIFY(QTest::qWaitForWindowActive(&hosts));
    hosts.setFocus();
    QCOMPARE(menuOpenedBy([] { press(Qt::Key_F10, Qt::ShiftModifier); }), QStringList());
}

// The field with the first focus looks at once as it does once the keyboard has been used.
void TestMenuKeyAndFocusFrame::focusFrameShowsAtOnce()
{
    SimWorld sim;
    OpenedDialog d(sim);
    // As the entry point does, right after the dialog's constructor showed it.
    keyboard::serveKeyboardUse(d.dialog);
    QVERIFY(d.waitForLists());
    QApplication::setActiveWindow(d.dialog);
    QVERIFY(QTest::qWaitForWindowActive(d.dialog));
    QCOMPARE(focusName(), QStringLiteral("cmbModel"));
    QWidget *first = QApplication::focusWidget();
    const QImage atOpening = first->grab().toImage();

    // Tab and Shift+Tab, which Qt takes for keyboard use, back to the same field.
    press(Qt::Key_Tab);
    QVERIFY(!first->hasFocus());
    press(Qt::Key_Backtab);
    QVERIFY(first->hasFocus());
    QCOMPARE(atOpening, first->grab().toImage());
}

QTEST_MAIN(TestMenuKeyAndFocusFrame)
#include "tst_menu_key_and_focus_frame.moc"
