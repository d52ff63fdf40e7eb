#include "Runtime/iOS/PlatformUtilities.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/Host/Application.h"
#include "Platform/Host/Bundle.h"
#include "Platform/Host/DeviceProfile.h"
#include "Platform/Host/HostEnvironment.h"
#include "Platform/Host/Reachability.h"
#include "Runtime/Foundation/Utilities/PathNameUtility.h"
#include "Runtime/Scripting/ScriptMessageQueue.h"
#include "Runtime/iOS/DeviceIdentity.h"
#include "Runtime/iOS/KavraShellCallbacks.h"

namespace
{
struct UtilityState
{
    EngineString bundlePath;
    bool storyboardLooked = false;
    char* storyboardName = nullptr;
    void* mainContext = nullptr;
    void* mainDisplayContext = nullptr;
    void* currentContext = nullptr;
};

UtilityState& State()
{
    static UtilityState s_State;
    return s_State;
}

// The leading number of a version part and the text after it ("8.1.2" -> 8, ".1.2").
long NextVersionNumber(const char*& text)
{
    long number = 0;
    while (*text >= '0' && *text <= '9')
    {
        if (number < 100000000)
            number = number * 10 + (*text - '0');
        ++text;
    }
    if (*text == '.')
        ++text;
    else
        text += std::strlen(text); // anything else ends the comparable part
    return number;
}

bool IsValidUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size())
    {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t extra = c < 0x80             ? 0
                       : (c & 0xE0) == 0xC0 ? 1
                       : (c & 0xF0) == 0xE0 ? 2
                       : (c & 0xF8) == 0xF0 ? 3
                                            : 4;
        if (extra == 4 || i + extra >= text.size() + (extra == 0 ? 1 : 0))
            return false;
        uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k)
        {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        static const uint32_t kLowest[] = {0, 0x80, 0x800, 0x10000};
        if (code < kLowest[extra] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
            return false;
        i += extra + 1;
    }
    return true;
}
} // namespace

EngineString GetBundlePath()
{
    UtilityState& state = State();
    if (state.bundlePath.empty())
        state.bundlePath = Bundle::Main().GetBundlePath().c_str();
    return state.bundlePath;
}

EngineString GetSearchPathDirectory(int directoryCode)
{
    const std::string& home = HostHomeDirectory();
    if (home.empty())
        return EngineString();
    switch (directoryCode)
    {
    case 9:
        return AppendPathName(home.c_str(), "Documents");
    case 5:
        return AppendPathName(home.c_str(), "Library");
    case 13:
        return AppendPathName(home.c_str(), "Library/Caches");
    default:
        return EngineString();
    }
}

const char* GetLaunchStoryboardName()
{
    UtilityState& state = State();
    if (!state.storyboardLooked)
    {
        state.storyboardLooked = true;
        const std::string* name = Bundle::Main().GetInfoString("UILaunchStoryboardName");
        // Kept for the process, like the platform's copy.
        state.storyboardName = name != nullptr ? ::strdup(name->c_str()) : nullptr;
    }
    return state.storyboardName;
}

int ReachabilityFromFlags(bool available, uint32_t flags)
{
    const uint32_t kReachable = 2u;
    const uint32_t kConnectionRequired = 4u;
    const uint32_t kCellular = 0x40000u;
    if (!available || (flags & kReachable) == 0)
        return 0;
    if ((flags & kCellular) != 0)
        return 1;
    if ((flags & kConnectionRequired) != 0)
        return 0;
    return 2;
}

int GetInternetReachability()
{
    if (int reachability = GetHostReachability(); reachability >= 0)
        return reachability;
    const std::optional<uint32_t>& flags = GetDeviceProfile().reachabilityFlags;
    return ReachabilityFromFlags(flags.has_value(), flags.value_or(0));
}

