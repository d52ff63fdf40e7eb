#pragma once

// The game's test rig: the managed runtime started once per process on "KavraEngine.dll" and the game
// image with the main internal calls; per test the engine with physics, input and time, a script manager
// over both images, objects built in code, and frames of the player loop on a virtual clock that moves
// exactly 1/60 s per frame.

#include <gtest/gtest.h>

#include "Managed/KavraEngine/Math/Color.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Scripting/ScriptBehaviour.h"

namespace kavraengine
{
struct Material;
struct Transform;
} // namespace kavraengine

namespace gametest
{
inline constexpr double kFrameSeconds = 1.0 / 60.0;

// Rendered objects for the game's colour and material code: a recording device for the shaders to build
// their programs on (nothing is drawn), set up by Begin and taken down by End.
class RenderedObjects
{
public:
    void Begin();
    void End();
    // A game object with a transform, a mesh filter and a mesh renderer with one material (of a shader
    // that declares the main colour "_Color") whose main colour is `color`: its managed transform.
    static kavraengine::Transform* Make(const char* name, kavraengine::Color color);
    static kavraengine::Material* MaterialOf(kavraengine::Transform* transform);
    // A shader from its text, known to KavraEngine.Shader.Find by the name (a script mapper is made for the
    // shaders and taken down by End).
    static void MakeShader(const char* name, const char* script);
    // The shaders the car builders look up: the rims' blur shader and the paint "Test/Paint" (main colour,
    // brake level and environment map), which the car tests' materials use.
    static void MakeCarShaders();

private:
    GfxDeviceRecorder device;
};

// The runtime over the engine and game images, once per process (the metadata is written first).
void StartRuntimeOnce();
// A script manager over the engine and game images, and the component hooks of scripts (after the engine
// classes are registered).
void InstallGameScriptManager();

struct CarRig;
struct CarBuildPrefabs;

class GameTest : public ::testing::Test
{
    friend struct CarRig;    // builds its car with the same scripts
    friend struct RigCar;    // the car of the wheel rig
    friend struct CarBuildPrefabs; // the prefabs of the car builder
    friend struct TestTrack; // the code-built track

protected:
    void SetUp() override;
    void TearDown() override;

    // One frame of the player loop after the clock moved 1/60 s.
    void RunFrame();
    void RunFrames(int count);

    // A game object with a transform at the origin.
    static ::GameObject& MakeObject(const char* name);
    // A script behaviour of the game class (the managed name in the game image) added to the object; its
    // managed instance.
    static vantor::Object* AddScript(::GameObject& target, const char* className);
    template <class T> static T* AddScript(::GameObject& target)
    {
        return static_cast<T*>(AddScript(target, vantor::ClassOf<T>()->name));
    }

    static InputManager& Input() { return GetInputManager(); }

    ManualMonotonicClock clock;
};
} // namespace gametest
