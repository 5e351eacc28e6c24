#include "ParamsModelItem.h"

#include "driver/DriverCalls.h"
#include "driver/JsonText.h"
#include "driver/ParamNumbers.h"

#include <QCoreApplication>

#include <json/json.h>

#include <cmath>
#include <limits>
#include <string_view>

namespace {

bool isIntegerKind(const QVariant &v)
{
    switch (static_cast<QMetaType::Type>(v.userType())) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Values of different integer kinds are the same when their numbers are (device values are
// 32-bit, so a 64-bit comparison holds them all); anything else must match in type too, so that
// a text "2" never equals the number 2.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    if (isIntegerKind(a) && isIntegerKind(b))
        return a.toLongLong() == b.toLongLong();
    return a.userType() == b.userType() && a == b;
}

// The device reports integers as doubles; out-of-range and NaN readings must not be undefined.
int truncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

} // namespace

namespace {

// Each usable entry of a "values" array, in order, as its key and description.
template<typename Take>
void forEachChoice(const Json::Value &values, Take take)
{
    if (!values.isArray())
        return;
    for (const Json::Value &entry : values) {
        // Reached from painting and editing, where an exception would end the program: an
        // entry whose key is no integer is left out instead.
        if (!entry.isObject())
            continue;
        // A member left out reads as null, as the library's own lookup gives it.
        static const Json::Value none;
        static constexpr std::string_view keyName = "key";
        static constexpr std::string_view descriptionName = "description";
        const Json::Value *key = entry.find(keyName.data(), keyName.data() + keyName.size());
        if (!key)
            key = &none;
        if (!key->isConvertibleTo(Json::intValue))
            continue;
        const Json::Value *description =
            entry.find(descriptionName.data(), descriptionName.data() + descriptionName.size());
        if (!description)
            description = &none;
        if (!description->isConvertibleTo(Json::stringValue))
            continue;
        const char *begin = nullptr;
        const char *end = nullptr;
        take(key->asInt(), description->isString() && description->getString(&begin, &end)
                 ? QString::fromUtf8(begin, static_cast<int>(end - begin))
                 : QString::fromStdString(description->asString()));
    }
}

} // namespace

ListChoices listChoices(const Json::Value &values)
{
    ListChoices choices;
    forEachChoice(values, [&choices](int key, QString &&description) { choices.append({key, std::move(description)}); });
    return choices;
}

ListChoices parseListChoices(const QString &json)
{
    // A text that does not parse (or nests too deep) offers no choices.
    Json::Value values;
    parseJsonText(json, values);
    return listChoices(values);
}

namespace {

// Later entries with the same key replace earlier ones.
QMap<int, QString> byKey(const ListChoices &choices)
{
    QMap<int, QString> result;
    for (const auto &choice : choices)
        result.insert(choice.first, choice.second);
    return result;
}

} // namespace

ParamsModelItem::ParamsModelItem(int number, const QString &name, bool isParameter, ParamsModelItem *parent)
    : m_parent(parent)
    , m_number(number)
    , m_isParameter(isParameter)
    , m_name(name)
{
    // Room for the roles a parameter usually gets, so that building a large tree allocates once.
    if (isParameter)
        m_values.reserve(6);
}

ParamsModelItem::~ParamsModelItem()
{
    qDeleteAll(m_children);
}

ParamsModelItem *ParamsModelItem::child(int row) const
{
    return row >= 0 && row < m_children.size() ? m_children.at(row) : nullptr;
}

int ParamsModelItem::childCount() const
{
    return m_children.size();
}

int ParamsModelItem::row() const
{
    return m_row;
}

void ParamsModelItem::appendChild(ParamsModelItem *child)
{
    child->m_parent = this;
    child->m_row = m_children.size();
    m_children.append(child);
}

void ParamsModelItem::removeChild(int row)
{
    if (row < 0 || row >= m_children.size())
        return;
    delete m_children.takeAt(row);
    for (int i = row; i < m_children.size(); ++i)
        m_children.at(i)->m_row = i;
}

QVariant ParamsModelItem::stored(int role) const
{
    for (const auto &entry : m_values) {
        if (entry.first == role)
            return entry.second;
    }
    return QVariant();
}

void ParamsModelItem::store(int role, const QVariant &value)
{
    for (auto &entry : m_values) {
        if (entry.first == role) {
            entry.second = value;
            return;
        }
    }
    m_values.emplace_back(role, value);
}

QVariant ParamsModelItem::data(int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        role = ValueRole;
    if (role == ListValuesRole && m_listJson)
        return QString::fromStdString(Json::FastWriter().write(*m_listJson));
    return stored(role);
}

void ParamsModelItem::setListValues(Json::Value &&values)
{
    m_listJson = std::make_unique<Json::Value>();
    m_listJson->swap(values);
}

bool ParamsModelItem::isInitialValue(const QVariant &value, int role) const
{
    // Keys compare as the 32-bit numbers the mapping gives, however the device returned them.
    if (role == ListKeyRole)
        return isIntegerKind(value) && static_cast<int>(value.toLongLong()) == m_initialListKey;
    return sameValue(stored(InitialValueRole), value);
}

void ParamsModelItem::setData(int role, const QVariant &value)
{
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::CheckStateRole)
        role = ValueRole;
    if ((role == ValueRole || role == ListKeyRole) && !sameValue(stored(role), value)) {
        m_changed = true;
        setUnsaved(true);
    }
    store(role, value);
    if (role == TypeRole)
        m_type = value.toInt();
    if (role == ListValuesRole)
        m_listJson.reset();
    if (type() != static_cast<int>(ParamType::List))
        return;
    // A list keeps its key and its description in step; these follow-up writes are not edits.
    if (role == ValueRole) {
        const QString text = value.toString();
        int key = 0;
        for (auto it = m_listValues.cbegin(); it != m_listValues.cend(); ++it) {
            if (it.value() == text) {
                key = it.key();
                break;
            }
        }
        store(ListKeyRole, key);
    } else if (role == ListKeyRole) {
        store(ValueRole, m_listValues.value(value.toInt()));
    }
}

