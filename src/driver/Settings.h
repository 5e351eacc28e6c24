// The connection settings of one driver handle and their JSON form.
#pragma once

#include <zorv10/libzorv10.h>

#include <json/value.h>

#include <QMetaType>
#include <QString>

class Settings
{
public:
    Settings() = default;
    explicit Settings(const Json::Value &object);

    // JSON object with all 29 keys.
    Json::Value toJson() const;

private:
    template <typename Visitor> static void forEachField(Visitor &&visit);

#define ZORV_SETTINGS_FIELD(Type, name, Name, def)                                                  \
public:                                                                                            \
    Type name() const { return m_##name; }                                                         \
    void set##Name(const Type &value) { m_##name = value; }                                        \
                                                                                                   \
private:                                                                                           \
    Type m_##name = def;

    ZORV_SETTINGS_FIELD(QString, remoteServerAddr, RemoteServerAddr, QString())
    ZORV_SETTINGS_FIELD(int, remoteServerConnectionTimeout, RemoteServerConnectionTimeout, 10000)
    ZORV_SETTINGS_FIELD(int, model, Model, 500)
    ZORV_SETTINGS_FIELD(int, port, Port, 1)
    ZORV_SETTINGS_FIELD(QString, comFile, ComFile, QString())
    ZORV_SETTINGS_FIELD(QString, usbDevicePath, UsbDevicePath, QString())
    ZORV_SETTINGS_FIELD(int, baudRate, BaudRate, 115200)
    ZORV_SETTINGS_FIELD(int, bits, Bits, 8)
    ZORV_SETTINGS_FIELD(int, stopBits, StopBits, 0)
    ZORV_SETTINGS_FIELD(int, parity, Parity, 0)
    ZORV_SETTINGS_FIELD(QString, userPassword, UserPassword, QString())
    ZORV_SETTINGS_FIELD(QString, accessPassword, AccessPassword, QString())
    ZORV_SETTINGS_FIELD(QString, ipAddress, IpAddress, QString())
    ZORV_SETTINGS_FIELD(int, ipPort, IpPort, 5555)
    ZORV_SETTINGS_FIELD(QString, macAddress, MacAddress, QString())
    ZORV_SETTINGS_FIELD(int, ofdChannel, OfdChannel, 0)
    ZORV_SETTINGS_FIELD(QString, scriptsPath, ScriptsPath, QString())
    ZORV_SETTINGS_FIELD(bool, useDocumentsJournal, UseDocumentsJournal, false)
    ZORV_SETTINGS_FIELD(QString, documentsJournalPath, DocumentsJournalPath, QString())
    ZORV_SETTINGS_FIELD(bool, autoReconnect, AutoReconnect, true)
    ZORV_SETTINGS_FIELD(bool, invertCashDrawerStatus, InvertCashDrawerStatus, false)
    ZORV_SETTINGS_FIELD(bool, validateMarksWithFnmOnly, ValidateMarksWithFnmOnly, false)
    ZORV_SETTINGS_FIELD(bool, autoMeasurementUnit, AutoMeasurementUnit, false)
    ZORV_SETTINGS_FIELD(int, silentReboot, SilentReboot, 0)
    ZORV_SETTINGS_FIELD(bool, autoTimeSync, AutoTimeSync, false)
    ZORV_SETTINGS_FIELD(int, autoTimeSyncTime, AutoTimeSyncTime, 15)
    ZORV_SETTINGS_FIELD(int, mergeReceiptItems, MergeReceiptItems, 0)
    ZORV_SETTINGS_FIELD(int, timeZone, TimeZone, 2)
    ZORV_SETTINGS_FIELD(bool, useCommodityNameForAdvance, UseCommodityNameForAdvance, false)

#undef ZORV_SETTINGS_FIELD
};

Q_DECLARE_METATYPE(Settings)

// Registers Settings under the name "Settings" for queued signals.
void registerSettingsMetaType();

// What reading a handle's settings gave: the text exactly as the driver core returned it and
// its object, or in Russian why it could not be read (a failure, a length that cannot be, a
// text that is no JSON object).
struct SettingsReading {
    QString text;
    Json::Value object;
    QString failure;
    bool ok() const { return failure.isEmpty(); }
};

// Never throws.
SettingsReading readSettingsText(libzorv_handle handle);

// The handle's settings; the defaults when they cannot be read.
Settings readSettings(libzorv_handle handle);

// The object to write back: base as it was read, with each of the 29 keys whose value the form
// changed (collected differs from what the form gave right after showing) taken from collected.
// Keys without a widget, keys of a newer driver core and values the form cannot show stay.
Json::Value settingsWithChanges(const Json::Value &base, const Settings &shown, const Settings &collected);

// Write a settings object (styled, keys sorted, "\r\n" line ends) or a text as it stands;
// throw DriverException when the driver core refuses.
void writeSettings(libzorv_handle handle, const Settings &settings);
void writeSettings(libzorv_handle handle, const Json::Value &object);
void writeSettingsText(libzorv_handle handle, const QString &text);

// The styled JSON text that writeSettings hands over, with "\r\n" line ends.
QString settingsText(const Settings &settings);
QString settingsText(const Json::Value &object);
