/*
 * Checks script assets: their stored bytes and type tree, how they resolve to a managed class and
 * its method cache, and how they are found again by name or class. Classes are resolved through
 * the script manager's record, which the fixture points at the test image, so clearing the
 * record's images makes a class go missing. A script from MakeScript holds only names until an
 * after-load step resolves it, while CreateScriptAssetForClass returns one already resolved.
 * Scripts of the same class share one cache, and the registry size taken in SetUp is the baseline
 * for counting caches.
 */
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/Tests/ScriptCacheTestImage.h"
#include "Runtime/Scripting/Tests/ScriptClassesTestSupport.h"

using cachetest::CacheTestClass;
using objectmodeltest::ReadStoredForm;
using objectmodeltest::WriteStoredForm;

namespace stest
{
namespace
{
class ScriptAssetTest : public ScriptClassesTest
{
protected:
    void RegisterMoreClasses() override { cachetest::RegisterEngineClassStandIns(); }
    void SetUp() override
    {
        ScriptClassesTest::SetUp();
        // Holds the script set; not started, so the record pointed at the test image stays.
        Make<ScriptManager>();
        GameObject::CreateMessageHandlerTable();
        cachetest::PointRecordAtCacheTestImage();
        // Taken last, so that whatever set-up registers belongs to the baseline and tests can
        // compare differences such as + 1.
        m_RegistryBefore = GetScriptMethodCacheRegistrySize();
    }
    void TearDown() override
    {
        ScriptClassesTest::TearDown();
    }

    static ScriptingClassPtr Game(const char* name) { return CacheTestClass("Game", name); }

    ScriptAsset* MakeScript(const char* className, const char* nameSpace = "Game")
    {
        ScriptAsset* script = Make<ScriptAsset>();
        // The arguments are the script text, class name, namespace, assembly name and editor flag.
        // Nothing is resolved here: GetClass stays null until an after-load step runs.
        script->Init(EngineString(), className, nameSpace, "CacheTestEngine.dll", false);
        return script;
    }

