// Contact, trigger and sleep reports, as tables of small scenes stepped at 60 Hz.

#include <cmath>
#include <functional>

#include "Platform/PhysicsKit/Tests/PhysicsKitTestSupport.h"

using namespace kittest;

namespace
{
// Steps scenes of a few bodies and checks which reports the scene sends, in what order and with
// what content. The fixture registers one contact and one trigger receiver, which record what they
// are given. Run advances the scene and folds each step's contact events into one mask, and Runs
// then drops repeats so that tests compare the sequence of events rather than exact step numbers.
// Trigger calls pile up over a whole test and are read at its end. Pair flags must be set before
// the steps whose events are expected.
struct Contacts : UserContactReport
{
    void OnContactNotify(ContactPair& pair, uint32_t events) override
    {
        calls.push_back(pair);
        eventList.push_back(events);
        // The pair is recorded before the hook runs, so the copy shows the report as it arrived,
        // whatever the hook then does to the scene.
        if (onCall)
            onCall(pair);
    }
    std::vector<ContactPair> calls;
    // Run empties this list before each step but leaves calls alone, so after several steps the
    // two no longer match index by index.
    std::vector<uint32_t> eventList;
    std::function<void(ContactPair&)> onCall;
};

struct Triggers : UserTriggerReport
{
    void OnTrigger(Shape& trigger, Shape& other, uint32_t status) override
    {
        calls.push_back({&trigger, &other, status});
    }
    struct Call
    {
        Shape* trigger;
        Shape* other;
        uint32_t status;
    };
    std::vector<Call> calls;
};

class KitReports : public KitTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the lines after it use the scene.
        KitTest::SetUp();
        scene->SetUserContactReport(&contacts);
        scene->SetUserTriggerReport(&triggers);
    }
    Actor* Ball(const Vec3& at, uint16_t group, const Vec3& velocity = Vec3{})
    {
        SphereShapeDesc sphere;
        sphere.radius = 0.5f;
        BodyDesc body;
        body.mass = 1.0f;
        body.linearVelocity = velocity;
        ActorDesc desc;
        desc.globalPose = At(at.x, at.y, at.z);
        desc.body = &body;
        // The group goes on the actor here, not on the shape, because contact reports are chosen
        // by pairs of actor groups.
        desc.group = group;
        desc.shapes.push_back(&sphere);
        return scene->CreateActor(desc);
    }
    Actor* StaticBox(const Vec3& half, const Mat34& pose, uint16_t group)
    {
        BoxShapeDesc box;
        box.dimensions = half;
        ActorDesc desc;
        desc.globalPose = pose;
        desc.group = group;
        desc.shapes.push_back(&box);
        return scene->CreateActor(desc);
    }
    // Steps and returns the events of each step (0: no report).
    std::vector<uint32_t> Run(int steps)
    {
        std::vector<uint32_t> events;
        for (int i = 0; i < steps; ++i)
        {
            // Cleared for each step, so that an entry in the result holds that step's events alone
            // and a step without a report yields 0.
            contacts.eventList.clear();
            scene->Simulate(kStep);
            scene->FetchResults();
            uint32_t all = 0;
            // Several pairs may report in one step. Their bits are merged, so the result tells
            // which events occurred but not how many pairs had them.
            for (uint32_t e : contacts.eventList)
                all |= e;
            events.push_back(all);
        }
        return events;
    }
    Contacts contacts;
    Triggers triggers;
};

// Collapses runs of equal values: {0, 0, 10, 8, 8, 4} -> {0, 10, 8, 4}.
std::vector<uint32_t> Runs(const std::vector<uint32_t>& values)
{
    // Keeps the order of events and drops how long each lasted. An empty input gives an empty
    // result.
    std::vector<uint32_t> runs;
    for (uint32_t v : values)
        if (runs.empty() || runs.back() != v)
            runs.push_back(v);
    return runs;
}

