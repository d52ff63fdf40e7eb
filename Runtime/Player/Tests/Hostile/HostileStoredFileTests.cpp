// Crafted serialized files read through the persistent manager, then the operations that used to fail
// on them: world pose, layer mask, message dispatch and destroying every game object. Each file is
// checked in under Tests/Fixtures/Hostile.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Player/Tests/Hostile/HostileFixtures.h"
#include "Runtime/Player/Tests/Registry/EngineClassesTest.h"

using namespace hostile;

namespace
{
// Where the memory file's bytes live: one web-stream block.
constexpr size_t kBlockSize = 102400;

// Each test opens one crafted file with OpenFixture, pulls objects out of it by path ID with Load,
// and compares the repaired object graph and the captured console lines with exact expectations.
// The manager is created per test, so the path "hostile" can be reused with other bytes.
class HostileStoredFileTest : public EngineClassesTest
{
protected:
    void SetUp() override
    {
        EngineClassesTest::SetUp();
        manager = &CreatePersistentManager();
    }
    void TearDown() override
    {
        // Objects go first, while the manager that loaded them still exists. The manager follows,
        // and the base class last, in the reverse of the SetUp order.
        DestroyEveryObject();
        ReleasePersistentManager();
        EngineClassesTest::TearDown();
    }

    // Opens the checked-in file as the memory file "hostile"; it must still match its description.
    bool OpenFixture(const char* name, const Bytes& description)
    {
        // A mismatch with the description is reported, but the test goes on with the bytes on
        // disk. An unreadable file comes back empty and makes this function return false, which
        // stops the test at its ASSERT_TRUE.
        m_Bytes = ReadFixture(name);
        EXPECT_EQ(m_Bytes, description) << FixturePath(name);
        size_t length = m_Bytes.size();
        if (length == 0 || length > kBlockSize)
            return false;
        // The real length was taken before this padding and is what the open call receives, so the
        // zeros are not counted as file content. The data pointer must be taken after the resize,
        // since growing the vector can move its storage.
        m_Bytes.resize(kBlockSize, 0);
        m_Blocks[0] = m_Bytes.data();
        return manager->OpenSerializedFileFromMemory("hostile", m_Blocks, 0, length);
    }

    // Turns a path ID of the open file into an instance ID and resolves that to the object.
    // Loading one object can pull in others it refers to, so the order of Load calls affects both
    // the repairs and the order of the log lines that the tests compare.
    template <class T> T* Load(int32_t pathID)
    {
        return PPtr<T>::FromInstanceID(manager->InstanceIDForPathAndPathID("hostile", pathID)).Get();
    }

    // The console lines captured so far, without their source-position part.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const std::string& text : log.Texts())
            lines.push_back(text.substr(0, text.find('\n')));
        // When a text has no line break, find returns npos and substr keeps the whole text.
        return lines;
    }

    // Every live transform's links lead to live transforms, and a listed child names its father.
    static void ExpectLiveConsistentHierarchy()
    {
        std::vector<Object*> transforms;
        Object::FindAllDerivedObjects(ClassID::Transform, &transforms, false);
        for (Object* object : transforms)
        {
            Transform& transform = *static_cast<Transform*>(object);
            // A root counts as parent ID 0 and passes without a lookup. Otherwise the parent's ID
            // must lead back to the very same pointer.
            int parentID = transform.GetParent() != nullptr ? transform.GetParent()->GetInstanceID() : 0;
            EXPECT_TRUE(parentID == 0 || Object::LookupInstanceID(parentID) == transform.GetParent());
            for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
            {
                Transform* child = transform.GetChildPtr(i);
                // The assertion returns from this helper alone, so a caller carries on after a
                // failure here. It guards the two dereferences of child below.
                ASSERT_NE(child, nullptr);
                EXPECT_EQ(Object::LookupInstanceID(child->GetInstanceID()), child);
                EXPECT_EQ(child->GetParent(), &transform);
            }
        }
    }

    PersistentManager* manager = nullptr;
    // Tests compare the full list of captured lines, so an additional message from loading or from
    // a later call fails them, not just a missing one.
    ScopedLogCapture log;

private:
    // The block table and the block outlive the memory file.
    Bytes m_Bytes;
    // A single entry is enough because OpenFixture turns away files longer than one block.
    uint8_t* m_Blocks[1] = {nullptr};
};

