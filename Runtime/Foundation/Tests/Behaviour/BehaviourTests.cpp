/*
 * Checks when a behaviour is in the update, fixed-update and late-update lists, in what order a
 * pass runs them, and what happens when the lists change during a pass. Make attaches a
 * TestBehaviour to a new game object, which puts it in the lists if it is enabled and active. Pass
 * then runs one manager; a behaviour that is called appends to the shared PassCalls log before
 * running its onPass hook, where a test can disable, enable, destroy or throw. The tests compare
 * the returned log with the expected order.
 */
#include <functional>
#include <stdexcept>

#include "Runtime/Foundation/Tests/Behaviour/FrameServicesTestSupport.h"

using namespace frametest;

namespace
{
// Every pass call, as "<pass> <name>".
std::vector<std::string>& PassCalls()
{
    // One log shared by the behaviours of the whole program run, so the fixture and Pass have to
    // clear it to keep earlier calls out of a result.
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

// A behaviour in the update, fixed-update and late-update lists under one sort key.
class TestBehaviour : public Behaviour
{
public:
    using Super = Behaviour;
    static constexpr int kClassID = 226;
    static constexpr const char* kClassName = "TestBehaviour";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<TestBehaviour>(); }

    // Each node is tied to this behaviour, and there is one per manager so that the behaviour can
    // be in three lists at once.
    TestBehaviour(MemoryLabel label, ObjectCreateMode mode)
        : Behaviour(label, mode), m_UpdateNode(this), m_FixedNode(this), m_LateNode(this)
    {
    }

    void Update() override { Record("update"); }
    void FixedUpdate() override { Record("fixed"); }
    void LateUpdate() override { Record("late"); }

    // Looks at the update node alone; the other two are added and removed together with it.
    bool InUpdateList() const { return m_UpdateNode.IsInList(); }

    std::string name;
    // Read when the behaviour joins the lists, so a change made while it is in them has no effect
    // until it leaves and joins again.
    int sortKey = 0;
    // Runs inside each of the three passes, not just the update pass.
    std::function<void(TestBehaviour&)> onPass;

protected:
    void AddToManager() override
    {
        GetBehaviourManager().AddBehaviour(m_UpdateNode, sortKey);
        GetFixedBehaviourManager().AddBehaviour(m_FixedNode, sortKey);
        GetLateBehaviourManager().AddBehaviour(m_LateNode, sortKey);
    }
    void RemoveFromManager() override
    {
        GetBehaviourManager().RemoveBehaviour(m_UpdateNode);
        GetFixedBehaviourManager().RemoveBehaviour(m_FixedNode);
        GetLateBehaviourManager().RemoveBehaviour(m_LateNode);
    }

private:
    // Logs before running the hook, so the call is recorded even if the hook throws. No member is
    // read after the hook, because a hook may destroy this behaviour.
    void Record(const char* pass)
    {
        PassCalls().push_back(std::string(pass) + " " + name);
        if (onPass)
            onPass(*this);
    }

    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedNode;
    BehaviourListNode m_LateNode;
};

class BehaviourTest : public FrameServicesTest
{
protected:
    // Without this registration, the CreateByClassID call in Make would have no class to create.
    void RegisterExtraClasses() override { RegisterClassCallbacksOf<TestBehaviour>(); }
    void SetUp() override
    {
        FrameServicesTest::SetUp();
        PassCalls().clear();
    }
    void TearDown() override
    {
        FrameServicesTest::TearDown();
        PassCalls().clear();
    }

