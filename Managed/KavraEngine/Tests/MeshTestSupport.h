#pragma once

// Fixture of the managed mesh tests: the engine under the managed API with the graphics, shader and camera
// classes, a recording device, the element classes of the mesh bindings' arrays, and managed value arrays
// to and from vectors.

#include <cstring>
#include <vector>

#include "Managed/KavraEngine/Rendering/Mesh.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Shaders/CGProgram.h"

namespace enginetest
{
class ManagedMeshTest : public EngineTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterGraphicsClasses();
        RegisterShaderClasses();
        RegisterCameraClasses();
    }
    void SetUp() override
    {
        EngineTest::SetUp();
        SetGfxDevice(&device);
        CommonScriptingClasses& common = GetScriptManagerRecord().commonClasses;
        common.int_32 = ScriptingClassFromName(ScriptingGetCoreLibraryImage(), "System", "Int32");
        common.vector2 = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Vector2");
        common.vector3 = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Vector3");
        common.color32 = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Color32");
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        SetGfxDevice(nullptr);
    }

    template <class T> static vantor::ManagedArray* ValueArray(const std::vector<T>& values)
    {
        vantor::ManagedArray* array = vantor::ArrayNew(vantor::TypeTraits<T>::Get(), int32_t(values.size()));
        if (!values.empty())
            std::memcpy(vantor::ArrayElementAddress(array, 0, int32_t(sizeof(T))), values.data(),
                        values.size() * sizeof(T));
        return array;
    }
    template <class T> static std::vector<T> Values(vantor::ManagedArray* array)
    {
        std::vector<T> values(vantor::ArrayGetLength(array));
        if (!values.empty())
            std::memcpy(values.data(), vantor::ArrayElementAddress(array, 0, int32_t(sizeof(T))),
                        values.size() * sizeof(T));
        return values;
    }
    // Null for a null wrapper or a destroyed mesh.
    static ::Mesh* Native(kavraengine::Mesh* mesh)
    {
        return mesh != nullptr ? dynamic_cast<::Mesh*>(::Object::LookupInstanceID(mesh->GetInstanceID())) : nullptr;
    }

    GfxDeviceRecorder device;
};
} // namespace enginetest
