#pragma once
// Starting the runtime, and the metadata file it checks at start-up.
//
// Start-up order: the engine and the game register their images
// (RegisterImage) and internal calls, then call RuntimeInitialize with the
// managed folder. The runtime starts the collector, builds the class records
// from the registrations and reads "global-metadata.dat" from the managed
// folder: the build writes that file from the same registrations
// (WriteGlobalMetadata), so a missing, damaged or different file means the
// program and its data do not belong together, and start-up fails.

#include "Platform/Vantor/VantorTypes.h"

namespace vantor
{
inline constexpr const char* kMetadataFileName = "global-metadata.dat";
inline constexpr const char* kRootDomainName = "VANTOR Root Domain";

struct Domain
{
    const char* friendlyName;
};

// Returns false (with the reason in the log) when the runtime could not
// start; the process's numeric locale is "C" afterwards in either case.
// Repeated calls after a successful start return true at once.
bool RuntimeInitialize(const char* managedFolder, const char* configFolder, int argumentCount,
                       const char* const* arguments);
bool RuntimeIsStarted();
Domain* GetRootDomain();

// Whether "global-metadata.dat" in the folder belongs to this program; a
// missing, damaged or different file is logged and gives false.
bool CheckGlobalMetadata(const char* managedFolder);
// The same check over the file's bytes; `name` stands for the file in the messages.
bool CheckGlobalMetadataBytes(const unsigned char* data, size_t size, const char* name);

// Writes the metadata file of the current registrations to `path`.
bool WriteGlobalMetadata(const char* path);
// Writes it as "global-metadata.dat" inside `folder`.
bool WriteGlobalMetadataToFolder(const char* folder);

} // namespace vantor