    size_t m_RegistryBefore = 0;
};

TEST_F(ScriptAssetTest, StoredFieldsAlignEachStringAndNotTheFinalBool)
{
    ScriptAsset* script = Make<ScriptAsset>();
    script->SetName("Wheel");
    script->Init(EngineString("ignored text"), "A", "Go", "Abc", true);
    script->SetExecutionOrder(-3);
    script->SetPropertiesHash(0x01020304u);
    script->SetPathName("not stored");

    // A string is stored as a four-byte length, its characters without a terminator, and zeros up
    // to the next multiple of four: "Wheel" takes 4 + 5 + 3 = 12 bytes. The final bool adds a
    // single byte with no padding, which makes 45 bytes in all.
    const std::vector<uint8_t> expected = Join({
        Int(5),
        {'W', 'h', 'e', 'e', 'l', 0, 0, 0},
        Int(uint32_t(-3)),
        Int(0x01020304u),
        Int(1),
        {'A', 0, 0, 0},
        Int(2),
        {'G', 'o', 0, 0},
        Int(3),
        {'A', 'b', 'c', 0},
        {1},
    });
    EXPECT_EQ(WriteStoredForm(*script), expected);

    ScriptAsset* copy = Make<ScriptAsset>();
    EXPECT_EQ(ReadStoredForm(*copy, expected), expected.size());
    EXPECT_STREQ(copy->GetName(), "Wheel");
    EXPECT_EQ(copy->GetExecutionOrder(), -3);
    EXPECT_EQ(copy->GetPropertiesHash(), 0x01020304u);
    EXPECT_EQ(copy->GetScriptClassName(), "A");
    EXPECT_EQ(copy->GetNamespace(), "Go");
    EXPECT_EQ(copy->GetAssemblyName(), "Abc");
    EXPECT_TRUE(copy->IsEditorScript());
    // The script text and the path name were set on the source but are not part of the stored
    // form, so the copy has neither.
    EXPECT_TRUE(copy->GetScript().empty());
    EXPECT_TRUE(copy->GetPathName().empty());
}

TEST_F(ScriptAssetTest, TypeTreeIsVersionFourWithReadOnlyFields)
{
    ScriptAsset* script = Make<ScriptAsset>();
    TypeTreeNode root;
    TypeTreeBuildTransfer transfer(root, kTransferNone, script, sizeof(ScriptAsset));
    script->VirtualTransferTypeTree(transfer);
    EXPECT_EQ(root.m_Type, "ScriptAsset");
    EXPECT_EQ(root.m_Version, 4);
    struct Field
    {
        const char* name;
        const char* type;
        uint32_t flags;
        // True demands the align flag on the string's first child. False leaves the child
        // unchecked: m_Name is false here although its stored bytes are padded as well.
        bool aligned;
    };
    const Field fields[] = {
        {"m_Name", "string", kMetaHidden, false},
        {"m_ExecutionOrder", "int", kMetaReadOnly, false},
        {"m_PropertiesHash", "unsigned int", kMetaReadOnly, false},
        {"m_ClassName", "string", kMetaReadOnly, true},
        {"m_Namespace", "string", kMetaReadOnly, true},
        {"m_AssemblyName", "string", kMetaReadOnly, true},
        {"m_IsEditorScript", "bool", kMetaHidden, false},
    };
    // Equal sizes keep fields[i++] in range in the loop below, so a mismatch has to stop the test.
    ASSERT_EQ(root.m_Children.size(), std::size(fields));
    size_t i = 0;
    for (const TypeTreeNode& node : root.m_Children)
    {
        const Field& field = fields[i++];
        EXPECT_EQ(node.m_Name, field.name);
        EXPECT_EQ(node.m_Type, field.type) << field.name;
        // Masking with the expected flags lets a node carry further flags without failing.
        EXPECT_EQ(node.m_MetaFlag & field.flags, field.flags) << field.name;
        // The align flag belongs on the child node of a string, not on the field's own node.
        EXPECT_EQ(node.m_MetaFlag & kMetaAlignBytes, 0u) << field.name;
        if (field.aligned)
        {
            EXPECT_NE(node.m_Children.front().m_MetaFlag & kMetaAlignBytes, 0u) << field.name;
        }
    }
}

TEST_F(ScriptAssetTest, TruncatedDataIsReported)
{
    ScriptAsset* script = MakeScript("Car");
    std::vector<uint8_t> bytes = WriteStoredForm(*script);
    // The name is empty, so its length, the execution order and the properties hash fill bytes 0
    // to 11. The class name's length would end at 16, past the 14 bytes left, which gives the 16
    // and 14 in the expected message.
    bytes.resize(14);
    ScriptAsset* copy = Make<ScriptAsset>();
    serialize_test::CapturedLog log;
    ReadStoredForm(*copy, bytes);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0], serialize_test::CorruptionMessage("test.bytes", 16, ">", 14));
    EXPECT_TRUE(copy->GetScriptClassName().empty());
}

TEST_F(ScriptAssetTest, FullClassName)
{
    // An empty namespace adds no leading dot.
    EXPECT_EQ(MakeScript("Car", "")->GetFullClassName(), "Car");
    EXPECT_EQ(MakeScript("Car", "Game")->GetFullClassName(), "Game.Car");
    EXPECT_EQ(MakeScript("Car", "Game.Racing")->GetFullClassName(), "Game.Racing.Car");
}

TEST_F(ScriptAssetTest, WithoutACacheThereIsNoClass)
{
    ScriptAsset* script = MakeScript("Car");
    EXPECT_EQ(script->GetClass(), nullptr);
    // -1 marks a script that has not been resolved. One that was resolved without finding its
    // class reports kScriptTypeMissingScript instead.
    EXPECT_EQ(script->GetScriptType(), -1);
    EXPECT_TRUE(script->IgnoreInGarbageCollectionTraversal());
    EXPECT_EQ(script->GetScriptClassName(), "Car");
}

TEST_F(ScriptAssetTest, AfterLoadResolvesUnlessTheLoadingThreadDid)
{
    struct Case
    {
        int mode;
        bool resolves;
    };
    // Modes 2 and 3 leave the script unresolved, while 0, 1 and 4 resolve it. Each case gets a new
    // script, so no result carries over from the one before.
    for (const Case& c : {Case{1, true}, Case{3, false}, Case{4, true}, Case{0, true}, Case{2, false}})
    {
        ScriptAsset* script = MakeScript("Car");
        script->OnAfterLoad(c.mode);
        EXPECT_EQ(script->GetClass(), c.resolves ? Game("Car") : nullptr) << c.mode;
        EXPECT_EQ(script->GetScriptType(), c.resolves ? kScriptTypeBehaviour : -1) << c.mode;
    }
}

