/*
 * Checks in which order AwakeFromLoadQueue wakes the objects added to it, using test doubles and
 * the (instance ID, mode) pairs in AwakeLog. Adding an object sorts it by class into one of
 * several lists, and the lists are woken from the lowest index to the highest.
 * PersistentManagerAwakeFromLoad orders a list by instance ID, whereas AwakeFromLoad keeps
 * insertion order except for scripts, which go by execution order. Objects read on a loading
 * thread need RegisterObjectInstanceIDs before they are woken.
 */
#include <gtest/gtest.h>

#include <map>

#include "Runtime/Player/SerializedFile/AwakeFromLoadQueue.h"
#include "Runtime/Player/Tests/SerializedFile/SerializedFileTestSupport.h"

using namespace serializedfile_test;

namespace
{
std::map<int, int>& ExecutionOrders()
{
    static std::map<int, int> orders;
    return orders;
}

// A behaviour without an entry has order 0, so a negative entry puts a script before the unlisted
// ones and a positive entry after them.
int ExecutionOrderOf(Object& behaviour)
{
    auto it = ExecutionOrders().find(behaviour.GetInstanceID());
    return it != ExecutionOrders().end() ? it->second : 0;
}

class AwakeFromLoadQueueTest : public RegistryTest
{
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        // The map is a function-level static that outlives each test, so entries of an earlier
        // test must go before IDs are used again.
        ExecutionOrders().clear();
        SetScriptExecutionOrderFunction(&ExecutionOrderOf);
    }
    void TearDown() override
    {
        SetScriptExecutionOrderFunction(nullptr);
        RegistryTest::TearDown();
    }

    static std::vector<int> AwokenIDs()
    {
        std::vector<int> ids;
        for (auto& [id, mode] : AwakeLog())
            ids.push_back(id);
        return ids;
    }
};

TEST_F(AwakeFromLoadQueueTest, CategoriesByClass)
{
    struct Case
    {
        int classID;
        int list;
    };
    // The number is also the waking position: managers 0, assets 1, physics bodies 2, canvases 3,
    // game objects and ordinary components 4, animators 5, terrain data 6, scripts 7. The other
    // tests rely on this order.
    const Case cases[] = {
        {ClassID::Animator, 5},
        {ClassID::ScriptBehaviour, 7},
        {ClassID::TerrainData, 6},
        {ClassID::Rigidbody, 2},
        {ClassID::Rigidbody2D, 2},
        {ClassID::GameObject, 4},
        {ClassID::Canvas, 3},
        {ClassID::Transform, 4},
        {ClassID::Camera, 4},
        {ClassID::Material, 1},
        {StoredThing::kClassID, 1},
        {ClassID::TagManager, 0},
        {ClassID::GlobalGameManager, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AwakeFromLoadQueue::DetermineQueueIndex(c.classID), c.list) << c.classID;
}

TEST_F(AwakeFromLoadQueueTest, PersistentManagerOrderIsByListThenInstanceID)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*Create<ScriptBehaviourDouble>(20));
    queue.Add(*Create<TransformDouble>(12));
    queue.Add(*Create<MaterialDouble>(30));
    queue.Add(*Create<TagManagerDouble>(8));
    queue.Add(*Create<GameObjectDouble>(10));
    queue.PersistentManagerAwakeFromLoad(kDidLoadFromDisk);
    // Lists come first: manager 8, material 30, then the game object and the transform, then
    // script 20. The transform was added before the game object, yet 10 precedes 12 because IDs
    // decide within the list.
    EXPECT_EQ(AwokenIDs(), (std::vector<int>{8, 30, 10, 12, 20}));
    for (auto& [id, mode] : AwakeLog())
        EXPECT_EQ(mode, 1);
}

TEST_F(AwakeFromLoadQueueTest, PhysicsBodiesAndCanvasesBeforeGameObjects)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*Create<GameObjectDouble>(2));
    queue.Add(*Create<CanvasDouble>(4));
    queue.Add(*Create<RigidbodyDouble>(6));
    queue.Add(*Create<AnimatorDouble>(8));
    queue.Add(*Create<TerrainDataDouble>(10));
    queue.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(AwokenIDs(), (std::vector<int>{6, 4, 2, 8, 10}));
}

