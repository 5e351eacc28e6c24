// The work behind each driver core function, run inside its Call with the mutex held.
#pragma once

#include "Call.h"
#include "JsonText.h"

#include <string>

namespace sim {

// Text results: the size needed with the terminating zero, shaped by the function's text quirk.
int writeText(Call &call, const std::string &utf8, wchar_t *buffer, int size);

// The machine serving the call's handle. For a server the world does not know it sleeps the
// handle's connection time-out (capped by the world, without the mutex) and fails the call.
bool servingMachine(Call &call, Machine &machine);

int getSettings(Call &call, wchar_t *buffer, int size);
int setSettings(Call &call, const wchar_t *text);
int setSingleSetting(Call &call, const wchar_t *key, const wchar_t *value);
int applySingleSettings(Call &call);

int openConnection(Call &call);
int closeConnection(Call &call);

int queryData(Call &call);
int readDeviceSetting(Call &call);
int writeDeviceSetting(Call &call);
int commitSettings(Call &call);
int openDrawer(Call &call);

int utilMapping(Call &call);
int remoteServerInfo(Call &call);

int logWrite(Call &call, const wchar_t *tag, int level, const wchar_t *message);

} // namespace sim
