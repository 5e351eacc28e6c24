// Why a value typed into a cell editor was refused, said on a line under the editor (over it at
// the bottom of the view) until the text is changed, and told to a screen reader.
#pragma once

class QLineEdit;
class QString;

void showRefusal(QLineEdit *editor, const QString &why);
