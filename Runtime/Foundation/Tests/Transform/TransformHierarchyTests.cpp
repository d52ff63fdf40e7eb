/*
 * Exercises the links between parent and child transforms: re-parenting, sibling order, path
 * lookup, and the repair of broken links and bad poses. Tests that look at messages build their
 * objects with MakeWatched, whose recorder appends a line to the shared Events() list for a
 * message received, and join them with Attach. Attach sends messages too, so Events() is cleared
 * between the set-up and the call under test; the expected list then fixes both content and order.
 * The repair tests write child lists and father links directly, because SetParent refuses loops
 * and keeps both sides in step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Foundation/Tests/Transform/TransformTestSupport.h"

using namespace transformtest;

namespace
{
using Strings = std::vector<std::string>;

// The deactivation callback receives only the component, so the two objects and the outcome of the
// move travel through these statics. The test sets both pointers before it calls Deactivate.
GameObject* s_ActivationTarget = nullptr;
GameObject* s_ActivationMover = nullptr;
// Starts as true so that a callback that never ran would fail the test's EXPECT_FALSE instead of
// passing unnoticed.
bool s_ActivationResult = true;

void MoveUnderTargetWhileDeactivating(RecordingBase<Component>&)
{
    s_ActivationResult = s_ActivationMover->GetTransform().SetParent(&s_ActivationTarget->GetTransform());
}

// Tries a grandchild, a child and the transform itself as the new parent. A refusal shows only in
// the return value: no message, no log entry, and the chain A -> B -> C is left as it was.
TEST_F(TransformTest, ReparentingToSelfOrADescendantIsRefusedSilently)
{
    GameObject& a = MakeWatched("A");
    GameObject& b = MakeWatched("B");
    GameObject& c = MakeWatched("C");
    Attach(a, b);
    Attach(b, c);
    Events().clear();
    ScopedLogCapture capture;

    EXPECT_FALSE(a.GetTransform().SetParent(&c.GetTransform()));
    EXPECT_FALSE(a.GetTransform().SetParent(&b.GetTransform()));
    EXPECT_FALSE(b.GetTransform().SetParent(&b.GetTransform()));
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(capture.Texts().empty());
    EXPECT_EQ(a.GetTransform().GetParent(), nullptr);
    EXPECT_EQ(c.GetTransform().GetParent(), &b.GetTransform());
    // The count covers ancestors at every level, here B and A, not just the direct parent.
    EXPECT_EQ(c.GetTransform().GetParentCount(), 2);
}

TEST_F(TransformTest, ReparentingADestroyedGameObjectIsRefusedSilently)
{
    GameObject& a = MakeWatched("A");
    GameObject& b = MakeWatched("B");
    GameObject& dying = MakeWatched("Dying");
    // Marks the object as dying without freeing it, so its transform can still be used below, once
    // as the child to move and once as the new parent.
    dying.WillDestroyGameObject();
    Events().clear();
    ScopedLogCapture capture;

    EXPECT_FALSE(dying.GetTransform().SetParent(&a.GetTransform()));
    EXPECT_FALSE(b.GetTransform().SetParent(&dying.GetTransform()));
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(capture.Texts().empty());
    EXPECT_EQ(a.GetTransform().GetChildrenCount(), 0u);
    EXPECT_EQ(dying.GetTransform().GetChildrenCount(), 0u);
}

TEST_F(TransformTest, ReparentingUnderAGameObjectBeingDeactivatedIsLogged)
{
    GameObject& target = MakeObject("Target", {ClassID::Pipeline});
    GameObject& mover = MakeObject("Mover");
    s_ActivationTarget = &target;
    s_ActivationMover = &mover;
    // The move has to happen from inside Deactivate, while the target is in the middle of its
    // change; before or after that call this refusal would not be reached.
    Find<RecordingComponent>(target).onDeactivate = &MoveUnderTargetWhileDeactivating;
    ScopedLogCapture capture;

    target.Deactivate();
    // Unlike the two silent refusals above, this one leaves a log entry as well as returning
    // false.
    EXPECT_FALSE(s_ActivationResult);
    EXPECT_TRUE(HasLogEntry(
        capture, "Cannot change GameObject hierarchy while activating or deactivating the parent.", 583));
    EXPECT_EQ(mover.GetTransform().GetParent(), nullptr);
    EXPECT_EQ(target.GetTransform().GetChildrenCount(), 0u);
}

// Setting the parent a transform already has is not a no-op: it is taken out and appended again,
// so [First, Second] becomes [Second, First]. P is both the parent left and the parent joined,
// which is why "P children" is expected twice.
TEST_F(TransformTest, ReparentingUnderTheSameParentMovesToTheEndAndSendsEverything)
{
    GameObject& parent = MakeWatched("P");
    GameObject& first = MakeWatched("First");
    GameObject& second = MakeWatched("Second");
    Attach(parent, first);
    Attach(parent, second);
    Events().clear();

    EXPECT_TRUE(first.GetTransform().SetParent(&parent.GetTransform()));
    EXPECT_EQ(&parent.GetTransform().GetChild(0), &second.GetTransform());
    EXPECT_EQ(&parent.GetTransform().GetChild(1), &first.GetTransform());
    EXPECT_EQ(Events(),
              (Strings{"First before", "First changed 0x20", "First parent", "P children", "P children"}));
}

// A (root) -> B -> C, each with the recorder.
struct MaskCase
{
    // Shown through SCOPED_TRACE, so a failure in the shared loop tells which case it belongs to.
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture; whatever a case works
    // on has to arrive through these four parameters.
    void (*operation)(Transform& a, Transform& b, Transform& c, Transform& other);
    // Lines in order of delivery. For a re-parent that is "before" for the moved subtree, then
    // "changed" and "parent" for one transform after the other from the top down, then "children"
    // for the old parent and last for the new one.
    Strings expected;
};

// The table pins how a mask changes on its way down: a descendant gets its parent's mask combined
// with 0x101. A rotation sent as 0x2 on A arrives as 0x103 on B and C, since turning a parent also
// moves what hangs below it. Keeping the local values in a re-parent gives 0x2B on B and 0x12B on
// C, while keeping the world pose gives only 0x20 on B but still 0x121 on C.
TEST_F(TransformTest, ChangeMasksReachTheSubtree)
{
    const MaskCase cases[] = {
        {"parent rotation",
         [](Transform& a, Transform&, Transform&, Transform&)
         { a.SetLocalRotation(Quaternionf(0, 1, 0, 1)); },
         {"A changed 0x2", "B changed 0x103", "C changed 0x103"}},
        {"local position",
         [](Transform&, Transform& b, Transform&, Transform&) { b.SetLocalPosition(Vector3f(1, 2, 3)); },
         {"B changed 0x1", "C changed 0x101"}},
        {"world position and rotation",
         [](Transform&, Transform& b, Transform&, Transform&)
         { b.SetPositionAndRotation(Vector3f(1, 0, 0), Quaternionf::identity()); },
         {"B changed 0x3", "C changed 0x103"}},
        {"local scale",
         [](Transform&, Transform&, Transform& c, Transform&) { c.SetLocalScale(Vector3f(2, 2, 2)); },
         {"C changed 0xB"}},
        {"re-parent keeping the world pose",
         [](Transform&, Transform& b, Transform&, Transform& other) { b.SetParent(&other); },
         {"B before", "C before", "B changed 0x20", "B parent", "C changed 0x121", "C parent", "A children",
          "Other children"}},
        {"re-parent keeping the local values",
         [](Transform&, Transform& b, Transform&, Transform& other)
         { b.SetParent(&other, Transform::kLocalPositionStays); },
         {"B before", "C before", "B changed 0x2B", "B parent", "C changed 0x12B", "C parent", "A children",
          "Other children"}},
        {"removal from the parent",
         [](Transform&, Transform& b, Transform&, Transform&) { b.RemoveFromParent(true); },
         {"B before", "C before", "B changed 0x20", "B parent", "C changed 0x121", "C parent", "A children"}},
        {"rotation about an axis",
         [](Transform& a, Transform&, Transform&, Transform&) { a.RotateAround(Vector3f(0, 1, 0), 0.5f); },
         {"A changed 0x2", "B changed 0x103", "C changed 0x103"}},
        {"deferred position, then the pending changes",
         [](Transform&, Transform& b, Transform&, Transform&)
         {
             // The deferred setters only note their change. One SendPendingChanges call on the
             // parent then delivers both together, position 0x1 and scale 0x8 as 0x9, and A itself
             // reports nothing. The immediate SetLocalScale in the case above sends 0xB instead.
             b.SetLocalPositionDeferred(Vector3f(0, 5, 0));
             b.SetLocalScaleDeferred(Vector3f(1, 1, 3));
             b.GetParent()->SendPendingChanges();
         },
         {"B changed 0x9", "C changed 0x109"}},
    };
    for (const MaskCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets four new objects, so a hierarchy rearranged by one operation can't affect
        // the next. Other stays a root with no children until a case moves B under it.
        GameObject& a = MakeWatched("A");
        GameObject& b = MakeWatched("B");
        GameObject& cObject = MakeWatched("C");
        GameObject& other = MakeWatched("Other");
        Attach(a, b);
        Attach(b, cObject);
        Events().clear();
        c.operation(a.GetTransform(), b.GetTransform(), cObject.GetTransform(), other.GetTransform());
        EXPECT_EQ(Events(), c.expected);
    }
}

// Moving First to the front, where it already is, sends nothing. Moving Second there tells only
// Second: First slips from index 0 to 1 without a message, and P gets no "children" line because
// its set of children is unchanged.
TEST_F(TransformTest, SiblingMovesSendOnlyWhenTheOrderChanges)
{
    GameObject& parent = MakeWatched("P");
    GameObject& first = MakeWatched("First");
    GameObject& second = MakeWatched("Second");
    Attach(parent, first);
    Attach(parent, second);
    Events().clear();

    first.GetTransform().SetAsFirstSibling();
    EXPECT_TRUE(Events().empty());
    second.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(Events(), (Strings{"Second changed 0x80", "Second parent"}));
    EXPECT_EQ(&parent.GetTransform().GetChild(0), &second.GetTransform());
}

// P has no recorder and so doesn't want change messages. Moving it still raises its has-changed
// flag, which works independently of the messages.
TEST_F(TransformTest, WithoutARecorderOnlyParentChangesAreAnnounced)
{
    GameObject& parent = MakeObject("P");
    GameObject& child = MakeWatched("Child");
    Transform& p = parent.GetTransform();
    EXPECT_FALSE(p.GetWantsChangeMessage());
    EXPECT_TRUE(child.GetTransform().GetWantsChangeMessage());
    Events().clear();
    p.SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(Events(), (Strings{}));
    EXPECT_TRUE(p.GetHasChanged());
    p.SetHasChanged(false);
    child.GetTransform().SetParent(&p);
    // The child reports as usual, but there is no "P children" line because P has nothing that
    // would record it.
    EXPECT_EQ(Events(), (Strings{"Child before", "Child changed 0x20", "Child parent"}));
}

// Destroying a child sends the same lines as removing it from its parent, followed by the notice
// to P. The sibling then moves up from index 1 to 0.
TEST_F(TransformTest, DestroyingAChildTellsTheHierarchy)
{
    GameObject& parent = MakeWatched("P");
    GameObject& child = MakeWatched("C");
    GameObject& sibling = MakeWatched("S");
    Attach(parent, child);
    Attach(parent, sibling);
    Events().clear();

    ASSERT_TRUE(DestroyGameObjectHierarchy(child));
    EXPECT_EQ(Events(), (Strings{"C before", "C changed 0x20", "C parent", "P children"}));
    ASSERT_EQ(parent.GetTransform().GetChildrenCount(), 1u);
    EXPECT_EQ(&parent.GetTransform().GetChild(0), &sibling.GetTransform());
}

// FindChildByPath ---------------------------------------------------------------------------------------

TEST_F(TransformTest, FindChildByPathCases)
{
    // Root -> Arm (no Hand) , Arm -> Hand -> Finger, Leg, ".hidden"
    GameObject& root = MakeObject("Root");
    // Two children share the name Arm and only the second has a Hand. This forces the search to go
    // back and try the next match when the rest of a path fails under the first one.
    GameObject& arm1 = MakeObject("Arm");
    GameObject& arm2 = MakeObject("Arm");
    GameObject& hand = MakeObject("Hand");
    GameObject& finger = MakeObject("Finger");
    GameObject& leg = MakeObject("Leg");
    GameObject& dotted = MakeObject(".hidden");
    Attach(root, arm1);
    Attach(root, arm2);
    Attach(arm2, hand);
    Attach(hand, finger);
    Attach(root, leg);
    Attach(root, dotted);
    Transform& r = root.GetTransform();

    struct Case
    {
        Transform* from;
        const char* path;
        Transform* expected;
    };
    // "Arm" gives the first match, but "Arm/Hand" passes over arm1 and succeeds under arm2. An
    // empty path gives the starting transform, and a trailing slash is ignored. Names must match
    // in full and in case, ".hidden" counts as a name and not as a step up, and ".." from a root
    // finds nothing. A leading slash drops the starting transform and begins at a root, so
    // "/Root/Leg" works from Hand while "/Hand" fails because Hand is no root.
    const Case cases[] = {
        {&r, "", &r},
        {&r, "Arm", &arm1.GetTransform()},
        {&r, "Arm/", &arm1.GetTransform()},
        {&r, "Arm/Hand", &hand.GetTransform()},
        {&r, "Arm/Hand/Finger", &finger.GetTransform()},
        {&r, "arm", nullptr},
        {&r, "Ar", nullptr},
        {&r, "Arm/Foot", nullptr},
        {&r, ".hidden", &dotted.GetTransform()},
        {&r, "..", nullptr},
        {&r, "../Leg", nullptr},
        {&finger.GetTransform(), "..", &hand.GetTransform()},
        {&finger.GetTransform(), "../..", &arm2.GetTransform()},
        {&finger.GetTransform(), "../../../Leg", &leg.GetTransform()},
        {&hand.GetTransform(), "/Root/Leg", &leg.GetTransform()},
        {&hand.GetTransform(), "/Root", &r},
        {&r, "/Hand", nullptr},
        {&r, "/", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.from->FindChildByPath(c.path), c.expected) << c.path;

    // Without a leading slash the first name may belong to an object deep in a hierarchy: Hand
    // sits two levels below Root and is found all the same.
    EXPECT_EQ(Transform::FindRootByPath("Hand"), &hand.GetTransform());
    EXPECT_EQ(Transform::FindRootByPath("Root/Arm/Hand"), &hand.GetTransform());
    // Deactivating Leg hides it from the absolute path but not from the relative one, which goes
    // through the child list of r.
    leg.Deactivate();
    EXPECT_EQ(r.FindChildByPath("/Root/Leg"), nullptr);
    EXPECT_EQ(r.FindChildByPath("Leg"), &leg.GetTransform());
}

// Builds one long chain of children named "n" with a path that matches it name for name, so a null
// result can come only from the nesting limit and not from a missing object.
TEST_F(TransformTest, FindChildByPathStopsAtTheNestingLimit)
{
    GameObject& root = MakeObject("R");
    GameObject* previous = &root;
    std::string path;
    for (int i = 0; i < Transform::kMaxPathNesting + 5; ++i)
    {
        GameObject& next = MakeObject("n");
        Attach(*previous, next);
        previous = &next;
        // The first name goes in without a slash, because a leading slash would turn the path into
        // an absolute one.
        path += i == 0 ? "n" : "/n";
    }
    EXPECT_EQ(root.GetTransform().FindChildByPath(path.c_str()), nullptr);
    // Keeps 1999 characters, which is 1000 names and the 999 slashes between them, so the cut
    // falls after a whole name.
    std::string shorter(path, 0, 2 * 1000 - 1);
    EXPECT_NE(root.GetTransform().FindChildByPath(shorter.c_str()), nullptr);
}

// Consistency repair ------------------------------------------------------------------------------------

TEST_F(TransformTest, CheckConsistencyRepairsTheChildList)
{
    GameObject& parent = MakeObject("P");
    GameObject& child = MakeObject("C");
    GameObject& foreign = MakeObject("F");
    GameObject& other = MakeObject("O");
    Attach(parent, child);
    Attach(other, foreign);
    // A reference to the live list, so the checks below see the repaired contents. With the link
    // made by Attach, the four entries pushed here give C, C, F, C and an ID that belongs to no
    // object.
    Transform::Children& list = parent.GetTransform().GetChildrenInternal();
    list.push_back(LazyPtr<Transform>(&child.GetTransform()));
    list.push_back(LazyPtr<Transform>(&foreign.GetTransform()));
    list.push_back(LazyPtr<Transform>(&child.GetTransform()));
    list.push_back(LazyPtr<Transform>::FromInstanceID(123456));

    ScopedLogCapture capture;
    parent.GetTransform().CheckConsistency();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Get(), &child.GetTransform());
    // Three entries for four bad links: the two surplus links to C are reported together. The
    // first link to C survives, and F goes because its own father is O.
    ASSERT_EQ(capture.Texts().size(), 3u);
    EXPECT_TRUE(HasLogEntry(capture, "CheckConsistency: Transform child has another parent", 1845));
    EXPECT_TRUE(HasLogEntry(capture,
                            "CheckConsistency: Transform child is linked multiple times to parent; removed "
                            "extraneous links from parent",
                            1864));
    EXPECT_TRUE(HasLogEntry(capture, "CheckConsistency: Transform child can't be loaded", 1821));

    // A child missing from its parent's list is put back.
    list.clear();
    capture.Clear();
    // C still names P as its father although P's list is empty. The child's own check closes that
    // gap, and does so without a log entry.
    child.GetTransform().CheckConsistency();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(capture.Texts().empty());
}

// Goes through three loops in the father chain, each of which would make a walk to the root run
// forever. OnAfterLoad has to cut the loop at one place, remove the cut link from both sides and
// log it once.
TEST_F(TransformTest, FatherChainThatLoopsBackIsCutOnLoad)
{
    const std::string message = "CheckConsistency: Transform is its own ancestor; it becomes a root";
    GameObject& a = MakeObject("A");
    GameObject& b = MakeObject("B");
    GameObject& t = MakeObject("T");
    Transform& ta = a.GetTransform();
    Transform& tb = b.GetTransform();
    Transform& tt = t.GetTransform();
    // Writes both ends of the link by hand; SetParent would refuse to close the loop.
    auto link = [](Transform& child, Transform& father)
    {
        father.GetChildrenInternal().push_back(LazyPtr<Transform>(&child));
        child.SetParentInternal(&father);
    };
    auto unlinkAll = [&]
    {
        for (Transform* transform : {&ta, &tb, &tt})
        {
            transform->GetChildrenInternal().clear();
            transform->SetParentInternal(nullptr);
        }
    };
    ScopedLogCapture capture;

    // Its own father: cut at itself.
    link(ta, ta);
    ta.OnAfterLoad(1);
    EXPECT_EQ(ta.GetParent(), nullptr);
    EXPECT_EQ(ta.GetChildrenCount(), 0u);
    EXPECT_TRUE(HasLogEntry(capture, message));

    // A cycle through two: cut at the transform being loaded.
    unlinkAll();
    capture.Clear();
    link(ta, tb);
    link(tb, ta);
    // A's father is B and B's father is A. Cutting at A leaves A as the root with B below it, and
    // B's child list loses its link to A.
    ta.OnAfterLoad(0);
    EXPECT_EQ(ta.GetParent(), nullptr);
    EXPECT_EQ(tb.GetParent(), &ta);
    EXPECT_EQ(tb.GetChildrenCount(), 0u);
    EXPECT_EQ(capture.Count(), 1u);

    // A chain leading into a cycle it is not part of: the cycle is cut, the chain stays.
    unlinkAll();
    capture.Clear();
    link(tt, ta);
    link(ta, tb);
    link(tb, ta);
    // The walk from T goes A, B and then A again, so B's link back to A is the one cut. That
    // leaves B -> A -> T, which gives T two ancestors and lets GetPosition reach a root.
    tt.OnAfterLoad(1);
    EXPECT_EQ(tt.GetParent(), &ta);
    EXPECT_EQ(ta.GetParent(), &tb);
    EXPECT_EQ(tb.GetParent(), nullptr);
    EXPECT_EQ(tt.GetParentCount(), 2);
    EXPECT_EQ(tt.GetPosition(), Vector3f::zero());
    EXPECT_EQ(capture.Count(), 1u);

    // No cycle: nothing said.
    capture.Clear();
    EXPECT_FALSE(tt.BreakParentCycle());
    EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(TransformTest, ChildListLeadingBackIsNotWalkedBeforeItsOwnerLoads)
{
    // A file's child loaded (and awoken) first through its father's link: its own stored child list names
    // the father again, and is only repaired when the child itself is awoken.
    GameObject& a = MakeObject("A");
    GameObject& b = MakeObject("B");
    Transform& ta = a.GetTransform();
    Transform& tb = b.GetTransform();
    // A lists B and B names A as its father, which is sound; the fault is B's list naming A again
    // while A has no father.
    ta.GetChildrenInternal().push_back(LazyPtr<Transform>(&tb));
    tb.SetParentInternal(&ta);
    tb.GetChildrenInternal().push_back(LazyPtr<Transform>(&ta));

    ScopedLogCapture capture;
    // Loading A checks A's own links only, so B's list is neither repaired nor reported yet.
    ta.OnAfterLoad(1);
    EXPECT_EQ(ta.GetChildrenCount(), 1u);
    EXPECT_TRUE(capture.Texts().empty());

    tb.OnAfterLoad(1);
    EXPECT_EQ(tb.GetChildrenCount(), 0u);
    EXPECT_EQ(tb.GetParent(), &ta);
    EXPECT_TRUE(HasLogEntry(capture, "CheckConsistency: Transform child has another parent", 1845));
}

// Parts that aren't finite become 0 one by one, and then the rotation is normalised. (nan, 0, 0,
// 2) turns into (0, 0, 0, 2) and ends as (0, 0, 0, 1), while (0, 0, 3, 4) is divided by its length
// 5. A rotation left with length 0 becomes the identity. A bad scale part becomes 0 too, not 1.
TEST_F(TransformTest, CheckConsistencyRepairsBadPoses)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    GameObject& object = MakeObject("Bad");
    Transform& t = object.GetTransform();
    t.SetLocalTRS(Vector3f(1, 2, 3), Quaternionf::identity(), Vector3f(1, 1, 1));

    struct Case
    {
        Quaternionf rotation;
        Vector3f position;
        Vector3f scale;
        Quaternionf expectedRotation;
        Vector3f expectedPosition;
        Vector3f expectedScale;
    };
    const Case cases[] = {
        {Quaternionf(nan, 0, 0, 2), Vector3f(inf, 1, -inf), Vector3f(1, nan, 1), Quaternionf(0, 0, 0, 1),
         Vector3f(0, 1, 0), Vector3f(1, 0, 1)},
        {Quaternionf(0, 0, 0, 0), Vector3f(1, 2, 3), Vector3f(1, 1, 1), Quaternionf(0, 0, 0, 1),
         Vector3f(1, 2, 3), Vector3f(1, 1, 1)},
        {Quaternionf(nan, nan, inf, -inf), Vector3f(), Vector3f(), Quaternionf(0, 0, 0, 1), Vector3f(),
         Vector3f()},
        {Quaternionf(0, 0, 3, 4), Vector3f(), Vector3f(), Quaternionf(0, 0, 0.6f, 0.8f), Vector3f(),
         Vector3f()},
    };
    for (const Case& c : cases)
    {
        // Stored values arrive without the setters' normalisation: write them through the stored form.
        t.SetLocalTRS(Vector3f(), Quaternionf::identity(), Vector3f(1, 1, 1));
        // The getters return references to the stored values, so casting const away writes those
        // fields directly.
        Quaternionf& rotation = const_cast<Quaternionf&>(t.GetLocalRotation());
        Vector3f& position = const_cast<Vector3f&>(t.GetLocalPosition());
        Vector3f& scale = const_cast<Vector3f&>(t.GetLocalScale());
        rotation = c.rotation;
        position = c.position;
        scale = c.scale;
        t.CheckConsistency();
        EXPECT_EQ(t.GetLocalRotation(), c.expectedRotation);
        EXPECT_EQ(t.GetLocalPosition(), c.expectedPosition);
        EXPECT_EQ(t.GetLocalScale(), c.expectedScale);
    }
}

TEST_F(TransformTest, ResetAndScaleTypes)
{
    GameObject& object = MakeWatched("S");
    Transform& t = object.GetTransform();
    Events().clear();
    t.Reset();
    // Position, rotation and scale are reset together in one message, not in three.
    EXPECT_EQ(Events(), (Strings{"S changed 0xB"}));
    EXPECT_EQ(t.GetLocalRotation(), Quaternionf::identity());
    EXPECT_EQ(t.GetLocalScale(), Vector3f(1, 1, 1));

    struct Case
    {
        Vector3f scale;
        int type;
    };
    // Type 0 allows a small deviation from 1, as 1.00005 shows. Equal parts give 1, even when they
    // are all zero, and unequal ones give 2. An odd number of negative parts gives 6, whether or
    // not they are equal; two negatives cancel out, so (-1, -1, 1) is 2.
    const Case cases[] = {
        {{1, 1, 1}, 0},  {{1.00005f, 1, 1}, 0}, {{2, 2, 2}, 1}, {{-1, -1, -1}, 6},        {{1, 2, 1}, 2},
        {{-1, 1, 1}, 6}, {{-1, -1, 1}, 2},      {{0, 0, 0}, 1}, {{-2, -2.00001f, -2}, 6},
    };
    for (const Case& c : cases)
    {
        t.SetLocalScale(c.scale);
        EXPECT_EQ(t.GetLocalScaleType(), c.type) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
}
} // namespace
