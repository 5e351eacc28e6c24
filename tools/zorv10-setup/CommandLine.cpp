/*
 * Wraps QCommandLineParser so that bad input leaves as a CommandFailure with Exit::Usage, which
 * the caller of the subcommand handles. Options must be registered before parse, and values read
 * only after it has returned true.
 */
#include "CommandLine.h"

#include "SetupCommon.h"

#include <QCoreApplication>

void usageError(const QString &message)
{
    throw CommandFailure{Exit::Usage, message + QLatin1Char('\n') + tr("Подробнее: zorv10-setup --help")};
}

CommandLine::CommandLine(const QString &help) : m_help(help)
{
    // In this mode -settings is read as a run of single letters, not as --settings.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    m_parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
}

void CommandLine::addValue(const QString &name, const QString &valueName)
{
    m_parser.addOption(QCommandLineOption(name, QString(), valueName));
}

void CommandLine::addFlag(const QString &name)
{
    m_parser.addOption(QCommandLineOption(name));
}

bool CommandLine::parse(const QStringList &arguments)
{
    // QCommandLineParser skips the first entry as the program name; without one the first real
    // argument would be lost.
    if (!m_parser.parse(QStringList{QStringLiteral("zorv10-setup")} + arguments)) {
        const QStringList unknown = m_parser.unknownOptionNames();
        if (!unknown.isEmpty())
            usageError(tr("неизвестный параметр: %1").arg(unknown.first()));
        usageError(tr("неверные параметры командной строки: %1").arg(arguments.join(QLatin1Char(' '))));
    }
    // Comes before the checks for stray and required arguments, so --help works alone.
    if (m_parser.isSet(QStringLiteral("help"))) {
        writeOut(m_help.toUtf8());
        return false;
    }
    if (!m_parser.positionalArguments().isEmpty())
        usageError(tr("лишний аргумент: %1").arg(m_parser.positionalArguments().first()));
    return true;
}

QString CommandLine::required(const QString &name) const
{
    // An empty value, as in --output=, counts as missing.
    if (!m_parser.isSet(name) || m_parser.value(name).isEmpty())
        usageError(tr("не указан параметр --%1").arg(name));
    return m_parser.value(name);
}