TEST_F(AwakeFromLoadQueueTest, ScriptsByExecutionOrderThenLargerInstanceIDFirst)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    ScriptBehaviourDouble* a = Create<ScriptBehaviourDouble>();
    ScriptBehaviourDouble* b = Create<ScriptBehaviourDouble>();
    ScriptBehaviourDouble* early = Create<ScriptBehaviourDouble>();
    ExecutionOrders()[early->GetInstanceID()] = -100;
    queue.Add(*a);
    queue.Add(*b);
    queue.Add(*early);
    // Other lists keep their insertion order.
    queue.Add(*Create<TransformDouble>(40));
    queue.Add(*Create<TransformDouble>(30));
    queue.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Run-time IDs count down: a was made first and has the larger ID.
    EXPECT_GT(a->GetInstanceID(), b->GetInstanceID());
    // The transforms keep 40 before 30, as added. Among the scripts, order -100 wins, and the two
    // with order 0 go by larger ID, which for run-time IDs means the one created first.
    EXPECT_EQ(AwokenIDs(),
              (std::vector<int>{40, 30, early->GetInstanceID(), a->GetInstanceID(), b->GetInstanceID()}));
    EXPECT_EQ(GetScriptExecutionOrder(early->GetInstanceID()), -100);
    EXPECT_EQ(GetScriptExecutionOrder(40), 0);
    EXPECT_EQ(GetScriptExecutionOrder(12345), 0);
}

// Destroys another object when it awakes.
class DestroyingDouble : public ClassDouble<ClassID::TagManager, GlobalGameManager>
{
public:
    using ClassDouble::ClassDouble;
    void OnAfterLoad(int mode) override
    {
        // The base call comes first so that the destroyer's own wake is logged before it removes
        // the other object.
        ClassDouble::OnAfterLoad(mode);
        // Looked up by ID at the time of waking, so a victim that is already gone gives null and
        // nothing is destroyed twice.
        if (Object* victim = Object::LookupInstanceID(victimID))
            DestroySingleObject(victim);
    }
    static inline int victimID = 0;
};

TEST_F(AwakeFromLoadQueueTest, ObjectsDestroyedMeanwhileAreSkipped)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    void* storage =
        AllocateLabeled(sizeof(DestroyingDouble), 16, kMemBaseObject, kAllocateOptionNone, "", __LINE__);
    DestroyingDouble* destroyer = new (storage) DestroyingDouble(kMemBaseObject, kCreateObjectDefault);
    Object::AllocateInstanceID(destroyer);
    MaterialDouble* victim = Create<MaterialDouble>();
    DestroyingDouble::victimID = victim->GetInstanceID();
    // The victim is added first but sits in the asset list, which is woken after the manager list.
    // The destroyer therefore runs while the victim is still waiting in the queue.
    queue.Add(*victim);
    queue.Add(*destroyer);
    queue.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(AwokenIDs(), (std::vector<int>{destroyer->GetInstanceID()}));
}

TEST_F(AwakeFromLoadQueueTest, RegistersObjectsReadOnALoadingThread)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    Object* loaded =
        Object::CreateByClassID(ClassID::Material, 100, kMemBaseObject, kCreateObjectFromNonMainThread);
    Object* other =
        Object::CreateByClassID(ClassID::Transform, 102, kMemBaseObject, kCreateObjectFromNonMainThread);
    ASSERT_NE(loaded, nullptr);
    // An object created with the non-main-thread flag has its ID but is not yet in the registry,
    // so a look-up cannot find it.
    EXPECT_EQ(Object::LookupInstanceID(100), nullptr);
    queue.Add(*loaded);
    queue.Add(*other);
    EXPECT_TRUE(queue.IsInQueue(*loaded));
    queue.RegisterObjectInstanceIDs();
    EXPECT_EQ(Object::LookupInstanceID(100), loaded);
    EXPECT_EQ(loaded->GetCachedClassID(), ClassID::Material);
    queue.PersistentManagerAwakeFromLoad(kDidLoadThreaded);
    // Mode 3 is what kDidLoadThreaded arrives as; kDidLoadFromDisk arrives as 1.
    EXPECT_EQ(AwakeLog(), (std::vector<std::pair<int, int>>{{100, 3}, {102, 3}}));

    // The manager context's view: one list awoken and cleared.
    AwakeLog().clear();
    // Waking does not empty the lists, so the material can be woken a second time here. Only
    // ClearList and Clear remove entries.
    queue.AwakeList(AwakeFromLoadQueue::kAssetsList, 1);
    EXPECT_EQ(AwokenIDs(), (std::vector<int>{100}));
    queue.ClearList(AwakeFromLoadQueue::kAssetsList);
    EXPECT_TRUE(queue.GetList(AwakeFromLoadQueue::kAssetsList).empty());
    EXPECT_EQ(queue.GetList(AwakeFromLoadQueue::kGameObjectAndComponentsList).size(), 1u);
    queue.Clear();
    EXPECT_FALSE(queue.IsInQueue(*other));
}
} // namespace
