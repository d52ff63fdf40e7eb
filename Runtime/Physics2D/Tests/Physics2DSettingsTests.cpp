/*
 * Writes the 2D physics settings and material to bytes, overwrites chosen values at fixed offsets,
 * reads the bytes back and checks what was kept. Most settings cases go through Reload, which
 * reads, runs CheckConsistency and writes again; others read alone and call OnAfterLoad, or use
 * the setters, to exercise those paths separately. Further cases look at type tree nodes, a former
 * field name and the effect on the live world, partly by comparison with a plain Box2D reference.
 * The settings object is shared by the steps of a case, so order matters and some loops reset it
 * between passes.
 */
#include <cstring>
#include <limits>

#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

using namespace physics2dtest;

namespace
{
// Byte offsets of the stored form (no bytes of the manager base).
constexpr size_t kVelocityIterations = 16;
constexpr size_t kPositionIterations = 20;
// Eleven floats start here and end at 24 + 4 * 11 = 68, where the one-byte flags begin.
constexpr size_t kVelocityThreshold = 24;
constexpr size_t kMaxRotationSpeed = 40;
constexpr size_t kMinPenetrationForPenalty = 44;
constexpr size_t kTimeToSleep = 56;
// The last of three one-byte flags (68, 69, 70); byte 71 is padding, so the row count starts on a
// multiple of four.
constexpr size_t kChangeStopsCallbacks = 70;
constexpr size_t kMatrixCount = 72;
// The 4-byte count at 72 is followed by 32 rows of 4 bytes, 204 bytes in total.
constexpr size_t kStoredSize = 76 + 32 * 4;

// The type of the argument decides how many bytes are overwritten, which is why callers spell out
// int32_t or an unsigned expression. The caller must keep offset + sizeof(T) within the vector, as
// nothing is checked here.
template <class T> void Patch(std::vector<uint8_t>& bytes, size_t offset, T value)
{
    std::memcpy(&bytes[offset], &value, sizeof(T));
}

class Physics2DSettingsTest : public Physics2DTest
{
protected:
    // The settings read from bytes, checked, and written again.
    std::vector<uint8_t> Reload(const std::vector<uint8_t>& bytes)
    {
        // The read has to consume the whole buffer; a different count would mean that the layout
        // and the offsets above no longer agree.
        EXPECT_EQ(objectmodeltest::ReadStoredForm(*settings, bytes), bytes.size());
        // Runs between the read and the write, so the returned bytes show the corrected values:
        // 2e6 patched in at offset 40 comes back as 1000000.
        settings->CheckConsistency();
        return objectmodeltest::WriteStoredForm(*settings);
    }
};

TEST_F(Physics2DSettingsTest, DefaultsInStoredOrder)
{
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(*settings);
    // Stops the case on a layout change, before the fixed offsets below index into the vector.
    ASSERT_EQ(bytes.size(), kStoredSize);
    EXPECT_EQ(ReadFloat(bytes, 0), 0.0f);
    EXPECT_EQ(ReadFloat(bytes, 4), -9.81f);
    const float tolerances[] = {1.0f, 0.2f, 8.0f, 100.0f, 360.0f, 0.01f, 0.2f, 0.75f, 0.5f, 0.01f, 2.0f};
    for (size_t i = 0; i < 11; ++i)
        EXPECT_EQ(ReadFloat(bytes, kVelocityThreshold + 4 * i), tolerances[i]) << i;
    int32_t iterations[2];
    // The two counts are neighbours at 16 and 20, so one 8-byte copy fetches both.
    std::memcpy(iterations, &bytes[kVelocityIterations], 8);
    EXPECT_EQ(iterations[0], 8);
    EXPECT_EQ(iterations[1], 3);
    EXPECT_EQ(bytes[68], 1);
    EXPECT_EQ(bytes[69], 1);
    EXPECT_EQ(bytes[kChangeStopsCallbacks], 0);
    EXPECT_EQ(bytes[71], 0); // alignment
    int32_t count;
    std::memcpy(&count, &bytes[kMatrixCount], 4);
    EXPECT_EQ(count, 32);
    for (size_t row = 0; row < 32; ++row)
        EXPECT_EQ(bytes[76 + 4 * row], 0xFF);
    // Defaults must lie inside the ranges that CheckConsistency enforces; a default that got
    // clamped would change the bytes here.
    EXPECT_EQ(Reload(bytes), bytes);
}

TEST_F(Physics2DSettingsTest, TypeTreeNodes)
{
    TypeTreeNode root;
    GenerateTypeTree(*settings, root, kTransferNone);
    const TypeTreeNode* gravity = FindTypeTreeNodeByPath(root, "m_Gravity");
    ASSERT_NE(gravity, nullptr);
    EXPECT_EQ(gravity->m_Type, "Vector2f");
    EXPECT_NE(gravity->m_MetaFlag & 0x200000u, 0u);
    ASSERT_NE(FindTypeTreeNodeByPath(root, "m_Gravity.y"), nullptr);
    const TypeTreeNode* material = FindTypeTreeNodeByPath(root, "m_DefaultMaterial");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->m_Type, "PPtr<PhysicsMaterial2D>");
    EXPECT_NE(FindTypeTreeNodeByPath(root, "m_DefaultMaterial.m_PathID"), nullptr);
    const TypeTreeNode* flag = FindTypeTreeNodeByPath(root, "m_ChangeStopsCallbacks");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->m_ByteSize, 1);
    // This flag is what accounts for the padding byte at 71 after the one-byte field at 70.
    EXPECT_NE(flag->m_MetaFlag & uint32_t(kMetaAlignBytes), 0u);
    const TypeTreeNode* matrix = FindTypeTreeNodeByPath(root, "m_LayerCollisionMatrix");
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->m_Type, "vector");
    // The path goes through the vector's Array node to data, which describes a single element,
    // here one 32-bit row of the matrix.
    const TypeTreeNode* element = FindTypeTreeNodeByPath(root, "m_LayerCollisionMatrix.Array.data");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->m_Type, "unsigned int");
}

