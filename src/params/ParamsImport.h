// The import of a parameters file: the file checked as a whole, then each value checked against
// its parameter's editor, then the accepted values stored in the tree at once.
#pragma once

#include "params/ParamsFiles.h"

#include <zorv10/libzorv10.h>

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
    Json::Value params;  // the "params" object
};

// Checks that bytes are a parameters file: JSON (UTF-8) whose top level is an object with a
// "params" object of numbers, texts and booleans, and an "info" object, when there is one, whose
// "Model" is an unsigned number. False with the reason, in Russian, for anything else.
bool readParamsFile(const QByteArray &bytes, ParamsFile *file, QString *reason);

// One value the file changes.
struct ImportChange {
    ParamsModelItem *item = nullptr;
    int role = 0;
    QVariant value;
};

struct ImportPlan {
    bool complete = false;          // false when progress stopped the walk
    QVector<ImportChange> changes;  // accepted values that differ from the tree's
    QStringList refused;            // "- name (number): why", in tree order
};

// Walks the tree reading each parameter not read yet, and checks the value the file gives for
// it; changes no value in the tree.
ImportPlan planImport(ParamsModel *model, libzorv_handle handle, const ParamsFile &file,
                      const ProgressReport &progress);

// Stores the changes in their items, which marks them changed for the next save.
void applyImport(const QVector<ImportChange> &changes);
