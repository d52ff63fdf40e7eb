// Stored forms of the 2D joints: bytes written by hand read into every kind and written back unchanged,
// the defaults, the consistency ranges, the type trees and the reference pass.

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

using namespace physics2dtest;

namespace
{
// Fixture for the stored-form tests. The joints are mostly made straight from their class ID, with
// no game object, so fields can be read, written and clamped without a simulated joint behind
// them. The reference pass is the exception: it adds its joint to a body's game object, because
// that object's ID is part of the expected result.
class Joint2DStoredFormTest : public Physics2DTest
{
protected:
    // T::kClassID picks the object that gets created and the same T is the target of an unchecked
    // static_cast, so the constant must name exactly that class.
    template <class T> static T& MakeLoose()
    {
        return *static_cast<T*>(
            Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }
};

// Little-endian bytes as the binary form lays them out.
struct StoredBytes
{
    // Grows from the first byte of the object, so its length doubles as the current offset; Align
    // relies on that.
    std::vector<uint8_t> bytes;

    // Raw copies the value as it lies in memory, so the order is little-endian only on a
    // little-endian host.
    StoredBytes& Int(int32_t value) { return Raw(&value, 4); }
    StoredBytes& Float(float value) { return Raw(&value, 4); }
    // Writes one byte and no padding. Where the stored form aligns after a flag, the caller has to
    // chain Align itself.
    StoredBytes& Bool(bool value)
    {
        bytes.push_back(value ? 1 : 0);
        return *this;
    }
    // Pads with zeros to the next multiple of four and adds nothing when already there. The
    // enabled flag at offset 8 leaves the size at 9, and three zeros bring it to 12.
    StoredBytes& Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    // Returns the builder by reference so calls chain. A chain on a temporary must be copied
    // within the same full expression, as the case tables do when they initialise their bytes
    // member.
    StoredBytes& Raw(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
        return *this;
    }
};

// No body is made for this ID. The number only has to survive the read and come out again in the
// written bytes.
constexpr int32_t kConnectedID = 1234;

// Joint2D's and AnchoredJoint2D's part: no game object, enabled, collide connected, the connected rigid
// body by instance ID, anchor (1.5, -2), connected anchor (3, 4).
StoredBytes AnchoredPrefix()
{
    // A reference takes two ints, so the fields fill 8 + 4 + 4 + 8 + 16 = 40 bytes. The size is a
    // multiple of four, which lets each kind append its floats directly.
    StoredBytes b;
    b.Int(0).Int(0);
    b.Bool(true).Align();
    b.Bool(true).Align();
    b.Int(kConnectedID).Int(0);
    b.Float(1.5f).Float(-2.0f).Float(3.0f).Float(4.0f);
    return b;
}

// Leaves out the connected rigid body; its ID is covered by the byte comparison after the write.
void ExpectAnchoredPrefix(const AnchoredJoint2D& joint)
{
    EXPECT_TRUE(joint.GetEnabled());
    EXPECT_TRUE(joint.GetCollideConnected());
    EXPECT_EQ(joint.GetAnchor(), Vector2f(1.5f, -2.0f));
    EXPECT_EQ(joint.GetConnectedAnchor(), Vector2f(3.0f, 4.0f));
}

struct HandMadeCase
{
    int classID;
    StoredBytes bytes;
    // Takes the base Object so that all kinds fit one table; each lambda casts to the class named
    // by its own classID.
    std::function<void(Object&)> check;
};

TEST_F(Joint2DStoredFormTest, HandMadeBytesReadIntoEveryKindAndAreWrittenBackUnchanged)
{
    std::vector<HandMadeCase> cases;
    // 40 bytes of prefix, a float and a padded bool: 48 bytes.
    cases.push_back({ClassID::DistanceJoint2D, AnchoredPrefix().Float(2.5f).Bool(true).Align(),
                     [](Object& o)
                     {
                         auto& joint = static_cast<DistanceJoint2D&>(o);
                         ExpectAnchoredPrefix(joint);
                         EXPECT_EQ(joint.GetDistance(), 2.5f);
                         EXPECT_TRUE(joint.GetMaxDistanceOnly());
                     }});
    // The two flags stand before the motor and before the limits, each padded to four bytes,
    // giving 40 + 4 + 8 + 4 + 8 = 64 bytes.
    cases.push_back(
        {ClassID::HingeJoint2D,
         AnchoredPrefix().Bool(true).Align().Float(30.0f).Float(250.0f).Bool(true).Align().Float(90.0f).Float(
             -90.0f),
         [](Object& o)
         {
             auto& joint = static_cast<HingeJoint2D&>(o);
             ExpectAnchoredPrefix(joint);
             EXPECT_EQ(joint.GetMotor().m_MotorSpeed, 30.0f);
             EXPECT_EQ(joint.GetMotor().m_MaximumMotorForce, 250.0f);
             // The lower angle is above the upper one on purpose: reading must keep the pair as
             // stored, not sort it.
             EXPECT_EQ(joint.GetLimits().m_LowerAngle, 90.0f);
             EXPECT_EQ(joint.GetLimits().m_UpperAngle, -90.0f);
         }});
    // The angle comes before the motor flag. Limits are switched off here, yet their values are
    // still stored and must be read, so the form has no optional parts: 68 bytes in all.
    cases.push_back({ClassID::SliderJoint2D,
                     AnchoredPrefix()
                         .Float(45.0f)
                         .Bool(true)
                         .Align()
                         .Float(-12.0f)
                         .Float(70.0f)
                         .Bool(false)
                         .Align()
                         .Float(-1.0f)
                         .Float(2.0f),
                     [](Object& o)
                     {
                         auto& joint = static_cast<SliderJoint2D&>(o);
                         ExpectAnchoredPrefix(joint);
                         EXPECT_EQ(joint.GetAngle(), 45.0f);
                         EXPECT_EQ(joint.GetMotor().m_MotorSpeed, -12.0f);
                         EXPECT_EQ(joint.GetMotor().m_MaximumMotorForce, 70.0f);
                         EXPECT_EQ(joint.GetLimits().m_LowerTranslation, -1.0f);
                         EXPECT_EQ(joint.GetLimits().m_UpperTranslation, 2.0f);
                     }});
    cases.push_back({ClassID::SpringJoint2D, AnchoredPrefix().Float(0.75f).Float(0.25f).Float(4.0f),
                     [](Object& o)
                     {
                         auto& joint = static_cast<SpringJoint2D&>(o);
                         ExpectAnchoredPrefix(joint);
                         EXPECT_EQ(joint.GetDistance(), 0.75f);
                         EXPECT_EQ(joint.GetDampingRatio(), 0.25f);
                         EXPECT_EQ(joint.GetFrequency(), 4.0f);
                     }});
    // The suspension's three floats precede the motor flag, and there are no limits: 64 bytes.
    cases.push_back(
        {ClassID::WheelJoint2D,
         AnchoredPrefix().Float(0.5f).Float(3.0f).Float(80.0f).Bool(true).Align().Float(360.0f).Float(20.0f),
         [](Object& o)
         {
             auto& joint = static_cast<WheelJoint2D&>(o);
             ExpectAnchoredPrefix(joint);
             EXPECT_EQ(joint.GetSuspension().m_DampingRatio, 0.5f);
             EXPECT_EQ(joint.GetSuspension().m_Frequency, 3.0f);
             EXPECT_EQ(joint.GetSuspension().m_Angle, 80.0f);
             EXPECT_EQ(joint.GetMotor().m_MotorSpeed, 360.0f);
             EXPECT_EQ(joint.GetMotor().m_MaximumMotorForce, 20.0f);
         }});

    for (const HandMadeCase& c : cases)
    {
        Object& object = *Object::CreateByClassID(c.classID, 0, kMemBaseObject, kCreateObjectDefault);
        // The returned count must equal the whole buffer, so a kind that reads a field too few or
        // too many fails here even if the values checked next happen to match.
        EXPECT_EQ(objectmodeltest::ReadStoredForm(object, c.bytes.bytes), c.bytes.bytes.size()) << c.classID;
        c.check(object);
        // Reading fields into a joint without a game object must not create the runtime joint.
        EXPECT_EQ(static_cast<Joint2D&>(object).GetJoint(), nullptr);
        // Comparing every byte also covers what the checks above skip, such as the use-motor and
        // use-limits flags, the connected body's ID and the zero padding.
        EXPECT_EQ(objectmodeltest::WriteStoredForm(object), c.bytes.bytes) << c.classID;
    }
}

TEST_F(Joint2DStoredFormTest, FreshJointsWriteTheirDefaults)
{
    // Differs from AnchoredPrefix in that collide connected is off, the connected body is null and
    // both anchors are zero; enabled stays on.
    auto prefix = []()
    {
        StoredBytes b;
        b.Int(0).Int(0).Bool(true).Align().Bool(false).Align().Int(0).Int(0);
        // The lambda's deduced return type is a value, so the builder is copied out and no
        // reference to the local b escapes.
        return b.Float(0.0f).Float(0.0f).Float(0.0f).Float(0.0f);
    };
    // Motor and limits start switched off but still carry values: a maximum force of 10000 for
    // each motor, 0 to 359 for the hinge's angles and 0 to 0 for the slider's translation.
    const struct
    {
        int classID;
        StoredBytes bytes;
    } cases[] = {
        {ClassID::DistanceJoint2D, prefix().Float(1.0f).Bool(false).Align()},
        {ClassID::HingeJoint2D,
         prefix().Bool(false).Align().Float(0.0f).Float(10000.0f).Bool(false).Align().Float(0.0f).Float(
             359.0f)},
        {ClassID::SliderJoint2D, prefix()
                                     .Float(0.0f)
                                     .Bool(false)
                                     .Align()
                                     .Float(0.0f)
                                     .Float(10000.0f)
                                     .Bool(false)
                                     .Align()
                                     .Float(0.0f)
                                     .Float(0.0f)},
        {ClassID::SpringJoint2D, prefix().Float(1.0f).Float(0.0f).Float(1.0f)},
        {ClassID::WheelJoint2D,
         prefix().Float(0.7f).Float(2.0f).Float(90.0f).Bool(false).Align().Float(0.0f).Float(10000.0f)},
    };
    for (const auto& c : cases)
    {
        Object& object = *Object::CreateByClassID(c.classID, 0, kMemBaseObject, kCreateObjectDefault);
        // Checked before Reset as well, so creation with kCreateObjectDefault must already give
        // the defaults by itself.
        EXPECT_EQ(objectmodeltest::WriteStoredForm(object), c.bytes.bytes) << c.classID;
        // Reset gives the same values.
        object.Reset();
        EXPECT_EQ(objectmodeltest::WriteStoredForm(object), c.bytes.bytes) << c.classID;
    }
}

TEST_F(Joint2DStoredFormTest, ConsistencyHoldsStoredValuesWithinTheirRanges)
{
    DistanceJoint2D& distance = MakeLoose<DistanceJoint2D>();
    // Zero tests the lower end of the distance range, 0.005, and 2e6 further down tests the upper
    // end, 1000000.
    distance.SetDistance(0.0f);
    // One non-finite component discards the whole vector: (NaN, 1) becomes (0, 0), not (0, 1). The
    // connected anchor follows the same rule for infinity.
    distance.SetAnchor(Vector2f(NAN, 1.0f));
    distance.SetConnectedAnchor(Vector2f(2.0f, INFINITY));
    distance.CheckConsistency();
    EXPECT_EQ(distance.GetDistance(), 0.005f);
    EXPECT_EQ(distance.GetAnchor(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(distance.GetConnectedAnchor(), Vector2f(0.0f, 0.0f));
    distance.SetDistance(2e6f);
    distance.CheckConsistency();
    EXPECT_EQ(distance.GetDistance(), 1000000.0f);

    HingeJoint2D& hinge = MakeLoose<HingeJoint2D>();
    // Speed may be negative and is held within plus or minus 1000000, while force has a floor of
    // zero, so -5 becomes 0.
    hinge.SetMotor(JointMotor2D{-2e6f, -5.0f});
    // Each angle is clamped on its own: 90 is in range and stays, -3e6 becomes -1000000.
    hinge.SetLimits(JointAngleLimit2D{90.0f, -3e6f});
    hinge.CheckConsistency();
    EXPECT_EQ(hinge.GetMotor().m_MotorSpeed, -1000000.0f);
    EXPECT_EQ(hinge.GetMotor().m_MaximumMotorForce, 0.0f);
    // Inverted limits stay inverted in the stored form; creation swaps them.
    EXPECT_EQ(hinge.GetLimits().m_LowerAngle, 90.0f);
    EXPECT_EQ(hinge.GetLimits().m_UpperAngle, -1000000.0f);

    SliderJoint2D& slider = MakeLoose<SliderJoint2D>();
    slider.SetAngle(5e6f);
    slider.SetMotor(JointMotor2D{3e6f, 2e6f});
    // Unlike the hinge's angles, an inverted translation pair is changed here: the upper value is
    // raised to the lower one, so (4, -4) becomes (4, 4).
    slider.SetLimits(JointTranslationLimits2D{4.0f, -4.0f});
    slider.CheckConsistency();
    EXPECT_EQ(slider.GetAngle(), 1000000.0f);
    EXPECT_EQ(slider.GetMotor().m_MotorSpeed, 1000000.0f);
    EXPECT_EQ(slider.GetMotor().m_MaximumMotorForce, 1000000.0f);
    EXPECT_EQ(slider.GetLimits().m_LowerTranslation, 4.0f);
    EXPECT_EQ(slider.GetLimits().m_UpperTranslation, 4.0f);

    SpringJoint2D& spring = MakeLoose<SpringJoint2D>();
    spring.SetDistance(-1.0f);
    // Damping ratio is held within 0 to 1, so 1.5 becomes 1; a negative frequency becomes 0.
    spring.SetDampingRatio(1.5f);
    spring.SetFrequency(-2.0f);
    spring.CheckConsistency();
    EXPECT_EQ(spring.GetDistance(), 0.005f);
    EXPECT_EQ(spring.GetDampingRatio(), 1.0f);
    EXPECT_EQ(spring.GetFrequency(), 0.0f);

    WheelJoint2D& wheel = MakeLoose<WheelJoint2D>();
    wheel.SetSuspension(JointSuspension2D{-0.5f, 2e6f, -2e6f});
    // A NaN speed is expected to land on the lower bound, not on zero as the anchors do. The
    // outcome depends on how the clamp orders its comparisons, since every ordered comparison with
    // NaN is false.
    wheel.SetMotor(JointMotor2D{NAN, 1e7f});
    wheel.CheckConsistency();
    EXPECT_EQ(wheel.GetSuspension().m_DampingRatio, 0.0f);
    EXPECT_EQ(wheel.GetSuspension().m_Frequency, 1000000.0f);
    EXPECT_EQ(wheel.GetSuspension().m_Angle, -1000000.0f);
    EXPECT_EQ(wheel.GetMotor().m_MotorSpeed, -1000000.0f);
    EXPECT_EQ(wheel.GetMotor().m_MaximumMotorForce, 1000000.0f);
}

// Turns the direct children into "name type" strings in tree order, so a single vector comparison
// checks names, types, count and order. Nested fields are not descended into.
std::vector<std::string> ChildNamesAndTypes(const TypeTreeNode& node)
{
    std::vector<std::string> entries;
    for (const TypeTreeNode& child : node.m_Children)
        entries.push_back(std::string(child.m_Name.c_str()) + " " + child.m_Type.c_str());
    return entries;
}

// A path that isn't found gives false, so a renamed field fails the expectation instead of
// dereferencing null.
bool IsAligned(const TypeTreeNode& root, const char* path)
{
    const TypeTreeNode* node = FindTypeTreeNodeByPath(root, path);
    return node != nullptr && (node->m_MetaFlag & uint32_t(kMetaAlignBytes)) != 0;
}

TEST_F(Joint2DStoredFormTest, TypeTrees)
{
    // Same order as the fields in AnchoredPrefix. The enabled flag is typed UInt8 and collide
    // connected bool, though both are stored as one byte.
    const std::vector<std::string> common = {
        "m_GameObject PPtr<GameObject>",          "m_Enabled UInt8",   "m_CollideConnected bool",
        "m_ConnectedRigidBody PPtr<Rigidbody2D>", "m_Anchor Vector2f", "m_ConnectedAnchor Vector2f"};
    // Copies the common list before appending, so each row starts from the same six entries.
    auto with = [&](std::initializer_list<const char*> more)
    {
        std::vector<std::string> entries = common;
        entries.insert(entries.end(), more.begin(), more.end());
        return entries;
    };
    const struct
    {
        int classID;
        std::vector<std::string> children;
        // Version expected on the root node; the slider is the one kind at 2.
        int version;
    } cases[] = {
        {ClassID::DistanceJoint2D, with({"m_Distance float", "m_MaxDistanceOnly bool"}), 1},
        {ClassID::HingeJoint2D,
         with({"m_UseMotor bool", "m_Motor JointMotor2D", "m_UseLimits bool",
               "m_AngleLimits JointAngleLimit2D"}),
         1},
        {ClassID::SliderJoint2D,
         with({"m_Angle float", "m_UseMotor bool", "m_Motor JointMotor2D", "m_UseLimits bool",
               "m_TranslationLimits JointTranslationLimits2D"}),
         2},
        {ClassID::SpringJoint2D, with({"m_Distance float", "m_DampingRatio float", "m_Frequency float"}), 1},
        {ClassID::WheelJoint2D,
         with({"m_Suspension JointSuspension2D", "m_UseMotor bool", "m_Motor JointMotor2D"}), 1},
    };
    for (const auto& c : cases)
    {
        Object& object = *Object::CreateByClassID(c.classID, 0, kMemBaseObject, kCreateObjectDefault);
        TypeTreeNode root;
        GenerateTypeTree(object, root, kTransferNone);
        EXPECT_EQ(root.m_Type, Object::ClassIDToString(c.classID).c_str());
        EXPECT_EQ(ChildNamesAndTypes(root), c.children) << c.classID;
        EXPECT_EQ(root.m_Version, c.version) << c.classID;
        EXPECT_TRUE(IsAligned(root, "m_CollideConnected")) << c.classID;
        const TypeTreeNode* anchor = FindTypeTreeNodeByPath(root, "m_Anchor");
        // ASSERT ends the test here, because the next line dereferences the node.
        ASSERT_NE(anchor, nullptr);
        EXPECT_NE(anchor->m_MetaFlag & 0x200000u, 0u);
        // The dotted path reaches into the vector, showing that its components are nodes of their
        // own.
        EXPECT_NE(FindTypeTreeNodeByPath(root, "m_ConnectedAnchor.y"), nullptr);
    }

    HingeJoint2D& hinge = MakeLoose<HingeJoint2D>();
    TypeTreeNode hingeRoot;
    GenerateTypeTree(hinge, hingeRoot, kTransferNone);
    // The align flag on these bools corresponds to the Align calls after them in the hand-written
    // bytes; without the padding the floats that follow would shift.
    EXPECT_TRUE(IsAligned(hingeRoot, "m_UseMotor"));
    EXPECT_TRUE(IsAligned(hingeRoot, "m_UseLimits"));
    EXPECT_EQ(ChildNamesAndTypes(*FindTypeTreeNodeByPath(hingeRoot, "m_Motor")),
              (std::vector<std::string>{"m_MotorSpeed float", "m_MaximumMotorForce float"}));
    EXPECT_EQ(ChildNamesAndTypes(*FindTypeTreeNodeByPath(hingeRoot, "m_AngleLimits")),
              (std::vector<std::string>{"m_LowerAngle float", "m_UpperAngle float"}));

    SliderJoint2D& slider = MakeLoose<SliderJoint2D>();
    TypeTreeNode sliderRoot;
    GenerateTypeTree(slider, sliderRoot, kTransferNone);
    EXPECT_EQ(ChildNamesAndTypes(*FindTypeTreeNodeByPath(sliderRoot, "m_TranslationLimits")),
              (std::vector<std::string>{"m_LowerTranslation float", "m_UpperTranslation float"}));

    WheelJoint2D& wheel = MakeLoose<WheelJoint2D>();
    TypeTreeNode wheelRoot;
    GenerateTypeTree(wheel, wheelRoot, kTransferNone);
    const TypeTreeNode* suspension = FindTypeTreeNodeByPath(wheelRoot, "m_Suspension");
    ASSERT_NE(suspension, nullptr);
    // The nested struct carries its own version, independent of the wheel joint's root, which
    // stays at 1.
    EXPECT_EQ(suspension->m_Version, 2);
    EXPECT_EQ(ChildNamesAndTypes(*suspension),
              (std::vector<std::string>{"m_DampingRatio float", "m_Frequency float", "m_Angle float"}));
    EXPECT_TRUE(IsAligned(wheelRoot, "m_UseMotor"));

    DistanceJoint2D& distance = MakeLoose<DistanceJoint2D>();
    TypeTreeNode distanceRoot;
    GenerateTypeTree(distance, distanceRoot, kTransferNone);
    EXPECT_TRUE(IsAligned(distanceRoot, "m_MaxDistanceOnly"));
}

// Records each ID it is handed, in call order with repeats kept, and returns it unchanged so that
// the pass remaps nothing.
class RecordingIDs : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, TransferMetaFlags) override
    {
        seen.push_back(instanceID);
        return instanceID;
    }
    std::vector<int32_t> seen;
};

// Of the joint's own fields only the connected rigid body is a reference.
TEST_F(Joint2DStoredFormTest, ReferencePassVisitsTheConnectedRigidBody)
{
    // Two bodies are needed so that the joint's own game object and its connected body give
    // different IDs.
    Rigidbody2D& other = MakeBody("other");
    Rigidbody2D& own = MakeBody("own");
    GameObject& object = own.GetGameObject();
    EngineString error;
    auto* joint = static_cast<HingeJoint2D*>(AddComponent(object, ClassID::HingeJoint2D, nullptr, &error));
    ASSERT_NE(joint, nullptr);
    joint->SetConnectedRigidBody(&other);
    // Declared before the transfer, which is given its address, so it outlives the transfer.
    RecordingIDs ids;
    RemapPPtrTransfer transfer(kTransferNone, false);
    transfer.SetGenerateIDFunctor(&ids);
    joint->VirtualTransferRemapPPtrs(transfer);
    // Exact equality fixes the order, game object first and connected body second, and fails if a
    // reference is visited twice or another one turns up.
    EXPECT_EQ(ids.seen, (std::vector<int32_t>{object.GetInstanceID(), other.GetInstanceID()}));
}
} // namespace
