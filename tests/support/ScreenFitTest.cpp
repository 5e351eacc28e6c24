/*
 * Measures real windows under a window manager on a virtual display and reports the widgets a user
 * could not see whole. run() prepares the display and the environment before it creates the
 * application, then Qt Test calls the slots. Each slot builds its windows, waits with shown()
 * until they are framed, and passes widget names to outOfView(), whose empty list means success.
 * cleanup() runs after each test and requires that no top-level window is left.
 */
#include "ScreenFitTest.h"

#include "ModalDriver.h"
#include "SimWorld.h"
#include "VirtualDisplay.h"

#include "about/DialogAbout.h"
#include "cliche/FontInClicheDialog.h"
#include "cliche/LineFeedInClicheDialog.h"
#include "cliche/ZorvPictureInClicheDialog.h"
#include "params/ParamsDialogTest.h"
#include "platform/WindowPlacement.h"
#include "search/ZorvSearchDialog.h"
#include "settings/ZorvSettingsDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QScreen>
#include <QtTest>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// In Qt's device-independent pixels: with a scale factor of 2, a 1280x1024 screen is at most
// 640x512 here.
QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Shown, framed by the window manager and painted, as the user sees it.
bool shown(QWidget *window)
{
    if (!window->isVisible())
        window->show();
    // Exposure alone can come before the manager's frame is known, and the frame is part of what
    // is measured.
    return QTest::qWaitForWindowExposed(window)
        && QTest::qWaitFor([window] { return !platform::drawnFrame(window).isNull(); });
}

QString where(const QString &what, const QRect &r)
{
    return QStringLiteral("%1 at %2,%3 %4x%5 on %6x%7")
        .arg(what)
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .arg(available().width())
        .arg(available().height());
}

QString where(const QWidget *w)
{
    return where(w->objectName(), QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
}

// One measurement without waiting. The frame is checked once, then each name; a name that finds no
// widget is reported as hidden, so a renamed widget fails the test instead of being skipped.
QStringList outOfViewNow(QWidget *window, const QStringList &names)
{
    QStringList out;
    const QRect frame = platform::frameGeometryOf(window);
    if (!available().contains(frame))
        out << where(QStringLiteral("frame of ") + window->objectName(), frame);
    for (const QString &name : names) {
        auto *w = window->findChild<QWidget *>(name);
        if (!w || !w->isVisible()) {
            out << name + QStringLiteral(" hidden");
            continue;
        }
        const QRect global(w->mapToGlobal(QPoint(0, 0)), w->size());
        bool clipped = !available().contains(global);
        // A widget can lie inside the screen and still be cut off by an ancestor, so its rectangle
        // is tested against each one up to the window. A 30-high button at y 580 in a 600-high
        // viewport ends at row 609, past the last row 599, and counts as clipped.
        for (QWidget *parent = w->parentWidget(); parent && !clipped; parent = parent->parentWidget()) {
            const QRect inParent(w->mapTo(parent, QPoint(0, 0)), w->size());
            clipped = !parent->rect().contains(inParent);
            // The window is the last ancestor tested; a parent of its own, as in
            // parametersDialog(), does not clip it.
            if (parent == window)
                break;
        }
        if (clipped)
            out << where(w);
    }
    return out;
}

} // namespace

// Repeats the measurement until nothing is out of view or 5 s have passed, and returns the last
// list, so a failure describes the state after settling.
QStringList ScreenFitTest::outOfView(QWidget *window, const QStringList &names)
{
    // The window manager answers a move or a resize of ours a moment later.
    QStringList out;
    (void)QTest::qWaitFor([&] { return (out = outOfViewNow(window, names)).isEmpty(); }, 5000);
    return out;
}

void ScreenFitTest::cleanup()
{
    // Actions left queued by a test that failed early would otherwise act on the next test's modal
    // windows.
    ModalDriver::clearActions();
    QTRY_COMPARE(ModalDriver::visibleTopLevels(), QStringList());
}

void ScreenFitTest::propertiesDialog()
{
    SimWorld world;
    // The order of declaration matters: the dialog is destroyed before the executor it uses, and
    // the executor before the handle's world.
    HandleExecutor executor(world.handle());
    auto dialog = std::make_unique<ZorvSettingsDialog>(executor);
    QVERIFY(shown(dialog.get()));
    // The lists in: the groups are as tall as they get.
    QTRY_VERIFY(dialog->findChild<QComboBox *>(QStringLiteral("cmbModel"))->count() > 0);
    const QStringList out = outOfView(dialog.get(),
        {"gbConnection", "leResult", "pbtnPortsWithDvcSearch", "pbtnCheckConnection", "pbtnEcrParams", "pbtnAbout",
         "pbtnCancel", "pbtnOk", "cmbModel"});
    QVERIFY2(out.isEmpty(), qPrintable(out.join(QStringLiteral("; "))));
}

