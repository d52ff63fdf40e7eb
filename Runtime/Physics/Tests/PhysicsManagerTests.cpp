// The physics manager's settings and stored form, the module start, and the world stepping through the
// manager's hooks.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"

using namespace physicstest;

namespace
{
// Byte offsets of the stored form (no bytes of the manager base).
constexpr size_t kDefaultMaterial = 12;
// Gravity takes bytes 0 to 11 and the material reference 8 more, which puts this float at 20.
constexpr size_t kBounceThreshold = 20;
constexpr size_t kSleepVelocity = 24;
constexpr size_t kSleepAngularVelocity = 28;
constexpr size_t kMaxAngularVelocity = 32;
constexpr size_t kMinPenetration = 36;
constexpr size_t kSolverIterations = 40;
// The flag fills one byte but the next field starts at 48, so three bytes of padding follow it.
constexpr size_t kRaycastsHitTriggers = 44;
constexpr size_t kMatrixCount = 48;
constexpr size_t kMatrixRows = 52;
// The row count at 48 is followed by 32 rows of 4 bytes: 52 + 128 = 180 bytes in all.
constexpr size_t kManagerStoredSize = kMatrixRows + 32 * 4;

// Copies the bytes because an offset into a byte vector is not a float object. There is no range
// check, so the caller must know that offset + 4 lies within the vector.
float ReadFloat(const std::vector<uint8_t>& bytes, size_t offset)
{
    float value;
    std::memcpy(&value, &bytes[offset], 4);
    return value;
}

int32_t ReadInt(const std::vector<uint8_t>& bytes, size_t offset)
{
    int32_t value;
    std::memcpy(&value, &bytes[offset], 4);
    return value;
}

// Returns a material that has been reset but not yet loaded. No test deletes it; StopPhysicsEngine
// destroys every object still left.
PhysicMaterial* MakeMaterial()
{
    Object* object = Object::CreateByClassID(ClassID::PhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault);
    object->Reset();
    return static_cast<PhysicMaterial*>(object);
}

// The stored form with `rows` matrix rows (each `row`) in place of the 32.
std::vector<uint8_t> WithMatrixRows(std::vector<uint8_t> bytes, int32_t count, size_t rows, uint32_t row)
{
    // Cuts off all rows but keeps the count field, which lies just before them. The count is
    // patched apart from the number of rows written, so the two can disagree: count 40 with 2 rows
    // gives 60 bytes that claim to hold 160 bytes of rows.
    bytes.resize(kMatrixRows);
    Patch(bytes, kMatrixCount, count);
    for (size_t i = 0; i < rows; ++i)
    {
        // The vector grows first because the patch overwrites bytes that must already exist.
        bytes.resize(bytes.size() + 4);
        Patch(bytes, bytes.size() - 4, row);
    }
    return bytes;
}

class PhysicsManagerTest : public PhysicsTest
{
protected:
    uint64_t Read(const std::vector<uint8_t>& bytes) { return objectmodeltest::ReadStoredForm(*manager, bytes); }
    std::vector<uint8_t> Write() { return objectmodeltest::WriteStoredForm(*manager); }
    // Sdk and Scene look up the current pointer on each call, so they follow a rebuilt scene. Both
    // dereference it and cannot be used while physics is disabled.
    static PhysicsKit::Sdk& Sdk() { return *GetPhysicsSDK(); }
    static PhysicsKit::Scene& Scene() { return *GetPhysicsScene(); }
};

TEST_F(PhysicsManagerTest, NewManagerInStoredOrder)
{
    const std::vector<uint8_t> bytes = Write();
    // This has to stop the test on failure, since the reads below trust the fixed offsets.
    ASSERT_EQ(bytes.size(), kManagerStoredSize);
    EXPECT_EQ(ReadFloat(bytes, 0), 0.0f);
    EXPECT_EQ(ReadFloat(bytes, 4), -9.81f);
    EXPECT_EQ(ReadFloat(bytes, 8), 0.0f);
    EXPECT_EQ(ReadInt(bytes, kDefaultMaterial), 0);
    EXPECT_EQ(ReadInt(bytes, kDefaultMaterial + 4), 0);
    EXPECT_EQ(ReadFloat(bytes, kBounceThreshold), 2.0f);
    // The kit keeps sleep velocities squared, so the stored value is a root taken on writing. The
    // exact check repeats that root; the looser one further down ties it to the plain 0.15.
    EXPECT_EQ(ReadFloat(bytes, kSleepVelocity), std::sqrt(0.0225f));
    EXPECT_EQ(ReadFloat(bytes, kSleepAngularVelocity), std::sqrt(0.0196f));
    EXPECT_NEAR(ReadFloat(bytes, kSleepVelocity), 0.15f, 1e-7f);
    EXPECT_NEAR(ReadFloat(bytes, kSleepAngularVelocity), 0.14f, 1e-7f);
    EXPECT_EQ(ReadFloat(bytes, kMaxAngularVelocity), 7.0f);
    EXPECT_EQ(ReadFloat(bytes, kMinPenetration), 0.01f);
    EXPECT_EQ(ReadInt(bytes, kSolverIterations), 6);
    EXPECT_EQ(bytes[kRaycastsHitTriggers], 1);
    EXPECT_EQ(bytes[kRaycastsHitTriggers + 1], 0);
    EXPECT_EQ(ReadInt(bytes, kMatrixCount), 32);
    for (size_t row = 0; row < 32; ++row)
        EXPECT_EQ(uint32_t(ReadInt(bytes, kMatrixRows + 4 * row)), 0xFFFFFFFFu) << row;
    // Reading the form back must use up every byte, and writing again must give the same bytes, so
    // defaults survive a round trip.
    EXPECT_EQ(Read(bytes), bytes.size());
    EXPECT_EQ(Write(), bytes);

    // The kit received the constructor's parameters.
    EXPECT_EQ(Sdk().GetParameter(PhysicsKit::Parameter::kSkinWidth), 0.01f);
    EXPECT_EQ(Sdk().GetParameter(PhysicsKit::Parameter::kContinuousCollisionDetection), 1.0f);
    EXPECT_EQ(Sdk().GetParameter(PhysicsKit::Parameter::kCCDEpsilon), 0.01f);
    EXPECT_EQ(Sdk().GetParameter(PhysicsKit::Parameter::kImprovedSpringSolver), 0.0f);
}

TEST_F(PhysicsManagerTest, KitHeldValuesGoIntoTheKitAndComeBack)
{
    std::vector<uint8_t> bytes = Write();
    // The two sleep velocities below, 0.5 and 0.25, have squares and roots that floats hold
    // exactly, so the final comparison can demand identical bytes.
    Patch(bytes, kBounceThreshold, 3.0f);
    Patch(bytes, kSleepVelocity, 0.5f);
    Patch(bytes, kSleepAngularVelocity, 0.25f);
    Patch(bytes, kMaxAngularVelocity, 20.0f);
    Patch(bytes, kMinPenetration, 0.05f);
    EXPECT_EQ(Read(bytes), bytes.size());
    // The stored threshold is positive while the kit's is negative, so 3 becomes -3. The sleep
    // velocities go in squared: 0.5 becomes 0.25 and 0.25 becomes 0.0625.
    EXPECT_EQ(Sdk().GetParameter(PhysicsKit::Parameter::kBounceThreshold), -3.0f);
    EXPECT_EQ(Sdk().GetParameter(PhysicsKit::Parameter::kDefaultSleepLinearVelocitySquared), 0.25f);
    EXPECT_EQ(Sdk().GetParameter(PhysicsKit::Parameter::kDefaultSleepAngularVelocitySquared), 0.0625f);
    EXPECT_EQ(Sdk().GetParameter(PhysicsKit::Parameter::kMaxAngularVelocity), 20.0f);
    EXPECT_EQ(Sdk().GetParameter(PhysicsKit::Parameter::kSkinWidth), 0.05f);
    // Writing fetches the values from the kit and undoes the sign and the squares.
    EXPECT_EQ(Write(), bytes);
}

TEST_F(PhysicsManagerTest, SolverIterationCountIsClampedTo1Through100)
{
    // Each pair holds the stored count and the count expected after loading, with both limits and
    // values beyond them.
    const int32_t cases[][2] = {{0, 1}, {-5, 1}, {1, 1}, {17, 17}, {100, 100}, {500, 100}};
    for (const auto& c : cases)
    {
        std::vector<uint8_t> bytes = Write();
        Patch(bytes, kSolverIterations, c[0]);
        Read(bytes);
        // The clamp happens on loading, so the getter and the next stored form agree: -5 comes
        // back as 1 from both.
        EXPECT_EQ(manager->GetSolverIterationCount(), c[1]) << c[0];
        EXPECT_EQ(ReadInt(Write(), kSolverIterations), c[1]) << c[0];
    }
}

TEST_F(PhysicsManagerTest, ShortMatricesArePaddedWithCollidingRows)
{
    // `count` is what the stored form claims and `rows` what it contains. The last case claims 40
    // rows but holds 2, and it alone must log something.
    struct Case
    {
        int32_t count;
        size_t rows;
        bool corrupt;
    } cases[] = {{31, 31, false}, {0, 0, false}, {32, 32, false}, {40, 2, true}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = WithMatrixRows(Write(), c.count, c.rows, 0x0000000Fu);
        ScopedLogCapture capture;
        Read(bytes);
        EXPECT_EQ(capture.Count() != 0, c.corrupt) << c.count << ": " << capture.All();
        const std::vector<uint32_t>& matrix = manager->GetLayerCollisionMatrix();
        ASSERT_EQ(matrix.size(), 32u) << c.count;
        // A corrupt matrix loses even the rows that were present, so all 32 are then filled with
        // ones.
        const size_t kept = c.corrupt ? 0 : c.rows;
        for (size_t row = 0; row < 32; ++row)
            EXPECT_EQ(matrix[row], row < kept ? 0x0000000Fu : 0xFFFFFFFFu) << c.count << " row " << row;
        // Reading only fills the manager's matrix; this call carries it into the scene, whose
        // flags are checked next.
        manager->OnAfterLoad(0);
        // The stored rows are 0x0F and have no bit 31. Layer 31 therefore collides with itself
        // only if its row was padded, which is the case whenever fewer than 32 rows were kept.
        EXPECT_EQ(Scene().GetGroupCollisionFlag(31, 31), kept < 32) << c.count;
        // The pair 0, 4 is decided by bit 4 of row 0. That bit is missing in 0x0F, so the pair
        // collides only if row 0 itself was padded.
        EXPECT_EQ(Scene().GetGroupCollisionFlag(0, 4), kept == 0) << c.count;
    }
}

TEST_F(PhysicsManagerTest, LayerMatrixReadsTheUpperTriangleOnly)
{
    // A pair is decided by the row of its lower layer. Clearing bit 9 in row 8 separates 8 and 9
    // in either order, although row 9 has all bits set.
    manager->SetLayerCollisionMask(8, ~(1u << 9));
    manager->SetLayerCollisionMask(9, 0xFFFFFFFFu);
    manager->SetLayerCollisionMask(5, 0xFFFFFFFFu);
    manager->SetLayerCollisionMask(4, 0xFFFFFFFFu & ~0x0Fu); // bits below the diagonal are never read
    // The diagonal does count: bit 3 of row 3 decides whether layer 3 collides with itself.
    manager->SetLayerCollisionMask(3, ~(1u << 3));
    manager->ApplyLayerCollisionMatrix();
    struct Case
    {
        uint16_t a, b;
        bool collide;
    } cases[] = {{8, 9, false}, {9, 8, false}, {4, 0, true}, {4, 3, true}, {3, 3, false}, {0, 31, true}};
    // Row 4 has bits 0 to 3 cleared, yet 4 and 0 still collide because row 0 decides that pair.
    for (const Case& c : cases)
        EXPECT_EQ(Scene().GetGroupCollisionFlag(c.a, c.b), c.collide) << c.a << " " << c.b;
}

TEST_F(PhysicsManagerTest, ResetKeepsExistingRowsAndTheKitHeldSettings)
{
    // Loading three rows pads the matrix to 32, so row 0 is 0x1 and row 3 all ones before the
    // reset.
    std::vector<uint8_t> bytes = WithMatrixRows(Write(), 3, 3, 0x1u);
    Patch(bytes, 0, 5.0f);
    Patch(bytes, kBounceThreshold, 4.0f);
    Patch(bytes, kMinPenetration, 0.2f);
    Patch(bytes, kSolverIterations, 50);
    bytes[kRaycastsHitTriggers] = 0;
    Read(bytes);
    // Reset brings back gravity, the solver count (50 to 6) and the minimum penetration (0.2 to
    // 0.01). The trigger flag, the matrix rows and the bounce threshold keep their loaded values.
    manager->Reset();
    EXPECT_EQ(manager->GetGravity().x, 0.0f);
    EXPECT_EQ(manager->GetGravity().y, -9.81f);
    EXPECT_EQ(manager->GetSolverIterationCount(), 6);
    EXPECT_FALSE(manager->GetRaycastsHitTriggers());
    EXPECT_EQ(manager->GetLayerCollisionMatrix()[0], 0x1u);
    EXPECT_EQ(manager->GetLayerCollisionMatrix()[3], 0xFFFFFFFFu);
    EXPECT_EQ(Sdk().GetParameter(PhysicsKit::Parameter::kSkinWidth), 0.01f);
    EXPECT_EQ(Sdk().GetParameter(PhysicsKit::Parameter::kBounceThreshold), -4.0f);
}

TEST_F(PhysicsManagerTest, FormerBounceThresholdNameIsRegistered)
{
    const FieldNameConversionTable::FormerNames* former =
        GetFieldNameConversionTable()->Find("PhysicsManager", "m_BounceThreshold");
    ASSERT_NE(former, nullptr);
    // The spelling without the second h is the very key being looked up; correcting it here would
    // make the count 0.
    EXPECT_EQ(former->count("m_BounceTreshold"), 1u);
    former = GetFieldNameConversionTable()->Find("PhysicMaterial", "bounciness");
    ASSERT_NE(former, nullptr);
    EXPECT_EQ(former->count("bouncyness"), 1u);
}

TEST_F(PhysicsManagerTest, TypeTreeNodes)
{
    // Each path is looked up on its own, so the rows pin names and types but not the order. The
    // order is held by the byte offsets at the top.
    TypeTreeNode root;
    GenerateTypeTree(*manager, root, kTransferNone);
    struct Row
    {
        const char* path;
        const char* type;
    } rows[] = {{"m_Gravity", "Vector3f"},
                {"m_DefaultMaterial", "PPtr<PhysicMaterial>"},
                {"m_BounceThreshold", "float"},
                {"m_SleepVelocity", "float"},
                {"m_SleepAngularVelocity", "float"},
                {"m_MaxAngularVelocity", "float"},
                {"m_MinPenetrationForPenalty", "float"},
                {"m_SolverIterationCount", "int"},
                {"m_RaycastsHitTriggers", "bool"},
                {"m_LayerCollisionMatrix", "vector"}};
    for (const Row& row : rows)
    {
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, row.path);
        ASSERT_NE(node, nullptr) << row.path;
        EXPECT_EQ(node->m_Type, row.type) << row.path;
    }
}

