// Asks for the paper feed in pixels of a feed mark in a cliche line.
#include "LineFeedInClicheDialog.h"

#include "ui_LineFeedInClicheDialog.h"

#include "platform/KeyboardUse.h"

LineFeedInClicheDialog::LineFeedInClicheDialog(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::LineFeedInClicheDialog>())
{
    ui->setupUi(this);
    keyboard::useCyrillicOk(ui->buttonBox);
}

LineFeedInClicheDialog::~LineFeedInClicheDialog() = default;

int LineFeedInClicheDialog::getLineFeedPixels(QWidget *parent, const QString &title)
{
    LineFeedInClicheDialog dialog(parent);
    dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted ? dialog.value : -1;
}

void LineFeedInClicheDialog::on_buttonBox_accepted()
{
    value = ui->spinBox->value();
    accept();
}

void LineFeedInClicheDialog::on_buttonBox_rejected()
{
    value = 0;
    reject();
}
