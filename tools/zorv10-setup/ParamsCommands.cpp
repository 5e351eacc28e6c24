// params export and params import: the parameters dialog's files on the program's own handle.
#include "Commands.h"
#include "CommandLine.h"
#include "ParamsDevice.h"
#include "SetupCommon.h"

#include "search/SearchHandle.h"

#include "driver/DriverCalls.h"
#include "params/DeviceIdentity.h"
#include "params/ParamWrite.h"
#include "params/ParamsFiles.h"
#include "params/ParamsImport.h"

#include <json/value.h>
#include <json/writer.h>

#include <QCoreApplication>

#include <string>

namespace {

QString exportHelp()
{
    return tr("Использование: zorv10-setup params export --settings ФАЙЛ --format json|csv --output ФАЙЛ\n"
              "Выгружает параметры ККТ в файл, как кнопка «Экспорт» окна параметров.\n"
              "  --settings ФАЙЛ     файл настроек драйвера\n"
              "  --format json|csv   JSON (для драйвера, загружается обратно) или CSV (для JPOS/OPOS)\n"
              "  --output ФАЙЛ       файл для записи; \"-\" - стандартный вывод\n");
}

QString importHelp()
{
    return tr("Использование: zorv10-setup params import --settings ФАЙЛ --input ФАЙЛ [--dry-run]\n"
              "                                  [--other-model] [--confirm-warnings]\n"
              "Загружает параметры из файла JSON, как кнопка «Импорт» окна параметров, записывает в ККТ\n"
              "только отличающиеся значения и сохраняет их. Итог печатается одной строкой JSON:\n"
              "{\"changed\": N, \"unchanged\": N, \"refused\": [...], \"written\": [...]}.\n"
              "  --settings ФАЙЛ     файл настроек драйвера\n"
              "  --input ФАЙЛ        файл параметров\n"
              "  --dry-run           только прочитать и сравнить, ничего не записывать\n"
              "  --other-model       загружать и файл, записанный для другой модели ККТ\n"
              "  --confirm-warnings  принять изменения параметров, о которых описание предупреждает\n");
}

// Turns an exception of the tree reading into a CommandFailure, so the command ends with
// Exit::Failed and a text for the user. The caller owns the tree, and plans and lists of its items
// are good only while it lives.
std::unique_ptr<ParamsModelItem> readTreeOrFail(libzorv_handle handle)
{
    try {
        return readParameterTree(handle);
    } catch (const std::exception &e) {
        throw CommandFailure{Exit::Failed, fileFailureText(e)};
    }
}

DeviceIdentity identityOrFail(libzorv_handle handle, IdentityParts parts)
{
    try {
        return readDeviceIdentity(handle, parts);
    } catch (const std::exception &e) {
        throw CommandFailure{Exit::Failed, QString::fromUtf8(e.what())};
    }
}

} // namespace

// Arguments and settings are checked first, then the device is read into bytes, and the output is
// written last. A failed open or read therefore throws before the output file is touched.
int runParamsExport(const QStringList &arguments)
{
    CommandLine line(exportHelp());
    line.addValue(QStringLiteral("settings"), QStringLiteral("file"));
    line.addValue(QStringLiteral("format"), QStringLiteral("format"));
    line.addValue(QStringLiteral("output"), QStringLiteral("file"));
    if (!line.parse(arguments))
        return Exit::Done;
    const QString format = line.required(QStringLiteral("format"));
    if (format != QLatin1String("json") && format != QLatin1String("csv"))
        usageError(tr("неизвестный формат: %1 (json или csv)").arg(format));
    const QString output = line.required(QStringLiteral("output"));
    const Json::Value settings = loadSettingsFile(line.required(QStringLiteral("settings")));
    const bool json = format == QLatin1String("json");

    ScopedHandle handle;
    QByteArray bytes;
    // Points to items of the tree that root owns inside the block below, so it must not be used
    // after that block ends; only bytes is carried out of it.
    QList<const ParamsModelItem *> unread;
    {
        const OpenDevice device(handle.get(), settings);
        // What the dialog asks the device for each format: the CSV carries no model.
        const DeviceIdentity identity = identityOrFail(handle.get(),
            json ? IdentityPart::Model | IdentityPart::Configuration : IdentityParts(IdentityPart::Configuration));
        const std::unique_ptr<ParamsModelItem> root = readTreeOrFail(handle.get());
        if (json) {
            JsonExport exported = exportJson(root.get(), identity);
            bytes = QByteArray::fromStdString(exported.text);
            unread = exported.unread;
        } else {
            CsvExport exported = exportCsv(root.get());
            bytes = exported.text;
            unread = exported.unread;
        }
        // Unread values are reported but do not stop the export: the file is still written and the
        // exit code is Done.
        if (!unread.isEmpty())
            sayError(tr("значения следующих параметров не удалось прочитать из ККТ:\n%1")
                         .arg(parameterLines(unread).join(QLatin1Char('\n'))));
    }
    writeOutputFile(output, bytes);
    return Exit::Done;
}

