// The contact, trigger and joint-break reports: the order of the messages on real colliders and bodies
// stepped by the manager, queued records delivered by ProcessReports, destruction refused during the pass,
// broken joints looked up, messaged and destroyed once, and the report objects following the scene.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/Joints.h"
#include "Runtime/Foundation/GameObject/MessageHandlerTable.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace physicstest;

namespace
{
// Used in both directions: InitializeClass registers a handler for each entry, and Receive
// searches the list to turn a message ID back into a name. A message left out here would not be
// recorded.
const MessageIdentifier* const kReportMessages[] = {
    &EngineMessages::kOnTriggerEnter,   &EngineMessages::kOnTriggerStay,    &EngineMessages::kOnTriggerExit,
    &EngineMessages::kOnCollisionEnter, &EngineMessages::kOnCollisionStay,  &EngineMessages::kOnCollisionExit,
    &EngineMessages::kOnJointBreak};

// One log for all recorders, in order of arrival, so a test can check the order between different
// objects. It outlives a single test, so SetUp clears it, and tests clear it between steps they
// want to look at separately.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// Gives "-" for a null component or one without a game object, so a message that names no other
// party still makes a complete line.
std::string NameOf(const Component* component)
{
    return component != nullptr && component->GetGameObjectPtr() != nullptr ? component->GetGameObject().GetName()
                                                                             : "-";
}

// The supported-messages mask of recorders made from now on: 1 asks for stays (actor group 2), 2 for
// enter and exit (group 1), 0 for nothing.
int s_RecorderMask = 1;

// Writes "object:message:parameter" for every report message its game object receives, then runs
// onMessage (a script's reaction).
class ReportRecorder : public Component
{
public:
    using Super = Component;
    // AddRecorder creates the component by this ID and the message handlers are registered under
    // it, so the two have to agree.
    static constexpr int kClassID = ClassID::Pipeline;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<ReportRecorder>(); }
    static void InitializeClass()
    {
        // Every message goes to the same static function, which tells them apart by ID and
        // parameter type.
        for (const MessageIdentifier* message : kReportMessages)
            GameObject::RegisterMessageHandler(kClassID, *message, &Receive, message->parameterClassID);
    }
    // The fixture hands this to StartPhysicsEngine, so the class is known before the first
    // recorder is added.
    static void RegisterCallbacks() { RegisterClassCallbacks(kClassID, &RegisterClass, &InitializeClass, nullptr, nullptr); }

    // The mask is copied here, so a later change of s_RecorderMask does not touch recorders that
    // already exist.
    ReportRecorder(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode), m_Mask(s_RecorderMask) {}
    int GetSupportedMessagesMask() override { return m_Mask; }

    // The type of the parameter decides how the line ends: a collision gives the receiver's side,
    // a float its whole part, anything else the name of the component passed. An impulse of 10
    // sent to the object "active" gives "active:OnJointBreak:10".
    static void Receive(Object* receiver, int messageID, MessageData& data)
    {
        auto& recorder = *static_cast<ReportRecorder*>(receiver);
        std::string name;
        for (const MessageIdentifier* candidate : kReportMessages)
            if (candidate->messageID == messageID)
                name = candidate->messageName;
        std::string line = NameOf(&recorder) + ":" + name + ":";
        if (data.type == kMessageParamCollision)
        {
            // Only the side and a speed are taken out, so the recorder keeps no pointer into the
            // record once the call is over.
            const auto& record = *static_cast<const CollisionRecord*>(data.GetPointer());
            line += "side" + std::to_string(record.side);
            // The length is stored and not the vector, so both sides can be compared without
            // regard to the sign of the direction.
            recorder.relativeSpeeds.push_back(
                std::sqrt(record.relativeVelocity.x * record.relativeVelocity.x +
                          record.relativeVelocity.y * record.relativeVelocity.y +
                          record.relativeVelocity.z * record.relativeVelocity.z));
        }
        else if (data.type == kMessageParamFloat)
            line += std::to_string(int(data.GetFloat()));
        else
            line += NameOf(static_cast<Component*>(data.GetObject()));
        // Logged before the reaction runs, so a reaction that destroys objects, even this
        // recorder, cannot lose the line.
        Heard().push_back(line);
        if (recorder.onMessage)
            recorder.onMessage(recorder, name);
    }

