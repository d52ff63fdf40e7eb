// The skinned mesh combiner over parts built in code: the merged arrays in filter order with the triangle
// offsets, one bone per part with weight 1 and identity bind poses, the source renderers switched off,
// the first part's material, a filter on the combiner's own object, parts without normals, and the
// failures that leave everything as it was; the spinner's turn.

#include <cmath>
#include <string>
#include <vector>

#include "Game/Race/Tests/RaceTestSupport.h"
#include "Game/Race/Track/MeshCombiner.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Mesh.h"
#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Camera/Renderers/MeshRenderer.h"
#include "Runtime/Camera/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"

namespace meshcombinertest
{
namespace
{
namespace ke = kavraengine;
using ke::Vector2;
using ke::Vector3;
using racetest::MakeChild;
using racetest::WrapperOf;
using vantor::ArrayOf;
using vantor::Ref;

class MeshCombinerTest : public servicestest::ServicesTest
{
protected:
    // A mesh of `vertices` vertices along x (vertex i at (i, part, 0)), one triangle per three vertices,
    // with normals (0, 0, -1) unless `withNormals` is false and uvs (i, part).
    static ke::Mesh* PartMesh(int vertices, float part, bool withNormals)
    {
        Ref<ke::Mesh> mesh = vantor::New<ke::Mesh>();
        mesh->Construct();
        Ref<ArrayOf<Vector3>> positions = ArrayOf<Vector3>::New(vertices);
        Ref<ArrayOf<Vector3>> normals = ArrayOf<Vector3>::New(vertices);
        Ref<ArrayOf<Vector2>> uvs = ArrayOf<Vector2>::New(vertices);
        for (int i = 0; i < vertices; ++i)
        {
            (*positions)[i] = Vector3{float(i), part, 0.0f};
            (*normals)[i] = Vector3{0.0f, 0.0f, -1.0f};
            (*uvs)[i] = Vector2{float(i), part};
        }
        Ref<ArrayOf<int32_t>> triangles = ArrayOf<int32_t>::New(vertices / 3 * 3);
        for (int i = 0; i < triangles->Count(); ++i)
            (*triangles)[i] = i;
        mesh->set_vertices(positions.Get());
        if (withNormals)
            mesh->set_normals(normals.Get());
        mesh->set_uv(uvs.Get());
        mesh->set_triangles(triangles.Get());
        return mesh.Get();
    }
    static Kavra::Material* NamedMaterial(const char* name)
    {
        auto* material = static_cast<Kavra::Material*>(
            ::Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
        material->SetName(name);
        return material;
    }
    // A part under the parent (none: the scene root) with a filter of the mesh and a renderer of a material
    // of its own name.
    static ::GameObject& Part(const char* name, ::GameObject* parent, const Vector3f& position, ke::Mesh* mesh)
    {
        ::GameObject& object = MakeChild(name, parent, position, "MeshFilter", "MeshRenderer");
        WrapperOf<ke::MeshFilter>(object.QueryComponent<::MeshFilter>())->set_sharedMesh(mesh);
        WrapperOf<ke::Renderer>(object.QueryComponent<::MeshRenderer>())
            ->set_material(WrapperOf<ke::Material>(NamedMaterial(name)));
        return object;
    }
    static bool RendererOn(::GameObject& object) { return object.QueryComponent<::MeshRenderer>()->GetEnabled(); }
    static std::string NameOf(::Object* object)
    {
        return object ? static_cast<NamedObject*>(object)->GetName() : std::string("(none)");
    }
};

TEST_F(MeshCombinerTest, TheMergedMeshHoldsEveryPartInFilterOrder)
{
    ::GameObject& root = MakeChild("Combined", nullptr, Vector3f(0, 0, 0));
    ::GameObject& a = Part("PartA", &root, Vector3f(1, 0, 0), PartMesh(3, 0.0f, true));
    ::GameObject& b = Part("PartB", &root, Vector3f(0, 5, 0), PartMesh(6, 1.0f, false)); // no normals
    ::GameObject& c = Part("PartC", &b, Vector3f(0, 0, 2), PartMesh(3, 2.0f, true));
    game::SkinnedMeshCombiner* combiner = AddBehaviour<game::SkinnedMeshCombiner>(root);
    RunFrame();

    EXPECT_FALSE(RendererOn(a));
    EXPECT_FALSE(RendererOn(b));
    EXPECT_FALSE(RendererOn(c));
    auto* skinned = root.QueryComponent<::SkinnedMeshRenderer>();
    ASSERT_NE(skinned, nullptr);
    ::Mesh* merged = skinned->GetMesh();
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->GetName(), std::string("Combined"));