namespace {

// In a dry run changed still counts the planned changes, while written stays empty. The refused
// lines include both those of the plan and those held back for want of a confirmation.
struct ImportSummary {
    int changed = 0;
    int unchanged = 0;
    QStringList refused;
    QList<int> written;
};

// One line of JSON, for a script to read, its members in the order a reader expects them.
QString summaryLine(const ImportSummary &summary)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    QStringList refused;
    // Each text goes through the JSON writer for its quotes and escapes; the numbers further down
    // need none.
    for (const QString &line : summary.refused)
        refused << QString::fromStdString(Json::writeString(builder, Json::Value(line.toStdString())));
    QStringList written;
    for (int number : summary.written)
        written << QString::number(number);
    // The two lists are filled in by one call on purpose: a refused text that itself contains %4
    // would be taken for a place marker if written came in a second arg(). Two changes and five
    // equal values give {"changed": 2, "unchanged": 5, "refused": [], "written": [3, 7]} for
    // parameters 3 and 7.
    return QStringLiteral("{\"changed\": %1, \"unchanged\": %2, \"refused\": [%3], \"written\": [%4]}")
        .arg(summary.changed)
        .arg(summary.unchanged)
        .arg(refused.join(QStringLiteral(", ")), written.join(QStringLiteral(", ")));
}

// The file's members that name a parameter the device gave a value of, as the import takes them.
int matchedMembers(const ParamsModelItem *root, const ParamsFile &file)
{
    int matched = 0;
    if (file.params.isNull())
        return 0;
    walkParameters(root, [&](ParamsModelItem *item) {
        const std::string key = std::to_string(item->number());
        // Members are keyed by the parameter number in decimal, so item 5 looks for "5". find
        // returns a null pointer for a missing key and adds nothing to the file's values.
        if (item->loaded() && isFileType(item->type()) && file.params.find(key.data(), key.data() + key.size()))
            ++matched;
    });
    return matched;
}

// The changes whose parameter warns about a change are the user's to confirm: without
// --confirm-warnings they are refused with the warning.
void holdWarnedChanges(ImportPlan *plan, bool confirmed)
{
    if (confirmed)
        return;
    // The plan is rebuilt rather than edited while it is walked; the kept changes stay in their
    // order. A held change leaves the list altogether, so it reaches neither applyImport nor the
    // device.
    QVector<ImportChange> kept;
    for (const ImportChange &change : plan->changes) {
        const ParamsModelItem *item = change.item;
        if (item->onChangeWarning().isEmpty()) {
            kept.append(change);
            continue;
        }
        plan->refused << QStringLiteral("- %1 (%2): %3")
                             .arg(item->name(), QString::number(item->number()),
                                  tr("изменение требует подтверждения (--confirm-warnings): %1")
                                      .arg(item->onChangeWarning()));
    }
    plan->changes = kept;
}

