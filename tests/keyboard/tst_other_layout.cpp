// Mnemonics pressed with the keyboard layout that does not carry their letter, as tills switch
// between a Latin and the Russian layout: the key is the physical one that carries the letter.
#include "about/DialogAbout.h"
#include "cliche/ZorvPictureInClicheDialog.h"
#include "params/ParamsDialogTest.h"
#include "params/ZorvParamsDialog.h"
#include "platform/WindowKeyboard.h"
#include "search/SearchTestSupport.h"
#include "search/SearchThreads.h"
#include "search/ZorvSearchDialog.h"
#include "settings/SettingsDialogTest.h"
#include "support/KeyPresses.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace SettingsDialogTest;
using namespace KeyPresses;

namespace {

// A key as the X server reports it, with Alt held: Qt's key and text of the active layout, and
// the physical key's XKB key code (0 where a test leaves it out).
struct XKey
{
    int key;
    QString text;
    quint32 scanCode;
};

// What the window system makes of the press: the shortcuts are tried first with the key the
// layout gives; only a key no shortcut took goes on to the focused widget.
void pressWithAlt(const XKey &x)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    if (qt_sendShortcutOverrideEvent(focus->window()->windowHandle(), 0, x.key, Qt::AltModifier, x.text, false, 1))
        return;
    // Mod1 is Alt under X.
    QKeyEvent press(QEvent::KeyPress, x.key, Qt::AltModifier, x.scanCode, x.text.isEmpty() ? 0 : x.text.at(0).unicode(),
                    0x8, x.text);
    QApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, x.key, Qt::AltModifier, x.scanCode, press.nativeVirtualKey(), 0x8, x.text);
    QApplication::sendEvent(QApplication::focusWidget(), &release);
}

// The texts of every line edit of the window, spin boxes' and combo boxes' own included.
QMap<QString, QString> fieldTexts(const QWidget *window)
{
    QMap<QString, QString> texts;
    for (const QLineEdit *edit : window->findChildren<QLineEdit *>()) {
        const QWidget *named = edit;
        while (named && (named->objectName().isEmpty() || named->objectName().startsWith(QLatin1String("qt_"))))
            named = named->parentWidget();
        texts.insert(named ? named->objectName() : QString(), edit->text());
    }
    return texts;
}

const XKey latinV{Qt::Key_V, QStringLiteral("v"), 55};

} // namespace

class TestOtherLayout : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void propertiesDialog_data();
    void propertiesDialog();
    void insertDialogAndAbout_data();
    void insertDialogAndAbout();
    void parametersDialog();
    void searchDialog();
};

void TestOtherLayout::cleanup()
{
    ModalDriver::clearActions();
    QCOMPARE(leftOverWindows(), QStringList());
}

void TestOtherLayout::propertiesDialog_data()
{
    QTest::addColumn<QString>("from");  // the focused field
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("scanCode");
    QTest::addColumn<QString>("to");    // where the focus goes

    // The key of М under the US layout.
    QTest::newRow("Alt+V as Alt+М from Адрес ПК") << "leRemoteAddr" << int(Qt::Key_V) << "v" << 55u << "cmbModel";
    QTest::newRow("Alt+V as Alt+М from the scripts path") << "leScriptsPath" << int(Qt::Key_V) << "v" << 55u << "cmbModel";
    QTest::newRow("Alt+Y as Alt+Н to the channel") << "leRemoteAddr" << int(Qt::Key_Y) << "y" << 29u << "cmbPort";
    QTest::newRow("Alt+F as Alt+А to Адрес ПК") << "leScriptsPath" << int(Qt::Key_F) << "f" << 41u << "leRemoteAddr";
    QTest::newRow("Alt+Z as Alt+я to the time zone") << "leScriptsPath" << int(Qt::Key_Z) << "z" << 52u << "cmbTimeZone";
    // Known only by its key code: a Latin layout that puts another letter on that key.
    QTest::newRow("the key of М under Dvorak") << "leRemoteAddr" << int(Qt::Key_K) << "k" << 55u << "cmbModel";
    // Without a key code, the key as the US layout names it.
    QTest::newRow("Alt+V with no key code") << "leScriptsPath" << int(Qt::Key_V) << "v" << 0u << "cmbModel";
    // The other way: the Latin mnemonics pressed under the Russian layout.
    QTest::newRow("Alt+Ш as Alt+I to the IP address") << "leScriptsPath" << 0x428 << "ш" << 31u << "leIPAddress";
    // Neither layout's letter is a mnemonic: nothing moves, nothing is typed.
    QTest::newRow("Alt+Q, a letter of no mnemonic") << "leScriptsPath" << int(Qt::Key_Q) << "q" << 24u << "leScriptsPath";
    QTest::newRow("Alt+Й, a letter of no mnemonic") << "leRemoteAddr" << 0x419 << "й" << 24u << "leRemoteAddr";
}

