#pragma once

// Starting the script runtime for the player, and the runtime duties of the frame.

#include <string>

// What the host calls before PlayerInitEngineNoGraphics: starts the runtime with dataFolder + "/Managed"
// as managed and configuration folder and one empty argument. On failure prints
// "   Vantor intialization failed\n" on the console and returns false (the host then exits with 1).
bool InitializeScriptingForPlayer(const std::string& dataFolder);

// Writes "global-metadata.dat" of this program's registrations into `folder` (the build of sample data
// runs it); false, with the reason in the log, when the file could not be written.
bool WriteScriptingMetadataToFolder(const std::string& folder);

// The player loop's finaliser point: runs the finalisers of collected managed objects (main thread, once
// per frame).
void ScriptingFrameFinalizers();

// The object model's wrapper hooks (strong handles, cached pointer and instance ID in the wrapper);
// installed by ScriptingRuntimeInitialize.
void InstallObjectScriptingHooks();
// What the bridge hands to the layers below once the runtime runs: the component code's script hooks,
// the asset bundle's class tests, the loading thread's domain, collector, built-in terrain test and the
// unloading of unused assets, the behaviours' coroutine services and the unloading's script hooks. ScriptingRuntimeInitialize calls it.
void InstallScriptingBridgeHooks();
