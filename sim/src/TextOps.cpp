// How text results are written into the caller's buffer.
#include "Operations.h"

#include "Text.h"

#include <zorv10_sim.h>

#include <algorithm>

namespace sim {

namespace {

void copyChars(const std::wstring &text, wchar_t *buffer, int count)
{
    std::copy(text.begin(), text.begin() + count, buffer);
}

} // namespace

int writeText(Call &call, const std::string &utf8, wchar_t *buffer, int size)
{
    const std::wstring text = fromUtf8(utf8);
    const int length = static_cast<int>(text.size());
    const bool writable = buffer && size > 0;
    const TextQuirk quirk = call.sim().control.textQuirk(call.function());
    switch (quirk.kind) {
    case ZORVSIM_TEXT_UNTERMINATED:
        // As far as the text reaches, and never a zero: a text that fills the buffer leaves it open.
        if (writable)
            copyChars(text, buffer, std::min(length, size));
        return length + 1;
    case ZORVSIM_TEXT_NEGATIVE:
        return -1;
    case ZORVSIM_TEXT_REPORT:
        if (writable) {
            const int n = std::min(length, size);
            copyChars(text, buffer, n);
            if (n < size)
                buffer[n] = L'\0';
        }
        return quirk.reported;
    default:
        if (writable) {
            const int n = std::min(length, size - 1);
            copyChars(text, buffer, n);
            buffer[n] = L'\0';
        }
        return length + 1;
    }
}

} // namespace sim