TEST_F(Physics2DSettingsTest, StoredValuesAreClamped)
{
    // Pairs the value patched into the bytes with the one expected after Reload. Zero is raised to
    // 0.0001 just as a negative value is, and 720 shows that a value in range passes unchanged.
    struct Case
    {
        size_t offset;
        float stored, kept;
    } cases[] = {
        {kMinPenetrationForPenalty, 5.0f, 1.0f}, {kMinPenetrationForPenalty, 0.0f, 0.0001f},
        {kTimeToSleep, 0.0f, 0.0001f},           {kVelocityThreshold, -1.0f, 0.0001f},
        {kMaxRotationSpeed, 2e6f, 1000000.0f},   {kMaxRotationSpeed, 720.0f, 720.0f},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(*settings);
        Patch(bytes, c.offset, c.stored);
        EXPECT_EQ(ReadFloat(Reload(bytes), c.offset), c.kept) << c.offset << " " << c.stored;
        // Returns to the defaults so that the next pass writes bytes in which only its own value
        // differs.
        settings->Reset();
    }
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(*settings);
    Patch(bytes, kVelocityIterations, int32_t(0));
    Patch(bytes, kPositionIterations, int32_t(-4));
    Reload(bytes);
    EXPECT_EQ(settings->GetVelocityIterations(), 1);
    EXPECT_EQ(settings->GetPositionIterations(), 1);
    settings->Reset();
    EXPECT_EQ(settings->GetVelocityIterations(), 8);
}

TEST_F(Physics2DSettingsTest, FormerFieldNameIsRegistered)
{
    // The table has to exist before InitializeClass, which registers the former name in it.
    CreateFieldNameConversionTable();
    Physics2DSettings::InitializeClass();
    const FieldNameConversionTable::FormerNames* former =
        GetFieldNameConversionTable()->Find("Physics2DSettings", "m_ChangeStopsCallbacks");
    ASSERT_NE(former, nullptr);
    EXPECT_EQ(former->size(), 1u);
    EXPECT_EQ(former->count("m_DeleteStopsCallbacks"), 1u);
    // The lookup result belongs to the table, so the checks on it come before this call.
    DestroyFieldNameConversionTable();

    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(*settings);
    bytes[kChangeStopsCallbacks] = 1;
    Reload(bytes);
    EXPECT_TRUE(settings->GetChangeStopsCallbacks());
}

