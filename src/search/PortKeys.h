// Keys of the "Port" choice list that the device search knows.
#pragma once

#include <QString>

namespace PortKey {
inline const QString Serial = QStringLiteral("0");
inline const QString Usb = QStringLiteral("1");
inline const QString Tcp = QStringLiteral("2");
} // namespace PortKey