    // Empty unless a test sets it. It runs in the middle of delivery, so other receivers may still
    // be waiting for the same event.
    std::function<void(ReportRecorder&, const std::string&)> onMessage;
    std::vector<float> relativeSpeeds;

private:
    int m_Mask;
};

// Tests add recorders to objects and then take one of three ways: step the manager with
// FixedUpdate, which simulates and delivers; queue records by hand and call ProcessReports; or
// call the scene's report objects directly and look at the queues. The first two compare Heard
// with the expected lines.
class PhysicsReportsTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        // Starts the engine here and does not call the base SetUp, because the recorder class has
        // to be passed in at the start.
        manager = StartPhysicsEngine(&ReportRecorder::RegisterCallbacks);
        Heard().clear();
        // Some tests change this static; the group test, for one, leaves it at 0.
        s_RecorderMask = 1;
    }

    static ReportRecorder& AddRecorder(GameObject& gameObject)
    {
        EngineString error;
        Component* component = AddComponent(gameObject, ReportRecorder::kClassID, nullptr, &error);
        EXPECT_NE(component, nullptr) << error.c_str();
        return *static_cast<ReportRecorder*>(component);
    }

    static BoxCollider& AddBox(GameObject& gameObject, bool trigger = false)
    {
        EngineString error;
        Component* component = AddComponent(gameObject, BoxCollider::kClassID, nullptr, &error);
        EXPECT_NE(component, nullptr) << error.c_str();
        auto& box = *static_cast<BoxCollider*>(component);
        if (trigger)
            box.SetIsTrigger(true);
        return box;
    }
};

// The trigger's object has no body of its own and belongs to its parent's. One overlap therefore
// gives three messages: to the trigger, to the collider that touches it, and to the body that
// carries the trigger. The wall has no body, so there is no fourth.
TEST_F(PhysicsReportsTest, TriggerOnABodysChildEntersStaysAndExitsForAllThreeObjects)
{
    Rigidbody& body = MakeBody("body");
    // Without gravity the body stays where it is, so the overlap lasts until the wall is moved.
    body.SetUseGravity(false);
    AddRecorder(body.GetGameObject());
    GameObject& child = MakeObject("trigger", Vector3f(0.0f, 0.0f, 0.0f), &body.GetGameObject().GetTransform());
    AddBox(child, true);
    AddRecorder(child);
    // The wall spans x = 0 to 1 and the trigger -0.5 to 0.5, so they overlap from the first step.
    GameObject& wall = MakeObject("wall", Vector3f(0.5f, 0.0f, 0.0f));
    AddBox(wall);
    AddRecorder(wall);

    manager->FixedUpdate();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"trigger:OnTriggerEnter:wall", "wall:OnTriggerEnter:trigger",
                                                 "body:OnTriggerEnter:wall"}));
    Heard().clear();
    manager->FixedUpdate();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"trigger:OnTriggerStay:wall", "wall:OnTriggerStay:trigger",
                                                 "body:OnTriggerStay:wall"}));
    Heard().clear();
    // Only the position changes here; the exit is found and delivered by the step that follows.
    wall.GetTransform().SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    manager->FixedUpdate();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"trigger:OnTriggerExit:wall", "wall:OnTriggerExit:trigger",
                                                 "body:OnTriggerExit:wall"}));
    // Delivered records must leave the queue, or the next step would send them again.
    EXPECT_TRUE(manager->GetTriggerRecords().empty());
}

