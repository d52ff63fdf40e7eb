#pragma once

// What the engine and scripts ask about the machine. The processor count and physical memory are the
// foundation's (Runtime/Foundation/Platform/SystemInfo.h).

#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Foundation/Platform/SystemInfo.h"

// "NAME VERSION" of the device's system.
EngineString GetOperatingSystemText();
// The machine name the system reports (uname's), or "UNKNOWN" when there is none.
EngineString GetProcessorTypeText();
// HOME/Documents and HOME/Library/Caches; empty before HOME is known.
EngineString GetUserDocumentsFolder();
EngineString GetUserCachesFolder();
