#pragma once

// The real engine under the managed API: the object model with the engine's classes, the script runtime
// started on KavraEngine.dll with the main internal-call list, and a script manager mapping engine classes
// to their wrapper classes.

#include "Runtime/Foundation/Tests/Files/ProcessTemporaryFolder.h"
#include <gtest/gtest.h>

#include <string>

#include "Managed/KavraEngine/KavraEngineImage.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/Tests/RaisedException.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace behaviourapitest
{
// The behaviour tests' script classes (BehaviourTestImage.cpp).
void RegisterBehaviourTestImage();
} // namespace behaviourapitest

namespace physics2dapitest
{
// The 2D physics tests' script classes (Physics2DTestImage.cpp).
void RegisterPhysics2DTestImage();
} // namespace physics2dapitest

namespace physics3dapitest
{
// The 3D physics message tests' script classes (Physics3DTestImage.cpp).
void RegisterPhysics3DTestImage();
} // namespace physics3dapitest

namespace audioapitest
{
// The audio filter tests' script classes (AudioFilterTestImage.cpp).
void RegisterAudioFilterTestImage();
} // namespace audioapitest

namespace enginetest
{
// The tests' own managed classes (EngineTestImage.cpp).
void RegisterEngineTestImage();

inline std::string StartRuntimeOnce()
{
    static std::string s_Folder;
    if (!s_Folder.empty())
        return s_Folder;
    kavraengine::RegisterKavraEngineImage();
    RegisterEngineTestImage();
    behaviourapitest::RegisterBehaviourTestImage();
    physics2dapitest::RegisterPhysics2DTestImage();
    physics3dapitest::RegisterPhysics3DTestImage();
    audioapitest::RegisterAudioFilterTestImage();
    InstallMainInternalCallList();
    s_Folder = MakeProcessTemporaryFolder("kavra-engine-api");
    EXPECT_FALSE(s_Folder.empty());
    EXPECT_TRUE(vantor::WriteGlobalMetadataToFolder(s_Folder.c_str()));
    EXPECT_TRUE(ScriptingRuntimeInitialize(s_Folder.c_str(), s_Folder.c_str(), 0, nullptr));
    return s_Folder;
}

using scriptingtest::Catch;
using scriptingtest::Raised;

// A managed string of the text.
inline vantor::ManagedString* S(const char* text)
{
    return vantor::StringNew(text);
}

class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartRuntimeOnce();
        objectmodeltest::StartObjectModel();
        RegisterAllClasses();
        RegisterScriptingClasses();
        RegisterMoreClasses();
        RunClassRegisterCallbacks();
        InitializeManagerContext();
        ScriptManagerRecord& record = GetScriptManagerRecord();
        record.images = {ScriptingFindAssemblyImage("KavraEngine"), ScriptingFindAssemblyImage("EngineTest")};
        record.commonClasses.engineObject = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Object");
        record.commonClasses.component = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Component");
        ScriptManager* manager = static_cast<ScriptManager*>(
            Object::CreateByClassID(ScriptManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        manager->RebuildClassIDToScriptingClass();
    }

    // Test classes, entered before the registry is built.
    virtual void RegisterMoreClasses() {}

    void TearDown() override
    {
        objectmodeltest::StopObjectModel();
        ClearScriptManagerRecord();
    }
};
} // namespace enginetest
