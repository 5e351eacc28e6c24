// UTF-8 to code page 866, the encoding of the text in discovery replies.
#pragma once

#include <string>

namespace netdevice {

// Cyrillic letters, "№" and ASCII are kept; every other character becomes "?".
std::string utf8ToCp866(const std::string &utf8);

} // namespace netdevice
