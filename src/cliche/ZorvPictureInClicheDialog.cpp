// Asks for the picture number and position of a picture tag, starting from the line's own tag.
#include "ZorvPictureInClicheDialog.h"

#include "cliche/ClicheMarks.h"

#include "ui_ZorvPictureInClicheDialog.h"

#include "OneAnswer.h"
#include "platform/KeyboardUse.h"

#include <QApplication>

namespace {

// What lies between the first picture mark and the next; the whole text when there are not two.
QString pictureTagBody(const QString &lineText)
{
    const int open = lineText.indexOf(ClicheMark::Picture);
    const int close = open < 0 ? -1 : lineText.indexOf(ClicheMark::Picture, open + 1);
    if (close < 0)
        return lineText;
    return lineText.mid(open + 1, close - open - 1);
}

// A part that is not a decimal integer reads as 0.
int decimal(const QString &part)
{
    return part.toInt(nullptr, 10);
}

} // namespace

ZorvPictureInClicheDialog::ZorvPictureInClicheDialog(const QString &lineText, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::ZorvPictureInClicheDialog>())
{
    ui->setupUi(this);
    keyboard::useCyrillicOk(ui->buttonBox);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ui->spinOffset->setEnabled(false);
    showTagBody(pictureTagBody(lineText));
}

ZorvPictureInClicheDialog::~ZorvPictureInClicheDialog() = default;

void ZorvPictureInClicheDialog::askPictureTag(QWidget *parent, const QString &lineText, const QString &title,
                                              std::function<void(const QString &)> answered)
{
    const QObject *context = parent ? static_cast<const QObject *>(parent) : qApp;
    openForOneAnswer(new ZorvPictureInClicheDialog(lineText, parent), title, context,
                     [answered](bool accepted, const ZorvPictureInClicheDialog &dialog) {
                         answered(accepted ? dialog.tagBody() : QString());
                     });
}

void ZorvPictureInClicheDialog::on_rbPixel_toggled(bool checked)
{
    ui->spinOffset->setEnabled(checked);
}

void ZorvPictureInClicheDialog::showTagBody(const QString &body)
{
    const QStringList parts = body.split(QLatin1Char(','));
    if (parts.size() < 2) {
        ui->spinNumber->setValue(0);
        ui->rbLeft->setChecked(true);
        return;
    }
    ui->spinNumber->setValue(decimal(parts[0]));
    const QString &position = parts[1];
    if (position == QLatin1String("left")) {
        ui->rbLeft->setChecked(true);
    } else if (position == QLatin1String("center")) {
        ui->rbCenter->setChecked(true);
    } else if (position == QLatin1String("right")) {
        ui->rbRight->setChecked(true);
    } else {
        ui->rbPixel->setChecked(true);
        ui->spinOffset->setValue(decimal(position));
    }
}

QString ZorvPictureInClicheDialog::tagBody() const
{
    QString position;
    if (ui->rbLeft->isChecked())
        position = QStringLiteral("left");
    else if (ui->rbCenter->isChecked())
        position = QStringLiteral("center");
    else if (ui->rbRight->isChecked())
        position = QStringLiteral("right");
    else
        position = QString::number(ui->spinOffset->value());
    return tr("%1,%2").arg(ui->spinNumber->value()).arg(position);
}