void ParamsModelItem::setUnsaved(bool unsaved)
{
    if (m_unsaved == unsaved)
        return;
    m_unsaved = unsaved;
    if (!m_isParameter)
        return;
    ParamsModelItem *root = this;
    while (root->m_parent)
        root = root->m_parent;
    root->m_unsavedCount += unsaved ? 1 : -1;
}

DeviceRead ParamsModelItem::fetch(libzorv_handle handle, int number, int type)
{
    DeviceRead read;
    try {
        libzorv_set_param_int(handle, Param::DeviceSettingNumber, static_cast<unsigned>(number));
        if (libzorv_read_device_setting(handle) < 0) {
            read.refused = true;
            return read;
        }
        switch (static_cast<ParamType>(type)) {
        case ParamType::Int:
            read.value = truncateToInt(libzorv_get_param_double(handle, Param::DeviceSettingValue));
            break;
        case ParamType::List:
        case ParamType::Color:
            read.value = libzorv_get_param_int(handle, Param::DeviceSettingValue);
            break;
        case ParamType::Bool:
            read.value = libzorv_get_param_bool(handle, Param::DeviceSettingValue) == 1 ? 2 : 0;
            break;
        case ParamType::String:
        case ParamType::Cliche:
            read.value = readParamString(handle, Param::DeviceSettingValue, 64);
            break;
        }
    } catch (const std::exception &e) {
        // A text the driver core describes as too long, say: the row goes disabled, the
        // caller tells why.
        read.refused = true;
        read.failure = QCoreApplication::translate("ParamsModelItem", "значение не прочитано: %1")
                           .arg(QString::fromUtf8(e.what()));
        read.error = std::current_exception();
    }
    return read;
}

void ParamsModelItem::applyRead(const DeviceRead &read)
{
    if (!needsRead())
        return;
    if (read.refused) {
        m_readFailed = true;
        m_readError = read.failure;
        return;
    }
    if (type() == static_cast<int>(ParamType::List)) {
        applyListKey(read.value.toUInt());
    } else if (read.value.isValid()) {
        store(ValueRole, read.value);
    }
    store(InitialValueRole, stored(ValueRole));
    m_loaded = true;
}

void ParamsModelItem::applyListKey(unsigned key)
{
    if (m_listJson) {
        // Straight into the map: no list of choices on the way, once per list read.
        m_listValues.clear();
        forEachChoice(*m_listJson, [this](int choice, QString &&description) { m_listValues.insert(choice, std::move(description)); });
    } else if (stored(ListValuesRole).isValid()) {
        m_listValues = byKey(parseListChoices(stored(ListValuesRole).toString()));
    }
    const int k = static_cast<int>(key);
    if (!m_listValues.contains(k))
        m_listValues.insert(k, QString());
    store(ValueRole, m_listValues.value(k));
    store(ListKeyRole, key);
    m_initialListKey = k;
}
