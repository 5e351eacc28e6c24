#include "ParamsFiles.h"

#include "params/CsvWriter.h"
#include "params/ParamsModelItem.h"
#include "params/StyledJsonWriter.h"

#include <json/value.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

namespace {

int parameterCount(const ParamsModelItem *root)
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

// A parameter the device would not give has no value to write, whatever its type.
void addCsvValue(CsvText &csv, const ParamsModelItem *item)
{
    if (!item->loaded())
        csv.addField(QString());
    else if (isText(item))
        csv.addField(item->data(ValueRole).toString());
    else
        csv.addField(qint64(exportedNumber(item)));
}

bool isUnread(const ParamsModelItem *item)
{
    return item->readFailed() && isFileType(item->type());
}

// One member of "params": its name is the parameter's number in decimal.
struct JsonParameter {
    char key[12];
    unsigned char keyLength;
    const ParamsModelItem *item;

    std::string_view name() const { return std::string_view(key, keyLength); }
};

void writeInfo(StyledJsonWriter &writer, const DeviceIdentity &device)
{
    // In ascending byte order of the names.
    writer.beginObject();
    writer.name("Configuration");
    writer.value(std::string_view(device.configuration.toStdString()));
    writer.name("Model");
    writer.value(device.model);
    writer.name("Name");
    writer.value(std::string_view(fileDeviceName(device).toStdString()));
    writer.name("Serial");
    writer.value(std::string_view(device.serial.toStdString()));
    writer.name("Version");
    writer.value(std::string_view(device.version.toStdString()));
    writer.endObject();
}

// The exported parameters in the order of their members: the byte order of their names; of two
// parameters with one number, the later in the tree is the one the file keeps.
std::vector<JsonParameter> jsonParameters(const ParamsModelItem *root)
{
    std::vector<JsonParameter> parameters;
    walkParameters(root, [&](ParamsModelItem *item) {
        if (!item->loaded() || !isFileType(item->type()))
            return;
        JsonParameter parameter;
        const auto end = std::to_chars(parameter.key, parameter.key + sizeof parameter.key, item->number()).ptr;
        parameter.keyLength = static_cast<unsigned char>(end - parameter.key);
        parameter.item = item;
        parameters.push_back(parameter);
    });
    std::stable_sort(parameters.begin(), parameters.end(),
                     [](const JsonParameter &a, const JsonParameter &b) { return a.name() < b.name(); });
    const auto last = std::unique(parameters.rbegin(), parameters.rend(),
                                  [](const JsonParameter &a, const JsonParameter &b) { return a.name() == b.name(); });
    parameters.erase(parameters.begin(), last.base());
    return parameters;
}

} // namespace

ParameterFailure::ParameterFailure(const ParamsModelItem &item, const QString &reason)
    : m_message(QCoreApplication::translate("ParamsFiles", "Параметр \"%1\" (%2): %3")
                    .arg(item.name(), QString::number(item.number()), reason)
                    .toUtf8())
{
}

void walkParameters(const ParamsModelItem *root, const std::function<void(ParamsModelItem *)> &visit)
{
    for (int s = 0; s < root->childCount(); ++s) {
        const ParamsModelItem *section = root->child(s);
        for (int p = 0; p < section->childCount(); ++p) {
            ParamsModelItem *item = section->child(p);
            try {
                visit(item);
            } catch (const std::exception &e) {
                throw ParameterFailure(*item, fileFailureText(e));
            }
        }
    }
}

bool isFileType(int type)
{
    return type >= static_cast<int>(ParamType::Int) && type <= static_cast<int>(ParamType::Color);
}

JsonExport exportJson(const ParamsModelItem *root, const DeviceIdentity &device)
{
    JsonExport result;
    walkParameters(root, [&](ParamsModelItem *item) {
        if (isUnread(item))
            result.unread.append(item);
    });
    const std::vector<JsonParameter> parameters = jsonParameters(root);
    StyledJsonWriter writer;
    // About what a parameter takes, so that the text is not copied while it grows.
    writer.reserve(256 + parameters.size() * 32);
    writer.beginObject();
    writer.name("info");
    writeInfo(writer, device);
    if (!parameters.empty()) {
        writer.name("params");
        writer.beginObject();
        for (const JsonParameter &parameter : parameters) {
            writer.name(parameter.name());
            if (isText(parameter.item))
                writer.value(std::string_view(parameter.item->data(ValueRole).toString().toStdString()));
            else
                writer.value(exportedNumber(parameter.item));
        }
        writer.endObject();
    }
    writer.endObject();
    result.text = writer.take();
    return result;
}

