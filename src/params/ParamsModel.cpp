#include "ParamsModel.h"

#include "driver/DriverCalls.h"
#include "driver/JsonText.h"
#include "driver/OffThread.h"
#include "driver/ParamNumbers.h"
#include "driver/SettingsKeys.h"
#include "params/ParamsMessages.h"

#include <json/json.h>

#include <QColor>
#include <QFont>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <cstring>

namespace {

// The mapping comes from outside: a member of the wrong kind reads as absent, never as an
// exception of the JSON library.
const Json::Value *member(const Json::Value &object, const char *key)
{
    if (!object.isObject())
        return nullptr;
    return object.find(key, key + std::strlen(key));
}

QString text(const Json::Value *value)
{
    if (!value || value->isArray() || value->isObject())
        return QString();
    return QString::fromStdString(value->asString());
}

const Json::Value *ofKind(const Json::Value *value, Json::ValueType kind)
{
    return value && value->isConvertibleTo(kind) ? value : nullptr;
}

int intValue(const Json::Value *value, int fallback = 0)
{
    return ofKind(value, Json::intValue) ? value->asInt() : fallback;
}

// The type code that "type" names, compared exactly; -1 for none of them.
int typeCode(const Json::Value *type, const Json::Value &parameter)
{
    const std::string name = type && type->isString() ? type->asString() : std::string();
    if (name == "int")
        return static_cast<int>(ParamType::Int);
    if (name == "color")
        return static_cast<int>(ParamType::Color);
    if (name == "list")
        return static_cast<int>(ParamType::List);
    if (name == "string") {
        const Json::Value *cliche = ofKind(member(parameter, "is_cliche"), Json::booleanValue);
        return static_cast<int>(cliche && cliche->asBool() ? ParamType::Cliche : ParamType::String);
    }
    if (name == "bool")
        return static_cast<int>(ParamType::Bool);
    return -1;
}

void storeInt(ParamsModelItem *item, int role, const Json::Value *value)
{
    if (ofKind(value, Json::intValue))
        item->setData(role, value->asInt());
}

void storeText(ParamsModelItem *item, int role, const Json::Value *value)
{
    if (value && !value->isArray() && !value->isObject())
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
        if (const Json::Value *maxLength = ofKind(member(parameter, "max_length"), Json::uintValue))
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
    // A broken mapping (or one nested too deep) shows what was parsed before the break.
    parseJsonTextKeepingPartial(mapping, sections);
    if (sections.isObject() && !sections.empty())
        throw DriverException(kLibraryErrorCode,
            tr("Описание параметров ККТ от драйвера не читается: вместо списка разделов пришёл объект"));
    buildTree(sections);
}

ParamsModel::~ParamsModel() = default;

void ParamsModel::buildTree(Json::Value &sections)
{
    if (!sections.isArray())
        return;
    for (Json::ArrayIndex i = 0; i < sections.size(); ++i) {
        Json::Value &section = sections[i];
        auto *sectionItem = new ParamsModelItem(-1, text(member(section, "section")), false, m_root.get());
        m_root->appendChild(sectionItem);
        Json::Value *parameters = section.isObject() && section.isMember("parameters") ? &section["parameters"] : nullptr;
        if (parameters && !parameters->isArray())
            parameters = nullptr;
        for (Json::ArrayIndex j = 0; parameters && j < parameters->size(); ++j)
            addParameter(sectionItem, (*parameters)[j]);
        if (sectionItem->childCount() == 0)
            m_root->removeChild(sectionItem->row());
    }
}

void ParamsModel::addParameter(ParamsModelItem *section, Json::Value &parameter)
{
    // Nothing to show of a parameter that is not an object.
    if (!parameter.isObject())
        return;
    auto *item = new ParamsModelItem(intValue(member(parameter, "number")), text(member(parameter, "name")), true, section);
    section->appendChild(item);
    item->setOnChangeWarning(text(member(parameter, "on_change_warning")));
    const int type = typeCode(member(parameter, "type"), parameter);
    // An unknown type leaves the parameter untyped, and its "is_local" unread.
    if (type < 0)
        return;
    item->setData(TypeRole, type);
    storeLimits(item, parameter, static_cast<ParamType>(type));
    if (const Json::Value *local = ofKind(member(parameter, "is_local"), Json::intValue))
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
    if (index.column() == 0)
        return nameData(item, role);
    if (role == Qt::ToolTipRole)
        return valueToolTip(item);
    return valueData(item, role);
}

QVariant ParamsModel::nameData(const ParamsModelItem *item, int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return item->name();
    if (role == Qt::ToolTipRole)
        return item->isParameter() ? tr("Параметр #%1 (%2)").arg(QString::number(item->number()), item->name()) : item->name();
    return QVariant();
}

// The name's tooltip and what the editor accepts.
QVariant ParamsModel::valueToolTip(const ParamsModelItem *item) const
{
    if (!item->isParameter())
        return QVariant();
    const QVariant tip = nameData(item, Qt::ToolTipRole);
    QString accepts;
    switch (static_cast<ParamType>(item->type())) {
    case ParamType::Int: {
        // The editor's own range where the mapping gives no limit.
        const QVariant min = item->data(MinRole);
        const QVariant max = item->data(MaxRole);
        accepts = tr("от %1 до %2").arg(min.isValid() ? min.toLongLong() : 0).arg(max.isValid() ? max.toLongLong() : 65535);
        break;
    }
    case ParamType::String:
    case ParamType::Cliche:
        if (item->data(MaxRole).isValid())
            accepts = tr("не длиннее %1 символов").arg(item->data(MaxRole).toLongLong());
        break;
    case ParamType::List:
        accepts = tr("вариантов выбора: %1").arg(parseListChoices(item->data(ListValuesRole).toString()).size());
        break;
    case ParamType::Bool:
    case ParamType::Color:
        break;
    }
    return accepts.isEmpty() ? tip : QVariant(tip.toString() + QLatin1Char('\n') + accepts);
}

QVariant ParamsModel::valueData(ParamsModelItem *item, int role) const
{
    if (m_deferredReads && item->needsRead()) {
        requestRead(item);
        return QVariant();
    }
    if (!readInPlace(item))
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
    case Qt::FontRole: {
        if (!item->unsavedChange())
            return QVariant();
        QFont font;
        font.setBold(true);
        return font;
    }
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
    ParamsModelItem *item = itemFor(index);
    // A list's key, so that a description shared by two keys keeps the one picked.
    const bool listKey = role == ListKeyRole && item->type() == static_cast<int>(ParamType::List);
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::CheckStateRole && !listKey)
        return false;
    // A value stored before the first read would be overwritten by it; sections have no value.
    // While a read runs on the handle, this one would cross it.
    if (item->needsRead() && isBusy())
        return false;
    if (!readInPlace(item))
        return false;
    if (!confirmChange(item, value, role))
        return false;
    item->setData(role, value);
    emit dataChanged(index, index);
    return true;
}

