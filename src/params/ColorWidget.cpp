/*
 * Presents a colour dialog as a cell editor: setColor seeds both the stored colour and the dialog,
 * and accepting or rejecting ends in editingFinished.
 */
#include "ColorWidget.h"

#include <QColorDialog>

ColorWidget::ColorWidget(QWidget *parent)
    : QWidget(parent)
    , m_dialog(new QColorDialog(this))
{
    m_dialog->setOption(QColorDialog::ShowAlphaChannel, false);
    m_dialog->setOption(QColorDialog::NoButtons, false);
    m_dialog->setOption(QColorDialog::DontUseNativeDialog, false);
    // Window-modal and returning at once: the chooser opens as soon as editing starts.
    m_dialog->open();
    // open() does not wait for a choice, so connecting after it still catches the outcome.
    connect(m_dialog, &QColorDialog::accepted, this, &ColorWidget::onDialogAccepted);
    connect(m_dialog, &QColorDialog::rejected, this, &ColorWidget::onDialogRejected);
}

ColorWidget::~ColorWidget() = default;

void ColorWidget::setColor(const QColor &color)
{
    m_color = color;
    m_dialog->setCurrentColor(color);
}

QColor ColorWidget::color() const
{
    return m_color;
}

void ColorWidget::onDialogAccepted()
{
    m_color = m_dialog->currentColor();
    emit editingFinished();
}

void ColorWidget::onDialogRejected()
{
    // m_color is left alone, so color() still returns what setColor stored.
    emit editingFinished();
}
