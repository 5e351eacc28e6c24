// The options of one subcommand in the usual GNU form (--name VALUE, --name=VALUE), with the
// messages in Russian; the help text is the subcommand's own.
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

class CommandLine
{
public:
    explicit CommandLine(const QString &help);

    void addValue(const QString &name, const QString &valueName);
    void addFlag(const QString &name);

    // False when --help was asked for (the help is printed then); throws CommandFailure
    // (Exit::Usage) for unknown options, a missing value or stray arguments.
    bool parse(const QStringList &arguments);

    bool isSet(const QString &name) const { return m_parser.isSet(name); }
    QString value(const QString &name) const { return m_parser.value(name); }
    QStringList values(const QString &name) const { return m_parser.values(name); }
    // The value of an option that must be given; throws CommandFailure (Exit::Usage) without it.
    QString required(const QString &name) const;

private:
    QCommandLineParser m_parser;
    QString m_help;
};

// Throws the usage failure, with a hint at --help.
[[noreturn]] void usageError(const QString &message);
