// Asks for the paper feed in pixels of a feed mark in a cliche line.
#include "LineFeedInClicheDialog.h"

#include "ui_LineFeedInClicheDialog.h"

#include "OneAnswer.h"
#include "platform/KeyboardUse.h"

#include <QApplication>

LineFeedInClicheDialog::LineFeedInClicheDialog(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::LineFeedInClicheDialog>())
{
    ui->setupUi(this);
    keyboard::useCyrillicOk(ui->buttonBox);
}

LineFeedInClicheDialog::~LineFeedInClicheDialog() = default;

void LineFeedInClicheDialog::askLineFeedPixels(QWidget *parent, const QString &title, std::function<void(int)> answered)
{
    const QObject *context = parent ? static_cast<const QObject *>(parent) : qApp;
    openForOneAnswer(new LineFeedInClicheDialog(parent), title, context,
                     [answered](bool accepted, const LineFeedInClicheDialog &dialog) { answered(accepted ? dialog.value : -1); });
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
