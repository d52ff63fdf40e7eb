// The visual wheel's assembly and rebuild (mounts once, the tyre shaped to the size, the rim sized and
// placed, the parts scaled to the radius), the tyre shaper's rings, the rim visual's paint and its blur by
// wheel spin, the body's motion component and the body model's offsets; on the car of the wheel rig where a
// wheel is needed, with the part resources made in code.

#include <cmath>
#include <cstring>

#include "Game/Data/CarBodyKit.h"
#include "Game/Data/GarageCar.h"
#include "Game/GameTexts.h"
#include "Game/Tests/Support/CarRig.h"
#include "Game/Vehicle/BodyDynamics.h"
#include "Game/Vehicle/CarAssembly.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarVisual.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Tests/RigCarTestSupport.h"
#include "Game/Vehicle/TyreModel.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Mesh.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Tests/GameObject/SceneCleanup.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace carassemblytest
{
namespace
{
namespace ke = kavraengine;
using ke::Vector3;
using servicestest::S;
using servicestest::Utf8;

template <class T> T* Wrapper(::Object* object)
{
    // The cast is not checked at run time, so the caller has to name the class that really fits
    // the object.
    return static_cast<T*>(ScriptingWrapperForObject(object));
}

ke::Renderer* RendererOf(ke::Component* c)
{
    return vantor::Cast<ke::Renderer>(c->get_renderer());
}

vantor::ArrayOf<Vector3>* VerticesOf(ke::GameObject* object)
{
    // The filter may sit on the object or on a child, so a part can be passed by its top object.
    // The mesh read is the instance's own, the one that shaping and scaling change.
    vantor::Ref<ke::MeshFilter> filter = object->GetComponentInSelfOrChildren<ke::MeshFilter>();
    return vantor::Cast<vantor::ArrayOf<Vector3>>(vantor::Ref<ke::Mesh>(filter->get_mesh())->get_vertices());
}

// Gives each test a new body kit whose two paths select the test rim and its blur resource.
// Assembler makes a separate object on every call, so a test can work on a wheel that belongs to
// no car.
class CarAssemblyTest : public rigcartest::RigCarTest
{
protected:
    void SetUp() override
    {
        RigCarTest::SetUp();
        kit = game::CarBodyKit::New();
        kit->bodyPrefabPath = S("Rims/TestRim");
        kit->decalPath = S("Rims/TestRimBlur");
    }
    game::CarAssembler* Assembler()
    {
        return AddBehaviour<game::CarAssembler>(MakeObject(game::texts::kWheelVisualName));
    }
    vantor::Ref<game::CarBodyKit> kit;
};

TEST_F(CarAssemblyTest, AssembleMountsShapesSizesAndPlacesTheParts)
{
    game::CarAssembler* a = Assembler();
    ke::GameObject* root = a->Assemble(S("205/55R16"), kit.Get(), 12.0f);
    ASSERT_EQ(root, a->wheelRoot.Get());
    EXPECT_EQ(Utf8(root->get_name()), game::texts::kWheelRootName);
    EXPECT_EQ(a->tyreMount->get_transform()->get_parent(), root->get_transform());
    EXPECT_EQ(a->angledMount->get_transform()->get_parent(), root->get_transform());
    // The tyre: turned a quarter, on the wheel layer with its children, no shadows, its rings shaped.
    vantor::Ref<ke::Transform> tyre = a->tyre->get_transform();
    EXPECT_EQ(tyre->get_parent(), a->tyreMount->get_transform());
    EXPECT_NEAR(tyre->get_localEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(a->tyre->get_layer(), gametest::kWheelLayerIndex);
    // The sidewall is 55 percent of 205, 112.75 mm, and half of 16 inches is 203.2 mm; together
    // 315.95. The size object keeps millimetres, while the meshes checked below are in metres.
    EXPECT_NEAR(a->tyre->GetComponent<game::TyreMeshShaper>()->GetTyreSize()->radius, 315.95f, 1e-3f);
    // The rim: renamed, a visual of 16 inches with the design, half the width toward -x, turned.
    EXPECT_EQ(Utf8(a->rim->get_name()), game::texts::kRimObjectName);
    game::CarVisual* visual = a->rim->GetComponent<game::CarVisual>();
    ASSERT_NE(visual, nullptr);
    EXPECT_EQ(visual->GetRimSize(), 16);
    EXPECT_EQ(visual->GetRimDesign(), kit.Get());
    vantor::Ref<ke::Transform> rim = a->rim->get_transform();
    // Half of the 205 mm width is 0.1025 m. The negative side is the one that SuspensionRig
    // mirrors for the right-hand wheels.
    EXPECT_NEAR(rim->get_localPosition().x, -0.1025f, 1e-6f);
    EXPECT_NEAR(rim->get_localEulerAngles().x, 90.0f, 1e-3f);
    EXPECT_NEAR(rim->get_localEulerAngles().y, 90.0f, 1e-3f);
    // Looks at a child of the rim, so setting the layer on the rim object alone would not pass.
    EXPECT_EQ(a->rim->get_transform()->GetChild(0)->GetGameObject()->get_layer(), gametest::kWheelLayerIndex);
    // The rim meshes of unit diameter scaled to 16 inches plus 40 mm.
    EXPECT_NEAR((*VerticesOf(a->rim.Get()))[7].x, 0.5f * (16.0f * 25.4f + 40.0f) * 0.001f, 1e-6f);
    // The hub and the angled part scaled by radius x 0.0018; the angled part turned by the angle.
    const float scale = 315.95f * 0.0018f;
    // The radius enters in millimetres: 315.95 x 0.0018 is 0.56871, and a vertex at 0.5 ends at
    // about 0.2844.
    EXPECT_NEAR((*VerticesOf(a->hubPart.Get()))[7].x, 0.5f * scale, 1e-5f);
    EXPECT_NEAR((*VerticesOf(a->angledPart.Get()))[7].x, 0.5f * scale, 1e-5f);
    EXPECT_NEAR(a->angledPart->get_transform()->get_localEulerAngles().x, 12.0f, 1e-3f);
    EXPECT_EQ(a->angledPart->get_transform()->get_parent(), a->angledMount->get_transform());
    // A second assembly without a rebuild: the mounts are kept and the first parts stay beside the new.
    vantor::Ref<ke::GameObject> firstTyre = a->tyre;
    EXPECT_EQ(a->Assemble(S("205/55R16"), kit.Get(), 12.0f), root);
    EXPECT_NE(a->tyre.Get(), firstTyre.Get());
    EXPECT_TRUE(ke::Object::Exists(firstTyre.Get()));
    // Two equal assemblies leave six children, three from each, under a mount that was made once.
    EXPECT_EQ(a->tyreMount->get_transform()->get_childCount(), 6);
}

TEST_F(CarAssemblyTest, RimSizesTruncateAndTheRingsFollowTheSize)
{
    game::CarAssembler* a = Assembler();
    a->Assemble(S("225/40R17.9"), kit.Get(), 0.0f);
    // A rim of 17.9 inches is cut to 17; rounding would give 18.
    EXPECT_EQ(a->rim->GetComponent<game::CarVisual>()->GetRimSize(), 17);
    // The tyre's rings (12 vertices each, z from -0.3 to 0.3 in steps of 0.1; the middle ring stays).
    game::TyreMeshShaper* shaper = a->tyre->GetComponent<game::TyreMeshShaper>();
    vantor::Ref<game::TyreSize> size = game::TyreSize::Parse(S("205/55R16"));
    shaper->SetTyreSize(size.Get());
    EXPECT_EQ(shaper->GetTyreSize(), size.Get());
    // The first two are in metres: half the 205 mm width and the outer radius. The last stays in
    // millimetres and is the sidewall less 20, that is 92.75. Ring 0 therefore lies at 315.95 -
    // 92.75 = 223.2 mm, and ring 1, with three tenths of it, at 288.125 mm.
    const float half = 0.1025f, outer = 0.31595f, s = 112.75f - 20.0f;
    const struct
    {
        int ring; // index of the ring's first vertex / 12
        float z;
        float r;
    } rows[] = {{0, half, (315.95f - s) * 0.001f}, {1, half, (315.95f - 0.3f * s) * 0.001f},
                {2, half - 0.02f, outer},          {3, 0.0f, 0.3f},
                {4, -(half - 0.02f), outer},       {5, -half, (315.95f - 0.3f * s) * 0.001f},
                {6, -half, (315.95f - s) * 0.001f}};
    vantor::Ref<vantor::ArrayOf<Vector3>> v = VerticesOf(a->tyre.Get());
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.ring);
        // A ring's first vertex is its index times 12, and the third vertex of the ring is read:
        // for ring 3 that is vertex 38.
        const Vector3 p = (*v)[row.ring * 12 + 2];
        EXPECT_NEAR(std::fabs(p.z), std::fabs(row.z), 1e-6f);
        // The distance from the axle does not depend on where round the ring the vertex lies, so
        // one vertex can stand for its ring.
        EXPECT_NEAR(std::hypot(p.x, p.y), row.r, 1e-6f);
    }
    // Shaping again for the same size reshapes the same copy to the same places (to the rounding of the
    // direction's normalising).
    shaper->SetTyreSize(size.Get());
    // Read back after the second shaping. If the shaper scaled the places it found instead of
    // setting them from the size, the vertices would drift from the first result.
    vantor::Ref<vantor::ArrayOf<Vector3>> again = VerticesOf(a->tyre.Get());
    for (int i = 0; i < v->Count(); ++i)
        EXPECT_LT(Vector3::Distance((*v)[i], (*again)[i]), 1e-6f) << i;
    // A sidewall of 20 mm puts the shoulder and bead rings at the outer radius.
    shaper->SetTyreSize(game::TyreSize::Parse(S("100/20R16")));
    v = VerticesOf(a->tyre.Get());
    // 20 percent of 100 is a 20 mm sidewall, so the sidewall less 20 is zero and rings 0 and 1 get
    // no inset. With half the rim, 203.2, the outer radius is 223.2 mm.
    const float narrowOuter = (20.0f + 203.2f) * 0.001f;
    for (int ring : {0, 1, 2})
        EXPECT_NEAR(std::hypot((*v)[ring * 12].x, (*v)[ring * 12].y), narrowOuter, 1e-6f);
    // A vertex exactly on a band's edge belongs to neither band.
    shaper->vertices = vantor::ArrayOf<Vector3>::New(3);
    (*shaper->vertices)[0] = Vector3{1.0f, 0.0f, -0.15f};
    (*shaper->vertices)[1] = Vector3{1.0f, 0.0f, -0.149f};
    (*shaper->vertices)[2] = Vector3{1.0f, 0.0f, -0.05f};
    // The band is -0.1 with 0.05 to either side and leaves out both ends: -0.15 and -0.05 are
    // dropped and only -0.149, at index 1, remains. Filling the vertex array by hand lets the
    // search run on chosen values.
    vantor::Ref<game::TyreMeshShaper::IndexList> ring = shaper->FindRing(-0.1f, 0.05f);
    ASSERT_EQ(ring->Count(), 1);
    EXPECT_EQ(ring->At(0), 1);
}

TEST_F(CarAssemblyTest, ScalingReachesAGrandchildsMeshAndCompounds)
{
    ::GameObject& top = MakeObject("Part");
    ::GameObject& middle = MakeObject("Middle");
    // The hub will hang two levels below the top with a meshless object between, so the scaling
    // has to walk the whole tree and not just the direct children.
    middle.GetTransform().SetParent(&top.GetTransform());
    vantor::Ref<ke::GameObject> hub = vantor::As<ke::GameObject>(
        ke::Object::Instantiate(ke::Resources::Load(S(game::texts::kHubPartResource))));
    vantor::Ref<ke::Transform>(hub->get_transform())
        ->set_parent(Wrapper<ke::Transform>(&middle.GetTransform()));
    ke::GameObject* managedTop = Wrapper<ke::GameObject>(&top);
    game::CarAssembler::ScaleMeshVertices(managedTop, 2.0f);
    // Works on the vertices the first call left, so the factors multiply to 6 and the vertex at
    // 0.5 ends at 3. Starting again from the source mesh would give 1.5.
    game::CarAssembler::ScaleMeshVertices(managedTop, 3.0f);
    EXPECT_FLOAT_EQ((*VerticesOf(hub.Get()))[7].x, 0.5f * 6.0f);
}

TEST_F(CarAssemblyTest, ATyreWithoutItsShaperRaisesWithTheMountsMade)
{
    // The usual resources are cleared so that a tyre without a TyreMeshShaper can take the tyre's
    // name. Assemble then loads it and fails when it uses the missing shaper.
    ResetResources();
    AddResource(
        game::texts::kTyreResource,
        *CreateGameObjectWithComponents("PlainTyre", "Transform", "MeshFilter", "MeshRenderer", nullptr));
    game::CarAssembler* a = Assembler();
    EXPECT_EQ(rigcartest::Raised([&] { a->Assemble(S("205/55R16"), kit.Get(), 0.0f); }),
              "NullReferenceException");
    // The mounts are made before the tyre is fitted, and the exception does not undo them.
    EXPECT_TRUE(ke::Object::Exists(a->tyreMount.Get()));
}

class RimVisualTest : public CarAssemblyTest
{
protected:
    void SetUp() override
    {
        CarAssemblyTest::SetUp();
        rendered.Begin();
        // The blur tests read _BlurAmount back from a material, so the shader has to declare that
        // property; it starts at 0, meaning no blur.
        gametest::RenderedObjects::MakeShader(
            game::texts::kRimBlurShader,
            "Shader \"Kavra/RimBlur\" { Properties { _MainTex (\"Main\", 2D) = \"white\" {} _BlurTex "
            "(\"Blur\", 2D) = "
            "\"white\" {} _Cube (\"Reflection\", Cube) = \"\" {} _Shininess (\"Shininess\", Float) = 0.5 "
            "_ReflectAmount (\"Reflect\", Float) = 0.5 _BlurAmount (\"Blur amount\", Float) = 0 }"
            " SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLES\" } }"
            " Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }");
    }
    // The car of the wheel rig, frozen (the rims take the replayed wheel speeds), and its front-left rim.
    void Ready()
    {
        // The ground has to be there before the car is built on it. The frame lets the car's new
        // behaviours start, and only then is the physics frozen and the rim looked up.
        gametest::MakeFlatGround(0.0f);
        car.Build();
        RunFrame();
        car.controller->FreezePhysics();
        ke::Transform* visualObject = car.controller->wheelObjFL->Find(S(game::texts::kWheelVisualName));
        assembler = visualObject->GetComponent<game::CarAssembler>();
        visual = assembler->rim->GetComponent<game::CarVisual>();
        // Kept from before any ApplyPaint call, so the tests can hand the rim its own first
        // material.
        paint = visual->GetCurrentMaterial();
    }
    void TearDown() override
    {
        // The meshes go (their device buffers with them) while the recording device is still there.
        paint = nullptr;
        // The base class goes first here just as in SetUp, so the two are not mirror images;
        // ending the recording has to stay last.
        CarAssemblyTest::TearDown();
        rendered.End();
    }
    float BlurAmount()
    {
        return vantor::Ref<ke::Material>(visual->blurRenderer->get_material())->GetFloat(S("_BlurAmount"));
    }
    gametest::RenderedObjects rendered;
    gametest::RigCar car;
    game::CarAssembler* assembler = nullptr;
    game::CarVisual* visual = nullptr;
    vantor::Ref<ke::Material> paint;
};

TEST_F(RimVisualTest, TheBlurDiscTakesOverFromNineWithTheBlurGrowing)
{
    Ready();
    ASSERT_NE(ke::Shader::Find(S(game::texts::kRimBlurShader)), nullptr);
    // Running the call through Raised turns a managed exception into a readable name in the
    // failure. The two renderers are checked only after this call.
    ASSERT_EQ(rigcartest::Raised([&] { visual->ApplyPaint(paint.Get()); }), "(nothing raised)");
    ASSERT_NE(visual->sharpRenderer.Get(), nullptr);
    ASSERT_NE(visual->blurRenderer.Get(), nullptr);
    EXPECT_FALSE(visual->blurRenderer->get_enabled());
    // The expected amounts follow (spin - 9) / 11, held at 1: a spin of 14.5 gives 0.5, full blur
    // comes at 20, and 30 stays at 1.
    EXPECT_EQ(visual->blurRange, 11.0f);
    EXPECT_EQ(visual->wheel.Get(), car.wheel[0]);
    const struct
    {
        float spin;
        bool blurred;
        float amount;
    } rows[] = {{8.99f, false, 0.0f},
                {9.0f, true, 0.0f},
                {14.5f, true, 0.5f},
                {30.0f, true, 1.0f},
                {3.0f, false, 1.0f}};
    // The rows run on one visual in this order, so the last one, falling from 30 to 3, also shows
    // the change back to the sharp rim.
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.spin);
        // Ready picked the front left rim, so the front speed is the one that drives it.
        car.drivetrain->replayFrontSpeed = row.spin;
        visual->Update();
        EXPECT_EQ(visual->blurRenderer->get_enabled(), row.blurred);
        EXPECT_EQ(visual->sharpRenderer->get_enabled(), !row.blurred);
        // The amount matters only while the disc shows; for the sharp rows that column is not
        // read.
        if (row.blurred)
        {
            EXPECT_NEAR(BlurAmount(), row.amount, 1e-6f);
        }
    }
}

