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

// One device named "ABC 12" with two parameters.
inline const char *const faultsWorld = R"json({
  "mapping": [
    {"section": "Основные", "parameters": [
      {"number": 10, "name": "Десять", "type": "int"},
      {"number": 4, "name": "Текст", "type": "string"}
    ]}
  ],
  "devices": [
    {"model": 61, "name": "ABC 12", "serial": "0001234567", "version": "3.0.12", "configuration": "1.2.3",
     "fiscal": true, "blocked": false, "drawer": true, "queryFails": false,
     "channel": {"port": 0, "comFile": "/dev/ttyS0", "baudRate": 57600},
     "settings": {
       "10": {"type": "int", "value": 10},
       "4": {"type": "string", "value": "Касса"}
     },
     "refuseRead": [], "refuseWrite": [], "commitFails": false}
  ]
})json";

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
