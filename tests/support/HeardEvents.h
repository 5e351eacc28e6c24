// What a screen reader is told while an object of this class lives: accessibility is switched
// on as a screen reader switches it on, and every event Qt sends out is recorded.
#pragma once

#include <QAccessible>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class HeardEvents
{
public:
    struct Event {
        QPointer<QObject> object; // the widget, or for a cell its view
        QAccessible::Event type;
        QString text; // a new value, or the text put into a text field
    };

    HeardEvents();
    ~HeardEvents();
    HeardEvents(const HeardEvents &) = delete;
    HeardEvents &operator=(const HeardEvents &) = delete;

    // False where this Qt cannot be made to believe a screen reader listens (the test skips).
    static bool canListen();

    QList<Event> events() const;
    // The new values and texts told for the object (or for its cells), in order.
    QStringList textsFor(const QObject *object) const;
};
