#pragma once
// Between the sample data folder's machinery (SampleData.cpp) and its contents (SampleContent.cpp).

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

class AnimationClip;
class Object;
class ScriptManager;

namespace sampledata
{
// One serialized file being assembled. Objects take ascending path IDs; each must live until the file is
// written.
class SampleFile
{
public:
    explicit SampleFile(std::string name) : m_Name(std::move(name)) {}

    const std::string& GetName() const { return m_Name; }
    // At the next path ID, or at pathID when given (it must be above every path ID so far). Answers the
    // path ID used.
    int32_t Add(Object& object, int32_t pathID = 0);
    // A reference to the object is written as (the file's external, pathID).
    void ReferTo(const std::string& otherFile, int instanceID, int32_t pathID);
    const SerializedFileWriter& GetWriter() const { return m_Writer; }

private:
    std::string m_Name;
    SerializedFileWriter m_Writer;
    int32_t m_LastPathID = 0;
    std::vector<std::string> m_Externals;
};

// The values the tool stores in the "Car"'s CarSetup, as plain values for the checks of the loaded
// bundle. The seat refers to the Transform of "Driver Seat"; the torque curve's keys have zero slopes.
struct CarSetupValues
{
    int32_t number;
    float mass;
    bool automatic;
    const char* driver;
    int32_t surface;
    float spawnOffset[3];
    float paint[4];
    std::vector<int32_t> gearRatios;
    std::vector<float> lapTimes;
    const char* seatNode;
    float tyrePressure;
    int32_t tyreCompound;
    std::vector<std::pair<float, float>> torqueKeys; // (time, value)
    // Colour keys (r, g, b packed 8 bits each, time 0..65535) and alpha keys (alpha, time).
    std::vector<std::pair<uint32_t, uint16_t>> trailColorKeys;
    std::vector<std::pair<uint8_t, uint16_t>> trailAlphaKeys;
};
const CarSetupValues& GetCarSetupValues();
// The game object that carries the behaviour counting its Update calls.
inline constexpr const char* kLapCounterNode = "Camera Rig";
inline constexpr const char* kCarSetupNode = "Car";
inline constexpr const char* kRaceDirectorNode = "Race Director";
// The game object with the dynamic 2D body and the behaviour counting its contacts.
inline constexpr const char* kCrateNode = "Crate";
// The crate's drawn cube, a child of the crate.
inline constexpr const char* kCrateBodyNode = "Crate Body";
// Level 0's animation clip (a shared asset after the "Resources" asset): position and rotation curves of
// kSampleClipPath, one float curve and two events; its range is (kSampleClipStart, kSampleClipStop).
inline constexpr const char* kSampleClipName = "Flag Wave";
// The level-0 game object whose Animation plays the clip automatically; the flag is its child.
inline constexpr const char* kSampleClipRootNode = "Pit Wall";
inline constexpr const char* kSampleClipPath = "Pit Flag";
inline constexpr float kSampleClipStart = 0.0f;
inline constexpr float kSampleClipStop = 2.5f;
// The clip's contents, for the tool and the fuzz seeds; the clip is empty before.
void FillSampleAnimationClip(AnimationClip& clip);

// The resource manager's path of the sample's "Resources" asset (a text asset).
inline constexpr const char* kResourcePath = "credits";
// The face file the built-in "Arial.ttf" font embeds (fonts-dejavu-core's DejaVu Sans).
const char* BuiltinFontFilePath();

// Level 0's lit corner (a camera, a plane of side kLitPlaneSide at the origin facing up, a cube of side 1
// standing on it turned by cubeYaw about y, a white directional light), for the checks of its pixels.
inline constexpr const char* kLitCameraNode = "Main Camera";
inline constexpr float kLitPlaneSide = 4.0f; // [m]
struct LitSceneValues
{
    float cameraPosition[3]; // [m]
    float cameraPitch;       // [deg] down about x
    float cameraFov;         // [deg] vertical
    float background[3];
    float planeAlbedo[3];
    float cubeAlbedo[3];
    float cubeYaw;       // [deg]
    float lightEuler[3]; // [deg] of the light's transform
    float crateAlbedo[3]; // the falling crate, drawn as a cube of side 1 at its 2D body
    // Level 1's camera (pitched as the lit camera, looking along +z, away from level 0's corner) and what
    // it sees: its clear colour and a floor 6 m ahead lit by the ambient light only.
    float garageCameraPosition[3]; // [m]
    float garageBackground[3];
    float garageFloorAlbedo[3];
};
const LitSceneValues& GetLitSceneValues();

// Level 0's sign: an upright square of side kSignSide facing the lit camera (-z), drawn unlit with a
// procedural material whose one texture is the "diffuse" output (4 x 4, one level, nearest texel) of the
// sample package's "bricks" graph: a checker of two cells a side, red at the bottom left and top right, the
// mortar grey at the other two. Its texture coordinates run from the bottom left (0, 0) to the top right.
inline constexpr const char* kSignNode = "Sign";
inline constexpr float kSignSide = 1.6f; // [m]
struct SignValues
{
    float centre[3]; // [m]
    const char* material;
    const char* texture;
    const char* graph;
    uint32_t outputUID; // the diffuse output's UID in the package
    float checker[3];
    float mortar[3];
};
const SignValues& GetSignValues();

// Level 0's hum: a looping 2D audio source with play on awake on the node kHumNode, playing the clip
// kHumClipName (a WAV of two sines, decompressed on load).
inline constexpr const char* kHumNode = "Hum";
inline constexpr const char* kHumClipName = "Sample Hum";
struct HumValues
{
    float seconds;
    uint32_t rate; // [Hz]
    float tones[2]; // [Hz]
    float amplitude;
};
const HumValues& GetHumValues();

// Level 0's exhaust: a looping particle system with play on awake on the node kExhaustNode, in its local
// space, emitting nothing from its rate and one burst of burstCount particles at the start of every loop of
// duration seconds; each particle lives lifetime seconds.
inline constexpr const char* kExhaustNode = "Exhaust";
struct ExhaustValues
{
    float position[3]; // [m]
    float duration;    // [s]
    float lifetime;    // [s]
    float speed;       // [m/s]
    uint16_t burstCount;
    uint32_t randomSeed;
    uint8_t color[3]; // the particles' start colour, opaque; drawn by the system's renderer
};
const ExhaustValues& GetExhaustValues();

// Level 0's title: a TextMesh "Kavra" in the built-in font, anchored at its middle centre above the sign,
// facing the lit camera, drawn with the built-in font's material.
inline constexpr const char* kTitleTextNode = "Title";
inline constexpr const char* kTitleText = "Kavra";
inline constexpr float kTitleCentre[3] = {0.0f, 3.3f, 1.8f}; // [m]
inline constexpr float kTitleCharacterSize = 0.3f;
// Level 0's rect-transform hierarchy: an 800 x 600 panel, a band stretched over it with a 10-unit margin,
// and a 50 x 20 badge anchored 10 units into the band's lower-left corner (pivot there too).
inline constexpr const char* kUIPanelNode = "UI Panel";
inline constexpr const char* kUIBandNode = "UI Band";
inline constexpr const char* kUIBadgeNode = "UI Badge";
// Level 0's legacy GUI, drawn by the lit camera's GUILayer: a pixel-correct GUIText in the built-in font at
// the upper left and a GUITexture of a generated nine-slice frame (an opaque border of kGUIFrameBorder
// texels around a translucent centre) at the upper right, both in viewport units.
inline constexpr const char* kGUITextNode = "GUI Label";
inline constexpr const char* kGUIText = "kavra-player";
inline constexpr float kGUITextPosition[2] = {0.05f, 0.92f};
inline constexpr const char* kGUITextureNode = "GUI Frame";
inline constexpr float kGUITexturePosition[2] = {0.85f, 0.8f};
inline constexpr float kGUITextureInset[4] = {-32.0f, -24.0f, 64.0f, 48.0f}; // [pixels]
inline constexpr int kGUIFrameSize = 32;                                   // [texels]
inline constexpr int kGUIFrameBorder = 8;                                  // [texels]
inline constexpr uint8_t kGUIFrameBorderColor[4] = {240, 200, 40, 255};
inline constexpr uint8_t kGUIFrameCentreColor[4] = {20, 20, 60, 160};

// Path ID of the built-in font's material in the built-in resources file, and that file's name as levels
// refer to it.
inline constexpr int32_t kBuiltinFontMaterialPathID = 10100;
inline constexpr const char* kBuiltinResourcesReference = "library/kavra default resources";

// The stored fields of the "Race Director"'s RaceDirector.
struct RaceDirectorValues
{
    int32_t laps;
    float firstWait; // [s]
    float stageWait; // [s]
    const char* resourceName;
};
const RaceDirectorValues& GetRaceDirectorValues();

// A script manager over the images of the assemblies, started so that scripts resolve their classes (the
// lines of its start naming engine classes that the engine image of this build lacks are left out).
ScriptManager* MakeBundleScriptManager(const std::vector<const char*>& assemblies);

// The objects that several files share, made once before the first file and kept until the last is
// written: the script manager, started over the managed images so that scripts resolve their classes,
// and the sample's script assets (stored in "sharedassets0.assets", referred to from "mainData"). Answers
// their instance IDs. The managed runtime must run.
std::set<int> MakeSharedObjects();
// The pointers to the shared objects are dropped (the objects themselves go with the registry).
void ForgetSharedObjects();

// "mainData": every global manager class the host registers, then level 0's scene.
void AddMainData(SampleFile& file);
// The scene file of level 1 (its name is the build settings' file name for level 1).
void AddLevel(SampleFile& file, int level);
// "sharedassets<level>.assets": path ID 1 is the level's preload data; the shared assets follow.
void AddSharedAssets(SampleFile& file, int level);
// "kavra default resources": the built-in resources whose class the host registers, at their path IDs.
void AddBuiltinResources(SampleFile& file);
} // namespace sampledata
