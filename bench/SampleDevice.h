// What the parameter benchmarks share: one simulated device with a large parameter tree, its
// parameters of every kind in sections of equal size, answering at once on the channel a new
// handle opens.
#pragma once

#include <zorv10/libzorv10.h>
#include <zorv10_sim.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cstdio>

namespace SampleDevice {

struct Tree {
    QJsonArray mapping;
    QJsonObject settings; // each parameter's value by its number
};

// parameterCount / sectionCount parameters per section, numbered from 1; the kind goes by the
// number modulo 5: int, string, list, bool, color.
inline Tree makeTree(int parameterCount, int sectionCount)
{
    Tree tree;
    const QJsonArray choices{QJsonObject{{"key", 0}, {"description", "Ноль"}},
        QJsonObject{{"key", 1}, {"description", "Один"}}, QJsonObject{{"key", 2}, {"description", "Два"}}};
    const int perSection = parameterCount / sectionCount;
    int number = 1;
    for (int s = 0; s < sectionCount; ++s) {
        QJsonArray parameters;
        for (int p = 0; p < perSection; ++p, ++number) {
            QJsonObject parameter{{"number", number}, {"name", QStringLiteral("Параметр %1").arg(number)}};
            QJsonObject setting;
            switch (number % 5) {
            case 0:
                parameter["type"] = "int";
                parameter["min"] = 0;
                parameter["max"] = 100000;
                setting = QJsonObject{{"type", "int"}, {"value", number}};
                break;
            case 1:
                parameter["type"] = "string";
                parameter["max_length"] = 64;
                setting = QJsonObject{{"type", "string"}, {"value", QStringLiteral("Значение %1").arg(number)}};
                break;
            case 2:
                parameter["type"] = "list";
                parameter["values"] = choices;
                setting = QJsonObject{{"type", "int"}, {"value", number % 3}};
                break;
            case 3:
                parameter["type"] = "bool";
                setting = QJsonObject{{"type", "bool"}, {"value", number % 2 == 0}};
                break;
            default:
                parameter["type"] = "color";
                setting = QJsonObject{{"type", "color"}, {"value", number * 97 % 0xFFFFFF}};
                break;
            }
            parameters.append(parameter);
            tree.settings[QString::number(number)] = setting;
        }
        tree.mapping.append(QJsonObject{{"section", QStringLiteral("Раздел %1").arg(s + 1)}, {"parameters", parameters}});
    }
    return tree;
}

// The simulated world reset to one device holding the tree; false when it does not load.
inline bool loadWorld(const Tree &tree)
{
    const QJsonObject device{{"model", 61}, {"name", "ЗОРВ 01"}, {"serial", "1"}, {"version", "1"},
        {"configuration", "1.0"}, {"channel", QJsonObject{{"port", 1}, {"usbDevicePath", ""}}},
        {"settings", tree.settings}};
    const QJsonObject world{{"mapping", tree.mapping}, {"devices", QJsonArray{device}}};
    zorvsim_reset();
    return zorvsim_load_world(QJsonDocument(world).toJson(QJsonDocument::Compact).constData()) == 0;
}

// A handle opened on a world holding the tree; null, said on stderr, when the world does not
// load or the device does not answer.
inline libzorv_handle openDevice(int parameterCount, int sectionCount)
{
    if (!loadWorld(makeTree(parameterCount, sectionCount))) {
        std::fprintf(stderr, "the simulated world does not load\n");
        return nullptr;
    }
    libzorv_handle handle = nullptr;
    libzorv_create(&handle);
    if (libzorv_open(handle) != 0) {
        std::fprintf(stderr, "the simulated device does not answer\n");
        libzorv_destroy(&handle);
        return nullptr;
    }
    return handle;
}

} // namespace SampleDevice
