// Hostile values in the 3D physics, each case in a scene of its own beside a resting neighbour whose pose
// must not change: colliders and bodies on poses the kit does not place get no shape and no actor (and
// appear, once, when the transform becomes valid), refused joint, spring and gravity values change
// nothing (the joint survives a deactivation), stored values the kit does not take load as defaults, and
// rays from far away find the closest hit.

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

namespace hostilevaluestest
{
using namespace physicstest;

// Serves both as a refused input and as the unlimited length of the ray queries.
constexpr float kInf = std::numeric_limits<float>::infinity();
// Positions the kit does not place: not finite, or beyond its 1e18 limit.
constexpr float kRefusedCoordinates[] = {kNaN, kInf, -kInf, 1e20f, 3e38f};

// Compares bytes instead of values: a NaN equals the same NaN, which == would deny, and +0 differs
// from -0. It also catches a change in the last bit, so "did not move" is meant exactly.
bool SameBits(const Vector3f& a, const Vector3f& b)
{
    return std::memcmp(&a, &b, sizeof(Vector3f)) == 0;
}

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// Puts the value on one axis and zero on the others, so a case has a single bad component:
// OnAxis(1, kNaN) is (0, NaN, 0).
Vector3f OnAxis(int axis, float value)
{
    Vector3f v(0.0f, 0.0f, 0.0f);
    (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value;
    return v;
}

enum class ShapeKind
{
    kBox,
    kSphere,
    kCapsule
};

// The capsule leaves the switch for the return after it, so the function returns a collider on
// every path.
Collider& AddShape(GameObject& gameObject, ShapeKind kind)
{
    switch (kind)
    {
    case ShapeKind::kBox:
        return Add<BoxCollider>(gameObject);
    case ShapeKind::kSphere:
        return Add<SphereCollider>(gameObject);
    case ShapeKind::kCapsule:
        break;
    }
    return Add<CapsuleCollider>(gameObject);
}

const char* KindName(ShapeKind kind)
{
    return kind == ShapeKind::kBox ? "box" : kind == ShapeKind::kSphere ? "sphere" : "capsule";
}

class HostileValueTest : public PhysicsTest
{
protected:
    // A scene of its own for the next case.
    void Restart()
    {
        // The old engine goes before the new one starts, and manager must take the new pointer.
        // Objects, bodies and scene pointers obtained before a Restart must not be used after it.
        StopPhysicsEngine();
        manager = StartPhysicsEngine();
    }
    // A body floating without gravity just above the origin, where a shape left at the origin would push
    // it away.
    Rigidbody& MakeNeighbour()
    {
        // A unit box at y = 0.75 spans 0.25 to 1.25, and one left at the origin would reach up to
        // 0.5. They would overlap by 0.25 and the solver would push this body. Without gravity
        // nothing else moves it, so tests can expect a bit-exact position.
        Rigidbody& body = MakeBody("neighbour", Vector3f(0.0f, 0.75f, 0.0f));
        body.SetUseGravity(false);
        Add<BoxCollider>(body.GetGameObject());
        return body;
    }
    // Each collider kind on each refused coordinate of each axis, in a scene of its own beside the
    // neighbour; `actors` counts the scene's actors before the case adds any.
    void ForEachRefusedPose(const std::function<void(ShapeKind kind, int axis, float value,
                                                     Rigidbody& neighbour, uint32_t actors)>& check)
    {
        // Three kinds, three axes and five values make 45 cases, each with a freshly started
        // engine.
        for (ShapeKind kind : {ShapeKind::kBox, ShapeKind::kSphere, ShapeKind::kCapsule})
            for (int axis = 0; axis < 3; ++axis)
                for (float value : kRefusedCoordinates)
                {
                    // The trace names the combination in a failure, which would otherwise point to
                    // the same line for all the cases.
                    SCOPED_TRACE(std::string(KindName(kind)) + " axis " + std::to_string(axis) + " at " +
                                 std::to_string(value));
                    Restart();
                    Rigidbody& neighbour = MakeNeighbour();
                    // The count is taken after the neighbour exists, so a case can expect exactly
                    // actors while its object is refused and actors + 1 once it is placed.
                    check(kind, axis, value, neighbour, GetPhysicsScene()->GetNbActors());
                }
    }
    // Steps through the manager's fixed update instead of the scene alone, unlike calling Simulate
    // directly.
    void Step(int steps)
    {
        for (int i = 0; i < steps; ++i)
            manager->FixedUpdate();
    }
};

// The name is searched for with its quotation marks, so "hostile" is not found inside a longer
// object name.
bool MentionsObject(const std::vector<std::string>& messages, const char* name)
{
    for (const std::string& message : messages)
        if (message.find(std::string("\"") + name + "\"") != std::string::npos)
            return true;
    return false;
}

TEST_F(HostileValueTest, StaticCollidersOnRefusedPosesWaitAndAppearOnceAtTheNextValidPose)
{
    ForEachRefusedPose(
        [&](ShapeKind kind, int axis, float value, Rigidbody& neighbour, uint32_t actors)
        {
            GameObject& gameObject = MakeObject("hostile", OnAxis(axis, value));
            ScopedLogCapture capture;
            // The object already stands at the refused pose, so adding the collider is the moment
            // of refusal. The capture is open by then and must hold exactly one message.
            Collider& collider = AddShape(gameObject, kind);
            EXPECT_EQ(collider.GetShape(), nullptr);
            EXPECT_TRUE(collider.WaitsForValidPose());
            EXPECT_EQ(GetPhysicsScene()->GetNbActors(), actors);
            const std::vector<std::string> messages = LoggedMessages(capture);
            EXPECT_EQ(messages.size(), 1u) << capture.All();
            EXPECT_TRUE(MentionsObject(messages, "hostile")) << capture.All();

            // Nothing at the origin: the neighbour stays where it is, and a ray there meets only it.
            Step(3);
            EXPECT_TRUE(SameBits(neighbour.GetPosition(), Vector3f(0.0f, 0.75f, 0.0f)));
            // The ray rises from y = -10. The neighbour's lower face is at 0.25, so a shape left
            // at the origin would be met first and the hit collider would differ.
            RaycastHit hit;
            ASSERT_TRUE(RaycastClosest(Ray(Vector3f(0.0f, -10.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f)), hit,
                                       0xffffffffu, kInf));
            EXPECT_EQ(hit.collider, neighbour.GetGameObject().QueryComponent<BoxCollider>());

            // A valid pose: the shape appears there, once.
            capture.Clear();
            // Setting the position is all it takes: the next check expects the shape with no step
            // or other call in between, so the waiting collider reacts to the transform change
            // itself.
            gameObject.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, 5.0f));
            ASSERT_NE(collider.GetShape(), nullptr);
            EXPECT_FALSE(collider.WaitsForValidPose());
            ExpectVec(collider.GetShape()->GetGlobalPose().t, Vector3f(0.0f, 0.0f, 5.0f));
            // The pointer is kept to show that the second valid move carries the same shape along.
            // Making a new shape on each move would change the pointer or raise the actor count
            // checked below.
            PhysicsKit::Shape* shape = collider.GetShape();
            gameObject.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, 6.0f));
            EXPECT_EQ(collider.GetShape(), shape);
            ExpectVec(shape->GetGlobalPose().t, Vector3f(0.0f, 0.0f, 6.0f));
            EXPECT_EQ(GetPhysicsScene()->GetNbActors(), actors + 1);
            // Covers both valid moves since the capture was cleared. As it is still empty here,
            // the message expected after the next move can only come from that move.
            EXPECT_EQ(capture.Count(), 0u) << capture.All();

