// The settings keys: JSON keys of the settings text, names of the choice lists, keys of search maps.
#pragma once

#include <QString>

namespace Key {
// These strings are matched exactly, case included. A misspelt one would read as missing, giving
// empty text, 0 or false, and would be written as an additional key.
inline const QString RemoteServerAddr = QStringLiteral("RemoteServerAddr");
inline const QString RemoteServerConnectionTimeout = QStringLiteral("RemoteServerConnectionTimeout");
inline const QString Model = QStringLiteral("Model");
inline const QString Port = QStringLiteral("Port");
inline const QString ComFile = QStringLiteral("ComFile");
inline const QString UsbDevicePath = QStringLiteral("UsbDevicePath");
// This and the next three travel as JSON integers; "115200" in quotes would read as 0.
inline const QString BaudRate = QStringLiteral("BaudRate");
inline const QString Bits = QStringLiteral("Bits");
inline const QString StopBits = QStringLiteral("StopBits");
inline const QString Parity = QStringLiteral("Parity");
inline const QString UserPassword = QStringLiteral("UserPassword");
inline const QString AccessPassword = QStringLiteral("AccessPassword");
// IP and MAC are capitals in these keys but not in the setters, such as setIpAddress; the JSON
// follows the spelling here.
inline const QString IPAddress = QStringLiteral("IPAddress");
inline const QString IPPort = QStringLiteral("IPPort");
inline const QString MACAddress = QStringLiteral("MACAddress");
inline const QString OfdChannel = QStringLiteral("OfdChannel");
inline const QString ScriptsPath = QStringLiteral("ScriptsPath");
inline const QString UseDocumentsJournal = QStringLiteral("UseDocumentsJournal");
inline const QString DocumentsJournalPath = QStringLiteral("DocumentsJournalPath");
// The field starts as true, yet a settings object without this key reads as false.
inline const QString AutoReconnect = QStringLiteral("AutoReconnect");
inline const QString InvertCashDrawerStatus = QStringLiteral("InvertCashDrawerStatus");
inline const QString ValidateMarksWithFnmOnly = QStringLiteral("ValidateMarksWithFnmOnly");
inline const QString AutoMeasurementUnit = QStringLiteral("AutoMeasurementUnit");
// An integer despite its switch-like name: a JSON true would read as 0.
inline const QString SilentReboot = QStringLiteral("SilentReboot");
inline const QString AutoTimeSync = QStringLiteral("AutoTimeSync");
// An integer beside the boolean AutoTimeSync; absent from a settings object it reads as 0, not the
// default 15.
inline const QString AutoTimeSyncTime = QStringLiteral("AutoTimeSyncTime");
inline const QString MergeReceiptItems = QStringLiteral("MergeReceiptItems");
inline const QString TimeZone = QStringLiteral("TimeZone");
inline const QString UseCommodityNameForAdvance = QStringLiteral("UseCommodityNameForAdvance");
} // namespace Key

// Lists of the driver core that are not settings keys.
namespace ListName {
// forEachField does not visit these names, so Settings neither reads nor writes them.
inline const QString GuiParametersMapping = QStringLiteral("GuiParametersMapping");
inline const QString AutoModels = QStringLiteral("AutoModels");
inline const QString ExistedComFiles = QStringLiteral("ExistedComFiles");
} // namespace ListName
