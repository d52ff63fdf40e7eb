#pragma once

// Fixture of the curve-binding tests: the camera test start-up (renderers, cameras, lights, meshes) with
// shaders and materials, the animation binding caches made as the engine's static start-up makes them,
// hierarchies built in code, and shaders whose materials hold "_Color" and "_Glossiness".

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include <zlib.h>

#include "Runtime/Animation/Binding/AnimationBindingTables.h"
#include "Runtime/Animation/Binding/CurveBinding.h"
#include "Runtime/Animation/Binding/CurveKey.h"
#include "Runtime/Camera/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Camera/Tests/Support/PropertyShaderBuilder.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/Utilities/CRC32.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace bindingtest
{
// zlib's CRC-32 of a text: the peer the engine's path and attribute hashes are checked against.
inline uint32_t ZlibCRC(const char* text)
{
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(text), uInt(std::strlen(text))));
}

class AnimationBindingTest : public cameratest::CameraTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterClassCallbacksOf<Shader>(nullptr, nullptr, &Shader::Cleanup);
        RegisterMaterialClass();
    }
    void SetUp() override
    {
        InitializeAnimationBindingCaches();
        cameratest::CameraTest::SetUp();
        previousBuilder = Surfex::GetShaderBuilder();
        Surfex::SetShaderBuilder(&builder);
    }
    void TearDown() override
    {
        cameratest::CameraTest::TearDown();
        Surfex::SetShaderBuilder(previousBuilder);
        CleanupAnimationBindingCaches();
    }

    // An active game object with a transform and the named components, under parent when given.
    static GameObject& MakeObject(const char* name, GameObject* parent = nullptr,
                                  std::initializer_list<const char*> components = {})
    {
        const char* names[4] = {nullptr, nullptr, nullptr, nullptr};
        size_t count = 0;
        for (const char* component : components)
            if (count < 3)
                names[count++] = component;
        GameObject* gameObject =
            CreateGameObjectWithHideFlags(name, false, 0, "Transform", names[0], names[1], names[2], nullptr);
        if (parent != nullptr)
            gameObject->GetTransform().SetParent(&parent->GetTransform());
        gameObject->Activate();
        return *gameObject;
    }
    template <class T> static T& Get(GameObject& gameObject)
    {
        T* component = static_cast<T*>(gameObject.FindComponentDerivedFrom(T::kClassID));
        EXPECT_NE(component, nullptr);
        return *component;
    }

    static Kavra::Material* MakeColorMaterial()
    {
        auto* shader =
            static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        shader->SetScript(EngineString("Shader \"Test/Colors\" { }"));
        return Kavra::Material::CreateMaterial(shader, 0);
    }

    // A mesh with blend-shape channels of those names (no frames: binding needs only the names).
    static Mesh& MakeMeshWithChannels(std::initializer_list<const char*> channels)
    {
        auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        BlendShapeData& data = mesh->GetBlendShapeDataForWriting();
        for (const char* name : channels)
        {
            MeshBlendShapeChannel channel;
            channel.name = ConstantString(name, kMemDynamicArray);
            channel.nameHash = ComputeCRC32(name, std::strlen(name));
            data.channels.push_back(channel);
        }
        return *mesh;
    }

    cameratest::PropertyShaderBuilder builder;
    Surfex::IShaderBuilder* previousBuilder = nullptr;
};
} // namespace bindingtest
