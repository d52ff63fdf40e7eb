// KavraEngine.Mesh, KavraEngine.MeshFilter, KavraEngine.Renderer and KavraEngine.BoneWeight through the
// managed API over the engine's meshes, filters and mesh renderers: the readability rule, channels in and
// out, triangles, the filter's own mesh, the material slots, subset indices, sorting and the refusals of
// null and destroyed objects. (The drawing is tested on a real device, in GLMaterial.)

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Managed/KavraEngine/Math/Color32.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Mesh.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Managed/KavraEngine/Tests/MeshTestSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Camera/Renderers/MeshRenderer.h"
#include "Runtime/Camera/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Material.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;

// Tests here keep two handles on one object: the managed wrapper the calls go through, and the
// native object whose state is checked afterwards. Native creation goes straight to the engine's
// factories, so only the managed call under test sits between the two.
class ManagedMeshRendererTest : public ManagedMeshTest
{
protected:
    // The cast is unchecked, so T has to match the object's real class. Several tests therefore
    // assert the wrapper's klass before they rely on it.
    template <class T> static T* W(::Object* object) { return static_cast<T*>(ScriptingWrapperForObject(object)); }

    // A quad of four coloured vertices in two triangles, made by a script.
    static ke::Mesh* MakeQuad()
    {
        // New and Construct are separate steps, and the setters need both done first.
        auto* mesh = vantor::New<ke::Mesh>();
        mesh->Construct();
        // Vertices go in before triangles because indices are checked against the current vertex
        // count; on an empty mesh index 2 would be refused.
        mesh->set_vertices(ValueArray<ke::Vector3>({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}));
        mesh->set_triangles(ValueArray<int32_t>({0, 2, 1, 0, 3, 2}));
        // The last colour has four different components, so a read that swaps or drops one shows
        // up in the tests.
        mesh->set_colors32(ValueArray<ke::Color32>({{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {1, 2, 3, 4}}));
        return mesh;
    }
    static Kavra::Material* MakeMaterial(const char* name)
    {
        auto* material = static_cast<Kavra::Material*>(
            ::Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
        material->SetName(name);
        return material;
    }
    ::MeshRenderer* MakeRenderer(::GameObject*& object)
    {
        // The component names form a variable argument list that ends at nullptr. The object goes
        // back through the reference parameter, so callers can reach its filter and transform too.
        object = CreateGameObjectWithComponents("Skid", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        return object->QueryComponent<::MeshRenderer>();
    }
};

TEST_F(ManagedMeshRendererTest, AScriptMadeMeshHoldsItsChannelsAndTriangles)
{
    ke::Mesh* mesh = MakeQuad();
    ASSERT_EQ(mesh->klass, vantor::ClassOf<ke::Mesh>());
    ASSERT_NE(Native(mesh), nullptr);
    EXPECT_TRUE(mesh->get_canAccess());
    EXPECT_EQ(mesh->get_vertexCount(), 4);
    EXPECT_EQ(mesh->get_subMeshCount(), 1);
    const auto vertices = Values<ke::Vector3>(mesh->get_vertices());
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_EQ(vertices[2].x, 1.0f);
    EXPECT_EQ(vertices[3].y, 1.0f);
    EXPECT_EQ(Values<int32_t>(mesh->get_triangles()), (std::vector<int32_t>{0, 2, 1, 0, 3, 2}));
    // With a single submesh, the whole list and the list of submesh 0 have to be identical, order
    // included.
    EXPECT_EQ(Values<int32_t>(mesh->GetTriangles(0)), (std::vector<int32_t>{0, 2, 1, 0, 3, 2}));
    const auto colours = Values<ke::Color32>(mesh->get_colors32());
    ASSERT_EQ(colours.size(), 4u);
    EXPECT_EQ(colours[3].r, 1);
    EXPECT_EQ(colours[3].a, 4);
    // Without texture coordinates the read is empty and silent.
    ScopedLogCapture log;
    // The log capture opens just before these reads, so the zero count below covers them alone.
    EXPECT_EQ(vantor::ArrayGetLength(mesh->get_uv()), 0u);
    EXPECT_EQ(vantor::ArrayGetLength(mesh->get_normals()), 0u);
    EXPECT_EQ(log.Count(), 0u) << log.All();
    mesh->RecalculateNormals();
    // Recalculating creates the normals channel that was absent a moment ago, with one normal for
    // each of the four vertices.
    EXPECT_EQ(Values<ke::Vector3>(mesh->get_normals()).size(), 4u);
    mesh->set_uv(ValueArray<ke::Vector2>({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_EQ(Values<ke::Vector2>(mesh->get_uv())[2].y, 1.0f);
    // Null removes the channel.
    mesh->set_uv(nullptr);
    EXPECT_EQ(vantor::ArrayGetLength(mesh->get_uv()), 0u);
}

TEST_F(ManagedMeshRendererTest, SetTrianglesLeavesOneSubMeshAndARefusedListChangesNothing)
{
    ke::Mesh* mesh = MakeQuad();
    ::Mesh* native = Native(mesh);
    // Extra submeshes are set up natively so that the next managed assignment has something to
    // collapse: the count goes from 3 to 1.
    native->SetSubMeshCount(3, true);
    EXPECT_EQ(mesh->get_subMeshCount(), 3);
    mesh->set_triangles(ValueArray<int32_t>({0, 1, 2}));
    EXPECT_EQ(mesh->get_subMeshCount(), 1);
    // Raising the count to 2 makes a refusal visible. A list that was accepted by mistake would
    // bring the count back to 1, and the check in the loop would fail.
    native->SetSubMeshCount(2, true);
    struct Case
    {
        const char* what;
        std::vector<int32_t> triangles;
        const char* message;
    };
    // Each list breaks one rule. {0, 1} has valid indices but the wrong length; 4 is the first
    // index past four vertices (0 to 3); -1 tests the lower bound, which a comparison against the
    // vertex count alone would miss in signed arithmetic.
    const Case cases[] = {
        {"not a multiple of 3", {0, 1}, "The number of supplied triangle indices must be a multiple of 3."},
        {"past the vertices", {0, 1, 4}, "Some indices are referencing out of bounds vertices."},
        {"negative", {0, 1, -1}, "Some indices are referencing out of bounds vertices."},
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each case lets the count be exactly 1, so a refusal that logs twice,
        // or not at all, fails under its own label.
        ScopedLogCapture log;
        mesh->set_triangles(ValueArray<int32_t>(c.triangles));
        ASSERT_EQ(log.Count(), 1u) << c.what;
        EXPECT_NE(log.Texts()[0].find(c.message), std::string::npos) << log.All();
        EXPECT_EQ(mesh->get_subMeshCount(), 2) << c.what;
        // {0, 1, 2} is the last list that was accepted; it has to survive in submesh 0 through all
        // three refusals.
        EXPECT_EQ(Values<int32_t>(mesh->GetTriangles(0)), (std::vector<int32_t>{0, 1, 2})) << c.what;
    }
}

TEST_F(ManagedMeshRendererTest, UnreadableMeshesRefuseEveryGuardedCall)
{
    ke::Mesh* mesh = MakeQuad();
    ::Mesh* native = Native(mesh);
    // The refusal messages quote the mesh name, so it is set before any guarded call.
    native->SetName("Track");
    native->SetIsReadable(false);
    EXPECT_FALSE(mesh->get_canAccess());
    struct Case
    {
        const char* message;
        std::function<vantor::ManagedArray*()> call;
    };
    // Adapts a call without a result to the table's signature by returning a null array. The
    // returned lambda copies f, so the wrapped call outlives the temporary passed in. A null array
    // has length 0 in the check below, which lets getters and setters share one loop.
    auto none = [](std::function<void()> f) { return [f] { f(); return static_cast<vantor::ManagedArray*>(nullptr); }; };
    // The setters pass null on purpose: on a readable mesh null removes a channel, so a guard that
    // logged but still went on would lose data that is counted after the loop.
    const Case cases[] = {
        {"Not allowed to access vertices on mesh 'Track'", [&] { return mesh->get_vertices(); }},
        {"Not allowed to access vertices on mesh 'Track'", none([&] { mesh->set_vertices(nullptr); })},
        {"Not allowed to access normals on mesh 'Track'", [&] { return mesh->get_normals(); }},
        {"Not allowed to access normals on mesh 'Track'", none([&] { mesh->set_normals(nullptr); })},
        {"Not allowed to access tangents on mesh 'Track'", none([&] { mesh->set_tangents(nullptr); })},
        {"Not allowed to access uv on mesh 'Track'", [&] { return mesh->get_uv(); }},
        {"Not allowed to access colors on mesh 'Track'", [&] { return mesh->get_colors32(); }},
        {"Not allowed to access colors on mesh 'Track'", none([&] { mesh->set_colors(nullptr); })},
        {"Not allowed to access colors on mesh 'Track'", none([&] { mesh->set_colors32(nullptr); })},
        {"Not allowed to access triangles on mesh 'Track'", [&] { return mesh->get_triangles(); }},
        {"Not allowed to access triangles on mesh 'Track'", none([&] { mesh->set_triangles(nullptr); })},
        {"Not allowed to call GetTriangles() on mesh 'Track'", [&] { return mesh->GetTriangles(0); }},
        {"Not allowed to call RecalculateBounds() on mesh 'Track'", none([&] { mesh->RecalculateBounds(); })},
        {"Not allowed to call RecalculateNormals() on mesh 'Track'", none([&] { mesh->RecalculateNormals(); })},
    };
    for (const Case& c : cases)
    {
        ScopedLogCapture log;
        vantor::ManagedArray* result = c.call();
        ASSERT_EQ(log.Count(), 1u) << c.message;
        // rfind with position 0 can match only at the start, so this is a prefix test: text may
        // follow the message but not precede it.
        EXPECT_EQ(log.Texts()[0].rfind(c.message, 0), 0u) << log.All();
        EXPECT_EQ(vantor::ArrayGetLength(result), 0u) << c.message;
    }
    // Nothing changed, and the unguarded calls answer.
    native->SetIsReadable(true);
    EXPECT_EQ(Values<ke::Vector3>(mesh->get_vertices()).size(), 4u);
    EXPECT_EQ(Values<int32_t>(mesh->get_triangles()).size(), 6u);
    EXPECT_EQ(Values<ke::Color32>(mesh->get_colors32()).size(), 4u);
    native->SetIsReadable(false);
    ScopedLogCapture log;
    EXPECT_EQ(mesh->get_vertexCount(), 4);
    EXPECT_EQ(mesh->get_subMeshCount(), 1);
    mesh->MarkDynamic();
    EXPECT_EQ(log.Count(), 0u) << log.All();
}

TEST_F(ManagedMeshRendererTest, AStoredVertexBlockShorterThanItsVerticesReadsAsEmptyChannels)
{
    // The quad through the engine's writer, then its vertex block cut by 4 bytes while the vertex count
    // stays: the stored size no longer holds four vertices.
    ::Mesh* source = Native(MakeQuad());
    source->SetName("Short");
    // The byte array is edited in place below, so the damaged mesh differs from a properly written
    // one only in its vertex block.
    ByteArray bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteObjectToByteArray(*source, bytes, kTransferNone));
    const VertexData& vertices = source->GetVertexData();
    const uint32_t dataSize = vertices.GetDataSize();
    ASSERT_GT(dataSize, 4u);
    size_t at = 0;
    // Finds the block by content: a 4-byte size equal to dataSize, followed by the very bytes the
    // mesh holds. Comparing both keeps a chance match of the size alone from being taken for the
    // block. The loop bound keeps both reads inside the array.
    for (; at + 4 + dataSize <= bytes.size(); ++at)
    {
        uint32_t stored = 0;
        std::memcpy(&stored, bytes.data() + at, 4);
        if (stored == dataSize && std::memcmp(bytes.data() + at + 4, vertices.GetDataPtr(), dataSize) == 0)
            break;
    }
    // Doubles as the not-found check: a search without a match stops only once at + 4 + dataSize
    // exceeds the array size.
    ASSERT_LE(at + 4 + dataSize, bytes.size()) << "the stored vertex block";
    const uint32_t shorter = dataSize - 4;
    // The size prefix and the bytes shrink together. If the block were 64 bytes, the prefix would
    // become 60 and the last 4 bytes would go, so the fields stored after it still start where the
    // reader looks for them. Lowering only the prefix would shift all later fields by 4 bytes.
    std::memcpy(bytes.data() + at, &shorter, 4);
    bytes.erase(bytes.begin() + ptrdiff_t(at + 4 + shorter), bytes.begin() + ptrdiff_t(at + 4 + dataSize));

    auto* loaded = static_cast<::Mesh*>(::Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    // Capture starts before both the read and OnAfterLoad, so the report is found whichever of the
    // two steps writes it.
    ScopedLogCapture log;
    ReadObjectFromByteArray(*loaded, bytes, kTransferNone);
    loaded->OnAfterLoad(0);
    // The load reports the block and drops the vertices (and the triangles that named them).
    EXPECT_NE(log.All().find("Mesh 'Short' holds inconsistent data: the vertex data does not fit its bytes."),
              std::string::npos)
        << log.All();
    auto* mesh = W<ke::Mesh>(loaded);
    EXPECT_EQ(mesh->get_vertexCount(), 0);
    EXPECT_EQ(vantor::ArrayGetLength(mesh->get_vertices()), 0u);
    EXPECT_EQ(vantor::ArrayGetLength(mesh->get_normals()), 0u);
    EXPECT_EQ(vantor::ArrayGetLength(mesh->get_uv()), 0u);
    EXPECT_EQ(vantor::ArrayGetLength(mesh->get_colors32()), 0u);
    EXPECT_EQ(vantor::ArrayGetLength(mesh->get_triangles()), 0u);
    // Refilled by a script, the mesh reads back whole.
    mesh->set_vertices(ValueArray<ke::Vector3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(Values<ke::Vector3>(mesh->get_vertices()).size(), 3u);
}

TEST_F(ManagedMeshRendererTest, ClearWithoutArgumentKeepsTheLayout)
{
    ke::Mesh* kept = MakeQuad();
    ke::Mesh* dropped = MakeQuad();
    kept->Clear();
    dropped->Clear(false);
    EXPECT_EQ(kept->get_vertexCount(), 0);
    EXPECT_EQ(dropped->get_vertexCount(), 0);
    // Both meshes have no vertices now, so only the channel mask tells the calls apart: Clear()
    // keeps the set of channels, while Clear(false) resets it to 0.
    EXPECT_NE(Native(kept)->GetVertexData().GetChannelMask(), 0u);
    EXPECT_EQ(Native(dropped)->GetVertexData().GetChannelMask(), 0u);
}

TEST_F(ManagedMeshRendererTest, TheFilterHandsOutItsOwnMesh)
{
    ::GameObject* object = nullptr;
    MakeRenderer(object);
    auto* nativeFilter = object->QueryComponent<::MeshFilter>();
    ke::MeshFilter* filter = W<ke::MeshFilter>(nativeFilter);
    ASSERT_EQ(filter->klass, vantor::ClassOf<ke::MeshFilter>());
    ke::Mesh* mesh = MakeQuad();
    Native(mesh)->SetName("Skid");
    filter->set_sharedMesh(mesh);
    EXPECT_EQ(filter->get_sharedMesh(), mesh);
    // The first get_mesh copies the shared mesh, adds " Instance" to its name and makes the copy
    // the filter's shared mesh. Later calls return that same copy, so a filter does not pile up
    // copies.
    ke::Mesh* own = filter->get_mesh();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, mesh);
    EXPECT_STREQ(Native(own)->GetName(), "Skid Instance");
    EXPECT_EQ(filter->get_sharedMesh(), own);
    EXPECT_EQ(filter->get_mesh(), own);
    EXPECT_EQ(own->get_vertexCount(), 4);
    // set_mesh resolves the mesh (a destroyed one gives 0); set_sharedMesh keeps the ID as it stands.
    const int id = mesh->GetInstanceID();
    DestroySingleObject(Native(mesh));
    filter->set_mesh(mesh);
    EXPECT_EQ(nativeFilter->GetSharedMeshRef(), 0);
    filter->set_sharedMesh(mesh);
    EXPECT_EQ(nativeFilter->GetSharedMeshRef(), id);
    filter->set_sharedMesh(nullptr);
    EXPECT_EQ(filter->get_sharedMesh(), nullptr);
}

TEST_F(ManagedMeshRendererTest, MaterialSlots)
{
    ::GameObject* object = nullptr;
    ::MeshRenderer* native = MakeRenderer(object);
    ke::Renderer* renderer = W<ke::Renderer>(native);
    ASSERT_EQ(renderer->klass, vantor::ClassOf<ke::MeshRenderer>());
    Kavra::Material* red = MakeMaterial("Red");
    Kavra::Material* blue = MakeMaterial("Blue");
    // None: set_material makes one slot; get_sharedMaterial is null without slots.
    renderer->set_sharedMaterials(nullptr);
    EXPECT_EQ(renderer->get_sharedMaterial(), nullptr);
    EXPECT_EQ(vantor::ArrayGetLength(renderer->get_sharedMaterials()), 0u);
    renderer->set_material(W<ke::Material>(red));
    EXPECT_EQ(native->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->get_sharedMaterial(), W<ke::Material>(red));
    // Three: only the first is replaced.
    vantor::ManagedArray* three = vantor::ArrayNew(vantor::ClassOf<ke::Material>(), 3);
    vantor::ArraySetReference(three, 0, W<ke::Material>(red));
    vantor::ArraySetReference(three, 2, W<ke::Material>(blue));
    renderer->set_sharedMaterials(three);
    ASSERT_EQ(native->GetMaterialCount(), 3);
    EXPECT_EQ(native->GetMaterialInstanceID(1), 0);
    renderer->set_material(W<ke::Material>(blue));
    EXPECT_EQ(native->GetMaterialCount(), 3);
    EXPECT_EQ(native->GetMaterialInstanceID(0), blue->GetInstanceID());
    EXPECT_EQ(native->GetMaterialInstanceID(2), blue->GetInstanceID());
    vantor::ManagedArray* shared = renderer->get_sharedMaterials();
    ASSERT_EQ(vantor::ArrayGetLength(shared), 3u);
    // The result is typed as an array of materials, not of plain objects, which a script's cast or
    // type test would notice.
    EXPECT_EQ(shared->klass, vantor::GetArrayClass(vantor::ClassOf<ke::Material>()));
    EXPECT_EQ(vantor::ArrayGetReference(shared, 1), nullptr);
    // A destroyed material leaves its slot empty.
    ke::Material* redWrapper = W<ke::Material>(red);
    DestroySingleObject(red);
    vantor::ManagedArray* one = vantor::ArrayNew(vantor::ClassOf<ke::Material>(), 1);
    vantor::ArraySetReference(one, 0, redWrapper);
    renderer->set_sharedMaterials(one);
    ASSERT_EQ(native->GetMaterialCount(), 1);
    EXPECT_EQ(native->GetMaterialInstanceID(0), 0);
    // get_material and get_materials hand out the renderer's own copies.
    renderer->set_material(W<ke::Material>(blue));
    ke::Material* own = renderer->get_material();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, W<ke::Material>(blue));
    EXPECT_EQ(renderer->get_material(), own);
    vantor::ManagedArray* materials = renderer->get_materials();
    ASSERT_EQ(vantor::ArrayGetLength(materials), 1u);
    // get_materials finds the copy that get_material already made and does not copy it again.
    EXPECT_EQ(vantor::ArrayGetReference(materials, 0), own);
}

TEST_F(ManagedMeshRendererTest, SubsetIndicesSortingAndLightmapData)
{
    ::GameObject* object = nullptr;
    ::MeshRenderer* native = MakeRenderer(object);
    ke::Renderer* renderer = W<ke::Renderer>(native);
    native->SetMaterialCount(2);
    // Writing past the end grows the renderer: index 5 needs 5 + 1 = 6 slots, up from 2, and the
    // subset indices grow to the same length.
    renderer->SetSubsetIndex(5, 1);
    EXPECT_EQ(native->GetMaterialCount(), 6);
    ASSERT_EQ(native->GetSubsetIndices().size(), 6u);
    EXPECT_EQ(native->GetSubsetIndices()[5], 1u);
    // -1 is below the range, 65536 does not fit 16 bits, and 2147483647 would overflow a signed
    // index + 1. Each must log once and leave the six slots alone.
    for (int bad : {-1, 65536, 2147483647})
    {
        ScopedLogCapture log;
        renderer->SetSubsetIndex(bad, 0);
        EXPECT_EQ(log.Count(), 1u) << bad;
        EXPECT_EQ(native->GetMaterialCount(), 6) << bad;
    }
    // The order is kept in 16 signed bits, so large values wrap and are not clamped: 40000 - 65536
    // = -25536. -7 fits and comes back unchanged.
    renderer->set_sortingOrder(40000);
    EXPECT_EQ(renderer->get_sortingOrder(), -25536);
    renderer->set_sortingOrder(-7);
    EXPECT_EQ(renderer->get_sortingOrder(), -7);
    renderer->set_sortingLayerName(vantor::StringNew(""));
    EXPECT_TRUE(vantor::StringEqualsUtf8(renderer->get_sortingLayerName(), ""));
    EXPECT_EQ(renderer->get_sortingLayerID(), 0);
    // An unknown layer name does not raise; the ID reads 0 afterwards.
    renderer->set_sortingLayerName(vantor::StringNew("No such layer"));
    EXPECT_EQ(renderer->get_sortingLayerID(), 0);
    EXPECT_EQ(renderer->get_lightmapIndex(), -1);
    native->SetLightmapIndex(3);
    // Four different components, so a getter that mixes up their order fails on y or z.
    native->SetLightmapScaleOffset(Vector4f(0.5f, 0.25f, 0.125f, 1.0f));
    EXPECT_EQ(renderer->get_lightmapIndex(), 3);
    EXPECT_EQ(renderer->get_lightmapTilingOffset().y, 0.25f);
    EXPECT_EQ(renderer->get_lightmapTilingOffset().z, 0.125f);
    renderer->set_castShadows(false);
    renderer->set_receiveShadows(false);
    EXPECT_FALSE(native->GetCastShadows());
    EXPECT_FALSE(native->GetReceiveShadows());
    EXPECT_TRUE(renderer->get_enabled());
    renderer->set_enabled(false);
    EXPECT_FALSE(native->GetEnabled());
    EXPECT_EQ(renderer->get_staticBatchIndex(), 0);
    // The renderer refers to the root by instance ID, so the check compares IDs and not wrappers.
    renderer->set_staticBatchRootTransform(W<ke::Transform>(object->QueryComponent<::Transform>()));
    EXPECT_EQ(native->GetStaticBatchRoot().GetInstanceID(), object->QueryComponent<::Transform>()->GetInstanceID());
}

TEST_F(ManagedMeshRendererTest, SkinnedRendererBonesAndMesh)
{
    ::GameObject* object = CreateGameObjectWithComponents("Driver", "Transform", "SkinnedMeshRenderer", nullptr);
    auto* native = object->QueryComponent<::SkinnedMeshRenderer>();
    ASSERT_NE(native, nullptr);
    auto* renderer = W<ke::SkinnedMeshRenderer>(native);
    ASSERT_EQ(renderer->klass, vantor::ClassOf<ke::SkinnedMeshRenderer>());
    ::GameObject* bone = CreateGameObjectWithComponents("Bone", "Transform", nullptr);
    ::Transform* boneTransform = bone->QueryComponent<::Transform>();
    // Element 1 stays null. It must become an empty entry with ID 0 and not be skipped, because
    // bones are addressed by position.
    vantor::ManagedArray* bones = vantor::ArrayNew(vantor::ClassOf<ke::Transform>(), 2);
    vantor::ArraySetReference(bones, 0, W<ke::Transform>(boneTransform));
    renderer->set_bones(bones);
    ASSERT_EQ(native->GetBones().size(), 2u);
    EXPECT_EQ(native->GetBones()[0].GetInstanceID(), boneTransform->GetInstanceID());
    EXPECT_EQ(native->GetBones()[1].GetInstanceID(), 0);
    renderer->set_bones(nullptr);
    EXPECT_EQ(native->GetBones().size(), 0u);
    ke::Mesh* mesh = MakeQuad();
    renderer->set_sharedMesh(mesh);
    EXPECT_EQ(native->GetSharedMeshID(), mesh->GetInstanceID());
    DestroySingleObject(Native(mesh));
    // Unlike the mesh filter's set_sharedMesh, which keeps a destroyed mesh's ID, this setter
    // resolves the mesh first and stores 0. The slot held the live ID until now, so the 0 comes
    // from this call.
    renderer->set_sharedMesh(mesh);
    EXPECT_EQ(native->GetSharedMeshID(), 0);
}

TEST_F(ManagedMeshRendererTest, DestroyedComponentsAndMeshesRaise)
{
    ::GameObject* object = nullptr;
    // MakeRenderer fills object, which the next line needs. All wrappers are taken before anything
    // is destroyed.
    ke::Renderer* renderer = W<ke::Renderer>(MakeRenderer(object));
    ke::MeshFilter* filter = W<ke::MeshFilter>(object->QueryComponent<::MeshFilter>());
    ke::Mesh* mesh = MakeQuad();
    // The mesh was never assigned to the filter and belongs to no game object, so it is destroyed
    // on its own; the components go with their object.
    DestroySingleObject(Native(mesh));
    DestroyObjectImmediateChecked(object, true);
    // Arguments are ones a live object accepts, such as a null material or slot 0, so the
    // exception can only come from the destroyed target.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"renderer enabled", [&] { renderer->get_enabled(); }},
        {"renderer material", [&] { renderer->set_material(nullptr); }},
        {"renderer subset", [&] { renderer->SetSubsetIndex(0, 0); }},
        {"renderer sorting", [&] { renderer->get_sortingOrder(); }},
        {"filter mesh", [&] { filter->get_mesh(); }},
        {"filter shared mesh", [&] { filter->set_sharedMesh(nullptr); }},
        {"mesh vertices", [&] { mesh->get_vertices(); }},
        {"mesh count", [&] { mesh->get_vertexCount(); }},
        {"mesh dynamic", [&] { mesh->MarkDynamic(); }},
    };
    for (const auto& [what, call] : calls)
    {
        // Catch turns the managed exception into its class name and message, so one table covers
        // calls of different classes. The message has to be empty as well.
        const Raised raised = Catch(call);
        EXPECT_EQ(raised.className, "NullReferenceException") << what;
        EXPECT_EQ(raised.message, "") << what;
    }
}

TEST_F(ManagedMeshRendererTest, BoneWeightHashAndEquality)
{
    ke::BoneWeight zero{};
    EXPECT_EQ(zero.GetHashCode(), 0);
    ke::BoneWeight negativeZero{};
    // -0.0f equals 0.0f as a number but has its sign bit set. The hashes differ because the hash
    // works on bit patterns: 0x80000000 shifted right by 3 arithmetically is 0xF0000000, not 0.
    negativeZero.set_weight3(-0.0f);
    EXPECT_NE(negativeZero.GetHashCode(), zero.GetHashCode());
    ke::BoneWeight a{};
    a.set_weight0(0.5f);
    a.set_weight1(0.5f);
    a.set_boneIndex0(3);
    a.set_boneIndex1(-2);
    ke::BoneWeight b = a;
    // The difference is far above the float spacing at 0.5 (about 6e-8), so the values really
    // differ. The operator compares weights with a tolerance and calls them equal; Equals compares
    // exactly and does not.
    b.set_weight1(0.5f + 1e-6f);
    EXPECT_TRUE(ke::BoneWeight::op_Equality(a, b));
    EXPECT_FALSE(ke::BoneWeight::op_Inequality(a, b));
    EXPECT_FALSE(a.Equals(vantor::Box(b)));
    EXPECT_TRUE(a.Equals(vantor::Box(a)));
    // The weights alone, boxed as their own type, are not a BoneWeight, so Equals answers false
    // without raising, just as for null.
    EXPECT_FALSE(a.Equals(vantor::Box(a.Weights())));
    EXPECT_FALSE(a.Equals(nullptr));
    b = a;
    // The tolerance covers the weights only: bone indices that differ by 1 make the values
    // unequal.
    b.set_boneIndex1(-3);
    EXPECT_FALSE(ke::BoneWeight::op_Equality(a, b));
    // Bit patterns with the top bit set take arithmetic right shifts.
    ke::BoneWeight c{};
    // With the other fields zero, the hash is this index's term alone: -8 >> 2 = -2. A logical
    // shift would give 0x3FFFFFFE.
    c.set_boneIndex2(-8);
    EXPECT_EQ(c.GetHashCode(), -2);
    // Cleared so that the next hash holds only the weight's term. A logical shift of it would give
    // 0x17F00000, without the sign bits at the top.
    c.set_boneIndex2(0);
    c.set_weight3(-1.0f); // 0xBF800000 >> 3 arithmetic
    EXPECT_EQ(c.GetHashCode(), int32_t(0xF7F00000u));
}
} // namespace
} // namespace enginetest