void ScreenFitTest::searchDialog()
{
    SimWorld world;
    ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
    QVERIFY(shown(&dialog));
    const QStringList out =
        outOfView(&dialog, {"pbtnSearch", "pbtnStopSearch", "pbtnOk", "pbtnCancel", "twPorts", "twResult"});
    QVERIFY2(out.isEmpty(), qPrintable(out.join(QStringLiteral("; "))));
}

void ScreenFitTest::parametersDialog_data()
{
    QTest::addColumn<bool>("overAWindow");
    QTest::newRow("alone") << false;
    // Opened as the properties window opens it, centred over its parent by Qt.
    QTest::newRow("over a window as large as the screen") << true;
}

void ScreenFitTest::parametersDialog()
{
    QFETCH(bool, overAWindow);
    // Declared before the dialog, so that it outlives it: a parent destroyed first would delete
    // its child, which lives on the stack here.
    QWidget parent;
    if (overAWindow) {
        parent.setGeometry(available());
        QVERIFY(shown(&parent));
    }
    ConnectedDevice device;
    {
        // The inner block destroys the dialog and its executor before the layout is forgotten and
        // before the device goes.
        HandleExecutor dialogExecutor(device.handle());
        ZorvParamsDialog dialog(dialogExecutor, overAWindow ? &parent : nullptr);
        QVERIFY(shown(&dialog));
        QVERIFY(mappingArrived(&dialog));
        const QStringList out =
            outOfView(&dialog, {"leFilter", "treeParams", "pbtnImport", "pbtnExport", "pbtnApply", "pbtnClose"});
        QVERIFY2(out.isEmpty(), qPrintable(out.join(QStringLiteral("; "))));
    }
    ZorvParamsDialog::forgetRememberedLayout();
}

void ScreenFitTest::aboutDialog()
{
    DialogAbout dialog(QStringLiteral("10.4.1.7"));
    QVERIFY(shown(&dialog));
    const QStringList out = outOfView(&dialog, {"bbox", "tree_license", "link_1"});
    QVERIFY2(out.isEmpty(), qPrintable(out.join(QStringLiteral("; "))));
}

void ScreenFitTest::clicheDialogs()
{
    FontInClicheDialog font;
    LineFeedInClicheDialog lineFeed;
    ZorvPictureInClicheDialog picture(QStringLiteral("¶7,15¶"));
    for (QDialog *dialog : std::initializer_list<QDialog *>{&font, &lineFeed, &picture}) {
        QVERIFY(shown(dialog));
        const QStringList out = outOfView(dialog, {"buttonBox"});
        // The same widget name is looked up in all three dialogs, so the dialog's own name goes in
        // front.
        QVERIFY2(out.isEmpty(), qPrintable(dialog->objectName() + QStringLiteral(": ") + out.join(QStringLiteral("; "))));
        dialog->hide();
    }
}

// A failure as the dialogs show one, and a box with a text longer than the screen, kept within
// the screen by the placement helper every window of ours may use.
void ScreenFitTest::messageBoxes()
{
    QMessageBox failure(QMessageBox::Critical, QStringLiteral("Ошибка"),
                        QStringLiteral("Порт /dev/ttyS0 не существует или занят другой программой"), QMessageBox::Ok);
    QVERIFY(shown(&failure));
    QStringList out = outOfView(&failure, {"qt_msgbox_buttonbox"});
    QVERIFY2(out.isEmpty(), qPrintable(out.join(QStringLiteral("; "))));
    failure.hide();

    QStringList lines;
    for (int i = 1; i <= 80; ++i)
        lines << QStringLiteral("- Параметр номер %1 (%1)").arg(i);
    QMessageBox longText(QMessageBox::Warning, QStringLiteral("Предупреждение"), lines.join(QLatin1Char('\n')),
                         QMessageBox::Ok);
    platform::keepWithinScreen(&longText);
    QVERIFY(shown(&longText));
    // With no names given, only the window's frame is checked.
    out = outOfView(&longText, {});
    QVERIFY2(out.isEmpty(), qPrintable(out.join(QStringLiteral("; "))));
    longText.hide();
}

int ScreenFitTest::run(int argc, char **argv, const char *screen, const char *scale)
{
    // Under a window manager, so that the frame it draws around each window counts.
    VirtualDisplay display(screen, VirtualDisplay::Manager::Openbox);
    if (!display.isRunning()) {
        std::printf("SKIP: %s\n", qPrintable(display.why()));
        return kDisplayUnavailableExitCode;
    }
    setenv("QT_SCALE_FACTOR", scale, 1);
    // Focusing a window before the server maps it draws an X error that says nothing about the
    // windows measured.
    setenv("QT_LOGGING_RULES", "qt.qpa.xcb.warning=false", 1);
    // Qt reads the display, platform, scale and logging variables as the application starts, so
    // all are set before this line. Declared after the display, the application is also destroyed
    // before the X server stops.
    QApplication app(argc, argv);
    ScreenFitTest test;
    return QTest::qExec(&test, argc, argv);
}
