/*
 * Runs halos through the engine: Halo components and lights register records with the halo
 * manager, and the manager draws those records as one strip when the render loop calls it. The
 * tests change components and then read the manager's records, or render and then read the chunks
 * caught by the capturing device. Manager, camera and device come from the shared effects fixture,
 * so each test starts by building its own game objects. Records keep the order of registration,
 * and the checks by index rely on that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Tests/EffectsTestSupport.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"

namespace
{
using effectstest::CapturedChunk;
using effectstest::ExpectNear;

// Adds halo helpers to the effects fixture, whose manager, halos and captureDevice members the
// tests use directly.
class HaloTest : public effectstest::EffectsTest
{
protected:
    // Plain pointers into one game object. They own nothing and must not be used once that object
    // is destroyed.
    struct Glow
    {
        GameObject* gameObject;
        Halo* halo;
        Transform* transform;
    };
    // The position is set before activation, so the halo is already in place when it goes live.
    // Pass active as false to change more first, such as the layer, or to use the component
    // without activating it.
    Glow MakeHalo(const char* name, const Vector3f& position, bool active = true)
    {
        // The component names form a variable argument list that nullptr ends.
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, false, 0, "Transform", "Halo", nullptr);
        Glow g{gameObject, static_cast<Halo*>(gameObject->FindComponentExactClass(ClassID::Halo)),
               static_cast<Transform*>(gameObject->FindComponentExactClass(ClassID::Transform))};
        g.transform->SetPosition(position);
        if (active)
            gameObject->Activate();
        return g;
    }
    static std::vector<int> Handles()
    {
        std::vector<int> handles;
        for (const HaloRecord& record : GetHaloManagerPtr()->GetRecords())
            handles.push_back(record.handle);
        return handles;
    }
    // Returns a reference so that a test can clear the captured chunks between two renders.
    std::vector<CapturedChunk>& Chunks() { return captureDevice.dynamic.chunks; }
    // Searches by pointer and then compares the queue, so a renderable in another queue fails just
    // like one that is absent.
    static bool IsRenderable(CameraRenderable* renderable, int queue)
    {
        for (const auto& entry : GetRenderManager()->GetRenderables())
            if (entry.second == renderable)
                return entry.first == queue;
        return false;
    }
};

TEST_F(HaloTest, TheManagerIsARenderableAtQueue3000FromLoadToDestruction)
{
    ASSERT_EQ(GetHaloManagerPtr(), halos);
    EXPECT_TRUE(IsRenderable(halos, kHaloRenderQueue));
    EXPECT_EQ(kHaloRenderQueue, 3000);
    // A second load does not join twice.
    halos->OnAfterLoad(0);
    // Counts the entries under this queue; joining again on the second load would make it 2.
    EXPECT_EQ(GetRenderManager()->GetRenderables().count(kHaloRenderQueue), 1u);

    // The context lets go of the manager before it is destroyed, so a lookup cannot return a dead
    // pointer. The fixture's own pointer is cleared afterwards for the same reason.
    SetManagerPtrInContext(ManagerContext::kHaloManager, nullptr);
    DestroySingleObject(halos);
    halos = nullptr;
    // Empty, not just one shorter: the halo manager was the only renderable, and its destruction
    // took it off the list.
    EXPECT_TRUE(GetRenderManager()->GetRenderables().empty());
}

TEST_F(HaloTest, ComponentRecordsFollowTheComponent)
{
    Glow a = MakeHalo("A", Vector3f(1, 2, 3));
    Glow b = MakeHalo("B", Vector3f(4, 5, 6));
    EXPECT_EQ(a.halo->GetColor(), ColorRGBA32(128, 128, 128, 255));
    EXPECT_EQ(a.halo->GetSize(), 5.0f);
    ASSERT_EQ(Handles(), (std::vector<int>{1, 2}));
    const HaloRecord& first = halos->GetRecords()[0];
    ExpectNear(first.position, Vector3f(1, 2, 3));
    EXPECT_EQ(first.color, ColorRGBA32(128, 128, 128, 255));
    EXPECT_EQ(first.size, 5.0f);
    // The mask is 1 << layer, so the default layer 0 gives 1.
    EXPECT_EQ(first.layerMask, 1u);

    // Moves, colour, size and layer reach the record.
    a.transform->SetPosition(Vector3f(-1, 0, 0));
    a.halo->SetColor(ColorRGBA32(1, 2, 3, 4));
    a.gameObject->SetLayer(5);
    // This call has to follow SetLayer, as it is the refresh that carries layer 5 into the record
    // as bit 32.
    a.halo->SetSize(2.5f); // the layer is taken with the next refresh
    const HaloRecord& moved = halos->GetRecords()[0];
    ExpectNear(moved.position, Vector3f(-1, 0, 0));
    EXPECT_EQ(moved.color, ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(moved.size, 2.5f);
    EXPECT_EQ(moved.layerMask, 1u << 5);

    // Disabling gives the record back; enabling again takes a new handle.
    a.halo->SetEnabled(false);
    // 0 means that the component holds no record.
    EXPECT_EQ(a.halo->GetHaloHandle(), 0);
    EXPECT_EQ(Handles(), (std::vector<int>{2}));
    a.halo->SetEnabled(true);
    // The new record goes to the end, so A now comes after B although it was made first.
    EXPECT_EQ(Handles(), (std::vector<int>{2, 3}));
    DestroyGameObjectHierarchy(*b.gameObject);
    EXPECT_EQ(Handles(), (std::vector<int>{3}));
    DestroyGameObjectHierarchy(*a.gameObject);
    EXPECT_TRUE(halos->GetRecords().empty());
}

TEST_F(HaloTest, StoredFormPacksTheColourInOneValue)
{
    Glow g = MakeHalo("G", Vector3f(0, 0, 0), false);
    TypeTreeNode root;
    GenerateTypeTree(*g.halo, root, kTransferNone);
    const TypeTreeNode* color = FindTypeTreeNodeByPath(root, "m_Color");
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(std::string(color->m_Type.c_str()), "ColorRGBA");
    EXPECT_EQ(color->m_Version, 2);
    EXPECT_EQ(color->m_MetaFlag & 0x800u, 0x800u);
    // A single four-byte child holds all four channels; one child per channel would change the
    // stored layout.
    ASSERT_EQ(color->m_Children.size(), 1u);
    EXPECT_EQ(std::string(color->m_Children.front().m_Name.c_str()), "rgba");
    EXPECT_EQ(std::string(color->m_Children.front().m_Type.c_str()), "unsigned int");
    EXPECT_EQ(color->m_Children.front().m_ByteSize, 4);
    const TypeTreeNode* size = FindTypeTreeNodeByPath(root, "m_Size");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(std::string(size->m_Type.c_str()), "float");
    // Pins m_Size as the last field, so a field appended after it fails here.
    EXPECT_EQ(std::string(root.m_Children.back().m_Name.c_str()), "m_Size");

    g.halo->SetColor(ColorRGBA32(10, 20, 30, 40));
    // A negative size must survive the round trip unclamped.
    g.halo->SetSize(-2.0f);
    ByteArray bytes;
    ASSERT_TRUE(WriteObjectToByteArray(*g.halo, bytes, kTransferNone));
    // The target starts with the default colour and size 5, so a read that does nothing cannot
    // pass the checks below.
    Glow back = MakeHalo("Back", Vector3f(0, 0, 0), false);
    ASSERT_TRUE(ReadObjectFromByteArray(*back.halo, bytes, kTransferNone));
    EXPECT_EQ(back.halo->GetColor(), ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(back.halo->GetSize(), -2.0f);

    // HaloLayer stores Behaviour's fields only.
    GameObject* layered = CreateGameObjectWithHideFlags("L", false, 0, "Transform", "HaloLayer", nullptr);
    TypeTreeNode layer;
    GenerateTypeTree(*layered->FindComponentExactClass(ClassID::HaloLayer), layer, kTransferNone);
    ASSERT_FALSE(layer.m_Children.empty());
    // Fields of a derived class come after those of its base, so m_Enabled in last place shows
    // that HaloLayer adds none.
    EXPECT_EQ(std::string(layer.m_Children.back().m_Name.c_str()), "m_Enabled");
}

TEST_F(HaloTest, RenderDrawsEveryHaloInOneStripInCameraSpace)
{
    AddHiddenShader("Hidden/Internal-Halo");
    UseCameraAtOrigin();
    MakeHalo("Far", Vector3f(0, 0, 10));     // depth -10, size 5: full colour
    MakeHalo("Half", Vector3f(1, 0, 7.5f));  // depth -7.5: k = 129
    MakeHalo("Near", Vector3f(0, 0, 4));     // within one size: left out
    MakeHalo("Behind", Vector3f(0, 0, -10)); // behind the camera: left out
    // Made inactive so that layer 3 is set before the halo goes live, with no later refresh
    // needed.
    Glow culled = MakeHalo("Culled", Vector3f(0, 0, 20), false);
    culled.gameObject->SetLayer(3);
    culled.gameObject->Activate();
    manager->GetCurrentCamera()->SetCullingMask(~(1u << 3));
    // A view that differs from both identity and the camera's own. It proves that rendering puts
    // the device's matrix back, and that vertex positions come from the camera: this offset of -3
    // appears in none of them.
    Matrix4x4f savedView;
    savedView.SetTranslate(Vector3f(0, 0, -3));
    GetGfxDevice().SetViewMatrix(savedView);

    CullResults results;
    halos->RenderRenderable(results);
    ASSERT_EQ(Chunks().size(), 1u);
    const CapturedChunk& chunk = Chunks()[0];
    EXPECT_EQ(chunk.mask, 0x0Du);
    EXPECT_EQ(chunk.mode, int(kPrimitiveTriangleStrip));
    // Space is asked for all five records before any is tested, 5 * 21 = 105 vertices, and only
    // the 42 written are released as used.
    EXPECT_EQ(chunk.askedVertices, 5u * kHaloVertexCount);
    ASSERT_EQ(chunk.releasedVertices, 2u * kHaloVertexCount);
    EXPECT_TRUE(chunk.drawn);
    // The vertices are already in camera space, so any other view or world matrix at the draw
    // would transform them twice.
    EXPECT_TRUE(effectstest::SameMatrix(chunk.viewAtDraw, Matrix4x4f::Identity()));
    EXPECT_TRUE(effectstest::SameMatrix(chunk.worldAtDraw, Matrix4x4f::Identity()));
    EXPECT_TRUE(effectstest::SameMatrix(GetGfxDevice().GetViewMatrix(), savedView));

    // The first halo's centre, pulled toward the camera by a third of its size; the second's colour fades.
    ExpectNear(chunk.vertices[0].position, Vector3f(0, 0, -10 + 0.333f * 5));
    EXPECT_EQ(chunk.vertices[0].color, ColorRGBA32(128, 128, 128, 255));
    // Blocks follow the order of the records, so the second one belongs to "Half".
    const FlareVertex& second = chunk.vertices[kHaloVertexCount];
    ExpectNear(second.position, Vector3f(1, 0, -7.5f + 0.333f * 5));
    // Integer division rounds down: 128 * 129 / 256 gives 64 and 255 * 129 / 256 gives 128, so
    // alpha fades along with the colour.
    EXPECT_EQ(second.color, ColorRGBA32(128 * 129 / 256, 128 * 129 / 256, 128 * 129 / 256, 255 * 129 / 256));
}

TEST_F(HaloTest, NothingIsDrawnForReplacementRendersWithoutShaderOrWithoutRecords)
{
    UseCameraAtOrigin();
    CullResults results;
    halos->RenderRenderable(results); // no records
    MakeHalo("Far", Vector3f(0, 0, 10));
    halos->RenderRenderable(results); // no shader
    EXPECT_TRUE(Chunks().empty());

    // Added only after a render had failed to find it. The draw further down succeeds, so an early
    // miss is not remembered for good.
    Shader* shader = AddHiddenShader("Hidden/Internal-Halo");
    // Even the halo's own shader, set as the replacement, stops the draw.
    results.replacementShader = shader;
    halos->RenderRenderable(results);
    EXPECT_TRUE(Chunks().empty());
    results.replacementShader = nullptr;
    halos->RenderRenderable(results);
    // The same call now draws, so the empty results above came from the condition under test and
    // not from the setup.
    EXPECT_EQ(Chunks().size(), 1u);

    // Every halo left out: the chunk is given back empty and nothing is drawn.
    Chunks().clear();
    // A mask of 0 excludes every layer while the records stay in the list, so the chunk is still
    // requested before the builder finds nothing to write.
    manager->GetCurrentCamera()->SetCullingMask(0);
    halos->RenderRenderable(results);
    ASSERT_EQ(Chunks().size(), 1u);
    EXPECT_EQ(Chunks()[0].releasedVertices, 0u);
    EXPECT_FALSE(Chunks()[0].drawn);
}

TEST_F(HaloTest, LightHalosAndTheRecordLimit)
{
    // The light adds its halo through these hooks, so they must be installed before SetDrawHalo
    // can have an effect.
    ASSERT_NE(GetLightHaloFlareHooks().addHalo, nullptr);
    GameObject* gameObject = CreateGameObjectWithHideFlags("Lamp", false, 0, "Transform", "Light", nullptr);
    auto* light = static_cast<Light*>(gameObject->FindComponentExactClass(ClassID::Light));
    light->SetType(kLightPoint);
    light->SetRange(4.0f);
    gameObject->GetTransform().SetPosition(Vector3f(1, 2, 3));
    gameObject->Activate();
    light->SetDrawHalo(true);
    ASSERT_NE(light->GetHaloHandle(), 0);
    ASSERT_EQ(halos->GetRecords().size(), 1u);
    ExpectNear(halos->GetRecords()[0].position, Vector3f(1, 2, 3));
    // The light keeps the handle that the manager gave out, and needs it later to give the record
    // back.
    EXPECT_EQ(halos->GetRecords()[0].handle, light->GetHaloHandle());
    light->SetDrawHalo(false);
    EXPECT_EQ(light->GetHaloHandle(), 0);
    EXPECT_TRUE(halos->GetRecords().empty());

    // A full manager refuses: the light keeps no handle.
    for (int i = 0; i < kMaxHaloCount; ++i)
        ASSERT_NE(halos->AddHalo(), 0);
    // Turning the halo on asks for a record again. The refusal value 0 is also the light's value
    // for no halo, so a failed request leaves it as if it had none.
    light->SetDrawHalo(true);
    EXPECT_EQ(light->GetHaloHandle(), 0);
    EXPECT_EQ(halos->GetRecords().size(), size_t(kMaxHaloCount));
    // The light holds handle 0 here, so it has no record of its own to give back.
    DestroyGameObjectHierarchy(*gameObject);
}
} // namespace
