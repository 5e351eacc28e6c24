// Asks for the font number of a font mark in a cliche line.
#include "FontInClicheDialog.h"

#include "ui_FontInClicheDialog.h"

#include "OneAnswer.h"
#include "platform/KeyboardUse.h"

#include <QApplication>

FontInClicheDialog::FontInClicheDialog(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FontInClicheDialog>())
{
    ui->setupUi(this);
    keyboard::useCyrillicOk(ui->buttonBox);
}

FontInClicheDialog::~FontInClicheDialog() = default;

void FontInClicheDialog::askFontNumber(QWidget *parent, const QString &title, std::function<void(int)> answered)
{
    const QObject *context = parent ? static_cast<const QObject *>(parent) : qApp;
    openForOneAnswer(new FontInClicheDialog(parent), title, context,
                     [answered](bool accepted, const FontInClicheDialog &dialog) { answered(accepted ? dialog.value : -1); });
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
