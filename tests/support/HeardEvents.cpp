/*
 * Records the accessibility events Qt sends out, through an update handler that serves the whole
 * process. The constructor empties the shared list, installs record() and switches accessibility
 * on; the destructor undoes this in the opposite order. As list and handler are shared, two
 * objects must not live at once: the second would clear the first's events, and the end of either
 * stops both.
 */
#include "HeardEvents.h"

#ifdef ZORV_TEST_ACCESSIBILITY_SWITCH
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#endif

namespace {

QList<HeardEvents::Event> &recorded()
{
    static QList<HeardEvents::Event> events;
    return events;
}

QObject *ownerOf(QAccessibleEvent *event)
{
    if (event->object())
        return event->object();
    // An event made from an interface carries no object, as for a cell, which is then credited to
    // its view.
    QAccessibleInterface *iface = event->accessibleInterface();
    if (QAccessibleTableCellInterface *cell = iface ? iface->tableCellInterface() : nullptr)
        return cell->table() ? cell->table()->object() : nullptr;
    return iface ? iface->object() : nullptr;
}

void record(QAccessibleEvent *event)
{
    QString text;
    // The type tells which event class the pointer really is, so each cast must stay behind its
    // own check. Other events are recorded with an empty text.
    if (event->type() == QAccessible::ValueChanged)
        text = static_cast<QAccessibleValueChangeEvent *>(event)->value().toString();
    else if (event->type() == QAccessible::TextUpdated)
        text = static_cast<QAccessibleTextUpdateEvent *>(event)->textInserted();
    else if (event->type() == QAccessible::TextInserted)
        text = static_cast<QAccessibleTextInsertEvent *>(event)->textInserted();
    recorded() << HeardEvents::Event{ownerOf(event), event->type(), text};
}

void setListening(bool on)
{
#ifdef ZORV_TEST_ACCESSIBILITY_SWITCH
    if (QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration()) {
        if (QPlatformAccessibility *accessibility = integration->accessibility())
            accessibility->setActive(on);
    }
#else
    Q_UNUSED(on);
#endif
}

} // namespace

HeardEvents::HeardEvents()
{
    recorded().clear();
    QAccessible::installUpdateHandler(record);
    setListening(true);
}

HeardEvents::~HeardEvents()
{
    setListening(false);
    QAccessible::installUpdateHandler(nullptr);
    recorded().clear();
}

bool HeardEvents::canListen()
{
    // This ends with listening switched off, so call it before a HeardEvents object is made, not
    // while one lives.
    setListening(true);
    const bool active = QAccessible::isActive();
    setListening(false);
    return active;
}

QList<HeardEvents::Event> HeardEvents::events() const
{
    return recorded();
}

QStringList HeardEvents::textsFor(const QObject *object) const
{
    QStringList texts;
    for (const Event &event : recorded()) {
        // The recorded pointer turns null once its widget is destroyed, so ask for the texts while
        // the widget exists.
        if (event.object == object && !event.text.isEmpty())
            texts << event.text;
    }
    return texts;
}
