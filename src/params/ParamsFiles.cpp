#include "ParamsFiles.h"

#include "params/ParamsModelItem.h"

#include <json/value.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

ParameterFailure::ParameterFailure(const ParamsModelItem &item, const QString &reason)
    : m_message(QCoreApplication::translate("ParamsFiles", "Параметр \"%1\" (%2): %3")
                    .arg(item.name(), QString::number(item.number()), reason)
                    .toUtf8())
{
}

void walkParameters(const ParamsModelItem *root, const std::function<void(ParamsModelItem *)> &visit)
{
    for (int s = 0; s < root->childCount(); ++s) {
        const ParamsModelItem *section = root->child(s);
        for (int p = 0; p < section->childCount(); ++p) {
            ParamsModelItem *item = section->child(p);
            try {
                visit(item);
            } catch (const std::exception &e) {
                throw ParameterFailure(*item, fileFailureText(e));
            }
        }
    }
}

bool isFileType(int type)
{
    return type >= static_cast<int>(ParamType::Int) && type <= static_cast<int>(ParamType::Color);
}

QString fileFailureText(const std::exception &e)
{
    const QString what = QString::fromUtf8(e.what());
    if (dynamic_cast<const Json::Exception *>(&e))
        return QCoreApplication::translate("ParamsFiles", "Ошибка в данных JSON: %1").arg(what);
    return what;
}

QStringList parameterLines(const QList<const ParamsModelItem *> &items)
{
    QStringList lines;
    for (const ParamsModelItem *item : items)
        lines << QStringLiteral("- %1 (%2)").arg(item->name(), QString::number(item->number()));
    return lines;
}

QString notRegularFileText(const QString &path)
{
    return QCoreApplication::translate("ParamsFiles", "%1 не является обычным файлом").arg(QDir::toNativeSeparators(path));
}

ExportFile::ExportFile(const QString &path) : m_path(path)
{
}

ExportFile::~ExportFile()
{
    // A file made only to know that it could be made goes when the export does not come.
    if (m_created)
        QFile::remove(m_path);
}

bool ExportFile::open()
{
    const QFileInfo target(m_path);
    if (target.exists() && !target.isFile()) {
        m_error = notRegularFileText(m_path);
        return false;
    }
    auto save = std::make_unique<QSaveFile>(m_path);
    if (save->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_file = std::move(save);
        return true;
    }
    m_error = save->errorString();
    return openInPlace();
}

// The target opened without changing it: appending to nothing truncates nothing.
bool ExportFile::openInPlace()
{
    const QFileInfo info(m_path);
    auto file = std::make_unique<QFile>(m_path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    file->close();
    m_created = !info.exists();
    m_file = std::move(file);
    m_inPlace = true;
    return true;
}

bool ExportFile::write(const QByteArray &bytes)
{
    if (!m_file) {
        m_error = QCoreApplication::translate("ParamsFiles", "файл не открыт");
        return false;
    }
    return m_inPlace ? writeInPlace(bytes) : writeSaved(bytes);
}

namespace {

// Writes every byte into an open file, through its buffer to the system; the system's reason
// when not every byte went. A write the system cut short midway (a size limit reached) leaves
// the file without an error text of its own: the system's word is the one to show.
bool writeAll(QFileDevice &file, const QByteArray &bytes, QString *reason)
{
    errno = 0;
    const bool written = file.write(bytes) == bytes.size() && file.flush() && file.error() == QFileDevice::NoError;
    const int systemError = errno;
    if (!written)
        *reason = systemError != 0 ? qt_error_string(systemError) : file.errorString();
    return written;
}

// Writes every byte of bytes over what the file held.
bool overwrite(QFile &file, const QByteArray &bytes, QString *reason)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *reason = file.errorString();
        return false;
    }
    const bool written = writeAll(file, bytes, reason);
    file.close();
    if (written && file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return false;
    }
    return written;
}

} // namespace

// Each step is checked on its own: the save file keeps what it could not write in its buffer
// and would rename an empty file over the target on commit, its error noted only in error().
bool ExportFile::writeSaved(const QByteArray &bytes)
{
    auto *save = static_cast<QSaveFile *>(m_file.get());
    if (!writeAll(*save, bytes, &m_error)) {
        save->cancelWriting();
        save->commit(); // takes the temporary file away, the target untouched
        return false;
    }
    if (!save->commit() || save->error() != QFileDevice::NoError) {
        m_error = save->errorString();
        return false;
    }
    return true;
}

bool ExportFile::writeInPlace(const QByteArray &bytes)
{
    auto *file = static_cast<QFile *>(m_file.get());
    // An old file bigger than this is not held in memory to be put back: no export is near it.
    constexpr qint64 kMaxKeptBytes = 64 * 1024 * 1024;
    const bool keepOld = !m_created && file->size() <= kMaxKeptBytes;
    QByteArray old;
    if (keepOld) {
        if (!file->open(QIODevice::ReadOnly)) {
            m_error = file->errorString();
            return false;
        }
        old = file->readAll();
        file->close();
    }
    const bool created = m_created;
    m_created = false;
    if (overwrite(*file, bytes, &m_error))
        return true;
    if (created) {
        QFile::remove(m_path);
        return false;
    }
    // What the failed write freed is where the old bytes go back.
    QString ignored;
    m_lost = !keepOld || !overwrite(*file, old, &ignored);
    return false;
}
