// Helpers of the parameter files' tests: files written and read back, the modal widgets of an
// export or an import answered.
#pragma once

#include "support/ModalDriver.h"
#include "ParamsDialogTest.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace filetest {

inline QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot be read>");
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// Runs `start` with the modal widgets it opens answered by `actions`; anything further is
// rejected and reported.
inline QStringList answering(const QList<ModalDriver::Action> &actions, const std::function<void()> &start)
{
    QStringList unexpected;
    ModalDriver::whenModal(QList<ModalDriver::Action>(actions) << rejectUnexpected(&unexpected));
    start();
    // All that start() opens, it opens before it returns.
    ModalDriver::clearActions();
    return unexpected;
}

} // namespace filetest
