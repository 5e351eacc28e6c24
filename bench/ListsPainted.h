// Sees the moment the properties form shows its choice lists: the lists are in the combo boxes
// and every one of those boxes that is on screen has painted itself since. Installed on the
// application, it only watches paint events; it works the same for our dialog and a bare form.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>

class ListsPaintedWatcher : public QObject
{
public:
    // painted(dialog) runs once per dialog, right after the last of its list boxes has painted.
    explicit ListsPaintedWatcher(std::function<void(QWidget *dialog)> painted)
        : m_painted(std::move(painted))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto *combo = qobject_cast<QComboBox *>(watched);
        if (!combo || !isListBox(combo) || combo->window()->objectName() != QLatin1String("ZorvSettingsDialog"))
            return false;
        QWidget *dialog = combo->window();
        if (dialog != m_dialog) {
            m_dialog = dialog;
            m_seen.clear();
            m_done = false;
        }
        // The box paints first, so the moment taken is after its list is on screen.
        watched->event(event);
        if (combo->count() > 0)
            m_seen.insert(combo->objectName());
        if (!m_done && allOnScreenPainted(dialog)) {
            m_done = true;
            m_painted(dialog);
        }
        return true;
    }

private:
    static bool isListBox(const QComboBox *combo)
    {
        static const QSet<QString> names{"cmbModel", "cmbPort", "cmbComFile", "cmbUsbDevicePath", "cmbBaudrate",
                                         "cmbOfdChannel", "cmbSilentReboot", "cmbMergeReceiptItems", "cmbTimeZone"};
        return names.contains(combo->objectName());
    }

    // The lists have arrived (the model list is never empty) and every list box with a visible
    // part has painted while holding its list.
    bool allOnScreenPainted(QWidget *dialog) const
    {
        const auto *model = dialog->findChild<QComboBox *>(QStringLiteral("cmbModel"));
        if (!model || model->count() == 0)
            return false;
        for (const QComboBox *combo : dialog->findChildren<QComboBox *>()) {
            if (isListBox(combo) && combo->isVisible() && !combo->visibleRegion().isEmpty()
                && !m_seen.contains(combo->objectName()))
                return false;
        }
        return true;
    }

    std::function<void(QWidget *)> m_painted;
    QPointer<QWidget> m_dialog;
    QSet<QString> m_seen;
    bool m_done = false;
};

// Ends a dialog from its own event loop, after the paint that is being handled.
inline void rejectLater(QWidget *dialog)
{
    auto *d = qobject_cast<QDialog *>(dialog);
    if (d)
        QMetaObject::invokeMethod(d, [d] { d->reject(); }, Qt::QueuedConnection);
}

// A dialog whose lists never show would keep a bench waiting for ever: past the deadline the
// program says so and ends at once (nothing of a half-open dialog is worth tearing down).
class PaintDeadline
{
public:
    explicit PaintDeadline(int ms = 30000)
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(ms);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            std::fprintf(stderr, "the lists were not painted in time\n");
            std::_Exit(1);
        });
    }
    void start() { m_timer.start(); }
    void stop() { m_timer.stop(); }

private:
    QTimer m_timer;
};
