/*
 * Builds the system and processor texts from the platform helpers and uname, and gets both user
 * folders from one search-path call that differs only in the directory number.
 */
#include "Runtime/iOS/SystemInformation.h"

#include <sys/utsname.h>

#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/iOS/PlatformUtilities.h"

namespace
{
constexpr int kDocumentsDirectory = 9;
constexpr int kCachesDirectory = 13;
} // namespace

EngineString GetOperatingSystemText()
{
    const char* name = GetOSName();
    const char* version = GetOSVersion();
    // A null name with version 9.0 gives " 9.0"; the space stays.
    return FormatString("%s %s", name != nullptr ? name : "", version != nullptr ? version : "");
}

EngineString GetProcessorTypeText()
{
    utsname system{};
    if (::uname(&system) != 0 || system.machine[0] == '\0')
        return "UNKNOWN";
    return system.machine;
}

EngineString GetUserDocumentsFolder()
{
    return GetSearchPathDirectory(kDocumentsDirectory);
}

EngineString GetUserCachesFolder()
{
    return GetSearchPathDirectory(kCachesDirectory);
}
