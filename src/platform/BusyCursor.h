// The application's cursor says "busy" while one of these lives, and is given back however the
// scope is left.
#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace platform {

class BusyCursor
{
public:
    explicit BusyCursor(Qt::CursorShape shape = Qt::BusyCursor) { QGuiApplication::setOverrideCursor(QCursor(shape)); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace platform
