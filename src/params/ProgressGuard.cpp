#include "ProgressGuard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QProgressDialog>

namespace {

// Updates more often than this cost the job time and show nothing the eye can follow.
constexpr qint64 kUpdateIntervalMs = 100;

} // namespace

ProgressGuard::ProgressGuard(QWidget *parent, const QString &title, const QString &labelFormat, int delayMs,
                             Cancel cancel)
    : m_parent(parent), m_title(title), m_labelFormat(labelFormat), m_delayMs(delayMs), m_cancel(cancel)
{
    m_clock.start();
}

ProgressGuard::~ProgressGuard()
{
    // The filter must not see the events of a dialog half destroyed.
    if (m_dialog)
        m_dialog->removeEventFilter(this);
    delete m_dialog;
}

bool ProgressGuard::setProgress(int done, int total)
{
    if (cancelled())
        return false;
    const qint64 now = m_clock.elapsed();
    if (!m_dialog) {
        if (now < m_delayMs || done >= total)
            return true;
        createDialog();
    } else if (now - m_shownAtMs < kUpdateIntervalMs && done < total) {
        return true;
    }
    m_shownAtMs = now;
    m_dialog->setMaximum(total);
    m_dialog->setLabelText(m_labelFormat.arg(done).arg(total));
    m_dialog->setValue(done);
    m_dialog->show();
    // The only chance the window gets to repaint, and the user to press "Отмена".
    QCoreApplication::processEvents();
    return !cancelled();
}

std::function<bool(int, int)> ProgressGuard::reporter()
{
    return [this](int done, int total) { return setProgress(done, total); };
}

bool ProgressGuard::cancelled() const
{
    return m_dialog && m_dialog->wasCanceled();
}

void ProgressGuard::createDialog()
{
    m_dialog = new QProgressDialog(m_parent);
    m_dialog->setWindowTitle(m_title);
    m_dialog->setWindowModality(Qt::WindowModal);
    if (m_cancel == Cancel::Offered) {
        m_dialog->setCancelButtonText(QCoreApplication::translate("ProgressGuard", "Отмена"));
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
