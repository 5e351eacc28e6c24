// Asks for the font number of a font mark in a cliche line.
#include "FontInClicheDialog.h"

#include "ui_FontInClicheDialog.h"

#include "platform/KeyboardUse.h"

FontInClicheDialog::FontInClicheDialog(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FontInClicheDialog>())
{
    ui->setupUi(this);
    keyboard::useCyrillicOk(ui->buttonBox);
}

FontInClicheDialog::~FontInClicheDialog() = default;

int FontInClicheDialog::getFontNumber(QWidget *parent, const QString &title)
{
    FontInClicheDialog dialog(parent);
    dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted ? dialog.value : -1;
}

void FontInClicheDialog::on_buttonBox_accepted()
{
    value = ui->spinBox->value();
    accept();
}

void FontInClicheDialog::on_buttonBox_rejected()
{
    value = 0;
    reject();
}