TEST_F(PhysicsReportsTest, TriggerOnAStaticObjectTouchedByABodysChildCollider)
{
    // B (the body's child, no trigger) gets nothing of its own; the trigger and the body do.
    Rigidbody& body = MakeBody("body");
    body.SetUseGravity(false);
    AddRecorder(body.GetGameObject());
    GameObject& child = MakeObject("child", Vector3f(0.0f, 0.0f, 0.0f), &body.GetGameObject().GetTransform());
    AddBox(child);
    AddRecorder(child);
    // Now the static object is the trigger and the body carries the plain collider, the reverse of
    // the test above.
    GameObject& zone = MakeObject("zone", Vector3f(0.5f, 0.0f, 0.0f));
    AddBox(zone, true);
    AddRecorder(zone);

    manager->FixedUpdate();
    // The zone is told of the collider, the child, while the body is told of the zone.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"zone:OnTriggerEnter:child", "body:OnTriggerEnter:zone"}));
}

// A trigger reports a shape when the two overlap, not when they only come within the skin width (0.025
// by default): a sphere of radius 1 held 0.01 short of the zone's face enters nothing; moved to overlap it
// enters once; moved away it leaves once. (Boxes cannot show it: a few millimetres apart they make no
// contact point at all.)
TEST_F(PhysicsReportsTest, ATriggerReportsOverlapNotNearnessWithinTheSkinWidth)
{
    // Only enters and exits are counted below, so the recorder does not ask for stays.
    s_RecorderMask = 2;
    GameObject& zone = MakeObject("zone", Vector3f(0.0f, 0.0f, 0.0f));
    AddBox(zone, true); // the unit box: its face at x = 0.5
    AddRecorder(zone);
    // The centre is at face 0.5 + radius 1 + gap 0.01 = 1.51, so the gap is well inside the skin
    // width.
    Rigidbody& body = MakeBody("ball", Vector3f(0.5f + 1.0f + 0.01f, 0.0f, 0.0f));
    body.SetUseGravity(false);
    EngineString error;
    auto* sphere = static_cast<SphereCollider*>(AddComponent(body.GetGameObject(), SphereCollider::kClassID, nullptr, &error));
    ASSERT_NE(sphere, nullptr) << error.c_str();
    sphere->SetRadius(1.0f);
    // Counts the lines the zone received about the ball, whatever else was logged.
    auto zoneHeard = [](const char* message)
    {
        int count = 0;
        for (const std::string& line : Heard())
            count += line == std::string("zone:") + message + ":ball" ? 1 : 0;
        return count;
    };
    // Several steps, so that an enter that comes late or more than once is counted as well.
    for (int step = 0; step < 3; ++step)
        manager->FixedUpdate();
    EXPECT_EQ(zoneHeard("OnTriggerEnter"), 0);
    // The centre is now at 1.45, so the sphere reaches 0.05 into the zone.
    body.GetGameObject().GetTransform().SetPosition(Vector3f(0.5f + 1.0f - 0.05f, 0.0f, 0.0f));
    for (int step = 0; step < 3; ++step)
        manager->FixedUpdate();
    EXPECT_EQ(zoneHeard("OnTriggerEnter"), 1);
    EXPECT_EQ(zoneHeard("OnTriggerExit"), 0);
    body.GetGameObject().GetTransform().SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    for (int step = 0; step < 3; ++step)
        manager->FixedUpdate();
    // Still 1: neither staying inside nor leaving may count as another enter.
    EXPECT_EQ(zoneHeard("OnTriggerEnter"), 1);
    EXPECT_EQ(zoneHeard("OnTriggerExit"), 1);
}

