// The characters of the cliche line markup, which the device reads out of a line's text.
#pragma once

#include <QChar>

namespace ClicheMark {
inline constexpr QChar DoubleWidth = u'\u00BB';
inline constexpr QChar AlignLeft = u'\u21C7';
inline constexpr QChar AlignCenter = u'\u21CC';
inline constexpr QChar AlignRight = u'\u21C9';
// These three enclose a number or a tag body between two equal characters.
inline constexpr QChar Font = u'\u290A';
inline constexpr QChar LineFeed = u'\u2193';
inline constexpr QChar Picture = u'\u00B6';
} // namespace ClicheMark
