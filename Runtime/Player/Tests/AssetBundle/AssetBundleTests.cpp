/*
 * Checks how AssetBundle stores itself, looks up paths, loads assets, remaps references and
 * describes its type tree. The fixture registers the bundle class and a game object double, then
 * installs a persistent manager double and scripting hooks. The hooks answer from two global maps
 * keyed by instance ID, so a test decides what class an object appears to have by filling those
 * maps before it calls Load. The stored-form tests build the expected bytes by hand, which pins
 * the field order as well as the values.
 */
#include <gtest/gtest.h>

#include <map>

#include "Runtime/Foundation/Tests/BaseClasses/ObjectTestSupport.h"
#include "Runtime/Foundation/Tests/Curves/CurveTestSupport.h"
#include "Runtime/Player/AssetBundle/AssetBundle.h"

using objecttest::ObjectModelTest;
using objecttest::PersistentManagerDouble;
using namespace curvetest;

namespace
{
// Stands in for a game object: anything whose class derives from class 1.
class BundleGameObjectDouble : public EditorExtension
{
public:
    using Super = EditorExtension;
    // Taking GameObject's class ID makes a stored object of that ID, such as 300 in the component
    // test, come to life as this double.
    static constexpr int kClassID = ClassID::GameObject;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<BundleGameObjectDouble>(); }
    BundleGameObjectDouble(MemoryLabel label, ObjectCreateMode mode) : EditorExtension(label, mode) {}
};

// Managed classes are plain tags here; "Texture" derives from "Object".
int s_ObjectClassTag, s_TextureClassTag, s_CarClassTag;
// The tags give three distinct addresses. They are only compared as pointers in this file and must
// not be dereferenced, since no ScriptingClass lives there.
ScriptingClass* const kObjectClass = reinterpret_cast<ScriptingClass*>(&s_ObjectClassTag);
ScriptingClass* const kTextureClass = reinterpret_cast<ScriptingClass*>(&s_TextureClassTag);
ScriptingClass* const kCarClass = reinterpret_cast<ScriptingClass*>(&s_CarClassTag);

// Both maps are global because the hooks are plain functions without a context argument.
std::map<int, ScriptingClass*> s_WrapperClasses; // instance ID -> wrapper class
std::map<int, Object*> s_CarComponents;          // game object instance ID -> its Car component

// An object without an entry has no wrapper and matches no class, not even kObjectClass. With an
// entry of kTextureClass it matches kTextureClass and kObjectClass but not kCarClass.
bool WrapperIsOfClass(Object& object, ScriptingClass* klass)
{
    auto it = s_WrapperClasses.find(object.GetInstanceID());
    if (it == s_WrapperClasses.end())
        return false;
    return it->second == klass || klass == kObjectClass;
}

// Answers for kCarClass alone; a request for another class gives null even when the game object
// has an entry.
Object* FindComponentOfClass(Object& gameObject, ScriptingClass* klass)
{
    auto it = s_CarComponents.find(gameObject.GetInstanceID());
    return klass == kCarClass && it != s_CarComponents.end() ? it->second : nullptr;
}

const AssetBundleScriptingHooks kHooks = {WrapperIsOfClass, FindComponentOfClass};

