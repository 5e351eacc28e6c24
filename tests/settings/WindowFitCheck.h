// Shared checks of how the properties window fits itself to the screen.
#pragma once

#include "settings/ZorvSettingsDialog.h"
#include "support/SimWorld.h"

#include <QtTest>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace WindowFitCheck {

inline void checkFit(bool screenHoldsTheDialog)
{
    SimWorld world;
    HandleExecutor executor(world.handle());
    auto *dialog = new ZorvSettingsDialog(executor);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(dialog->isVisible());
    const QRect frame = dialog->frameGeometry();
    const QSize decoration = frame.size() - dialog->size();

    QCOMPARE(frame.size().height() <= available.height(), true);
    QVERIFY2(qAbs(frame.center().x() - available.center().x()) <= 1, "centred across");
    QVERIFY2(qAbs(frame.center().y() - available.center().y()) <= 1, "centred up and down");
    if (screenHoldsTheDialog) {
        auto *contents = dialog->findChild<QWidget *>(QStringLiteral("scrollAreaWidgetContents"));
        QVERIFY(dialog->height() >= contents->height());
    } else {
        QCOMPARE(dialog->height(), available.height() - decoration.height() - 50);
        QVERIFY(dialog->width() <= available.width() - decoration.width());
    }
    delete dialog;
}

} // namespace WindowFitCheck
