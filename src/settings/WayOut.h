// Leaving the properties dialog without ОК: what the dialog wrote since opening is undone by
// writing the opening settings back. A refusal keeps the window for another try; a driver core
// that refuses that one too must not hold the host's window for ever, and is let go with the
// user told.
#pragma once

#include "DialogState.h"
#include "HeldSettings.h"

#include <QString>

class QWidget;

class WayOut
{
public:
    WayOut(HeldSettings &held, DialogState &state) : m_held(held), m_state(state) {}

    // Puts the opening settings back (the handle must be free). True when the window may go;
    // false, with what to show in said, when it stays for another try.
    bool putBack(QWidget *window, QString *said);

private:
    HeldSettings &m_held;
    DialogState &m_state;
};
