// The parameter files: the JSON export (importable again) and the CSV export, and the walk over
// the parameters that exports and the import share.
#pragma once

#include "params/CsvWriter.h"
#include "params/DeviceIdentity.h"

#include <zorv10/libzorv10.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <string>

class ParamsModel;
class ParamsModelItem;
class QFileDevice;
class QIODevice;

// Told after each parameter walked: how many of how many. False stops the walk.
using ProgressReport = std::function<bool(int done, int total)>;

// A failure while one parameter was walked, its message naming the parameter.
class ParameterFailure : public std::exception
{
public:
    ParameterFailure(const ParamsModelItem &item, const QString &reason);
    const char *what() const noexcept override { return m_message.constData(); }

private:
    QByteArray m_message;
};

// Visits every parameter in tree order (sections in order, parameters in order within each);
// false when progress stopped it before the end. A visit's std::exception comes out as a
// ParameterFailure.
bool walkParameters(ParamsModel *model, const ProgressReport &progress,
                    const std::function<void(ParamsModelItem *)> &visit);

// Whether a type code is one the files carry.
bool isFileType(int type);

// What an export walk gathered; unread lists the parameters whose read the device refused.
struct ExportOutcome {
    bool complete = false;
    QList<const ParamsModelItem *> unread;
};

struct JsonExport {
    std::string text; // styled JSON: "info" from the device, in "params" every parameter read
    ExportOutcome outcome;
};
JsonExport exportJson(ParamsModel *model, libzorv_handle handle, const DeviceIdentity &device,
                      const ProgressReport &progress);

struct CsvExport {
    CsvStringData data; // one row per parameter: number, name, value (empty when unread)
    ExportOutcome outcome;
};
CsvExport exportCsv(ParamsModel *model, libzorv_handle handle, const ProgressReport &progress);

// A failure's message for the user: the driver core's texts as they are, a JSON library's
// English text only after a Russian one.
QString fileFailureText(const std::exception &e);

// "- name (number)" per parameter, one a line.
QString parameterLines(const QList<const ParamsModelItem *> &items);

// The file an export goes to. A regular file (or a new one) is written beside the target and
// takes its place only on commit, so an export that fails or is cancelled leaves the old file
// as it was; a device such as /dev/full cannot be replaced and is written directly.
class ExportFile
{
public:
    explicit ExportFile(const QString &path);
    ~ExportFile();

    ExportFile(const ExportFile &) = delete;
    ExportFile &operator=(const ExportFile &) = delete;

    QString path() const;
    bool open();
    QIODevice *device() const;
    // True when every byte written is in the target.
    bool commit();
    QString errorString() const;

private:
    std::unique_ptr<QFileDevice> m_file;
};
