#include "ParamsFiles.h"

#include "params/ParamsModel.h"
#include "params/ParamsModelItem.h"

#include <json/reader.h>
#include <json/writer.h>

namespace {

int countParameters(const ParamsModelItem *root)
{
    int count = 0;
    for (int s = 0; s < root->childCount(); ++s)
        count += root->child(s)->childCount();
    return count;
}

// Visits the parameters in tree order: sections in order, parameters in order within each.
template <typename Visit>
void forEachParameter(ParamsModel *model, const ProgressReport &progress, Visit visit)
{
    const ParamsModelItem *root = model->itemFor(QModelIndex());
    const int total = countParameters(root);
    int done = 0;
    for (int s = 0; s < root->childCount(); ++s) {
        const ParamsModelItem *section = root->child(s);
        for (int p = 0; p < section->childCount(); ++p) {
            visit(section->child(p));
            if (progress)
                progress(++done, total);
        }
    }
}

bool isKnownType(int type)
{
    return type >= static_cast<int>(ParamType::Int) && type <= static_cast<int>(ParamType::Color);
}

bool isText(const ParamsModelItem *item)
{
    const auto type = static_cast<ParamType>(item->type());
    return type == ParamType::String || type == ParamType::Cliche;
}

// Colours and list keys are held unsigned; the files carry every number as a signed 32-bit one.
qint32 signed32(const QVariant &value)
{
    return static_cast<qint32>(static_cast<quint32>(value.toLongLong()));
}

// The value of a parameter that is not a text: list key, 1 or 0 for a check box, or the number.
qint32 exportedNumber(const ParamsModelItem *item)
{
    switch (static_cast<ParamType>(item->type())) {
    case ParamType::List:
        return signed32(item->data(ListKeyRole));
    case ParamType::Bool:
        return item->data(ValueRole).toInt() == Qt::Checked ? 1 : 0;
    default:
        return signed32(item->data(ValueRole));
    }
}

Json::Value jsonValue(const ParamsModelItem *item)
{
    if (isText(item))
        return Json::Value(item->data(ValueRole).toString().toStdString());
    return Json::Value(Json::Int(exportedNumber(item)));
}

QString csvValue(const ParamsModelItem *item)
{
    if (isText(item))
        return item->data(ValueRole).toString();
    return QString::number(exportedNumber(item));
}

Json::Value infoObject(const DeviceIdentity &device)
{
    Json::Value info(Json::objectValue);
    info["Name"] = fileDeviceName(device).toStdString();
    info["Model"] = Json::UInt(device.model);
    info["Serial"] = device.serial.toStdString();
    info["Version"] = device.version.toStdString();
    info["Configuration"] = device.configuration.toStdString();
    return info;
}

void importValue(ParamsModelItem *item, const Json::Value &member)
{
    switch (static_cast<ParamType>(item->type())) {
    case ParamType::String:
    case ParamType::Cliche:
        item->setData(ValueRole, QString::fromStdString(member.asString()));
        break;
    case ParamType::List:
        item->setData(ListKeyRole, member.asInt());
        break;
    case ParamType::Bool:
        item->setData(ValueRole, static_cast<int>(member.asBool() ? Qt::Checked : Qt::Unchecked));
        break;
    case ParamType::Int:
    case ParamType::Color:
        item->setData(ValueRole, member.asInt());
        break;
    }
}

} // namespace

std::string exportJson(ParamsModel *model, libzorv_handle handle, const DeviceIdentity &device,
                       const ProgressReport &progress)
{
    Json::Value root(Json::objectValue);
    root["info"] = infoObject(device);
    forEachParameter(model, progress, [&](ParamsModelItem *item) {
        if (item->readFromDevice(handle) && isKnownType(item->type()))
            root["params"][std::to_string(item->number())] = jsonValue(item);
    });
    return Json::StyledWriter().write(root);
}

CsvStringData exportCsv(ParamsModel *model, libzorv_handle handle, const ProgressReport &progress)
{
    CsvStringData data;
    forEachParameter(model, progress, [&](ParamsModelItem *item) {
        item->readFromDevice(handle);
        if (isKnownType(item->type()))
            data.addRow({QString::number(item->number()), item->name(), csvValue(item)});
    });
    return data;
}

Json::Value parseParamsFile(const QByteArray &bytes)
{
    Json::Value root;
    Json::Reader reader;
    reader.parse(QString::fromUtf8(bytes).toStdString(), root, true);
    return root;
}

int fileModel(const Json::Value &root)
{
    return root["info"]["Model"].asInt();
}

void importParams(ParamsModel *model, libzorv_handle handle, const Json::Value &root,
                  const ProgressReport &progress)
{
    const Json::Value &params = root["params"];
    forEachParameter(model, progress, [&](ParamsModelItem *item) {
        if (!item->readFromDevice(handle))
            return;
        const std::string key = std::to_string(item->number());
        if (params.isMember(key))
            importValue(item, params[key]);
    });
}
