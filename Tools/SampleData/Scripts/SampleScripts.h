#pragma once

// The sample bundle's scripts: the image "KavraSample.dll" (managed namespace "Sample"), a game's script
// image in small. Linking this library hands the image to kavraengine::RegisterManagedImages, so the
// player and the data tool that link it register the same images.
//
//   CarSetup     one field of every kind the sample stores: int, float, bool, string, enum, Vector3,
//                Color, int array, List of float, another object's Transform, a nested serializable
//                class, AnimationCurve, Gradient;
//   LapCounter   counts its Update calls in "updates".

#include <cstdint>

#include "Managed/KavraEngine/EngineValueClasses.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace samplescripts
{
inline constexpr const char* kImageName = "KavraSample.dll";
inline constexpr const char* kNamespace = "Sample";

enum class Surface : int32_t
{
    Asphalt = 0,
    Gravel = 1,
    Wet = 2,
};

// Stored inside CarSetup as a nested class.
struct Tyres : vantor::Object
{
    VANTOR_DECLARE_CLASS(Tyres);
    float pressure; // [bar]
    int32_t compound;
};

struct CarSetup : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CarSetup);
    int32_t number;
    float mass; // [kg]
    bool automatic;
    vantor::Ref<vantor::ManagedString> driver;
    Surface surface;
    kavraengine::Vector3 spawnOffset; // [m]
    kavraengine::Color paint;
    vantor::Ref<vantor::ArrayOf<int32_t>> gearRatios; // per mille
    vantor::Ref<vantor::List<float>> lapTimes;        // [s]
    vantor::Ref<kavraengine::Transform> seat;
    vantor::Ref<Tyres> tyres;
    vantor::Ref<kavraengine::AnimationCurve> torque;
    vantor::Ref<kavraengine::Gradient> trail;
};

struct LapCounter : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(LapCounter);
    int32_t updates;
};

// The script classes a script asset is made for, in the order of the shared assets.
inline constexpr const char* kScriptClassNames[] = {"CarSetup", "LapCounter"};

// Hands the image over to RegisterManagedImages; true once handed over. Linking this library does it
// before main; calling it names the library so that a static link keeps it.
bool HandOverSampleImage();
} // namespace samplescripts

VANTOR_DECLARE_ENUM(samplescripts::Surface);