TEST_F(RimVisualTest, RebuildingKeepsThePoseAndThePaint)
{
    game::CarAssembler* a = Assembler();
    // Never assembled: raises before anything is destroyed.
    EXPECT_EQ(rigcartest::Raised([&] { a->RebuildKeepingPaint(S("205/55R16"), kit.Get(), 0.0f); }),
              "NullReferenceException");
    a->Assemble(S("205/55R16"), kit.Get(), 0.0f);
    // Position and scale get values that Assemble would not give by itself, so finding them after
    // the rebuild shows that they were carried over.
    vantor::Ref<ke::Transform>(a->tyre->get_transform())->set_position(Vector3{1.0f, 2.0f, 3.0f});
    vantor::Ref<ke::Transform>(a->rim->get_transform())->set_localScale(Vector3{1.0f, 2.0f, 1.0f});
    game::CarVisual* oldVisual = a->rim->GetComponent<game::CarVisual>();
    vantor::Ref<ke::Material> painted = oldVisual->GetCurrentMaterial();
    // Marks the material by name, since the rebuilt rim holds a copy and comparing pointers would
    // not work. The check below asks only that the name begins with this text, which allows for a
    // suffix on the copy.
    painted->set_name(S("Painted"));
    vantor::Ref<ke::GameObject> oldTyre = a->tyre;
    // Size and angle both differ from the first assembly, so keeping the old parts could not
    // satisfy the rim size of 17 expected below.
    EXPECT_EQ(rigcartest::Raised([&] { a->RebuildKeepingPaint(S("215/45R17"), kit.Get(), 5.0f); }),
              "(nothing raised)");
    EXPECT_NE(a->tyre.Get(), oldTyre.Get());
    const Vector3 p = vantor::Ref<ke::Transform>(a->tyre->get_transform())->get_position();
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);
    EXPECT_NEAR(p.z, 3.0f, 1e-5f);
    EXPECT_NEAR(vantor::Ref<ke::Transform>(a->rim->get_transform())->get_localScale().y, 2.0f, 1e-6f);
    game::CarVisual* rebuilt = a->rim->GetComponent<game::CarVisual>();
    EXPECT_EQ(rebuilt->GetRimSize(), 17);
    // The remembered material (the renderer's own copy of it).
    EXPECT_EQ(Utf8(vantor::Ref<ke::Material>(rebuilt->GetCurrentMaterial())->get_name()).rfind("Painted", 0),
              0u);
    RunFrame(); // the deferred destroy
    EXPECT_FALSE(ke::Object::Exists(oldTyre.Get()));
}

