// The import of a parameters file: the file checked as a whole, then each value checked against
// its parameter's editor, then the accepted values stored in the tree at once.
#pragma once

#include "params/ParamsFiles.h"

#include <json/value.h>

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>

class ParamsModel;
class ParamsModelItem;

// Far above any device's export (40,000 parameters take about 2 MiB); a larger file, or a device
// that never ends (/dev/zero), is not read into memory.
constexpr qint64 kMaxParamsFileBytes = 16 * 1024 * 1024;

struct ParamsFile {
    unsigned model = 0;  // "info" → "Model", 0 when the file names none
    bool namesModel = false; // "info" has a "Model": the file was written for one
    Json::Value params;  // the "params" object; null when the file has none
};

// Checks that bytes are a parameters file: JSON (UTF-8) whose top level is an object with an
// "info" object, whose "Model" when there is one is an unsigned number, or a "params" object of
// numbers, texts and booleans, or both (an export of a device that gave no value has "info"
// only). A byte-order mark before the text is passed over. False with the reason, in Russian,
// for anything else.
bool readParamsFile(const QByteArray &bytes, ParamsFile *file, QString *reason);

// A file read from disk and checked as a whole; only a regular file is opened, so that a pipe
// or a device never holds the reading.
struct LoadedParamsFile {
    bool opened = false; // false: reason is the file's own error string, or that it is no regular file
    bool valid = false;  // false: reason says why it is no parameters file
    QString reason;
    ParamsFile file;
};
// Touches no widget: may run on any thread.
LoadedParamsFile loadParamsFile(const QString &path);

// One value the file changes.
struct ImportChange {
    ParamsModelItem *item = nullptr;
    int role = 0;
    QVariant value;
};

struct ImportPlan {
    QVector<ImportChange> changes;  // accepted values that differ from the tree's
    QStringList refused;            // "- name (number): why", in tree order
};

// Checks the value the file gives for each parameter read from the device (the others are
// passed over); changes no value in the tree. The reading comes first (readUnreadParameters).
ImportPlan planImport(const ParamsModel *model, const ParamsFile &file);
ImportPlan planImport(const ParamsModelItem *root, const ParamsFile &file);

// Stores the changes in their items, which marks them changed for the next save.
void applyImport(const QVector<ImportChange> &changes);
