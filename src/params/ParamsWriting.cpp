#include "ParamsWriting.h"

#include "ParamsModel.h"
#include "driver/DriverCalls.h"
#include "driver/OffThread.h"
#include "driver/ParamNumbers.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <optional>
#include <string>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ParamsWriting", text);
}

// What one write sends, taken from the item on the GUI thread so that the pool touches no item.
struct WriteRequest {
    int number = 0;
    int type = 0;
    QVariant value;
    int listKey = 0;
    std::wstring text;
};

WriteRequest requestFor(const ParamsModelItem *item)
{
    WriteRequest request;
    request.number = item->number();
    request.type = item->type();
    request.value = item->data(ValueRole);
    request.listKey = item->data(ListKeyRole).toInt();
    if (request.type == static_cast<int>(ParamType::String) || request.type == static_cast<int>(ParamType::Cliche))
        request.text = toWide(request.value.toString());
    return request;
}

void setValue(libzorv_handle handle, const WriteRequest &request)
{
    switch (static_cast<ParamType>(request.type)) {
    case ParamType::Int: {
        const int v = request.value.toInt();
        // The device takes negative numbers only as doubles.
        if (v < 0)
            libzorv_set_param_double(handle, Param::DeviceSettingValue, v);
        else
            libzorv_set_param_int(handle, Param::DeviceSettingValue, static_cast<unsigned>(v));
        break;
    }
    case ParamType::List:
        libzorv_set_param_int(handle, Param::DeviceSettingValue, static_cast<unsigned>(request.listKey));
        break;
    case ParamType::Bool:
        libzorv_set_param_bool(handle, Param::DeviceSettingValue, request.value.toInt() == 2);
        break;
    case ParamType::Color:
        libzorv_set_param_int(handle, Param::DeviceSettingValue, static_cast<unsigned>(request.value.toInt()));
        break;
    case ParamType::String:
    case ParamType::Cliche:
        libzorv_set_param_str(handle, Param::DeviceSettingValue, request.text.c_str());
        break;
    }
}

// The write's calls, off the GUI thread; the error description when the device refused it.
std::optional<QString> writeOnDevice(libzorv_handle handle, const WriteRequest &request)
{
    return runOffGuiThread([handle, request]() -> std::optional<QString> {
        libzorv_set_param_int(handle, Param::DeviceSettingNumber, static_cast<unsigned>(request.number));
        setValue(handle, request);
        if (libzorv_write_device_setting(handle) >= 0)
            return std::nullopt;
        return readErrorDescription(handle);
    });
}

std::optional<QString> commitOnDevice(libzorv_handle handle)
{
    return runOffGuiThread([handle]() -> std::optional<QString> {
        if (libzorv_commit_settings(handle) >= 0)
            return std::nullopt;
        return readErrorDescription(handle);
    });
}

bool askToSkip(const ParamsModelItem *item, const QString &description)
{
    QMessageBox box(QMessageBox::Question, tr("Ошибка записи параметра"),
        tr("Не удалось записать параметр %1 - %2 (%3).\nПропустить и продолжить?")
            .arg(QString::number(item->number()), item->name(), description),
        QMessageBox::Yes | QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void showCommitFailure(const QString &description)
{
    QMessageBox box(QMessageBox::Critical, tr("Ошибка применения настроек"), description,
        QMessageBox::Cancel);
    box.exec();
}

enum class Outcome { Written, Skipped, Stopped };

// A failure of our own (an error description that cannot be read) names the parameter.
std::optional<QString> writeNamingTheParameter(libzorv_handle handle, const ParamsModelItem *item)
{
    try {
        return writeOnDevice(handle, requestFor(item));
    } catch (const std::exception &e) {
        throw DriverException(kLibraryErrorCode, tr("Не удалось записать параметр %1 - %2: %3")
                                                     .arg(QString::number(item->number()), item->name(),
                                                          QString::fromUtf8(e.what())));
    }
}

Outcome writeParameter(libzorv_handle handle, const ParamsModelItem *item)
{
    const std::optional<QString> refusal = writeNamingTheParameter(handle, item);
    if (!refusal)
        return Outcome::Written;
    return askToSkip(item, *refusal) ? Outcome::Skipped : Outcome::Stopped;
}

} // namespace

// The parameters that take part in a save, in the order of the tree.
QList<ParamsModelItem *> parametersToWrite(ParamsModel *model)
{
    QList<ParamsModelItem *> items;
    const ParamsModelItem *root = model->itemFor(QModelIndex());
    for (int s = 0; s < root->childCount(); ++s) {
        const ParamsModelItem *section = root->child(s);
        for (int p = 0; p < section->childCount(); ++p) {
            ParamsModelItem *item = section->child(p);
            if (item->changed() && !item->readFailed())
                items.append(item);
        }
    }
    return items;
}

WriteResult writeChangedParameters(ParamsModel *model, libzorv_handle handle,
                                   const std::function<void(int done, int total)> &progress)
{
    WriteResult result;
    QList<ParamsModelItem *> written;
    const QList<ParamsModelItem *> items = parametersToWrite(model);
    for (int i = 0; i < items.size(); ++i) {
        ParamsModelItem *item = items.at(i);
        const Outcome outcome = writeParameter(handle, item);
        if (outcome == Outcome::Stopped)
            return WriteResult();
        if (outcome == Outcome::Written)
            written.append(item);
        // A skipped local parameter never reached the driver: not worth warning about.
        if (outcome == Outcome::Written && item->isLocal())
            result.localParameters.append(item);
        if (progress)
            progress(i + 1, items.size());
    }
    if (const std::optional<QString> refusal = commitOnDevice(handle)) {
        showCommitFailure(*refusal);
        return WriteResult();
    }
    for (ParamsModelItem *item : written)
        model->markSaved(item);
    result.committed = true;
    return result;
}
