// The question asked when the parameters window is left with changes not yet saved.
#pragma once

class QMessageBox;
class QWidget;

// Opened with open() over parent, deleted once answered; "Нет" is the default and the Escape
// answer. Its finished() gives QMessageBox::Yes for "Да".
QMessageBox *openLeaveQuestion(QWidget *parent, int unsavedCount);