class AssetBundleTest : public ObjectModelTest
{
protected:
    // The base fixture comes first because it prepares the object system. Both classes are
    // registered before the derivation matrix is built, so that derivation queries such as
    // IsDerivedFromClassID know them.
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        AssetBundle::RegisterClass();
        BundleGameObjectDouble::RegisterClass();
        Object::BuildDerivationMatrix();
        SetPersistentManagerInterface(&m_Files);
        SetAssetBundleScriptingHooks(&kHooks);
    }
    // s_CarComponents holds raw object pointers and both maps are keyed by IDs that several tests
    // reuse, such as 204. Clearing them keeps one test's entries from answering for the next one's
    // objects.
    void TearDown() override
    {
        SetAssetBundleScriptingHooks(nullptr);
        s_WrapperClasses.clear();
        s_CarComponents.clear();
        ObjectModelTest::TearDown();
    }

    AssetBundle* NewBundle() { return static_cast<AssetBundle*>(Create(ClassID::AssetBundle)); }

    // preloadIndex is the first entry of the bundle's preload table to load along with the asset
    // and preloadSize the number of entries. Info(1, 1, 208) therefore means asset 208 with table
    // entry 1 alone.
    static AssetInfo Info(int preloadIndex, int preloadSize, int assetID)
    {
        AssetInfo info;
        info.preloadIndex = preloadIndex;
        info.preloadSize = preloadSize;
        info.asset.SetInstanceID(assetID);
        return info;
    }

    static std::vector<uint8_t> Write(Object& object)
    {
        serialize_test::VectorCacheWriter cache(64);
        BinaryWriteTransfer transfer;
        transfer.BeginTransfer(cache, kTransferNone);
        object.VirtualTransferWrite(transfer);
        transfer.EndTransfer();
        return cache.bytes;
    }

    // Returns the position where reading ended. Comparing it with bytes.size() shows that the
    // reader consumed exactly what the writer produced.
    static uint64_t Read(Object& object, const std::vector<uint8_t>& bytes)
    {
        serialize_test::VectorCacheReader cache(bytes, 64);
        BinaryReadTransfer transfer;
        transfer.BeginTransfer(cache, 0, bytes.size(), kTransferNone);
        object.VirtualTransferRead(transfer);
        return transfer.EndTransfer();
    }

    // The fixture passes this member's address to the object system. It outlives TearDown, since
    // the test framework destroys the fixture object only afterwards.
    PersistentManagerDouble m_Files;
};

// One stored AssetInfo takes 16 bytes: index, size and a reference of two 32-bit words.
void PutInfo(std::vector<uint8_t>& bytes, int index, int size, int asset)
{
    PutU32(bytes, uint32_t(index));
    PutU32(bytes, uint32_t(size));
    PutU32(bytes, uint32_t(asset)); // file ID carries the instance ID without file-local references
    PutU32(bytes, 0);
}
} // namespace

TEST_F(AssetBundleTest, NewBundle)
{
    AssetBundle* bundle = NewBundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->m_RuntimeCompatibility, 1u);
    EXPECT_EQ(bundle->GetHideFlags(), 4);
    EXPECT_TRUE(bundle->m_Container.empty());
    EXPECT_TRUE(bundle->m_PreloadTable.empty());
    EXPECT_TRUE(bundle->IgnoreInGarbageCollectionTraversal());
    EXPECT_EQ(Object::ClassIDToString(ClassID::AssetBundle), "AssetBundle");
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID::AssetBundle, ClassID::NamedObject));
}

// The container keeps several entries under one path. Entries are written sorted by path, and
// equal paths keep their insertion order: "a" comes first although it was added second, then
// "textures/car" with 204 before 208.
TEST_F(AssetBundleTest, StoredFormByteForByte)
{
    AssetBundle* bundle = NewBundle();
    bundle->SetName("cars");
    bundle->m_PreloadTable.push_back(PPtr<Object>::FromInstanceID(200));
    bundle->m_PreloadTable.push_back(PPtr<Object>::FromInstanceID(202));
    bundle->m_Container.emplace("textures/car", Info(0, 2, 204));
    bundle->m_Container.emplace("a", Info(1, 1, 206));
    bundle->m_Container.emplace("textures/car", Info(0, 0, 208));
    bundle->m_MainAsset = Info(0, 1, 210);
    AssetBundleScriptInfo script;
    script.className = "Car";
    script.nameSpace = "";
    script.assemblyName = "Game.dll";
    script.hash = 0x01020304u;
    bundle->m_ScriptCompatibility.push_back(script);
    // A class ID of -1 shows that negative IDs survive; it is stored as 0xFFFFFFFF.
    bundle->m_ClassCompatibility.push_back(ClassCompatibilityPair{-1, 5u});
    bundle->m_RuntimeCompatibility = 7;

    std::vector<uint8_t> expected;
    PutString(expected, "cars");
    PutU32(expected, 2);
    PutU32(expected, 200), PutU32(expected, 0);
    PutU32(expected, 202), PutU32(expected, 0);
    PutU32(expected, 3);
    PutString(expected, "a");
    PutInfo(expected, 1, 1, 206);
    PutString(expected, "textures/car");
    PutInfo(expected, 0, 2, 204);
    PutString(expected, "textures/car");
    PutInfo(expected, 0, 0, 208);
    PutInfo(expected, 0, 1, 210);
    PutU32(expected, 1);
    PutString(expected, "Car");
    PutString(expected, "");
    PutString(expected, "Game.dll");
    PutU32(expected, 0x01020304u);
    PutU32(expected, 1);
    PutU32(expected, uint32_t(-1)), PutU32(expected, 5);
    PutU32(expected, 7);
    const std::vector<uint8_t> bytes = Write(*bundle);
    EXPECT_EQ(bytes, expected);

    ScopedLogCapture capture;
    AssetBundle* copy = NewBundle();
    // The copy starts with an entry of its own to prove that reading replaces the container
    // instead of adding to it: the result has 3 entries, not 4.
    copy->m_Container.emplace("stale", Info(0, 0, 2));
    EXPECT_EQ(Read(*copy, bytes), bytes.size());
    EXPECT_EQ(capture.Count(), 0u) << capture.All();
    EXPECT_EQ(copy->m_RuntimeCompatibility, 7u);
    EXPECT_STREQ(copy->GetName(), "cars");
    ASSERT_EQ(copy->m_Container.size(), 3u);
    EXPECT_EQ(copy->m_Container.count("stale"), 0u);
    // Writing the copy again also covers the fields that are not compared one by one, such as the
    // script list and the main asset.
    EXPECT_EQ(Write(*copy), bytes);
}

