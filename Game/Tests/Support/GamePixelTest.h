#pragma once

// The game's pixel tests: the camera pixel rig (the engine's OpenGL ES device on the 64 x 64 target) with
// the managed runtime over the engine and game images, the game's script manager, the physics and audio
// modules and the default tags and layers, and the kit's scene parts. Programs that use it link the
// camera pixel support and the game test support.

#include "Game/Tests/Support/GameTestSupport.h"
#include "Platform/UiKit/Tests/Support/UiKitSceneParts.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace gametest
{
class GamePixelTest : public pixeltest::CameraPixelTest, public uikittest::UiKitSceneParts
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterScriptingClasses();
        ResetEngineModules();
        RegisterPhysicsModule();
        RegisterAudioModule();
        RegisterAllModuleClasses();
    }

    void SetUp() override
    {
        StartRuntimeOnce();
        CameraPixelTest::SetUp();
        if (HasFatalFailure() || !IsStarted())
            return;
        InstallGameOverPixelScene();
    }
};
} // namespace gametest
