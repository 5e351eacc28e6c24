// Line editor for cliche lines: its context menu inserts the markup that the device prints.
#include "ZorvClicheLineEdit.h"

#include "cliche/ClicheMarks.h"
#include "cliche/FontInClicheDialog.h"
#include "cliche/LineFeedInClicheDialog.h"
#include "cliche/ZorvPictureInClicheDialog.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <limits>

namespace {

QString enclosed(QChar mark, const QString &body)
{
    return mark + body + mark;
}

// The first cut at or before `cut` that leaves no enclosing mark (⤊3⤊, ↓24↓, ¶1,left¶) in
// halves; a cut through a pair moves to before its opening character.
int cutKeepingMarksWhole(const QString &line, int cut)
{
    for (bool moved = true; moved;) {
        moved = false;
        for (const QChar mark : {ClicheMark::Font, ClicheMark::LineFeed, ClicheMark::Picture}) {
            for (int open = line.indexOf(mark); open >= 0 && open < cut;) {
                const int close = line.indexOf(mark, open + 1);
                if (close < 0)
                    break;
                if (close >= cut) {
                    cut = open;
                    moved = true;
                    break;
                }
                open = line.indexOf(mark, close + 1);
            }
        }
    }
    return cut;
}

} // namespace

ZorvClicheLineEdit::ZorvClicheLineEdit(QWidget *parent, const QVariant &maxLength,
                                       const QVariant &canDoubleWidth, const QVariant &canPicture,
                                       const QVariant &canLineFeed, const QVariant &canAlignment,
                                       const QVariant &canFont)
    : QLineEdit(parent)
    , canDoubleWidth(canDoubleWidth.toBool())
    , canPicture(canPicture.toBool())
    , canLineFeed(canLineFeed.toBool())
    , canAlignment(canAlignment.toBool())
    , canFont(canFont.toBool())
{
    bool ok = false;
    const qlonglong length = maxLength.toLongLong(&ok);
    if (maxLength.isValid() && ok)
        setMaxLength(static_cast<int>(qBound(qlonglong{0}, length, qlonglong{std::numeric_limits<int>::max()})));
}

void ZorvClicheLineEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu is a child of the editor: should the editor go while the menu is open, the menu
    // goes with it, and the pointer tells.
    QPointer<QMenu> menu = createStandardContextMenu();
    if (canDoubleWidth)
        menu->addAction(tr("Символ удвоения"), this, &ZorvClicheLineEdit::addDoubleCharAtCursor);
    if (canPicture)
        menu->addAction(tr("Изображение из памяти"), this, &ZorvClicheLineEdit::addPicture);
    if (canLineFeed)
        menu->addAction(tr("Промотать ЧЛ"), this, &ZorvClicheLineEdit::addLineFeed);
    if (canAlignment) {
        menu->addAction(tr("Выровнять по левому краю"), this, &ZorvClicheLineEdit::addLeftAlignment);
        menu->addAction(tr("Выровнять по центру"), this, &ZorvClicheLineEdit::addCenterAlignment);
        menu->addAction(tr("Выровнять по правому краю"), this, &ZorvClicheLineEdit::addRightAlignment);
    }
    if (canFont)
        menu->addAction(tr("Шрифт"), this, &ZorvClicheLineEdit::addFont);
    menu->exec(event->globalPos());
    delete menu;
}

void ZorvClicheLineEdit::addLineFeed()
{
    LineFeedInClicheDialog::askLineFeedPixels(this, tr("Промотать ЧЛ"), [this](int pixels) {
        if (pixels >= 0)
            insertAtCursor(enclosed(ClicheMark::LineFeed, QString::number(pixels)));
    });
}

void ZorvClicheLineEdit::addDoubleCharAtCursor()
{
    insertAtCursor(ClicheMark::DoubleWidth);
}

void ZorvClicheLineEdit::addPicture()
{
    ZorvPictureInClicheDialog::askPictureTag(this, text(), tr("Изображение из памяти"),
                                             [this](const QString &body) { setPicture(body); });
}

void ZorvClicheLineEdit::setPicture(const QString &body)
{
    if (body.isEmpty())
        return;
    const QString tag = enclosed(ClicheMark::Picture, body);
    // A tag cut by the maximum length would no longer be a tag: the line stays as it was, and
    // the user is told why nothing happened.
    if (tag.length() > maxLength()) {
        auto *box = new QMessageBox(QMessageBox::Warning, tr("Изображение из памяти"),
                                    tr("Тег изображения %1 (%2 симв.) не помещается в строку клише длиной не более %3 симв.; "
                                       "строка не изменена.")
                            .arg(tag)
                            .arg(tag.length())
                            .arg(maxLength()),
                        QMessageBox::Ok, this);
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    setText(tag);
}

void ZorvClicheLineEdit::addLeftAlignment()
{
    insertAtCursor(ClicheMark::AlignLeft);
}

void ZorvClicheLineEdit::addCenterAlignment()
{
    insertAtCursor(ClicheMark::AlignCenter);
}

void ZorvClicheLineEdit::addRightAlignment()
{
    insertAtCursor(ClicheMark::AlignRight);
}

void ZorvClicheLineEdit::addFont()
{
    FontInClicheDialog::askFontNumber(this, tr("Шрифт"), [this](int number) {
        if (number >= 0)
            insertAtCursor(enclosed(ClicheMark::Font, QString::number(number)));
    });
}

// The mark goes in at the cursor (a selection stays as it is) and the whole text is set anew,
// so the maximum length cuts the end of the line. A mark that would itself be cut is left out,
// and one pushed past the end goes whole: half a mark would print as garbage.
void ZorvClicheLineEdit::insertAtCursor(const QString &mark)
{
    const int at = cursorPosition();
    if (mark.length() > 1 && at + mark.length() > maxLength())
        return;
    QString line = text();
    line.insert(at, mark);
    if (line.length() > maxLength())
        line.truncate(cutKeepingMarksWhole(line, maxLength()));
    setText(line);
}
