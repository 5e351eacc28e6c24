#include "ProgressGuard.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace {

// Updates more often than this cost the job time and show nothing the eye can follow.
constexpr qint64 kUpdateIntervalMs = 100;

} // namespace

ProgressGuard::ProgressGuard(QWidget *parent, const QString &title, const QString &labelFormat, int delayMs)
    : m_parent(parent), m_title(title), m_labelFormat(labelFormat), m_delayMs(delayMs)
{
    m_clock.start();
}

ProgressGuard::~ProgressGuard()
{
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
    m_dialog->setCancelButtonText(QCoreApplication::translate("ProgressGuard", "Отмена"));
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumDuration(0);
}