TEST_F(ScriptAssetTest, ResolvedOnTheLoadingThreadIsNotRebuiltOnTheMainThread)
{
    ScriptAsset* script = MakeScript("Car");
    std::thread loading(
        [script]
        {
            // A thread has to be attached to the runtime before it works with managed classes, and
            // detached before it ends.
            ScriptingThreadPtr thread = ScriptingThreadAttach(ScriptingGetRootDomain());
            script->OnAfterLoadThreaded();
            ScriptingThreadDetach(thread);
        });
    // Joining first ensures that the cache is complete and visible to this thread when it is read.
    loading.join();
    ScriptMethodCache* resolved = script->GetMethodCache();
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(script->GetClass(), Game("Car"));

    // Were it resolved again now, the class would be missing.
    GetScriptManagerRecord().images.clear();
    script->OnAfterLoad(3);
    // The same pointer shows that mode 3 kept the existing cache and did not build an equal one.
    EXPECT_EQ(script->GetMethodCache(), resolved);
    EXPECT_EQ(script->GetClass(), Game("Car"));

    // Mode 1 does resolve again, now against the emptied record. The script loses its class but
    // still has a cache, the one keyed "ClassNotFound", so a non-null cache does not imply a
    // class.
    script->OnAfterLoad(1);
    EXPECT_EQ(script->GetClass(), nullptr);
    EXPECT_EQ(script->GetScriptType(), kScriptTypeMissingScript);
    EXPECT_EQ(script->GetMethodCache()->keyText, "ClassNotFound");
}

TEST_F(ScriptAssetTest, RunTimeScriptForAClass)
{
    ScriptAsset* script = CreateScriptAssetForClass(Game("Car"));
    ASSERT_NE(script, nullptr);
    EXPECT_LT(script->GetInstanceID(), 0);
    EXPECT_EQ(script->GetAssemblyName(), "CacheTestEngine.dll");
    EXPECT_EQ(script->GetNamespace(), "Game");
    EXPECT_EQ(script->GetScriptClassName(), "Car");
    EXPECT_TRUE(script->GetScript().empty());
    EXPECT_FALSE(script->IsEditorScript());
    EXPECT_EQ(script->GetPropertiesHash(), 0u);
    // The class is there without any after-load call.
    EXPECT_EQ(script->GetClass(), Game("Car"));
    EXPECT_EQ(FindScriptByClassName("Car"), script);
    EXPECT_EQ(FindScriptForClass(Game("Car")), script);
    // The search compares the bare class name, so a name with its namespace finds nothing.
    EXPECT_EQ(FindScriptByClassName("Game.Car"), nullptr);
    EXPECT_EQ(FindScriptForClass(nullptr), nullptr);
    // The lookup finds existing scripts only and does not create one for a class that has none.
    EXPECT_EQ(FindScriptForClass(Game("Settings")), nullptr);
}

TEST_F(ScriptAssetTest, DestroyedScriptsLeaveTheSetAndReleaseTheirCache)
{
    ScriptAsset* first = CreateScriptAssetForClass(Game("Car"));
    ScriptAsset* second = CreateScriptAssetForClass(Game("Car"));
    EXPECT_EQ(first->GetMethodCache(), second->GetMethodCache());
    // Two scripts of one class add one cache to the registry, not two.
    EXPECT_EQ(GetScriptMethodCacheRegistrySize(), m_RegistryBefore + 1);
    // Run-time IDs count down; the set is searched in ascending ID order.
    ASSERT_LT(second->GetInstanceID(), first->GetInstanceID());
    EXPECT_EQ(FindScriptByClassName("Car"), second);

    DestroySingleObject(second);
    EXPECT_EQ(FindScriptByClassName("Car"), first);
    EXPECT_EQ(FindScriptForClass(Game("Car")), first);
    // The first script still holds the shared cache, so destroying the second must not remove it.
    EXPECT_EQ(GetScriptMethodCacheRegistrySize(), m_RegistryBefore + 1);
    DestroySingleObject(first);
    EXPECT_EQ(FindScriptByClassName("Car"), nullptr);
    EXPECT_EQ(FindScriptForClass(Game("Car")), nullptr);
    // The last holder's release drops the class's cache.
    EXPECT_EQ(GetScriptMethodCacheRegistrySize(), m_RegistryBefore);
}
} // namespace
} // namespace stest