CsvExport exportCsv(const ParamsModelItem *root)
{
    CsvExport result;
    CsvText csv;
    // About what a row takes, so that the text is not copied while it grows.
    csv.reserve(parameterCount(root) * 64 + 4096);
    walkParameters(root, [&](ParamsModelItem *item) {
        if (!isFileType(item->type()))
            return;
        if (isUnread(item))
            result.unread.append(item);
        csv.addField(qint64(item->number()));
        csv.addField(item->name());
        addCsvValue(csv, item);
        csv.endRow();
    });
    result.text = csv.bytes();
    return result;
}

QString fileFailureText(const std::exception &e)
{
    const QString what = QString::fromUtf8(e.what());
    if (dynamic_cast<const Json::Exception *>(&e))
        return QCoreApplication::translate("ParamsFiles", "Ошибка в данных JSON: %1").arg(what);
    return what;
}

QStringList parameterLines(const QList<const ParamsModelItem *> &items)
{
    QStringList lines;
    for (const ParamsModelItem *item : items)
        lines << QStringLiteral("- %1 (%2)").arg(item->name(), QString::number(item->number()));
    return lines;
}

QString notRegularFileText(const QString &path)
{
    return QCoreApplication::translate("ParamsFiles", "%1 не является обычным файлом").arg(QDir::toNativeSeparators(path));
}

ExportFile::ExportFile(const QString &path) : m_path(path)
{
}

ExportFile::~ExportFile()
{
    // A file made only to know that it could be made goes when the export does not come.
    if (m_created)
        QFile::remove(m_path);
}

bool ExportFile::open()
{
    const QFileInfo target(m_path);
    if (target.exists() && !target.isFile()) {
        m_error = notRegularFileText(m_path);
        return false;
    }
    auto save = std::make_unique<QSaveFile>(m_path);
    if (save->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_file = std::move(save);
        return true;
    }
    m_error = save->errorString();
    return openInPlace();
}

// The target opened without changing it: appending to nothing truncates nothing.
bool ExportFile::openInPlace()
{
    const QFileInfo info(m_path);
    auto file = std::make_unique<QFile>(m_path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    file->close();
    m_created = !info.exists();
    m_file = std::move(file);
    m_inPlace = true;
    return true;
}

bool ExportFile::write(const QByteArray &bytes)
{
    if (!m_file) {
        m_error = QCoreApplication::translate("ParamsFiles", "файл не открыт");
        return false;
    }
    return m_inPlace ? writeInPlace(bytes) : writeSaved(bytes);
}

namespace {

// Writes every byte into an open file, through its buffer to the system; the system's reason
// when not every byte went. A write the system cut short midway (a size limit reached) leaves
// the file without an error text of its own: the system's word is the one to show.
bool writeAll(QFileDevice &file, const QByteArray &bytes, QString *reason)
{
    errno = 0;
    const bool written = file.write(bytes) == bytes.size() && file.flush() && file.error() == QFileDevice::NoError;
    const int systemError = errno;
    if (!written)
        *reason = systemError != 0 ? qt_error_string(systemError) : file.errorString();
    return written;
}

// Writes every byte of bytes over what the file held.
bool overwrite(QFile &file, const QByteArray &bytes, QString *reason)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *reason = file.errorString();
        return false;
    }
    const bool written = writeAll(file, bytes, reason);
    file.close();
    if (written && file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return false;
    }
    return written;
}

} // namespace

// Each step is checked on its own: the save file keeps what it could not write in its buffer
// and would rename an empty file over the target on commit, its error noted only in error().
bool ExportFile::writeSaved(const QByteArray &bytes)
{
    auto *save = static_cast<QSaveFile *>(m_file.get());
    if (!writeAll(*save, bytes, &m_error)) {
        save->cancelWriting();
        save->commit(); // takes the temporary file away, the target untouched
        return false;
    }
    if (!save->commit() || save->error() != QFileDevice::NoError) {
        m_error = save->errorString();
        return false;
    }
    return true;
}

bool ExportFile::writeInPlace(const QByteArray &bytes)
{
    auto *file = static_cast<QFile *>(m_file.get());
    // An old file bigger than this is not held in memory to be put back: no export is near it.
    constexpr qint64 kMaxKeptBytes = 64 * 1024 * 1024;
    const bool keepOld = !m_created && file->size() <= kMaxKeptBytes;
    QByteArray old;
    if (keepOld) {
        if (!file->open(QIODevice::ReadOnly)) {
            m_error = file->errorString();
            return false;
        }
        old = file->readAll();
        file->close();
    }
    const bool created = m_created;
    m_created = false;
    if (overwrite(*file, bytes, &m_error))
        return true;
    if (created) {
        QFile::remove(m_path);
        return false;
    }
    // What the failed write freed is where the old bytes go back.
    QString ignored;
    m_lost = !keepOld || !overwrite(*file, old, &ignored);
    return false;
}
