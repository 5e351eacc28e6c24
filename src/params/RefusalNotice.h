// Why a value typed into a cell editor was refused, said on a line under its cell (over it at the
// bottom of the view) and told to a screen reader.
#pragma once

class QLineEdit;
class QString;

// Refused while the editor stays open (Enter): the line stays until the text is changed.
void showRefusal(QLineEdit *editor, const QString &why);
// Refused as the editor closes (the focus moved on): the line stays under the cell it leaves
// until the next key or click in the view.
void showRefusalAfterClose(QLineEdit *editor, const QString &why);
