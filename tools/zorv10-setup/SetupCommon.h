// What every subcommand of zorv10-setup shares: exit codes, the two output streams, the driver
// handle of its own and the settings file.
#pragma once

#include <json/value.h>

#include <QByteArray>
#include <QString>

namespace Exit {
constexpr int Done = 0;
constexpr int Failed = 1;   // the device or a file failed
constexpr int Usage = 2;    // bad usage
constexpr int Stopped = 130; // interrupted (as a shell reports SIGINT)
} // namespace Exit

// The program's texts, in Russian (no translator is installed).
QString tr(const char *text);

// UTF-8 to standard output or standard error, a line break added to a line.
void writeOut(const QByteArray &bytes);
void printLine(const QString &line);
void sayError(const QString &message);

// A failure the subcommand reports with its exit code: its message goes to standard error.
struct CommandFailure {
    int code;
    QString message;
};

// The driver's settings JSON of a file: an object with all 29 keys. Throws CommandFailure
// (Exit::Failed) with the reason for a file that cannot be read, is no JSON object or lacks keys.
Json::Value loadSettingsFile(const QString &path);

// A file read whole (a regular file only, at most limit bytes); throws CommandFailure.
QByteArray readInputFile(const QString &path, qint64 limit);

// Writes bytes to path ("-": standard output) so that a failed write keeps the old file; throws
// CommandFailure.
void writeOutputFile(const QString &path, const QByteArray &bytes);

// The device's line as the properties dialog's connection check shows it.
QString checkResultLine(bool fiscal, const QString &name, const QString &serial, const QString &version);