TEST_F(PhysicsManagerTest, ModuleStartBuildsTheScenesAndInstallsTheHooks)
{
    ASSERT_NE(GetPhysicsSDK(), nullptr);
    ASSERT_NE(GetHoldingScene(), nullptr);
    EXPECT_NE(GetHoldingScene(), GetPhysicsScene());
    EXPECT_NE(GetIPhysics(), nullptr);
    EXPECT_NE(GetIRaycast(), nullptr);
    const PhysicsKit::Vec3 gravity = Scene().GetGravity();
    EXPECT_EQ(gravity.y, -9.81f);
    // These three start with values other than the expected ones, so a GetTiming call that wrote
    // nothing would be noticed.
    float maxTimestep = 0.0f;
    uint32_t maxIter = 0;
    PhysicsKit::TimeStepMethod method = PhysicsKit::TimeStepMethod::kFixed;
    Scene().GetTiming(maxTimestep, maxIter, method);
    EXPECT_EQ(maxTimestep, 1.0f);
    EXPECT_EQ(maxIter, 8u);
    EXPECT_EQ(method, PhysicsKit::TimeStepMethod::kVariable);
    // The flags of a pair are the bits of both groups together: groups 0 and 1 give 6, groups 1
    // and 2 give 6 | 14 = 14.
    const uint32_t f[3] = {0, 6, 14};
    for (uint16_t a = 0; a < 3; ++a)
        for (uint16_t b = 0; b < 3; ++b)
            EXPECT_EQ(Scene().GetActorGroupPairFlags(a, b), f[a] | f[b]) << a << " " << b;
    // Material 0 is the built-in default; 1 and 2 the module's own.
    ASSERT_EQ(Scene().GetNbMaterials(), 3u);
    EXPECT_EQ(Scene().GetMaterialFromIndex(0)->GetDynamicFriction(), 0.6f);
    EXPECT_EQ(Scene().GetMaterialFromIndex(0)->GetStaticFriction(), 0.6f);
    EXPECT_EQ(Scene().GetMaterialFromIndex(1)->GetFlags(), 0u);
    EXPECT_EQ(Scene().GetMaterialFromIndex(1)->GetDynamicFriction(), 0.0f);
    EXPECT_EQ(Scene().GetMaterialFromIndex(2)->GetFlags(), uint32_t(PhysicsKit::kMaterialDisableFriction));
    const PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    for (PlayerLoopSlot slot : {kPhysicsResetInterpolatedPoses, kPhysicsFixedUpdate, kPhysicsInterpolate,
                                kPhysicsWhileTimeStopped, kPhysicsFrameJobs})
        EXPECT_NE(hooks.slots[slot], nullptr) << slot;
    EXPECT_TRUE(Scene().GetGroupCollisionFlag(3, 3));
    // A fresh scene keeps layer 3 apart from itself until the manager applies its matrix.
    ReleasePhysicsScene();
    CreatePhysicsScene();
    EXPECT_FALSE(Scene().GetGroupCollisionFlag(3, 3));
    EXPECT_TRUE(Scene().GetGroupCollisionFlag(3, 4));
    // The manager still holds its matrix while the scene is new, so loading again is enough to
    // restore the flags.
    manager->OnAfterLoad(0);
    EXPECT_TRUE(Scene().GetGroupCollisionFlag(3, 3));
}

