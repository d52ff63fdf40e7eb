#pragma once

// Fixture of the script class tests: the test image's runtime and record, an object model with the
// engine's core classes and the scripting list registered; helpers to build stored forms.

#include <cstdint>
#include <initializer_list>
#include <vector>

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

// A 32-bit value as stored (little-endian), and parts of a stored form one after the other.
inline std::vector<uint8_t> Int(uint32_t value)
{
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

inline std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const std::vector<uint8_t>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
} // namespace stest