// False as soon as one component is NaN or infinite.
bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST_F(HostileStoredFileTest, ComponentListedUnderTheTransformClassIsNotTakenForOne)
{
    ASSERT_TRUE(OpenFixture("component-class-mismatch.serialized", BuildComponentClassMismatchFile()));
    GameObject* gameObject = Load<GameObject>(1);
    ASSERT_NE(gameObject, nullptr);

    // The record takes the component's real class; the game object gets a real transform.
    ASSERT_EQ(gameObject->GetComponentCount(), 2);
    // One component was stored, yet the count is 2: the mislabelled record is kept under its real
    // class and a new transform is put in front of it at index 0.
    Transform* transform = gameObject->GetTransformPtr();
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->GetClassID(), ClassID::Transform);
    EXPECT_EQ(gameObject->GetComponentPtrAtIndex(0), transform);
    EXPECT_EQ(gameObject->GetComponentClassIDAtIndex(1), ClassID::Component);
    EXPECT_EQ(gameObject->GetComponentPtrAtIndex(1)->GetClassID(), ClassID::Component);
    EXPECT_EQ(gameObject->QueryComponent<Transform>(), transform);
    EXPECT_FALSE(gameObject->IsActiveInHierarchy());
    EXPECT_EQ(transform->GetPosition(), Vector3f::zero());
    // Dispatch runs over the repaired component list. The comparison below comes after it, so it
    // also shows that sending the message logged nothing.
    gameObject->SendMessage(EngineMessages::kTransformChanged, 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Component Component is listed as Transform on its game object. Fixing!",
                           "Transform component could not be found on game object. Adding one!",
                       }));

    // The search below is by the base class, so it would find a leftover plain component as well
    // as a leftover transform that was added during the load.
    DestroyEveryGameObject();
    std::vector<Object*> left;
    Object::FindAllDerivedObjects(ClassID::Component, &left, false);
    EXPECT_TRUE(left.empty());
}

TEST_F(HostileStoredFileTest, LinksThatDisagreeAreRepairedAndDestructionLeavesNoDanglingLink)
{
    ASSERT_TRUE(OpenFixture("disagreeing-links.serialized", BuildDisagreeingLinksFile()));
    // Paths 1, 3 and 5 are the game objects, 2, 4 and 6 the transforms loaded as theirs, and 7 is
    // the component claimed twice. The expected log follows this loading order; swapping the calls
    // can reorder the repairs.
    GameObject* a = Load<GameObject>(1);
    GameObject* b = Load<GameObject>(3);
    GameObject* c = Load<GameObject>(5);
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    Transform* ta = Load<Transform>(2);
    Transform* tb = Load<Transform>(4);
    Transform* tc = Load<Transform>(6);
    Component* shared = Load<Component>(7);
    ASSERT_TRUE(ta != nullptr && tb != nullptr && tc != nullptr && shared != nullptr);

    // Every game object lists only components that name it, with a transform first.
    for (GameObject* gameObject : {a, b, c})
    {
        ASSERT_NE(gameObject->GetTransformPtr(), nullptr) << gameObject->GetName();
        EXPECT_EQ(gameObject->GetComponentPtrAtIndex(0), gameObject->GetTransformPtr());
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            EXPECT_EQ(gameObject->GetComponentPtrAtIndex(i)->GetGameObjectPtr(), gameObject);
    }
    EXPECT_EQ(a->GetTransformPtr(), ta);
    EXPECT_EQ(c->GetTransformPtr(), tc);
    // B lost its transform to C's claim and got a new one; the shared component stays B's.
    EXPECT_NE(b->GetTransformPtr(), tb);
    EXPECT_EQ(shared->GetGameObjectPtr(), b);
    EXPECT_EQ(c->GetComponentIndex(shared), -1);
    // C already has a transform: the one naming C is left without a game object.
    EXPECT_EQ(tb->GetGameObjectPtr(), nullptr);
    // Losing its game object does not take a transform out of the hierarchy: the chain ta, tb, tc
    // stays linked in both directions.
    EXPECT_EQ(tb->GetParent(), ta);
    EXPECT_EQ(tc->GetParent(), tb);
    ExpectLiveConsistentHierarchy();
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Failed to load component (Transform)! Removing it!",
                           "Transform component could not be found on game object. Adding one!",
                           "Component (Transform) has a broken GameObject reference. Fixing!",
                           "Failed to load component (Component)! Removing it!",
                           "CheckConsistency: GameObject already has a Transform; Transform loses its "
                           "GameObject reference.",
                           "CheckConsistency: Transform child has another parent",
                       }));

    // The IDs are taken while the objects live. After the destruction ta and shared dangle, and a
    // lookup by ID is the way left to ask whether they are gone.
    int taID = ta->GetInstanceID();
    int sharedID = shared->GetInstanceID();
    DestroyEveryGameObject();
    std::vector<Object*> gameObjects;
    Object::FindAllDerivedObjects(ClassID::GameObject, &gameObjects, false);
    EXPECT_TRUE(gameObjects.empty());
    EXPECT_EQ(Object::LookupInstanceID(taID), nullptr);
    EXPECT_EQ(Object::LookupInstanceID(sharedID), nullptr);
    // The transform without a game object survives as a root.
    EXPECT_EQ(tb->GetParent(), nullptr);
    // tb belongs to no game object, so it outlives the sweep and can still be dereferenced. Its
    // father ta and its child tc were destroyed with their game objects, and both links to them
    // must have been cleared.
    EXPECT_EQ(tb->GetChildrenCount(), 0u);
    ExpectLiveConsistentHierarchy();
}

