// zorv10-setup: the properties dialog's work from a command line, for a fleet of tills.
#include "Commands.h"
#include "SetupCommon.h"

#include "CommandLine.h"

#include <QCoreApplication>

#include <exception>

namespace {

// The options and exit codes are written out by hand here, so they have to be kept in step with
// the subcommands and the Exit constants.
QString help()
{
    return tr("Использование: zorv10-setup КОМАНДА [ПАРАМЕТРЫ]\n"
              "Настройка ККТ из командной строки: поиск, проверка связи, выгрузка и загрузка параметров.\n"
              "\n"
              "Команды:\n"
              "  search [--serial ПОРТ]... [--usb] [--network] [--json]\n"
              "                      найти ККТ (все виды подключения, если ни один не указан)\n"
              "  check --settings ФАЙЛ [--drawer]\n"
              "                      записать настройки драйвера и проверить связь с ККТ\n"
              "  params export --settings ФАЙЛ --format json|csv --output ФАЙЛ\n"
              "                      выгрузить параметры ККТ в файл (\"-\" - стандартный вывод)\n"
              "  params import --settings ФАЙЛ --input ФАЙЛ [--dry-run] [--other-model]\n"
              "                [--confirm-warnings]\n"
              "                      загрузить параметры из файла и записать отличающиеся\n"
              "\n"
              "  -h, --help          показать эту справку\n"
              "      --version       показать версию\n"
              "\n"
              "Коды завершения: 0 - выполнено, 1 - ошибка ККТ или файла, 2 - неверные параметры,\n"
              "130 - прервано.\n");
}

// Picks the subcommand by the first argument and hands it the rest. The help and version options
// are recognised here only in first place; after a command name they go to that command's own
// parser. The function relies on usageError not returning: first() needs a list that is not empty,
// and the last path has no return value.
int dispatch(const QStringList &arguments)
{
    if (arguments.isEmpty())
        usageError(tr("не указана команда"));
    const QString command = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        writeOut(help().toUtf8());
        return Exit::Done;
    }
    if (command == QLatin1String("--version")) {
        // The macro has to be a string literal, because it is joined to the text before it at
        // compile time.
        printLine(QStringLiteral("zorv10-setup " ZORV_SETUP_VERSION));
        return Exit::Done;
    }
    if (command == QLatin1String("check"))
        return runCheck(rest);
    if (command == QLatin1String("search"))
        return runSearch(rest);
    if (command == QLatin1String("params")) {
        // value(0) gives an empty string when nothing follows "params", where first() would need
        // an element. The empty string then selects the "not given" message below.
        const QString what = rest.value(0);
        if (what == QLatin1String("export"))
            return runParamsExport(rest.mid(1));
        if (what == QLatin1String("import"))
            return runParamsImport(rest.mid(1));
        usageError(what.isEmpty() ? tr("не указано действие с параметрами: export или import")
                                  : tr("неизвестное действие с параметрами: %1").arg(what));
    }
    usageError(tr("неизвестная команда: %1").arg(command));
}

} // namespace

// Turns each way a command can end into an exit code. CommandFailure does not derive from
// std::exception, so it needs a handler of its own, and it is the only one that carries its own
// code; the other two end with Failed.
int main(int argc, char *argv[])
{
    // Made before anything else, since the argument list is taken from it and the search's timer
    // and event loop need an application object.
    QCoreApplication app(argc, argv);
    try {
        // The first argument is the program's own name and is dropped.
        return dispatch(app.arguments().mid(1));
    } catch (const CommandFailure &failure) {
        sayError(failure.message);
        return failure.code;
    } catch (const std::exception &e) {
        sayError(QString::fromUtf8(e.what()));
        return Exit::Failed;
    } catch (...) {
        sayError(tr("неизвестная ошибка"));
        return Exit::Failed;
    }
}
