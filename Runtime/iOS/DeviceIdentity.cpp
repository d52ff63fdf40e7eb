/*
 * Answers questions about the device's identity, names, model generation, pixel density and
 * default rendering size. The answers come from the device profile, are looked up on first use and
 * are then kept in one process-wide cache, whose strings back the returned pointers. The model
 * name leads to a generation number, which in turn selects the density and the scaling of the
 * rendering size. The unique identifier depends on the system version, and a random one is stored
 * under the home directory when the profile gives none to use.
 */
#include "Runtime/iOS/DeviceIdentity.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "Platform/Host/DeviceProfile.h"
#include "Platform/Host/HostEnvironment.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/iOS/KavraEngineInterface.h"
#include "Runtime/iOS/PlatformUtilities.h"

namespace
{
// The looked flags separate "not asked yet" from "asked, but the profile has no value", which an
// empty optional alone could not tell.
struct IdentityCache
{
    std::optional<std::string> identifier;
    bool vendorLooked = false;
    std::optional<std::string> vendor;
    bool namesLooked = false;
    std::optional<std::string> deviceName;
    std::optional<std::string> systemName;
    std::optional<std::string> systemVersion;
    std::optional<std::string> model;
    // 0 stands for not computed. An unknown model also yields 0, so it is worked out again on each
    // call; the same goes for a negative dpi.
    int generation = 0;
    float dpi = -1.0f;
};

IdentityCache& Cache()
{
    static IdentityCache s_Cache;
    return s_Cache;
}

const char* TextOf(const std::optional<std::string>& text)
{
    return text ? text->c_str() : nullptr;
}

void LookUpNames()
{
    IdentityCache& cache = Cache();
    if (cache.namesLooked)
        return;
    // Set before reading, so the profile is consulted once even if every name is absent. A later
    // change of profile shows only after ResetDeviceIdentityCache.
    cache.namesLooked = true;
    const DeviceProfile& profile = GetDeviceProfile();
    cache.deviceName = profile.deviceName;
    cache.systemName = profile.systemName;
    cache.systemVersion = profile.systemVersion;
    cache.model = profile.model;
}

bool IsValidUUID(const std::string& text)
{
    // Accepts only the 8-4-4-4-12 form, 32 digits and 4 dashes, with upper-case hex digits. A
    // lower-case "a" makes the whole text invalid.
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        char c = text[i];
        if (dash != (c == '-') || (!dash && !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))))
            return false;
    }
    return true;
}

// A random identifier made once per HOME and kept there, so that it stays the same between runs.
std::optional<std::string> StoredRandomIdentifier()
{
    const std::string& home = HostHomeDirectory();
    // Without a home directory the path stays empty, nothing is read or written, and the
    // identifier lasts only as long as the cache.
    std::string file = home.empty() ? std::string() : home + "/Library/vendor-identifier";
    if (!file.empty())
    {
        std::ifstream in(file);
        std::string stored;
        if (std::getline(in, stored) && IsValidUUID(stored))
            return stored;
    }
    std::random_device device;
    std::uniform_int_distribution<int> nibble(0, 15);
    static const char kHex[] = "0123456789ABCDEF";
    // Starting with 36 dashes leaves the four separators in place; the loop overwrites the other
    // 32 positions.
    std::string made(36, '-');
    for (size_t i = 0; i < made.size(); ++i)
        if (i != 8 && i != 13 && i != 18 && i != 23)
            made[i] = kHex[nibble(device)];
    made[14] = '4';                            // version 4: random
    // 8 plus a value from 0 to 3 gives one of 8, 9, A or B.
    made[19] = kHex[8 + (nibble(device) & 3)]; // the variant bits 10
    if (!file.empty())
    {
        std::ofstream out(file, std::ios::trunc);
        out << made << "\n";
        if (!out)
            ErrorFormat("The device identifier could not be kept in %s", file.c_str());
    }
    return made;
}

