/*
 * Builds the description of the device the host poses as and holds the one in force.
 * LoadDeviceProfile takes a built-in name or reads a file, whose text ParseDeviceProfileText
 * applies line by line through ApplyKey on top of the iphone6 profile. Loading fills only the
 * caller's profile; it takes effect for GetDeviceProfile once it is passed to SetDeviceProfile.
 */
#include "Platform/Host/DeviceProfile.h"
#include "Platform/Host/HostText.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
// Fields not assigned here, such as the sensor flags and the reachability, keep the defaults of
// DeviceProfile.
DeviceProfile MakeProfile(const char* model, const char* version, const char* name, const char* idiom,
                          int width, int height, float scale)
{
    DeviceProfile profile;
    profile.model = model;
    profile.systemName = "iPhone OS";
    profile.systemVersion = version;
    profile.deviceName = name;
    profile.vendorUUID = std::string();
    profile.idiom = idiom;
    profile.screenWidthPoints = width;
    profile.screenHeightPoints = height;
    profile.scale = scale;
    return profile;
}

// Constructed on first use, so a read before any SetDeviceProfile sees a default-constructed
// profile.
DeviceProfile& CurrentProfile()
{
    static DeviceProfile s_Profile;
    return s_Profile;
}

// Base 0 lets strtol take decimal, 0x hexadecimal and leading-0 octal: "0x10" is 16 and "010" is
// 8. The end check refuses trailing text such as "2.5". value may be overwritten even when the
// result is false.
bool ParseInt(const std::string& text, long low, long high, long& value)
{
    if (text.empty())
        return false;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 0);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

bool ParseYesNo(const std::string& text, bool& value)
{
    if (text == "yes" || text == "no")
    {
        value = text == "yes";
        return true;
    }
    return false;
}

// One "key = value" pair applied to the profile; false with the reason.
bool ApplyKey(const std::string& key, const std::string& value, DeviceProfile& profile, std::string& reason)
{
    // An empty value removes the field, so "model =" leaves the device without a model. The
    // constant true lets the callers return the result directly.
    auto text = [&](std::optional<std::string>& field)
    {
        if (value.empty())
            field.reset();
        else
            field = value;
        return true;
    };
    // Replaces the whole profile, so base belongs before the other keys: "scale = 3" followed by
    // "base = ipad-air2" ends with scale 2.
    if (key == "base")
    {
        if (!GetBuiltinDeviceProfile(value, profile))
            return reason = "unknown base profile \"" + value + "\"", false;
        return true;
    }
    if (key == "model")
        return text(profile.model);
    if (key == "system-name")
        return text(profile.systemName);
    if (key == "system-version")
        return text(profile.systemVersion);
    if (key == "device-name")
        return text(profile.deviceName);
    // Here the word none removes the field, while an empty value is stored as it is, unlike the
    // text keys above.
    if (key == "vendor-uuid")
    {
        if (value == "none")
            profile.vendorUUID.reset();
        else
            profile.vendorUUID = value;
        return true;
    }
    if (key == "idiom")
    {
        if (value != "phone" && value != "pad")
            return reason = "idiom must be phone or pad", false;
        profile.idiom = value;
        return true;
    }
    if (key == "screen-points")
    {
        // Splits at the first x: "375x667" gives 375 and 667. A hexadecimal width cannot be
        // written, since "0x177x667" splits after the 0, which is out of range.
        size_t x = value.find('x');
        long width = 0, height = 0;
        if (x == std::string::npos || !ParseInt(value.substr(0, x), 1, 16384, width) ||
            !ParseInt(value.substr(x + 1), 1, 16384, height))
            return reason = "screen-points must be WIDTHxHEIGHT, each 1 to 16384", false;
        // Stored only after both numbers have passed, so a bad height does not leave a new width
        // behind.
        profile.screenWidthPoints = int(width);
        profile.screenHeightPoints = int(height);
        return true;
    }
    if (key == "scale")
    {
        long scale = 0;
        if (!ParseInt(value, 1, 4, scale))
            return reason = "scale must be 1 to 4", false;
        profile.scale = float(scale);
        return true;
    }
    if (key == "gyroscope" || key == "accelerometer" || key == "touch")
    {
        bool& flag = key == "gyroscope" ? profile.gyroscope
                     : key == "accelerometer" ? profile.accelerometer
                                              : profile.touchSupported;
        if (!ParseYesNo(value, flag))
            return reason = key + " must be yes or no", false;
        return true;
    }
    if (key == "reachability")
    {
        // "none" stores flags of zero, whereas "unavailable" leaves no flags at all. A number is
        // tried after the words, so "0x2" gives the same result as "wifi".
        long flags = 0;
        if (value == "none")
            profile.reachabilityFlags = 0u;
        else if (value == "wifi")
            profile.reachabilityFlags = 2u;
        else if (value == "cellular")
            profile.reachabilityFlags = 0x40002u;
        else if (value == "unavailable")
            profile.reachabilityFlags.reset();
        else if (ParseInt(value, 0, 0xFFFFFFFFL, flags))
            profile.reachabilityFlags = uint32_t(flags);
        else
            return reason = "reachability must be none, wifi, cellular, unavailable or a flag number", false;
        return true;
    }
    reason = "unknown key \"" + key + "\"";
    return false;
}
} // namespace

