// Choice lists of the driver core as maps from key to description.
#pragma once

#include <zorv10/libzorv10.h>

#include <QMap>
#include <QString>

// The list named listName. Its text never makes this throw (see parseChoiceMap); only the driver
// core's failure to give the list leaves, as DriverException: a search routine gives up its
// channel with it, the reading of the search's channels hands it to its caller.
QMap<QString, QString> readChoiceMap(libzorv_handle handle, const QString &listName);

// A list's JSON text as a map; a text that is not a list of objects (not JSON, nested past the
// parser's limit, elements of the wrong kind) gives what it can, never throws.
QMap<QString, QString> parseChoiceMap(const QString &json);
