#include "Platform/Host/HostOptions.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

const char* const kHostUsage =
    "usage: kavra-player [--bundle DIR] [--home DIR] [--device NAME|FILE] [--api "
    "auto|gles3|gles2|metal-shim|none]\n"
    "                    [--clock virtual|real] [--ticks N | --frames N] "
    "[--script FILE] [--preferences DIR]\n"
    "                    [--capture] [--capture-dir DIR] [--capture-every N]\n"
    "                    [--net off|loopback|on] [--open-urls] [--font-dir DIR]...\n"
    "                    [--camera none|DIR] "
    "[--camera-access granted|denied|restricted|undetermined]\n"
    "                    [--audio auto|device|null] [--audio-wav FILE] [--window [WxH]] [--epoch SECONDS]\n"
    "                    [--seed N]\n"
    "                    [--hwstats-url URL] [--hwstats-salt TEXT] [--store-host HOST]\n"
    "                    [--gamecenter off|on|FILE] [--ads available|unavailable]\n"
    "                    [--store-host-legacy HOST] [--rating available|unavailable]\n"
    "                    [--video-share available|unsupported|not-ready]\n"
    "                    [-batchmode] [-automated] [-- ENGINE ARGUMENTS...]\n"
    "       kavra-player --write-metadata DIR";

namespace
{
bool ParseCount(const char* text, int64_t& count)
{
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 0 || value > INT_MAX)
        return false;
    count = value;
    return true;
}

struct Choice
{
    const char* name;
    int value;
};

bool Choose(const char* text, const Choice* choices, size_t count, int& value)
{
    for (size_t i = 0; text != nullptr && i < count; ++i)
        if (std::strcmp(text, choices[i].name) == 0)
        {
            value = choices[i].value;
            return true;
        }
    return false;
}
} // namespace

