// One parameter's value sent to the device: what a write takes from the item, and the driver
// calls that set it by the parameter's type.
#pragma once

#include <zorv10/libzorv10.h>

#include <QString>
#include <QVariant>

#include <string>

class ParamsModelItem;

// What one write sends, taken from the item on the GUI thread so that the sequence touches no item.
struct WriteRequest {
    int number = 0;
    int type = 0;
    QVariant value;
    int listKey = 0;
    std::wstring text;
    QString name;
};

WriteRequest requestFor(const ParamsModelItem *item);

// Sets the value of the next device setting write (parameter 65651) as the type wants it.
void setValue(libzorv_handle handle, const WriteRequest &request);