TEST_F(Physics2DSettingsTest, LayerMatrixTables)
{
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(*settings);
    // Row n starts at 76 + 4 * n, and a cleared bit m means that layers n and m ignore each other.
    // Rows 8 and 9 are both patched to make that pair symmetric.
    Patch(bytes, 76 + 4 * 8, ~(1u << 9));
    Patch(bytes, 76 + 4 * 9, ~(1u << 8));
    Patch(bytes, 76 + 4 * 3, ~(1u << 4)); // one side only
    Reload(bytes);
    struct Case
    {
        // The first argument picks the row and the second the bit: (3, 4) finds the cleared bit in
        // row 3, while (4, 3) reads the untouched row 4. Loading therefore does not mirror one
        // side onto the other.
        int a, b;
        bool ignored;
    } cases[] = {{8, 9, true}, {9, 8, true}, {8, 8, false}, {0, 31, false}, {3, 4, true}, {4, 3, false}};
    ScopedLogCapture capture;
    for (const Case& c : cases)
        EXPECT_EQ(settings->GetIgnoreLayerCollision(c.a, c.b), c.ignored) << c.a << " " << c.b;
    EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(Physics2DSettingsTest, LayerOutsideRangeLogsAndCollides)
{
    const std::pair<int, int> cases[] = {{32, 0}, {0, 32}, {-1, 5}};
    for (const auto& c : cases)
    {
        // A new capture for each pair, so the comparison demands exactly one message per call.
        ScopedLogCapture capture;
        EXPECT_FALSE(settings->GetIgnoreLayerCollision(c.first, c.second));
        EXPECT_EQ(LoggedMessages(capture),
                  std::vector<std::string>{
                      "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31"});
    }
}

TEST_F(Physics2DSettingsTest, ShortStoredMatrixGrowsWithFullRowsOnReset)
{
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(*settings);
    // Leaves room for two rows, 84 bytes; the count patched below must agree with that for the
    // read to end at the end of the buffer.
    bytes.resize(76 + 2 * 4);
    Patch(bytes, kMatrixCount, int32_t(2));
    Patch(bytes, 76, ~(1u << 1));
    EXPECT_EQ(objectmodeltest::ReadStoredForm(*settings, bytes), bytes.size());
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(0, 1));
    // Row 20 is absent from the two-row matrix, and the pair is treated as colliding.
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(20, 1));
    settings->Reset();
    EXPECT_EQ(settings->GetLayerCollisionMatrix().size(), 32u);
    EXPECT_EQ(settings->GetLayerCollisionMatrix()[31], 0xFFFFFFFFu);
}

TEST_F(Physics2DSettingsTest, GravityWakesOnlyWhenNotZeroAndOnlyBodiesItMoves)
{
    Rigidbody2D& falling = MakeBody("falling");
    Rigidbody2D& floating = MakeBody("floating");
    floating.SetGravityScale(0.0f);
    falling.GetBody()->SetAwake(false);
    floating.GetBody()->SetAwake(false);

    // Zero gravity comes first, while both bodies sleep; they are still asleep for the second
    // half, so a wake there can only come from the new gravity.
    settings->SetGravity(Vector2f(0.0f, 0.0f));
    settings->OnAfterLoad(0);
    EXPECT_EQ(GetPhysics2DWorld()->GetGravity().y, 0.0f);
    EXPECT_TRUE(falling.IsSleeping());
    EXPECT_TRUE(floating.IsSleeping());

    settings->SetGravity(Vector2f(0.0f, -20.0f));
    settings->OnAfterLoad(0);
    EXPECT_EQ(GetPhysics2DWorld()->GetGravity().y, -20.0f);
    EXPECT_FALSE(falling.IsSleeping());
    EXPECT_TRUE(floating.IsSleeping());
}