            // Back to a refused pose: the shape keeps its last pose, with the message.
            gameObject.GetTransform().SetPosition(OnAxis(axis, value));
            // A refused pose stops a shape from being made but does not remove one that exists:
            // the pointer stays the same and the pose stays at z = 6.
            EXPECT_EQ(collider.GetShape(), shape);
            ExpectVec(shape->GetGlobalPose().t, Vector3f(0.0f, 0.0f, 6.0f));
            EXPECT_TRUE(MentionsObject(LoggedMessages(capture), "hostile")) << capture.All();
            Step(2);
            EXPECT_TRUE(SameBits(neighbour.GetPosition(), Vector3f(0.0f, 0.75f, 0.0f)));
        });
}

TEST_F(HostileValueTest, BodiesOnRefusedPosesHaveNoActorUntilTheTransformIsValid)
{
    ForEachRefusedPose(
        [&](ShapeKind kind, int axis, float value, Rigidbody& neighbour, uint32_t actors)
        {
            // On the x and z axes the body is also raised to y = 5, clear of the neighbour. On the
            // y axis nothing is added, because y holds the refused value: axis 0 at 1e20 gives
            // (1e20, 5, 0), axis 1 gives (0, 1e20, 0).
            const Vector3f refused = OnAxis(axis, value) + Vector3f(0.0f, axis == 1 ? 0.0f : 5.0f, 0.0f);
            GameObject& gameObject = MakeObject("hostile", refused);
            ScopedLogCapture capture;
            Rigidbody& body = AddBody(gameObject);
            Collider& collider = AddShape(gameObject, kind);
            // The hinge is added while its body has no actor, so it has nothing to join and must
            // wait along with the colliders.
            auto& hinge = Add<Kavra::HingeJoint>(gameObject);
            EXPECT_EQ(hinge.GetKitJoint(), nullptr);
            GameObject& childObject = MakeObject("child");
            // Keeping the local position avoids working one out from the parent's world pose,
            // which may be NaN or infinite here. The next line then sets a plain local offset.
            childObject.GetTransform().SetParent(&gameObject.GetTransform(), Transform::kLocalPositionStays);
            childObject.GetTransform().SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
            Collider& child = AddShape(childObject, ShapeKind::kBox);
            EXPECT_EQ(body.GetActor(), nullptr);
            EXPECT_TRUE(body.WaitsForValidPose());
            EXPECT_EQ(collider.GetShape(), nullptr);
            EXPECT_EQ(child.GetShape(), nullptr);
            EXPECT_EQ(GetPhysicsScene()->GetNbActors(), actors);
            // One message, naming the object: none per collider.
            const std::vector<std::string> messages = LoggedMessages(capture);
            EXPECT_EQ(messages.size(), 1u) << capture.All();
            EXPECT_TRUE(MentionsObject(messages, "hostile")) << capture.All();

            // Steps never write the transform of a body that was not placed.
            const Vector3f before = gameObject.GetTransform().GetPosition();
            Step(3);
            EXPECT_TRUE(SameBits(gameObject.GetTransform().GetPosition(), before));
            EXPECT_TRUE(SameBits(neighbour.GetPosition(), Vector3f(0.0f, 0.75f, 0.0f)));

            // A valid pose: the actor there, the colliders on it, its joint made.
            capture.Clear();
            // One transform change must bring up the whole set: the actor, the body's own shape,
            // the child's shape and the hinge. All are checked before any step runs.
            gameObject.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, 5.0f));
            ASSERT_NE(body.GetActor(), nullptr);
            EXPECT_FALSE(body.WaitsForValidPose());
            ExpectVec(body.GetActor()->GetGlobalPose().t, Vector3f(0.0f, 0.0f, 5.0f));
            ASSERT_NE(collider.GetShape(), nullptr);
            EXPECT_EQ(collider.GetAttachedRigidbody(), &body);
            ASSERT_NE(child.GetShape(), nullptr);
            EXPECT_EQ(child.GetAttachedRigidbody(), &body);
            // One shape from the body's own collider and one from the child's box, both on the
            // same actor. That is why the scene's count rises by only one below.
            EXPECT_EQ(body.GetActor()->GetNbShapes(), 2u);
            ASSERT_NE(hinge.GetKitJoint(), nullptr);
            // Only the first actor is asked for; null is passed for the second.
            PhysicsKit::Actor* jointed = nullptr;
            hinge.GetKitJoint()->GetActors(&jointed, nullptr);
            EXPECT_EQ(jointed, body.GetActor());
            EXPECT_EQ(GetPhysicsScene()->GetNbActors(), actors + 1);
            EXPECT_EQ(capture.Count(), 0u) << capture.All();
            Step(1);
            EXPECT_TRUE(SameBits(neighbour.GetPosition(), Vector3f(0.0f, 0.75f, 0.0f)));
            ExpectVec(body.GetPosition(), Vector3f(0.0f, 0.0f, 5.0f),
                      1e-3f); // held where placed by its hinge
        });
}