// The record is made by hand and no step is run, so the test covers delivery alone. Each event
// goes to both sides before the next event begins, so two event bits give four lines.
TEST_F(PhysicsReportsTest, StartAndTouchTogetherGoEnterToBothThenStayToBoth)
{
    Rigidbody& body = MakeBody("first");
    AddRecorder(body.GetGameObject());
    BoxCollider& own = AddBox(body.GetGameObject());
    GameObject& other = MakeObject("second", Vector3f(5.0f, 0.0f, 0.0f));
    BoxCollider& wall = AddBox(other);
    AddRecorder(other);

    CollisionRecord record;
    record.events = PhysicsKit::kNotifyOnStartTouch | PhysicsKit::kNotifyOnTouch;
    record.rigidbody0 = &body;
    record.collider0 = &own;
    record.collider1 = &wall; // no body: delivered to the collider
    manager->GetCollisionRecords().push_back(record);
    manager->ProcessReports();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"first:OnCollisionEnter:side0", "second:OnCollisionEnter:side1",
                                                 "first:OnCollisionStay:side0", "second:OnCollisionStay:side1"}));
    EXPECT_TRUE(manager->GetCollisionRecords().empty());

    // All three bits: start, end, touch in this order.
    Heard().clear();
    // The bits are combined in another order on purpose. The order of delivery comes from
    // ProcessReports, since a combined value keeps no order.
    record.events = PhysicsKit::kNotifyOnTouch | PhysicsKit::kNotifyOnEndTouch | PhysicsKit::kNotifyOnStartTouch;
    // The queue holds its own copy, so the local record can be changed and queued again.
    manager->GetCollisionRecords().push_back(record);
    manager->ProcessReports();
    ASSERT_EQ(Heard().size(), 6u);
    EXPECT_EQ(Heard()[2], "first:OnCollisionExit:side0");
    EXPECT_EQ(Heard()[4], "first:OnCollisionStay:side0");
}

TEST_F(PhysicsReportsTest, GroupTwoStaysEveryStepGroupZeroReportsNothing)
{
    for (int mask : {1, 2, 0})
    {
        SCOPED_TRACE(mask);
        s_RecorderMask = mask;
        Heard().clear();
        // Each mask gets its own place, 100 units from the next. The floor is 1 high with its
        // centre at -0.5, so its top is at y = 0.
        GameObject& floor = MakeObject("floor", Vector3f(100.0f * float(mask), -0.5f, 0.0f));
        AddBox(floor).SetSize(Vector3f(10.0f, 1.0f, 10.0f));
        // With the centre at 0.49 the bottom of the box is 0.01 below the floor's top, so the two
        // touch from the first step.
        Rigidbody& box = MakeBody("box", Vector3f(100.0f * float(mask), 0.49f, 0.0f));
        AddBox(box.GetGameObject());
        AddRecorder(box.GetGameObject());
        for (int step = 0; step < 4; ++step)
            manager->FixedUpdate();
        int enters = 0, stays = 0;
        for (const std::string& line : Heard())
        {
            // Either side counts, because this test does not care which of the two objects comes
            // first in the pair.
            enters += line == "box:OnCollisionEnter:side0" || line == "box:OnCollisionEnter:side1";
            stays += line == "box:OnCollisionStay:side0" || line == "box:OnCollisionStay:side1";
        }
        if (mask == 1)
        {
            // The first step gives an enter and a stay together and the other three a stay each,
            // so four steps make 1 enter and 4 stays.
            EXPECT_EQ(enters, 1);
            EXPECT_EQ(stays, 4);
        }
        else if (mask == 2)
        {
            EXPECT_EQ(enters, 1);
            EXPECT_EQ(stays, 0);
        }
        else
            EXPECT_TRUE(Heard().empty());
        // Every round uses the same names, so the objects are removed; otherwise an old box could
        // add lines to the next count.
        DestroyObjectImmediateChecked(&floor, false);
        DestroyObjectImmediateChecked(&box.GetGameObject(), false);
    }
}

