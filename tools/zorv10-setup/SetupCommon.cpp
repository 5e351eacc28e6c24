/*
 * Gives the subcommands their shared text output, file reading and writing, and settings check.
 * Results go to standard output and messages to standard error, so the output can be piped. File
 * failures leave as CommandFailure, which main turns into a message and an exit code.
 * loadSettingsFile builds on readInputFile and returns an object only after its size, syntax, type
 * and keys have been checked in that order.
 */
#include "SetupCommon.h"

#include "driver/JsonText.h"
#include "driver/Settings.h"
#include "params/ParamsFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

// A settings file is a few kilobytes; anything far larger is no settings file.
constexpr qint64 kMaxSettingsFileBytes = 1024 * 1024;

} // namespace

QString tr(const char *text)
{
    return QCoreApplication::translate("zorv10-setup", text);
}

void writeOut(const QByteArray &bytes)
{
    // Flushed after every write, so a reader on a pipe gets each line as soon as it is printed.
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void printLine(const QString &line)
{
    writeOut((line + QLatin1Char('\n')).toUtf8());
}

void sayError(const QString &message)
{
    const QByteArray bytes = (QStringLiteral("zorv10-setup: ") + message + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

QByteArray readInputFile(const QString &path, qint64 limit)
{
    const QFileInfo info(path);
    // Stops directories, pipes and devices before they are opened. A path that does not exist
    // passes here and fails at open, which supplies the system's reason.
    if (info.exists() && !info.isFile())
        throw CommandFailure{Exit::Failed, notRegularFileText(path)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CommandFailure{Exit::Failed, tr("не удалось открыть файл %1: %2").arg(path, file.errorString())};
    // Asking for one byte more than allowed shows that a file is too large without reading the
    // rest of it: a file of exactly limit bytes passes.
    const QByteArray bytes = file.read(limit + 1);
    // The message divides down to whole MiB, so 1048576 is shown as 1.
    if (bytes.size() > limit)
        throw CommandFailure{Exit::Failed, tr("файл %1 больше %2 МиБ").arg(path).arg(limit / (1024 * 1024))};
    return bytes;
}

Json::Value loadSettingsFile(const QString &path)
{
    const QByteArray bytes = readInputFile(path, kMaxSettingsFileBytes);
    Json::Value object;
    JsonFault fault;
    if (!parseJsonText(bytes.toStdString(), object, &fault))
        throw CommandFailure{Exit::Failed, tr("файл настроек %1 не является JSON: %2 (строка %3, столбец %4)")
                                               .arg(path, fault.reason).arg(fault.line).arg(fault.column)};
    if (!object.isObject())
        throw CommandFailure{Exit::Failed, tr("файл настроек %1 не является объектом JSON").arg(path)};
    QStringList missing;
    // The required keys come from a default Settings object, so a key added there becomes required
    // here too. Keys the driver does not have are not rejected, and all missing ones are gathered
    // for one message.
    for (const std::string &key : Settings().toJson().getMemberNames()) {
        if (!object.isMember(key))
            missing << QString::fromStdString(key);
    }
    if (!missing.isEmpty())
        throw CommandFailure{Exit::Failed,
                             tr("в файле настроек %1 нет ключей: %2").arg(path, missing.join(QStringLiteral(", ")))};
    return object;
}

void writeOutputFile(const QString &path, const QByteArray &bytes)
{
    if (path == QLatin1String("-")) {
        writeOut(bytes);
        return;
    }
    ExportFile file(path);
    if (!file.open() || !file.write(bytes)) {
        QString reason = tr("не удалось записать файл %1: %2").arg(path, file.errorString());
        // The reason is extended when the old contents could not be put back, so the user knows
        // the file at that path is no longer what it was.
        if (file.lostOldContents())
            reason += QLatin1Char(' ') + tr("(прежнее содержимое файла вернуть не удалось)");
        throw CommandFailure{Exit::Failed, reason};
    }
}

// splitInfo in SearchCommand.cpp cuts text of this shape at ", №" and ", версия: ", so a change of
// these separators has to be made there as well. All four values are filled in one call, which
// keeps a "%" sequence in a name from being replaced.
QString checkResultLine(bool fiscal, const QString &name, const QString &serial, const QString &version)
{
    const QString mode = fiscal ? tr("ФИСК.") : tr("НЕФИСК.");
    return tr("%1, №%2, версия: %3, %4").arg(name, serial, version, mode);
}