// A range is accepted when index and size are not negative and index + size stays within the 2
// table entries. {2, 0} is an empty range at the very end and passes, while {1, 2} would reach
// entry 3 and fails. For {0x7FFFFFFF, 2} the sum overflows a signed 32-bit int, so a check that
// simply adds the two could take it for a small value.
TEST_F(AssetBundleTest, PreloadRangesOutsideTheTableAreRefusedOnRead)
{
    struct Case
    {
        int index, size;
        bool valid;
    } cases[] = {{0, 2, true},   {2, 0, true},   {1, 2, false},
                 {-1, 1, false}, {0, -1, false}, {0x7FFFFFFF, 2, false}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes;
        PutString(bytes, "b");
        PutU32(bytes, 2);
        PutU32(bytes, 200), PutU32(bytes, 0);
        PutU32(bytes, 202), PutU32(bytes, 0);
        PutU32(bytes, 1);
        PutString(bytes, "car");
        PutInfo(bytes, c.index, c.size, 204);
        // The rest of the stored form is a blank main asset, no script entries, no class entries
        // and a runtime compatibility of 1.
        PutInfo(bytes, 0, 0, 0);
        PutU32(bytes, 0);
        PutU32(bytes, 0);
        PutU32(bytes, 1);

        ScopedLogCapture capture;
        AssetBundle* bundle = NewBundle();
        Read(*bundle, bytes);
        // Exactly one container entry is stored, so begin() is that entry.
        const AssetInfo& info = bundle->m_Container.begin()->second;
        if (c.valid)
        {
            EXPECT_EQ(capture.Count(), 0u) << capture.All();
            EXPECT_EQ(info.preloadIndex, c.index);
            EXPECT_EQ(info.preloadSize, c.size);
        }
        else
        {
            std::string message =
                "AssetBundle 'b': the preload range (index " + std::to_string(c.index) + ", size " +
                std::to_string(c.size) +
                ") of 'car' lies outside the preload table of 2 entries; the asset is loaded without it";
            EXPECT_TRUE(HasMessage(capture, message)) << capture.All();
            // A refused range becomes the empty range (0, 0), while the asset reference beside it
            // is kept, so the asset can still be loaded.
            EXPECT_EQ(info.preloadIndex, 0);
            EXPECT_EQ(info.preloadSize, 0);
        }
        EXPECT_EQ(info.asset.GetInstanceID(), 204);
        // This is the last stored field. Reading 1 here shows that refusing a range does not shift
        // the reading of what follows.
        EXPECT_EQ(bundle->m_RuntimeCompatibility, 1u);
    }
}

