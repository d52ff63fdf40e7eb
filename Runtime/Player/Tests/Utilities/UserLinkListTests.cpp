#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageHandlerTable.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Player/Utilities/UserLinkList.h"

namespace
{
// Users are transforms (a class that can receive the message once a handler is registered for it).
struct User
{
    Object* object = nullptr;
    std::unique_ptr<UserLinkNode> node;
};

std::vector<Object*> s_Delivered;
std::map<Object*, User*> s_Users;
// Receivers that clear these nodes when they are told.
std::map<Object*, std::vector<UserLinkNode*>> s_ClearOnDelivery;

void RecordDelivery(Object* receiver, int, MessageData&)
{
    s_Delivered.push_back(receiver);
    for (UserLinkNode* node : s_ClearOnDelivery[receiver])
        node->Clear();
}

class UserLinkListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        objectmodeltest::StartObjectModel();
        RegisterAllClasses();
        RunClassRegisterCallbacks();
        InitializeManagerContext();
        GameObject::CreateMessageHandlerTable();
        GameObject::RegisterMessageHandler(ClassID::Transform, EngineMessages::kDidModifyAnimatorController,
                                           &RecordDelivery, 0);
        GameObject::InitializeMessageHandlers();
        s_Delivered.clear();
        s_ClearOnDelivery.clear();
        m_UsedObject = Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault);
        m_List = std::make_unique<UserLinkList>(m_UsedObject);
    }
    void TearDown() override
    {
        m_Users.clear();
        m_List.reset();
        objectmodeltest::StopObjectModel();
    }

    User& AddUser()
    {
        auto user = std::make_unique<User>();
        user->object = Object::CreateByClassID(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault);
        user->node = std::make_unique<UserLinkNode>(user->object);
        m_List->AddNode(*user->node);
        m_Users.push_back(std::move(user));
        return *m_Users.back();
    }

    Object* m_UsedObject = nullptr;
    std::unique_ptr<UserLinkList> m_List;
    std::vector<std::unique_ptr<User>> m_Users;
};

TEST_F(UserLinkListTest, RemovingTheFirstOfThreeMovesTheLastIntoItsPlace)
{
    User& a = AddUser();
    User& b = AddUser();
    User& c = AddUser();
    a.node->Clear();
    EXPECT_FALSE(a.node->IsInList());
    EXPECT_EQ(a.node->GetIndex(), -1);
    ASSERT_EQ(m_List->GetSize(), 2);
    EXPECT_EQ(m_List->GetUserAt(0), c.object);
    EXPECT_EQ(c.node->GetIndex(), 0);
    EXPECT_EQ(b.node->GetIndex(), 1);
    EXPECT_TRUE(m_List->IsConsistent());
}

TEST_F(UserLinkListTest, AddingANodeOfAnotherListMovesIt)
{
    User& a = AddUser();
    User& b = AddUser();
    AddUser();
    UserLinkList other(nullptr);
    other.AddNode(*a.node);
    EXPECT_EQ(a.node->GetList(), &other);
    EXPECT_EQ(a.node->GetIndex(), 0);
    EXPECT_EQ(m_List->GetSize(), 2);
    EXPECT_EQ(b.node->GetIndex(), 1);
    EXPECT_TRUE(m_List->IsConsistent());
    EXPECT_TRUE(other.IsConsistent());
    a.node->Clear();
}

TEST_F(UserLinkListTest, ClearingALinkedListRemovesItsCounterpartsElsewhere)
{
    AddUser();
    auto first = std::make_unique<UserLinkList>(nullptr);
    UserLinkList second(nullptr);
    m_List->LinkList(*first);
    second.LinkList(*first);
    User& late = AddUser();
    ASSERT_EQ(first->GetSize(), 2);
    EXPECT_TRUE(m_List->IsConsistent());
    EXPECT_TRUE(first->IsConsistent());

    first.reset();
    EXPECT_EQ(m_List->GetSize(), 2);
    EXPECT_EQ(second.GetSize(), 0);
    EXPECT_EQ(late.node->GetIndex(), 1);
    EXPECT_TRUE(m_List->IsConsistent());
}

TEST_F(UserLinkListTest, SendingGoesFromTheLastToTheFirstUser)
{
    User& a = AddUser();
    User& b = AddUser();
    User& c = AddUser();
    m_List->SendMessageToUsers(EngineMessages::kDidModifyAnimatorController);
    EXPECT_EQ(s_Delivered, (std::vector<Object*>{c.object, b.object, a.object}));
    // A message the users' class does not handle reaches nobody.
    s_Delivered.clear();
    m_List->SendMessageToUsers(EngineMessages::kLayersChanged);
    EXPECT_TRUE(s_Delivered.empty());
}

TEST_F(UserLinkListTest, ReceiversLeavingDuringASendDoNotStopTheOthersOrRepeatAnyone)
{
    struct Case
    {
        const char* name;
        int receiver;            // the user that clears nodes when told
        std::vector<int> clears; // whose nodes it clears
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"itself", 2, {2}, {3, 2, 1, 0}},
        // The visited last user moves into the freed unvisited position and is not told twice.
        {"an unvisited user", 3, {1}, {3, 2, 0}},
        {"itself and the next", 3, {3, 2}, {3, 1, 0}},
        {"everyone", 3, {0, 1, 2, 3}, {3}},
        {"a visited user", 1, {3}, {3, 2, 1, 0}},
    };
    for (const Case& c : cases)
    {
        m_Users.clear();
        s_Delivered.clear();
        s_ClearOnDelivery.clear();
        for (int i = 0; i < 4; ++i)
            AddUser();
        for (int index : c.clears)
            s_ClearOnDelivery[m_Users[size_t(c.receiver)]->object].push_back(
                m_Users[size_t(index)]->node.get());
        m_List->SendMessageToUsers(EngineMessages::kDidModifyAnimatorController);
        std::vector<Object*> expected;
        for (int index : c.expected)
            expected.push_back(m_Users[size_t(index)]->object);
        EXPECT_EQ(s_Delivered, expected) << c.name;
        EXPECT_TRUE(m_List->IsConsistent()) << c.name;
    }
}
} // namespace
