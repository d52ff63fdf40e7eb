#pragma once

// The sample bundle's scripts: the image "KavraSample.dll" (managed namespace "Sample"), a game's script
// image in small. Linking this library hands the image to kavraengine::RegisterManagedImages, so the
// player and the data tool that link it register the same images.
//
//   CarSetup     one field of every kind the sample stores: int, float, bool, string, enum, Vector3,
//                Color, int array, List of float, another object's Transform, a nested serializable
//                class, AnimationCurve, Gradient;
//   LapCounter   counts its Update calls in "updates" and the "Honk" messages it receives in "honks";
//   RaceDirector drives the run from its Start: keeps itself across level loads (a second director,
//                loaded with level 0 again, removes itself), writes preferences and reads them back,
//                honks at the lap counter through Invoke and SendMessage, counts its Update and
//                FixedUpdate calls, taps and tilts, loads the "resourceName" resource, and tours the
//                levels in a coroutine: level 1 in place of level 0 after "firstWait" seconds, level 0
//                again through the loading thread and level 1 added to it, each after "stageWait"
//                seconds ("stage" says how far it got). A device rolled over (gravity across the screen
//                beyond 0.98 g) makes its Update raise;
//   CrateWatcher counts the 2D collisions ("hits") and trigger passes ("passes") of its game object, and
//                notes what it landed on (the collision's other collider), whether a ray cast down from
//                its lower edge finds that same collider, and the trigger it passed through;
//   WakeRecorder notes its "label" in WakeLog when it wakes;
//   SocialReporter (not in the bundle: runs add it) signs in to the social platform in its Start, then
//                reports a lap score to the "laps" board and loads that board, logging each answer
//                ("Social: ...");
//   MouseLogger  (not in the bundle: runs add it) logs each mouse message its game object receives as
//                "Mouse: <frame> <message> <game object>";
//   GUIPanel     (not in the bundle: runs add it) draws a GUILayout column of a label ("Kavra") and two
//                buttons ("First", "Second"), and window 1 holding a button ("Inside") at (10, 25, 100, 30)
//                of the window; from frame "moveFrame" on (0: never) the window stands "moveBy" pixels to
//                the right of "windowRect". It logs "GUI: <frame> clicked <button>" for each button that
//                answers true, and in each repaint the column's laid-out rectangles
//                "GUI: <frame> column <index> <x> <y> <width> <height>" and the window's
//                "GUI: <frame> window <x> <y> <width> <height>".

#include <cstdint>
#include <string>
#include <vector>

#include "Managed/KavraEngine/EngineValueClasses.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Managed/KavraEngine/Math/Rect.h"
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
    int32_t honks;
};

struct RaceDirector : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(RaceDirector);
    // Stored.
    int32_t laps;
    float firstWait; // [s]
    float stageWait; // [s]
    vantor::Ref<vantor::ManagedString> resourceName;
    // What the run did.
    int32_t stage;
    int32_t updates;
    int32_t fixedSteps;
    int32_t honks;
    int32_t taps;
    bool tilted;
    bool preferencesReadBack;
    bool resourceLoaded;
    bool duplicate;
};

struct CrateWatcher : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CrateWatcher);
    int32_t hits;
    int32_t passes;
    // What the run did (not stored).
    vantor::Ref<vantor::ManagedString> landedOn;      // the name of the last collision's other game object
    bool groundBelow;                                 // the ray cast down found the collider landed on
    vantor::Ref<vantor::ManagedString> passedThrough; // the name of the last trigger's game object
};

struct WakeRecorder : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(WakeRecorder);
    vantor::Ref<vantor::ManagedString> label;
};

struct SocialReporter : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SocialReporter);
    vantor::Ref<vantor::Object> platform; // the GameCenter platform
    vantor::Ref<vantor::Object> board;    // the board it loads
};

// Listens to the canvas events from its start until it is destroyed: each update, each will-render call and
// each rect transform whose driven values are asked for again add a line to CanvasWatchLog.
struct CanvasWatcher : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CanvasWatcher);
    vantor::Ref<vantor::Object> willRender; // its handlers while it listens
    vantor::Ref<vantor::Object> reapply;
};

struct MouseLogger : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(MouseLogger);
};

struct GUIPanel : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(GUIPanel);
    kavraengine::Rect windowRect;
    int32_t moveFrame;
    float moveBy;
};

// The labels of the WakeRecorders in the order they woke (tests clear it).
std::vector<std::string>& WakeLog();
// "update", "will render" and "reapplied <name>" in the order the watcher heard them (tests clear it).
std::vector<std::string>& CanvasWatchLog();

// The script classes a script asset is made for, in the order of the shared assets.
inline constexpr const char* kScriptClassNames[] = {"CarSetup", "LapCounter", "RaceDirector", "CrateWatcher",
                                                    "WakeRecorder"};
// The preference keys the director writes and reads back.
inline constexpr const char* kLapsPreference = "Sample Laps";
inline constexpr const char* kDriverPreference = "Sample Driver";
// What the director saw of the player's input, kept where a run's preferences show it afterwards: the taps
// counted and 1 once the device was tilted.
inline constexpr const char* kTapsPreference = "Sample Taps";
inline constexpr const char* kTiltedPreference = "Sample Tilted";

// Hands the image over to RegisterManagedImages; true once handed over. Linking this library does it
// before main; calling it names the library so that a static link keeps it.
bool HandOverSampleImage();
} // namespace samplescripts

VANTOR_DECLARE_ENUM(samplescripts::Surface);
