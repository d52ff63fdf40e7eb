#pragma once

// The managed images of a build: "KavraEngine.dll" (the engine's managed classes) and the game's script
// images. The runtime builds its class records once from the images registered before it starts, and
// the metadata file written at build time must come from the same list, so the player and every data
// tool register through RegisterManagedImages.
//
// The engine image holds the engine-object classes script fields and script behaviours stand on
// (Object with the engine-object layout, Component, Behaviour, ScriptBehaviour, ScriptableObject,
// GameObject, Transform), the Vector3 and Color values, the SerializeField attribute and the native
// value owners of EngineValueClasses.h.

#include <cstddef>
#include <cstdint>

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct Object : vantor::Object
{
    VANTOR_DECLARE_CLASS(Object);
    int32_t m_InstanceID;
    void* m_CachedPtr;
};
struct Component : Object
{
    VANTOR_DECLARE_CLASS(Component);
};
struct Behaviour : Component
{
    VANTOR_DECLARE_CLASS(Behaviour);
};
struct ScriptBehaviour : Behaviour
{
    VANTOR_DECLARE_CLASS(ScriptBehaviour);
};
struct ScriptableObject : Object
{
    VANTOR_DECLARE_CLASS(ScriptableObject);
};
struct GameObject : Object
{
    VANTOR_DECLARE_CLASS(GameObject);
};
struct Transform : Component
{
    VANTOR_DECLARE_CLASS(Transform);
};

struct Vector3
{
    VANTOR_DECLARE_CLASS(Vector3);
    float x, y, z;
};
struct Color
{
    VANTOR_DECLARE_CLASS(Color);
    float r, g, b, a;
};

struct SerializeField : vantor::Attribute
{
    VANTOR_DECLARE_CLASS(SerializeField);
};

// A script image of the game: its file name ("Name.dll") and registration list.
struct ScriptImage
{
    const char* name;
    const vantor::DescribeFn* classes;
    size_t count;
};

// Hands a script image over for RegisterManagedImages. Safe during static initialisation (a game's
// script library hands its image over that way, before main); at most 8 images. False when full.
bool AddScriptImage(const ScriptImage& image);

// Registers the engine image, then every handed-over script image in the order handed over; once per
// process. Nothing when the runtime's class records exist already (they were built from the images
// registered then, and the metadata of this process matches those).
void RegisterManagedImages();
} // namespace kavraengine
