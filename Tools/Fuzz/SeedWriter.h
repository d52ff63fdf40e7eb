#pragma once
// Writes the fuzz targets' starting inputs: one folder per target under `folder`, made with the engine's
// own writers. The engine must be started (fuzz::StartEngine). False, with the reason on standard error,
// when a file cannot be written.
bool WriteFuzzSeeds(const char* folder);