TEST_F(PhysicsManagerTest, FixedUpdateStepsTheSceneByTheFixedTimeStep)
{
    PhysicsKit::BodyDesc body;
    body.mass = 1.0f;
    PhysicsKit::BoxShapeDesc box;
    box.dimensions = {0.5f, 0.5f, 0.5f};
    PhysicsKit::ActorDesc desc;
    // The description holds only the addresses of the body and the box, so both must stay alive
    // until the actor is created.
    desc.body = &body;
    desc.shapes.push_back(&box);
    PhysicsKit::Actor* actor = Scene().CreateActor(desc);
    ASSERT_NE(actor, nullptr);
    // The integrator is semi-implicit Euler: after n steps of dt a body has fallen g dt^2 n (n + 1) / 2,
    // which is within 1 % of g t^2 / 2 for dt = 0.005 s.
    GetTimeManager().SetFixedDeltaTime(0.005f);
    // The step is read back and must be exact, because the closed formula below uses its square.
    const float dt = GetTimeManager().GetFixedDeltaTime();
    ASSERT_EQ(dt, 0.005f);
    // 200 steps of 0.005 s make one second, in which a free fall covers 9.81 / 2 = 4.905.
    const uint32_t steps = 200;
    for (uint32_t i = 0; i < steps; ++i)
        GetPlayerLoopCallbacks().slots[kPhysicsFixedUpdate]();
    EXPECT_EQ(Scene().GetStepCount(), steps);
    EXPECT_NEAR(actor->GetGlobalPosition().y, -4.905f, 0.04905f);
    // The stepped sum is 9.81 * 0.000025 * 20100, about 4.93. It lies 0.025 below the ideal fall,
    // inside the 1 % allowed above, and here it is checked far more tightly.
    EXPECT_NEAR(actor->GetGlobalPosition().y, -9.81f * dt * dt * float(steps * (steps + 1)) / 2.0f, 1e-3f);
    // The zero-time step detects contacts and moves nothing.
    const PhysicsKit::Vec3 before = actor->GetGlobalPosition();
    GetPlayerLoopCallbacks().slots[kPhysicsWhileTimeStopped]();
    EXPECT_EQ(actor->GetGlobalPosition().y, before.y);
    Scene().ReleaseActor(*actor);
}

