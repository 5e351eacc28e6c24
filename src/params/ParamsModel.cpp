#include "ParamsModel.h"

#include "driver/DriverCalls.h"
#include "driver/ParamNumbers.h"
#include "driver/SettingsKeys.h"

#include <json/json.h>

#include <QColor>
#include <QMessageBox>
#include <QWidget>

#include <cstring>

namespace {

// One lookup per key: a large device maps tens of thousands of parameters.
const Json::Value *member(const Json::Value &object, const char *key)
{
    return object.find(key, key + std::strlen(key));
}

QString text(const Json::Value *value)
{
    return value ? QString::fromStdString(value->asString()) : QString();
}

// The type code that "type" names, compared exactly; -1 for none of them.
int typeCode(const Json::Value *type, const Json::Value &parameter)
{
    const std::string name = type ? type->asString() : std::string();
    if (name == "int")
        return static_cast<int>(ParamType::Int);
    if (name == "color")
        return static_cast<int>(ParamType::Color);
    if (name == "list")
        return static_cast<int>(ParamType::List);
    if (name == "string") {
        const Json::Value *cliche = member(parameter, "is_cliche");
        return static_cast<int>(cliche && cliche->asBool() ? ParamType::Cliche : ParamType::String);
    }
    if (name == "bool")
        return static_cast<int>(ParamType::Bool);
    return -1;
}

void storeInt(ParamsModelItem *item, int role, const Json::Value *value)
{
    if (value)
        item->setData(role, value->asInt());
}

void storeText(ParamsModelItem *item, int role, const Json::Value *value)
{
    if (value)
        item->setData(role, text(value));
}

void storeLimits(ParamsModelItem *item, Json::Value &parameter, ParamType type)
{
    switch (type) {
    case ParamType::Int:
        storeInt(item, MinRole, member(parameter, "min"));
        storeInt(item, MaxRole, member(parameter, "max"));
        break;
    case ParamType::List: {
        Json::Value values;
        if (parameter.removeMember("values", &values))
            item->setListValues(std::move(values));
        break;
    }
    case ParamType::String:
    case ParamType::Cliche: {
        if (const Json::Value *maxLength = member(parameter, "max_length"))
            item->setData(MaxRole, maxLength->asUInt());
        storeText(item, MaskRole, member(parameter, "mask"));
        storeText(item, ValidatorRole, member(parameter, "validator"));
        const std::pair<const char *, int> flags[] = {{"can_double_width", CanDoubleWidthRole},
            {"can_picture", CanPictureRole}, {"can_line_feed", CanLineFeedRole},
            {"can_alignment", CanAlignmentRole}, {"can_font", CanFontRole}};
        for (const auto &flag : flags)
            storeInt(item, flag.second, member(parameter, flag.first));
        break;
    }
    case ParamType::Bool:
    case ParamType::Color:
        break;
    }
}

} // namespace

QString readParametersMapping(libzorv_handle handle)
{
    libzorv_set_param_str(handle, Param::MappingName, toWide(ListName::GuiParametersMapping).c_str());
    libzorv_util_mapping(handle);
    return readParamString(handle, Param::MappingJson, 1024);
}

ParamsModel::ParamsModel(const QString &mapping, libzorv_handle handle, QWidget *parent)
    : QAbstractItemModel(parent)
    , m_root(std::make_unique<ParamsModelItem>(-1, tr("Параметр"), false, nullptr))
    , m_handle(handle)
    , m_parentWidget(parent)
{
    m_root->setData(ValueRole, tr("Значение"));
    Json::Value sections;
    Json::Reader reader;
    // A broken mapping shows what was parsed before the break.
    const std::string text = mapping.toStdString();
    reader.parse(text.data(), text.data() + text.size(), sections, false);
    buildTree(sections);
}

ParamsModel::~ParamsModel() = default;

void ParamsModel::buildTree(Json::Value &sections)
{
    // Indexing by position raises the JSON library's error for an object with members.
    for (Json::ArrayIndex i = 0; i < sections.size(); ++i) {
        Json::Value &section = sections[i];
        auto *sectionItem = new ParamsModelItem(-1, text(member(section, "section")), false, m_root.get());
        m_root->appendChild(sectionItem);
        Json::Value *parameters = section.isObject() && section.isMember("parameters") ? &section["parameters"] : nullptr;
        for (Json::ArrayIndex j = 0; parameters && j < parameters->size(); ++j)
            addParameter(sectionItem, (*parameters)[j]);
        if (sectionItem->childCount() == 0)
            m_root->removeChild(sectionItem->row());
    }
}