bool ParseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error)
{
    options.engineArguments.assign(1, argc > 0 && argv[0] != nullptr ? argv[0] : "kavra-player");
    bool haveTicks = false;
    bool haveFrames = false;
    int others = 0;
    for (int i = 1; i < argc; ++i)
    {
        const char* argument = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(argument, "--") == 0)
        {
            for (++i; i < argc; ++i)
                options.engineArguments.push_back(argv[i]);
            break;
        }
        if (strcasecmp(argument, "-batchmode") == 0 || strcasecmp(argument, "-automated") == 0)
        {
            options.engineArguments.push_back(argument);
            continue;
        }
        std::string* folder = nullptr;
        if (std::strcmp(argument, "--bundle") == 0)
            folder = &options.bundle;
        else if (std::strcmp(argument, "--home") == 0)
            folder = &options.home;
        else if (std::strcmp(argument, "--device") == 0)
            folder = &options.device;
        else if (std::strcmp(argument, "--script") == 0)
            folder = &options.script;
        else if (std::strcmp(argument, "--preferences") == 0)
            folder = &options.preferencesFolder;
        else if (std::strcmp(argument, "--write-metadata") == 0)
            folder = &options.metadataFolder;
        else if (std::strcmp(argument, "--capture-dir") == 0)
            folder = &options.captureDir;
        else if (std::strcmp(argument, "--font-dir") == 0)
            folder = &options.fontDirectories.emplace_back();
        else if (std::strcmp(argument, "--camera") == 0)
            folder = &options.camera;
        else if (std::strcmp(argument, "--audio-wav") == 0)
            folder = &options.audioWav;
        else if (std::strcmp(argument, "--hwstats-url") == 0)
            folder = &options.hwstatsURL;
        else if (std::strcmp(argument, "--hwstats-salt") == 0)
            folder = &options.hwstatsSalt;
        else if (std::strcmp(argument, "--store-host") == 0)
            folder = &options.storeHost;
        else if (std::strcmp(argument, "--store-host-legacy") == 0)
            folder = &options.storeHostLegacy;
        else if (std::strcmp(argument, "--gamecenter") == 0)
            folder = &options.gameCenter;
        if (folder == &options.hwstatsURL)
        {
            // An empty URL is allowed: it turns the report off again.
            if (value == nullptr)
            {
                error = "--hwstats-url needs a URL";
                return false;
            }
            *folder = value;
            ++others;
            ++i;
            continue;
        }
        if (folder == &options.hwstatsSalt && value != nullptr &&
            std::strlen(value) != kHardwareStatisticsSaltLength)
        {
            error = "--hwstats-salt needs exactly 28 characters";
            return false;
        }
        if (folder != nullptr)
        {
            if (value == nullptr || value[0] == '\0')
            {
                error = std::string(argument) +
                        (std::strcmp(argument, "--device") == 0 ? " needs a name or a file"
                         : std::strcmp(argument, "--script") == 0 || std::strcmp(argument, "--audio-wav") == 0
                             ? " needs a file"
                         : std::strcmp(argument, "--camera") == 0          ? " needs none or a folder"
                         : std::strcmp(argument, "--hwstats-salt") == 0    ? " needs exactly 28 characters"
                         : std::strcmp(argument, "--gamecenter") == 0      ? " needs off, on or a file"
                         : std::strncmp(argument, "--store-host", 12) == 0 ? " needs a host name"
                                                                           : " needs a folder");
                return false;
            }
            *folder = value;
            others += folder != &options.metadataFolder;
            ++i;
            continue;
        }
        if (std::strcmp(argument, "--window") == 0)
        {
            options.window = true;
            ++others;
            // The size is optional: a following WxH is taken, anything else is the next option.
            int width = 0;
            int height = 0;
            char tail = 0;
            if (value != nullptr && std::sscanf(value, "%dx%d%c", &width, &height, &tail) == 2)
            {
                if (width < 0 || height < 0 || width > 65535 || height > 65535)
                {
                    error = "--window needs a size WxH of 0 to 65535 pixels each";
                    return false;
                }
                options.windowWidth = width;
                options.windowHeight = height;
                ++i;
            }
            continue;
        }
        if (std::strcmp(argument, "--capture") == 0)
        {
            options.capture = true;
            ++others;
            continue;
        }
        if (std::strcmp(argument, "--capture-every") == 0)
        {
            int64_t every = 0;
            if (!ParseCount(value, every) || every < 1)
            {
                error = "--capture-every needs a whole number from 1 to 2147483647";
                return false;
            }
            options.captureEvery = int(every);
            ++others;
            ++i;
            continue;
        }
        if (std::strcmp(argument, "--ticks") == 0 || std::strcmp(argument, "--frames") == 0)
        {
            bool ticks = argument[2] == 't';
            if (!ParseCount(value, ticks ? options.ticks : options.frames))
            {
                error = std::string(argument) + " needs a whole number from 0 to 2147483647";
                return false;
            }
            (ticks ? haveTicks : haveFrames) = true;
            ++others;
            ++i;
            continue;
        }
        if (std::strcmp(argument, "--api") == 0)
        {
            static const Choice kAPIs[] = {{"auto", int(HostRenderingAPI::kAuto)},
                                           {"gles3", int(HostRenderingAPI::kGLES3)},
                                           {"gles2", int(HostRenderingAPI::kGLES2)},
                                           {"metal-shim", int(HostRenderingAPI::kMetalShim)},
                                           {"none", int(HostRenderingAPI::kNone)}};
            int chosen = 0;
            if (!Choose(value, kAPIs, sizeof(kAPIs) / sizeof(kAPIs[0]), chosen))
            {
                error = "--api needs auto, gles3, gles2, metal-shim or none";
                return false;
            }
            options.api = HostRenderingAPI(chosen);
            ++others;
            ++i;
            continue;
        }
        if (std::strcmp(argument, "--clock") == 0)
        {
            static const Choice kClocks[] = {{"virtual", int(HostClockMode::kVirtual)},
                                             {"real", int(HostClockMode::kReal)}};
            int chosen = 0;
            if (!Choose(value, kClocks, 2, chosen))
            {
                error = "--clock needs virtual or real";
                return false;
            }
            options.clock = HostClockMode(chosen);
            ++others;
            ++i;
            continue;
        }
        if (std::strcmp(argument, "--net") == 0)
        {
            static const Choice kAccess[] = {{"off", int(HostNetAccess::kOff)},
                                             {"loopback", int(HostNetAccess::kLoopback)},
                                             {"on", int(HostNetAccess::kOn)}};
            int chosen = 0;
            if (!Choose(value, kAccess, 3, chosen))
            {
                error = "--net needs off, loopback or on";
                return false;
            }
            options.net = HostNetAccess(chosen);
            ++others;
            ++i;
            continue;
        }
        if (std::strcmp(argument, "--rating") == 0)
        {
            static const Choice kRating[] = {{"available", 1}, {"unavailable", 0}};
            int chosen = 0;
            if (!Choose(value, kRating, 2, chosen))
            {
                error = "--rating needs available or unavailable";
                return false;
            }
            options.ratingAvailable = chosen != 0;
            ++others;
            ++i;
            continue;
        }
        if (std::strcmp(argument, "--video-share") == 0)
        {
            static const Choice kVideo[] = {{"available", int(HostVideoShare::kAvailable)},
                                            {"unsupported", int(HostVideoShare::kUnsupported)},
                                            {"not-ready", int(HostVideoShare::kNotReady)}};
            int chosen = 0;
            if (!Choose(value, kVideo, 3, chosen))
            {
                error = "--video-share needs available, unsupported or not-ready";
                return false;
            }
            options.videoShare = HostVideoShare(chosen);
            ++others;
            ++i;
            continue;
        }
        if (std::strcmp(argument, "--ads") == 0)
        {
            static const Choice kAds[] = {{"available", 1}, {"unavailable", 0}};
            int chosen = 0;
            if (!Choose(value, kAds, 2, chosen))
            {
                error = "--ads needs available or unavailable";
                return false;
            }
            options.adsAvailable = chosen != 0;
            ++others;
            ++i;
            continue;
        }
        if (std::strcmp(argument, "--camera-access") == 0)
        {
            static const Choice kAccess[] = {{"granted", int(HostCameraAccess::kGranted)},
                                             {"denied", int(HostCameraAccess::kDenied)},
                                             {"restricted", int(HostCameraAccess::kRestricted)},
                                             {"undetermined", int(HostCameraAccess::kNotDetermined)}};
            int chosen = 0;
            if (!Choose(value, kAccess, 4, chosen))
            {
                error = "--camera-access needs granted, denied, restricted or undetermined";
                return false;
            }
            options.cameraAccess = HostCameraAccess(chosen);
            ++others;
            ++i;
            continue;
        }
        if (std::strcmp(argument, "--audio") == 0)
        {
            static const Choice kAudio[] = {{"auto", int(HostAudioMode::kAuto)},
                                            {"device", int(HostAudioMode::kDevice)},
                                            {"null", int(HostAudioMode::kNull)}};
            int chosen = 0;
            if (!Choose(value, kAudio, 3, chosen))
            {
                error = "--audio needs auto, device or null";
                return false;
            }
            options.audio = HostAudioMode(chosen);
            ++others;
            ++i;
            continue;
        }
        if (std::strcmp(argument, "--epoch") == 0)
        {
            char* end = nullptr;
            errno = 0;
            const double seconds = value != nullptr && value[0] != '\0' ? std::strtod(value, &end) : -1.0;
            if (value == nullptr || end == value || *end != '\0' || errno != 0 || !(seconds >= 0.0) ||
                seconds > 1e11)
            {
                error = "--epoch needs seconds since 1970 from 0 to 100000000000";
                return false;
            }
            options.epoch = seconds;
            ++others;
            ++i;
            continue;
        }
        if (std::strcmp(argument, "--seed") == 0)
        {
            char* end = nullptr;
            errno = 0;
            const bool digits = value != nullptr && value[0] >= '0' && value[0] <= '9';
            const unsigned long long seed = digits ? std::strtoull(value, &end, 10) : 0;
            if (!digits || *end != '\0' || errno != 0 || seed > UINT32_MAX)
            {
                error = "--seed needs a whole number from 0 to 4294967295";
                return false;
            }
            options.seed = uint32_t(seed);
            ++others;
            ++i;
            continue;
        }
        if (std::strcmp(argument, "--open-urls") == 0)
        {
            options.openURLs = true;
            ++others;
            continue;
        }
        error = std::string("unknown argument ") + argument;
        return false;
    }
    if (haveTicks && haveFrames)
    {
        error = "--ticks and --frames exclude each other";
        return false;
    }
    if (!options.metadataFolder.empty() && (others > 0 || options.engineArguments.size() > 1))
    {
        error = "--write-metadata stands alone";
        return false;
    }
    return true;
}
