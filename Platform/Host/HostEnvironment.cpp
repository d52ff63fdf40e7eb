#include "Platform/Host/HostEnvironment.h"
#include "Platform/AdClient/AdClient.h"
#include "Platform/Host/HostWindow.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include <time.h>

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/Host/AlertView.h"
#include "Platform/Host/Bundle.h"
#include "Platform/Host/GameKit.h"
#include "Platform/Host/CaptureDevice.h"
#include "Platform/Host/DeviceProfile.h"
#include "Platform/Host/HostLog.h"
#include "Platform/Host/NetAccess.h"
#include "Platform/Host/Reachability.h"
#include "Platform/Host/SystemURLOpener.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"

namespace
{
HostEnvironment s_Environment;
std::atomic<int64_t> s_ClockTurn{0};

uint64_t ReadVirtualClock(void*)
{
    return uint64_t(s_ClockTurn.load()) * 1000000000ull / 60ull;
}

double VirtualClockSeconds()
{
    return double(s_ClockTurn.load()) / 60.0;
}

void LogAudio(const char* line)
{
    HostLog("%s", line);
}

// The audio kit's output, in place of the phone's audio session: see HostAudioMode.
void InstallAudioBackend(const HostOptions& options)
{
    AudioKit::HostAudioChoice choice;
    switch (options.audio)
    {
    case HostAudioMode::kAuto:
        // A window is for a person: its runs are heard on the desktop's device.
        if (options.clock == HostClockMode::kVirtual && !options.window)
        {
            choice.output = AudioKit::HostOutput::kCaptureVirtual;
            choice.clockSeconds = &VirtualClockSeconds;
        }
        else
            choice.output = AudioKit::HostOutput::kDevice;
        break;
    case HostAudioMode::kDevice:
        choice.output = AudioKit::HostOutput::kDevice;
        break;
    case HostAudioMode::kNull:
        choice.output = AudioKit::HostOutput::kNull;
        break;
    }
    choice.wavPath = options.audioWav.empty() ? nullptr : options.audioWav.c_str();
    choice.log = &LogAudio;
    AudioKit::SetHostAudioBackend(choice);
}

std::string ExecutableFolder()
{
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}
} // namespace

bool ConfigureHostEnvironment(const HostOptions& options, std::string& error)
{
    TeardownHostEnvironment();
    HostEnvironment environment;
    environment.options = options;

    DeviceProfile profile;
    if (!LoadDeviceProfile(options.device, profile, error))
        return false;
    if (!options.script.empty() && !LoadEventScript(options.script, environment.script, error))
        return false;

    std::error_code fault;
    if (options.home.empty())
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/kavra-home-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
        {
            error = "a temporary HOME cannot be made under " + pattern;
            return false;
        }
        environment.home = pattern;
        environment.ownsHome = true;
    }
    else
        environment.home = std::filesystem::absolute(options.home, fault).lexically_normal().string();
    while (environment.home.size() > 1 && environment.home.back() == '/')
        environment.home.pop_back();
    for (const char* folder : {"Documents", "Library", "Library/Caches", "tmp"})
    {
        std::filesystem::create_directories(environment.home + "/" + folder, fault);
        if (fault)
        {
            error =
                "--home " + environment.home + ": " + folder + " cannot be made (" + fault.message() + ")";
            if (environment.ownsHome)
                std::filesystem::remove_all(environment.home, fault);
            return false;
        }
    }

    if (options.fontDirectories.empty())
    {
        // The system's, the local administrator's and the user's (the XDG data folder, else ~/.local/share).
        environment.fontDirectories = {"/usr/share/fonts", "/usr/local/share/fonts"};
        const char* data = std::getenv("XDG_DATA_HOME");
        const char* user = std::getenv("HOME");
        if (data != nullptr && data[0] == '/')
            environment.fontDirectories.push_back(std::string(data) + "/fonts");
        else if (user != nullptr && user[0] == '/')
            environment.fontDirectories.push_back(std::string(user) + "/.local/share/fonts");
    }
    else
        for (const std::string& folder : options.fontDirectories)
            environment.fontDirectories.push_back(
                std::filesystem::absolute(folder, fault).lexically_normal().string());
    if (!ConfigureCaptureDevices(options, error) ||
        !gamekit::ConfigureKit(options.gameCenter, environment.home, profile.systemVersion.value_or(""), error))
    {
        if (environment.ownsHome)
            std::filesystem::remove_all(environment.home, fault);
        return false;
    }

    SetDeviceProfile(profile);
    adclient::Reset();
    adclient::SetAvailable(options.adsAvailable);
    Bundle::Main().SetPath(options.bundle.empty() ? ExecutableFolder() : options.bundle);
    SetPlatformFoldersRoot(environment.home.c_str());
    if (options.clock == HostClockMode::kVirtual)
    {
        s_ClockTurn.store(0);
        SetMonotonicClockSource(&ReadVirtualClock, nullptr);
    }
    InstallAudioBackend(options);
    SetHostNetAccess(options.net);
    SetHostOpensURLs(options.openURLs);
    SetHostReachability(ReachabilityForNetAccess(options.net));
    s_Environment = std::move(environment);
    for (const std::string& folder : s_Environment.fontDirectories)
        s_Environment.fontDirectoryTable.push_back(folder.c_str());
    s_Environment.fontDirectoryTable.push_back(nullptr);
    // The window last: it takes the device's screen for its size.
    if (options.window && !HostWindowOpen(options, error))
    {
        TeardownHostEnvironment();
        return false;
    }
    return true;
}

void TeardownHostEnvironment()
{
    HostWindowClose();
    gamekit::ShutdownKit();
    AlertView::DismissAll();
    SetHostReachability(-1);
    ResetCaptureDevices();
    if (s_Environment.options.clock == HostClockMode::kVirtual && !s_Environment.home.empty())
        SetMonotonicClockSource(nullptr, nullptr);
    if (!s_Environment.home.empty())
        SetPlatformFoldersRoot("");
    if (s_Environment.ownsHome)
    {
        std::error_code ignored;
        std::filesystem::remove_all(s_Environment.home, ignored);
    }
    SetHostNetAccess(HostNetAccess::kLoopback);
    SetHostOpensURLs(false);
    AudioKit::ResetHostAudioBackend();
    // Moved out first, so that the released buffers are freed now and not kept as capacity.
    HostEnvironment released = std::move(s_Environment);
    s_Environment = HostEnvironment();
}

const HostEnvironment& GetHostEnvironment()
{
    return s_Environment;
}

const std::string& HostHomeDirectory()
{
    return s_Environment.home;
}

const char* const* HostFontDirectories()
{
    static const char* const kNone[] = {nullptr};
    return s_Environment.fontDirectoryTable.empty() ? kNone : s_Environment.fontDirectoryTable.data();
}

double HostWallClockSeconds()
{
    if (s_Environment.options.clock == HostClockMode::kReal)
    {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    }
    return s_Environment.options.epoch + VirtualClockSeconds();
}

void SetHostClockTurn(int64_t turn)
{
    s_ClockTurn.store(turn);
}
