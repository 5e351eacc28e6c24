// The letter keys of a till keyboard, which carry a Latin and a Russian letter each.
#pragma once

#include <QString>

namespace keyboard {

// A key as the other of the two layouts reads it.
struct KeyInOtherLayout
{
    int key = 0; // Qt's key code; 0 when the key carries no letter of both layouts
    QString text;
};

// The key the same physical key gives in the other layout: the Russian letter for a Latin key
// (the key of V gives М), the Latin one for a Russian key. The physical key is told by the native
// scan code where there is one (an XKB key code, so that any Latin layout maps by the key's
// place), else by Qt's key code as the standard layouts place it.
KeyInOtherLayout keyInOtherLayout(int key, quint32 nativeScanCode);

} // namespace keyboard
