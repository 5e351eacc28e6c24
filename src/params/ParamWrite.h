// One parameter's write as the device takes it, taken from its item.
#pragma once

#include "driver/DeviceSettingWrite.h"

#include <QString>

class ParamsModelItem;

// What one write sends, taken from the item on the GUI thread so that the sequence touches no item.
struct WriteRequest {
    int number = 0;
    QString name;
    DeviceSettingValue value;
};

WriteRequest requestFor(const ParamsModelItem *item);