// GetPathRange lower-cases the path it is given but not the keys in the container. The query
// "Textures/Car" becomes "textures/car" and finds 204; the entry stored with capitals, 206, is out
// of reach. Whoever fills the container must therefore use lower-case keys.
TEST_F(AssetBundleTest, PathRangeUsesTheLowerCasedName)
{
    AssetBundle* bundle = NewBundle();
    bundle->m_Container.emplace("textures/car", Info(0, 0, 204));
    bundle->m_Container.emplace("Textures/Car", Info(0, 0, 206));
    auto range = bundle->GetPathRange("Textures/Car");
    ASSERT_EQ(std::distance(range.first, range.second), 1);
    EXPECT_EQ(range.first->second.asset.GetInstanceID(), 204);
    range = bundle->GetPathRange("textures/bus");
    // An unknown path gives an empty range, with both iterators equal, so a caller can loop over
    // it without a separate test.
    EXPECT_EQ(range.first, range.second);
}

// Traces the search through four entries of one path in insertion order. 999 is in no file and is
// passed over, 206 loads but its wrapper is a plain object, and 208 is the first Texture. Its
// range (1, 1) brings in table entry 1, which is 202, and leaves 200 alone.
TEST_F(AssetBundleTest, LoadTakesTheFirstMatchAndPreloadsItsRange)
{
    m_Files.AddFile("bundle", {{ClassID::TextAsset, 200},
                               {ClassID::TextAsset, 202},
                               {ClassID::TextAsset, 204},
                               {ClassID::TextAsset, 206},
                               {ClassID::TextAsset, 208}});
    s_WrapperClasses[206] = kObjectClass; // a plain object: not a Texture
    s_WrapperClasses[208] = kTextureClass;
    s_WrapperClasses[204] = kTextureClass;
    AssetBundle* bundle = NewBundle();
    for (int id : {200, 202})
        bundle->m_PreloadTable.push_back(PPtr<Object>::FromInstanceID(id));
    bundle->m_Container.emplace("textures/car", Info(0, 0, 999)); // fails to load: skipped
    bundle->m_Container.emplace("textures/car", Info(0, 0, 206));
    bundle->m_Container.emplace("textures/car", Info(1, 1, 208));
    bundle->m_Container.emplace("textures/car", Info(0, 2, 204));

    Object* loaded = bundle->Load("Textures/Car", kTextureClass);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetInstanceID(), 208);
    EXPECT_EQ(Object::LookupInstanceID(202) != nullptr, true); // its one preload entry
    EXPECT_EQ(Object::LookupInstanceID(200), nullptr);
    EXPECT_EQ(Object::LookupInstanceID(204), nullptr); // later entries are not looked at

    // These calls come after the lookups above because a search without a match goes on to 204,
    // which the lookups expect to be unloaded. A null class gives null even for a path that
    // exists.
    EXPECT_EQ(bundle->Load("textures/car", nullptr), nullptr);
    EXPECT_EQ(bundle->Load("textures/bus", kTextureClass), nullptr);
    EXPECT_EQ(bundle->Load("textures/car", kCarClass), nullptr);
}

// When the stored game object itself is not of the requested class, Load asks the hook for a
// component of that class and returns the component instead.
TEST_F(AssetBundleTest, LoadFindsAComponentOnAStoredGameObject)
{
    m_Files.AddFile("bundle", {{ClassID::GameObject, 300}, {ClassID::TextAsset, 302}});
    AssetBundle* bundle = NewBundle();
    bundle->m_PreloadTable.push_back(PPtr<Object>::FromInstanceID(302));
    bundle->m_Container.emplace("prefabs/car", Info(0, 1, 300));
    // A TextAsset plays the component, as the test compares just the pointer.
    Object* component = Create(ClassID::TextAsset);
    s_CarComponents[300] = component;
    s_WrapperClasses[300] = kObjectClass;

    EXPECT_EQ(bundle->Load("prefabs/car", kCarClass), component);
    // The preload range of the entry is loaded as well when the result is a component and not the
    // stored asset.
    EXPECT_NE(Object::LookupInstanceID(302), nullptr);
    // Asking for the game object's own class returns it.
    EXPECT_EQ(bundle->Load("prefabs/car", kObjectClass)->GetInstanceID(), 300);
}

