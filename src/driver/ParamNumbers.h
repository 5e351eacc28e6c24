// Parameter numbers of the driver core interface.
#pragma once

namespace Param {
constexpr int QueryKind = 65587;         // 0 state and identity, 2 version
constexpr int QueryConfiguration = 65609; // 1 with query kind 2: the configuration version
constexpr int ModelNumber = 65544;
constexpr int FiscalMode = 65591;
constexpr int Blocked = 65708;
constexpr int DeviceName = 65603;
constexpr int SerialNumber = 65559;
constexpr int Version = 65604;
constexpr int DeviceSettingNumber = 65650;
constexpr int DeviceSettingValue = 65651;
constexpr int MappingName = 65652;
constexpr int MappingJson = 65653;
constexpr int ServerOs = 65835;
} // namespace Param

namespace QueryKind {
constexpr unsigned State = 0;
constexpr unsigned Version = 2;
} // namespace QueryKind

// Models that the model comparison never warns about.
inline bool isExemptModel(int model)
{
    return model == 500 || model == 99999;
}