// A joint setter with a value: applying it, reading the stored value back (as bits).
struct SetterRow
{
    // Joined to the joint's class name to form the text expected in a refusal, such as
    // "HingeJoint.SetMotor". Rows may therefore share a name when they test different members of
    // one struct.
    const char* name;
    std::function<void(Kavra::Joint&, float)> set;
    // Returns a list so that single floats and whole vectors go through the same comparison. For a
    // vector this also shows that the components next to the bad one were left alone.
    std::function<std::vector<float>(Kavra::Joint&)> get; // the value set first
    // Left at 0, both infinities must be refused. NaN is refused whatever this says.
    int acceptsInfinity = 0; // 1: +inf is the joint's own "never" value, 2: the glue clamps +-inf
};

std::vector<float> Floats(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}

TEST_F(HostileValueTest, RefusedJointAndSpringValuesChangeNothingAndTheJointSurvives)
{
    using Kavra::HingeJoint;
    using Kavra::SpringJoint;
    // These casts are unchecked, so a row using them may only run on its own joint class. The
    // kinds table below ensures that.
    auto hinge = [](Kavra::Joint& joint) -> HingeJoint& { return static_cast<HingeJoint&>(joint); };
    auto spring = [](Kavra::Joint& joint) -> SpringJoint& { return static_cast<SpringJoint&>(joint); };
    const SetterRow common[] = {
        {"SetBreakForce", [](Kavra::Joint& j, float v) { j.SetBreakForce(v); },
         [](Kavra::Joint& j) { return std::vector<float>{j.GetBreakForce()}; }, 1},
        {"SetBreakTorque", [](Kavra::Joint& j, float v) { j.SetBreakTorque(v); },
         [](Kavra::Joint& j) { return std::vector<float>{j.GetBreakTorque()}; }, 1},
        {"SetAxis", [](Kavra::Joint& j, float v) { j.SetAxis(Vector3f(v, 1.0f, 0.0f)); },
         [](Kavra::Joint& j) { return Floats(j.GetAxis()); }},
        {"SetAnchor", [](Kavra::Joint& j, float v) { j.SetAnchor(Vector3f(0.0f, v, 0.0f)); },
         [](Kavra::Joint& j) { return Floats(j.GetAnchor()); }},
        {"SetConnectedAnchor",
         [](Kavra::Joint& j, float v)
         {
             // Automatic configuration is turned off first, so the anchor read back is the one set
             // by hand.
             j.SetAutoConfigureConnectedAnchor(false);
             j.SetConnectedAnchor(Vector3f(0.0f, 0.0f, v));
         },
         [](Kavra::Joint& j) { return Floats(j.GetConnectedAnchor()); }},
    };
    const SetterRow hingeRows[] = {
        {"SetLimits",
         [&](Kavra::Joint& j, float v) {
             hinge(j).SetLimits(JointLimits{v, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f});
         },
         [&](Kavra::Joint& j) { return std::vector<float>{hinge(j).GetLimits().min}; }, 2},
        {"SetLimits",
         [&](Kavra::Joint& j, float v) {
             // The value is a bounce here and not an angle, so infinity is refused, unlike in the
             // row above.
             hinge(j).SetLimits(JointLimits{0.0f, 0.0f, 0.0f, 10.0f, v, 0.0f});
         },
         [&](Kavra::Joint& j) { return std::vector<float>{hinge(j).GetLimits().maxBounce}; }},
        {"SetMotor",
         [&](Kavra::Joint& j, float v) {
             hinge(j).SetMotor(JointMotor{v, 1.0f, 0});
         },
         [&](Kavra::Joint& j) { return std::vector<float>{hinge(j).GetMotor().targetVelocity}; }},
        {"SetMotor",
         [&](Kavra::Joint& j, float v) {
             hinge(j).SetMotor(JointMotor{10.0f, v, 0});
         },
         [&](Kavra::Joint& j) { return std::vector<float>{hinge(j).GetMotor().force}; }},
        {"SetSpring",
         [&](Kavra::Joint& j, float v) {
             hinge(j).SetSpring(JointSpring{v, 0.0f, 0.0f});
         },
         [&](Kavra::Joint& j) { return std::vector<float>{hinge(j).GetSpring().spring}; }},
        {"SetSpring",
         [&](Kavra::Joint& j, float v) {
             // The other two members are valid, so a refusal can only be due to the target
             // position.
             hinge(j).SetSpring(JointSpring{1.0f, 0.5f, v});
         },
         [&](Kavra::Joint& j) { return std::vector<float>{hinge(j).GetSpring().targetPosition}; }},
    };
    const SetterRow springRows[] = {
        {"SetSpring", [&](Kavra::Joint& j, float v) { spring(j).SetSpring(v); },
         [&](Kavra::Joint& j) { return std::vector<float>{spring(j).GetSpring()}; }},
        {"SetDamper", [&](Kavra::Joint& j, float v) { spring(j).SetDamper(v); },
         [&](Kavra::Joint& j) { return std::vector<float>{spring(j).GetDamper()}; }},
        {"SetMinDistance", [&](Kavra::Joint& j, float v) { spring(j).SetMinDistance(v); },
         [&](Kavra::Joint& j) { return std::vector<float>{spring(j).GetMinDistance()}; }},
        {"SetMaxDistance", [&](Kavra::Joint& j, float v) { spring(j).SetMaxDistance(v); },
         [&](Kavra::Joint& j) { return std::vector<float>{spring(j).GetMaxDistance()}; }},
    };
    struct Kind
    {
        const char* name;
        int classID;
        // Pointers into the row arrays above, which stay alive for the whole test. The rows are
        // shared between kinds, not copied.
        std::vector<const SetterRow*> rows;
    };
    // The order matters: the hinge and spring rows are added below by index, to kinds[1] and
    // kinds[2].
    std::vector<Kind> kinds = {{"FixedJoint", Kavra::FixedJoint::kClassID, {}},
                               {"HingeJoint", Kavra::HingeJoint::kClassID, {}},
                               {"SpringJoint", Kavra::SpringJoint::kClassID, {}}};
    // The five common rows go to every kind. With six more for the hinge and four more for the
    // spring there are 5 + 11 + 9 = 25 rows, and three values each make 75 cases.
    for (Kind& kind : kinds)
        for (const SetterRow& row : common)
            kind.rows.push_back(&row);
    for (const SetterRow& row : hingeRows)
        kinds[1].rows.push_back(&row);
    for (const SetterRow& row : springRows)
        kinds[2].rows.push_back(&row);

    for (const Kind& kind : kinds)
        for (const SetterRow* row : kind.rows)
            for (float value : {kNaN, kInf, -kInf})
            {
                // An infinite break force or torque is "never breaks", an infinite limit angle is clamped:
                // both accepted.
                const bool accepted = std::isinf(value) && (row->acceptsInfinity == 2 ||
                                                            (row->acceptsInfinity == 1 && value > 0.0f));
                SCOPED_TRACE(std::string(kind.name) + "." + row->name + "(" + std::to_string(value) + ")");
                Restart();
                Rigidbody& neighbour = MakeNeighbour();
                Rigidbody& body = MakeBody("jointed", Vector3f(0.0f, 5.0f, 0.0f));
                body.SetUseGravity(false);
                EngineString error;
                auto* joint = static_cast<Kavra::Joint*>(
                    AddComponent(body.GetGameObject(), kind.classID, nullptr, &error));
                ASSERT_NE(joint, nullptr) << error.c_str();
                if (kind.classID == Kavra::SpringJoint::kClassID)
                    spring(*joint).Reset();
                // The kit's joint must exist before the setter is called, so that its presence
                // afterwards shows it survived.
                PhysicsKit::Joint* kit = joint->GetKitJoint();
                ASSERT_NE(kit, nullptr);
                const std::vector<float> before = row->get(*joint);
                ScopedLogCapture capture;
                row->set(*joint, value);
                const std::vector<float> after = row->get(*joint);
                if (accepted)
                {
                    // The value comes back infinite even where the table says it is clamped, so
                    // the clamping does not alter the stored value: a lower limit of -inf still
                    // reads as -inf.
                    EXPECT_EQ(after, std::vector<float>{value});
                    // Looks only for the setter's name, so an unrelated message would not fail an
                    // accepted value.
                    EXPECT_EQ(capture.All().find(row->name), std::string::npos) << capture.All();
                }
                else
                {
                    // Asserted first because the loop indexes both lists with one counter.
                    ASSERT_EQ(after.size(), before.size());
                    for (size_t i = 0; i < after.size(); ++i)
                        EXPECT_TRUE(SameBits(after[i], before[i])) << i;
                    const std::vector<std::string> messages = LoggedMessages(capture);
                    ASSERT_EQ(messages.size(), 1u) << capture.All();
                    EXPECT_NE(messages[0].find(std::string(kind.name) + "." + row->name), std::string::npos)
                        << messages[0];
                    EXPECT_TRUE(MentionsObject(messages, "jointed")) << messages[0];
                }
                // Holds for accepted and refused values alike: neither may cost the object its
                // joint.
                EXPECT_NE(joint->GetKitJoint(), nullptr);

                // The joint survives a deactivation and activation.
                capture.Clear();
                // Activation has to make the joint from the stored values, so a bad value that
                // slipped into storage would show here as a null joint or a CreateJoint message.
                body.GetGameObject().Deactivate();
                body.GetGameObject().Activate();
                EXPECT_NE(joint->GetKitJoint(), nullptr);
                EXPECT_EQ(capture.All().find("CreateJoint"), std::string::npos) << capture.All();
                Step(2);
                EXPECT_TRUE(SameBits(neighbour.GetPosition(), Vector3f(0.0f, 0.75f, 0.0f)));
            }
}

