// The line editor's input mask, read without a widget: an import (also from the command line,
// which has no widgets) takes a text only where the editor would show it unchanged and complete.
#pragma once

#include <QString>
#include <QVector>

class InputMask
{
public:
    // The mask as the line editor takes it ("mask;blank"); an empty one checks nothing.
    explicit InputMask(const QString &mask);

    // Whether the editor, given text, shows it as it is and takes it as acceptable input.
    bool accepts(const QString &text) const;

private:
    enum class Case { None, Upper, Lower };
    struct Position {
        QChar maskChar;
        bool separator;
        Case caseMode;
    };

    bool isValidInput(QChar key, QChar mask) const;
    int findInMask(int pos, bool findSeparator, QChar searchChar) const;
    QString clearString(int pos, int length) const;
    QString masked(const QString &text) const;
    QString stripped(const QString &shown) const;
    bool acceptable(const QString &shown) const;
    static QChar cased(QChar c, Case mode);

    QVector<Position> m_positions;
    QChar m_blank = QLatin1Char(' ');
    bool m_empty = true;
};
