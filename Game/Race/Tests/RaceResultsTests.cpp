// The last race's record (class-initialiser state, the reset and its three kept fields, the lists per lap
// line), the start grid's offsets, the nearest respawn point, and the checkpoint gates' lap rules.

#include <vector>

#include "Game/GameTexts.h"
#include "Game/Race/RaceResults.h"
#include "Game/Race/SceneObjects.h"
#include "Game/Race/Track/Checkpoints.h"
#include "Game/Race/Tests/RaceTestSupport.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Runtime/Physics/BoxCollider.h"

namespace raceresultstest
{
namespace
{
namespace ke = kavraengine;
using game::CheckpointGate;
using game::CheckpointTracker;
using game::RaceResults;
using racetest::MakeChild;
using racetest::WrapperOf;
using servicestest::S;
using servicestest::Utf8;

class RaceResultsTest : public servicestest::ServicesTest
{
};

TEST_F(RaceResultsTest, ClassInitialiserMakesEmptyLists)
{
    // Running the initialiser again replaces whatever lists are there by now, so the result does
    // not depend on what used the class before. It leaves both lists empty, whereas Reset leaves
    // one element in each.
    servicestest::RunClassInitializerAgain(vantor::ClassOf<RaceResults>());
    EXPECT_EQ(RaceResults::GetLapCounts()->Count(), 0);
    EXPECT_EQ(RaceResults::GetCleanLaps()->Count(), 0);
    EXPECT_EQ(racetest::RaisedBy([] { RaceResults::GetLapCounts()->At(0); }), "ArgumentOutOfRangeException");
}

TEST_F(RaceResultsTest, ResetKeepsModeIndexAndTimeText)
{
    // Each field starts at a value other than its cleared one, so a field that Reset clears can be
    // told from one it keeps.
    RaceResults::SetGameMode(2);
    RaceResults::SetResultIndex(3);
    RaceResults::SetRaceTimeText(S("01:02.34"));
    RaceResults::SetTargetsEnabled(true);
    RaceResults::SetRaceTime(62.34f);
    RaceResults::SetScore(1500);
    RaceResults::SetAchievedValue(7);
    RaceResults::Reset();
    EXPECT_FALSE(RaceResults::GetTargetsEnabled());
    EXPECT_EQ(RaceResults::GetRaceTime(), 0.0f);
    EXPECT_EQ(RaceResults::GetScore(), 0);
    EXPECT_EQ(RaceResults::GetAchievedValue(), 0);
    // The counts are asserted because At(0) raises on an empty list. The single element stands for
    // lap 0: a count of 0 and a clean flag of true.
    ASSERT_EQ(RaceResults::GetLapCounts()->Count(), 1);
    ASSERT_EQ(RaceResults::GetCleanLaps()->Count(), 1);
    EXPECT_EQ(RaceResults::GetLapCounts()->At(0), 0);
    EXPECT_TRUE(RaceResults::GetCleanLaps()->At(0));
    EXPECT_EQ(RaceResults::GetGameMode(), 2);
    EXPECT_EQ(RaceResults::GetResultIndex(), 3);
    EXPECT_EQ(Utf8(RaceResults::GetRaceTimeText()), "01:02.34");
}

TEST_F(RaceResultsTest, TwoLapLinesGiveThreeElements)
{
    RaceResults::Reset();
    // Kept for the identity checks below, which tell a list that grew in place from one that was
    // replaced.
    vantor::Ref<RaceResults::IntList> first = RaceResults::GetLapCounts();
    // Reset supplies the element for lap 0 and each lap line adds one to both lists, so two lines
    // give 1 + 2 = 3 elements and the last valid index is 2.
    for (int lap = 0; lap < 2; ++lap)
    {
        RaceResults::GetCleanLaps()->Add(true);
        RaceResults::GetLapCounts()->Add(0);
    }
    // Written in place by index: the current lap's count and clean flag.
    vantor::Ref<RaceResults::IntList> counts = RaceResults::GetLapCounts();
    // Index comes before value: element 2 becomes 4.
    RaceResults::IntList::set_Item(counts.Get(), 2, 4, nullptr);
    RaceResults::BoolList::set_Item(RaceResults::GetCleanLaps(), 1, false, nullptr);
    EXPECT_EQ(RaceResults::GetLapCounts()->Count(), 3);
    EXPECT_EQ(RaceResults::GetCleanLaps()->Count(), 3);
    EXPECT_EQ(RaceResults::GetLapCounts()->At(2), 4);
    EXPECT_FALSE(RaceResults::GetCleanLaps()->At(1));
    EXPECT_EQ(first.Get(), counts.Get());
    // A new race replaces the lists.
    RaceResults::Reset();
    EXPECT_NE(RaceResults::GetLapCounts(), first.Get());
    EXPECT_EQ(RaceResults::GetLapCounts()->Count(), 1);
}

TEST_F(RaceResultsTest, GridOffsets)
{
    // From slot 1 on, the rows fit x = -4 for odd slots and 4 for even ones, with z = -8 * (slot -
    // 1); slot 8 gives -8 * 7 = -56. Slot 0 is the exception, with no sideways offset.
    const struct
    {
        int slot;
        float x, z;
    } rows[] = {{0, 0.0f, 0.0f}, {1, -4.0f, 0.0f}, {2, 4.0f, -8.0f}, {3, -4.0f, -16.0f}, {8, 4.0f, -56.0f}};
    for (const auto& row : rows)
    {
        const ke::Vector3 offset = game::GridSpacing::GridOffset(row.slot);
        EXPECT_EQ(offset.x, row.x) << row.slot;
        EXPECT_EQ(offset.y, 0.0f) << row.slot;
        EXPECT_EQ(offset.z, row.z) << row.slot;
    }
}

TEST_F(RaceResultsTest, NearestRespawnPointFirstOfTies)
{
    ::GameObject& root = MakeChild("Respawns", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    game::RespawnPoints* points = AddBehaviour<game::RespawnPoints>(root);
    EXPECT_EQ(points->FindNearest(ke::Vector3{0.0f, 0.0f, 0.0f}), nullptr); // no children
    ::GameObject& a = MakeChild("A", &root, Vector3f(3.0f, 0.0f, 0.0f));
    ::GameObject& b = MakeChild("B", &root, Vector3f(-3.0f, 0.0f, 0.0f));
    RunFrame();
    EXPECT_EQ(game::RespawnPoints::instance.Get(), points);
    // Both children are 3 away, so the first one wins: a later child has to be strictly nearer to
    // replace it.
    EXPECT_EQ(points->FindNearest(ke::Vector3{0.0f, 0.0f, 0.0f}),
              WrapperOf<ke::Transform>(&a.GetTransform()));
    // From x = -1, A is 4 away and B is 2, so the later child does replace the first.
    EXPECT_EQ(points->FindNearest(ke::Vector3{-1.0f, 0.0f, 0.0f}),
              WrapperOf<ke::Transform>(&b.GetTransform()));
    // Every child farther than the start distance: none.
    EXPECT_EQ(points->FindNearest(ke::Vector3{0.0f, 0.0f, -1000000.0f}), nullptr);
}

// A checkpoint object with `count` gates and a car body whose collider enters them.
class CheckpointTest : public servicestest::ServicesTest
{
protected:
    // Builds the gates before the tracker and sets the tracker's mode and callbacks before the
    // first frame, in which it collects and numbers its gates. Calling it again makes new objects
    // and counters but only appends to `gates`.
    void Build(int count, bool pointToPoint)
    {
        ::GameObject& root = MakeChild("Checkpoints", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
        for (int i = 0; i < count; ++i)
        {
            ::GameObject& gate = MakeChild("Gate", &root, Vector3f(0.0f, 0.0f, 50.0f * float(i)));
            gates.push_back(AddBehaviour<CheckpointGate>(gate));
        }
        tracker = AddBehaviour<CheckpointTracker>(root);
        tracker->finishAtLastGate = pointToPoint;
        laps = servicestest::NewCounter();
        finishes = servicestest::NewCounter();
        tracker->lapCompleted = servicestest::CountingAction(laps);
        tracker->lastGateReached = servicestest::CountingAction(finishes);
        ::GameObject& body =
            MakeChild(game::texts::kCarBodyName, nullptr, Vector3f(0.0f, 50.0f, 0.0f), "BoxCollider");
        // Apart from its height, the body differs from the spectator below only in its object
        // name, which is what the gates' response depends on.
        bodyCollider = WrapperOf<ke::Collider>(body.QueryComponent<BoxCollider>());
        ::GameObject& other = MakeChild("Spectator", nullptr, Vector3f(0.0f, 60.0f, 0.0f), "BoxCollider");
        otherCollider = WrapperOf<ke::Collider>(other.QueryComponent<BoxCollider>());
        RunFrame();
    }
    // Calls the trigger handlers directly instead of moving the body, so the gates see exactly
    // this order, repeats and skips included. Build must have run first.
    void Enter(const std::vector<int>& order)
    {
        for (int i : order)
            gates[size_t(i)]->OnTriggerEnter(bodyCollider);
    }

    std::vector<CheckpointGate*> gates;
    CheckpointTracker* tracker = nullptr;
    servicestest::CallCounter* laps = nullptr;
    servicestest::CallCounter* finishes = nullptr;
    ke::Collider* bodyCollider = nullptr;
    ke::Collider* otherCollider = nullptr;
};

TEST_F(CheckpointTest, StartNumbersTheGates)
{
    Build(3, false);
    EXPECT_EQ(CheckpointTracker::instance.Get(), tracker);
    // Asserted because At(i) in the loop would raise on a shorter list.
    ASSERT_EQ(tracker->gates->Count(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(tracker->gates->At(i).Get(), gates[size_t(i)]);
        EXPECT_EQ(gates[size_t(i)]->index, i);
    }
}

TEST_F(CheckpointTest, LapsByGateOrder)
{
    // The first entry of gate 0 only opens a lap; coming back to it closes one. In {0, 1, 2, 1, 0}
    // the second entry of gate 1 takes back its validation, so the return to gate 0 counts
    // nothing; in {0, 1, 2, 1, 2, 0} gate 2 follows again and the lap counts.
    const struct
    {
        std::vector<int> order;
        int laps;
    } rows[] = {
        {{0, 1, 2, 0}, 1},
        {{0, 1, 2, 1, 2, 0}, 1},       // re-entries in order still count
        {{0, 2, 0}, 0},                // a gate skipped
        {{0, 1, 2, 0, 1, 2, 0}, 2},    // the start gate opens the next lap
        {{1, 2, 0}, 0},                // started after the start gate: gate 0 was never passed
        {{0, 1, 2, 1, 0}, 0},          // gate 1 entered again and not followed by gate 2
        {{0, 0, 1, 1, 2, 2, 0, 0}, 1}, // doubled entries
    };
    for (const auto& row : rows)
    {
        Build(3, false);
        Enter(row.order);
        EXPECT_EQ(laps->calls, row.laps) << ::testing::PrintToString(row.order);
        EXPECT_EQ(finishes->calls, 0);
        // Without this the next row's gates would be appended at indexes 3 to 5, and Enter would
        // still drive the previous row's gates 0 to 2.
        gates.clear();
    }
}

TEST_F(CheckpointTest, OneGateCountsEveryEntry)
{
    // A lone gate is both first and last, so even the opening entry completes a lap: three entries
    // give 3, not 2.
    Build(1, false);
    Enter({0, 0, 0});
    EXPECT_EQ(laps->calls, 3);
    EXPECT_TRUE(gates[0]->passed);
}

TEST_F(CheckpointTest, PointToPointEndsAtTheLastGate)
{
    Build(3, true);
    // Gate 1 is left out on purpose: point to point, reaching the last gate finishes the course
    // whether or not the others were passed.
    Enter({0, 2});
    EXPECT_EQ(finishes->calls, 1);
    EXPECT_EQ(laps->calls, 0);
    // Finishing also clears both flags on every gate, including gate 0, which was entered just
    // before.
    for (CheckpointGate* gate : gates)
        EXPECT_FALSE(gate->passed || gate->validated);
}

TEST_F(CheckpointTest, ReentryClearsItsOwnValidation)
{
    Build(3, false);
    Enter({0, 1, 2});
    EXPECT_TRUE(gates[1]->validated);
    // Going back to gate 1 withdraws only that gate's validation; gate 0 keeps its own.
    Enter({1});
    EXPECT_FALSE(gates[1]->validated);
    EXPECT_TRUE(gates[0]->validated);
    // Gate 0 is still validated here, so the loop below has a set flag to see cleared.
    tracker->ResetGates();
    for (CheckpointGate* gate : gates)
        EXPECT_FALSE(gate->passed || gate->validated);
}

TEST_F(CheckpointTest, OnlyTheCarBodyCounts)
{
    Build(1, false);
    gates[0]->OnTriggerEnter(otherCollider);
    EXPECT_FALSE(gates[0]->passed);
    EXPECT_EQ(laps->calls, 0);
    // A null collider raises; it is not ignored as the spectator's is.
    EXPECT_EQ(racetest::RaisedBy([&] { gates[0]->OnTriggerEnter(nullptr); }), "NullReferenceException");
}

TEST_F(CheckpointTest, ChildWithoutGateEndsTheWalk)
{
    ::GameObject& root = MakeChild("Checkpoints", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    AddBehaviour<CheckpointGate>(MakeChild("Gate", &root, Vector3f(0.0f, 0.0f, 0.0f)));
    MakeChild("NoGate", &root, Vector3f(0.0f, 0.0f, 10.0f));
    // This child does have a gate, but it comes after the one without, so the walk never reaches
    // it.
    AddBehaviour<CheckpointGate>(MakeChild("Gate", &root, Vector3f(0.0f, 0.0f, 20.0f)));
    CheckpointTracker* t = AddBehaviour<CheckpointTracker>(root);
    // Start is called directly, with no frame run before it, so that RaisedBy can catch what it
    // raises.
    EXPECT_EQ(racetest::RaisedBy([&] { t->Start(); }), "NullReferenceException");
    // The gate found before the exception stays in the list: one of the two gates under the root.
    EXPECT_EQ(t->gates->Count(), 1);
}
} // namespace
} // namespace raceresultstest
