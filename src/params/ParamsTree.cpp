// The parameter tree made from the driver core's mapping: what each member of a parameter
// becomes, and which reading of the text makes it.
#include "ParamsModel.h"

#include "driver/DriverException.h"
#include "driver/DriverCalls.h"
#include "driver/JsonText.h"
#include "driver/ParamNumbers.h"
#include "driver/SettingsKeys.h"
#include "params/MappingReader.h"

#include <json/json.h>

#include <QCoreApplication>

#include <string>
#include <string_view>
#include <utility>

namespace {

// The tree is made without the model's own code (the command line has no model): its texts
// keep the model's translation context.
QString treeText(const char *text)
{
    return QCoreApplication::translate("ParamsModel", text);
}

int askForMapping(libzorv_handle handle)
{
    libzorv_set_param_str(handle, Param::MappingName, toWide(ListName::GuiParametersMapping).c_str());
    return libzorv_util_mapping(handle);
}


QString text(const Json::Value *value)
{
    if (!value || value->isArray() || value->isObject())
        return QString();
    // A string straight from the parser's bytes, without a std::string on the way.
    const char *begin = nullptr;
    const char *end = nullptr;
    if (value->isString() && value->getString(&begin, &end))
        return QString::fromUtf8(begin, static_cast<int>(end - begin));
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
int typeCode(const MappingFields &parameter)
{
    const Json::Value *type = parameter.get(MappingField::Type);
    // Compared in the parser's own bytes, without a copy per parameter.
    const char *begin = nullptr;
    const char *end = nullptr;
    if (!type || !type->isString() || !type->getString(&begin, &end))
        return -1;
    const std::string_view name(begin, static_cast<std::size_t>(end - begin));
    if (name == "int")
        return static_cast<int>(ParamType::Int);
    if (name == "color")
        return static_cast<int>(ParamType::Color);
    if (name == "list")
        return static_cast<int>(ParamType::List);
    if (name == "string") {
        const Json::Value *cliche = ofKind(parameter.get(MappingField::IsCliche), Json::booleanValue);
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

void storeLimits(ParamsModelItem *item, MappingFields &parameter, ParamType type)
{
    switch (type) {
    case ParamType::Int:
        storeInt(item, MinRole, parameter.get(MappingField::Min));
        storeInt(item, MaxRole, parameter.get(MappingField::Max));
        break;
    case ParamType::List:
        if (Json::Value *values = parameter.get(MappingField::Values))
            item->setListValues(std::move(*values));
        break;
    case ParamType::String:
    case ParamType::Cliche: {
        if (const Json::Value *maxLength = ofKind(parameter.get(MappingField::MaxLength), Json::uintValue))
            item->setData(MaxRole, maxLength->asUInt());
        storeText(item, MaskRole, parameter.get(MappingField::Mask));
        storeText(item, ValidatorRole, parameter.get(MappingField::Validator));
        const std::pair<MappingField, int> flags[] = {{MappingField::CanDoubleWidth, CanDoubleWidthRole},
            {MappingField::CanPicture, CanPictureRole}, {MappingField::CanLineFeed, CanLineFeedRole},
            {MappingField::CanAlignment, CanAlignmentRole}, {MappingField::CanFont, CanFontRole}};
        for (const auto &flag : flags)
            storeInt(item, flag.second, parameter.get(flag.first));
        break;
    }
    case ParamType::Bool:
    case ParamType::Color:
        break;
    }
}

// Builds the tree under root as the mapping is read.
class TreeBuilder : public MappingVisitor
{
public:
    explicit TreeBuilder(ParamsModelItem *root) : m_root(root) {}

    void beginSection() override
    {
        m_section = new ParamsModelItem(-1, QString(), false, m_root);
        m_root->appendChild(m_section);
    }

    void parameter(MappingFields &fields) override
    {
        auto *item = new ParamsModelItem(intValue(fields.get(MappingField::Number)),
                                         text(fields.get(MappingField::Name)), true, m_section);
        m_section->appendChild(item);
        item->setOnChangeWarning(text(fields.get(MappingField::OnChangeWarning)));
        const int type = typeCode(fields);
        // An unknown type leaves the parameter untyped, and its "is_local" unread.
        if (type < 0)
            return;
        item->setData(TypeRole, type);
        storeLimits(item, fields, static_cast<ParamType>(type));
        if (const Json::Value *local = ofKind(fields.get(MappingField::IsLocal), Json::intValue))
            item->setIsLocal(local->asInt() != 0);
    }

    void endSection(const Json::Value *title) override
    {
        if (m_section->childCount() == 0) {
            m_root->removeChild(m_section->row());
            return;
        }
        m_section->setName(text(title));
    }

private:
    ParamsModelItem *m_root;
    ParamsModelItem *m_section = nullptr;
};

} // namespace

QString readParametersMapping(libzorv_handle handle)
{
    askForMapping(handle);
    return readParamString(handle, Param::MappingJson, 1024);
}

std::string readParametersMappingText(libzorv_handle handle)
{
    throwIfFailed(handle, askForMapping(handle));
    return readParamUtf8(handle, Param::MappingJson, 1024);
}

std::unique_ptr<ParamsModelItem> ParamsModel::emptyTree()
{
    auto root = std::make_unique<ParamsModelItem>(-1, treeText("Параметр"), false, nullptr);
    root->setData(ValueRole, treeText("Значение"));
    return root;
}

std::unique_ptr<ParamsModelItem> ParamsModel::buildTree(const std::string &mapping, MappingStop *stop)
{
    // A plain mapping is read in one pass, without a whole document in memory.
    std::unique_ptr<ParamsModelItem> root = emptyTree();
    TreeBuilder builder(root.get());
    if (readPlainMapping(mapping, builder)) {
        if (stop)
            *stop = MappingStop();
        return root;
    }
    return buildTreeFromParse(mapping, stop);
}

std::unique_ptr<ParamsModelItem> ParamsModel::buildTreeFromParse(const std::string &mapping, MappingStop *stop)
{
    // Read as the one-pass reader reads it: no byte-order mark, no lone surrogate halves.
    std::string text(mapping, mappingTextStart(mapping));
    replaceLoneSurrogates(text);
    // A broken mapping (or one nested too deep) shows what was parsed before the break.
    Json::Value sections;
    JsonStop fault;
    const bool whole = parseJsonTextKeepingPartial(text, sections, nullptr, &fault);
    if (sections.isObject() && !sections.empty())
        throw DriverException(kLibraryErrorCode,
            treeText("Описание параметров ККТ от драйвера не читается: вместо списка разделов пришёл объект"));
    if (stop) {
        *stop = MappingStop();
        // A text of blanks alone describes nothing, and nothing of it is missing.
        if (fault.thrown)
            stop->fault = MappingFault::TooDeep;
        else if (!whole && text.find_first_not_of(" \t\r\n") != std::string::npos)
            *stop = mappingStopAt(text, fault.start, fault.limit);
    }
    std::unique_ptr<ParamsModelItem> root = emptyTree();
    TreeBuilder builder(root.get());
    visitParsedMapping(sections, builder);
    return root;
}