TEST_F(HostileStoredFileTest, ParentCyclesAreBrokenOnLoadAndWorldPoseReturns)
{
    ASSERT_TRUE(OpenFixture("parent-cycles.serialized", BuildParentCyclesFile()));
    GameObject* self = Load<GameObject>(1);
    // X has to be loaded before Y, since the transform that closes the cycle becomes the root. The
    // assertions on who is whose parent depend on this order.
    GameObject* x = Load<GameObject>(3);
    GameObject* y = Load<GameObject>(5);
    ASSERT_TRUE(self != nullptr && x != nullptr && y != nullptr);
    Transform& selfTransform = self->GetTransform();
    Transform& xTransform = x->GetTransform();
    Transform& yTransform = y->GetTransform();

    EXPECT_EQ(selfTransform.GetParent(), nullptr);
    EXPECT_EQ(selfTransform.GetChildrenCount(), 0u);
    // Loading X reached Y through X's father; Y closed the cycle and became the root.
    EXPECT_EQ(yTransform.GetParent(), nullptr);
    EXPECT_EQ(xTransform.GetParent(), &yTransform);
    ASSERT_EQ(yTransform.GetChildrenCount(), 1u);
    EXPECT_EQ(yTransform.GetChildPtr(0), &xTransform);
    EXPECT_EQ(xTransform.GetChildrenCount(), 0u);
    ExpectLiveConsistentHierarchy();

    // These queries take the ancestors into account, so a cycle left in place could keep them from
    // returning. After the repair the parent counts are 0 for self and Y and 1 for X.
    for (Transform* transform : {&selfTransform, &xTransform, &yTransform})
    {
        EXPECT_TRUE(IsFinite(transform->GetPosition()));
        Quaternionf rotation = transform->GetRotation();
        EXPECT_TRUE(std::isfinite(rotation.w));
        EXPECT_TRUE(IsFinite(transform->GetLossyScale()));
        Matrix4x4f matrix = transform->GetLocalToWorldMatrix();
        EXPECT_TRUE(std::isfinite(matrix.Get(0, 3)));
        EXPECT_LE(transform->GetParentCount(), 1);
    }
    EXPECT_EQ(xTransform.GetPosition(), Vector3f(5.0f, 0.0f, 0.0f));
    // There is one line per cycle, not per transform: the first for the transform that was its own
    // father, the second for the pair, where cutting Y's link is enough.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "CheckConsistency: Transform is its own ancestor; it becomes a root",
                           "CheckConsistency: Transform is its own ancestor; it becomes a root",
                       }));

    DestroyEveryGameObject();
    std::vector<Object*> left;
    Object::FindAllDerivedObjects(ClassID::Transform, &left, false);
    EXPECT_TRUE(left.empty());
}

TEST_F(HostileStoredFileTest, StoredLayerAbove31IsRefusedLikeSetLayer)
{
    const std::string message =
        "A game object can only be in one layer. The layer needs to be in the range [0...31]";
    ASSERT_TRUE(OpenFixture("layer-out-of-range.serialized", BuildLayerOutOfRangeFile()));
    GameObject* loaded = Load<GameObject>(1);
    ASSERT_NE(loaded, nullptr);
    // A refused layer leaves the object's current one, which is 0 for a newly loaded object. The
    // mask is 1 shifted by the layer, so layer 0 gives 1 and layer 5 below gives 32.
    EXPECT_EQ(loaded->GetLayer(), 0u);
    EXPECT_EQ(loaded->GetLayerMask(), 1u);
    EXPECT_EQ(Lines(), std::vector<std::string>{message});

    // The same object bytes over a game object of layer 5: the layer stays 5.
    log.Clear();
    GameObject& existing = *static_cast<GameObject*>(
        Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    existing.Reset();
    existing.SetLayer(5);
    Bytes stored = GameObjectBytes({}, 40, "Layered");
    ByteArray bytes(kMemTempAlloc);
    bytes.assign(stored.begin(), stored.end());
    // The read still succeeds and the stored name is taken; the refusal concerns the layer alone.
    EXPECT_TRUE(ReadObjectFromByteArray(existing, bytes, kTransferNone));
    EXPECT_STREQ(existing.GetName(), "Layered");
    EXPECT_EQ(existing.GetLayer(), 5u);
    EXPECT_EQ(existing.GetLayerMask(), 1u << 5);
    EXPECT_EQ(Lines(), std::vector<std::string>{message});
}
} // namespace
