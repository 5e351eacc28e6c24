#include "ParamsFiles.h"

#include "params/ParamsModel.h"
#include "params/ParamsModelItem.h"

#include <json/value.h>
#include <json/writer.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

int countParameters(const ParamsModelItem *root)
{
    int count = 0;
    for (int s = 0; s < root->childCount(); ++s)
        count += root->child(s)->childCount();
    return count;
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

// Reads the item, noting a refused read; false when it has no value to export.
bool readForExport(ParamsModelItem *item, libzorv_handle handle, ExportOutcome *outcome)
{
    if (item->readFromDevice(handle))
        return true;
    if (isFileType(item->type()))
        outcome->unread.append(item);
    return false;
}

} // namespace

ParameterFailure::ParameterFailure(const ParamsModelItem &item, const QString &reason)
    : m_message(QCoreApplication::translate("ParamsFiles", "Параметр \"%1\" (%2): %3")
                    .arg(item.name(), QString::number(item.number()), reason)
                    .toUtf8())
{
}

bool walkParameters(ParamsModel *model, const ProgressReport &progress,
                    const std::function<void(ParamsModelItem *)> &visit)
{
    const ParamsModelItem *root = model->itemFor(QModelIndex());
    const int total = countParameters(root);
    int done = 0;
    for (int s = 0; s < root->childCount(); ++s) {
        const ParamsModelItem *section = root->child(s);
        for (int p = 0; p < section->childCount(); ++p) {
            ParamsModelItem *item = section->child(p);
            try {
                visit(item);
            } catch (const std::exception &e) {
                throw ParameterFailure(*item, fileFailureText(e));
            }
            if (progress && !progress(++done, total))
                return false;
        }
    }
    return true;
}

bool isFileType(int type)
{
    return type >= static_cast<int>(ParamType::Int) && type <= static_cast<int>(ParamType::Color);
}

JsonExport exportJson(ParamsModel *model, libzorv_handle handle, const DeviceIdentity &device,
                      const ProgressReport &progress)
{
    JsonExport result;
    Json::Value root(Json::objectValue);
    root["info"] = infoObject(device);
    result.outcome.complete = walkParameters(model, progress, [&](ParamsModelItem *item) {
        if (readForExport(item, handle, &result.outcome) && isFileType(item->type()))
            root["params"][std::to_string(item->number())] = jsonValue(item);
    });
    if (result.outcome.complete)
        result.text = Json::StyledWriter().write(root);
    return result;
}

CsvExport exportCsv(ParamsModel *model, libzorv_handle handle, const ProgressReport &progress)
{
    CsvExport result;
    result.outcome.complete = walkParameters(model, progress, [&](ParamsModelItem *item) {
        readForExport(item, handle, &result.outcome);
        if (isFileType(item->type()))
            result.data.addRow({QString::number(item->number()), item->name(), csvValue(item)});
    });
    return result;
}

QString fileFailureText(const std::exception &e)
{
    const QString what = QString::fromUtf8(e.what());
    if (dynamic_cast<const Json::Exception *>(&e))
        return QCoreApplication::translate("ParamsFiles", "Ошибка в данных JSON: %1").arg(what);
    return what;
}

QString parameterLines(const QList<const ParamsModelItem *> &items)
{
    QStringList lines;
    for (const ParamsModelItem *item : items)
        lines << QStringLiteral("- %1 (%2)").arg(item->name(), QString::number(item->number()));
    return lines.join(QLatin1Char('\n'));
}

ExportFile::ExportFile(const QString &path)
{
    const QFileInfo target(path);
    // Only a regular file can be replaced by renaming; anything else that exists (a device, a
    // pipe) is written in place, and a directory is refused by the save file itself.
    if (target.exists() && !target.isFile() && !target.isDir())
        m_file = std::make_unique<QFile>(path);
    else
        m_file = std::make_unique<QSaveFile>(path);
}

ExportFile::~ExportFile() = default;

bool ExportFile::open()
{
    return m_file->open(QIODevice::WriteOnly | QIODevice::Truncate);
}

QString ExportFile::path() const
{
    return m_file->fileName();
}

QIODevice *ExportFile::device() const
{
    return m_file.get();
}

bool ExportFile::commit()
{
    if (auto *save = qobject_cast<QSaveFile *>(m_file.get()))
        return save->commit();
    return m_file->flush() && m_file->error() == QFileDevice::NoError;
}

QString ExportFile::errorString() const
{
    return m_file->errorString();
}
