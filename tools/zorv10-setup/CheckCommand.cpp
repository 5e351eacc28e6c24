// check: the properties dialog's connection check on the program's own handle.
#include "Commands.h"
#include "CommandLine.h"
#include "SetupCommon.h"

#include "search/SearchHandle.h"

#include "settings/DeviceSession.h"

#include <QCoreApplication>

namespace {

QString checkHelp()
{
    return tr("Использование: zorv10-setup check --settings ФАЙЛ [--drawer]\n"
              "Записывает настройки драйвера из ФАЙЛА (JSON с 29 ключами), открывает связь с ККТ,\n"
              "печатает её название, заводской номер, версию и режим и закрывает связь.\n"
              "  --settings ФАЙЛ     файл настроек драйвера\n"
              "  --drawer            открыть денежный ящик, как это делает проверка связи в окне\n");
}

} // namespace

// Options and the settings file are dealt with before a handle exists, and the result is printed
// only once the connection has been closed, so the device's answer and a failed close fit on one
// line.
int runCheck(const QStringList &arguments)
{
    CommandLine line(checkHelp());
    line.addValue(QStringLiteral("settings"), QStringLiteral("file"));
    line.addFlag(QStringLiteral("drawer"));
    if (!line.parse(arguments))
        return Exit::Done;
    const Json::Value settings = loadSettingsFile(line.required(QStringLiteral("settings")));
    ScopedHandle handle;
    DeviceState state;
    try {
        // checkConnection does the check in one call; the other way opens and closes in two steps
        // and puts the close failure into the state, so the printing below serves both.
        if (line.isSet(QStringLiteral("drawer"))) {
            state = checkConnection(handle.get(), settings);
        } else {
            state = openForParameters(handle.get(), settings);
            state.closeFailure = closeDeviceConnection(handle.get());
        }
    } catch (const std::exception &e) {
        throw CommandFailure{Exit::Failed, QString::fromUtf8(e.what())};
    }
    QString said = checkResultLine(state.fiscal, state.name, state.serial, state.version);
    // A failed close does not fail the command: its text follows the result after "; " and the
    // exit code stays Done, as it does when the model differs.
    if (!state.closeFailure.isEmpty())
        said += QStringLiteral("; ") + state.closeFailure;
    printLine(said);
    if (modelDiffers(settings, state.model))
        sayError(tr("Внимание! Выбранная модель отличается от определенной. Пожалуйста, проверьте настройки."));
    return Exit::Done;
}
