/*
 * Converts the driver's settings between the JSON text of a handle and typed fields. forEachField
 * pairs a key with a member pointer, and the generic lambdas in the constructor and toJson let the
 * member's type choose the readValue or jsonValue overload. Reading runs from readSettingsText
 * through the parsed object to Settings; writing runs from toJson through settingsText to
 * writeSettingsText. settingsWithChanges works on the object as read, because a round trip through
 * Settings would drop keys outside the table.
 */
#include "Settings.h"

#include "DriverCalls.h"
#include "JsonText.h"
#include "SettingsKeys.h"

#include <json/json.h>

#include <QCoreApplication>

// One table of fields, keys and kinds serves reading and writing alike.
template <typename Visitor> void Settings::forEachField(Visitor &&visit)
{
    // A new setting needs a line here, a key in Key and a field in the class; without this line it
    // is neither read nor written.
    visit(Key::RemoteServerAddr, &Settings::m_remoteServerAddr);
    visit(Key::RemoteServerConnectionTimeout, &Settings::m_remoteServerConnectionTimeout);
    visit(Key::Model, &Settings::m_model);
    visit(Key::Port, &Settings::m_port);
    visit(Key::ComFile, &Settings::m_comFile);
    visit(Key::UsbDevicePath, &Settings::m_usbDevicePath);
    visit(Key::BaudRate, &Settings::m_baudRate);
    visit(Key::Bits, &Settings::m_bits);
    visit(Key::StopBits, &Settings::m_stopBits);
    visit(Key::Parity, &Settings::m_parity);
    visit(Key::UserPassword, &Settings::m_userPassword);
    visit(Key::AccessPassword, &Settings::m_accessPassword);
    visit(Key::IPAddress, &Settings::m_ipAddress);
    visit(Key::IPPort, &Settings::m_ipPort);
    visit(Key::MACAddress, &Settings::m_macAddress);
    visit(Key::OfdChannel, &Settings::m_ofdChannel);
    visit(Key::ScriptsPath, &Settings::m_scriptsPath);
    visit(Key::UseDocumentsJournal, &Settings::m_useDocumentsJournal);
    visit(Key::DocumentsJournalPath, &Settings::m_documentsJournalPath);
    visit(Key::AutoReconnect, &Settings::m_autoReconnect);
    visit(Key::InvertCashDrawerStatus, &Settings::m_invertCashDrawerStatus);
    visit(Key::ValidateMarksWithFnmOnly, &Settings::m_validateMarksWithFnmOnly);
    visit(Key::AutoMeasurementUnit, &Settings::m_autoMeasurementUnit);
    visit(Key::SilentReboot, &Settings::m_silentReboot);
    visit(Key::AutoTimeSync, &Settings::m_autoTimeSync);
    visit(Key::AutoTimeSyncTime, &Settings::m_autoTimeSyncTime);
    visit(Key::MergeReceiptItems, &Settings::m_mergeReceiptItems);
    visit(Key::TimeZone, &Settings::m_timeZone);
    visit(Key::UseCommodityNameForAdvance, &Settings::m_useCommodityNameForAdvance);
}

namespace {

// A value of another kind than the table's reads as a missing key.
void readValue(const Json::Value &v, QString &out)
{
    out = v.isString() ? QString::fromStdString(v.asString()) : QString();
}

void readValue(const Json::Value &v, int &out)
{
    // A string such as "8" or a number beyond int's range, such as 3000000000, gives 0.
    out = v.isInt() ? v.asInt() : 0;
}

void readValue(const Json::Value &v, bool &out)
{
    // Only a JSON true counts: the number 1 reads as false.
    out = v.isBool() && v.asBool();
}

Json::Value jsonValue(const QString &value)
{
    return Json::Value(value.toStdString());
}

Json::Value jsonValue(int value)
{
    return Json::Value(value);
}

Json::Value jsonValue(bool value)
{
    return Json::Value(value);
}

} // namespace

