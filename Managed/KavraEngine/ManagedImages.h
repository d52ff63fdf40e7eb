#pragma once

// The managed images of a build: "KavraEngine.dll" (the engine's managed classes) and the game's script
// images. The runtime builds its class records once from the images registered before it starts, and
// the metadata file written at build time must come from the same list, so the player and every data
// tool register through RegisterManagedImages.

#include <cstddef>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
// A script image of the game: its file name ("Name.dll") and registration list.
struct ScriptImage
{
    const char* name;
    const vantor::DescribeFn* classes;
    size_t count;
};

// Hands a script image over for RegisterManagedImages. Safe during static initialisation (a game's
// script library hands its image over that way, before main); at most 32 images. False when full.
bool AddScriptImage(const ScriptImage& image);

// Registers the engine image, then every handed-over script image in the order handed over; once per
// process. Nothing when the runtime's class records exist already (they were built from the images
// registered then, and the metadata of this process matches those).
void RegisterManagedImages();
} // namespace kavraengine