    Ref<ke::Mesh> mesh = WrapperOf<ke::Mesh>(merged);
    Ref<ArrayOf<Vector3>> vertices(static_cast<ArrayOf<Vector3>*>(mesh->get_vertices()));
    ASSERT_EQ(vertices->Count(), 12);
    // Local vertices unchanged, in filter order (A, B, C): part index in y.
    const float partOf[12] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ((*vertices)[i].y, partOf[i]) << i;
    EXPECT_EQ((*vertices)[4].x, 1.0f);
    // Triangle indices shifted by each part's vertex offset.
    Ref<ArrayOf<int32_t>> triangles(static_cast<ArrayOf<int32_t>*>(mesh->get_triangles()));
    ASSERT_EQ(triangles->Count(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ((*triangles)[i], i) << i;
    Ref<ArrayOf<Vector2>> uvs(static_cast<ArrayOf<Vector2>*>(mesh->get_uv()));
    ASSERT_EQ(uvs->Count(), 12);
    EXPECT_EQ((*uvs)[9].y, 2.0f);

    // One bone per part with weight 1, identity bind poses.
    const auto& skin = merged->GetSkin();
    ASSERT_EQ(skin.size(), 12u);
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(skin[i].boneIndex[0], int(partOf[i])) << i;
        EXPECT_EQ(skin[i].weight[0], 1.0f) << i;
        EXPECT_EQ(skin[i].weight[1] + skin[i].weight[2] + skin[i].weight[3], 0.0f) << i;
    }
    ASSERT_EQ(merged->GetBindposes().size(), 3u);
    for (const Matrix4x4f& pose : merged->GetBindposes())
        EXPECT_TRUE(pose.IsIdentity());
    ASSERT_EQ(skinned->GetBones().size(), 3u);
    EXPECT_EQ(static_cast<::Transform*>(skinned->GetBones()[0]), &a.GetTransform());
    EXPECT_EQ(static_cast<::Transform*>(skinned->GetBones()[1]), &b.GetTransform());
    EXPECT_EQ(static_cast<::Transform*>(skinned->GetBones()[2]), &c.GetTransform());

    // Without a material set, the first part's.
    ASSERT_TRUE(combiner->material);
    EXPECT_EQ(NameOf(static_cast<Kavra::Material*>(skinned->GetMaterial(0))).rfind("PartA", 0), 0u) << NameOf(static_cast<Kavra::Material*>(skinned->GetMaterial(0)));
}

TEST_F(MeshCombinerTest, PartsWithoutNormalsGiveAShorterNormalArray)
{
    ::GameObject& root = MakeChild("Combined", nullptr, Vector3f(0, 0, 0));
    Part("PartA", &root, Vector3f(0, 0, 0), PartMesh(3, 0.0f, false));
    Part("PartB", &root, Vector3f(0, 0, 0), PartMesh(3, 1.0f, true));
    AddBehaviour<game::SkinnedMeshCombiner>(root);
    RunFrame();
    ::Mesh* merged = root.QueryComponent<::SkinnedMeshRenderer>()->GetMesh();
    ASSERT_NE(merged, nullptr);
    Ref<ke::Mesh> mesh = WrapperOf<ke::Mesh>(merged);
    EXPECT_EQ(mesh->get_vertexCount(), 6);
    // The engine keeps normals only for a full array: the short one is handed over as it is and refused.
    EXPECT_LT(static_cast<ArrayOf<Vector3>*>(mesh->get_normals())->Count(), 6);
}

TEST_F(MeshCombinerTest, AFilterOnTheCombinersOwnObjectIsMergedToo)
{
    ::GameObject& root = Part("Combined", nullptr, Vector3f(0, 0, 0), PartMesh(3, 0.0f, true));
    ::GameObject& child = Part("Child", &root, Vector3f(0, 0, 1), PartMesh(3, 1.0f, true));
    game::SkinnedMeshCombiner* combiner = AddBehaviour<game::SkinnedMeshCombiner>(root);
    // A scene-set material and filter list: only the listed filters, with that material.
    Kavra::Material* chosen = NamedMaterial("Chosen");
    combiner->material = WrapperOf<ke::Material>(chosen);
    Ref<game::SkinnedMeshCombiner::FilterArray> listed = game::SkinnedMeshCombiner::FilterArray::New(2);
    (*listed)[0] = WrapperOf<ke::MeshFilter>(child.QueryComponent<::MeshFilter>());
    (*listed)[1] = WrapperOf<ke::MeshFilter>(root.QueryComponent<::MeshFilter>());
    combiner->meshFilters = listed;
    RunFrame();
    EXPECT_FALSE(RendererOn(root));
    EXPECT_FALSE(RendererOn(child));
    auto* skinned = root.QueryComponent<::SkinnedMeshRenderer>();
    ASSERT_NE(skinned, nullptr);
    EXPECT_EQ(skinned->GetBones()[0], PPtr<::Transform>(&child.GetTransform()));
    EXPECT_EQ(skinned->GetMesh()->GetVertexCount(), 6u);
    EXPECT_EQ(NameOf(static_cast<Kavra::Material*>(skinned->GetMaterial(0))), "Chosen");
}

TEST_F(MeshCombinerTest, AMissingMeshOrRendererEndsStartBeforeAnythingIsBuilt)
{
    struct Case
    {
        const char* what;
        bool withMesh;
        bool withRenderer;
    };
    for (const Case& c : {Case{"no mesh", false, true}, Case{"no renderer", true, false}})
    {
        ::GameObject& root = MakeChild("Combined", nullptr, Vector3f(0, 0, 0));
        // The faulty part first, while the material is still null.
        ::GameObject& bad = c.withRenderer ? MakeChild("Bad", &root, Vector3f(0, 0, 0), "MeshFilter", "MeshRenderer")
                                           : MakeChild("Bad", &root, Vector3f(0, 0, 0), "MeshFilter");
        ::GameObject& good = Part("Good", &root, Vector3f(0, 0, 0), PartMesh(3, 0.0f, true));
        if (c.withMesh)
            WrapperOf<ke::MeshFilter>(bad.QueryComponent<::MeshFilter>())->set_sharedMesh(PartMesh(3, 1.0f, true));
        game::SkinnedMeshCombiner* combiner = AddBehaviour<game::SkinnedMeshCombiner>(root);
        combiner->set_enabled(false);
        EXPECT_EQ(racetest::RaisedBy([&] { combiner->Start(); }), "NullReferenceException") << c.what;
        EXPECT_TRUE(RendererOn(good)) << c.what;
        EXPECT_EQ(root.QueryComponent<::SkinnedMeshRenderer>(), nullptr) << c.what;
    }
}

TEST_F(MeshCombinerTest, TheSpinnerTurnsAFullCircleIn36Seconds)
{
    ::GameObject& table = MakeChild("Turntable", nullptr, Vector3f(0, 0, 0));
    game::Spinner* spinner = AddBehaviour<game::Spinner>(table);
    EXPECT_EQ(spinner->rate, 10.0f);
    RunFrame(); // the first frame's turn
    Ref<ke::Transform> pose = WrapperOf<ke::Transform>(&table.GetTransform());
    const float start = pose->GetEulerAngles().y;
    RunFrames(60 * 9); // 9 s: a quarter turn
    EXPECT_NEAR(std::fmod(pose->GetEulerAngles().y - start + 360.0f, 360.0f), 90.0f, 0.05f);
    RunFrames(60 * 27); // 36 s in all: back where it started
    const float gap = std::fmod(pose->GetEulerAngles().y - start + 360.0f, 360.0f);
    EXPECT_NEAR(std::fmin(gap, 360.0f - gap), 0.0f, 0.1f);
}
} // namespace
} // namespace meshcombinertest
