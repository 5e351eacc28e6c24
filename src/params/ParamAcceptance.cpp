#include "ParamAcceptance.h"

#include "params/InputMask.h"
#include "params/ParamsModelItem.h"

#include <json/value.h>

#include <QCoreApplication>
#include <QHash>

#include <limits>
#include <optional>

namespace {

constexpr qlonglong kLargestColor = 0xFFFFFF;

QString tr(const char *text)
{
    return QCoreApplication::translate("ParamAcceptance", text);
}

Acceptance accepted(int role, const QVariant &value)
{
    Acceptance result;
    result.role = role;
    result.value = value;
    return result;
}

Acceptance refused(const QString &why)
{
    Acceptance result;
    result.refusal = why;
    return result;
}

// An integer of the file as a 64-bit number; none for a text, a fraction, a bool or a number
// beyond 64 bits.
std::optional<qlonglong> integerOf(const Json::Value &member)
{
    if (member.isBool() || !member.isInt64())
        return std::nullopt;
    return static_cast<qlonglong>(member.asInt64());
}

QString shownNumber(const Json::Value &member)
{
    if (member.isString())
        return QStringLiteral("\"%1\"").arg(QString::fromStdString(member.asString()));
    if (member.isBool())
        return member.asBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (member.isUInt64())
        return QString::number(static_cast<qulonglong>(member.asUInt64()));
    if (member.isNumeric())
        return QString::number(member.asDouble(), 'g', 17);
    return QString();
}

QString notAnInteger(const Json::Value &member)
{
    return tr("ожидается целое число, в файле %1").arg(shownNumber(member));
}

Acceptance acceptInt(const ParamsModelItem &item, const Json::Value &member)
{
    const std::optional<qlonglong> number = integerOf(member);
    if (!number)
        return refused(notAnInteger(member));
    if (holdsValue(item, ValueRole, *number))
        return accepted(ValueRole, static_cast<int>(*number));
    const IntLimits limits = intEditorLimits(item);
    if (*number < limits.min || *number > limits.max)
        return refused(tr("число %1 вне допустимых пределов от %2 до %3")
                           .arg(*number).arg(limits.min).arg(limits.max));
    return accepted(ValueRole, static_cast<int>(*number));
}

Acceptance acceptColor(const ParamsModelItem &item, const Json::Value &member)
{
    const std::optional<qlonglong> number = integerOf(member);
    if (!number)
        return refused(notAnInteger(member));
    if (holdsValue(item, ValueRole, *number))
        return accepted(ValueRole, item.data(ValueRole));
    if (*number < 0 || *number > kLargestColor)
        return refused(tr("цвет %1 не записывается как 0xRRGGBB (от 0 до %2)").arg(*number).arg(kLargestColor));
    // Held as the device gives it: unsigned.
    return accepted(ValueRole, static_cast<uint>(*number));
}

Acceptance acceptList(const ParamsModelItem &item, const Json::Value &member)
{
    const std::optional<qlonglong> number = integerOf(member);
    if (!number)
        return refused(tr("ожидается ключ списка (целое число), в файле %1").arg(shownNumber(member)));
    if (holdsValue(item, ListKeyRole, *number))
        return accepted(ListKeyRole, item.data(ListKeyRole));
    // The choices the editor offers (listValues() also holds the device's own key, taken above).
    bool offered = false;
    for (const auto &choice : parseListChoices(item.data(ListValuesRole).toString()))
        offered = offered || choice.first == *number;
    if (!offered)
        return refused(tr("ключа %1 нет среди значений списка").arg(*number));
    return accepted(ListKeyRole, static_cast<int>(*number));
}

Acceptance acceptBool(const ParamsModelItem &, const Json::Value &member)
{
    // The export writes a check box as 1 or 0; true and false mean the same.
    if (member.isBool())
        return accepted(ValueRole, member.asBool() ? int(Qt::Checked) : int(Qt::Unchecked));
    const std::optional<qlonglong> number = integerOf(member);
    if (!number || (*number != 0 && *number != 1))
        return refused(tr("ожидается флажок (1 или 0, true или false), в файле %1").arg(shownNumber(member)));
    return accepted(ValueRole, *number == 1 ? int(Qt::Checked) : int(Qt::Unchecked));
}

// The mask as the line editor applies it: its text must come back unchanged and complete.
bool fitsMask(const QString &text, const QString &mask)
{
    return InputMask(mask).accepts(text);
}

Acceptance acceptText(const ParamsModelItem &item, const Json::Value &member, bool cliche)
{
    if (!member.isString())
        return refused(tr("ожидается текст, в файле %1").arg(shownNumber(member)));
    const QString text = QString::fromStdString(member.asString());
    if (holdsValue(item, ValueRole, text))
        return accepted(ValueRole, text);
    const QVariant maxLength = item.data(MaxRole);
    if (maxLength.isValid()) {
        const qlonglong limit = qMax<qlonglong>(0, maxLength.toLongLong());
        if (text.size() > limit)
            return refused(tr("длина текста %1 больше допустимой %2").arg(text.size()).arg(limit));
    }
    // The cliche editor takes markup through its own menu and has no mask or validator.
    if (cliche)
        return accepted(ValueRole, text);
    const QVariant mask = item.data(MaskRole);
    if (mask.isValid() && !fitsMask(text, mask.toString()))
        return refused(tr("текст \"%1\" не подходит под маску \"%2\"").arg(text, mask.toString()));
    if (const auto check = textCheckOf(item.data(ValidatorRole))) {
        const QString refusal = textCheckRefusal(*check, text);
        if (!refusal.isEmpty())
            return refused(refusal);
    }
    return accepted(ValueRole, text);
}

} // namespace