TEST_F(HostileValueTest, RefusedGravityChangesNeitherTheManagerNorTheScene)
{
    for (int axis = 0; axis < 3; ++axis)
        for (float value : {kNaN, kInf, -kInf, 1e20f})
        {
            SCOPED_TRACE("axis " + std::to_string(axis) + " " + std::to_string(value));
            Restart();
            Rigidbody& neighbour = MakeNeighbour();
            // Differs from the -9.81 that loading falls back to, so keeping the old gravity can be
            // told apart from resetting it to the default.
            manager->SetGravity(Vector3f(0.0f, -5.0f, 0.0f));
            ScopedLogCapture capture;
            manager->SetGravity(OnAxis(axis, value));
            EXPECT_TRUE(SameBits(manager->GetGravity(), Vector3f(0.0f, -5.0f, 0.0f)));
            // The tolerance is zero: the scene must hold exactly the earlier gravity. Checking the
            // manager alone would miss a bad value passed on to the scene.
            ExpectVec(GetPhysicsScene()->GetGravity(), Vector3f(0.0f, -5.0f, 0.0f), 0.0f);
            const std::vector<std::string> messages = LoggedMessages(capture);
            ASSERT_EQ(messages.size(), 1u) << capture.All();
            EXPECT_NE(messages[0].find("PhysicsManager.SetGravity"), std::string::npos);
            Step(2);
            EXPECT_TRUE(SameBits(neighbour.GetPosition(), Vector3f(0.0f, 0.75f, 0.0f)));
        }
}

