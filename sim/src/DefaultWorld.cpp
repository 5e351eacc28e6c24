// The built-in default world: three local devices, one remote server, the lists and the
// parameter mapping of the device family, all in Russian.
#include "DefaultWorld.h"

#include <json/reader.h>

#include <memory>
#include <stdexcept>

namespace sim {

namespace {

// The devices here carry no settings; defaultWorld() adds them from settingsText. The two texts
// are tied by parameter number: a "number" in the mapping is a key there, written as a decimal
// string, because the device operations look a setting up by std::to_string of its number. A
// parameter added to the mapping alone would be refused as unsupported when read from a device.
// The json delimiter of the raw string is needed, since descriptions such as the Bluetooth one
// contain a closing parenthesis followed by a quote, which would end a plain raw string.
// Backslashes reach the JSON parser as written, so the validator's doubled one becomes single
// there.
const char *const worldText = R"json(
{
  "version": "10.10.8.0",
  "os": "linux",
  "anyModels": [500, 99999],
  "remoteTimeoutCapMs": 300,
  "lists": {
    "Model": [
      {"key": "500", "description": "Автоопределение"},
      {"key": "61", "description": "ЗОРВ-Ф 01"},
      {"key": "62", "description": "ЗОРВ-Ф 02"},
      {"key": "63", "description": "ЗОРВ-Ф 05"},
      {"key": "99999", "description": "Эмулятор"}
    ],
    "AutoModels": [
      {"key": "61", "description": "ЗОРВ-Ф 01"},
      {"key": "62", "description": "ЗОРВ-Ф 02"},
      {"key": "63", "description": "ЗОРВ-Ф 05"}
    ],
    "Port": [
      {"key": "0", "description": "COM-порт"},
      {"key": "1", "description": "USB"},
      {"key": "2", "description": "TCP/IP"},
      {"key": "3", "description": "Bluetooth (MAC-адрес)"}
    ],
    "ComFile": [
      {"key": "/dev/ttyS0", "description": "ttyS0"},
      {"key": "/dev/ttyS1", "description": "ttyS1"},
      {"key": "/dev/ttyUSB0", "description": "ttyUSB0"}
    ],
    "ExistedComFiles": [
      {"key": "/dev/ttyS0", "description": "ttyS0"},
      {"key": "/dev/ttyS1", "description": "ttyS1"},
      {"key": "/dev/ttyUSB0", "description": "ttyUSB0"}
    ],
    "UsbDevicePath": [
      {"key": "auto", "description": "Автоматически"},
      {"key": "/dev/bus/usb/001/004", "description": "ЗОРВ-Ф (шина 001, устройство 004)"},
      {"key": "/dev/bus/usb/002/007", "description": "ЗОРВ-Ф (шина 002, устройство 007)"}
    ],
    "BaudRate": [
      {"key": "4800", "description": "4800"},
      {"key": "9600", "description": "9600"},
      {"key": "19200", "description": "19200"},
      {"key": "38400", "description": "38400"},
      {"key": "57600", "description": "57600"},
      {"key": "115200", "description": "115200"}
    ],
    "OfdChannel": [
      {"key": "0", "description": "Через драйвер (ПК)"},
      {"key": "1", "description": "Ethernet"},
      {"key": "2", "description": "Wi-Fi"},
      {"key": "3", "description": "GSM-модем"}
    ],
    "SilentReboot": [
      {"key": "0", "description": "Не использовать"},
      {"key": "1", "description": "Перезагружать ККТ без печати документа"},
      {"key": "2", "description": "Перезагружать ККТ при зависании"}
    ],
    "MergeReceiptItems": [
      {"key": "0", "description": "Не объединять"},
      {"key": "1", "description": "Объединять одинаковые позиции"},
      {"key": "2", "description": "Объединять одинаковые позиции с учётом скидок"}
    ],
    "TimeZone": [
      {"key": "1", "description": "МСК-1 (Калининград)"},
      {"key": "2", "description": "МСК+0 (Москва)"},
      {"key": "3", "description": "МСК+1 (Самара)"},
      {"key": "4", "description": "МСК+2 (Екатеринбург)"},
      {"key": "5", "description": "МСК+3 (Омск)"},
      {"key": "6", "description": "МСК+4 (Красноярск)"},
      {"key": "7", "description": "МСК+5 (Иркутск)"},
      {"key": "8", "description": "МСК+6 (Якутск)"},
      {"key": "9", "description": "МСК+7 (Владивосток)"},
      {"key": "10", "description": "МСК+8 (Магадан)"},
      {"key": "11", "description": "МСК+9 (Камчатка)"}
    ]
  },
  "mapping": [
    {"section": "Общие", "parameters": [
      {"number": 1, "name": "Номер ККТ в магазине", "type": "int", "min": 1, "max": 99},
      {"number": 2, "name": "Время ожидания ответа ККТ, мс", "type": "int"},
      {"number": 3, "name": "Звуковой сигнал при ошибке", "type": "bool"},
      {"number": 4, "name": "Автоматическое открытие смены", "type": "bool"},
      {"number": 5, "name": "Округление суммы чека", "type": "list", "values": [
        {"key": 0, "description": "Не округлять"},
        {"key": 1, "description": "До 10 копеек"},
        {"key": 2, "description": "До 50 копеек"},
        {"key": 3, "description": "До рубля"}]},
      {"number": 6, "name": "Система налогообложения по умолчанию", "type": "list",
       "on_change_warning": "Система налогообложения по умолчанию будет применяться ко всем следующим чекам. Продолжить?",
       "values": [
        {"key": 1, "description": "ОСН"},
        {"key": 2, "description": "УСН доход"},
        {"key": 4, "description": "УСН доход минус расход"},
        {"key": 16, "description": "ЕСХН"},
        {"key": 32, "description": "ПСН"}]},
      {"number": 7, "name": "Телефон для справок", "type": "string", "mask": "+7 (999) 999-99-99;_"},
      {"number": 8, "name": "Эл. почта отправителя чеков", "type": "string",
       "validator": "^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}$"}
    ]},
    {"section": "Клише", "parameters": [
      {"number": 20, "name": "Строка клише 1", "type": "string", "is_cliche": true, "max_length": 48,
       "can_double_width": 1, "can_picture": 1, "can_line_feed": 1, "can_alignment": 1, "can_font": 1},
      {"number": 21, "name": "Строка клише 2", "type": "string", "is_cliche": true, "max_length": 48,
       "can_double_width": 1},
      {"number": 22, "name": "Строка клише 3", "type": "string", "is_cliche": true, "max_length": 48,
       "can_picture": 1},
      {"number": 23, "name": "Строка клише 4", "type": "string", "is_cliche": true, "max_length": 48,
       "can_line_feed": 1},
      {"number": 24, "name": "Строка клише 5", "type": "string", "is_cliche": true, "max_length": 48,
       "can_alignment": 1},
      {"number": 25, "name": "Строка клише 6", "type": "string", "is_cliche": true, "max_length": 48,
       "can_font": 1, "can_alignment": 0},
      {"number": 26, "name": "Печатать клише в начале чека", "type": "bool"}
    ]},
    {"section": "Связь с ОФД", "parameters": [
      {"number": 40, "name": "Адрес сервера ОФД", "type": "string", "max_length": 64},
      {"number": 41, "name": "IP-адрес сервера ОФД", "type": "string", "validator": "IPv4"},
      {"number": 42, "name": "Порт сервера ОФД", "type": "int", "min": 1, "max": 65535},
      {"number": 43, "name": "ИНН ОФД", "type": "string", "mask": "9999999999"},
      {"number": 44, "name": "Интервал опроса ОФД, с", "type": "int", "min": 5, "max": 3600},
      {"number": 45, "name": "Канал обмена с ОФД", "type": "list", "is_local": 1, "values": [
        {"key": 0, "description": "Через драйвер (ПК)"},
        {"key": 1, "description": "Ethernet"},
        {"key": 2, "description": "Wi-Fi"},
        {"key": 3, "description": "GSM-модем"}]},
      {"number": 46, "name": "Таймаут соединения с ОФД, мс", "type": "int", "is_local": 1}
    ]},
    {"section": "Печать", "parameters": [
      {"number": 60, "name": "Яркость печати", "type": "list", "values": [
        {"key": 1, "description": "Низкая"},
        {"key": 2, "description": "Средняя"},
        {"key": 3, "description": "Высокая"}]},
      {"number": 61, "name": "Номер шрифта чека", "type": "int", "min": 1, "max": 7},
      {"number": 62, "name": "Печатать QR-код", "type": "bool"},
      {"number": 63, "name": "Отрезать чек", "type": "bool"},
      {"number": 64, "name": "Цвет фона дисплея покупателя", "type": "color"},
      {"number": 65, "name": "Цвет текста дисплея покупателя", "type": "color"},
      {"number": 66, "name": "Каталог изображений клише", "type": "string", "is_local": 1, "max_length": 255},
      {"number": 67, "name": "Смещение печати по горизонтали, точек", "type": "int", "min": -50, "max": 50}
    ]}
  ],
  "serialPorts": [
    {"name": "/dev/ttyS0", "state": "free"},
    {"name": "/dev/ttyS1", "state": "busy"},
    {"name": "/dev/ttyUSB0", "state": "free"}
  ],
  "devices": [
    {"model": 61, "name": "ЗОРВ-Ф 01", "serial": "0001234567", "version": "3.0.12", "configuration": "1.2.3",
     "fiscal": true, "blocked": false, "drawer": true, "queryFails": false,
     "channel": {"port": 0, "comFile": "/dev/ttyS0", "baudRate": 57600}},
    {"model": 62, "name": "ЗОРВ-Ф 02", "serial": "0002345678", "version": "3.1.4", "configuration": "2.0.1",
     "fiscal": false, "blocked": false, "drawer": true, "queryFails": false,
     "channel": {"port": 1, "usbDevicePath": "auto"}},
    {"model": 63, "name": "ЗОРВ-Ф 05", "serial": "0003456789", "version": "3.2.0", "configuration": "1.0.7",
     "fiscal": true, "blocked": false, "drawer": true, "queryFails": false,
     "channel": {"port": 2, "ipAddress": "127.0.0.1", "ipPort": 5555}}
  ],
  "servers": [
    {"address": "192.0.2.10", "os": "Windows",
     "lists": {
       "ComFile": [{"key": "COM1", "description": "COM1"}, {"key": "COM3", "description": "COM3"}],
       "ExistedComFiles": [{"key": "COM1", "description": "COM1"}, {"key": "COM3", "description": "COM3"}]
     },
     "serialPorts": [{"name": "COM1", "state": "free"}, {"name": "COM3", "state": "free"}],
     "devices": [
       {"model": 61, "name": "ЗОРВ-Ф 01", "serial": "0009876543", "version": "3.0.12", "configuration": "1.2.3",
        "fiscal": true, "blocked": false, "drawer": true, "queryFails": false,
        "channel": {"port": 0, "comFile": "COM3", "baudRate": 115200}}
     ]}
  ]
}
)json";

// Every default device holds a value for every parameter of the mapping.
const char *const settingsText = R"json(
{
  "1": {"type": "int", "value": 1},
  "2": {"type": "int", "value": 5000},
  "3": {"type": "bool", "value": true},
  "4": {"type": "bool", "value": false},
  "5": {"type": "int", "value": 0},
  "6": {"type": "int", "value": 1},
  "7": {"type": "string", "value": "+7 (495) 123-45-67"},
  "8": {"type": "string", "value": "cheki@romashka.ru"},
  "20": {"type": "string", "value": "⇌ООО «Ромашка»"},
  "21": {"type": "string", "value": "»Добро пожаловать!"},
  "22": {"type": "string", "value": "¶1,center¶"},
  "23": {"type": "string", "value": "г. Москва, ул. Ленина, д. 1↓24↓"},
  "24": {"type": "string", "value": "⇉ИНН 7701234567"},
  "25": {"type": "string", "value": "⤊2⤊Спасибо за покупку!"},
  "26": {"type": "bool", "value": true},
  "40": {"type": "string", "value": "ofd.example.ru"},
  "41": {"type": "string", "value": "192.0.2.50"},
  "42": {"type": "int", "value": 7777},
  "43": {"type": "string", "value": "7712345678"},
  "44": {"type": "int", "value": 60},
  "45": {"type": "int", "value": 0},
  "46": {"type": "int", "value": 30000},
  "60": {"type": "int", "value": 2},
  "61": {"type": "int", "value": 1},
  "62": {"type": "bool", "value": true},
  "63": {"type": "bool", "value": true},
  "64": {"type": "color", "value": 16777215},
  "65": {"type": "color", "value": 16744448},
  "66": {"type": "string", "value": "/var/lib/zorv10/pictures"},
  "67": {"type": "int", "value": 0}
}
)json";

