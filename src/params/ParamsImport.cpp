#include "ParamsImport.h"

#include "driver/JsonText.h"
#include "params/ParamAcceptance.h"
#include "params/ParamsModelItem.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <string>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ParamsImport", text);
}

bool isScalar(const Json::Value &value)
{
    return value.isString() || value.isBool() || value.isNumeric();
}


bool checkInfo(const Json::Value &root, ParamsFile *file, QString *reason)
{
    if (!root.isMember("info"))
        return true;
    const Json::Value *info = &root["info"];
    if (!info->isObject()) {
        *reason = tr("\"info\" не объект JSON");
        return false;
    }
    if (!info->isMember("Model"))
        return true;
    const Json::Value *model = &(*info)["Model"];
    // Written as unsigned, read back as unsigned: a model number above the signed range is one.
    if (model->isBool() || !model->isUInt()) {
        *reason = tr("\"info\" → \"Model\" не целое число без знака");
        return false;
    }
    file->model = model->asUInt();
    file->namesModel = true;
    return true;
}

bool checkParams(Json::Value &root, ParamsFile *file, QString *reason)
{
    const bool present = root.isMember("params");
    if (!present && root.isMember("info"))
        return true;
    Json::Value *params = present ? &root["params"] : nullptr;
    if (!params || !params->isObject()) {
        *reason = tr("в файле нет объекта \"params\"");
        return false;
    }
    for (auto it = params->begin(); it != params->end(); ++it) {
        if (!isScalar(*it)) {
            *reason = tr("значение \"%1\" в \"params\" не число, не текст и не флажок")
                          .arg(QString::fromStdString(it.name()));
            return false;
        }
    }
    // Taken over, not copied: a file of thousands of values.
    file->params.swap(*params);
    return true;
}

} // namespace

bool readParamsFile(const QByteArray &bytes, ParamsFile *file, QString *reason)
{
    *file = ParamsFile();
    Json::Value root;
    // Editors on other systems start a UTF-8 file with one.
    const QByteArray bom("\xEF\xBB\xBF");
    const int skipped = bytes.startsWith(bom) ? bom.size() : 0;
    JsonFault fault;
    if (!parseJsonText(std::string(bytes.constData() + skipped, static_cast<std::size_t>(bytes.size() - skipped)), root,
                       &fault)) {
        *reason = tr("текст не разбирается как JSON (строка %1, столбец %2): %3")
                      .arg(fault.line)
                      .arg(fault.column)
                      .arg(fault.reason);
        return false;
    }
    if (!root.isObject()) {
        *reason = tr("верхний уровень не объект JSON");
        return false;
    }
    return checkInfo(root, file, reason) && checkParams(root, file, reason);
}

LoadedParamsFile loadParamsFile(const QString &path)
{
    LoadedParamsFile loaded;
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        loaded.reason = notRegularFileText(path);
        return loaded;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        loaded.reason = file.errorString();
        return loaded;
    }
    loaded.opened = true;
    const QByteArray bytes = file.read(kMaxParamsFileBytes + 1);
    if (bytes.size() > kMaxParamsFileBytes) {
        loaded.reason = tr("файл больше %1 МиБ").arg(kMaxParamsFileBytes / (1024 * 1024));
        return loaded;
    }
    loaded.valid = readParamsFile(bytes, &loaded.file, &loaded.reason);
    return loaded;
}

ImportPlan planImport(const ParamsModelItem *root, const ParamsFile &file)
{
    ImportPlan plan;
    if (file.params.isNull())
        return plan;
    walkParameters(root, [&](ParamsModelItem *item) {
        if (!item->loaded() || !isFileType(item->type()))
            return;
        const std::string key = std::to_string(item->number());
        const Json::Value *member = file.params.find(key.data(), key.data() + key.size());
        if (!member)
            return;
        Acceptance acceptance;
        try {
            acceptance = acceptFileValue(*item, *member);
        } catch (const std::exception &e) {
            acceptance.refusal = tr("значение не прочитано (%1)").arg(QString::fromUtf8(e.what()));
        }
        if (!acceptance.accepted()) {
            plan.refused << QStringLiteral("- %1 (%2): %3")
                                .arg(item->name(), QString::number(item->number()), acceptance.refusal);
            return;
        }
        if (!holdsValue(*item, acceptance.role, acceptance.value))
            plan.changes.append({item, acceptance.role, acceptance.value});
    });
    return plan;
}

void applyImport(const QVector<ImportChange> &changes)
{
    for (const ImportChange &change : changes)
        change.item->setData(change.role, change.value);
}