TEST_F(PhysicsReportsTest, BodyAtTenMetresPerSecondIntoAStaticWallHasRelativeSpeedTenOnBothSides)
{
    // Gravity would add a downward part to the velocity and change the measured length.
    manager->SetGravity(Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody& ball = MakeBody("ball");
    // The ball's front face starts at x = 0.25 and the wall's near face is at 0.9, so it has 0.65
    // to travel before they meet.
    AddBox(ball.GetGameObject()).SetSize(Vector3f(0.5f, 0.5f, 0.5f));
    ReportRecorder& ballRecorder = AddRecorder(ball.GetGameObject());
    GameObject& wall = MakeObject("wall", Vector3f(1.0f, 0.0f, 0.0f));
    AddBox(wall).SetSize(Vector3f(0.2f, 4.0f, 4.0f));
    ReportRecorder& wallRecorder = AddRecorder(wall);
    ball.SetVelocity(Vector3f(10.0f, 0.0f, 0.0f));
    // Stops at the first report; ten steps are the limit, so a missing contact ends in a failed
    // check and not in an endless loop.
    for (int step = 0; step < 10 && ballRecorder.relativeSpeeds.empty(); ++step)
        manager->FixedUpdate();
    ASSERT_FALSE(ballRecorder.relativeSpeeds.empty());
    ASSERT_FALSE(wallRecorder.relativeSpeeds.empty());
    // The report has to carry the speed before the impact, since the wall changes the ball's
    // velocity. Both sides read the same record, so both see about 10.
    EXPECT_NEAR(ballRecorder.relativeSpeeds.front(), 10.0f, 0.05f);
    EXPECT_NEAR(wallRecorder.relativeSpeeds.front(), 10.0f, 0.05f);
    // The pair's first object is the first made.
    ASSERT_GE(Heard().size(), 2u);
    EXPECT_EQ(Heard()[0], "ball:OnCollisionEnter:side0");
    EXPECT_EQ(Heard()[1], "wall:OnCollisionEnter:side1");
}

// A pair built by hand goes straight to the contact report, because two things have to be
// arranged: the touching shape is not the body's first, and the other shape is marked as deleted.
// No step runs, so the record stays in the queue to be looked at.
TEST_F(PhysicsReportsTest, ContactReportKeepsFirstShapeCollidersAndNullsDeletedShapes)
{
    Rigidbody& body = MakeBody("body");
    BoxCollider& first = AddBox(body.GetGameObject());
    // The child's box becomes the second shape of the same body, as the child has no body of its
    // own.
    GameObject& child = MakeObject("child", Vector3f(2.0f, 0.0f, 0.0f), &body.GetGameObject().GetTransform());
    BoxCollider& second = AddBox(child);
    GameObject& wall = MakeObject("wall", Vector3f(5.0f, 0.0f, 0.0f));
    BoxCollider& wallBox = AddBox(wall);

    PhysicsKit::ContactPair pair;
    pair.actors[0] = body.GetActor();
    pair.actors[1] = &wallBox.GetShape()->GetActor();
    // Only the first actor is given a velocity, so the relative velocity is simply its (3, 0, 0).
    pair.linearVelocities[0] = {3.0f, 0.0f, 0.0f};
    PhysicsKit::ContactShapePair touching;
    touching.shapes[0] = second.GetShape(); // the touching shape is the body's second
    touching.shapes[1] = nullptr;
    // Tells the report that the second shape no longer exists, so the contact points can name no
    // collider on that side.
    touching.flags = PhysicsKit::kContactShape1Deleted;
    // One patch holds a single normal and two points; the record repeats the normal on each point.
    touching.patches.push_back(PhysicsKit::ContactPatch{{-1.0f, 0.0f, 0.0f}, {{{4.5f, 0.0f, 0.0f}, -0.01f}, {{4.5f, 1.0f, 0.0f}, -0.01f}}});
    pair.stream.push_back(touching);
    GetPhysicsScene()->GetUserContactReport()->OnContactNotify(pair, PhysicsKit::kNotifyOnStartTouch);

    ASSERT_EQ(manager->GetCollisionRecords().size(), 1u);
    const CollisionRecord& record = manager->GetCollisionRecords()[0];
    EXPECT_EQ(record.events, PhysicsKit::kNotifyOnStartTouch);
    EXPECT_EQ(record.rigidbody0, &body);
    // The wall's actor is static and has no body.
    EXPECT_EQ(record.rigidbody1, nullptr);
    // The record as a whole names the collider of the actor's first shape, while each contact
    // point names the one that really touched.
    EXPECT_EQ(record.collider0, &first);
    // Still known although the touching shape is gone, whereas collider1 of the contact point is
    // null.
    EXPECT_EQ(record.collider1, &wallBox);
    EXPECT_FLOAT_EQ(record.relativeVelocity.x, 3.0f);
    ASSERT_EQ(record.contacts.size(), 2u);
    EXPECT_EQ(record.contacts[0].collider0, &second);
    EXPECT_EQ(record.contacts[0].collider1, nullptr);
    EXPECT_FLOAT_EQ(record.contacts[1].point.y, 1.0f);
    EXPECT_FLOAT_EQ(record.contacts[1].normal.x, -1.0f);
    // Emptied by hand, since no ProcessReports call follows to do it.
    manager->GetCollisionRecords().clear();
}

TEST_F(PhysicsReportsTest, ReceiverDestroyingCollidersIsRefusedAndLaterRecordsStillArrive)
{
    Rigidbody& body = MakeBody("body");
    body.SetUseGravity(false);
    ReportRecorder& bodyRecorder = AddRecorder(body.GetGameObject());
    GameObject& child = MakeObject("trigger", Vector3f(0.0f, 0.0f, 0.0f), &body.GetGameObject().GetTransform());
    BoxCollider& trigger = AddBox(child, true);
    AddRecorder(child);
    GameObject& wall = MakeObject("wall", Vector3f(0.5f, 0.0f, 0.0f));
    BoxCollider& wallBox = AddBox(wall);
    ReportRecorder& wallRecorder = AddRecorder(wall);
    // Taken while the trigger is alive: after its destruction the pointer may not be used, but an
    // ID can still be looked up.
    const int triggerID = trigger.GetInstanceID();
    // The first receiver destroys the trigger: refused while the pass runs.
    ScopedLogCapture capture;
    // The messages go to the trigger, the wall and the body in that order. This reaction runs at
    // the second, so the body's message is still due when the destruction is asked for.
    wallRecorder.onMessage = [&](ReportRecorder&, const std::string&) {
        DestroyObjectImmediateChecked(&trigger, false);
        DestroyObjectImmediateChecked(&wall, false);
    };
    manager->FixedUpdate();
    // All three enters arrive, so the refused calls did not cut the delivery short.
    EXPECT_EQ(Heard().size(), 3u);
    EXPECT_EQ(Object::LookupInstanceID(triggerID), &trigger);
    EXPECT_EQ(wallBox.GetGameObjectPtr(), &wall);
    // The flag that refuses destruction is set for the pass only and has to be off again after it.
    EXPECT_FALSE(GetDisableImmediateDestruction());
    // Two calls are refused, and each is expected to leave at least one log entry.
    EXPECT_GE(capture.Count(), 2u);
    (void)bodyRecorder;
    // Taken away so that no later message runs the destroying reaction again.
    wallRecorder.onMessage = nullptr;
    // After the pass destruction works again.
    DestroyObjectImmediateChecked(&trigger, false);
    EXPECT_EQ(Object::LookupInstanceID(triggerID), nullptr);
    Heard().clear();
    manager->FixedUpdate();
    EXPECT_TRUE(Heard().empty()); // the trigger's shape went with it: no exit from a deleted shape
}

// Covers three fates of a broken joint: one takes its message, one destroys itself while handling
// it, and one sits on an inactive object. A record holds only an impulse and an instance ID, so
// any component can fill the place.
TEST_F(PhysicsReportsTest, BrokenJointsAreMessagedWhenActiveAndDestroyedOnce)
{
    // Plain components stand in for joints.
    GameObject& active = MakeObject("active");
    ReportRecorder& standIn = AddRecorder(active);
    GameObject& selfDestroying = MakeObject("self");
    ReportRecorder& destroysItself = AddRecorder(selfDestroying);
    GameObject& inactive = MakeObject("inactive");
    ReportRecorder& silent = AddRecorder(inactive);
    inactive.Deactivate();
    // Destruction is disabled during delivery, so the callback allows it for one call and then
    // disables it again for the rest of the pass. ProcessReports then finds this ID already gone
    // when it comes to destroy it.
    destroysItself.onMessage = [](ReportRecorder& self, const std::string&) {
        SetDisableImmediateDestruction(false);
        DestroyObjectImmediateChecked(&self, false);
        SetDisableImmediateDestruction(true);
    };
    // Read before the pass, because none of the three components exists after it.
    const int ids[3] = {standIn.GetInstanceID(), destroysItself.GetInstanceID(), silent.GetInstanceID()};
    // The impulses are 10, 20 and 30, so each line in the log shows which record it came from.
    for (int i = 0; i < 3; ++i)
        manager->GetBrokenJointRecords().push_back(BrokenJointRecord{float(10 * (i + 1)), ids[i]});
    manager->GetBrokenJointRecords().push_back(BrokenJointRecord{40.0f, 0}); // a kit joint of no engine joint
    ScopedLogCapture capture;
    manager->ProcessReports();
    // The inactive object gets no message for its 30, yet its component is destroyed with the
    // others below.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"active:OnJointBreak:10", "self:OnJointBreak:20"}));
    for (int id : ids)
        EXPECT_EQ(Object::LookupInstanceID(id), nullptr);
    // Nothing may be logged, neither for the component that was already gone nor for the record
    // with ID 0.
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_TRUE(manager->GetBrokenJointRecords().empty());
    EXPECT_FALSE(GetDisableImmediateDestruction());
}

// The handler lambda captures nothing, so it hands its argument back through this variable.
Object* s_HandledJoint = nullptr;

// Calls the scene's notify object directly and breaks no joint by force, so the impulse is known
// and the record can be read before anything delivers it.
TEST_F(PhysicsReportsTest, KitJointBreakQueuesTheEngineJointAndLetsTheKitReleaseIt)
{
    Rigidbody& body = MakeBody("body");
    GameObject& jointObject = MakeObject("joint");
    ReportRecorder& standIn = AddRecorder(jointObject);
    PhysicsKit::D6JointDesc desc;
    desc.actor[0] = body.GetActor();
    // The only link from the kit joint back to the engine; the report finds the component, and so
    // its instance ID, through it.
    desc.userData = &standIn;
    PhysicsKit::Joint* joint = GetPhysicsScene()->CreateJoint(desc);
    ASSERT_NE(joint, nullptr);
    s_HandledJoint = nullptr;
    SetJointBreakHandler([](Object& engineJoint) { s_HandledJoint = &engineJoint; });
    // The result true tells the kit that it may release the joint.
    EXPECT_TRUE(GetPhysicsScene()->GetUserNotify()->OnJointBreak(7.5f, *joint));
    // The handler is global, so it is taken out before the checks, where a failed assertion would
    // leave the test early.
    SetJointBreakHandler(nullptr);
    EXPECT_EQ(s_HandledJoint, &standIn);
    ASSERT_EQ(manager->GetBrokenJointRecords().size(), 1u);
    EXPECT_FLOAT_EQ(manager->GetBrokenJointRecords()[0].impulse, 7.5f);
    EXPECT_EQ(manager->GetBrokenJointRecords()[0].jointInstanceID, standIn.GetInstanceID());
    // Emptied so that index 0 below is the record of the second call.
    manager->GetBrokenJointRecords().clear();
    // No engine joint: ID 0, and no handler call.
    joint->userData = nullptr;
    EXPECT_TRUE(GetPhysicsScene()->GetUserNotify()->OnJointBreak(1.0f, *joint));
    EXPECT_EQ(manager->GetBrokenJointRecords()[0].jointInstanceID, 0);
    manager->GetBrokenJointRecords().clear();
    // The kit itself did not break this joint and so did not release it; the test has to.
    GetPhysicsScene()->ReleaseJoint(*joint);
}

TEST_F(PhysicsReportsTest, ReportObjectsAreInstalledAndReplacedWithTheScene)
{
    PhysicsKit::Scene* scene = GetPhysicsScene();
    ASSERT_NE(scene->GetUserTriggerReport(), nullptr);
    ASSERT_NE(scene->GetUserContactReport(), nullptr);
    ASSERT_NE(scene->GetUserNotify(), nullptr);
    manager->RebuildSceneIfEmpty(); // the scene is empty: made anew
    // Fetched again, because the earlier pointer belongs to the scene that was replaced.
    PhysicsKit::Scene* rebuilt = GetPhysicsScene();
    EXPECT_NE(rebuilt->GetUserTriggerReport(), nullptr);
    EXPECT_NE(rebuilt->GetUserContactReport(), nullptr);
    EXPECT_NE(rebuilt->GetUserNotify(), nullptr);
    // Another manager's destruction leaves this manager's reports alone.
    auto* other = static_cast<PhysicsManager*>(CreateManagerFromCode(ClassID::PhysicsManager));
    const auto* installed = dynamic_cast<const TriggerMessage*>(rebuilt->GetUserTriggerReport());
    ASSERT_NE(installed, nullptr);
    // Creating a second manager puts its own reports into the scene, in place of the first
    // manager's.
    EXPECT_EQ(installed->GetManager(), other);
    // The first manager takes the scene back. The other's destruction may then remove only reports
    // of its own, and none of those are installed any more.
    InstallSceneReports(*manager);
    DestroySingleObject(other);
    // Looked up again, since the earlier pointer was to the other manager's report object.
    installed = dynamic_cast<const TriggerMessage*>(rebuilt->GetUserTriggerReport());
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->GetManager(), manager);
}
// A record's contact points stay in order and intact across the move from in-place storage to a heap
// block, through copies (the queue is copied and cleared every step) and after a clear.
TEST(CollisionContactList, KeepsEveryPointInOrderAcrossTheMoveToTheHeap)
{
    // Every checked value follows from i, so a lost, doubled or moved point shows up: i = 2 gives
    // x = 2 and the address 48. The address is only compared and never followed, and the + 1 keeps
    // it from being null.
    const auto point = [](int i)
    {
        return CollisionContactPoint{nullptr, reinterpret_cast<Collider*>(uintptr_t(16 * (i + 1))),
                                     Vector3f(float(i), 0.5f, -float(i)), Vector3f(0.0f, float(i), 1.0f)};
    };
    // Walks the list by iterator and reads it by index as well, so both ways have to agree. A
    // failed size check leaves only this lambda, and the text in what tells which stage failed.
    const auto expectPoints = [&](const CollisionContactList& list, size_t count, const char* what)
    {
        ASSERT_EQ(list.size(), count) << what;
        size_t i = 0;
        for (const CollisionContactPoint& p : list)
        {
            EXPECT_EQ(p.collider1, point(int(i)).collider1) << what << " " << i;
            EXPECT_EQ(p.point.x, float(i)) << what << " " << i;
            EXPECT_EQ(list[i].normal.y, float(i)) << what << " " << i;
            ++i;
        }
        EXPECT_EQ(i, count) << what;
    };
    // The counts lie on both sides of the in-place capacity; one more than the capacity is the
    // first that needs the heap.
    for (size_t count : {size_t(0), size_t(1), CollisionContactList::kInlineCapacity,
                         CollisionContactList::kInlineCapacity + 1, size_t(11)})
    {
        CollisionContactList list;
        for (size_t i = 0; i < count; ++i)
            list.push_back(point(int(i)));
        expectPoints(list, count, "filled");
        const CollisionContactList copy = list;
        expectPoints(copy, count, "copied");
        CollisionContactList assigned;
        // The target already holds a point, so the assignment has to replace the old contents and
        // not add to them.
        assigned.push_back(point(7));
        assigned = list;
        expectPoints(assigned, count, "assigned");
        list.clear();
        EXPECT_TRUE(list.empty());
        // The list has to start again at index 0 after a clear, also when it had moved to the
        // heap.
        for (size_t i = 0; i < 3; ++i)
            list.push_back(point(int(i)));
        expectPoints(list, 3, "refilled");
        // The list has been cleared and refilled since the copy was made, so this fails if the two
        // share a block.
        expectPoints(copy, count, "the copy after the original's clear");
    }
}
} // namespace
