// Asks for the paper feed in pixels of a feed mark in a cliche line.
#pragma once

#include <QDialog>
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

    // The pixels chosen, or -1 when the user cancelled.
    static int getLineFeedPixels(QWidget *parent, const QString &title);

private slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    std::unique_ptr<Ui::LineFeedInClicheDialog> ui;
    int value = 0;
};