TEST_F(KitReports, ABallDroppedOnABoxStartsTouchesAndEndsWhenItLifts)
{
    // The box's top face is at y = 0 and the ball's lowest point starts at y = 1. Falling 1 m
    // takes about 0.45 s, or 27 steps, which leaves around 60 of the 90 steps for resting.
    ASSERT_NE(StaticBox(Vec3{5, 0.5f, 5}, At(0, -0.5f, 0), 2), nullptr);
    Actor* ball = Ball(Vec3{0, 1.5f, 0}, 1);
    ASSERT_NE(ball, nullptr);
    scene->SetActorGroupPairFlags(1, 2, kNotifyOnStartTouch | kNotifyOnTouch | kNotifyOnEndTouch);
    std::vector<uint32_t> events = Run(90);
    const std::vector<uint32_t> landing = Runs(events);
    // The first contact step carries both the start and the touch bit, and later ones touch alone.
    // A bounce would add an end and a second start, and fail here.
    ASSERT_EQ(landing, (std::vector<uint32_t>{0, kNotifyOnStartTouch | kNotifyOnTouch, kNotifyOnTouch}));
    const ContactPair& pair = contacts.calls.back();
    // Which of the two actors comes first in a pair is not fixed, so either place is accepted. For
    // the same reason the force below is compared without its sign.
    EXPECT_EQ(pair.actors[0] == ball || pair.actors[1] == ball, true);
    ASSERT_EQ(pair.stream.size(), 1u);
    ASSERT_FALSE(pair.stream[0].patches.empty());
    // Resting: the normal force carries the ball's weight.
    const float weight = std::fabs(pair.sumNormalForce.y);
    // The value is a force, not an impulse per step: 1 kg under gravity gives 9.81, while the
    // impulse over one 60 Hz step would be about 0.16.
    EXPECT_NEAR(weight, 9.81f, 0.5f);

    // The step that lifts it still finds the contact (collision detection runs before the move); the end
    // comes with the next one, then nothing.
    ball->SetLinearVelocity(Vec3{0, 5, 0});
    events = Run(30);
    EXPECT_EQ(events[0], uint32_t(kNotifyOnTouch));
    EXPECT_EQ(events[1], uint32_t(kNotifyOnEndTouch));
    EXPECT_EQ(Runs(events), (std::vector<uint32_t>{kNotifyOnTouch, kNotifyOnEndTouch, 0}));
}

TEST_F(KitReports, TheGroupPairTableDecidesWhichEventsAreReported)
{
    struct Row
    {
        uint16_t ballGroup, boxGroup;
        uint32_t flags;
        std::vector<uint32_t> expected; // runs of events: landing, then lifting
    };
    const uint32_t all = kNotifyOnStartTouch | kNotifyOnTouch | kNotifyOnEndTouch;
    // Groups 0 and 0 report nothing even with all flags set. Without the touch flag, resting shows
    // as 0 between start and end. The last row gives pair 1-3 flags of 0 after an earlier row had
    // set some, so a new setting must replace the old one rather than add to it.
    const Row rows[] = {
        {0, 0, all, {0}},
        {1, 3, kNotifyOnStartTouch | kNotifyOnEndTouch, {0, kNotifyOnStartTouch, 0, kNotifyOnEndTouch, 0}},
        {2, 3, kNotifyOnTouch, {0, kNotifyOnTouch, 0}},
        {1, 3, 0, {0}},
    };
    for (const Row& row : rows)
    {
        Actor* box = StaticBox(Vec3{5, 0.5f, 5}, At(0, -0.5f, 0), row.boxGroup);
        Actor* ball = Ball(Vec3{0, 1.5f, 0}, row.ballGroup);
        ASSERT_NE(ball, nullptr);
        scene->SetActorGroupPairFlags(row.ballGroup, row.boxGroup, row.flags);
        std::vector<uint32_t> events = Run(60);
        ball->SetLinearVelocity(Vec3{0, 5, 0});
        const std::vector<uint32_t> lifting = Run(30);
        // Both phases are joined before runs are collapsed, so a state that lasts from landing
        // into lifting counts once.
        events.insert(events.end(), lifting.begin(), lifting.end());
        EXPECT_EQ(Runs(events), row.expected) << row.ballGroup << "-" << row.boxGroup;
        // Both actors go before the next row, which places its own in the same spots. The flags
        // set for a group pair belong to the scene and outlive them.
        scene->ReleaseActor(*ball);
        scene->ReleaseActor(*box);
    }
}