bool holdsValue(const ParamsModelItem &item, int role, const QVariant &value)
{
    const QVariant current = item.data(role);
    if (!current.isValid())
        return false;
    // Numbers of any integer kind are compared by value, a text only with a text.
    const bool text = value.userType() == QMetaType::QString;
    if (text != (current.userType() == QMetaType::QString))
        return false;
    return text ? current.toString() == value.toString() : current.toLongLong() == value.toLongLong();
}

IntLimits intEditorLimits(const ParamsModelItem &item)
{
    // As a spin box takes them: a minimum above the maximum raises the maximum, and the other way round.
    IntLimits limits{0, 65535};
    const QVariant min = item.data(MinRole);
    if (min.isValid()) {
        limits.min = min.toLongLong();
        limits.max = qMax(limits.max, limits.min);
    }
    const QVariant max = item.data(MaxRole);
    if (max.isValid()) {
        limits.max = max.toLongLong();
        limits.min = qMin(limits.min, limits.max);
    }
    return limits;
}

std::optional<TextCheck> textCheckOf(const QVariant &validator)
{
    static const QString octet = QStringLiteral("(?:[0-1]?[0-9]?[0-9]|2[0-4][0-9]|25[0-5])");
    static const QHash<QString, QString> named{
        {QStringLiteral("IPv4"), QStringLiteral("^%1\\.%1\\.%1\\.%1$").arg(octet)}};
    if (!validator.isValid())
        return std::nullopt;
    const QString text = validator.toString();
    return TextCheck{text, QRegExp(named.value(text, text), Qt::CaseSensitive, QRegExp::RegExp)};
}

QString textCheckRefusal(const TextCheck &check, const QString &text)
{
    if (!check.compiles())
        return tr("проверка \"%1\" из описания параметров не разбирается (%2), значение не принимается")
            .arg(check.pattern, check.expression.errorString());
    if (!check.expression.exactMatch(text))
        return tr("текст \"%1\" не проходит проверку \"%2\"").arg(text, check.pattern);
    return QString();
}

Acceptance acceptFileValue(const ParamsModelItem &item, const Json::Value &member)
{
    switch (static_cast<ParamType>(item.type())) {
    case ParamType::Int:
        return acceptInt(item, member);
    case ParamType::Color:
        return acceptColor(item, member);
    case ParamType::List:
        return acceptList(item, member);
    case ParamType::Bool:
        return acceptBool(item, member);
    case ParamType::String:
        return acceptText(item, member, false);
    case ParamType::Cliche:
        return acceptText(item, member, true);
    }
    return refused(tr("тип параметра неизвестен"));
}
