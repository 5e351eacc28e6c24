// Choice lists of the driver core as maps from key to description.
#pragma once

#include <zorv10/libzorv10.h>

#include <QMap>
#include <QString>

// The list named listName; throws DriverException when the driver core cannot give it.
QMap<QString, QString> readChoiceMap(libzorv_handle handle, const QString &listName);

// A list's JSON text as a map; a text that is not a list of objects gives what it can, never throws.
QMap<QString, QString> parseChoiceMap(const QString &json);
