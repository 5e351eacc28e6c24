// The components this library runs with, as the About dialog lists them.
#pragma once

#include <QString>
#include <QVector>

struct LibraryRecord
{
    QString name;
    QString homePage;
    QString version;
    QString licence;
    QString licenceAddress;
};

// Each component with the version in use: read from the component at run time where it can
// tell (Qt, the driver core, whose text the caller passes), else the one the library was
// built against.
QVector<LibraryRecord> libraryTable(const QString &driverCoreVersion);