TEST_F(Physics2DSettingsTest, IterationsAreUsedAtEveryStep)
{
    // One velocity and one position iteration leave a stack less settled than eight and three; the
    // step must take the counts from the settings.
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(*settings);
    // Zero is raised to 1 by Reload, which is why the reference world below steps with counts of 1
    // and 1.
    Patch(bytes, kVelocityIterations, int32_t(0));
    Patch(bytes, kPositionIterations, int32_t(0));
    Reload(bytes);

    AddGroundFloor();
    ReferenceWorld reference;
    reference.AddGroundFloor();
    std::vector<Rigidbody2D*> stack;
    std::vector<b2Body*> raw;
    for (int i = 0; i < 4; ++i)
    {
        float y = 0.6f + 1.05f * float(i);
        stack.push_back(&MakeBody("box", Vector3f(0.1f * float(i), y, 0.0f)));
        AttachBox(*stack.back(), 0.5f, 0.5f, 1.0f);
        // Bodies are added in the same order, with the same positions and sizes, as in the tested
        // world; the exact float comparison at the end depends on it.
        raw.push_back(reference.AddBox(b2Vec2(0.1f * float(i), y), 0.5f, 0.5f, 1.0f, 1.0f));
    }
    Step(20);
    reference.Step(20, 1, 1);
    EXPECT_EQ(stack[3]->GetBody()->GetPosition().y, raw[3]->GetPosition().y);
}

// A stored count of 1,073,741,824 froze the first step; the loader need not run CheckConsistency, so the
// counts are clamped after load, in the setters and at the step.
TEST_F(Physics2DSettingsTest, StoredIterationCountsHaveAnUpperBound)
{
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(*settings);
    Patch(bytes, kVelocityIterations, int32_t(1073741824));
    Patch(bytes, kPositionIterations, int32_t(2147483647));
    // Reads directly instead of through Reload, so that OnAfterLoad, not CheckConsistency, has to
    // do the clamping.
    ASSERT_EQ(objectmodeltest::ReadStoredForm(*settings, bytes), bytes.size());
    settings->OnAfterLoad(0);
    EXPECT_EQ(settings->GetVelocityIterations(), Physics2DSettings::kMaxIterations);
    EXPECT_EQ(settings->GetPositionIterations(), Physics2DSettings::kMaxIterations);

    // Read without the after-load step (a settings object being re-read), the step still clamps.
    ASSERT_EQ(objectmodeltest::ReadStoredForm(*settings, bytes), bytes.size());
    AddGroundFloor();
    Rigidbody2D& box = MakeBody("box", Vector3f(0.0f, 2.0f, 0.0f));
    AttachBox(box, 0.5f, 0.5f, 1.0f);
    Step(3);
    EXPECT_LT(box.GetBody()->GetPosition().y, 2.0f);

    struct Case
    {
        // Covers both sides of each limit: 0 becomes 1 and 1 stays, 1000 stays and 1001 becomes
        // 1000.
        int requested, kept;
    } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {8, 8}, {1000, 1000}, {1001, 1000}, {1073741824, 1000}};
    for (const Case& c : cases)
    {
        settings->SetVelocityIterations(c.requested);
        settings->SetPositionIterations(c.requested);
        EXPECT_EQ(settings->GetVelocityIterations(), c.kept) << c.requested;
        EXPECT_EQ(settings->GetPositionIterations(), c.kept) << c.requested;
    }
    // The bytes still hold the two huge counts, so this takes them through CheckConsistency as
    // well.
    Reload(bytes);
    EXPECT_EQ(settings->GetVelocityIterations(), Physics2DSettings::kMaxIterations);
}

