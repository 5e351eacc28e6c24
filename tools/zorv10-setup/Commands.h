// The subcommands of zorv10-setup; each returns the program's exit code.
#pragma once

#include <QStringList>

int runCheck(const QStringList &arguments);
int runParamsExport(const QStringList &arguments);
int runParamsImport(const QStringList &arguments);
int runSearch(const QStringList &arguments);
