#include "ParamsWriting.h"

#include "ParamsModel.h"
#include "driver/DriverCalls.h"
#include "driver/ParamNumbers.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ParamsWriting", text);
}

void setValue(libzorv_handle handle, const ParamsModelItem *item)
{
    const QVariant value = item->data(ValueRole);
    switch (static_cast<ParamType>(item->type())) {
    case ParamType::Int: {
        const int v = value.toInt();
        // The device takes negative numbers only as doubles.
        if (v < 0)
            libzorv_set_param_double(handle, Param::DeviceSettingValue, v);
        else
            libzorv_set_param_int(handle, Param::DeviceSettingValue, static_cast<unsigned>(v));
        break;
    }
    case ParamType::List:
        libzorv_set_param_int(handle, Param::DeviceSettingValue, static_cast<unsigned>(item->data(ListKeyRole).toInt()));
        break;
    case ParamType::Bool:
        libzorv_set_param_bool(handle, Param::DeviceSettingValue, value.toInt() == 2);
        break;
    case ParamType::Color:
        libzorv_set_param_int(handle, Param::DeviceSettingValue, static_cast<unsigned>(value.toInt()));
        break;
    case ParamType::String:
    case ParamType::Cliche:
        libzorv_set_param_str(handle, Param::DeviceSettingValue, toWide(value.toString()).c_str());
        break;
    }
}

bool askToSkip(libzorv_handle handle, const ParamsModelItem *item)
{
    QMessageBox box(QMessageBox::Question, tr("Ошибка записи параметра"),
        tr("Не удалось записать параметр %1 - %2 (%3).\nПропустить и продолжить?")
            .arg(QString::number(item->number()), item->name(), readErrorDescription(handle)),
        QMessageBox::Yes | QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void showCommitFailure(libzorv_handle handle)
{
    QMessageBox box(QMessageBox::Critical, tr("Ошибка применения настроек"), readErrorDescription(handle),
        QMessageBox::Cancel);
    box.exec();
}

enum class Outcome { Written, Skipped, Stopped };

Outcome writeParameter(libzorv_handle handle, const ParamsModelItem *item)
{
    libzorv_set_param_int(handle, Param::DeviceSettingNumber, static_cast<unsigned>(item->number()));
    setValue(handle, item);
    if (libzorv_write_device_setting(handle) >= 0)
        return Outcome::Written;
    return askToSkip(handle, item) ? Outcome::Skipped : Outcome::Stopped;
}

} // namespace

WriteResult writeChangedParameters(ParamsModel *model, libzorv_handle handle)
{
    WriteResult result;
    const ParamsModelItem *root = model->itemFor(QModelIndex());
    for (int s = 0; s < root->childCount(); ++s) {
        const ParamsModelItem *section = root->child(s);
        for (int p = 0; p < section->childCount(); ++p) {
            ParamsModelItem *item = section->child(p);
            if (!item->changed() || item->readFailed())
                continue;
            const Outcome outcome = writeParameter(handle, item);
            if (outcome == Outcome::Stopped)
                return WriteResult();
            // A skipped local parameter never reached the driver: not worth warning about.
            if (outcome == Outcome::Written && item->isLocal())
                result.localParameters.append(item);
        }
    }
    if (libzorv_commit_settings(handle) < 0) {
        showCommitFailure(handle);
        return WriteResult();
    }
    result.committed = true;
    return result;
}
