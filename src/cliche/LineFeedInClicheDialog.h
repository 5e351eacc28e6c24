// Asks for the paper feed in pixels of a feed mark in a cliche line.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class LineFeedInClicheDialog;
}

class LineFeedInClicheDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LineFeedInClicheDialog(QWidget *parent = nullptr);
    ~LineFeedInClicheDialog() override;

    // Opens the dialog; answered gets the pixels chosen, or -1 when the user cancelled.
    static void askLineFeedPixels(QWidget *parent, const QString &title, std::function<void(int)> answered);

private slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    std::unique_ptr<Ui::LineFeedInClicheDialog> ui;
    int value = 0;
};
