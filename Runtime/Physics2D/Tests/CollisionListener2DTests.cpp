/*
 * Checks which contact messages reach which game objects, in what order and with what data. A
 * ContactRecorder on an object turns every message it receives into a line in the shared HeardLog
 * and may then run a reaction; Step produces the messages, and TakeLines returns the lines and
 * empties the log. A step whose messages do not matter therefore has to be followed by TakeLines,
 * or its lines turn up in the next comparison. The engine starts in SetUp with the recorder's
 * class registered, which must come before a recorder is added.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Tests/Collider2DTestSupport.h"

using namespace physics2dtest;

namespace
{
// What one recorder heard: "<its game object>:<message>:<the other side's collider's game object>".
struct Heard
{
    std::string line;
    // Filled for collision messages; a trigger message leaves it at its default, since it carries
    // just a collider.
    ScriptCollision2D collision;
};

// The log outlives a single test, which is why SetUp clears it.
std::vector<Heard>& HeardLog()
{
    static std::vector<Heard> s_Log;
    return s_Log;
}

// One list serves both the registration of the handlers and the search for a message's name, so
// the two cannot drift apart.
const MessageIdentifier* const kContactMessages[] = {
    &EngineMessages::kOnCollisionEnter2D, &EngineMessages::kOnCollisionStay2D,
    &EngineMessages::kOnCollisionExit2D,  &EngineMessages::kOnTriggerEnter2D,
    &EngineMessages::kOnTriggerStay2D,    &EngineMessages::kOnTriggerExit2D};

std::string ObjectName(const Component* component)
{
    return component != nullptr && component->GetGameObjectPtr() != nullptr
               ? component->GetGameObject().GetName()
               : "-";
}

// A component that writes every contact message its game object receives into HeardLog, then runs
// onMessage (a script's reaction).
class ContactRecorder : public Component
{
public:
    using Super = Component;
    // The recorder borrows an existing engine class ID, under which it is registered and later
    // added to objects.
    static constexpr int kClassID = ClassID::Pipeline;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<ContactRecorder>(); }
    static void InitializeClass()
    {
        // All six messages go to the same handler, each with the parameter type it declares.
        for (const MessageIdentifier* message : kContactMessages)
            GameObject::RegisterMessageHandler(kClassID, *message, &Receive, message->parameterClassID);
    }
    static void RegisterCallbacks()
    {
        RegisterClassCallbacks(kClassID, &RegisterClass, &InitializeClass, nullptr, nullptr);
    }

    ContactRecorder(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode) {}

    // Tells the messages apart by ID and the two kinds by the type of their data: a collision
    // brings a contact record, a trigger the other side's collider. The names go into the line at
    // once, so the log stays readable after the objects are destroyed.
    static void Receive(Object* receiver, int messageID, MessageData& data)
    {
        auto& recorder = *static_cast<ContactRecorder*>(receiver);
        // Found in the loop below for each message that InitializeClass registered, so it can be
        // used without a check.
        const MessageIdentifier* message = nullptr;
        for (const MessageIdentifier* candidate : kContactMessages)
            if (candidate->messageID == messageID)
                message = candidate;
        Heard heard;
        if (data.type == kMessageParamCollision2D)
        {
            // Converted here because the record belongs to the listener, and a reaction may make
            // it go away.
            heard.collision =
                CreateScriptCollision2D(*static_cast<const ContactRecord2D*>(data.GetPointer()));
            heard.line = ObjectName(&recorder) + ":" + message->messageName + ":" +
                         ObjectName(heard.collision.collider);
        }
        else
        {
            EXPECT_EQ(data.type, ClassID::Collider2D);
            heard.line = ObjectName(&recorder) + ":" + message->messageName + ":" +
                         ObjectName(static_cast<Collider2D*>(data.GetObject()));
        }
        // Logged before the reaction runs, so a message counts as heard even if the reaction
        // destroys the other side.
        HeardLog().push_back(heard);
        if (recorder.onMessage)
            recorder.onMessage(recorder, message->messageName);
    }

    // Empty unless a test sets it, in which case the recorder does nothing but record.
    std::function<void(ContactRecorder&, const std::string&)> onMessage;
};

class CollisionListener2DTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        // Starts the engine itself, since the recorder's class has to be handed over at the start.
        settings = StartPhysics2DEngine(&ContactRecorder::RegisterCallbacks);
        HeardLog().clear();
    }

    static ContactRecorder& AddRecorder(GameObject& gameObject)
    {
        EngineString error;
        Component* component = AddComponent(gameObject, ContactRecorder::kClassID, nullptr, &error);
        EXPECT_NE(component, nullptr) << error.c_str();
        return *static_cast<ContactRecorder*>(component);
    }

    // A static floor 20 wide whose top is at y = 0, with a recorder.
    static BoxCollider2D& MakeGround(const char* name = "ground")
    {
        GameObject& object = MakeObject(name, Vector3f(0.0f, -0.5f, 0.0f));
        BoxCollider2D& box = AddCollider<BoxCollider2D>(object);
        box.SetSize(Vector2f(20.0f, 1.0f));
        AddRecorder(object);
        return box;
    }

    // A unit box with its own rigid body and a recorder.
    static BoxCollider2D& MakeBox(const char* name, const Vector3f& position)
    {
        GameObject& object = MakeObject(name, position);
        AddBody(object);
        BoxCollider2D& box = AddCollider<BoxCollider2D>(object);
        box.SetSize(Vector2f(1.0f, 1.0f));
        AddRecorder(object);
        return box;
    }

    // The lines heard since the last call.
    static std::vector<std::string> TakeLines()
    {
        std::vector<std::string> lines;
        for (const Heard& heard : HeardLog())
            lines.push_back(heard.line);
        HeardLog().clear();
        return lines;
    }
};

using Lines = std::vector<std::string>;

// Whether the lines are, in some order of the two sides, first A's then B's.
bool EitherSideFirst(const Lines& lines, const Lines& sideA, const Lines& sideB)
{
    // Which collider becomes side A is decided inside Box2D, so both orders are accepted. Within a
    // side the order is fixed, and the lines of the two sides may not mix: {a1, a2} and {b1} allow
    // a1 a2 b1 or b1 a1 a2, but not a1 b1 a2.
    Lines ab = sideA, ba = sideB;
    ab.insert(ab.end(), sideB.begin(), sideB.end());
    ba.insert(ba.end(), sideA.begin(), sideA.end());
    return lines == ab || lines == ba;
}

// Enter, stay and exit ------------------------------------------------------------------------------------

TEST_F(CollisionListener2DTest, RestingBoxHearsEnterThenStayOncePerObjectAndStep)
{
    // The crate's half height of 0.5 puts its underside on the floor's top, so the first step
    // already makes the contact.
    MakeGround();
    MakeBox("crate", Vector3f(0.0f, 0.5f, 0.0f));

    Step();
    // The crate's collider sits on its body's game object: the object hears each message once.
    EXPECT_TRUE(EitherSideFirst(TakeLines(), {"crate:OnCollisionEnter2D:ground"},
                                {"ground:OnCollisionEnter2D:crate"}));
    for (int i = 0; i < 2; ++i)
    {
        Step();
        EXPECT_TRUE(EitherSideFirst(TakeLines(), {"crate:OnCollisionStay2D:ground"},
                                    {"ground:OnCollisionStay2D:crate"}));
    }
}

// The cart has the body and the bumper the collider, so that side has two receivers where the
// ground has one. All of them are told of the collider on the other side, which is why the ground
// hears of the bumper and not of the cart.
TEST_F(CollisionListener2DTest, ReportOrderIsBodyAThenColliderAThenBodyBThenColliderB)
{
    MakeGround();
    // The body on the cart, its collider on a child object: both hear the message, body first.
    GameObject& cart = MakeObject("cart", Vector3f(0.0f, 0.5f, 0.0f));
    AddBody(cart);
    AddRecorder(cart);
    GameObject& bumper = MakeObject("bumper", Vector3f(0.0f, 0.5f, 0.0f), &cart.GetTransform());
    AddCollider<BoxCollider2D>(bumper).SetSize(Vector2f(1.0f, 1.0f));
    AddRecorder(bumper);

    Step();
    EXPECT_TRUE(EitherSideFirst(TakeLines(),
                                {"cart:OnCollisionEnter2D:ground", "bumper:OnCollisionEnter2D:ground"},
                                {"ground:OnCollisionEnter2D:bumper"}));
}

// A pair of sleeping bodies goes quiet, but the ground has no rigid body that could sleep, so the
// lower box keeps hearing its stays against it.
TEST_F(CollisionListener2DTest, StaysStopWhenBothBodiesSleepButNotAgainstTheGround)
{
    MakeGround();
    BoxCollider2D& lower = MakeBox("lower", Vector3f(0.0f, 0.5f, 0.0f));
    BoxCollider2D& upper = MakeBox("upper", Vector3f(0.0f, 1.5f, 0.0f));

    // Long enough for the stack to settle and for Box2D to put both boxes to sleep.
    Step(300);
    ASSERT_TRUE(lower.GetAttachedRigidbody()->IsSleeping());
    ASSERT_TRUE(upper.GetAttachedRigidbody()->IsSleeping());
    // Throws away the messages of the 300 steps, so that the next step stands alone.
    TakeLines();
    Step();
    Lines lines = TakeLines();
    EXPECT_TRUE(
        EitherSideFirst(lines, {"lower:OnCollisionStay2D:ground"}, {"ground:OnCollisionStay2D:lower"}))
        << ::testing::PrintToString(lines);
    // The pair still exists: it resumes its stays once a body wakes.
    EXPECT_NE(GetCollisionListener2D()->FindRecord(lower, upper), nullptr);
}

// The crate stands across the point shared by two edge segments, so Box2D reports two contacts for
// one pair of colliders. The record counts them: the first sends the enter, and the exit waits
// until the count is back at zero.
TEST_F(CollisionListener2DTest, TwoTouchingFixturesGiveOneEnterAndOneExitAfterTheLast)
{
    GameObject& floor = MakeObject("floor");
    EdgeCollider2D& edge = AddCollider<EdgeCollider2D>(floor);
    Vector2f points[] = {Vector2f(-5.0f, 0.0f), Vector2f(0.0f, 0.0f), Vector2f(5.0f, 0.0f)};
    ASSERT_TRUE(edge.SetPoints(points, 3));
    ASSERT_EQ(edge.GetFixtures().size(), 2u);
    AddRecorder(floor);
    BoxCollider2D& box = MakeBox("crate", Vector3f(0.0f, 0.5f, 0.0f));

    Step();
    const ContactRecord2D* record = GetCollisionListener2D()->FindRecord(edge, box);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->touchingFixtures, 2);
    EXPECT_TRUE(
        EitherSideFirst(TakeLines(), {"crate:OnCollisionEnter2D:floor"}, {"floor:OnCollisionEnter2D:crate"}));

    // Fast enough to lift the crate off both segments within one step.
    box.GetAttachedRigidbody()->GetBody()->SetLinearVelocity(b2Vec2(0.0f, 20.0f));
    // The step that carries the crate off ends the contacts at the start of the next one.
    Step();
    EXPECT_TRUE(
        EitherSideFirst(TakeLines(), {"crate:OnCollisionStay2D:floor"}, {"floor:OnCollisionStay2D:crate"}));
    Step();
    EXPECT_TRUE(
        EitherSideFirst(TakeLines(), {"crate:OnCollisionExit2D:floor"}, {"floor:OnCollisionExit2D:crate"}));
    Step();
    EXPECT_EQ(TakeLines(), Lines{});
    // The exit must also remove the record, or the pair would still be known after it has ended.
    EXPECT_EQ(GetCollisionListener2D()->GetRecordCount(), 0u);
}

// Order by instance ID keeps the messages the same from run to run. The expected order is worked
// out from the IDs, because nothing here fixes whether a later box gets a higher or a lower one.
TEST_F(CollisionListener2DTest, ReportsFollowThePairsInstanceIDs)
{
    BoxCollider2D& ground = MakeGround();
    BoxCollider2D* boxes[] = {&MakeBox("b1", Vector3f(4.0f, 0.5f, 0.0f)),
                              &MakeBox("b2", Vector3f(-4.0f, 0.5f, 0.0f)),
                              &MakeBox("b3", Vector3f(0.0f, 0.5f, 0.0f))};
    // The pairs (lower ID, higher ID) in ascending order, whatever the map's layout.
    std::vector<std::pair<std::pair<int, int>, std::string>> pairs;
    for (BoxCollider2D* box : boxes)
    {
        // A pair is kept with its lower ID first, so the ground may be either member.
        int a = ground.GetInstanceID(), b = box->GetInstanceID();
        pairs.push_back({{std::min(a, b), std::max(a, b)}, box->GetGameObject().GetName()});
    }
    std::sort(pairs.begin(), pairs.end());
    Lines expected;
    for (const auto& pair : pairs)
        expected.push_back(pair.second);

    Step();
    Lines order;
    // Each pair gives one line from its box and one from the ground. Keeping the lines that start
    // with b and cutting them to two characters leaves the names in report order.
    for (const std::string& line : TakeLines())
        if (line.rfind("b", 0) == 0)
            order.push_back(line.substr(0, 2));
    EXPECT_EQ(order, expected);
}

// Triggers ---------------------------------------------------------------------------------------------

TEST_F(CollisionListener2DTest, TriggerPairSendsEachSideTheOtherCollider)
{
    BoxCollider2D& zone = MakeGround("zone");
    zone.SetIsTrigger(true);
    // Placed half inside the zone; a trigger does not push the crate out, so the overlap lasts
    // into the second step.
    MakeBox("crate", Vector3f(0.0f, 0.0f, 0.0f));

    Step();
    EXPECT_TRUE(
        EitherSideFirst(TakeLines(), {"crate:OnTriggerEnter2D:zone"}, {"zone:OnTriggerEnter2D:crate"}));
    Step();
    EXPECT_TRUE(EitherSideFirst(TakeLines(), {"crate:OnTriggerStay2D:zone"}, {"zone:OnTriggerStay2D:crate"}));
}

// Box2D's callbacks keep the records, while the messages go out in a separate report after a step.
// A pair that begins and ends between two reports must vanish, without an enter or an exit.
TEST_F(CollisionListener2DTest, TriggerTouchedAndLeftBeforeAReportSaysNothing)
{
    GameObject& object = MakeObject("zone");
    BoxCollider2D& zone = AddCollider<BoxCollider2D>(object);
    zone.SetSize(Vector2f(1.0f, 1.0f));
    zone.SetIsTrigger(true);
    AddRecorder(object);
    BoxCollider2D& box = MakeBox("bullet", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody2D& body = *box.GetAttachedRigidbody();
    body.SetGravityScale(0.0f);
    // The boxes part once they are 1 unit from each other. A step of 0.02 at this speed would
    // cover 4 units, and even Box2D's default limit of 2 per step is enough.
    body.GetBody()->SetLinearVelocity(b2Vec2(200.0f, 0.0f));

    // Two world steps without a report between them: the first begins the contact and carries the
    // bullet away, the second ends it.
    Box2DAdapter::Step(*GetPhysics2DWorld(), 0.02f, 8, 3);
    EXPECT_NE(GetCollisionListener2D()->FindRecord(zone, box), nullptr);
    Box2DAdapter::Step(*GetPhysics2DWorld(), 0.02f, 8, 3);
    EXPECT_EQ(GetCollisionListener2D()->GetRecordCount(), 0u);
    Step();
    EXPECT_EQ(TakeLines(), Lines{});
}

// The receiver's view ----------------------------------------------------------------------------------

TEST_F(CollisionListener2DTest, EachSideSeesTheNormalTowardsItselfAndItsOwnRelativeVelocity)
{
    BoxCollider2D& ground = MakeGround();
    // The crate starts 0.05 above the floor and moves down at 5, so it arrives within the step
    // with a clear speed.
    BoxCollider2D& box = MakeBox("crate", Vector3f(0.0f, 0.55f, 0.0f));
    box.GetAttachedRigidbody()->GetBody()->SetLinearVelocity(b2Vec2(0.0f, -5.0f));

    Step();
    // One message for each side; both describe the same contact from opposite views.
    ASSERT_EQ(HeardLog().size(), 2u);
    for (const Heard& heard : HeardLog())
    {
        const ScriptCollision2D& c = heard.collision;
        ASSERT_GE(c.contactCount, 1) << heard.line;
        bool crate = heard.line.rfind("crate", 0) == 0;
        // The normal points from the other side towards the receiver.
        float sign = crate ? 1.0f : -1.0f;
        EXPECT_NEAR(c.contacts[0].normal.x, 0.0f, 1e-5f);
        EXPECT_NEAR(c.contacts[0].normal.y, sign, 1e-5f);
        // The receiver's velocity relative to the other side: the crate moves down onto the ground.
        EXPECT_LT(sign * c.relativeVelocity.y, -1.0f) << heard.line;
        EXPECT_EQ(c.collider, crate ? static_cast<Collider2D*>(&ground) : &box);
        // The crate sees no rigid body on the other side, because the ground has none.
        EXPECT_EQ(c.rigidbody, crate ? nullptr : box.GetAttachedRigidbody());
        EXPECT_EQ(c.contacts[0].collider, c.collider);
        // Inside a contact point the other collider is the receiver's own, the reverse of what the
        // name suggests to the receiver.
        EXPECT_EQ(c.contacts[0].otherCollider, crate ? static_cast<Collider2D*>(&box) : &ground);
    }
}

// One stored record serves both receivers. The values are stored as B sees them, so A gets them
// negated: the normal (0, 1) becomes (0, -1) and the velocity (2, -3) becomes (-2, 3). The points
// are the same for both.
TEST(CreateScriptCollision2D, ASideGetsBsObjectsNegatedAndBSideTheStoredValues)
{
    ContactRecord2D record;
    // Made-up addresses are enough because the conversion just copies the pointers; reading
    // through one would crash.
    auto* rigidbodyA = reinterpret_cast<Rigidbody2D*>(uintptr_t(0x10));
    auto* rigidbodyB = reinterpret_cast<Rigidbody2D*>(uintptr_t(0x20));
    auto* colliderA = reinterpret_cast<Collider2D*>(uintptr_t(0x30));
    auto* colliderB = reinterpret_cast<Collider2D*>(uintptr_t(0x40));
    record.rigidbodyA = rigidbodyA;
    record.rigidbodyB = rigidbodyB;
    record.colliderA = colliderA;
    record.colliderB = colliderB;
    record.pointCount = 2;
    record.normal = Vector2f(0.0f, 1.0f);
    record.points[0] = Vector2f(1.0f, 2.0f);
    record.points[1] = Vector2f(3.0f, 4.0f);
    record.relativeVelocity = Vector2f(2.0f, -3.0f);

    record.fromASide = true;
    ScriptCollision2D a = CreateScriptCollision2D(record);
    EXPECT_EQ(a.rigidbody, rigidbodyB);
    EXPECT_EQ(a.collider, colliderB);
    ASSERT_EQ(a.contactCount, 2);
    EXPECT_EQ(a.contacts[1].point, Vector2f(3.0f, 4.0f));
    // The negated zero compares equal to a plain zero, so the sign of x makes no difference.
    EXPECT_EQ(a.contacts[1].normal, Vector2f(-0.0f, -1.0f));
    EXPECT_EQ(a.contacts[1].collider, colliderB);
    EXPECT_EQ(a.contacts[1].otherCollider, colliderA);
    EXPECT_EQ(a.relativeVelocity, Vector2f(-2.0f, 3.0f));

    record.fromASide = false;
    // A record without points still gives the objects and the velocity, with an empty list of
    // contacts.
    record.pointCount = 0;
    ScriptCollision2D b = CreateScriptCollision2D(record);
    EXPECT_EQ(b.rigidbody, rigidbodyA);
    EXPECT_EQ(b.collider, colliderA);
    EXPECT_EQ(b.contactCount, 0);
    EXPECT_EQ(b.relativeVelocity, Vector2f(2.0f, -3.0f));
}

// Changes to the colliders -----------------------------------------------------------------------------

TEST_F(CollisionListener2DTest, ResizedColliderKeepsItsContactOrExitsWhenItNoLongerTouches)
{
    MakeGround();
    BoxCollider2D& box = MakeBox("crate", Vector3f(0.0f, 0.5f, 0.0f));
    Step();
    TakeLines();

    box.SetSize(Vector2f(1.2f, 1.0f));
    Step();
    EXPECT_TRUE(
        EitherSideFirst(TakeLines(), {"crate:OnCollisionStay2D:ground"}, {"ground:OnCollisionStay2D:crate"}));

    // Half a height of 0.1 around a centre near 0.5 puts the underside at about 0.4, clear of the
    // floor.
    box.SetSize(Vector2f(0.2f, 0.2f));
    Step();
    EXPECT_TRUE(
        EitherSideFirst(TakeLines(), {"crate:OnCollisionExit2D:ground"}, {"ground:OnCollisionExit2D:crate"}));
    EXPECT_EQ(GetCollisionListener2D()->GetRecordCount(), 0u);
}

// The first receiver disables its collider in the middle of the report. With the setting on, the
// other side is skipped; with it off, the other side still hears its enter.
TEST_F(CollisionListener2DTest, ChangeStopsCallbacksDecidesWhetherTheRestStillHear)
{
    for (bool stops : {true, false})
    {
        SCOPED_TRACE(stops);
        settings->SetChangeStopsCallbacks(stops);
        BoxCollider2D& ground = MakeGround(stops ? "groundS" : "groundK");
        BoxCollider2D& box = MakeBox(stops ? "crateS" : "crateK", Vector3f(stops ? -5.0f : 5.0f, 0.5f, 0.0f));
        // Whoever hears the enter first disables its own collider; the ground has none of its own to spare,
        // so both recorders do it.
        auto disableOwn = [](ContactRecorder& recorder, const std::string& message)
        {
            // Reacting to other messages as well would blur which one caused the change.
            if (message == "OnCollisionEnter2D")
                recorder.GetGameObject().QueryComponent<Collider2D>()->SetEnabled(false);
        };
        box.GetGameObject().QueryComponent<ContactRecorder>()->onMessage = disableOwn;
        ground.GetGameObject().QueryComponent<ContactRecorder>()->onMessage = disableOwn;

        Step();
        Lines lines = TakeLines();
        if (stops)
            EXPECT_TRUE(lines == Lines{"crateS:OnCollisionEnter2D:groundS"} ||
                        lines == (Lines{"groundS:OnCollisionEnter2D:crateS"}))
                << ::testing::PrintToString(lines);
        else
            EXPECT_TRUE(EitherSideFirst(lines, {"crateK:OnCollisionEnter2D:groundK"},
                                        {"groundK:OnCollisionEnter2D:crateK"}))
                << ::testing::PrintToString(lines);
        // The disabled collider's contact is dropped without an exit.
        Step();
        EXPECT_EQ(TakeLines(), Lines{});
        // Both passes run in the same world, so the objects of the first must be gone before the
        // second builds its own.
        DestroyGameObjectHierarchy(ground.GetGameObject());
        DestroyGameObjectHierarchy(box.GetGameObject());
    }
}

TEST_F(CollisionListener2DTest, DeactivatingInACallbackLeavesNoRecordBehind)
{
    MakeGround();
    BoxCollider2D& box = MakeBox("crate", Vector3f(0.0f, 0.5f, 0.0f));
    GameObject& crate = box.GetGameObject();
    // The reaction to whatever message comes first removes the crate's fixtures while the listener
    // is still reporting on them.
    crate.QueryComponent<ContactRecorder>()->onMessage = [](ContactRecorder& self, const std::string&)
    { self.GetGameObject().SetActive(false); };

    Step();
    // What was heard in this step does not matter here, so it is dropped.
    TakeLines();
    EXPECT_FALSE(crate.IsActiveInHierarchy());
    // A record left behind would hold pointers to colliders that are no longer in the world.
    EXPECT_EQ(GetCollisionListener2D()->GetRecordCount(), 0u);
    Step(2);
    EXPECT_EQ(TakeLines(), Lines{});
}

// Engine code (not the script-facing guard, which only schedules the destruction) may destroy the other
// side at once from a receiver: the rest of the report walk must not reach the freed objects (a trigger
// message carries the other side's collider, a collision message its record's objects).
TEST_F(CollisionListener2DTest, DestroyingTheOtherSideFromAReceiverEndsTheReport)
{
    for (bool trigger : {false, true})
    {
        for (bool stops : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << "trigger " << trigger << " stops " << stops);
            settings->SetChangeStopsCallbacks(stops);
            BoxCollider2D& ground = MakeGround("ground");
            ground.SetIsTrigger(trigger);
            BoxCollider2D& box = MakeBox("crate", Vector3f(0.0f, 0.5f, 0.0f));
            GameObject* crate = &box.GetGameObject();
            GameObject* floor = &ground.GetGameObject();
            auto destroyOther = [&crate, &floor](ContactRecorder& self, const std::string&)
            {
                // Whoever hears first destroys the other object. The outer pointer is cleared
                // before the destruction, so a second message would find nothing to destroy and
                // the clean-up below knows which object is left.
                GameObject*& other = &self.GetGameObject() == crate ? floor : crate;
                GameObject* doomed = other;
                other = nullptr;
                if (doomed != nullptr)
                {
                    EXPECT_TRUE(DestroyGameObjectHierarchy(*doomed));
                }
            };
            crate->QueryComponent<ContactRecorder>()->onMessage = destroyOther;
            floor->QueryComponent<ContactRecorder>()->onMessage = destroyOther;

            Step();
            const std::string message = trigger ? ":OnTriggerEnter2D:" : ":OnCollisionEnter2D:";
            Lines lines = TakeLines();
            // One line, even with the setting off: the second side has been destroyed or has lost
            // its partner, so there is nothing left to tell.
            EXPECT_TRUE(lines == Lines{"crate" + message + "ground"} ||
                        lines == Lines{"ground" + message + "crate"})
                << ::testing::PrintToString(lines);
            EXPECT_EQ(GetCollisionListener2D()->GetRecordCount(), 0u);
            // Two more steps show that the survivor gets no late exit for the vanished partner.
            Step(2);
            EXPECT_EQ(TakeLines(), Lines{});
            // The survivor goes too, so that the next combination does not meet it.
            for (GameObject* left : {crate, floor})
                if (left != nullptr)
                    DestroyGameObjectHierarchy(*left);
        }
    }
}

// Bad input --------------------------------------------------------------------------------------------

TEST_F(CollisionListener2DTest, TriggerToggledWhileDisabledTakesEffectWhenEnabled)
{
    MakeGround();
    BoxCollider2D& box = MakeBox("crate", Vector3f(0.0f, 0.0f, 0.0f));
    box.SetEnabled(false);
    box.SetIsTrigger(true);
    EXPECT_TRUE(box.GetFixtures().empty());
    // Without fixtures the body is still simulated; with gravity it would drop away from the
    // ground before the collider is enabled again.
    box.GetGameObject().QueryComponent<Rigidbody2D>()->SetGravityScale(0.0f);
    Step();
    EXPECT_EQ(TakeLines(), Lines{});

    box.SetEnabled(true);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    // The flag set while disabled is now in the fixture, so the overlap gives trigger messages
    // instead of a collision.
    EXPECT_TRUE(box.GetFixtures()[0]->IsSensor());
    Step();
    EXPECT_TRUE(
        EitherSideFirst(TakeLines(), {"crate:OnTriggerEnter2D:ground"}, {"ground:OnTriggerEnter2D:crate"}));
}

TEST_F(CollisionListener2DTest, ALayerWithMaskZeroCollidesWithNothingWhicheverFixtureComesFirst)
{
    // Layer 8 collides with nothing; every other row still lists layer 8.
    settings->SetLayerCollisionMask(8, 0u);
    // Box2D may hand over the two fixtures in either order, so both masks have to agree. Putting
    // the ground and then the crate on layer 8 covers both cases; asking one side's mask alone
    // would let one of them collide.
    for (bool groundOnLayer8 : {true, false})
    {
        SCOPED_TRACE(groundOnLayer8);
        BoxCollider2D& ground = MakeGround();
        BoxCollider2D& box = MakeBox("crate", Vector3f(0.0f, 0.5f, 0.0f));
        (groundOnLayer8 ? ground : box).GetGameObject().SetLayer(8);

        Step(30);
        EXPECT_EQ(TakeLines(), Lines{});
        // It fell through the floor.
        EXPECT_LT(box.GetGameObject().GetTransform().GetPosition().y, 0.0f);
        DestroyGameObjectHierarchy(ground.GetGameObject());
        DestroyGameObjectHierarchy(box.GetGameObject());
    }
}
} // namespace
