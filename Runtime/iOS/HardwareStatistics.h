#pragma once

// The hardware-statistics report: once per installation, when graphics start, one form-encoded POST that
// describes the device to the statistics endpoint (the host's --hwstats-url). Off unless an endpoint is
// set; only an https endpoint, or http to this machine, is ever sent to. The preference "StatsDone"
// ("yes") marks a report as attempted, before its request exists, so a failed report is not tried again.
// Main thread.

#include <cstdint>
#include <string>

#include "Runtime/Foundation/Containers/EngineString.h"

class WWW;

// The device's description, in the order of the report's fields.
struct HardwareStatisticsValues
{
    EngineString os;
    EngineString cpu;
    EngineString gfxName;
    EngineString gfxVendor;
    // Already shortened (ShortenGraphicsVersion).
    EngineString gfxVersion;
    EngineString gfxDriver;
    int cpuCount = 0;
    int ram = 0;
    int vram = 0;
    EngineString screen;
    int platform = 0;
    int32_t flags = 0;
    EngineString appId;
    EngineString uuid;
    EngineString model;
    EngineString engineVersion;
    EngineString build;
};

// The version text without the driver text and the character before it, when the driver text occurs at
// position 2 or later; otherwise unchanged.
EngineString ShortenGraphicsVersion(const EngineString& version, const EngineString& driver);
// Bits 6, 7, 11, 30 and 31 always; 24 with depth textures, 25 with shadow samplers; with build settings
// 2 in bits 0-1 for a debug build (else 1) and bit 3 without dynamic batching.
int32_t HardwareStatisticsFlags(bool haveBuildSettings, bool isDebugBuild, bool enableDynamicBatching,
                                bool depthTextures, bool shadowSamplers);
// What the running engine reports: system information, graphics capabilities, screen, device identity,
// player and build settings.
HardwareStatisticsValues GatherHardwareStatisticsValues();
// MD5 of salt, uuid, os, cpu, gfxname, gfxvendor and gfxversion (unescaped), as 32 lowercase hex digits.
EngineString HardwareStatisticsHash(const EngineString& salt, const HardwareStatisticsValues& values);
// The 18 fields joined with "&"; numbers signed decimal, every text escaped.
EngineString BuildHardwareStatisticsBody(const HardwareStatisticsValues& values, const EngineString& salt);
// A space becomes "+"; bytes below 0x20 or above 0x7E and the reserved @ & ; : < > = ? " ' / \ ! # % +
// become "%" and two lowercase hex digits; every other byte is copied.
EngineString EscapeReportValue(const EngineString& text);
// An https URL, or an http URL whose host is this machine; no user information.
bool IsAllowedStatisticsEndpoint(const std::string& url);

// Sends the report when the run is interactive, the player settings enable it, "StatsDone" is not set and
// an endpoint is set (an endpoint that is not allowed is refused with one log line, "StatsDone"
// untouched). The request, retained once for the caller, goes into `request`; it stays as it was when
// nothing is sent.
void SendHardwareStatistics(WWW*& request);
