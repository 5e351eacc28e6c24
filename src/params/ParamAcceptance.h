// Whether a value from outside (an imported file) is one the parameter's own editor could have
// produced: the rules the editors apply, readable without an editor.
#pragma once

#include <QRegExp>
#include <QString>
#include <QVariant>

#include <optional>

class ParamsModelItem;

namespace Json {
class Value;
}

struct Acceptance {
    int role = 0;     // the item role the value is stored under (ValueRole or ListKeyRole)
    QVariant value;   // as the item holds it; invalid when refused
    QString refusal;  // why the value was refused, in Russian; empty when accepted

    bool accepted() const { return refusal.isEmpty(); }
};

// Checks a file member against the parameter's type and limits: an int within its editor's
// range, a list key among its values, a text within max_length passing its mask and validator,
// a check box as true/false or 1/0, a colour as 0x00RRGGBB. The parameter's current value is
// always accepted: taking it changes nothing. Never throws for any JSON value.
Acceptance acceptFileValue(const ParamsModelItem &item, const Json::Value &member);

// Whether the item already holds value under role.
bool holdsValue(const ParamsModelItem &item, int role, const QVariant &value);

// A text parameter's "validator": a known name ("IPv4") or a pattern, read with QRegExp's syntax
// as the mapping's patterns are written (a{,3}, no possessive x++, no [[:digit:]]).
struct TextCheck {
    QString pattern; // as the mapping gives it
    QRegExp expression;

    bool compiles() const { return expression.isValid(); }
};
// None without a validator.
std::optional<TextCheck> textCheckOf(const QVariant &validator);
// Why text fails the check, in Russian; empty when it passes. A pattern that does not compile
// passes nothing, and the reason names it.
QString textCheckRefusal(const TextCheck &check, const QString &text);

// The limits of an int editor: 0 to 65535 unless the mapping gives "min" or "max".
struct IntLimits {
    qlonglong min;
    qlonglong max;
};
IntLimits intEditorLimits(const ParamsModelItem &item);
