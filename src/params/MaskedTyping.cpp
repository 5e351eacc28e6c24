#include "MaskedTyping.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// The mask's positions: a literal's character, or a null character for a blank to fill.
QString literalsOf(const QString &inputMask)
{
    QString mask = inputMask.section(QLatin1Char(';'), 0, 0);
    QString literals;
    bool escaped = false;
    for (const QChar c : mask) {
        if (escaped) {
            literals += c;
            escaped = false;
            continue;
        }
        switch (c.unicode()) {
        case '\\':
            escaped = true;
            break;
        case '>': case '<': case '!': // case switches take no position
            break;
        case 'A': case 'a': case 'N': case 'n': case 'X': case 'x': case '9': case '0': case 'D': case 'd':
        case '#': case 'H': case 'h': case 'B': case 'b':
            literals += QChar();
            break;
        default:
            literals += c;
        }
    }
    return literals;
}

class TypedLiterals : public QObject
{
public:
    explicit TypedLiterals(QLineEdit *edit) : QObject(edit), m_edit(edit) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text.size() != 1 || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        if (m_edit->hasSelectedText())
            m_edit->del();
        const QString literals = literalsOf(m_edit->inputMask());
        const int cursor = m_edit->cursorPosition();
        // Where the user's typing stands: after the last character typed, when the cursor was
        // moved on over literals alone since then.
        const bool followsTyping = m_typedTo >= 0 && m_typedTo <= cursor && m_text == m_edit->text()
            && m_cursor == cursor;
        const int from = followsTyping ? m_typedTo : cursor;
        // The run of literals from there: those skipped, and those the cursor stands on.
        for (int at = from; at < literals.size() && !literals.at(at).isNull(); ++at) {
            if (literals.at(at) == text.at(0)) {
                // Taken as that literal: the cursor stays on the blank it was moved to.
                m_typedTo = at + 1;
                int next = qMax(cursor, m_typedTo);
                while (next < literals.size() && !literals.at(next).isNull())
                    ++next;
                m_edit->setCursorPosition(next);
                remember();
                return true;
            }
        }
        const QString before = m_edit->text();
        m_edit->event(event);
        event->accept();
        if (m_edit->text() != before) {
            // Just after the character put in: the literals the cursor then skipped are next.
            int typed = m_edit->cursorPosition();
            while (typed > 0 && typed - 1 < literals.size() && !literals.at(typed - 1).isNull())
                --typed;
            m_typedTo = typed;
        }
        remember();
        return true;
    }

private:
    void remember()
    {
        m_text = m_edit->text();
        m_cursor = m_edit->cursorPosition();
    }

    QLineEdit *m_edit;
    int m_typedTo = -1;
    QString m_text;
    int m_cursor = -1;
};

} // namespace

void takeTypedLiterals(QLineEdit *edit)
{
    edit->installEventFilter(new TypedLiterals(edit));
}
