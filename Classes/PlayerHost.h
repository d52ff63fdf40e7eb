#pragma once

// The headless host's start-up sequence, frame loop and shutdown: what kavra-player runs, as a library
// so that tests drive the same sequence.

#include <string>

struct PlayerHostOptions
{
    // The application bundle: the folder that holds "Data".
    std::string bundle;
    // [Limit: >= 0] Frames to run; fewer when a frame sets the quit flag.
    int frames = 0;
    // Where the preference store lives; empty keeps its default.
    std::string preferencesFolder;
};

// What a run did, for tests.
struct PlayerHostReport
{
    int framesRun = 0;
    int framesPresented = 0;
    bool quitRequested = false;
};

// "usage: kavra-player --bundle DIR --frames N [--preferences DIR]"
extern const char* const kPlayerHostUsage;

// False, with the reason in error, for a missing or unknown argument or a frame count that is not a
// whole number from 0 to 2147483647.
bool ParsePlayerHostArguments(int argc, const char* const* argv, PlayerHostOptions& options,
                              std::string& error);

// The whole life of the engine: 0 after a clean run, 1 when start-up failed (its lines printed).
int RunPlayerHost(const PlayerHostOptions& options, PlayerHostReport* report = nullptr);

// Parses, prints the usage on bad arguments (status 1), else runs.
int PlayerHostMain(int argc, const char* const* argv);