int CompareVersionNumbers(const char* a, const char* b)
{
    const char* left = a != nullptr ? a : "";
    const char* right = b != nullptr ? b : "";
    while (*left != '\0' || *right != '\0')
    {
        long x = NextVersionNumber(left);
        long y = NextVersionNumber(right);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool IsOSVersionInRange(const char* lowest, const char* limit)
{
    const char* version = KavraSystemVersion();
    if (version == nullptr)
        version = "";
    return CompareVersionNumbers(version, lowest) >= 0 && CompareVersionNumbers(version, limit) < 0;
}

bool IsScreenSleepAllowed()
{
    return !IsIdleTimerDisabled();
}

void SetScreenSleepAllowed(bool allowed)
{
    SetIdleTimerDisabled(!allowed);
}

const char* GetDeviceUniqueIdentifier()
{
    return KavraDeviceUniqueIdentifier();
}

const char* GetDeviceName()
{
    return KavraDeviceName();
}

const char* GetOSName()
{
    return KavraSystemName();
}

const char* GetOSVersion()
{
    return KavraSystemVersion();
}

const char* GetDeviceModelText()
{
    return KavraDeviceModel();
}

int GetDeviceGeneration()
{
    return KavraDeviceGeneration();
}

const char* const* GetSystemFontDirectories()
{
    static const char* const kNone[] = {nullptr};
    const KavraShellCallbacks& shell = KavraGetShellCallbacks();
    return shell.fontDirectories != nullptr ? shell.fontDirectories() : kNone;
}

const char* const* GetFallbackFontNames()
{
    static const char* const kNone[] = {nullptr};
    const KavraShellCallbacks& shell = KavraGetShellCallbacks();
    return shell.fallbackFontNames != nullptr ? shell.fallbackFontNames() : kNone;
}

EngineString StringFromNSString(const std::string* text)
{
    if (text == nullptr || !IsValidUtf8(*text))
        return EngineString();
    return EngineString(text->c_str());
}

std::string NSStringFromUTF8(const char* text)
{
    if (text == nullptr)
        return std::string();
    std::string made(text);
    return IsValidUtf8(made) ? made : std::string();
}

std::string NSStringFromString(const EngineString& text)
{
    return NSStringFromUTF8(text.c_str());
}

bool InitGLESPlatform(int* outWidth, int* outHeight)
{
    UtilityState& state = State();
    const KavraShellCallbacks& shell = KavraGetShellCallbacks();
    state.mainContext = shell.getMainEAGLContext != nullptr ? shell.getMainEAGLContext() : nullptr;
    int width = 0;
    int height = 0;
    if (shell.initMainDisplayRendering != nullptr)
        shell.initMainDisplayRendering(&width, &height);
    if (outWidth != nullptr)
        *outWidth = width;
    if (outHeight != nullptr)
        *outHeight = height;
    MakeMainDisplayContextCurrent();
    // The render manager's window rectangle follows once the rendering pipeline exists.
    return state.mainContext != nullptr;
}

void MakeMainDisplayContextCurrent()
{
    UtilityState& state = State();
    const KavraShellCallbacks& shell = KavraGetShellCallbacks();
    // The display may not have its context yet at the first ask; a second ask is the last.
    for (int attempt = 0; attempt < 2 && state.mainDisplayContext == nullptr; ++attempt)
        state.mainDisplayContext =
            shell.getMainDisplayEAGLContext != nullptr ? shell.getMainDisplayEAGLContext() : nullptr;
    state.currentContext = state.mainDisplayContext;
    if (shell.setCurrentEAGLContext != nullptr)
        shell.setCurrentEAGLContext(state.mainDisplayContext);
}

void ClearCurrentGLESContext()
{
    State().currentContext = nullptr;
    const KavraShellCallbacks& shell = KavraGetShellCallbacks();
    if (shell.setCurrentEAGLContext != nullptr)
        shell.setCurrentEAGLContext(nullptr);
}

bool GLESPlatformAnswerTrue()
{
    return true;
}

bool GLESPlatformClearFlag(uint8_t* flag)
{
    if (flag != nullptr)
        *flag = 0;
    return true;
}

void GLESPlatformTeardownHook() {}

void* GetRememberedMainEAGLContext()
{
    return State().mainContext;
}

void* GetCurrentGLESContext()
{
    return State().currentContext;
}

void ResetPlatformUtilities()
{
    UtilityState& state = State();
    std::free(state.storyboardName);
    // Moved out first, so that the released buffers are freed now and not kept as capacity.
    UtilityState released = std::move(state);
    state = UtilityState();
    ClearPendingNotifications();
    GetMessageQueue().Clear();
}

void PlatformDataLoadHook() {}

void PlatformResumeHook() {}
