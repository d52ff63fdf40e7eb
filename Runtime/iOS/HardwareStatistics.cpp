#include "Runtime/iOS/HardwareStatistics.h"

#include <strings.h>

#include <cmath>
#include <cstring>

#include "Platform/Host/HostEnvironment.h"
#include "Platform/Host/NetAccess.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Foundation/Utilities/CommandLine.h"
#include "Runtime/Foundation/Utilities/PreferenceYesNo.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Resources/ResourceManager.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Web/WWW.h"
#include "Runtime/iOS/PlatformUtilities.h"
#include "Runtime/iOS/ScreenManager.h"
#include "Runtime/iOS/SystemInformation.h"

namespace
{
constexpr const char* kStatsDoneKey = "StatsDone";
constexpr const char* kReportEngineVersion = "4.7.2f1";
constexpr const char* kReservedCharacters = "@&;:<>=?\"'/\\!#%+";

EngineString Text(const char* text)
{
    return text != nullptr ? EngineString(text) : EngineString();
}

// The video memory's megabytes as an integer, toward zero; NaN and values beyond the range give 0 or
// the nearest bound.
int TruncatedMegabytes(float megabytes)
{
    if (!(megabytes == megabytes))
        return 0;
    if (megabytes >= 2147483647.0f)
        return 2147483647;
    if (megabytes <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(megabytes);
}
} // namespace

EngineString ShortenGraphicsVersion(const EngineString& version, const EngineString& driver)
{
    const size_t at = version.find(driver.c_str());
    if (driver.empty() || at == EngineString::npos || at < 2)
        return version;
    EngineString shortened(version.c_str(), at - 1);
    shortened += version.c_str() + at + driver.size();
    return shortened;
}

int32_t HardwareStatisticsFlags(bool haveBuildSettings, bool isDebugBuild, bool enableDynamicBatching,
                                bool depthTextures, bool shadowSamplers)
{
    uint32_t flags = (1u << 6) | (1u << 7) | (1u << 11) | (1u << 30) | (1u << 31);
    if (haveBuildSettings)
    {
        flags |= isDebugBuild ? 2u : 1u;
        if (!enableDynamicBatching)
            flags |= 1u << 3;
    }
    if (depthTextures)
        flags |= 1u << 24;
    if (shadowSamplers)
        flags |= 1u << 25;
    return static_cast<int32_t>(flags);
}

HardwareStatisticsValues GatherHardwareStatisticsValues()
{
    HardwareStatisticsValues values;
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    values.os = GetOperatingSystemText();
    values.cpu = GetProcessorTypeText();
    values.gfxName = caps.rendererString.c_str();
    values.gfxVendor = caps.vendorString.c_str();
    values.gfxDriver = caps.driverVersionString.c_str();
    values.gfxVersion = ShortenGraphicsVersion(EngineString(caps.versionString.c_str()), values.gfxDriver);
    values.cpuCount = GetProcessorCount();
    values.ram = GetPhysicalMemoryMB();
    values.vram = TruncatedMegabytes(caps.videoMemoryMB);
    const ScreenManager* screen = GetScreenManagerPtr();
    values.screen = FormatString("%u x %u", screen != nullptr ? unsigned(screen->ScreenWidth()) : 0u,
                                 screen != nullptr ? unsigned(screen->ScreenHeight()) : 0u);
    values.uuid = Text(GetDeviceUniqueIdentifier());
    values.model = Text(GetDeviceModelText());
    values.platform = GetRuntimePlatform();
    const PlayerSettings* player = GetPlayerSettingsPtr();
    values.appId = player != nullptr ? EngineString(player->GetBundleIdentifier().c_str()) : EngineString();
    values.engineVersion = kReportEngineVersion;
    const BuildSettings* build = GetBuildSettingsPtr();
    values.build = build != nullptr ? build->GetVersion() : EngineString("0.0.0");
    values.flags = HardwareStatisticsFlags(build != nullptr, build != nullptr && build->isDebugBuild,
                                           build != nullptr && build->enableDynamicBatching,
                                           caps.hasNativeDepthTexture, caps.hasNativeShadowMap);
    return values;
}

EngineString HardwareStatisticsHash(const EngineString& salt, const HardwareStatisticsValues& values)
{
    EngineString mixed = salt;
    for (const EngineString* part :
         {&values.uuid, &values.os, &values.cpu, &values.gfxName, &values.gfxVendor, &values.gfxVersion})
        mixed += *part;
    uint8_t digest[16];
    ComputeMD5(mixed.data(), mixed.size(), digest);
    return BytesToHexString(digest, sizeof(digest));
}

EngineString EscapeReportValue(const EngineString& text)
{
    static const char kHex[] = "0123456789abcdef";
    EngineString escaped;
    escaped.reserve(text.size());
    for (const char c : text)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte == ' ')
            escaped += '+';
        else if (byte < 0x20 || byte > 0x7E || std::strchr(kReservedCharacters, c) != nullptr)
        {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 15];
        }
        else
            escaped += c;
    }
    return escaped;
}