TEST_F(RimVisualTest, ADesignlessRimHidesItsDiscForGood)
{
    Ready();
    visual->SetRimDesign(nullptr);
    visual->ApplyPaint(paint.Get());
    EXPECT_EQ(visual->blurRenderer.Get(), nullptr);
    // Far above the takeover at 9, where a rim with a design would show its disc. Update has to
    // manage here with a null blurRenderer.
    car.drivetrain->replayFrontSpeed = 30.0f;
    visual->Update();
    // The visual no longer refers to the disc, so the test reaches it as the rim's second child.
    vantor::Ref<ke::Transform> disc = assembler->rim->get_transform()->GetChild(1);
    EXPECT_FALSE(vantor::Ref<ke::Renderer>(RendererOf(disc.Get()))->get_enabled());
    // Shadows on the children; a child without a renderer raises.
    visual->SetCastShadows(true);
    vantor::Ref<ke::GameObject> bare = vantor::New<ke::GameObject>();
    bare->Construct(S("Bare"));
    vantor::Ref<ke::Transform>(bare->get_transform())->set_parent(assembler->rim->get_transform());
    EXPECT_EQ(rigcartest::Raised([&] { visual->SetReceiveShadows(false); }), "NullReferenceException");
}

TEST_F(CarAssemblyTest, TheBodysMotionFoldsBackwardsSlidesAndSetsTheBody)
{
    // Beyond 90 degrees either way the angle is measured from straight backwards and keeps its
    // sign: 170 becomes 180 - 170 = 10 and -170 becomes -10. Exactly -90 is not folded, and -180
    // gives 0.
    const float rows[][2] = {{170.0f, 10.0f}, {-170.0f, -10.0f}, {100.0f, 80.0f}, {-180.0f, 0.0f},
                             {45.0f, 45.0f},  {-90.0f, -90.0f},  {0.0f, 0.0f}};
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ(game::BodyDynamics::FoldSlideAngle(row[0]), row[1]) << row[0];
    gametest::MakeFlatGround(0.0f);
    gametest::RigCar car;
    car.Build();
    // Read before the first frame, because that frame moves the centre of mass. The check is on
    // the shift of 0.2 downward, not on an absolute place.
    const Vector3f before = car.bodyRigidbody->GetCenterOfMass();
    RunFrame();
    EXPECT_FLOAT_EQ(car.bodyRigidbody->GetDrag(), 0.018f);
    EXPECT_FLOAT_EQ(car.bodyRigidbody->GetAngularDrag(), 0.7f);
    EXPECT_NEAR(car.bodyRigidbody->GetCenterOfMass().y - before.y, -0.2f, 1e-5f);
    EXPECT_EQ(car.motion->car.Get(), car.controller);
    // Standing still: no slide (atan2 of zeros).
    car.controller->FreezePhysics();
    car.motion->Update();
    EXPECT_EQ(car.motion->speed, 0.0f);
    EXPECT_EQ(car.motion->slideAngle, 0.0f);
}