TEST_F(PhysicsManagerTest, DefaultMaterialIsMirroredIntoMaterialZero)
{
    PhysicMaterial* material = MakeMaterial();
    ASSERT_NE(material, nullptr);
    material->Reset();
    material->SetDynamicFriction(0.9f);
    material->SetBounciness(1.5f);
    // Loading creates or updates the material's own kit counterpart; the restitution given to the
    // kit is limited to 1, so 1.5 arrives as 1.
    material->OnAfterLoad(0);
    manager->SetDefaultMaterial(material);
    EXPECT_EQ(Scene().GetMaterialFromIndex(0)->GetDynamicFriction(), 0.9f);
    EXPECT_EQ(Scene().GetMaterialFromIndex(0)->GetRestitution(), 1.0f);
    // A later change to the default material must reach material 0 through its own load call,
    // without setting the default again.
    material->SetStaticFriction(0.1f);
    material->OnAfterLoad(0);
    EXPECT_EQ(Scene().GetMaterialFromIndex(0)->GetStaticFriction(), 0.1f);
    // Without a default material, material 0 returns to its built-in friction of 0.6.
    manager->SetDefaultMaterial(nullptr);
    EXPECT_EQ(Scene().GetMaterialFromIndex(0)->GetDynamicFriction(), 0.6f);
}