EngineString BuildHardwareStatisticsBody(const HardwareStatisticsValues& values, const EngineString& salt)
{
    // Every text is escaped, so that no value can add a field (the usual values are unchanged by it).
    EngineString body;
    auto text = [&body](const char* field, const EngineString& value)
    {
        body += field;
        body += EscapeReportValue(value);
    };
    auto number = [&body](const char* field, int value)
    {
        body += field;
        body += FormatString("%i", value);
    };
    text("os=", values.os);
    text("&cpu=", values.cpu);
    text("&gfxname=", values.gfxName);
    text("&gfxvendor=", values.gfxVendor);
    text("&gfxversion=", values.gfxVersion);
    text("&gfxdriver=", values.gfxDriver);
    number("&cpucount=", values.cpuCount);
    number("&ram=", values.ram);
    number("&vram=", values.vram);
    text("&screen=", values.screen);
    number("&platform=", values.platform);
    number("&flags=", values.flags);
    text("&hash=", HardwareStatisticsHash(salt, values));
    text("&appId=", values.appId);
    text("&uuid=", values.uuid);
    text("&model=", values.model);
    text("&kavra=", values.engineVersion);
    text("&build=", values.build);
    return body;
}

bool IsAllowedStatisticsEndpoint(const std::string& url)
{
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            return false;
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos)
        return false;
    const std::string scheme = url.substr(0, schemeEnd);
    const bool https = strcasecmp(scheme.c_str(), "https") == 0;
    if (!https && strcasecmp(scheme.c_str(), "http") != 0)
        return false;
    const size_t hostStart = schemeEnd + 3;
    const size_t authorityEnd = url.find_first_of("/?#", hostStart);
    const std::string authority = url.substr(
        hostStart, authorityEnd == std::string::npos ? std::string::npos : authorityEnd - hostStart);
    // User information could hide the host a reader takes for the real one.
    if (authority.empty() || authority.find('@') != std::string::npos)
        return false;
    if (https)
        return true;
    std::string host;
    if (authority[0] == '[')
    {
        const size_t close = authority.find(']');
        if (close == std::string::npos)
            return false;
        host = authority.substr(0, close + 1);
    }
    else
        host = authority.substr(0, authority.find(':'));
    return IsLoopbackHost(host);
}

void SendHardwareStatistics(WWW*& request)
{
    if (!IsInteractiveSession())
        return;
    const PlayerSettings* player = GetPlayerSettingsPtr();
    if (player == nullptr || !player->GetEnableHWStatistics())
        return;
    if (GetPreferenceYesNo(kStatsDoneKey, false))
        return;
    const HostOptions& options = GetHostEnvironment().options;
    // No endpoint: the report is off.
    if (options.hwstatsURL.empty())
        return;
    if (!IsAllowedStatisticsEndpoint(options.hwstatsURL))
    {
        WarningString("Hardware statistics are not sent: the endpoint must be an https URL, or http to this "
                      "machine");
        return;
    }

    SetPreferenceYesNo(kStatsDoneKey, true);
    PlayerPrefs::Sync();
    const EngineString body = BuildHardwareStatisticsBody(GatherHardwareStatisticsValues(),
                                                          EngineString(options.hwstatsSalt.c_str()));
    WWW::HeaderMap headers;
    headers.insert(
        std::make_pair(std::string("Content-Type"), std::string("application/x-www-form-urlencoded")));
    request = WWW::Create(options.hwstatsURL.c_str(), body.data(), int(body.size()), headers, false, 0, 0);
}
