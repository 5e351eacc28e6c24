#include "LoadingNotice.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

LoadingNotice::LoadingNotice(QWidget *parent, std::function<void()> stop) : m_parent(parent), m_stop(std::move(stop))
{
}

void LoadingNotice::show()
{
    if (!m_box) {
        const auto tr = [](const char *text) { return QCoreApplication::translate("ZorvSettingsDialog", text); };
        m_box = new QMessageBox(QMessageBox::Information, tr("Загрузка"),
                                tr("Производится загрузка данных для отображения настроек"), QMessageBox::NoButton,
                                m_parent);
        m_box->setObjectName(QStringLiteral("msgLoading"));
        // A server that answers slowly must not hold the user until its last list: the load
        // stops before its next call, and the question about the server follows.
        QPushButton *stop = m_box->addButton(tr("Отмена"), QMessageBox::RejectRole);
        stop->setObjectName(QStringLiteral("pbtnStopLoading"));
        // Never the default: the Return that finished editing the server address goes on to
        // the dialog, which would take the box's default button for its own.
        stop->setAutoDefault(false);
        m_box->setEscapeButton(stop);
        // Its "Отмена", Escape and the window's close all reject the box; closing it once the
        // lists are in accepts it.
        QObject::connect(m_box, &QDialog::rejected, m_box, [this] { m_stop(); });
    }
    m_box->show();
}

void LoadingNotice::close()
{
    if (m_box && m_box->isVisible())
        m_box->accept();
}
