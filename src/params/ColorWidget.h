// The colour editor of a parameter cell: an empty area over the cell that opens a colour chooser.
#pragma once

#include <QColor>
#include <QWidget>

class QColorDialog;

class ColorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ColorWidget(QWidget *parent = nullptr);
    ~ColorWidget() override;

    void setColor(const QColor &color);
    QColor color() const;

signals:
    void editingFinished();

private slots:
    void onDialogAccepted();
    void onDialogRejected();

private:
    QColorDialog *m_dialog;
    QColor m_color;
};