// Turns one of the built-in texts into a JSON tree. A syntax error in them is a mistake in the
// program and not in its input, hence the logic_error, which carries the parser's own message with
// the position.
Json::Value parsed(const char *text)
{
    Json::Value value;
    // The builder's defaults accept a key given twice in one object, and the later value wins. A
    // parameter number repeated by mistake in settingsText therefore raises no error.
    Json::CharReaderBuilder builder;
    std::string errors;
    // newCharReader() hands over ownership of a raw pointer; the unique_ptr frees it on the
    // throwing path as well.
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const std::string source(text);
    // The parser takes a begin and an end pointer, so source has to stay alive and unchanged until
    // parse() returns.
    if (!reader->parse(source.data(), source.data() + source.size(), &value, &errors))
        throw std::logic_error("built-in world: " + errors);
    return value;
}

// Completes each device of one array in place with the members that the device operations read.
// The counter is taken by reference so that numbering runs on from one array to the next, and the
// caller's variable ends at the first number not yet used.
void giveSettings(Json::Value &devices, const Json::Value &settings, int &shopNumber)
{
    for (Json::Value &device : devices) {
        // Assigning a Json::Value copies the whole tree, so each device owns its settings and a
        // later commit on one device does not show on another.
        device["settings"] = settings;
        // This has to follow the copy above, which would otherwise put the shared value 1 back.
        // Only "value" is replaced, so the entry keeps its "type" of int. The first device gets 1
        // and the second 2, which lets a test tell the devices apart by setting 1.
        device["settings"]["1"]["value"] = shopNumber++;
        // Both refusal lists hold setting numbers, and an empty one refuses nothing. With 7 in
        // "refuseWrite", writeDeviceSetting() fails for setting 7 while readDeviceSetting() still
        // returns it, because each operation checks its own list.
        device["refuseRead"] = Json::Value(Json::arrayValue);
        device["refuseWrite"] = Json::Value(Json::arrayValue);
        // When this is true, commitSettings() drops the staged values and reports a failure,
        // leaving the device's settings as they were.
        device["commitFails"] = false;
    }
}

} // namespace