// The offset of the first float equal to `marker` in a stored form.
size_t OffsetOf(const std::vector<uint8_t>& bytes, float marker)
{
    // Moves one byte at a time, so a float is found at whatever alignment it was stored. The first
    // match wins, so a marker has to be a value that appears nowhere earlier in the form. Adding
    // on the left of the comparison keeps a buffer shorter than a float from wrapping the unsigned
    // size.
    for (size_t offset = 0; offset + sizeof(float) <= bytes.size(); ++offset)
        if (Get<float>(bytes, offset) == marker)
            return offset;
    // Marks the test as failed but lets it continue, so a value still has to be returned.
    ADD_FAILURE() << "marker not stored";
    return 0;
}

TEST_F(HostileValueTest, StoredValuesTheKitDoesNotTakeLoadAsDefaults)
{
    Rigidbody& body = MakeBody("stored", Vector3f(0.0f, 5.0f, 0.0f));
    auto& fixed = Add<Kavra::FixedJoint>(body.GetGameObject());
    auto& spring = Add<Kavra::SpringJoint>(MakeBody("sprung").GetGameObject());
    const struct
    {
        const char* field;
        Kavra::Joint* joint;
        // Writes the marker through the normal setter, so it reaches the stored form as an
        // accepted value.
        std::function<void()> mark;
        // Each marker, such as 123.25 or 0.625, is exact in binary, so OffsetOf can find it with a
        // plain ==.
        float marker;
        // Goes straight into the bytes, bypassing the setter that would have refused it.
        float patched;
        std::function<float(Kavra::Joint&)> read;
        float fallback;
    } rows[] = {
        {"m_BreakForce", &fixed, [&] { fixed.SetBreakForce(123.25f); }, 123.25f, kNaN,
         [](Kavra::Joint& j) { return j.GetBreakForce(); }, kInf},
        {"m_BreakTorque", &fixed, [&] { fixed.SetBreakTorque(77.5f); }, 77.5f, -1.0f,
         [](Kavra::Joint& j) { return j.GetBreakTorque(); }, kInf},
        {"m_Damper", &spring, [&] { spring.SetDamper(0.625f); }, 0.625f, kNaN,
         [](Kavra::Joint& j) { return static_cast<Kavra::SpringJoint&>(j).GetDamper(); }, 0.2f},
        {"m_MaxDistance", &spring, [&] { spring.SetMaxDistance(3.75f); }, 3.75f, -kInf,
         [](Kavra::Joint& j) { return static_cast<Kavra::SpringJoint&>(j).GetMaxDistance(); }, 0.5f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.field);
        row.mark();
        std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(*row.joint);
        Patch<float>(bytes, OffsetOf(bytes, row.marker), row.patched);
        // Reading takes in the whole form, bad value included. Replacing that value is the job of
        // CheckConsistency, called next.
        ASSERT_EQ(objectmodeltest::ReadStoredForm(*row.joint, bytes), bytes.size());
        ScopedLogCapture capture;
        row.joint->CheckConsistency();
        // Each field has its own fallback: a break torque of -1 becomes infinity, a NaN damper
        // 0.2, a maximum distance of -inf 0.5.
        EXPECT_EQ(row.read(*row.joint), row.fallback);
        const std::vector<std::string> messages = LoggedMessages(capture);
        // Exactly one message although rows share a joint: in the second row the break force is
        // already infinity from the first, and that value is accepted silently.
        ASSERT_EQ(messages.size(), 1u) << capture.All();
        EXPECT_NE(messages[0].find(row.field), std::string::npos) << messages[0];
        // The joint is made from the loaded values.
        row.joint->GetGameObject().Deactivate();
        row.joint->GetGameObject().Activate();
        EXPECT_NE(row.joint->GetKitJoint(), nullptr);
    }

    // The manager's stored gravity.
    manager->SetGravity(Vector3f(0.0f, -7.25f, 0.0f));
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(*manager);
    // Only the y component is patched, yet the checks below expect the complete default vector, in
    // the manager and in the scene.
    Patch<float>(bytes, OffsetOf(bytes, -7.25f), kNaN);
    ASSERT_EQ(objectmodeltest::ReadStoredForm(*manager, bytes), bytes.size());
    ScopedLogCapture capture;
    // Unlike the joints above, the manager replaces the value here, and the same call must hand
    // the result to the scene.
    manager->OnAfterLoad(0);
    EXPECT_EQ(manager->GetGravity(), Vector3f(0.0f, -9.81f, 0.0f));
    ExpectVec(GetPhysicsScene()->GetGravity(), Vector3f(0.0f, -9.81f, 0.0f), 0.0f);
    EXPECT_EQ(capture.Count(), 1u) << capture.All();
}

