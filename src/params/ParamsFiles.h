// The parameter files: the JSON export (importable again) and the CSV export, the reading of
// the values they need, and the file an export goes to.
#pragma once

#include "params/DeviceIdentity.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class HandleExecutor;
class ParamsModel;
class ParamsModelItem;
class QFileDevice;
class QIODevice;
class StepReport;

// A failure while one parameter was walked, its message naming the parameter.
class ParameterFailure : public std::exception
{
public:
    ParameterFailure(const ParamsModelItem &item, const QString &reason);
    const char *what() const noexcept override { return m_message.constData(); }

private:
    QByteArray m_message;
};

// Visits every parameter in tree order (sections in order, parameters in order within each).
// A visit's std::exception comes out as a ParameterFailure.
void walkParameters(const ParamsModel *model, const std::function<void(ParamsModelItem *)> &visit);
// The same walk over a tree without a model (the root's sections and their parameters).
void walkParameters(const ParamsModelItem *root, const std::function<void(ParamsModelItem *)> &visit);

// Reads every parameter of the tree not read yet, in tree order, as one call sequence of the
// executor while the GUI thread waits in an event loop; each step is reported, and the
// sequence ends at the next step once the report is cancelled. What was read is stored in the
// items, also when the reading stops early. False when it was cancelled; throws a
// ParameterFailure for the first read that could not be done (and reads nothing after it).
bool readUnreadParameters(ParamsModel *model, HandleExecutor &executor, const StepReport &report);

// Whether a type code is one the files carry.
bool isFileType(int type);

// One parameter of the files' types as an export writes it, copied out of the tree: what the
// files' texts are made of. Its name and text are ranges of ExportedValues::units.
struct ExportedValue {
    const ParamsModelItem *item; // named in the list of unread parameters; the texts never touch it
    int number;
    int type;
    bool loaded; // it has a value to write
    bool unread; // the device refused its read
    qint32 value; // not a text: the list key, 1 or 0 for a check box, or the number
    std::size_t name;
    std::size_t nameLength;
    std::size_t text; // a text's value
    std::size_t textLength;
};
// In tree order; every name and text in one run of UTF-16 units, so that writing them reads
// memory in order, as a copy of it would.
struct ExportedValues {
    std::vector<ExportedValue> values;
    std::u16string units;

    std::u16string_view name(const ExportedValue &value) const { return std::u16string_view(units).substr(value.name, value.nameLength); }
    std::u16string_view text(const ExportedValue &value) const { return std::u16string_view(units).substr(value.text, value.textLength); }
};

// On the GUI thread, once the reads are in: one pass over the tree, in tree order.
ExportedValues exportedValues(const ParamsModel *model);
ExportedValues exportedValues(const ParamsModelItem *root);

// A file's bytes, and the parameters of the files' types whose read the device refused.
struct ExportBytes {
    QByteArray bytes;
    QList<const ParamsModelItem *> unread;
};
// Pure functions of the values: they touch no item, model or widget, so they may run on the
// library's pool. The JSON export: "info" from the device, in "params" every parameter read;
// the CSV export: one row per parameter: number, name, value (empty when unread).
ExportBytes jsonExportBytes(const ExportedValues &values, const DeviceIdentity &device);
ExportBytes csvExportBytes(const ExportedValues &values);

// What an export made of the tree as it is, by the functions above; unread lists the parameters
// of the files' types whose read the device refused.
struct JsonExport {
    std::string text; // styled JSON: "info" from the device, in "params" every parameter read
    QList<const ParamsModelItem *> unread;
};
JsonExport exportJson(const ParamsModel *model, const DeviceIdentity &device);
JsonExport exportJson(const ParamsModelItem *root, const DeviceIdentity &device);

struct CsvExport {
    QByteArray text; // one row per parameter: number, name, value (empty when unread)
    QList<const ParamsModelItem *> unread;
};
CsvExport exportCsv(const ParamsModel *model);
CsvExport exportCsv(const ParamsModelItem *root);

// A failure's message for the user: the driver core's texts as they are, a JSON library's
// English text only after a Russian one.
QString fileFailureText(const std::exception &e);

// "- name (number)" per parameter.
QStringList parameterLines(const QList<const ParamsModelItem *> &items);

// What the user is told of a path that names a directory, a device, a pipe or a socket: none of
// them is opened, since an open or a write there may wait for ever.
QString notRegularFileText(const QString &path);

// The file an export goes to; only a regular file (or a new one) is. It is written beside the
// target and takes its place only once every byte has reached the disk, so an export that
// fails or is cancelled leaves the old file as it was. Where no file can be made beside it (a
// folder the user may not write in, holding a file he may), the target is written in place, and
// only once the whole text is ready; a failed write there puts the old bytes back.
// Touches the file system: made, used and destroyed off the GUI thread, one step at a time.
class ExportFile
{
public:
    explicit ExportFile(const QString &path);
    ~ExportFile();

    ExportFile(const ExportFile &) = delete;
    ExportFile &operator=(const ExportFile &) = delete;

    QString path() const { return m_path; }
    // Makes sure the target can be written; nothing in it changes yet.
    bool open();
    // Writes the whole text into the target; false with errorString() when not every byte
    // reached it, the old file then as it was unless lostOldContents().
    bool write(const QByteArray &bytes);
    // Written in place, the write failed and so did the putting back of the old bytes.
    bool lostOldContents() const { return m_lost; }
    QString errorString() const { return m_error; }

private:
    bool openInPlace();
    bool writeSaved(const QByteArray &bytes);
    bool writeInPlace(const QByteArray &bytes);

    QString m_path;
    std::unique_ptr<QFileDevice> m_file;
    bool m_inPlace = false;
    bool m_created = false; // the target did not exist before open()
    bool m_lost = false;
    QString m_error;
};