bool ParamsModel::confirmChange(const ParamsModelItem *item, const QVariant &value, int role) const
{
    if (item->onChangeWarning().isEmpty() || item->isInitialValue(value, role == ListKeyRole ? ListKeyRole : ValueRole))
        return true;
    return showMessage(m_parentWidget, QMessageBox::Warning, tr("Предупреждение"), item->onChangeWarning(),
                       QMessageBox::Yes | QMessageBox::No)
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

// Reached from painting and editing, where nothing may throw: a read that cannot be done
// leaves the row disabled, and its reason stays with the item.
bool ParamsModel::readInPlace(ParamsModelItem *item) const
{
    try {
        return item->readFromDevice(m_handle);
    } catch (const std::exception &) {
        return false;
    }
}

void ParamsModel::setDeferredReads(bool deferred)
{
    m_deferredReads = deferred;
}

void ParamsModel::beginDriverWork()
{
    if (m_busy++ == 0)
        emit busyChanged(true);
}

void ParamsModel::endDriverWork()
{
    if (--m_busy > 0)
        return;
    m_busy = 0;
    emit busyChanged(false);
    if (!m_pending.isEmpty())
        scheduleReads();
}

void ParamsModel::dropPendingReads()
{
    m_pending.clear();
    m_queued.clear();
}

void ParamsModel::holdReads()
{
    m_readsHeld = true;
    dropPendingReads();
}

void ParamsModel::resumeReads()
{
    m_readsHeld = false;
}

void ParamsModel::markSaved(ParamsModelItem *item)
{
    item->markSaved();
    const QModelIndex index = valueIndexOf(item);
    emit dataChanged(index, index);
}

QModelIndex ParamsModel::valueIndexOf(ParamsModelItem *item) const
{
    return createIndex(item->row(), 1, item);
}

void ParamsModel::requestRead(ParamsModelItem *item) const
{
    if (m_readsHeld || m_queued.contains(item))
        return;
    m_queued.insert(item);
    m_pending.append(item);
    if (!isBusy())
        scheduleReads();
}

// From the event loop: a read is asked for while the view paints, which must not wait.
void ParamsModel::scheduleReads() const
{
    if (m_readScheduled)
        return;
    m_readScheduled = true;
    QMetaObject::invokeMethod(const_cast<ParamsModel *>(this), &ParamsModel::readPending, Qt::QueuedConnection);
}

namespace {

DeviceRead readOffGuiThread(libzorv_handle handle, int number, int type)
{
    try {
        return runOffGuiThread([handle, number, type] { return ParamsModelItem::fetch(handle, number, type); });
    } catch (const std::exception &e) {
        DeviceRead read;
        read.refused = true;
        read.failure = QString::fromUtf8(e.what());
        return read;
    }
}

} // namespace

// The view asks for its rows in no particular order; values fill in from the top.
ParamsModelItem *ParamsModel::takeTopmostPending()
{
    const auto position = [](const ParamsModelItem *item) { return qMakePair(item->parent()->row(), item->row()); };
    auto topmost = m_pending.begin();
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (position(*it) < position(*topmost))
            topmost = it;
    }
    ParamsModelItem *item = *topmost;
    m_pending.erase(topmost);
    return item;
}

void ParamsModel::readPending()
{
    m_readScheduled = false;
    if (isBusy() || m_pending.isEmpty())
        return;
    QPointer<ParamsModel> self(this);
    QStringList failures;
    // Not a DriverWork: should the model go while the GUI thread waits, nothing is left to end.
    beginDriverWork();
    try {
        int done = 0;
        emit readProgress(done, m_pending.size());
        while (!m_pending.isEmpty()) {
            ParamsModelItem *item = takeTopmostPending();
            m_queued.remove(item);
            // An export or import walk may have read it in the meantime.
            if (!item->needsRead())
                continue;
            const DeviceRead read = readOffGuiThread(m_handle, item->number(), item->type());
            // The dialog may have gone while the GUI thread waited.
            if (!self)
                return;
            item->applyRead(read);
            if (!item->readError().isEmpty())
                failures << tr("- %1 (%2): %3").arg(item->name(), QString::number(item->number()), item->readError());
            const QModelIndex value = valueIndexOf(item);
            emit dataChanged(value.siblingAtColumn(0), value);
            ++done;
            emit readProgress(done, done + m_pending.size());
        }
    } catch (const std::exception &e) {
        if (!self)
            return;
        failures << QString::fromUtf8(e.what());
    }
    endDriverWork();
    if (!failures.isEmpty())
        emit readsFailed(failures);
}
