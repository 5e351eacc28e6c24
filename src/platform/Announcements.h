// Status changes told to a screen reader as they happen. A line edit tells its new text itself;
// a view tells only that its model changed, so the changed cells are told here.
#pragma once

class QAbstractItemView;
class QString;
class QWidget;

namespace announcements {

// Each cell of the view whose text changes (a row's progress) is sent with its new text.
void announceChanges(QAbstractItemView *view);

// Why the field's value was refused: its description while it lasts, and an alert now.
void announceRefusal(QWidget *field, const QString &why);

} // namespace announcements