    // A behaviour on its own game object (active unless said otherwise); it joins the lists when added.
    TestBehaviour& Make(const char* name, int sortKey = 0, bool active = true, bool enabled = true)
    {
        GameObject& gameObject = MakeGameObject(name, active);
        auto* behaviour = static_cast<TestBehaviour*>(
            Object::CreateByClassID(TestBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->name = name;
        behaviour->sortKey = sortKey;
        if (!enabled)
            behaviour->SetEnabled(false);
        // Attaching comes last because that is when the behaviour joins the lists: the sort key is
        // read then, and a behaviour disabled beforehand stays out.
        gameObject.AttachComponent(*behaviour);
        return *behaviour;
    }

    // Runs one pass and returns just the calls made in it. The first clear drops leftovers, such
    // as those of a pass ended by an exception; the last one leaves the log empty for the next
    // check.
    static std::vector<std::string> Pass(BaseBehaviourManager& manager)
    {
        PassCalls().clear();
        manager.Update();
        std::vector<std::string> calls = PassCalls();
        PassCalls().clear();
        return calls;
    }
    static std::vector<std::string> UpdatePass() { return Pass(GetBehaviourManager()); }

    // A behaviour is in its lists exactly when it is enabled and its game object is active. The
    // second check compares the base class's own record with the real state of the update node, so
    // the two cannot drift apart unnoticed.
    static void ExpectInvariant(const TestBehaviour& behaviour)
    {
        EXPECT_EQ(behaviour.IsAddedToManager(), behaviour.GetEnabled() && behaviour.IsActive())
            << behaviour.name;
        EXPECT_EQ(behaviour.InUpdateList(), behaviour.IsAddedToManager()) << behaviour.name;
    }
};

using Strings = std::vector<std::string>;
} // namespace

// Walks one behaviour through the combinations of enabled and active, checking the rule after each
// change, then creates two more that start out disabled or inactive. The update passes confirm
// that list membership decides who is called.
TEST_F(BehaviourTest, EnabledAndActiveInvariant)
{
    TestBehaviour& a = Make("a");
    ExpectInvariant(a);
    EXPECT_TRUE(a.IsAddedToManager());

    a.SetEnabled(false);
    ExpectInvariant(a);
    EXPECT_FALSE(a.IsAddedToManager());
    EXPECT_EQ(UpdatePass(), Strings{});

    a.SetEnabled(true);
    ExpectInvariant(a);
    EXPECT_EQ(UpdatePass(), Strings{"update a"});

    a.GetGameObject().SetActive(false);
    ExpectInvariant(a);
    EXPECT_FALSE(a.IsAddedToManager());
    EXPECT_EQ(UpdatePass(), Strings{});

    // Enabling under an inactive game object only records the flag.
    a.SetEnabled(false);
    a.SetEnabled(true);
    EXPECT_TRUE(a.GetEnabled());
    ExpectInvariant(a);
    EXPECT_FALSE(a.IsAddedToManager());

    a.GetGameObject().SetActive(true);
    ExpectInvariant(a);
    EXPECT_TRUE(a.IsAddedToManager());
    EXPECT_EQ(UpdatePass(), Strings{"update a"});

    TestBehaviour& disabled = Make("disabled", 0, true, false);
    ExpectInvariant(disabled);
    TestBehaviour& inactive = Make("inactive", 0, false, true);
    ExpectInvariant(inactive);
}

// Setting true on an enabled behaviour must do nothing. If it removed and re-added the node, "a"
// would land behind "b" in the first check, as it does after the real off and on.
TEST_F(BehaviourTest, SetEnabledWithTheSameValueKeepsTheOrder)
{
    TestBehaviour& a = Make("a");
    Make("b");
    a.SetEnabled(true);
    EXPECT_EQ(UpdatePass(), (Strings{"update a", "update b"}));
    // Off and on again moves it to the end.
    a.SetEnabled(false);
    a.SetEnabled(true);
    EXPECT_EQ(UpdatePass(), (Strings{"update b", "update a"}));
}

// The behaviours are added in the order 100, 0, -1, 0, so neither addition order nor reverse order
// would pass. The two with key 0 keep the order in which they were added.
TEST_F(BehaviourTest, KeysRunInAscendingOrderAndAdditionOrderWithinAKey)
{
    Make("k100", 100);
    Make("k0 first", 0);
    Make("k-1", -1);
    Make("k0 second", 0);
    EXPECT_EQ(UpdatePass(), (Strings{"update k-1", "update k0 first", "update k0 second", "update k100"}));
    EXPECT_EQ(Pass(GetFixedBehaviourManager()),
              (Strings{"fixed k-1", "fixed k0 first", "fixed k0 second", "fixed k100"}));
    EXPECT_EQ(Pass(GetLateBehaviourManager()),
              (Strings{"late k-1", "late k0 first", "late k0 second", "late k100"}));
    // This is a separate manager that TestBehaviour never joins, so its pass calls nobody.
    EXPECT_EQ(Pass(GetUpdateManager()), Strings{});
    // The count covers the update list alone: four behaviours, not their twelve nodes.
    EXPECT_EQ(GetBehaviourManager().GetBehaviourCount(), 4);
}

// Each case makes one change from inside b's update and checks two passes. A behaviour removed
// before its turn is skipped at once, while one added under the running key waits for the next
// pass. That also keeps a behaviour that re-adds itself from being called twice in one pass.
TEST_F(BehaviourTest, ChangesDuringAPass)
{
    struct Case
    {
        const char* what;
        // What "b" (the second of a, b, c, d, all key 0; e starts disabled) does in its first update.
        std::function<void(BehaviourTest&, TestBehaviour& b, TestBehaviour& c, TestBehaviour& e)> action;
        // The first pass is the one in which the change happens; the second shows the lasting
        // order.
        Strings firstPass;
        Strings secondPass;
    };
    const Case cases[] = {
        {"disables itself",
         [](BehaviourTest&, TestBehaviour& b, TestBehaviour&, TestBehaviour&) { b.SetEnabled(false); },
         {"update a", "update b", "update c", "update d"},
         {"update a", "update c", "update d"}},
        {"disables a later one",
         [](BehaviourTest&, TestBehaviour&, TestBehaviour& c, TestBehaviour&) { c.SetEnabled(false); },
         {"update a", "update b", "update d"},
         {"update a", "update b", "update d"}},
        {"enables another with the same key",
         [](BehaviourTest&, TestBehaviour&, TestBehaviour&, TestBehaviour& e) { e.SetEnabled(true); },
         {"update a", "update b", "update c", "update d"},
         {"update a", "update b", "update c", "update d", "update e"}},
        {"removes and re-adds itself",
         [](BehaviourTest&, TestBehaviour& b, TestBehaviour&, TestBehaviour&)
         {
             b.SetEnabled(false);
             // Joining again puts b at the end of its key, so it runs after d in the second pass.
             b.SetEnabled(true);
         },
         {"update a", "update b", "update c", "update d"},
         {"update a", "update c", "update d", "update b"}},
        {"destroys a later one",
         [](BehaviourTest&, TestBehaviour&, TestBehaviour& c, TestBehaviour&)
         { DestroyObjectImmediateChecked(&c.GetGameObject(), false); },
         {"update a", "update b", "update d"},
         {"update a", "update b", "update d"}},
        {"destroys itself",
         [](BehaviourTest&, TestBehaviour& b, TestBehaviour&, TestBehaviour&)
         { DestroyObjectImmediateChecked(&b, false); },
         {"update a", "update b", "update c", "update d"},
         {"update a", "update c", "update d"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestBehaviour& a = Make("a");
        TestBehaviour& b = Make("b");
        TestBehaviour& cb = Make("c");
        TestBehaviour& d = Make("d");
        TestBehaviour& e = Make("e", 0, true, false);
        bool done = false;
        b.onPass = [&](TestBehaviour&)
        {
            // The action runs once per case. Without the flag it would repeat in the second pass,
            // which is meant to show the result of a single change.
            if (!done)
            {
                done = true;
                c.action(*this, b, cb, e);
            }
        };
        EXPECT_EQ(UpdatePass(), c.firstPass);
        EXPECT_EQ(UpdatePass(), c.secondPass);
        // b and c are left out because some cases destroy them, and their references would then be
        // dangling.
        for (Object* object : {static_cast<Object*>(&a), static_cast<Object*>(&d), static_cast<Object*>(&e)})
            ExpectInvariant(*static_cast<TestBehaviour*>(object));
        // Clear the scene for the next case.
        std::vector<Object*> gameObjects;
        // Searched anew after the passes, so a game object destroyed by the case is not in the
        // list. When b destroys itself, just the component goes, and its game object is still
        // found here.
        Object::FindAllDerivedObjects(ClassID::GameObject, &gameObjects, false);
        for (Object* gameObject : gameObjects)
            DestroyObjectImmediateChecked(gameObject, false);
        // Destroying the game objects must also take their behaviours out of the manager, or they
        // would run in the next case.
        EXPECT_EQ(GetBehaviourManager().GetBehaviourCount(), 0);
    }
}

// The throw from b ends the pass while c, under the same key, is still waiting, and c drops out of
// the list. a and b have had their turn and stay.
TEST_F(BehaviourTest, AnExceptionLeavesTheUnreachedBehavioursOutOfTheList)
{
    TestBehaviour& a = Make("a");
    TestBehaviour& b = Make("b");
    TestBehaviour& c = Make("c");
    TestBehaviour& d = Make("d", 5);
    b.onPass = [](TestBehaviour&) { throw std::runtime_error("script failure"); };
    EXPECT_THROW(GetBehaviourManager().Update(), std::runtime_error);
    EXPECT_TRUE(a.InUpdateList());
    EXPECT_TRUE(b.InUpdateList());
    EXPECT_FALSE(c.InUpdateList());
    EXPECT_TRUE(d.InUpdateList()); // a later key was never reached, and stays live
    // The hook would throw again in the next pass, so it is removed first.
    b.onPass = nullptr;
    EXPECT_EQ(UpdatePass(), (Strings{"update a", "update b", "update d"}));
    // Leaving and joining again brings it back.
    c.SetEnabled(false);
    // Switching off first is needed: c still counts as enabled, so setting true alone would change
    // nothing. It rejoins at the end of key 0, which is still ahead of d with key 5.
    c.SetEnabled(true);
    EXPECT_EQ(UpdatePass(), (Strings{"update a", "update b", "update c", "update d"}));
}

// The extra node gives "a" a second entry. Added under 3 and then -3, it must end up under -3
// alone, so "a" runs twice, both times before "b". Had the first entry stayed, a third "update a"
// would follow "update b".
TEST_F(BehaviourTest, AddingANodeTwiceMovesIt)
{
    TestBehaviour& a = Make("a");
    Make("b");
    BehaviourListNode extra(&a);
    GetBehaviourManager().AddBehaviour(extra, 3);
    GetBehaviourManager().AddBehaviour(extra, -3);
    EXPECT_EQ(UpdatePass(), (Strings{"update a", "update a", "update b"}));
    GetBehaviourManager().RemoveBehaviour(extra);
    // Removing a node that is in no list must do nothing.
    GetBehaviourManager().RemoveBehaviour(extra);
    EXPECT_EQ(UpdatePass(), (Strings{"update a", "update b"}));
}

TEST_F(BehaviourTest, StoredFormOfTheEnabledFlag)
{
    TestBehaviour& a = Make("a");
    a.SetEnabled(false);
    std::vector<uint8_t> bytes = WriteStoredForm(a);
    ASSERT_EQ(bytes.size(), 12u); // game-object link, then the flag and padding
    EXPECT_EQ(bytes[8], 0);
    EXPECT_EQ(bytes[9], 0);
    // Turns the stored flag on, so the same bytes now describe an enabled behaviour on the game
    // object of "a".
    bytes[8] = 1;

    auto* loaded = static_cast<TestBehaviour*>(
        Object::CreateByClassID(TestBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Starts from the opposite value, so a true flag after reading can have come from the bytes
    // alone.
    loaded->SetEnabled(false);
    EXPECT_EQ(ReadStoredForm(*loaded, bytes), 12u);
    EXPECT_TRUE(loaded->GetEnabled());
    // Reading sets the flag but joins no list; that waits for OnAfterLoad, when the game object
    // can be resolved.
    EXPECT_FALSE(loaded->IsAddedToManager());
    // After loading, the game object is resolved and the behaviour joins its lists when active.
    loaded->name = "loaded";
    loaded->OnAfterLoad(0);
    ExpectInvariant(*loaded);
    // "a" is attached to the same game object but still disabled, so just the loaded behaviour
    // runs.
    EXPECT_EQ(UpdatePass(), Strings{"update loaded"});

    TypeTreeNode root;
    TypeTreeBuildTransfer transfer(root, kTransferNone, &a, sizeof(TestBehaviour));
    a.VirtualTransferTypeTree(transfer);
    const TypeTreeNode* enabled = FindTypeTreeNodeByPath(root, "m_Enabled");
    ASSERT_NE(enabled, nullptr);
    EXPECT_EQ(enabled->m_Type, "UInt8");
    EXPECT_EQ(enabled->m_ByteSize, 1);
    // The alignment bit is masked out here and checked by itself on the next line. The remaining
    // flags must be exactly 257, that is 256 + 1.
    EXPECT_EQ(enabled->m_MetaFlag & ~uint32_t(kMetaAlignBytes), 257u);
    EXPECT_EQ(enabled->m_MetaFlag & uint32_t(kMetaAlignBytes), uint32_t(kMetaAlignBytes));
}

// An abstract class is still registered with its name and base, but asking to create one gives
// null.
TEST_F(BehaviourTest, ClassRegistration)
{
    const ClassInfo* info = Object::GetClassInfo(ClassID::Behaviour);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->name, "Behaviour");
    EXPECT_TRUE(info->isAbstract);
    EXPECT_EQ(Object::GetBaseClassID(ClassID::Behaviour), ClassID::Component);
    EXPECT_EQ(Object::CreateByClassID(ClassID::Behaviour, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
}
