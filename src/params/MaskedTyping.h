// A line edit with an input mask takes a typed number as typed: a character that is one of the
// mask's literals just skipped over (the "7 (" after a typed "+") is taken as that literal
// instead of filling the next blank.
#pragma once

class QLineEdit;

void takeTypedLiterals(QLineEdit *edit);
