// Shared fixtures of the parameters dialog's tests: a connected device and the tree's cells.
#pragma once

#include "driver/DriverCalls.h"
#include "driver/Settings.h"
#include "params/ParamsModel.h"
#include "support/ModalDriver.h"
#include "support/SimWorld.h"

#include <QDialog>
#include <QTest>
#include <QPushButton>
#include <QTreeView>

// A simulated world whose first device the test has connected to, as the properties dialog does
// before it opens the parameters dialog.
struct ConnectedDevice {
    explicit ConnectedDevice(const QString &worldJson = QString()) : world(worldJson)
    {
        Settings settings;
        settings.setModel(61);
        settings.setPort(0);
        settings.setComFile(QStringLiteral("/dev/ttyS0"));
        settings.setBaudRate(57600);
        writeSettings(world.handle(), settings);
        callChecked(world.handle(), libzorv_open);
        SimWorld::clearTrace();
    }
    ~ConnectedDevice() { libzorv_close(world.handle()); }

    libzorv_handle handle() const { return world.handle(); }

    SimWorld world;
};

inline QTreeView *tree(QWidget *dialog)
{
    return dialog->findChild<QTreeView *>(QStringLiteral("treeParams"));
}

inline QPushButton *button(QWidget *dialog, const QString &name)
{
    return dialog->findChild<QPushButton *>(name);
}

// The value cell of a parameter, found through the tree the dialog shows, once its value has
// been read (the dialog reads off the GUI thread, as a user sees the cell fill in).
inline QModelIndex valueIndex(QWidget *dialog, int number)
{
    auto *model = qobject_cast<ParamsModel *>(tree(dialog)->model());
    for (int s = 0; s < model->rowCount(); ++s) {
        const QModelIndex section = model->index(s, 0);
        for (int p = 0; p < model->rowCount(section); ++p) {
            ParamsModelItem *item = model->itemFor(model->index(p, 0, section));
            if (item->number() != number)
                continue;
            const QModelIndex value = model->index(p, 1, section);
            value.data();
            (void)QTest::qWaitFor([item] { return !item->needsRead(); }, 5000);
            return value;
        }
    }
    return QModelIndex();
}

// Catches a modal widget that should not appear, so that it fails the test instead of hanging it.
inline ModalDriver::Action rejectUnexpected(QStringList *seen)
{
    return [seen](QWidget *modal) {
        *seen << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(modal->metaObject()->className()),
                                                modal->windowTitle());
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    };
}
