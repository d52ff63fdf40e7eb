#pragma once

// The platform questions the engine asks of the shell's host: the bundle and the user's folders, the
// no-backup mark, reachability, the OS version, screen sleep, the device's identity and font lists,
// MD5, text conversions, the OpenGL ES glue and the received-notification lists. The engine's folder
// and time functions themselves are the foundation's (rooted at HOME by the host).

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Foundation/Utilities/MD5.h"
// The received notifications, the device token and the registration error.
#include "Runtime/iOS/NotificationStore.h"

// The bundle's path; looked up again while it is empty.
EngineString GetBundlePath();
// Codes 9 (documents), 5 (library), 13 (caches): HOME/Documents, HOME/Library, HOME/Library/Caches;
// empty for other codes and before HOME is known.
EngineString GetSearchPathDirectory(int directoryCode);
// The information dictionary's "UILaunchStoryboardName", copied on the first call; null when missing.
const char* GetLaunchStoryboardName();

// 0 not reachable (also when the query fails), 1 carrier data network, 2 local area network.
int GetInternetReachability();
// The rule over the default route's flags: 2 reachable, 4 connection required, 0x40000 cellular.
int ReachabilityFromFlags(bool available, uint32_t flags);
// lowest <= system version < limit, comparing the dotted numbers numerically.
bool IsOSVersionInRange(const char* lowest, const char* limit);
// -1, 0, 1 as a compares below, equal to, above b, number by number ("8.10" > "8.9"; missing parts
// count as 0). A text that does not start with a digit compares as "0".
int CompareVersionNumbers(const char* a, const char* b);
bool IsScreenSleepAllowed();
void SetScreenSleepAllowed(bool allowed);

// Device information, forwarded to the shell's device identity.
const char* GetDeviceUniqueIdentifier();
const char* GetDeviceName();
const char* GetOSName();
const char* GetOSVersion();
const char* GetDeviceModelText();
int GetDeviceGeneration();
const char* const* GetSystemFontDirectories();
const char* const* GetFallbackFontNames();

// Text conversions; a null or invalid UTF-8 text gives the empty string.
EngineString StringFromNSString(const std::string* text);
std::string NSStringFromUTF8(const char* text);
std::string NSStringFromString(const EngineString& text);

// OpenGL ES device glue (contexts are the shell's opaque handles).
// Sets up the main display's rendering (the rendering size into width and height when given) and makes
// the main display's context current; true when the shell had a main context.
bool InitGLESPlatform(int* width = nullptr, int* height = nullptr);
void MakeMainDisplayContextCurrent();
void ClearCurrentGLESContext();
bool GLESPlatformAnswerTrue();
bool GLESPlatformClearFlag(uint8_t* flag);
void GLESPlatformTeardownHook();
// The contexts remembered by InitGLESPlatform and the last one made current.
void* GetRememberedMainEAGLContext();
void* GetCurrentGLESContext();

// Forgets every kept answer (bundle path, storyboard name, contexts), the notification lists and the
// script messages still queued: for the end of the program, before the engine's allocators go, and for a
// new run in the same process.
void ResetPlatformUtilities();

// Player hooks with nothing to do on this platform.
void PlatformDataLoadHook();
void PlatformResumeHook();
