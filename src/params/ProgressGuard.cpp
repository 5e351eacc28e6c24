#include "ProgressGuard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QProgressDialog>

#include <atomic>
#include <chrono>
#include <mutex>

namespace {

// Updates more often than this cost the job time and show nothing the eye can follow.
constexpr qint64 kUpdateIntervalMs = 100;
// A job of quick steps posts no more often than this.
constexpr std::chrono::milliseconds kPostInterval(30);

} // namespace

struct StepReport::State {
    std::atomic_bool cancelled{false};
    // The guard the steps go to; cleared under the lock when it goes, so that a step never
    // posts to a guard half destroyed.
    std::mutex mutex;
    ProgressGuard *guard = nullptr;
    std::chrono::steady_clock::time_point lastPost;
};

StepReport::StepReport() : m_state(std::make_shared<State>()) {}

bool StepReport::step(int done, int total) const
{
    if (cancelled())
        return false;
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    if (!m_state->guard || (done < total && now - m_state->lastPost < kPostInterval))
        return true;
    m_state->lastPost = now;
    ProgressGuard *guard = m_state->guard;
    QMetaObject::invokeMethod(
        guard, [guard, done, total] { guard->setProgress(done, total); }, Qt::QueuedConnection);
    return true;
}

bool StepReport::cancelled() const
{
    return m_state->cancelled.load();
}

void StepReport::cancel() const
{
    m_state->cancelled.store(true);
}

ProgressGuard::ProgressGuard(QWidget *parent, const QString &title, const QString &labelFormat, int delayMs,
                             Cancel cancel)
    : m_parent(parent), m_title(title), m_labelFormat(labelFormat), m_cancel(cancel), m_delayMs(delayMs)
{
    m_clock.start();
    {
        const std::lock_guard<std::mutex> lock(m_report.m_state->mutex);
        m_report.m_state->guard = this;
    }
    m_delay.setSingleShot(true);
    // Never before the delay: a coarse timer may come a little early.
    m_delay.setTimerType(Qt::PreciseTimer);
    connect(&m_delay, &QTimer::timeout, this, [this] {
        if (!m_dialog && m_total > 0 && m_done < m_total) {
            createDialog();
            showCount();
        }
    });
    m_delay.start(delayMs);
}

ProgressGuard::~ProgressGuard()
{
    {
        const std::lock_guard<std::mutex> lock(m_report.m_state->mutex);
        m_report.m_state->guard = nullptr;
    }
    // The filter must not see the events of a dialog half destroyed.
    if (m_dialog)
        m_dialog->removeEventFilter(this);
    delete m_dialog;
}

bool ProgressGuard::setProgress(int done, int total)
{
    if (cancelled())
        return false;
    m_done = done;
    m_total = total;
    const qint64 now = m_clock.elapsed();
    if (!m_dialog) {
        if (now < m_delayMs || done >= total)
            return true;
        createDialog();
    } else if (now - m_shownAtMs < kUpdateIntervalMs && done < total) {
        return true;
    }
    showCount();
    return !cancelled();
}

void ProgressGuard::showCount()
{
    m_shownAtMs = m_clock.elapsed();
    m_dialog->setMaximum(m_total);
    m_dialog->setLabelText(m_labelFormat.arg(m_done).arg(m_total));
    m_dialog->setValue(m_done);
    m_dialog->show();
}

bool ProgressGuard::cancelled() const
{
    return m_report.cancelled() || (m_dialog && m_dialog->wasCanceled());
}

void ProgressGuard::createDialog()
{
    m_dialog = new QProgressDialog(m_parent);
    m_dialog->setWindowTitle(m_title);
    m_dialog->setWindowModality(Qt::WindowModal);
    if (m_cancel == Cancel::Offered) {
        m_dialog->setCancelButtonText(QCoreApplication::translate("ProgressGuard", "Отмена"));
        const StepReport report = m_report;
        connect(m_dialog, &QProgressDialog::canceled, this, [report] { report.cancel(); });
        // Escape before the window took the focus closes it without its "Отмена": the same.
        connect(m_dialog, &QDialog::rejected, this, [report] { report.cancel(); });
    } else {
        m_dialog->setCancelButton(nullptr);
        m_dialog->installEventFilter(this);
    }
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumDuration(0);
}

// A job that cannot stop keeps its window: neither Escape nor closing takes it away.
bool ProgressGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dialog) {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            return true;
    }
    return QObject::eventFilter(watched, event);
}
