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
    // With --write-metadata: the folder that receives "global-metadata.dat" of this program's
    // registrations; the program writes it and ends without running the engine.
    std::string metadataFolder;
};

// What a run did, for tests.
struct PlayerHostReport
{
    int framesRun = 0;
    int framesPresented = 0;
    bool quitRequested = false;
};

// "usage: kavra-player --bundle DIR --frames N [--preferences DIR] | --write-metadata DIR"
extern const char* const kPlayerHostUsage;

// False, with the reason in error, for a missing or unknown argument or a frame count that is not a
// whole number from 0 to 2147483647.
bool ParsePlayerHostArguments(int argc, const char* const* argv, PlayerHostOptions& options,
                              std::string& error);

// The engine's life from the managed runtime's start (DIR/Data/Managed/global-metadata.dat must match
// this program's registrations) to PlayerCleanup, on a manual clock advanced 1/60 s per frame: 0 after
// a clean run, 1 when start-up failed (its lines printed). The static run time must be up.
int RunPlayerHost(const PlayerHostOptions& options, PlayerHostReport* report = nullptr);

// The program: the static run time around parsing and the run; bad arguments print the reason and the
// usage (status 1).
int PlayerHostMain(int argc, const char* const* argv);
