// The About window: product and library versions, the web site and the libraries used.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class DialogAbout;
}

class DialogAbout : public QDialog
{
    Q_OBJECT

public:
    explicit DialogAbout(const QString &driverVersion, QWidget *parent = nullptr);
    ~DialogAbout() override;

private slots:
    void on_bbox_accepted();

public slots:
    void setPictures();
    void setDriverName(const QString &name, const QString &ver);
    void setAppName(const QString &name, const QString &ver);
    void setLicenseInfo();

private:
    std::unique_ptr<Ui::DialogAbout> ui;
    // The driver core's version, shown on its row of the table too.
    const QString m_driverVersion;
    // A click has just opened a link: the activation that the same click brings on a desktop
    // activating on one click opens nothing more.
    bool m_linkClicked = false;
};
