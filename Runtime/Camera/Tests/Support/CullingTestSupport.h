#pragma once

// The camera test engine with the renderer scene and culling: a test renderer (class 25 as the abstract
// renderer part, class 23 as the concrete one) on a game object of its own, whose world bounds and layer
// are set directly. It registers itself in the real renderer scene (and leaves it when destroyed), keeps
// the handle the scene writes back, and logs its became-visible and became-invisible calls and every
// "OnWillRenderObject" its game object receives; script-like callbacks can be attached to each of them.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culling/Culling.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/GameObject/Component.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Log/LogCapture.h"

namespace culltest
{
inline std::vector<std::string>& Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

// The logged messages without the location lines the console adds.
inline std::vector<std::string> Messages(const ScopedLogCapture& log)
{
    std::vector<std::string> messages;
    for (const std::string& text : log.Texts())
        messages.push_back(text.substr(0, text.find('\n')));
    return messages;
}

class TestRendererBase : public Component, public BaseRenderer
{
public:
    using Super = Component;
    static constexpr int kClassID = ClassID::Renderer;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<TestRendererBase>(); }

    TestRendererBase(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode), BaseRenderer(kRendererMesh)
    {
    }
    ~TestRendererBase() override { Unregister(); }

    void Render(int, const ChannelAssignments&) override {}
    void UpdateTransformInfo() override
    {
        ++transformUpdates;
        TransformInfo& info = GetTransformInfoForWriting();
        info.worldAABB = bounds;
        info.localAABB = AABB(Vector3f(0, 0, 0), bounds.m_Extent);
        info.worldMatrix.SetIdentity();
        info.worldMatrix(0, 3) = bounds.m_Center.x;
        info.worldMatrix(1, 3) = bounds.m_Center.y;
        info.worldMatrix(2, 3) = bounds.m_Center.z;
        info.invScale = 1.0f;
    }
    void RendererBecameVisible() override
    {
        BaseRenderer::RendererBecameVisible();
        Calls().push_back("visible " + Name());
        if (onVisible)
            onVisible(*this);
    }
    void RendererBecameInvisible() override
    {
        BaseRenderer::RendererBecameInvisible();
        Calls().push_back("invisible " + Name());
        if (onInvisible)
            onInvisible(*this);
    }
    int GetLayer() const override { return layer; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Kavra::Material> GetMaterial(int) const override { return PPtr<Kavra::Material>(); }
    void SetSceneHandle(SceneHandle value) override { handle = value; }
    SceneHandle GetSceneHandle() const override { return handle; }
    Component* GetMessageReceiver() override { return this; }

    void WillRenderObject()
    {
        Calls().push_back("willrender " + Name());
        if (onWillRender)
            onWillRender(*this);
    }

    // Into the renderer scene (as the renderer component does when it becomes enabled).
    void Register()
    {
        handle = GetRendererScene().AddRenderer(*this);
    }
    // Out of it; a visible renderer tells itself it became invisible.
    void Unregister()
    {
        if (handle == kInvalidSceneHandle || GetRendererScenePtr() == nullptr)
            return;
        GetRendererScene().RemoveRenderer(handle);
        handle = kInvalidSceneHandle;
        if (IsVisibleInScene())
            RendererBecameInvisible();
    }
    void SetBounds(const AABB& box)
    {
        bounds = box;
        SetBoundsDirty();
        if (handle != kInvalidSceneHandle)
            GetRendererScene().MarkBoundsDirty(handle);
    }
    std::string Name() const { return name; }

    // Kept apart from the game object, which may go first when a test ends.
    std::string name = "?";
    AABB bounds{Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)};
    int layer = 0;
    SceneHandle handle = kInvalidSceneHandle;
    int transformUpdates = 0;
    std::function<void(TestRendererBase&)> onVisible;
    std::function<void(TestRendererBase&)> onInvisible;
    std::function<void(TestRendererBase&)> onWillRender;
    std::function<void(TestRendererBase&)> onPreCull;
};

