#pragma once

// What the host pretends the device is (--device): the built-in profiles or a "key = value" file.
//
//   key               value                                   default (iphone6)
//   base              a built-in profile to start from        iphone6
//   model             hardware model text                     iPhone7,2
//   system-name       OS name                                 iPhone OS
//   system-version    dotted version                          9.0
//   device-name       the user's name for the device          iPhone
//   vendor-uuid       vendor identifier; "none": not offered  (empty: a random one kept under HOME)
//   idiom             phone | pad                             phone
//   screen-points     WIDTHxHEIGHT in points                  375x667
//   scale             points to pixels                        2
//   gyroscope, accelerometer    yes | no                      yes
//   touch             yes | no: a touch screen (no: scripts   yes
//                     are told touch is unsupported and read
//                     the pointer as the mouse)
//   reachability      none | wifi | cellular | unavailable | a flag number   wifi
//
// A key with an empty value makes the text missing (the platform answers null). '#' starts a comment.

#include <cstdint>
#include <optional>
#include <string>

// Default-constructed: the iphone6 profile.
struct DeviceProfile
{
    std::optional<std::string> model = "iPhone7,2";
    std::optional<std::string> systemName = "iPhone OS";
    std::optional<std::string> systemVersion = "9.0";
    std::optional<std::string> deviceName = "iPhone";
    // Empty: a random identifier kept under HOME; nullopt: the system offers no vendor identifier.
    std::optional<std::string> vendorUUID = std::string();
    std::string idiom = "phone";
    int screenWidthPoints = 375;
    int screenHeightPoints = 667;
    float scale = 2.0f;
    bool gyroscope = true;
    bool accelerometer = true;
    // Whether the device has a touch screen, as scripts' touch-support query answers it.
    bool touchSupported = true;
    // The default route's reachability flags (2 reachable, 4 connection required, 0x40000 cellular);
    // absent: the query fails.
    std::optional<uint32_t> reachabilityFlags = 2u;

    // Pixels: points times scale, truncated.
    int GetScreenWidthPixels() const { return int(float(screenWidthPoints) * scale); }
    int GetScreenHeightPixels() const { return int(float(screenHeightPoints) * scale); }
};

// "iphone6" (the default), "iphone6plus", "iphone5s", "ipad-air2", "legacy-7"; false for other names.
bool GetBuiltinDeviceProfile(const std::string& name, DeviceProfile& profile);

// A built-in name, else a profile file. False with a message naming the file and line (or the name).
bool LoadDeviceProfile(const std::string& nameOrFile, DeviceProfile& profile, std::string& error);
bool ParseDeviceProfileText(const std::string& text, const std::string& sourceName, DeviceProfile& profile,
                            std::string& error);

// The profile of this run; the default until set.
const DeviceProfile& GetDeviceProfile();
void SetDeviceProfile(const DeviceProfile& profile);