TEST_F(PhysicsManagerTest, RebuildAfterAnUnloadPassKeepsEveryMaterialWorking)
{
    std::vector<PhysicMaterial*> materials;
    for (int i = 0; i < 3; ++i)
    {
        PhysicMaterial* material = MakeMaterial();
        material->Reset();
        // The frictions 0.1, 0.2 and 0.3 differ, so materials swapped during the rebuild would
        // fail the comparison at the end of the loop.
        material->SetDynamicFriction(0.1f * float(i + 1));
        material->OnAfterLoad(0);
        materials.push_back(material);
    }
    // A gap in the indices: the rebuild packs them again.
    materials[0]->ReleaseMainThreadResources();
    // The index -1 marks the first material as having no kit counterpart, while the other two keep
    // theirs. The rebuild must give all three a new one.
    materials[0]->SetKitMaterial(nullptr, -1);
    PhysicsKit::Scene* old = GetPhysicsScene();
    manager->RebuildSceneIfEmpty();
    ASSERT_NE(GetPhysicsScene(), nullptr);
    EXPECT_NE(GetPhysicsScene(), old);
    for (PhysicMaterial* material : materials)
    {
        ASSERT_NE(material->GetKitMaterial(), nullptr);
        // A kit material belongs to one scene, so after the rebuild each must point to the new
        // scene, and its index must lead back to the same object.
        EXPECT_EQ(&material->GetKitMaterial()->GetScene(), GetPhysicsScene());
        EXPECT_EQ(Scene().GetMaterialFromIndex(uint16_t(material->GetMaterialIndex())), material->GetKitMaterial());
        EXPECT_EQ(material->GetKitMaterial()->GetDynamicFriction(), material->GetDynamicFriction());
    }

    // A scene with an actor is not rebuilt.
    PhysicsKit::BoxShapeDesc box;
    box.dimensions = {1.0f, 1.0f, 1.0f};
    PhysicsKit::ActorDesc desc;
    desc.shapes.push_back(&box);
    // An actor without a body is enough to count the scene as occupied.
    PhysicsKit::Actor* actor = Scene().CreateActor(desc);
    ASSERT_NE(actor, nullptr);
    old = GetPhysicsScene();
    manager->RebuildSceneIfEmpty();
    EXPECT_EQ(GetPhysicsScene(), old);
    Scene().ReleaseActor(*actor);
}