std::optional<std::string> ProfileVendorIdentifier()
{
    // An absent value means the device has no vendor identifier and stays absent. A value that is
    // present but empty asks for the stored random one.
    const std::optional<std::string>& vendor = GetDeviceProfile().vendorUUID;
    if (!vendor)
        return std::nullopt;
    if (!vendor->empty())
        return *vendor;
    return StoredRandomIdentifier();
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

int NumberAfter(const char* text, const char* prefix)
{
    // The caller must have matched the prefix already, since its length is skipped unseen. atoi
    // stops at the first character that is not a digit.
    return std::atoi(text + std::strlen(prefix));
}
} // namespace

int DeviceGenerationFromModel(const char* model)
{
    // Exact models are tested first and the family fallbacks last; a new model must go above
    // those, or it would end as 10001 to 10003.
    if (model == nullptr)
        return 0;
    if (std::strcmp(model, "iPhone2,1") == 0)
        return 3;
    if (StartsWith(model, "iPhone3,"))
        return 8;
    if (StartsWith(model, "iPhone4,"))
        return 11;
    // "iPhone5,1" gives 1 and so 13, while "iPhone5,3" gives 3 and so 17.
    if (StartsWith(model, "iPhone5,"))
        return NumberAfter(model, "iPhone5,") > 2 ? 17 : 13;
    if (StartsWith(model, "iPhone6,"))
        return 18;
    if (StartsWith(model, "iPhone7,2"))
        return 21;
    if (StartsWith(model, "iPhone7,1"))
        return 22;
    if (StartsWith(model, "iPhone8,1"))
        return 25;
    if (StartsWith(model, "iPhone8,2"))
        return 26;
    if (std::strcmp(model, "iPod1,1") == 0)
        return 4;
    if (std::strcmp(model, "iPod2,1") == 0)
        return 5;
    if (std::strcmp(model, "iPod3,1") == 0)
        return 6;
    if (std::strcmp(model, "iPod4,1") == 0)
        return 9;
    if (StartsWith(model, "iPod5,"))
        return 14;
    if (std::strcmp(model, "iPad1,1") == 0)
        return 7;
    if (StartsWith(model, "iPad2,"))
        return NumberAfter(model, "iPad2,") > 4 ? 15 : 10;
    if (StartsWith(model, "iPad3,"))
        return NumberAfter(model, "iPad3,") > 3 ? 16 : 12;
    if (StartsWith(model, "iPad4,"))
    {
        int n = NumberAfter(model, "iPad4,");
        // "iPad4,2" gives 19, "iPad4,5" gives 20 and "iPad4,8" gives 23.
        return n >= 7 ? 23 : n >= 4 ? 20 : 19;
    }
    if (StartsWith(model, "iPad5,") && NumberAfter(model, "iPad5,") >= 3)
        return 24;
    if (StartsWith(model, "iPad6,"))
    {
        // Other numbers, such as "iPad6,11", fall through to the general iPad value 10002.
        int n = NumberAfter(model, "iPad6,");
        if (n == 7 || n == 8)
            return 27;
        if (n == 3 || n == 4)
            return 28;
    }
    if (StartsWith(model, "iPhone"))
        return 10001;
    if (StartsWith(model, "iPad"))
        return 10002;
    if (StartsWith(model, "iPod"))
        return 10003;
    return 0;
}

float DeviceDPIForGeneration(int generation)
{
    switch (generation)
    {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 15:
        return 163.0f;
    case 7:
    case 10:
        return 132.0f;
    case 12:
    case 16:
    case 19:
    case 24:
    case 27:
    case 10002:
        return 264.0f;
    case 22:
    case 26:
        return 401.0f;
    case 10001:
    case 10003:
        return 326.0f;
    default:
        // Covers the known generations not listed above, for example 8 or 25. Anything else,
        // including 0 for an unknown model, has no density and gives -1.
        return generation >= 1 && generation <= 28 ? 326.0f : -1.0f;
    }
}

