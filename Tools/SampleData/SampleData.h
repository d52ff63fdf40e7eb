#pragma once
// The sample bundle's data folder, made with the engine's own classes and writers from the classes the
// host registers, so that the player can read every object in it. The same build writes the same bytes
// on every run.
//
// What each file holds is listed in SampleContent.cpp; this header is the machinery around it.

#include <string>
#include <vector>

namespace sampledata
{
// The files WriteSampleDataFolder writes, relative to the data folder, in writing order. The runtime
// metadata "Managed/global-metadata.dat" is not among them: the player's own --write-metadata switch
// writes it, so that it matches the player's registrations.
const std::vector<std::string>& SampleFileNames();

// Hands the host's class lists to start-up, as the host does before it starts the engine: the 2D physics
// module, the scripting bridge's and the rendering pipeline's classes.
void AddHostClassLists();

// The pieces of WriteSampleDataFolder that other bundle writers share (the game bundle's tool):
// StartBundleScripting starts the managed runtime over the player's images handed over so far (the
// sample's and the kit's among them), writing their runtime metadata into dataFolder + "/Managed" first;
// StartBundleClasses registers and starts the host's classes with the built-in tags and layers; and
// StopBundleClasses leaves the object registry empty and the class table cleared again.
bool StartBundleScripting(const std::string& dataFolder, std::string& error);
void StartBundleClasses();
void StopBundleClasses();

// Starts the managed runtime over the player's managed images (writing their runtime metadata into
// dataFolder + "/Managed" first; the runtime then stays for the process), registers and starts the host's
// classes, writes every file of SampleFileNames into dataFolder (made when missing), and leaves the object
// registry empty and the class table cleared again. The object model's static parts must be up (the
// static run time in a program, the object model in a test) and no class registered. False, with the
// reason in error, when the runtime cannot start or a file cannot be written.
bool WriteSampleDataFolder(const std::string& dataFolder, std::string& error);
} // namespace sampledata
