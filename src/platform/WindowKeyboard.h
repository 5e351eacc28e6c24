// Keyboard use across all the windows opened from one window of ours.
#pragma once

class QWidget;

namespace keyboard {

// For the root window and every window opened over it (its dialogs, message boxes, menus), as
// long as the root lives:
// - Alt with a letter key acts as the mnemonic the same key carries in the other layout when
//   the layout active has none for it (Alt+V as Alt+М under a Latin layout), and Alt with a
//   letter never types the letter into a field;
// - Shift+F10 opens the context menu of the focused widget, as the Menu key does;
// - a window shows its focus frame from the moment it opens, not only after the first key.
// Installed on the application, so that windows made later are served too; a host's own
// windows are left alone.
void serveKeyboardUse(QWidget *root);

} // namespace keyboard