void DefaultRenderingSizeFor(int targetResolution, int generation, int screenWidth, int screenHeight,
                             int* width, int* height)
{
    int w = screenWidth;
    int h = screenHeight;
    float factor = 1.0f;
    switch (targetResolution)
    {
    case 3:
        // Generation 8 with a 640 x 960 screen gives 384 x 576; a generation other than 7 or 8
        // takes three quarters.
        factor = generation == 8 ? 0.6f : generation == 7 ? 0.5f : 0.75f;
        break;
    case 4:
        factor = generation == 8 ? 0.8f : generation == 7 ? 0.75f : 1.0f;
        break;
    case 5:
        w = 320;
        h = 480;
        break;
    case 6:
        w = 640;
        h = 960;
        break;
    case 7:
        w = 768;
        h = 1024;
        break;
    default:
        break;
    }
    // The fixed sizes must not be scaled. Truncation shows on odd products: 750 x 1334 at 0.75
    // becomes 562 x 1000.
    if (targetResolution == 3 || targetResolution == 4)
    {
        // Single-precision products, truncated.
        w = int(float(screenWidth) * factor);
        h = int(float(screenHeight) * factor);
    }
    // Either pointer may be null if the caller wants one dimension only.
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
}

const char* KavraDeviceUniqueIdentifier()
{
    IdentityCache& cache = Cache();
    if (!cache.identifier)
    {
        const char* version = KavraSystemVersion();
        if (version != nullptr && CompareVersionNumbers(version, "7.0") >= 0)
        {
            const char* vendor = KavraVendorIdentifier();
            // A missing vendor identifier is cached as an empty text, so this function never
            // returns null, unlike KavraVendorIdentifier.
            cache.identifier = vendor != nullptr ? vendor : "";
        }
        else
        {
            // Below 7.0 the identifier was a digest of a network hardware address, which would tie it to
            // this machine's interface; the profile's vendor identifier (or the kept random one) serves.
            const std::optional<std::string>& vendor = GetDeviceProfile().vendorUUID;
            // The dereference is sound because StoredRandomIdentifier returns a value on every
            // path, even when the file cannot be written.
            cache.identifier = vendor && !vendor->empty() ? *vendor : *StoredRandomIdentifier();
        }
    }
    return cache.identifier->c_str();
}

const char* KavraVendorIdentifier()
{
    IdentityCache& cache = Cache();
    if (!cache.vendorLooked)
    {
        // Remembers an absent identifier too, so the file is not visited again on later calls.
        cache.vendorLooked = true;
        cache.vendor = ProfileVendorIdentifier();
    }
    return TextOf(cache.vendor);
}

const char* KavraDeviceName()
{
    LookUpNames();
    return TextOf(Cache().deviceName);
}

const char* KavraSystemName()
{
    LookUpNames();
    return TextOf(Cache().systemName);
}

const char* KavraSystemVersion()
{
    LookUpNames();
    return TextOf(Cache().systemVersion);
}

const char* KavraDeviceModel()
{
    LookUpNames();
    return TextOf(Cache().model);
}

int KavraDeviceGeneration()
{
    IdentityCache& cache = Cache();
    if (cache.generation == 0)
        cache.generation = DeviceGenerationFromModel(KavraDeviceModel());
    return cache.generation;
}

float KavraDeviceDPI()
{
    IdentityCache& cache = Cache();
    if (cache.dpi < 0.0f)
        cache.dpi = DeviceDPIForGeneration(KavraDeviceGeneration());
    return cache.dpi;
}

void KavraGetDefaultRenderingSize(int* width, int* height)
{
    int screenWidth = 0;
    int screenHeight = 0;
    KavraGetScreenSize(&screenWidth, &screenHeight);
    // Only the generation is cached; screen size and resolution setting are read on each call, so
    // the result follows their changes.
    DefaultRenderingSizeFor(KavraGetTargetResolutionSetting(), KavraDeviceGeneration(), screenWidth,
                            screenHeight, width, height);
}

void ResetDeviceIdentityCache()
{
    // A moved-from optional still counts as holding a value, so the fresh cache assigned next is
    // what really clears it. Pointers handed out earlier must not be used after this call.
    IdentityCache released = std::move(Cache());
    Cache() = IdentityCache();
}