// The velocities are taken before the step: after the solver both bodies of a crash have stopped.
TEST_F(KitReports, AHeadOnCrashReportsTheRelativeVelocityBeforeTheStep)
{
    scene->SetGravity(Vec3{0, 0, 0});
    // The box's near face is at x = 1.5 and the ball's front at 0.5. At 10 m/s the 1 m gap closes
    // in about 6 of the 20 steps.
    ASSERT_NE(StaticBox(Vec3{0.5f, 5, 5}, At(2, 0, 0), 2), nullptr);
    Actor* ball = Ball(Vec3{0, 0, 0}, 1, Vec3{10, 0, 0});
    ASSERT_NE(ball, nullptr);
    scene->SetActorGroupPairFlags(1, 2, kNotifyOnStartTouch);
    Run(20);
    // With start-touch as the sole flag, one crash must give exactly one call, however long the
    // two stay in contact.
    ASSERT_EQ(contacts.calls.size(), 1u);
    const ContactPair& pair = contacts.calls[0];
    const Vec3 a = pair.linearVelocities[0], b = pair.linearVelocities[1];
    // The length of the difference is the same whichever actor the pair lists first.
    const float relative = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    EXPECT_NEAR(relative, 10.0f, 1e-3f);
    EXPECT_LT(std::fabs(ball->GetLinearVelocity().x), 5.0f); // the solver has stopped it
}

// A compound of three boxes resting on a static box: the stream lists its children in order.
TEST_F(KitReports, TheStreamListsACompoundsChildrenInOrder)
{
    Actor* ground = StaticBox(Vec3{10, 0.5f, 10}, At(0, -0.5f, 0), 2);
    BoxShapeDesc boxes[3];
    ActorDesc desc;
    for (int i = 0; i < 3; ++i)
    {
        boxes[i].dimensions = Vec3{0.5f, 0.5f, 0.5f};
        // The children sit at x = 3, 1.5 and 0, so their order in the desc is the reverse of their
        // order in space. A stream sorted by position would fail.
        boxes[i].localPose = At(float(2 - i) * 1.5f, 0, 0); // the first child is the rightmost
        desc.shapes.push_back(&boxes[i]);
    }
    BodyDesc body;
    body.mass = 3.0f;
    desc.body = &body;
    desc.group = 1;
    // The boxes start 0.1 above the ground, a fall of about 9 steps, so by step 30 all three are
    // resting.
    desc.globalPose = At(0, 0.6f, 0);
    Actor* compound = scene->CreateActor(desc);
    ASSERT_NE(compound, nullptr);
    scene->SetActorGroupPairFlags(1, 2, kNotifyOnTouch);
    Run(30);
    ASSERT_FALSE(contacts.calls.empty());
    const ContactPair& pair = contacts.calls.back();
    // Finds the compound's place in the pair. The shapes of each stream entry use the same index
    // as the actors.
    const int side = pair.actors[0] == compound ? 0 : 1;
    EXPECT_EQ(pair.actors[1 - side], ground);
    ASSERT_EQ(pair.stream.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(pair.stream[size_t(i)].shapes[side], compound->GetShapes()[i]) << i;
        EXPECT_EQ(pair.stream[size_t(i)].flags, 0u);
        ASSERT_FALSE(pair.stream[size_t(i)].patches.empty());
        for (const ContactPatch& patch : pair.stream[size_t(i)].patches)
            for (const ContactPoint& point : patch.points)
                EXPECT_NEAR(point.point.x, float(2 - i) * 1.5f, 0.55f) << i;
    }
}

