#include "ProgressGuard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QProgressDialog>

ProgressGuard::ProgressGuard(QWidget *parent, const QString &title, const QString &labelFormat, int delayMs)
    : m_parent(parent), m_title(title), m_labelFormat(labelFormat), m_delayMs(delayMs)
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

void ProgressGuard::setProgress(int done, int total)
{
    if (!m_dialog) {
        if (m_clock.elapsed() < m_delayMs || done >= total)
            return;
        createDialog();
    }
    m_dialog->setMaximum(total);
    m_dialog->setLabelText(m_labelFormat.arg(done).arg(total));
    m_dialog->setValue(done);
    m_dialog->show();
    QCoreApplication::processEvents();
}

std::function<void(int, int)> ProgressGuard::reporter()
{
    return [this](int done, int total) { setProgress(done, total); };
}

void ProgressGuard::createDialog()
{
    m_dialog = new QProgressDialog(m_parent);
    m_dialog->setWindowTitle(m_title);
    m_dialog->setWindowModality(Qt::WindowModal);
    // The job cannot be interrupted: no cancel button, and Escape or closing does nothing.
    m_dialog->setCancelButton(nullptr);
    m_dialog->installEventFilter(this);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumDuration(0);
}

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