// Stored gravity (NaN, inf) made every dynamic body non-finite at each step, and each was put back at
// (0, 0) with nothing logged.
TEST_F(Physics2DSettingsTest, NonFiniteGravityIsRefusedAndThePreviousOneKept)
{
    // Differs from the default of -9.81, so keeping the previous gravity can be told apart from
    // falling back to the default.
    settings->SetGravity(Vector2f(0.0f, -20.0f));
    settings->OnAfterLoad(0);
    Rigidbody2D& body = MakeBody("body", Vector3f(3.0f, 5.0f, 0.0f));
    AttachBox(body, 0.5f, 0.5f, 1.0f);

    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(*settings);
    Patch(bytes, 0, std::numeric_limits<float>::quiet_NaN());
    Patch(bytes, 4, std::numeric_limits<float>::infinity());
    ASSERT_EQ(objectmodeltest::ReadStoredForm(*settings, bytes), bytes.size());
    {
        ScopedLogCapture capture;
        settings->OnAfterLoad(0);
        EXPECT_EQ(LoggedMessages(capture),
                  std::vector<std::string>{
                      "Physics2DSettings gravity (nan, inf) is not finite; (0, -20) is kept."});
    }
    EXPECT_EQ(settings->GetGravity(), Vector2f(0.0f, -20.0f));
    EXPECT_EQ(GetPhysics2DWorld()->GetGravity().y, -20.0f);
    Step(10);
    // Gravity has no x part, so x stays exactly 3; a NaN that reached the body would fail this
    // comparison.
    EXPECT_EQ(body.GetBody()->GetPosition().x, 3.0f);
    EXPECT_LT(body.GetBody()->GetPosition().y, 5.0f);

    {
        ScopedLogCapture capture;
        // One finite component does not help: the vector is refused as a whole, and y stays -20
        // instead of becoming 1.
        settings->SetGravity(Vector2f(-std::numeric_limits<float>::infinity(), 1.0f));
        EXPECT_EQ(
            LoggedMessages(capture),
            std::vector<std::string>{"Physics2DSettings gravity (-inf, 1) is not finite; (0, -20) is kept."});
    }
    EXPECT_EQ(settings->GetGravity(), Vector2f(0.0f, -20.0f));

    // A world recreated between levels from settings read without their after-load step keeps its own.
    ASSERT_EQ(objectmodeltest::ReadStoredForm(*settings, bytes), bytes.size());
    // The world is replaced only when empty, so the body has to go first; the body reference must
    // not be used after this.
    DestroyObjectImmediateChecked(body.GetGameObjectPtr(), false);
    ResetPhysics2DWorldIfEmpty();
    EXPECT_EQ(GetPhysics2DWorld()->GetGravity().y, -20.0f);
}

class PhysicsMaterial2DTest : public Physics2DTest
{
protected:
    PhysicsMaterial2D& Make()
    {
        Object* object =
            Object::CreateByClassID(ClassID::PhysicsMaterial2D, 0, kMemBaseObject, kCreateObjectDefault);
        // Puts the default values in place before the object is handed out; the first case reads
        // them straight away.
        object->Reset();
        return *static_cast<PhysicsMaterial2D*>(object);
    }
};

TEST_F(PhysicsMaterial2DTest, DefaultsStoredFormAndClamps)
{
    PhysicsMaterial2D& material = Make();
    EXPECT_EQ(material.GetFriction(), 0.4f);
    EXPECT_EQ(material.GetBounciness(), 0.0f);
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(material);
    // The empty name (length 0), then the two floats.
    ASSERT_EQ(bytes.size(), 12u);
    EXPECT_EQ(ReadFloat(bytes, 4), 0.4f);

    // Friction is at 4 and bounciness at 8, after the 4-byte name length. The values lie below and
    // above the accepted ranges, and come back as 0 and 100000.
    Patch(bytes, 4, -1.0f);
    Patch(bytes, 8, 250000.0f);
    objectmodeltest::ReadStoredForm(material, bytes);
    material.CheckConsistency();
    EXPECT_EQ(material.GetFriction(), 0.0f);
    EXPECT_EQ(material.GetBounciness(), 100000.0f);

    TypeTreeNode root;
    GenerateTypeTree(material, root, kTransferNone);
    for (const char* name : {"friction", "bounciness"})
    {
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, name);
        ASSERT_NE(node, nullptr) << name;
        EXPECT_EQ(node->m_Type, "float");
        EXPECT_NE(node->m_MetaFlag & 0x800u, 0u);
    }
}

} // namespace
