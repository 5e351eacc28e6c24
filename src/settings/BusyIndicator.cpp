#include "BusyIndicator.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTimer>

BusyIndicator::BusyIndicator(QWidget *window, QLineEdit *result) : m_window(window), m_result(result) {}

void BusyIndicator::start(const QString &step)
{
    m_busy = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_result->setText(step);
    m_step = step;
    const int round = ++m_round;
    QTimer::singleShot(500, m_window, [this, round, step] {
        if (m_busy && round == m_round)
            showProgressWindow(step);
    });
}

void BusyIndicator::stop()
{
    m_busy = false;
    delete m_progress;
    if (m_result->text() == m_step)
        m_result->clear();
    QApplication::restoreOverrideCursor();
}

void BusyIndicator::showProgressWindow(const QString &step)
{
    auto *progress = new QProgressDialog(step, QString(), 0, 0, m_window);
    progress->setObjectName(QStringLiteral("progressDriverCall"));
    progress->setWindowTitle(QApplication::translate("ZorvSettingsDialog", "Подождите"));
    // The window only says that work goes on; the dialog stays usable.
    progress->setWindowModality(Qt::NonModal);
    progress->setCancelButton(nullptr);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->show();
    m_progress = progress;
}