// Writes the changes one by one and commits them in one step; the first refusal stops the
// writing with nothing committed.
QList<int> writeChanges(libzorv_handle handle, const QVector<ImportChange> &changes)
{
    QList<int> written;
    for (const ImportChange &change : changes) {
        // The request is built from the item alone, not from the change, so the new values must
        // already be in the tree: applyImport has to run before this function.
        const WriteRequest request = requestFor(change.item);
        // The reason is read from the same handle right after the refusal, before another driver
        // call is made on it. Throwing here skips the commit below.
        if (!writeDeviceSetting(handle, request.number, request.value))
            throw CommandFailure{Exit::Failed, tr("Не удалось записать параметр %1 - %2 (%3); ничего не сохранено.")
                                                   .arg(QString::number(request.number), request.name,
                                                        readErrorDescription(handle))};
        written << request.number;
    }
    if (!commitDeviceSettings(handle))
        throw CommandFailure{Exit::Failed,
                             tr("Ошибка применения настроек: %1").arg(readErrorDescription(handle))};
    // Reached only after the commit succeeded; on a failure the numbers collected so far are
    // dropped with the exception.
    return written;
}

} // namespace

// The order runs from cheap to lasting: options, both files, the model, the comparison and only
// then the writing. Each failure before writeChanges leaves by a CommandFailure with no parameter
// written.
int runParamsImport(const QStringList &arguments)
{
    CommandLine line(importHelp());
    line.addValue(QStringLiteral("settings"), QStringLiteral("file"));
    line.addValue(QStringLiteral("input"), QStringLiteral("file"));
    line.addFlag(QStringLiteral("dry-run"));
    line.addFlag(QStringLiteral("other-model"));
    line.addFlag(QStringLiteral("confirm-warnings"));
    if (!line.parse(arguments))
        return Exit::Done;
    const QString input = line.required(QStringLiteral("input"));
    const Json::Value settings = loadSettingsFile(line.required(QStringLiteral("settings")));
    // The whole file is checked before the device is asked anything.
    const LoadedParamsFile loaded = loadParamsFile(input);
    if (!loaded.opened)
        throw CommandFailure{Exit::Failed, tr("Ошибка импорта настроек: невозможно открыть файл %1: %2").arg(input, loaded.reason)};
    if (!loaded.valid)
        throw CommandFailure{Exit::Failed, tr("Файл %1 не является файлом параметров: %2").arg(input, loaded.reason)};
    const ParamsFile &file = loaded.file;

    ScopedHandle handle;
    // Declared after the handle, so it is destroyed before it, also when a later step throws.
    const OpenDevice device(handle.get(), settings);
    const DeviceIdentity identity = identityOrFail(handle.get(), IdentityPart::Model);
    // A file that names no model is for no model in particular: nothing to allow.
    if (file.namesModel && file.model != identity.model && !line.isSet(QStringLiteral("other-model")))
        throw CommandFailure{Exit::Failed,
                             tr("Вы импортируете настройки для другой модели (в файле %1, у ККТ %2); ничего не изменено. "
                                "Чтобы продолжить, укажите --other-model.")
                                 .arg(file.model).arg(identity.model)};
    const std::unique_ptr<ParamsModelItem> root = readTreeOrFail(handle.get());
    ImportPlan plan = planImport(root.get(), file);
    // Must come before the counting: a held change is to count as refused, not as changed.
    holdWarnedChanges(&plan, line.isSet(QStringLiteral("confirm-warnings")));

    ImportSummary summary;
    summary.changed = plan.changes.size();
    summary.refused = plan.refused;
    // What matched and was neither changed nor refused was equal already. With 6 matched members
    // and 3 planned changes, one of them held for its warning, changed is 2, refused 1 and
    // unchanged 6 - 2 - 1 = 3. The sum holds because each change and each refusal stands for one
    // matched member.
    summary.unchanged = matchedMembers(root.get(), file) - summary.changed - summary.refused.size();
    // With nothing to change the commit is skipped too, not just the writes.
    if (!line.isSet(QStringLiteral("dry-run")) && !plan.changes.isEmpty()) {
        applyImport(plan.changes);
        summary.written = writeChanges(handle.get(), plan.changes);
    }
    // Printed only when the writing and the commit went through, so a script that gets this line
    // can rely on written. Refused parameters show in the line alone; the exit code stays Done.
    printLine(summaryLine(summary));
    return Exit::Done;
}
