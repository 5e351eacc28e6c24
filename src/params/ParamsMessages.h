// The message boxes of the parameters editor. Their texts carry what the driver core or a file
// gave (names, error descriptions, values), so they are always plain text, never rich text;
// and a long list shows its first lines, the whole of it as the detailed text, so that the box
// never grows taller than the screen.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

// A box of plain text, run modally; the button pressed.
QMessageBox::StandardButton showMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                        const QString &text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// intro, the list's lines (the first ones only when there are many, and how many more) and
// outro, each part on lines of its own; the whole list as the detailed text when cut.
QMessageBox::StandardButton showListMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                            const QString &intro, const QStringList &lines,
                                            const QString &outro = QString());

// How many lines of a list the box itself shows.
constexpr int kListLinesShown = 10;

// A list as a box shows it: its first lines (and how many more) in the text, the whole list as
// the detailed text when it was cut (empty otherwise).
struct ListText {
    QString shown;
    QString details;
};
ListText listText(const QStringList &lines);

// "N параметр", "N параметра" or "N параметров", as the number asks.
enum class RussianPlural { One, Few, Many };
RussianPlural russianPlural(int n);
