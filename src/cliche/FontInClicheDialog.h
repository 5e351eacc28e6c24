// Asks for the font number of a font mark in a cliche line.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class FontInClicheDialog;
}

class FontInClicheDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FontInClicheDialog(QWidget *parent = nullptr);
    ~FontInClicheDialog() override;

    // Opens the dialog; answered gets the number chosen, or -1 when the user cancelled.
    static void askFontNumber(QWidget *parent, const QString &title, std::function<void(int)> answered);

private slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    std::unique_ptr<Ui::FontInClicheDialog> ui;
    int value = 0;
};
