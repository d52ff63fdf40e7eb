#pragma once

// Fixture of the script class tests: the test image's runtime and record, an object model with the
// engine's core classes and the scripting list registered.

#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Scripting/Tests/ScriptingTestImage.h"

namespace stest
{
class ScriptClassesTest : public ScriptingTest
{
protected:
    void SetUp() override
    {
        ScriptingTest::SetUp();
        objectmodeltest::StartObjectModel();
        RegisterAllClasses();
        RegisterScriptingClasses();
        RegisterMoreClasses();
        RunClassRegisterCallbacks();
        InitializeManagerContext();
    }

    void TearDown() override
    {
        objectmodeltest::StopObjectModel();
        ScriptingTest::TearDown();
    }

    // Test stand-ins registered before the registry is built.
    virtual void RegisterMoreClasses() {}

    template <class T> static T* Make()
    {
        return static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }
};
} // namespace stest
