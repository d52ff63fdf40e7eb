#pragma once

// The run's configuration made from the options: the device profile, the event script, HOME with its
// folders (Documents, Library, Library/Caches, tmp; the engine's platform folders are rooted there),
// the bundle and the clock. Configured once before the application runs, torn down after it.

#include <string>
#include <vector>

#include "Platform/Host/EventScript.h"
#include "Platform/Host/HostOptions.h"

struct HostEnvironment
{
    HostOptions options;
    EventScript script;
    // Absolute; the folder NSHomeDirectory would answer.
    std::string home;
    bool ownsHome = false;
    // The font folders of the run (absolute) and the same as a null-terminated table.
    std::vector<std::string> fontDirectories;
    std::vector<const char*> fontDirectoryTable;
};

// False with the message (status 2 for the program) for a bad profile or script or an unusable HOME.
bool ConfigureHostEnvironment(const HostOptions& options, std::string& error);
// Restores the system clock and the engine's default folders; removes a temporary HOME.
void TeardownHostEnvironment();
const HostEnvironment& GetHostEnvironment();

// HOME; empty before the configuration.
const std::string& HostHomeDirectory();

// The run's font folders, null-terminated (just the null before the configuration).
const char* const* HostFontDirectories();

// The virtual clock's turn: now = turn / 60 s, exactly (nanoseconds rounded down).
void SetHostClockTurn(int64_t turn);

// Seconds since 1970 in place of the system's date: --epoch plus the clock's seconds on the virtual clock
// (turn / 60), the system's real time on the real clock.
double HostWallClockSeconds();
