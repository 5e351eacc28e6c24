// Shared pieces of the properties dialog tests: the dialog opened on a simulated world, its
// widgets by object name, the settings the driver core holds, the windows left over.
#pragma once

#include "settings/ZorvSettingsDialog.h"
#include "support/ModalDriver.h"
#include "support/SimWorld.h"

#include <QtTest>
#include <QApplication>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace SettingsDialogTest {

// Puts a settings text into the handle, as a host does before it opens the dialog; the trace
// then starts afresh, so that it holds the dialog's calls only.
inline bool setHandleSettings(const SimWorld &world, const QString &json)
{
    const bool taken = libzorv_set_settings(world.handle(), json.toStdWString().c_str()) >= 0;
    SimWorld::clearTrace();
    return taken;
}

// The handle's settings as the driver core holds them.
inline QJsonObject heldSettings(const SimWorld &world)
{
    return QJsonDocument::fromJson(world.settingsJson().toUtf8()).object();
}

// The texts of a combo box's items, in order.
inline QStringList itemTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Top-level widgets still alive once deferred deletions ran, by object name.
inline QStringList leftOverWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList names;
    for (QWidget *w : QApplication::topLevelWidgets())
        names << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return names;
}

// Records the title of every message box that is shown, however briefly.
class ShownBoxes : public QObject
{
public:
    ShownBoxes() { qApp->installEventFilter(this); }
    ~ShownBoxes() override { qApp->removeEventFilter(this); }
    QStringList titles;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(watched))
                titles << box->windowTitle();
        }
        return false;
    }
};

// The properties dialog on a world's handle, shown (its constructor shows it) and deleted with
// this object, so that a failing check leaves no window behind.
class OpenedDialog
{
public:
    explicit OpenedDialog(const SimWorld &world)
        : executor(world.handle()), dialog(new ZorvSettingsDialog(executor))
    {
        // Connected after the dialog's own handler, so this runs once the lists are shown.
        QObject::connect(dialog, &ZorvSettingsDialog::mappingLoaded, &m_context, [this] { ++m_loads; });
    }
    ~OpenedDialog() { delete dialog; }

    OpenedDialog(const OpenedDialog &) = delete;
    OpenedDialog &operator=(const OpenedDialog &) = delete;

    // Lets the event loop run until `count` loads in all have shown their lists.
    bool waitForLists(int count = 1, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return m_loads >= count; }, timeoutMs);
    }
    int loads() const { return m_loads; }

    template <class T> T *get(const char *name) const
    {
        T *w = dialog->findChild<T *>(QLatin1String(name));
        if (!w)
            qFatal("the dialog has no %s named %s", T::staticMetaObject.className(), name);
        return w;
    }

    // The one owner of the world's handle, as the entry point makes it; it outlives the dialog.
    HandleExecutor executor;
    QPointer<ZorvSettingsDialog> dialog;

private:
    QObject m_context;
    int m_loads = 0;
};

} // namespace SettingsDialogTest
