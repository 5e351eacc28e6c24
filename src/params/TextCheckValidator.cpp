#include "TextCheckValidator.h"

QValidator::State TextCheckValidator::validate(QString &input, int &pos) const
{
    if (!m_check.compiles())
        return Intermediate;
    // As QRegExp's partial match tells it: a text that may still become a match is under way.
    const QRegExp &expression = m_check.expression;
    if (expression.exactMatch(input))
        return Acceptable;
    if (expression.matchedLength() == input.size())
        return Intermediate;
    pos = input.size();
    return Invalid;
}