// The first receiver call releases a shape that the next pending report names: it comes with the
// deleted bit.
TEST_F(KitReports, AShapeReleasedInTheCallbackCarriesTheDeletedBitAfterwards)
{
    // Two separate static actors, one under each sphere, give two actor pairs and so two reports
    // per step. A single ground would put both spheres into the stream of one pair.
    Actor* left = StaticBox(Vec3{1, 0.5f, 1}, At(-2, -0.5f, 0), 2);
    Actor* right = StaticBox(Vec3{1, 0.5f, 1}, At(2, -0.5f, 0), 2);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    SphereShapeDesc spheres[2];
    spheres[0].radius = spheres[1].radius = 0.5f;
    spheres[0].localPose = At(-2, 0, 0);
    spheres[1].localPose = At(2, 0, 0);
    BodyDesc body;
    body.mass = 2.0f;
    ActorDesc desc;
    desc.body = &body;
    desc.group = 1;
    desc.globalPose = At(0, 0.55f, 0);
    desc.shapes = {&spheres[0], &spheres[1]};
    Actor* actor = scene->CreateActor(desc);
    ASSERT_NE(actor, nullptr);
    scene->SetActorGroupPairFlags(1, 2, kNotifyOnTouch);
    Run(20);
    ASSERT_GE(contacts.calls.size(), 2u);
    // The next step: release the shape of the second pair inside the first call.
    contacts.calls.clear();
    Shape* victim = nullptr;
    contacts.onCall = [&](ContactPair& pair) {
        // The second report of the step calls this hook too, and the check keeps it from releasing
        // the last shape. After the release the victim pointer serves for this null check alone
        // and must not be dereferenced.
        if (victim != nullptr)
            return;
        const int side = pair.actors[0] == actor ? 0 : 1;
        Shape* mine = pair.stream[0].shapes[side];
        // The order of the two reports is not assumed: the shape named in the current report is
        // kept and the other one is released.
        victim = mine == actor->GetShapes()[0] ? actor->GetShapes()[1] : actor->GetShapes()[0];
        actor->ReleaseShape(*victim);
    };
    Run(1);
    ASSERT_EQ(contacts.calls.size(), 2u);
    const ContactPair& second = contacts.calls[1];
    const int side = second.actors[0] == actor ? 0 : 1;
    ASSERT_EQ(second.stream.size(), 1u);
    EXPECT_EQ(second.stream[0].shapes[side], nullptr);
    // The deleted bit depends on the side the compound takes in the pair. The static box's shape
    // on the other side must still be there.
    EXPECT_EQ(second.stream[0].flags, side == 0 ? uint32_t(kContactShape0Deleted) : uint32_t(kContactShape1Deleted));
    EXPECT_NE(second.stream[0].shapes[1 - side], nullptr);
    // The simulation goes on with the remaining shape.
    contacts.onCall = nullptr;
    Run(5);
}

// A dynamic compound moves through a static box with a trigger child: enter, stay every step, leave.
TEST_F(KitReports, ATriggerOnADynamicCompoundEntersStaysAndLeaves)
{
    scene->SetGravity(Vec3{0, 0, 0});
    Actor* wall = StaticBox(Vec3{0.5f, 2, 2}, At(5, 0, 0), 0);
    ASSERT_NE(wall, nullptr);
    BoxShapeDesc solid;
    solid.dimensions = Vec3{0.2f, 0.2f, 0.2f};
    // The solid child spans y from 2.8 to 3.2 and the wall ends at y = 2, so it can't hit the wall
    // and slow the body down.
    solid.localPose = At(0, 3, 0); // passes above the wall
    SphereShapeDesc sensor;
    sensor.radius = 0.5f;
    sensor.shapeFlags |= kTriggerEnable;
    BodyDesc body;
    body.mass = 1.0f;
    body.linearVelocity = Vec3{6, 0, 0};
    // Without damping the speed stays at 6 m/s, which the step count at the end relies on.
    body.linearDamping = 0.0f;
    ActorDesc desc;
    desc.body = &body;
    desc.shapes = {&solid, &sensor};
    Actor* actor = scene->CreateActor(desc);
    ASSERT_NE(actor, nullptr);
    // 120 steps carry the body 12 m, well past the wall's far face at x = 5.5, so the leave event
    // falls within the run.
    Run(120);
    std::vector<uint32_t> statuses;
    for (const Triggers::Call& call : triggers.calls)
    {
        EXPECT_EQ(call.trigger, actor->GetShapes()[1]);
        EXPECT_EQ(call.other, wall->GetShapes()[0]);
        statuses.push_back(call.status);
    }
    ASSERT_GE(statuses.size(), 4u);
    // Enter and leave must each come as one unbroken run with the stays between them. A gap in the
    // overlap would show up as extra runs.
    EXPECT_EQ(Runs(statuses), (std::vector<uint32_t>{kTriggerStatusEnter, kTriggerStatusStay, kTriggerStatusLeave}));
    // The sphere of diameter 1 crosses 1 m of wall at 6 m/s: about 2 m at 0.1 m per step.
    EXPECT_NEAR(double(statuses.size()), 20.0, 3.0);
}
} // namespace

