// Shared checks of how the properties window fits itself to the screen.
#pragma once

#include "platform/WindowPlacement.h"
#include "settings/ZorvSettingsDialog.h"
#include "support/SimWorld.h"

#include <QtTest>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace WindowFitCheck {

// underWindowManager: measured once the window manager has framed the window (the frame it
// draws counts) and has answered what the dialog asked of it then.
inline void checkFit(bool screenHoldsTheDialog, bool underWindowManager = false)
{
    // The world comes first because the executor is built on its handle, and the dialog on the
    // executor.
    SimWorld world;
    HandleExecutor executor(world.handle());
    auto *dialog = new ZorvSettingsDialog(executor);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(dialog->isVisible());
    auto *contents = dialog->findChild<QWidget *>(QStringLiteral("scrollAreaWidgetContents"));
    // Measured afresh at each call, since the frame may be drawn only after the dialog is shown.
    const auto decoration = [dialog] { return platform::frameGeometryOf(dialog).size() - dialog->size(); };
    // The member pointer picks x or y, so one lambda serves both axes. One pixel of slack absorbs
    // the rounding of QRect::center() for odd and even sizes.
    const auto centred = [&](int (QPoint::*axis)() const) {
        return qAbs((platform::frameGeometryOf(dialog).center().*axis)() - (available.center().*axis)()) <= 1;
    };
    // On a small screen the height must be exact: with 768 available and a 30 pixel decoration it
    // is 768 - 30 - 50 = 688.
    const auto sized = [&] {
        return screenHoldsTheDialog ? dialog->height() >= contents->height()
                                    : dialog->height() == available.height() - decoration().height() - 50;
    };
    if (underWindowManager) {
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // The result of the wait below is dropped on purpose: if the window never settles, the
        // checks further down fail and report its geometry.
        QTRY_VERIFY(!platform::drawnFrame(dialog).isNull());
        (void)QTest::qWaitFor([&] { return centred(&QPoint::x) && centred(&QPoint::y) && sized(); }, 5000);
    }
    // Taken after the wait, so that the message describes the geometry being checked.
    const QRect frame = platform::frameGeometryOf(dialog);
    const QString where = QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
                              .arg(frame.x())
                              .arg(frame.y())
                              .arg(frame.width())
                              .arg(frame.height())
                              .arg(available.width())
                              .arg(available.height());

    QVERIFY2(frame.height() <= available.height(), qPrintable(where));
    QVERIFY2(centred(&QPoint::x), qPrintable(QStringLiteral("centred across: ") + where));
    QVERIFY2(centred(&QPoint::y), qPrintable(QStringLiteral("centred up and down: ") + where));
    if (screenHoldsTheDialog) {
        QVERIFY(dialog->height() >= contents->height());
    } else {
        QCOMPARE(dialog->height(), available.height() - decoration().height() - 50);
        QVERIFY(dialog->width() <= available.width() - decoration().width());
    }
    // Deleted by hand while the executor and the world, both locals, are still alive.
    delete dialog;
}

} // namespace WindowFitCheck
