// Keys as a keyboard-only user presses them: mnemonics, and the focus they leave.
#pragma once

#include <QApplication>
#include <QKeySequence>
#include <QTest>
#include <QWidget>

namespace KeyPresses {

// Presses the Alt+letter that the text's "&" marks, in the window that has the focus.
inline void pressMnemonic(const QString &text)
{
    const QKeySequence mnemonic = QKeySequence::mnemonic(text);
    QWidget *target = QApplication::focusWidget();
    if (mnemonic.isEmpty() || !target)
        return;
    const int combined = mnemonic[0];
    const int key = combined & ~Qt::KeyboardModifierMask;
    // With its text: QTest cannot tell the text of a key beyond ASCII (a Cyrillic letter).
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key(key), QString(QChar(key)).toLower(),
                        Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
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
