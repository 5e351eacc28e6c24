#include "ParamWrite.h"

#include "driver/DriverCalls.h"
#include "params/ParamsModelItem.h"

namespace {

// The value as the driver core takes it for the parameter's type.
DeviceSettingValue settingValue(const ParamsModelItem *item)
{
    const QVariant value = item->data(ValueRole);
    switch (static_cast<ParamType>(item->type())) {
    case ParamType::Int:
        return value.toInt();
    case ParamType::List:
        return static_cast<unsigned>(item->data(ListKeyRole).toInt());
    case ParamType::Bool:
        return value.toInt() == Qt::Checked;
    case ParamType::Color:
        return static_cast<unsigned>(value.toInt());
    case ParamType::String:
    case ParamType::Cliche:
        return toWide(value.toString());
    }
    return value.toInt();
}

} // namespace

WriteRequest requestFor(const ParamsModelItem *item)
{
    return WriteRequest{item->number(), item->name(), settingValue(item)};
}
