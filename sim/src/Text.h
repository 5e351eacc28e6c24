// Text conversions of the simulated driver core: wide strings, UTF-8, trace quoting, numbers.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

std::string toUtf8(const wchar_t *text); // null reads as empty
std::wstring fromUtf8(const std::string &text);

// "..." with backslash, quote and control characters escaped, so that a trace entry stays one line.
std::string quoted(const std::string &utf8);
std::string quoted(const wchar_t *text);

// %g-style and integer texts that do not depend on the process locale.
std::string formatDouble(double value);

// Whole text as a number; false when it is not one (blanks around it are allowed).
bool parseInteger(const std::string &text, int64_t &value);
bool parseDouble(const std::string &text, double &value);

} // namespace sim
