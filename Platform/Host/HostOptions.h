#pragma once

// The host program's options. Engine arguments follow "--"; "-batchmode" and "-automated" (any case)
// are also taken before it and forwarded. Everything else starting with "-" is refused.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Host/NetAccess.h"

enum class HostRenderingAPI
{
    kAuto,      // what a Linux machine offers: OpenGL ES 3.0 and 2.0
    kGLES3,     // OpenGL ES 3.0 and 2.0
    kGLES2,     // OpenGL ES 2.0 only
    kMetalShim, // Metal as well, over the Metal layer of Platform/MetalShim
    kNone,      // no GPU: stand-in contexts and the null device
};

enum class HostClockMode
{
    kVirtual, // exactly 1/60 s per run-loop turn, as fast as the machine goes
    kReal,    // the system's monotonic clock; turns paced at 60 per second
};

// Whether the application may use the cameras (the platform's authorisation status for video).
enum class HostCameraAccess
{
    kNotDetermined,
    kRestricted,
    kDenied,
    kGranted,
};

// Where the audio kit's mix goes.
enum class HostAudioMode
{
    kAuto,   // the sound device with --clock real (no sound when none opens); the capture output, mixed
             // on the virtual clock, with --clock virtual (a run is deterministic)
    kDevice, // the sound device whatever the clock
    kNull,   // mixed in real time into nothing
};

// What the gameplay-video recording kit answers (--video-share).
enum class HostVideoShare
{
    kAvailable,   // supported and ready
    kUnsupported, // the device cannot record
    kNotReady,    // supported, but never ready
};

constexpr const char* kDefaultHardwareStatisticsSalt = "KavraHardwareReportSalt-2015";
constexpr size_t kHardwareStatisticsSaltLength = 28;

struct HostOptions
{
    // The application bundle (holds "Data" and "Info.plist"); empty: the program's folder.
    std::string bundle;
    // HOME; empty: a new temporary folder, removed at the end.
    std::string home;
    // A built-in profile name or a profile file.
    std::string device = "iphone6";
    HostRenderingAPI api = HostRenderingAPI::kAuto;
    HostClockMode clock = HostClockMode::kVirtual;
    // [Limit: -1 (none) or 0 to 2147483647] Turns or frames, after which the application terminates.
    int64_t ticks = -1;
    int64_t frames = -1;
    std::string script;
    // Presented frames of the main display are read back before they are shown and written as
    // "frame_%06d.png" (--capture): every captureEvery-th frame (at least 1), into captureDir (relative to
    // the working folder).
    bool capture = false;
    std::string captureDir = "captures";
    int captureEvery = 1;
    // The preference store's folder; empty: HOME/Library/Preferences.
    std::string preferencesFolder;
    // Writes "global-metadata.dat" of this program's registrations there and ends.
    std::string metadataFolder;
    // Which hosts web requests may reach; also what the reachability answer starts from.
    HostNetAccess net = HostNetAccess::kLoopback;
    HostAudioMode audio = HostAudioMode::kAuto;
    // Every block the audio kit mixes is written there as a float32 stereo 48 kHz WAV file.
    std::string audioWav;
    // Hands http, https and mailto URLs that scripts open to "xdg-open"; otherwise they are only printed.
    bool openURLs = false;
    // The folders the system's font files are listed from (--font-dir, repeatable); none given:
    // "/usr/share/fonts", "/usr/local/share/fonts" and the user's ($XDG_DATA_HOME/fonts, else
    // $HOME/.local/share/fonts).
    std::vector<std::string> fontDirectories;
    // The cameras (--camera): empty, the back and front cameras with the synthetic picture; "none", no
    // camera; else a folder whose PNG files, in name order, are the cameras' frames.
    std::string camera;
    HostCameraAccess cameraAccess = HostCameraAccess::kGranted;
    // A desktop window shows the frames and takes mouse, keyboard and gamepads as the phone's input
    // (--window [WxH]); the size in window pixels, 0 x 0: the device's screen in points.
    bool window = false;
    int windowWidth = 0;
    int windowHeight = 0;
    // Seconds since 1970 at the virtual clock's start (--epoch): the wall clock is epoch + the clock's
    // seconds on the virtual clock, the system's time on the real one. [Limit: 0 to 1e11]
    double epoch = 1.7e9;
    // The script random generator's seed on the virtual clock (--seed), so that a run draws the same
    // numbers every time; the real clock keeps the load-time seed from the system's time.
    // [Limit: 0 to 4294967295]
    uint32_t seed = 0;
    // The social service's kit (--gamecenter): "off" (its framework does not load), "on" (an empty data
    // set) or the kit's data file (Platform/Host/GameKit.h).
    std::string gameCenter = "off";
    // The advertising client (--ads available|unavailable): unavailable keeps it never ready.
    bool adsAvailable = true;
    // The hardware-statistics endpoint (--hwstats-url); empty: the report is off. Only https, or http to
    // a loopback address, is ever sent to.
    std::string hwstatsURL;
    // The text mixed first into the report's hash (--hwstats-salt). [Limit: exactly 28 characters]
    std::string hwstatsSalt = kDefaultHardwareStatisticsSalt;
    // The store hosts of the review pages (--store-host, --store-host-legacy: the address for systems
    // below 7.0); by default names under the reserved "invalid" domain, which reach nothing.
    std::string storeHost = "apps.store.invalid";
    std::string storeHostLegacy = "legacy.apps.store.invalid";
    // The store's rating prompt (--rating available|unavailable): unavailable, the shell's prompt is never
    // configured, shown nor asked to open the review page, so no answer ever reaches the game.
    bool ratingAvailable = true;
    // The gameplay-video recording kit (--video-share available|unsupported|not-ready): unsupported or
    // not ready, it never starts a recording, so the replay strip shows no recording controls.
    HostVideoShare videoShare = HostVideoShare::kAvailable;
    // The program path first, then the forwarded engine arguments.
    std::vector<std::string> engineArguments;
};

extern const char* const kHostUsage;

// False with a message naming the bad option.
bool ParseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error);
