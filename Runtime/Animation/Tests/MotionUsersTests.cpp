#include "Runtime/Animation/Tests/AnimationClipTestSupport.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/UserList.h"

namespace
{
using gameobjecttest::MeshFilterDouble;
using gameobjecttest::Record;

// A user component: its name, and the list it unlinks from the clip while it is told (for the test of
// removals during a send).
struct UserRecord
{
    std::string name;
    UserListNode* unlinkWhenTold = nullptr;
};
std::map<Object*, UserRecord>& Users()
{
    static std::map<Object*, UserRecord> s_Users;
    return s_Users;
}

void RecordMotionMessage(Object* receiver, int, MessageData&)
{
    // The lookup adds an empty entry for a receiver that NewUser did not make, so such an object
    // would show up in the record as an empty name.
    UserRecord& user = Users()[receiver];
    Record().push_back(user.name);
    if (user.unlinkWhenTold != nullptr)
        user.unlinkWhenTold->Unlink();
}

void RegisterMotionHandler()
{
    GameObject::RegisterMessageHandler(ClassID::MeshFilter, EngineMessages::kDidModifyMotion, &RecordMotionMessage, 0);
}

class MotionUsersTest : public animationtest::AnimationClipTest
{
protected:
    void RegisterMoreClasses() override
    {
        AnimationClipTest::RegisterMoreClasses();
        // The base class may have registered this class already, so its callbacks are removed
        // before the ones with the motion handler are put in.
        UnregisterClassCallbacks(ClassID::MeshFilter);
        RegisterClassCallbacks(ClassID::MeshFilter, &MeshFilterDouble::RegisterClass, &RegisterMotionHandler, nullptr,
                               nullptr);
    }
    void TearDown() override
    {
        // The map is static and keyed by address. Entries left behind could be taken for objects
        // of the next test.
        Users().clear();
        AnimationClipTest::TearDown();
    }
    Object& NewUser(const char* name)
    {
        GameObject& object = MakeObject(name, {ClassID::MeshFilter});
        Object* user = object.FindComponentExactClass(ClassID::MeshFilter);
        Users()[user].name = name;
        return *user;
    }
};
} // namespace

TEST_F(MotionUsersTest, NodesLinkUnlinkAndMoveTheLastEntryIntoTheGap)
{
    UserList list(nullptr);
    UserListNode a(nullptr), b(nullptr), c(nullptr);
    a.Link(list);
    b.Link(list);
    c.Link(list);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(c.GetSlot(), 2);
    // Removing slot 0 moves the last node, c, from slot 2 to 0, while b stays at 1. Removal needs
    // no shifting, but the order of the list is not kept.
    a.Unlink();
    EXPECT_EQ(a.GetSlot(), -1);
    EXPECT_FALSE(a.IsLinked());
    EXPECT_EQ(c.GetSlot(), 0);
    EXPECT_EQ(b.GetSlot(), 1);
    // Linking again unlinks first.
    UserList other(nullptr);
    b.Link(other);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(other.size(), 1u);
    EXPECT_EQ(b.GetSlot(), 0);
    list.Clear();
    EXPECT_FALSE(c.IsLinked());
    EXPECT_TRUE(list.empty());
}

// Each list holds an entry for the other, so clearing or destroying either one must also remove
// the entry on the far side.
TEST_F(MotionUsersTest, MutualLinksGoBothWaysAndClearFromEitherSide)
{
    UserList clipUsers(nullptr), controllerA(nullptr), controllerB(nullptr);
    UserList::LinkMutual(controllerA, clipUsers);
    UserList::LinkMutual(controllerB, clipUsers);
    EXPECT_EQ(clipUsers.size(), 2u);
    EXPECT_EQ(controllerA.size(), 1u);
    controllerA.Clear();
    EXPECT_EQ(clipUsers.size(), 1u);
    EXPECT_EQ(controllerB.size(), 1u);
    {
        UserList temporary(nullptr);
        UserList::LinkMutual(temporary, clipUsers);
        EXPECT_EQ(clipUsers.size(), 2u);
    }
    // A destroyed list leaves no entry behind.
    EXPECT_EQ(clipUsers.size(), 1u);
    clipUsers.Clear();
    EXPECT_TRUE(controllerB.empty());
}

TEST_F(MotionUsersTest, TheClipTellsItsUsersLastFirstOnLoadAndDestruction)
{
    AnimationClip& clip = NewClip();
    Object& first = NewUser("first");
    Object& second = NewUser("second");
    Object& third = NewUser("third");
    UserList firstUsers(&first);
    UserListNode secondNode(&second);
    UserListNode thirdNode(&third);
    clip.AddUser(firstUsers);
    secondNode.Link(clip.GetUsers());
    thirdNode.Link(clip.GetUsers());
    EXPECT_EQ(firstUsers.size(), 1u);

    // The third user unlinks the second while it is told: the walk goes on with what is left.
    Users()[&third].unlinkWhenTold = &secondNode;
    Record().clear();
    clip.OnAfterLoad(0);
    EXPECT_EQ(Record(), (std::vector<std::string>{"third", "first"}));

    Record().clear();
    DestroySingleObject(&clip);
    EXPECT_EQ(Record(), (std::vector<std::string>{"third", "first"}));
    // Destruction sends the message first and then unlinks everyone, so no user keeps an entry for
    // the dead clip.
    EXPECT_TRUE(firstUsers.empty());
    EXPECT_FALSE(thirdNode.IsLinked());
}