// Without hooks there is no way to judge an object's class, so Load has to return null instead of
// calling through the missing table.
TEST_F(AssetBundleTest, LoadWithoutScriptingFindsNothing)
{
    SetAssetBundleScriptingHooks(nullptr);
    m_Files.AddFile("bundle", {{ClassID::TextAsset, 200}});
    AssetBundle* bundle = NewBundle();
    bundle->m_Container.emplace("a", Info(0, 0, 200));
    EXPECT_EQ(bundle->Load("a", kObjectClass), nullptr);
}

// The recorder notes each ID it is handed and returns it raised by 1000, so the test sees both the
// visiting order and the write-back. The container is visited in path order, which puts 202 of "a"
// before 204 of "b" although "b" was added first.
TEST_F(AssetBundleTest, ReferencePassVisitsPreloadContainerAndMainAsset)
{
    class Recorder : public GenerateIDFunctor
    {
    public:
        int32_t GenerateInstanceID(int32_t id, TransferMetaFlags) override
        {
            seen.push_back(id);
            return id + 1000;
        }
        std::vector<int32_t> seen;
    } recorder;
    AssetBundle* bundle = NewBundle();
    bundle->m_PreloadTable.push_back(PPtr<Object>::FromInstanceID(200));
    bundle->m_Container.emplace("b", Info(0, 1, 204));
    bundle->m_Container.emplace("a", Info(0, 1, 202));
    bundle->m_MainAsset = Info(0, 0, 206);
    RemapPPtrTransfer remap(kTransferNone, true);
    remap.SetGenerateIDFunctor(&recorder);
    bundle->VirtualTransferRemapPPtrs(remap);
    EXPECT_EQ(recorder.seen, (std::vector<int32_t>{200, 202, 204, 206}));
    // 200 became 1200: the pass stores the returned ID in the reference itself, also inside
    // container values, whose keys stay unchanged.
    EXPECT_EQ(bundle->m_PreloadTable[0].GetInstanceID(), 1200);
    EXPECT_EQ(bundle->m_Container.find("b")->second.asset.GetInstanceID(), 1204);
    EXPECT_EQ(bundle->m_MainAsset.asset.GetInstanceID(), 1206);
}

// The children must appear in the order in which the fields are stored, the same order that the
// byte-for-byte test spells out. A field added or moved in the transfer changes both tests.
TEST_F(AssetBundleTest, TypeTree)
{
    AssetBundle* bundle = NewBundle();
    TypeTreeNode root;
    TypeTreeBuildTransfer transfer(root, kTransferNone);
    bundle->VirtualTransferTypeTree(transfer);
    EXPECT_EQ(root.m_Type, "AssetBundle");
    EXPECT_EQ(root.m_Version, 3);
    const char* names[] = {"m_Name",
                           "m_PreloadTable",
                           "m_Container",
                           "m_MainAsset",
                           "m_ScriptCompatibility",
                           "m_ClassCompatibility",
                           "m_RuntimeCompatibility"};
    const char* types[] = {"string", "vector", "map", "AssetInfo", "vector", "vector", "unsigned int"};
    ASSERT_EQ(root.m_Children.size(), 7u);
    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ(Child(root, i).m_Name, names[i]);
        EXPECT_EQ(Child(root, i).m_Type, types[i]);
    }
    // "Array.data" in a path names the node that describes one element, so these lines check
    // element types and not the containers.
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_PreloadTable.Array.data")->m_Type, "PPtr<Object>");
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Container.Array.data")->m_Type, "pair");
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Container.Array.data.first")->m_Type, "string");
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Container.Array.data.second")->m_Type, "AssetInfo");
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_MainAsset.preloadIndex")->m_Type, "int");
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_MainAsset.asset")->m_Type, "PPtr<Object>");
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_ScriptCompatibility.Array.data")->m_Type,
              "AssetBundleScriptInfo");
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_ScriptCompatibility.Array.data.hash")->m_Type, "unsigned int");
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_ClassCompatibility.Array.data.first")->m_Type, "int");
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_ClassCompatibility.Array.data.second")->m_ByteSize, 4);
}
