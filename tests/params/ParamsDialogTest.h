// Shared fixtures of the parameters dialog's tests: a connected device and the tree's cells.
#pragma once

#include "driver/DriverCalls.h"
#include "driver/HandleExecutor.h"
#include "driver/Settings.h"
#include "params/ParamsModel.h"
#include "params/ZorvParamsDialog.h"
#include "support/ModalDriver.h"
#include "support/SimWorld.h"

#include <QDialog>
#include <QLabel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <memory>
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
    ~ConnectedDevice()
    {
        // Idle once the dialogs made on it are gone; the close is the caller's, as in the host.
        m_executor.reset();
        libzorv_close(world.handle());
    }

    libzorv_handle handle() const { return world.handle(); }
    // What the properties dialog hands the parameters dialog: the handle's one way in.
    HandleExecutor &executor()
    {
        if (!m_executor)
            m_executor = std::make_unique<HandleExecutor>(world.handle());
        return *m_executor;
    }

    SimWorld world;

private:
    std::unique_ptr<HandleExecutor> m_executor;
};

inline QTreeView *tree(QWidget *dialog)
{
    return dialog->findChild<QTreeView *>(QStringLiteral("treeParams"));
}

inline QPushButton *button(QWidget *dialog, const QString &name)
{
    return dialog->findChild<QPushButton *>(name);
}

// Waits until the dialog's mapping has come: the tree shown, or the reason why not in its place.
// False when neither has come in 10 s.
inline bool mappingArrived(QWidget *dialog)
{
    auto *notice = dialog->findChild<QLabel *>(QStringLiteral("lblMappingState"));
    return notice && QTest::qWaitFor([&] {
        return tree(dialog)->isVisibleTo(dialog) || notice->text() != QStringLiteral("Загрузка описания параметров...");
    }, 10000);
}

// Calls of the driver core made on this (the GUI) thread, or untraced by thread (the trace
// names threads once zorvsim_set_trace_threads(1) was called).
inline QStringList callsOnGuiThread(const QStringList &calls)
{
    const QString gui = QStringLiteral("[thread %1]").arg(zorvsim_current_thread());
    QStringList onGui;
    for (const QString &call : calls) {
        if (call.endsWith(gui) || !call.contains(QLatin1String("[thread ")))
            onGui << call;
    }
    return onGui;
}

// The value cell of a parameter, found through the tree the dialog shows, once its value has
// been read (the dialog reads off the GUI thread, as a user sees the cell fill in).
inline QModelIndex valueIndex(QWidget *dialog, int number)
{
    if (!mappingArrived(dialog))
        return QModelIndex();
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

// Helpers of the dialog tests that other test files need not see unqualified.
namespace dialogtest {

// Between tests: no answer left queued, no remembered layout; gives the windows left over.
inline QStringList endOfTest()
{
    ModalDriver::clearActions();
    ZorvParamsDialog::forgetRememberedLayout();
    return ModalDriver::visibleTopLevels();
}

// The default world with its first device changed by `change`.
inline QString defaultWorldWith(const std::function<void(QJsonObject &device)> &change)
{
    QJsonObject world = QJsonDocument::fromJson(QByteArray(zorvsim_default_world())).object();
    QJsonArray devices = world.value(QStringLiteral("devices")).toArray();
    QJsonObject device = devices.at(0).toObject();
    change(device);
    devices.replace(0, device);
    world.insert(QStringLiteral("devices"), devices);
    return QString::fromUtf8(QJsonDocument(world).toJson(QJsonDocument::Compact));
}

// The value that the first device of the world holds now for a setting.
inline QJsonValue deviceValue(int number)
{
    const QJsonObject world = QJsonDocument::fromJson(SimWorld::world().toUtf8()).object();
    return world.value(QStringLiteral("devices"))
        .toArray()
        .at(0)
        .toObject()
        .value(QStringLiteral("settings"))
        .toObject()
        .value(QString::number(number))
        .toObject()
        .value(QStringLiteral("value"));
}

// Edits a value as the delegate does when the user commits an editor, on a value already shown.
inline bool edit(QWidget *dialog, int number, const QVariant &value)
{
    const QModelIndex index = valueIndex(dialog, number);
    return index.isValid() && index.data().isValid() && tree(dialog)->model()->setData(index, value, Qt::EditRole);
}

} // namespace dialogtest
