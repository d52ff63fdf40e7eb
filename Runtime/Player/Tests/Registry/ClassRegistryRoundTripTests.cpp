// Walks the whole class registry of the core and player lists: every concrete class's stored form must
// read back into a fresh instance and write out to the same bytes, and its type tree must be rooted at
// "Base" of the class's name.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/RegisterPlayerClasses.h"
#include "Runtime/Player/Tests/Registry/EngineClassesTest.h"
#include "Runtime/Foundation/Serialize/BinaryReadTransfer.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Tools/EngineSetup/EngineSetup.h"

namespace
{
// Concrete classes that cannot round-trip standalone, with the reason. Empty while every class does.
const std::map<int, const char*> kExcludedClasses = {};

class ClassRegistryRoundTripTest : public EngineClassesTest
{
protected:
    static Object* MakeInstance(int classID, const char* name)
    {
        return enginesetup::MakeInstance(classID, name);
    }

    // Reads the whole of bytes into the object; false when it read fewer or more bytes.
    static bool ReadAll(Object& object, const ByteArray& bytes)
    {
        MemoryCacheReader cache(bytes);
        BinaryReadTransfer transfer;
        transfer.BeginTransfer(cache, 0, bytes.size(), kTransferNone);
        object.VirtualTransferRead(transfer);
        bool outOfBounds = transfer.GetCachedReader().IsOutOfBounds();
        return transfer.EndTransfer() == bytes.size() && !outOfBounds;
    }
};

TEST_F(ClassRegistryRoundTripTest, EveryConcreteClassRoundTripsItsStoredForm)
{
    std::vector<int> classIDs;
    Object::FindAllDerivedClasses(ClassID::Object, classIDs, true);
    ASSERT_FALSE(classIDs.empty());

    // Every class of both lists is in the registry.
    for (int expected :
         {ClassID::GameObject, ClassID::Transform, ClassID::Behaviour, ClassID::TagManager,
          ClassID::DelayedCallManager, ClassID::TimeManager, ClassID::InputManager, ClassID::PlayerSettings,
          ClassID::QualitySettings, ClassID::BuildSettings, ClassID::AssetBundle})
        EXPECT_TRUE(Object::IsClassRegistered(expected)) << expected;

    ScopedLogCapture capture;
    int tested = 0;
    for (int classID : classIDs)
    {
        const std::string& className = Object::ClassIDToString(classID);
        SCOPED_TRACE(className);
        if (kExcludedClasses.count(classID) != 0)
            continue;

        Object* original = MakeInstance(classID, "Original");
        Object* fresh = MakeInstance(classID, "Fresh");
        if (original == nullptr || fresh == nullptr)
        {
            ADD_FAILURE() << "cannot create " << className;
            continue;
        }

        ByteArray freshOwnForm(kMemTempAlloc);
        EXPECT_TRUE(WriteObjectToByteArray(*fresh, freshOwnForm, kTransferNone));

        ByteArray first(kMemTempAlloc);
        EXPECT_TRUE(WriteObjectToByteArray(*original, first, kTransferNone));
        EXPECT_TRUE(ReadAll(*fresh, first));
        ByteArray second(kMemTempAlloc);
        EXPECT_TRUE(WriteObjectToByteArray(*fresh, second, kTransferNone));
        EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.end()),
                  std::vector<uint8_t>(second.begin(), second.end()));

        // The fresh instance may now name the original's game object or components; its own form puts
        // its links back before clean-up.
        EXPECT_TRUE(ReadAll(*fresh, freshOwnForm));

        TypeTreeNode root;
        GenerateTypeTree(*original, root, kTransferNone);
        EXPECT_STREQ(root.m_Name.c_str(), "Base");
        EXPECT_STREQ(root.m_Type.c_str(), className.c_str());
        // Only a class without stored fields has an empty tree.
        EXPECT_EQ(root.m_Children.empty(), first.empty());
        ++tested;
    }
    EXPECT_EQ(tested + int(kExcludedClasses.size()), int(classIDs.size()));
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{});
}
} // namespace