class TestRenderer : public TestRendererBase
{
public:
    using Super = TestRendererBase;
    static constexpr int kClassID = ClassID::MeshRenderer;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<TestRenderer>(); }
    static void InitializeClass()
    {
        GameObject::RegisterMessageHandler(
            kClassID, EngineMessages::kOnWillRenderObject,
            [](Object* receiver, int, MessageData&) { static_cast<TestRenderer*>(receiver)->WillRenderObject(); },
            0);
        GameObject::RegisterMessageHandler(
            kClassID, EngineMessages::kPreCull,
            [](Object* receiver, int, MessageData&) {
                auto* renderer = static_cast<TestRenderer*>(receiver);
                Calls().push_back("precull " + renderer->Name());
                if (renderer->onPreCull)
                    renderer->onPreCull(*renderer);
            },
            0);
    }
    TestRenderer(MemoryLabel label, ObjectCreateMode mode) : TestRendererBase(label, mode) {}
};

class CullingTest : public cameratest::CameraTest
{
protected:
    void RegisterMoreClasses() override
    {
        // The test renderer stands in for the Renderer component as class 25 (its handlers would take the
        // test renderer for a Renderer).
        UnregisterClassCallbacks(ClassID::Renderer);
        RegisterClassCallbacks(TestRenderer::kClassID, &TestRenderer::RegisterClass, &TestRenderer::InitializeClass,
                               nullptr, nullptr);
    }
    void SetUp() override
    {
        cameratest::CameraTest::SetUp();
        Calls().clear();
        ASSERT_NE(GetRendererScenePtr(), nullptr);
        // The pipeline steps of the renderer scene and culling, as the player installs them.
        CreateRendererScene();
    }
    void TearDown() override
    {
        cameratest::CameraTest::TearDown();
        Calls().clear();
    }

    RendererScene& Scene() { return GetRendererScene(); }

    // Every node's renderer name in handle order ("-" for a placeholder); each renderer's handle must match.
    std::vector<std::string> Nodes()
    {
        std::vector<std::string> names;
        for (int i = 0; i < Scene().GetRendererCount(); ++i)
        {
            const SceneNode& node = Scene().GetNode(i);
            if (node.renderer == nullptr)
            {
                names.push_back("-");
                continue;
            }
            auto* renderer = static_cast<TestRenderer*>(node.renderer);
            EXPECT_EQ(renderer->handle, i) << renderer->Name();
            names.push_back(renderer->Name());
        }
        return names;
    }

    // A registered renderer on a game object of that name, its bounds centred there with half size 0.5.
    static TestRenderer& MakeRenderer(const char* name, const Vector3f& centre,
                                      const Vector3f& extents = Vector3f(0.5f, 0.5f, 0.5f), bool registered = true)
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, false, 0, "Transform", "MeshRenderer", nullptr);
        auto* renderer = static_cast<TestRenderer*>(gameObject->FindComponentExactClass(ClassID::MeshRenderer));
        renderer->bounds = AABB(centre, extents);
        renderer->name = name;
        gameObject->Activate();
        if (registered)
            renderer->Register();
        return *renderer;
    }

    // A camera at a position looking along +z (its transform's forward), far plane 100.
    static Camera& MakeCameraAt(const char* name, const Vector3f& position, float depth = 0.0f)
    {
        Camera& camera = MakeCamera(name, depth);
        camera.GetGameObject().GetTransform().SetLocalPosition(position);
        camera.SetNear(0.3f);
        camera.SetFar(100.0f);
        return camera;
    }

    // The renderers culling found visible (node order), by game-object name.
    static std::vector<std::string> VisibleNames(const CullResults& results)
    {
        std::vector<std::string> names;
        for (const VisibleNode& node : results.nodes)
            names.push_back(static_cast<TestRendererBase*>(node.renderer)->Name());
        return names;
    }

    // Culls the camera as its own render does (flags 4, plus 2 with occlusion culling on).
    static void Cull(Camera& camera, CullResults& results) { camera.Cull(results); }
};
} // namespace culltest
