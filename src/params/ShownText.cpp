#include "ShownText.h"

QString shownText(const QString &text, int length)
{
    if (text.size() <= length)
        return text;
    const int kept = length > 0 && text.at(length - 1).isHighSurrogate() ? length - 1 : length;
    return text.left(kept) + QChar(0x2026);
}