TEST_F(PhysicsManagerTest, RebuildLogsAMaterialItCannotMakeAgainAndUsesIndexZero)
{
    PhysicMaterial* material = MakeMaterial();
    material->Reset();
    material->SetName("Ice");
    // This load still sees valid values; the friction is spoiled only afterwards, so the rebuild
    // is the step that fails.
    material->OnAfterLoad(0);
    // A value the kit refuses, so the saved description cannot be made again.
    material->SetDynamicFriction(NAN);
    material->ReleaseMainThreadResources();
    // Leaves a stale index of 5 behind, so the 0 expected at the end can only come from the
    // rebuild.
    material->SetKitMaterial(nullptr, 5);
    ScopedLogCapture capture;
    manager->RebuildSceneIfEmpty();
    const std::vector<std::string> messages = LoggedMessages(capture);
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Invalid physics material Ice"), messages.end())
        << capture.All();
    EXPECT_EQ(material->GetMaterialIndex(), 0);
}

TEST_F(PhysicsManagerTest, MaterialAnisotropyAndBounceClamp)
{
    PhysicMaterial* material = MakeMaterial();
    material->Reset();
    // The material and kit values stand side by side. A direction only 0.05 long counts as none,
    // while (0, 2, 0) reaches the kit as the unit vector (0, 1, 0).
    struct Case
    {
        Vector3f direction;
        float bounciness;
        bool anisotropic;
        PhysicsKit::Vec3 kitDirection;
        float restitution;
    } cases[] = {{Vector3f(0.05f, 0.0f, 0.0f), 1.5f, false, {0, 0, 0}, 1.0f},
                 {Vector3f(0.0f, 2.0f, 0.0f), -0.2f, true, {0, 1, 0}, 0.0f},
                 {Vector3f(0.0f, 0.0f, 0.0f), 0.5f, false, {0, 0, 0}, 0.5f}};
    for (const Case& c : cases)
    {
        // One material serves all rows, so the third also shows that a zero direction takes back
        // the anisotropy set by the second.
        material->SetFrictionDirection2(c.direction);
        material->SetBounciness(c.bounciness);
        material->OnAfterLoad(0);
        ASSERT_NE(material->GetKitMaterial(), nullptr);
        const PhysicsKit::Material& kit = *material->GetKitMaterial();
        EXPECT_EQ((kit.GetFlags() & PhysicsKit::kMaterialAnisotropic) != 0, c.anisotropic);
        EXPECT_EQ(kit.GetDirOfAnisotropy().y, c.kitDirection.y);
        EXPECT_EQ(kit.GetDirOfAnisotropy().x, c.kitDirection.x);
        EXPECT_EQ(kit.GetRestitution(), c.restitution);
        // The limit applies only to the kit's copy; the material keeps 1.5 or -0.2 as it was set.
        EXPECT_EQ(material->GetBounciness(), c.bounciness);
    }
    const uint32_t before = Scene().GetNbMaterials();
    // Releasing must remove the kit material from the scene and also clear the pointer to it.
    EXPECT_TRUE(material->ReleaseMainThreadResources());
    EXPECT_EQ(Scene().GetNbMaterials(), before - 1);
    EXPECT_EQ(material->GetKitMaterial(), nullptr);
}

