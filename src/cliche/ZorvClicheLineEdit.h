// Line editor for cliche lines: its context menu inserts the markup that the device prints.
#pragma once

#include <QLineEdit>
#include <QVariant>

class ZorvClicheLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    // Each value may be absent (an invalid QVariant): the flags are then false and the maximum
    // length stays the line editor's default.
    ZorvClicheLineEdit(QWidget *parent, const QVariant &maxLength, const QVariant &canDoubleWidth,
                       const QVariant &canPicture, const QVariant &canLineFeed,
                       const QVariant &canAlignment, const QVariant &canFont);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private slots:
    void addLineFeed();
    void addDoubleCharAtCursor();
    void addPicture();
    void addLeftAlignment();
    void addCenterAlignment();
    void addRightAlignment();
    void addFont();

private:
    void setPicture(const QString &body);
    void insertAtCursor(const QString &mark);

    const bool canDoubleWidth;
    const bool canPicture;
    const bool canLineFeed;
    const bool canAlignment;
    const bool canFont;
};