Settings::Settings(const Json::Value &object)
{
    // JsonCpp does not accept isMember on a value such as an array or a string, so the kind is
    // checked first.
    const bool isObject = object.isObject();
    forEachField([&](const QString &key, auto member) {
        const std::string name = key.toStdString();
        // A missing key overwrites the field's default: an object without "Port" gives port 0, not
        // 1.
        readValue(isObject && object.isMember(name) ? object[name] : Json::Value(), this->*member);
    });
}

Json::Value Settings::toJson() const
{
    Json::Value object(Json::objectValue);
    forEachField([&](const QString &key, auto member) {
        object[key.toStdString()] = jsonValue(this->*member);
    });
    return object;
}

void registerSettingsMetaType()
{
    qRegisterMetaType<Settings>("Settings");
}

namespace {

// The fixed words before the reason keep failure non-empty even for an empty reason, and ok()
// depends on that.
QString readFailure(const QString &reason)
{
    return QCoreApplication::translate("Settings", "Не удалось прочитать настройки драйвера: %1").arg(reason);
}

} // namespace

SettingsReading readSettingsText(libzorv_handle handle)
{
    SettingsReading reading;
    // Kept outside the lambda so that the length from the last call can still be examined after
    // readDriverText returns.
    int reported = 0;
    try {
        reading.text = readDriverText(
            [handle, &reported](wchar_t *buffer, int size) {
                reported = libzorv_get_settings(handle, buffer, size);
                return reported;
            },
            512);
        if (reported < 0) {
            // A failing call says why in the handle; a negative length without an error is the
            // driver core's own fault.
            if (libzorv_error_code(handle) != 0)
                throwIfFailed(handle, reported);
            // Both throws land in the catch below, so the caller gets them as failure text.
            throw DriverException(kLibraryErrorCode,
                                  QCoreApplication::translate("Settings", "Драйвер сообщил недопустимую длину текста: %1")
                                      .arg(reported));
        }
    } catch (const std::exception &e) {
        reading.text.clear();
        reading.failure = readFailure(QString::fromUtf8(e.what()));
        return reading;
    }
    // Here the text is kept beside the failure, while a failed call clears it.
    if (!parseJsonText(reading.text, reading.object) || !reading.object.isObject()) {
        reading.object = Json::Value();
        reading.failure = readFailure(QCoreApplication::translate("Settings", "текст настроек не является объектом JSON"));
    }
    return reading;
}

Settings readSettings(libzorv_handle handle)
{
    const SettingsReading reading = readSettingsText(handle);
    // The two branches differ for absent values: a failed read gives baudRate 115200, a readable
    // object without "BaudRate" gives 0.
    return reading.ok() ? Settings(reading.object) : Settings();
}

Json::Value settingsWithChanges(const Json::Value &base, const Settings &shown, const Settings &collected)
{
    Json::Value result = base.isObject() ? base : Json::Value(Json::objectValue);
    const Json::Value before = shown.toJson();
    const Json::Value after = collected.toJson();
    for (const std::string &key : after.getMemberNames()) {
        // Comparing shown with collected, not with base, protects what the form cannot represent.
        // If base holds "Port": "1" as a string and both forms give 0, the string stays; if
        // collected gives 2, the number 2 replaces it. A key absent from base is added even when
        // unchanged.
        if (!result.isMember(key) || after[key] != before[key])
            result[key] = after[key];
    }
    return result;
}

QString settingsText(const Json::Value &object)
{
    Json::StyledWriter writer;
    QString text = QString::fromStdString(writer.write(object));
    // The writer escapes line breaks inside string values, so this replacement touches only the
    // layout between them.
    return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

QString settingsText(const Settings &settings)
{
    return settingsText(settings.toJson());
}

void writeSettingsText(libzorv_handle handle, const QString &text)
{
    // The wide text lives until the end of this statement, so the pointer stays valid for the
    // whole call.
    throwIfFailed(handle, libzorv_set_settings(handle, toWide(text).c_str()));
}

void writeSettings(libzorv_handle handle, const Json::Value &object)
{
    writeSettingsText(handle, settingsText(object));
}

void writeSettings(libzorv_handle handle, const Settings &settings)
{
    // This overload sends only the table's keys; to keep others, pass the result of
    // settingsWithChanges to the object overload.
    writeSettings(handle, settings.toJson());
}