TEST_F(HostileValueTest, RaysFromFarAwayFindTheClosestHit)
{
    // The neighbour's lower face is at y = 0.25, so the ray running along z at y = 0 passes
    // beneath it and reaches the target box.
    Rigidbody& neighbour = MakeNeighbour();
    BoxCollider& box = Add<BoxCollider>(MakeObject("target", Vector3f(0.0f, 0.0f, 10.0f)));
    const struct
    {
        Vector3f origin;
        Vector3f direction;
        Vector3f point; // the face it enters
    } rows[] = {
        {{-1e18f, 0.0f, 10.0f}, {1.0f, 0.0f, 0.0f}, {-0.5f, 0.0f, 10.0f}},
        {{-1e30f, 0.0f, 10.0f}, {1.0f, 0.0f, 0.0f}, {-0.5f, 0.0f, 10.0f}},
        {{-3e38f, 0.0f, 10.0f}, {1.0f, 0.0f, 0.0f}, {-0.5f, 0.0f, 10.0f}},
        {{3e38f, 0.0f, 10.0f}, {-1.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 10.0f}},
        {{0.0f, 1e30f, 10.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 0.5f, 10.0f}},
        {{0.0f, 0.0f, -1e30f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 9.5f}},
        {{0.0f, 0.0f, 3e38f}, {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 10.5f}},
        // Diagonal: the line through the box's centre.
        {{1e30f, 1e30f, 10.0f}, {-1.0f, -1.0f, 0.0f}, {0.5f, 0.5f, 10.0f}},
        {{0.25f, 3e38f, 10.25f}, {0.0f, -1.0f, 0.0f}, {0.25f, 0.5f, 10.25f}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.origin.x) + " " + std::to_string(row.origin.y) + " " +
                     std::to_string(row.origin.z));
        ScopedLogCapture capture;
        RaycastHit hit;
        // The directions are normalized because the diagonal one, (-1, -1, 0), has a length of
        // about 1.414 and would otherwise skew the distance.
        ASSERT_TRUE(RaycastClosest(Ray(row.origin, Normalize(row.direction)), hit, 0xffffffffu, kInf));
        EXPECT_EQ(hit.collider, &box);
        // The tolerance is absolute although the origin may lie at 1e30, where neighbouring floats
        // are about 7.6e22 apart. Origin plus direction times distance cannot give such a point in
        // single precision, so the query has to find it another way.
        ExpectVec(hit.point, row.point, 1e-4f);
        const float expected = Magnitude(row.point - row.origin);
        // The distance can only be checked relatively: at 1e30 the allowed error is 1e24, about 13
        // float steps. From -1e18 the half unit to the box face vanishes and the expected distance
        // is simply 1e18.
        EXPECT_NEAR(hit.distance, expected, expected * 1e-6f);
        EXPECT_EQ(capture.Count(), 0u) << capture.All();
    }
    // A far ray that passes beside the box misses it.
    RaycastHit hit;
    // The box reaches up to y = 0.5 and the ray runs at y = 2, so even with unlimited length it
    // must report no hit. This guards against a far origin being pulled onto the box.
    EXPECT_FALSE(RaycastClosest(Ray(Vector3f(-1e30f, 2.0f, 10.0f), Vector3f(1.0f, 0.0f, 0.0f)), hit,
                                0xffffffffu, kInf));
    // A far ray whose end falls short of the box misses it too.
    EXPECT_FALSE(RaycastClosest(Ray(Vector3f(-1e30f, 0.0f, 10.0f), Vector3f(1.0f, 0.0f, 0.0f)), hit,
                                0xffffffffu, 1e29f));
    EXPECT_TRUE(SameBits(neighbour.GetPosition(), Vector3f(0.0f, 0.75f, 0.0f)));
}
} // namespace hostilevaluestest
