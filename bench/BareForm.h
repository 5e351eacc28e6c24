// The baseline of the opening benchmarks: the properties form with nothing of ours around it, its
// choice lists read synchronously with the driver core calls our loading makes, parsed the plain
// way. Kept free of the library's code so that a minimal program can use it too.
#pragma once

#include "ui_ZorvSettingsDialog.h"

#include "driver/ParamNumbers.h"

#include <zorv10/libzorv10.h>

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <string>
#include <vector>

inline QString bareReadText(libzorv_handle handle, int paramId)
{
    std::vector<wchar_t> buffer(128, L'\0');
    int needed = libzorv_get_param_str(handle, paramId, buffer.data(), static_cast<int>(buffer.size()));
    if (needed > static_cast<int>(buffer.size())) {
        buffer.assign(static_cast<size_t>(needed), L'\0');
        libzorv_get_param_str(handle, paramId, buffer.data(), needed);
    }
    buffer.back() = L'\0';
    return QString::fromWCharArray(buffer.data());
}

inline void bareFillList(libzorv_handle handle, const char *name, QComboBox *combo)
{
    libzorv_set_param_str(handle, Param::MappingName, QString::fromLatin1(name).toStdWString().c_str());
    if (libzorv_util_mapping(handle) < 0)
        return;
    const QJsonArray list = QJsonDocument::fromJson(bareReadText(handle, Param::MappingJson).toUtf8()).array();
    for (const QJsonValue &choice : list)
        combo->addItem(choice[QLatin1String("description")].toString(), choice[QLatin1String("key")].toString());
}

// The same calls as our loading, in the same order; failures leave the lists empty.
inline void bareFillLists(libzorv_handle handle, Ui::ZorvSettingsDialog &ui)
{
    libzorv_get_remote_server_info(handle);
    bareReadText(handle, Param::ServerOs);
    bareFillList(handle, "TimeZone", ui.cmbTimeZone);
    bareFillList(handle, "MergeReceiptItems", ui.cmbMergeReceiptItems);
    bareFillList(handle, "SilentReboot", ui.cmbSilentReboot);
    bareFillList(handle, "OfdChannel", ui.cmbOfdChannel);
    bareFillList(handle, "BaudRate", ui.cmbBaudrate);
    bareFillList(handle, "UsbDevicePath", ui.cmbUsbDevicePath);
    bareFillList(handle, "ComFile", ui.cmbComFile);
    bareFillList(handle, "Port", ui.cmbPort);
    bareFillList(handle, "Model", ui.cmbModel);
}
