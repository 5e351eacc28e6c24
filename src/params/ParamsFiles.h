// The parameter files: the JSON export (importable again), the CSV export, and the import.
#pragma once

#include "params/CsvWriter.h"
#include "params/DeviceIdentity.h"

#include <zorv10/libzorv10.h>

#include <json/value.h>

#include <QByteArray>
#include <functional>
#include <string>

class ParamsModel;

// Told after each parameter walked: how many of how many.
using ProgressReport = std::function<void(int done, int total)>;

// Styled JSON text: "info" from the device, and in "params" every parameter the device answered.
std::string exportJson(ParamsModel *model, libzorv_handle handle, const DeviceIdentity &device,
                       const ProgressReport &progress);

// One row per parameter: number, name, value; a parameter the device refused gets its empty value.
CsvStringData exportCsv(ParamsModel *model, libzorv_handle handle, const ProgressReport &progress);

// A file's content taken as UTF-8 JSON; a file that does not parse gives what was read before the error.
Json::Value parseParamsFile(const QByteArray &bytes);

// The model number the file was made for, 0 when it names none. Throws Json::Exception when
// the file is not an object or the number is not one.
int fileModel(const Json::Value &root);

// Stores the file's values in the items the device answered, marking those that differ as
// changed. Throws Json::Exception at the first member of the wrong kind; the values stored
// before it stay.
void importParams(ParamsModel *model, libzorv_handle handle, const Json::Value &root,
                  const ProgressReport &progress);