// An unknown name leaves profile untouched; LoadDeviceProfile relies on the false result to go on
// to the file.
bool GetBuiltinDeviceProfile(const std::string& name, DeviceProfile& profile)
{
    if (name == "iphone6")
        profile = MakeProfile("iPhone7,2", "9.0", "iPhone", "phone", 375, 667, 2.0f);
    else if (name == "iphone6plus")
        profile = MakeProfile("iPhone7,1", "9.0", "iPhone", "phone", 414, 736, 3.0f);
    else if (name == "iphone5s")
        profile = MakeProfile("iPhone6,1", "8.1", "iPhone", "phone", 320, 568, 2.0f);
    else if (name == "ipad-air2")
        profile = MakeProfile("iPad5,3", "9.0", "iPad", "pad", 768, 1024, 2.0f);
    else if (name == "legacy-7")
        profile = MakeProfile("iPhone5,2", "7.1", "iPhone", "phone", 320, 568, 2.0f);
    else
        return false;
    return true;
}

// A file need only state its differences from iphone6. On failure profile keeps the lines applied
// before the bad one, so use it only when the result is true.
bool ParseDeviceProfileText(const std::string& text, const std::string& sourceName, DeviceProfile& profile,
                            std::string& error)
{
    GetBuiltinDeviceProfile("iphone6", profile);
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        // Blank and comment lines count too, so the number in an error matches the file.
        ++number;
        // A # starts a comment anywhere in the line, so no value can contain one.
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        line = TrimSpaces(line);
        if (line.empty())
            continue;
        // The first = separates key and value; later ones stay part of the value.
        size_t equals = line.find('=');
        std::string reason;
        bool applied =
            equals != std::string::npos && ApplyKey(TrimSpaces(line.substr(0, equals)),
                                                    TrimSpaces(line.substr(equals + 1)), profile, reason);
        // ApplyKey gives a reason for each refusal, so an empty one means the line had no =.
        if (!applied && reason.empty())
            reason = "\"key = value\" expected";
        if (!applied)
        {
            error = "device profile " + sourceName + ":" + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    return true;
}

// Built-in names win over files: a file called iphone6 in the working directory needs a path such
// as "./iphone6".
bool LoadDeviceProfile(const std::string& nameOrFile, DeviceProfile& profile, std::string& error)
{
    if (GetBuiltinDeviceProfile(nameOrFile, profile))
        return true;
    std::ifstream in(nameOrFile, std::ios::binary);
    if (!in)
    {
        error = "--device " + nameOrFile +
                ": neither a built-in profile (iphone6, iphone6plus, iphone5s, "
                "ipad-air2, legacy-7) nor a readable file";
        return false;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    return ParseDeviceProfileText(contents.str(), nameOrFile, profile, error);
}

// The reference is to the single shared profile, so one kept by a caller shows the new values
// after SetDeviceProfile.
const DeviceProfile& GetDeviceProfile()
{
    return CurrentProfile();
}

void SetDeviceProfile(const DeviceProfile& profile)
{
    CurrentProfile() = profile;
}
