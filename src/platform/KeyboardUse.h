// Keyboard use shared by the dialogs, each piece installed with one call.
#pragma once

class QAbstractItemView;
class QDialogButtonBox;
class QPushButton;
class QScrollArea;
class QWidget;

namespace keyboard {

// Enter in the field does what the field itself does with it (a line edit finishes its text)
// and goes no further: it presses no default button.
void keepEnterInField(QWidget *field);

// Enter or F2 on a row opens the editor of its current cell, or of the first editable cell to
// the right of it; the delegate's editor then commits on Enter and drops the edit on Escape.
void openEditorOnEnter(QAbstractItemView *view);

// preferred is the dialog's default button while it is enabled, fallback while it is not.
void makeDefaultWhileEnabled(QPushButton *preferred, QPushButton *fallback);

// A field of the area that gets the focus, from outside the area too (Tab from the last button
// round to the first field, an Alt+letter), is scrolled into view.
void keepFocusInView(QScrollArea *area);

// The box's OK reads "ОК" in Cyrillic, as in the properties dialog, whatever Qt's catalogue says.
void useCyrillicOk(QDialogButtonBox *box);

} // namespace keyboard
