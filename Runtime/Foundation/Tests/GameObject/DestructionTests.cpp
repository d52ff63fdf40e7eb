#include <gtest/gtest.h>

#include "Runtime/Foundation/Tests/GameObject/GameObjectTestSupport.h"

using namespace gameobjecttest;

namespace
{
using DestructionTest = GameObjectTest;

NamedObject& MakeMaterial()
{
    return *static_cast<NamedObject*>(
        Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
}

TEST_F(DestructionTest, DeleteByInstanceIDSkipsAbsentAndRepeatedIDsAndRunsNoCallback)
{
    int first = MakeMaterial().GetInstanceID();
    int second = MakeMaterial().GetInstanceID();
    int kept = MakeMaterial().GetInstanceID();
    GameObject& gameObject = MakeObject("Doomed", {ClassID::Pipeline}, false);
    std::vector<int> ids{first, 0, 987654, second, first};
    ids.push_back(gameObject.GetInstanceID());
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        ids.push_back(gameObject.GetComponentPtrAtIndex(i)->GetInstanceID());
    int before = Object::GetRegisteredObjectCount();
    Record().clear();

    DeleteObjectsByInstanceID(ids.data(), ids.size());

    EXPECT_EQ(Object::GetRegisteredObjectCount(), before - 5);
    EXPECT_EQ(Object::LookupInstanceID(first), nullptr);
    EXPECT_EQ(Object::LookupInstanceID(second), nullptr);
    EXPECT_NE(Object::LookupInstanceID(kept), nullptr);
    EXPECT_TRUE(Record().empty());
    DeleteObjectsByInstanceID(nullptr, 0);
}
} // namespace