TEST_F(CarAssemblyTest, TheBodyModelOffsetsAddUp)
{
    ::GameObject& model = MakeObject("Model");
    ::GameObject& child =
        *CreateGameObjectWithComponents("Door", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    child.GetTransform().SetParent(&model.GetTransform());
    game::BodyModelOffset* offset = AddBehaviour<game::BodyModelOffset>(model);
    offset->turnAround = true;
    offset->offset = Vector3{0.0f, 0.1f, 0.2f};
    offset->displayOffset = Vector3{1.0f, 0.0f, 0.0f};
    offset->useDisplayOffset = true;
    // The frame applies the offsets once. Both are added: x is 0 + 1 and z is 0.2 + 0.
    RunFrame();
    ke::Transform* t = Wrapper<ke::Transform>(&model.GetTransform());
    EXPECT_NEAR(t->get_localEulerAngles().y, 180.0f, 1e-3f);
    EXPECT_NEAR(t->get_localPosition().x, 1.0f, 1e-6f);
    EXPECT_NEAR(t->get_localPosition().z, 0.2f, 1e-6f);
    // A second application adds the offsets again, so x goes from 1 to 2 and y from 0.1 to 0.2.
    // The half turn is set and not added, or it would come round to 360.
    offset->ApplyOffsets();
    EXPECT_NEAR(t->get_localPosition().x, 2.0f, 1e-6f);
    EXPECT_NEAR(t->get_localPosition().y, 0.2f, 1e-6f);
    EXPECT_NEAR(t->get_localEulerAngles().y, 180.0f, 1e-3f);
    // Door has a renderer and is the only child so far, so this call passes. The child added next
    // has none, and that makes the following call raise.
    offset->SetChildrenCastShadows(false);
    MakeObject("Bare").GetTransform().SetParent(&model.GetTransform());
    EXPECT_EQ(rigcartest::Raised([&] { offset->SetChildrenReceiveShadows(true); }), "NullReferenceException");
}
} // namespace
} // namespace carassemblytest
