#pragma once
// Writes the fuzz targets' starting inputs: one folder per target under `folder`, made with the engine's
// own writers. The engine must be started (fuzz::StartEngine). False, with the reason on standard error,
// when a file cannot be written.
//
// sampleDataFolder, when not null, holds the sample bundle's data files (WriteSampleDataFolder): each
// becomes a serialized-file seed, with small variants of it.
bool WriteFuzzSeeds(const char* folder, const char* sampleDataFolder);

// Writes the sample bundle's data folder from a child process, which starts and leaves the engine on its
// own: the writer needs a class table of the player's classes, the seeds the fuzz targets' one. Call it
// before fuzz::StartEngine. False, with the reason on standard error, when the folder was not written.
bool WriteSampleDataFolderInChild(const char* dataFolder);