void ParamsModel::addParameter(ParamsModelItem *section, Json::Value &parameter)
{
    const Json::Value *number = member(parameter, "number");
    auto *item = new ParamsModelItem(number ? number->asInt() : 0, text(member(parameter, "name")), true, section);
    section->appendChild(item);
    item->setOnChangeWarning(text(member(parameter, "on_change_warning")));
    const int type = typeCode(member(parameter, "type"), parameter);
    // An unknown type leaves the parameter untyped, and its "is_local" unread.
    if (type < 0)
        return;
    item->setData(TypeRole, type);
    storeLimits(item, parameter, static_cast<ParamType>(type));
    if (const Json::Value *local = member(parameter, "is_local"))
        item->setIsLocal(local->asInt() != 0);
}

ParamsModelItem *ParamsModel::itemFor(const QModelIndex &index) const
{
    if (!index.isValid() || !index.internalPointer())
        return m_root.get();
    return static_cast<ParamsModelItem *>(index.internalPointer());
}

QModelIndex ParamsModel::index(int row, int column, const QModelIndex &parent) const
{
    // What hasIndex checks, without its two virtual calls: the view asks this for every row.
    if (column < 0 || column >= 2 || parent.column() > 0)
        return QModelIndex();
    ParamsModelItem *child = itemFor(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex ParamsModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    ParamsModelItem *parentItem = itemFor(index)->parent();
    if (!parentItem || parentItem == m_root.get())
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int ParamsModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return itemFor(parent)->childCount();
}

bool ParamsModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

int ParamsModel::columnCount(const QModelIndex &) const
{
    return 2;
}

QVariant ParamsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    ParamsModelItem *item = itemFor(index);
    return index.column() == 0 ? nameData(item, role) : valueData(item, role);
}

QVariant ParamsModel::nameData(const ParamsModelItem *item, int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return item->name();
    if (role == Qt::ToolTipRole)
        return item->isParameter() ? tr("Параметр #%1 (%2)").arg(QString::number(item->number()), item->name()) : item->name();
    return QVariant();
}

QVariant ParamsModel::valueData(ParamsModelItem *item, int role) const
{
    if (!item->readFromDevice(m_handle))
        return QVariant();
    const auto type = static_cast<ParamType>(item->type());
    switch (role) {
    case Qt::DisplayRole:
        if (type == ParamType::Color) {
            const QRgb rgb = item->data(ValueRole).toUInt();
            return QStringLiteral("R:%1 G:%2 B:%3").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
        }
        return type == ParamType::Bool ? QVariant() : item->data(ValueRole);
    case Qt::EditRole:
        return type == ParamType::Bool ? QVariant() : item->data(ValueRole);
    case Qt::CheckStateRole:
        return type == ParamType::Bool ? item->data(ValueRole) : QVariant();
    case ColorValueRole:
        if (type != ParamType::Color)
            return QVariant();
        // Kept as stored: the alpha of the device's 0x00RRGGBB stays 0.
        return QColor::fromRgba(static_cast<QRgb>(item->data(ValueRole).toInt()));
    default:
        return role > ValueRole ? item->data(role) : QVariant();
    }
}

Qt::ItemFlags ParamsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const ParamsModelItem *item = itemFor(index);
    const Qt::ItemFlags defaults = QAbstractItemModel::flags(index);
    if (item->readFailed())
        return defaults & ~Qt::ItemIsEnabled;
    if (index.column() == 1 && item->isParameter()) {
        if (item->type() == static_cast<int>(ParamType::Bool))
            return defaults | Qt::ItemIsEditable | Qt::ItemIsUserCheckable;
        return defaults | Qt::ItemIsEditable;
    }
    return defaults;
}

bool ParamsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // A warning is asked only for a change that can be stored.
    if (!index.isValid())
        return false;
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::CheckStateRole)
        return false;
    ParamsModelItem *item = itemFor(index);
    // A value stored before the first read would be overwritten by it; sections have no value.
    if (!item->readFromDevice(m_handle))
        return false;
    if (!confirmChange(item, value))
        return false;
    item->setData(role, value);
    emit dataChanged(index, index);
    return true;
}

bool ParamsModel::confirmChange(const ParamsModelItem *item, const QVariant &value) const
{
    if (item->onChangeWarning().isEmpty() || item->isInitialValue(value))
        return true;
    return QMessageBox::warning(m_parentWidget, tr("Предупреждение"), item->onChangeWarning(),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        == QMessageBox::Yes;
}

QVariant ParamsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return m_root->name();
    if (section == 1)
        return m_root->data(ValueRole);
    return QVariant();
}
