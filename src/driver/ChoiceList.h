// The driver core's choice lists: a JSON array of objects with "key" and "description".
#pragma once

#include <QString>
#include <QVector>

struct Choice {
    QString key;
    QString description;
};

// The list's entries in their order. A text that is not a list gives no entries, an element
// that is not an object is skipped, a member that is missing or not a scalar reads as empty
// text. Never throws.
QVector<Choice> parseChoiceList(const QString &json);