// Not derived from PhysicsTest, because the failure switches must be set before the engine starts.
// The test therefore starts and stops the engine itself.
class PhysicsWithoutKitTest : public ::testing::Test
{
};

TEST_F(PhysicsWithoutKitTest, NoSdkLeavesPhysicsDisabled)
{
    PhysicsKit::SetSdkCreationFailsForTests(true);
    PhysicsKit::SetCookingInitFailsForTests(true);
    PhysicsManager* manager = nullptr;
    std::vector<std::string> messages;
    {
        ScopedLogCapture capture;
        manager = StartPhysicsEngine();
        messages = LoggedMessages(capture);
    }
    // The switches are global, so they are cleared right after the start, before any check;
    // otherwise later tests would start without a kit too.
    PhysicsKit::SetSdkCreationFailsForTests(false);
    PhysicsKit::SetCookingInitFailsForTests(false);
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Couldn't load physics"), messages.end());
    // The two messages differ only in the space at the end, so trimming either text would make one
    // check stand for both.
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Couldn't load physics "), messages.end());
    EXPECT_EQ(GetPhysicsSDK(), nullptr);
    EXPECT_EQ(GetPhysicsScene(), nullptr);
    EXPECT_EQ(GetHoldingScene(), nullptr);
    {
        ScopedLogCapture capture;
        // The hooks are called here with no scene behind them, and each must simply return.
        for (PlayerLoopSlot slot : {kPhysicsResetInterpolatedPoses, kPhysicsFixedUpdate, kPhysicsInterpolate,
                                    kPhysicsWhileTimeStopped, kPhysicsFrameJobs})
            GetPlayerLoopCallbacks().slots[slot]();
        manager->RebuildSceneIfEmpty();
        manager->OnAfterLoad(0);
        manager->Reset();
        PhysicMaterial* material = MakeMaterial();
        material->OnAfterLoad(0);
        EXPECT_EQ(material->GetKitMaterial(), nullptr);
        // Stored minimum penetration without a kit is 1; the solver count is not taken.
        std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(*manager);
        EXPECT_EQ(ReadFloat(bytes, kMinPenetration), 1.0f);
        Patch(bytes, kSolverIterations, 40);
        objectmodeltest::ReadStoredForm(*manager, bytes);
        // The stored 40 is ignored and the count stays at 6, although 40 lies within the accepted
        // range.
        EXPECT_EQ(manager->GetSolverIterationCount(), 6);
        // One capture spans the whole block: after the messages at the start, disabled physics
        // must stay silent in all these calls.
        EXPECT_EQ(capture.Count(), 0u) << capture.All();
    }
    StopPhysicsEngine();
}
} // namespace
