/*
 * Turns an input mask into a list of positions once, then tests texts by replaying them through
 * that list. The constructor fills m_positions, m_blank and m_empty, and the const methods only
 * read them. accepts() drives the rest: masked() lays the text over the positions, stripped()
 * reduces the result to plain text for comparison, and acceptable() checks how each place is
 * filled. Escapes and case marks are resolved while parsing, so later steps need only the
 * positions.
 */
#include "InputMask.h"

namespace {

bool isHexDigit(QChar key)
{
    // isDigit() takes decimal digits of any script, while the letters are limited to ASCII.
    return key.isDigit() || (key >= QLatin1Char('a') && key <= QLatin1Char('f'))
        || (key >= QLatin1Char('A') && key <= QLatin1Char('F'));
}

bool isCaseOrGroupMark(QChar c)
{
    return c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('!') || c == QLatin1Char('{')
        || c == QLatin1Char('}') || c == QLatin1Char('[') || c == QLatin1Char(']');
}

bool isInputChar(QChar c)
{
    // Keep in step with the cases of isValidInput(): a character listed only here would become a
    // place that refuses every key.
    static const QString inputs = QStringLiteral("AaNnXx90Dd#HhBb");
    return inputs.contains(c);
}

} // namespace

InputMask::InputMask(const QString &mask)
{
    if (mask.isEmpty())
        return;
    m_empty = false;
    // "99;_" gives two digit places with the blank '_', while "99;" keeps the default space.
    const int delimiter = mask.indexOf(QLatin1Char(';'));
    QString input = mask;
    if (delimiter >= 0) {
        input = mask.left(delimiter);
        if (delimiter + 1 < mask.size())
            m_blank = mask.at(delimiter + 1);
    }
    Case mode = Case::None;
    bool escape = false;
    for (const QChar c : input) {
        // An escaped character becomes a separator even if it is a mask character: "9\9" is one
        // digit place followed by a literal 9.
        if (escape) {
            m_positions.append({c, true, mode});
            escape = false;
        } else if (c == QLatin1Char('<')) {
            mode = Case::Lower;
        } else if (c == QLatin1Char('>')) {
            mode = Case::Upper;
        } else if (c == QLatin1Char('!')) {
            mode = Case::None;
        } else if (!isCaseOrGroupMark(c)) {
            if (c == QLatin1Char('\\'))
                escape = true;
            else
                m_positions.append({c, !isInputChar(c), mode});
        }
    }
}

bool InputMask::isValidInput(QChar key, QChar mask) const
{
    switch (mask.unicode()) {
    case 'A': return key.isLetter();
    case 'a': return key.isLetter() || key == m_blank;
    case 'N': return key.isLetterOrNumber();
    case 'n': return key.isLetterOrNumber() || key == m_blank;
    // A space is printable, so the blank has to be ruled out by name for the place to count as
    // required.
    case 'X': return key.isPrint() && key != m_blank;
    case 'x': return key.isPrint() || key == m_blank;
    case '9': return key.isNumber();
    case '0': return key.isNumber() || key == m_blank;
    // isNumber() also takes characters such as '½', whose digitValue() is -1; the comparison drops
    // them along with zero.
    case 'D': return key.isNumber() && key.digitValue() > 0;
    case 'd': return (key.isNumber() && key.digitValue() > 0) || key == m_blank;
    case '#': return key.isNumber() || key == QLatin1Char('+') || key == QLatin1Char('-') || key == m_blank;
    case 'B': return key == QLatin1Char('0') || key == QLatin1Char('1');
    case 'b': return key == QLatin1Char('0') || key == QLatin1Char('1') || key == m_blank;
    case 'H': return isHexDigit(key);
    case 'h': return isHexDigit(key) || key == m_blank;
    default: return false;
    }
}

int InputMask::findInMask(int pos, bool findSeparator, QChar searchChar) const
{
    for (int i = pos; i >= 0 && i < m_positions.size(); ++i) {
        const Position &at = m_positions.at(i);
        if (findSeparator) {
            if (at.separator && at.maskChar == searchChar)
                return i;
        } else if (!at.separator && isValidInput(searchChar, at.maskChar)) {
            return i;
        }
    }
    return -1;
}

QString InputMask::clearString(int pos, int length) const
{
    QString s;
    for (int i = pos; i < pos + length && i < m_positions.size(); ++i)
        s += m_positions.at(i).separator ? m_positions.at(i).maskChar : m_blank;
    return s;
}

QChar InputMask::cased(QChar c, Case mode)
{
    switch (mode) {
    case Case::Upper: return c.toUpper();
    case Case::Lower: return c.toLower();
    case Case::None: break;
    }
    return c;
}

// The text the editor holds after it was given text: typed into the mask from its start, a
// character that fits no place skipped, the places left blank.
QString InputMask::masked(const QString &text) const
{
    const int length = m_positions.size();
    // As long as m_positions, so an index into it is also a mask position.
    const QString fill = clearString(0, length);
    QString s;
    int strIndex = 0;
    int i = 0;
    while (i < length && strIndex < text.size()) {
        const Position &at = m_positions.at(i);
        const QChar c = text.at(strIndex);
        if (at.separator) {
            s += at.maskChar;
            // A separator missing from the text is added and the same character is tried at the
            // next position: "1234" in "99-99" becomes "12-34".
            if (c == at.maskChar)
                ++strIndex;
            ++i;
            continue;
        }
        if (isValidInput(c, at.maskChar)) {
            s += cased(c, at.caseMode);
            ++i;
        } else if (const int n = findInMask(i, true, c); n != -1) {
            if (text.size() != 1 || i == 0 || !m_positions.at(i - 1).separator || m_positions.at(i - 1).maskChar != c) {
                // Jumps past a separator typed early: in "00-00" the '-' of "1-2" fits no digit
                // place, so a blank and the '-' are added and the result is "1 -2 ".
                s += fill.mid(i, n - i + 1);
                i = n + 1;
            }
        } else if (const int m = findInMask(i, false, c); m != -1) {
            s += fill.mid(i, m - i);
            s += cased(c, m_positions.at(m).caseMode);
            i = m + 1;
        }
        ++strIndex;
    }
    // Every branch adds as many characters to s as it moves i, so s.size() is the first position
    // still to be filled.
    return s + clearString(s.size(), length - s.size());
}

// What the editor gives as its text: the separators, and what was typed without the blanks.
QString InputMask::stripped(const QString &shown) const
{
    QString s;
    const int end = qMin(m_positions.size(), shown.size());
    for (int i = 0; i < end; ++i) {
        if (m_positions.at(i).separator)
            s += m_positions.at(i).maskChar;
        else if (shown.at(i) != m_blank)
            s += shown.at(i);
    }
    return s;
}

bool InputMask::acceptable(const QString &shown) const
{
    if (shown.size() != m_positions.size())
        return false;
    for (int i = 0; i < m_positions.size(); ++i) {
        const Position &at = m_positions.at(i);
        // With the default blank, "1 -2 " passes for "00-00" but fails for "99-99", where a digit
        // is required.
        if (at.separator ? shown.at(i) != at.maskChar : !isValidInput(shown.at(i), at.maskChar))
            return false;
    }
    return true;
}

bool InputMask::accepts(const QString &text) const
{
    if (m_empty)
        return true;
    const QString shown = masked(text);
    // The comparison catches skipped characters, added separators and changed case (">AA" turns
    // "ab" into "AB"); acceptable() catches required places left blank.
    return stripped(shown) == text && acceptable(shown);
}