void TestOtherLayout::propertiesDialog()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(uint, scanCode);
    QFETCH(QString, to);

    SimWorld sim;
    QVERIFY(setHandleSettings(sim, R"({"Port": 2, "ScriptsPath": "/opt/s", "IPAddress": "10.0.0.5"})"));
    OpenedDialog d(sim);
    keyboard::serveKeyboardUse(d.dialog);
    QVERIFY(d.waitForLists());
    QApplication::setActiveWindow(d.dialog);
    QVERIFY(QTest::qWaitForWindowActive(d.dialog));
    d.get<QWidget>(qPrintable(from))->setFocus();
    QCOMPARE(focusName(), from);
    const QMap<QString, QString> before = fieldTexts(d.dialog);

    pressWithAlt({key, text, scanCode});
    QCOMPARE(focusName(), to);
    QCOMPARE(fieldTexts(d.dialog), before);
}

void TestOtherLayout::insertDialogAndAbout_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("scanCode");
    QTest::addColumn<QString>("to");

    QTest::newRow("picture: Alt+G as Alt+П, in pixels") << "picture" << "spinNumber" << int(Qt::Key_G) << "g" << 42u << "rbPixel";
    QTest::newRow("picture: Alt+Y as Alt+Н, the number") << "picture" << "rbLeft" << int(Qt::Key_Y) << "y" << 29u << "spinNumber";
    QTest::newRow("picture: Alt+K as Alt+Л, left") << "picture" << "spinNumber" << int(Qt::Key_K) << "k" << 45u << "rbLeft";
    QTest::newRow("About: Alt+C as Alt+С, the libraries") << "about" << "bbox" << int(Qt::Key_C) << "c" << 54u << "tree_license";
}

void TestOtherLayout::insertDialogAndAbout()
{
    QFETCH(QString, window);
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(uint, scanCode);
    QFETCH(QString, to);

    std::unique_ptr<QDialog> dialog;
    if (window == QLatin1String("picture"))
        dialog = std::make_unique<ZorvPictureInClicheDialog>(QStringLiteral("{P 2,left}"));
    else
        dialog = std::make_unique<DialogAbout>(QStringLiteral("10.4.1"));
    keyboard::serveKeyboardUse(dialog.get());
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    QWidget *start = dialog->findChild<QWidget *>(from);
    QVERIFY(start);
    // A button box gives the focus to its first button.
    start->setFocus();
    const QMap<QString, QString> before = fieldTexts(dialog.get());

    pressWithAlt({key, text, scanCode});
    QCOMPARE(focusName(), to);
    QCOMPARE(fieldTexts(dialog.get()), before);
}

// The parameters window's buttons: Alt+Q under a Latin layout is Вы&йти без сохранения.
void TestOtherLayout::parametersDialog()
{
    ConnectedDevice device;
    ZorvParamsDialog dialog(device.executor());
    keyboard::serveKeyboardUse(&dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QVERIFY(mappingArrived(&dialog));
    auto *filter = dialog.findChild<QLineEdit *>(QStringLiteral("leFilter"));
    QVERIFY(filter);
    filter->setFocus();

    pressWithAlt({Qt::Key_Q, QStringLiteral("q"), 24});
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(filter->text(), QString());
}

// The search window under a Latin layout: Alt+G is &Поиск, Alt+D is &Выбрать.
void TestOtherLayout::searchDialog()
{
    SimWorld sim(QStringLiteral(R"({"lists": {
        "BaudRate": [{"key": "57600", "description": "57600"}], "AutoModels": [{"key": "62", "description": "62"}],
        "Port": [{"key": "0", "description": "0"}], "UsbDevicePath": [],
        "ExistedComFiles": [{"key": "/dev/ttyS0", "description": "COM3"}]},
      "serialPorts": [{"name": "/dev/ttyS0", "state": "free"}],
      "devices": [{"model": 62, "name": "ЗОРВ-Ф 02", "serial": "42", "version": "3.0", "fiscal": false,
                   "channel": {"port": 0, "comFile": "/dev/ttyS0", "baudRate": 57600}}]})"));
    SearchTest::SilentPort silent;
    ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
    dialog.setScanTargets(silent.source());
    keyboard::serveKeyboardUse(&dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(focusName(), QStringLiteral("twPorts"));

    pressWithAlt({Qt::Key_G, QStringLiteral("g"), 42});
    QVERIFY(SearchTest::waitIdle(dialog));
    auto *found = dialog.findChild<QTableWidget *>(QStringLiteral("twResult"));
    QTRY_COMPARE(found->rowCount(), 1);
    // The device found made current, as the arrows in the results do.
    found->setFocus(Qt::TabFocusReason);
    found->setCurrentCell(0, 0);
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("pbtnOk"))->isEnabled());
    pressWithAlt({Qt::Key_D, QStringLiteral("d"), 40});
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.selectedSettings().value(QStringLiteral("ComFile")), QStringLiteral("/dev/ttyS0"));
    QVERIFY(searchThreadPool().waitForDone(20000));
}

QTEST_MAIN(TestOtherLayout)
#include "tst_other_layout.moc"
