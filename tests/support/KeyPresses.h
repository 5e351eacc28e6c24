// Keys as a keyboard-only user presses them: mnemonics, and the focus they leave.
#pragma once

#include <QApplication>
#include <QKeySequence>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

namespace KeyPresses {

// Presses the Alt+letter that the text's "&" marks, in the window that has the focus.
inline void pressMnemonic(const QString &text)
{
    QWidget *target = QApplication::focusWidget();
    const int mark = QKeySequence::mnemonic(text).isEmpty() ? -1 : text.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
    if (mark < 0 || !target)
        return;
    // A letter's key is its capital; the text goes with it, as QTest cannot tell it beyond ASCII.
    const QChar letter = text.at(mark + 1);
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key(letter.toUpper().unicode()), QString(letter.toLower()),
                        Qt::AltModifier);
}

// Presses a key where the focus is.
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (QWidget *target = QApplication::focusWidget())
        QTest::keyClick(target, key, modifiers);
}

// The object name of the widget with the focus, or of its nearest named parent (a spin box's
// inner line edit is spoken of as the spin box), or "" without a focus.
inline QString focusName()
{
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            return w->objectName();
    }
    return QString();
}

} // namespace KeyPresses