namespace
{
// Bullet pairs no two static-or-kinematic objects for contacts, but a kinematic body entering a static
// trigger must still be reported.
TEST_F(KitReports, AKinematicBodyEnteringAStaticTriggerIsReported)
{
    scene->SetGravity(Vec3{0, 0, 0});
    BoxShapeDesc zone;
    // The zone fills x from 2 to 4. With a half size of 0.25 the mover overlaps it while its
    // centre is between 1.75 and 4.25, about 25 of the 60 steps.
    zone.dimensions = Vec3{1, 1, 1};
    zone.shapeFlags |= kTriggerEnable;
    ActorDesc zoneDesc;
    zoneDesc.globalPose = At(3, 0, 0);
    zoneDesc.shapes.push_back(&zone);
    Actor* trigger = scene->CreateActor(zoneDesc);
    ASSERT_NE(trigger, nullptr);
    Actor* mover = Box(Vec3{0.25f, 0.25f, 0.25f}, At(0, 0, 0), 1.0f, kBodyKinematic);
    ASSERT_NE(mover, nullptr);
    std::vector<uint32_t> statuses;
    for (int i = 0; i < 60; ++i)
    {
        // The target is set anew before each step, which is why the loop is written out here
        // instead of calling Run. Moving 0.1 per step ends at x = 6, clear of the zone.
        mover->MoveGlobalPosition(Vec3{float(i + 1) * 0.1f, 0, 0});
        scene->Simulate(kStep);
        scene->FetchResults();
    }
    for (const Triggers::Call& call : triggers.calls)
    {
        EXPECT_EQ(call.trigger, trigger->GetShapes()[0]);
        EXPECT_EQ(call.other, mover->GetShapes()[0]);
        statuses.push_back(call.status);
    }
    EXPECT_EQ(Runs(statuses), (std::vector<uint32_t>{kTriggerStatusEnter, kTriggerStatusStay, kTriggerStatusLeave}));
}

// One call may name several actors, so the whole array is appended. Comparing the lists with a
// single actor then checks both who was reported and how often.
struct Sleeps : UserNotify
{
    void OnWake(Actor** actors, uint32_t count) override { woken.insert(woken.end(), actors, actors + count); }
    void OnSleep(Actor** actors, uint32_t count) override { slept.insert(slept.end(), actors, actors + count); }
    std::vector<Actor*> woken, slept;
};

TEST_F(KitReports, SleepAndWakeAreReportedOnceEach)
{
    Sleeps sleeps;
    scene->SetUserNotify(&sleeps);
    Ground();
    Actor* box = Box(Vec3{0.5f, 0.5f, 0.5f}, At(0, 0.5f, 0));
    ASSERT_NE(box, nullptr);
    // The box is created resting on the ground, so nothing has to settle first. 180 steps are 3 s,
    // longer than the 2 s of stillness Bullet waits by default before it lets a body sleep.
    Run(180);
    ASSERT_TRUE(box->IsSleeping());
    EXPECT_EQ(sleeps.slept, std::vector<Actor*>{box});
    // Creating the box must not count as waking it, so the list is still empty at this point.
    EXPECT_TRUE(sleeps.woken.empty());
    // The impulse must wake the sleeping box by itself, and the report has to arrive within the
    // one step that follows.
    box->AddForce(Vec3{0, 100, 0}, ForceMode::kImpulse);
    Run(1);
    EXPECT_EQ(sleeps.woken, std::vector<Actor*>{box});
}
} // namespace