// Builds the world on the first call and returns a copy of it on each call. The work goes in a
// fixed order: both texts are parsed, then the local devices get their settings, then those of the
// servers. The result is a complete tree, so code that reads a device finds its settings, refusal
// lists and commit flag in place.
Json::Value defaultWorld()
{
    // A local static is initialised once, even when several threads make the first call together.
    // If parsing throws, the initialisation does not count as done: the exception reaches the
    // caller and the next call tries again.
    static const Json::Value world = [] {
        Json::Value w = parsed(worldText);
        // One settings text serves all devices. A parameter that the mapping calls a list is held
        // here as an int equal to one of its keys: number 60 holds 2, the key of the middle of its
        // three values.
        const Json::Value settings = parsed(settingsText);
        // Starts at 1 because the mapping allows 1 to 99 for parameter 1. The three local devices
        // take 1 to 3 and the remote one takes 4; more than 99 default devices would leave that
        // range.
        int shopNumber = 1;
        giveSettings(w["devices"], settings, shopNumber);
        // The loop must take each server by reference, or the settings would go into a copy that
        // is then lost. Non-const operator[] adds what it does not find, so a server written
        // without "devices" would gain a null member of that name.
        for (Json::Value &server : w["servers"])
            giveSettings(server["devices"], settings, shopNumber);
        return w;
    }();
    // Returning by value copies the tree. Callers can commit settings or count drawer openings in
    // their copy without changing what the next caller gets.
    return world;
}

} // namespace sim
