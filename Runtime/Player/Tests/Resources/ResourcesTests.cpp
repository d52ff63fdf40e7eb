/*
 * Checks looking up built-in resources by class and name, looking up packaged ones by path, and
 * the stored form and preloading of resource dependencies. The ResourcesTest fixture registers
 * light doubles for the asset classes, creates the persistent manager and empties the shared
 * built-in registry around a test. A test that loads built-in objects first writes a small
 * serialized file, then redirects the built-in path to it and fills the registry, then asks for
 * objects. Tests of the resource manager create one directly and fill it by calls or from bytes
 * spelled out with Int and Join.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Player/Resources/BuiltinResourceRegistry.h"
#include "Runtime/Player/Resources/ResourceManager.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Player/Tests/SerializedFile/SerializedFileTestSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace serializedfile_test;
using objectmodeltest::ReadStoredForm;
using objectmodeltest::WriteStoredForm;

namespace
{
using FontDouble = ClassDouble<ClassID::Font, NamedObject>;
using TextureDouble = ClassDouble<ClassID::Texture, NamedObject>;
using Texture2DDouble = ClassDouble<ClassID::Texture2D, TextureDouble>;
using TextAssetDouble = ClassDouble<ClassID::TextAsset, NamedObject>;
using ShaderDouble = ClassDouble<ClassID::Shader, TextAssetDouble>;
using MeshDouble = ClassDouble<ClassID::Mesh, NamedObject>;

// Spells a value as four bytes, lowest first, as the stored form has it: 10102 (0x2776) becomes 76
// 27 00 00.
std::vector<uint8_t> Int(uint32_t value)
{
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

// Runs the parts together without padding, so a caller writes a string's fill bytes itself, as in
// {'b', 0, 0, 0}.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const std::vector<uint8_t>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class ResourcesTest : public RegistryTest
{
protected:
    // Base doubles come before the doubles built on them: Texture before Texture2D, TextAsset
    // before Shader.
    void RegisterMoreClasses() override
    {
        RegisterClassCallbacksOf<ResourceManager>();
        RegisterClassCallbacksOf<FontDouble>();
        RegisterClassCallbacksOf<TextureDouble>();
        RegisterClassCallbacksOf<Texture2DDouble>();
        RegisterClassCallbacksOf<TextAssetDouble>();
        RegisterClassCallbacksOf<ShaderDouble>();
        RegisterClassCallbacksOf<MeshDouble>();
    }
    void SetUp() override
    {
        RegistryTest::SetUp();
        persistent = &CreatePersistentManager();
        // The registry outlives a test, so rows left by an earlier one are dropped before this one
        // starts.
        GetBuiltinResourceRegistry().Clear();
    }
    void TearDown() override
    {
        // Undoes SetUp from the top down: registry rows, then the objects, then the persistent
        // manager they may have been loaded through, and the base fixture last.
        GetBuiltinResourceRegistry().Clear();
        DestroyAllObjects();
        ReleasePersistentManager();
        RegistryTest::TearDown();
    }

    // A built-in resource file holding objects of the given classes at the given path IDs, then the
    // registry filled over it.
    void WriteBuiltinFile(std::vector<std::pair<int, int>> pathIDAndClass)
    {
        // A file's object table is ordered by path ID.
        std::sort(pathIDAndClass.begin(), pathIDAndClass.end());
        SerializedFileWriter writer;
        std::vector<Object*> made;
        for (auto [pathID, classID] : pathIDAndClass)
        {
            made.push_back(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
            writer.AddObject(pathID, *made.back());
        }
        ASSERT_TRUE(writer.WriteToFile((folder / "default resources").c_str()));
        // The objects existed just to be written. With them gone, an object found later must have
        // been loaded from the file. DeleteUnlocked does not lock by itself, so the registry lock
        // is held for the whole loop.
        ObjectRegistryLock lock;
        for (Object* object : made)
            Object::DeleteUnlocked(object);
    }
    // Separate from WriteBuiltinFile, so a test can fill the table with no file behind it. The
    // redirect comes first, so that the built-in file's path already leads to the temporary folder
    // when the registry is filled.
    void FillRegistry()
    {
        persistent->SetPathRedirect("library/kavra default resources", folder / "default resources");
        GetBuiltinResourceRegistry().InitBuiltinResources();
    }

    TemporaryFolder folder;
    PersistentManager* persistent = nullptr;
};

TEST_F(ResourcesTest, RegistryIsSortedByNameThenClassAndReservesIDsWithoutLoading)
{
    FillRegistry();
    const std::vector<BuiltinResourceRegistry::Entry>& entries = GetBuiltinResourceRegistry().GetEntries();
    ASSERT_EQ(entries.size(), 71u);
    for (size_t i = 1; i < entries.size(); ++i)
    {
        // Names compare by byte value, so capitals sort before small letters; rows sharing a name
        // must not fall in class ID.
        const int order = std::strcmp(entries[i - 1].name, entries[i].name);
        EXPECT_TRUE(order < 0 || (order == 0 && entries[i - 1].classID <= entries[i].classID)) << i;
    }
    std::set<int> ids;
    for (const BuiltinResourceRegistry::Entry& entry : entries)
    {
        EXPECT_NE(entry.instanceID, 0);
        ids.insert(entry.instanceID);
        // The ID is reserved but no object answers to it yet, which shows that filling the table
        // loads nothing.
        EXPECT_EQ(Object::LookupInstanceID(entry.instanceID), nullptr) << entry.name;
    }
    // The set drops duplicates, so equal sizes prove that no two rows share an ID.
    EXPECT_EQ(ids.size(), entries.size());
    // The three "Arial.ttf" rows sort by class ID: Material 21, Texture2D 28, Font 128.
    const BuiltinResourceRegistry::Entry* material =
        GetBuiltinResourceRegistry().FindEntry(ClassID::Material, "Arial.ttf");
    ASSERT_NE(material, nullptr);
    // FindEntry returns a pointer into the sorted table, so the next rows of the same name are
    // reached by indexing from the first.
    EXPECT_EQ(material[1].classID, ClassID::Texture2D);
    EXPECT_EQ(material[2].classID, ClassID::Font);
    EXPECT_EQ(material[2].pathID, 10102);
    // The GUI texts' fallback material.
    const BuiltinResourceRegistry::Entry* fontMaterial =
        GetBuiltinResourceRegistry().FindEntry(ClassID::Material, "Font.mat");
    ASSERT_NE(fontMaterial, nullptr);
    EXPECT_EQ(fontMaterial->pathID, 10104);
}

TEST_F(ResourcesTest, BuiltinLookUpsNeedTheExactClassAndName)
{
    // The Font at 10202 sits where the table expects the Cube.fbx mesh, and nothing is written for
    // Quad.fbx; both feed the failure checks at the end.
    WriteBuiltinFile({{10100, ClassID::Material},
                      {10102, ClassID::Font},
                      {10103, ClassID::Texture2D},
                      {9002, ClassID::Shader},
                      {10202, ClassID::Font}});
    FillRegistry();
    BuiltinResourceRegistry& registry = GetBuiltinResourceRegistry();
    ScopedLogCapture log;
    Object* font = registry.GetResource(ClassID::Font, "Arial.ttf");
    Object* material = registry.GetResource(ClassID::Material, "Arial.ttf");
    Object* texture = registry.GetResource(ClassID::Texture2D, "Arial.ttf");
    ASSERT_NE(font, nullptr) << log.All();
    ASSERT_NE(material, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(font->GetClassID(), ClassID::Font);
    EXPECT_EQ(material->GetClassID(), ClassID::Material);
    EXPECT_EQ(texture->GetClassID(), ClassID::Texture2D);
    EXPECT_EQ(registry.GetResource(ClassID::Font, "Arial.ttf"), font); // loaded once
    // Not in the table: null, nothing said.
    EXPECT_EQ(registry.GetResource(ClassID::Shader, "Arial.ttf"), nullptr);
    // A base class does not match rows of its derived classes, names are case-sensitive, and a
    // class ID of -1 simply finds nothing.
    EXPECT_EQ(registry.GetResource(ClassID::Object, "Internal-GUITexture.shader"), nullptr);
    EXPECT_EQ(registry.GetResource(ClassID::Font, "arial.ttf"), nullptr);
    EXPECT_EQ(registry.GetResource(-1, "Arial.ttf"), nullptr);
    // Covers the successful loads above as well as the silent misses.
    EXPECT_EQ(log.Count(), 0u) << log.All();
    EXPECT_NE(registry.GetResource(ClassID::Shader, "Internal-GUITexture.shader"), nullptr);

    // In the table but the file holds another class there, or nothing.
    EXPECT_EQ(registry.GetResource(ClassID::Mesh, "Cube.fbx"), nullptr);
    EXPECT_EQ(registry.GetResource(ClassID::Mesh, "Quad.fbx"), nullptr);
    const std::vector<std::string> texts = log.Texts();
    ASSERT_EQ(texts.size(), 2u) << log.All();
    EXPECT_NE(log.All().find("The resource Cube.fbx could not be loaded from the resource file!"),
              std::string::npos);
    EXPECT_NE(log.All().find("The resource Quad.fbx could not be loaded from the resource file!"),
              std::string::npos);
}

// AddResource keeps the key as given, while the look-up lowers the path it is asked for:
// "CARS/Red" becomes "cars/red" and finds both entries of that key, in the order they were added.
TEST_F(ResourcesTest, PathLookUpsLowerCaseOnlyAsciiCapitals)
{
    ResourceManager* manager = Create<ResourceManager>();
    manager->AddResource("cars/red", PPtr<Object>::FromInstanceID(2));
    manager->AddResource("cars/red", PPtr<Object>::FromInstanceID(4));
    manager->AddResource("Cars/Blue", PPtr<Object>::FromInstanceID(6));
    manager->AddResource("\xc3\x84pfel", PPtr<Object>::FromInstanceID(8));
    struct Case
    {
        const char* path;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"cars/red", {2, 4}},
        {"CARS/Red", {2, 4}},
        {"Cars/Blue", {}}, // a key stored with capitals is never found
        {"cars/blue", {}},
        {"\xc3\x84pfel", {8}}, // bytes outside A-Z stay as they are
        {"", {}},
    };
    for (const Case& c : cases)
    {
        std::vector<int> ids;
        // The range is a begin and end pair; a path without entries gives an empty one, and ids
        // stays empty.
        for (auto [it, end] = manager->GetPathRange(c.path); it != end; ++it)
            ids.push_back(it->second.GetInstanceID());
        EXPECT_EQ(ids, c.ids) << c.path;
    }
    // Creating a manager does not make it the current one; filling its context slot does.
    EXPECT_EQ(GetResourceManagerPtr(), nullptr);
    SetManagerPtrInContext(ManagerContext::kResourceManager, manager);
    EXPECT_EQ(GetResourceManagerPtr(), manager);
}

TEST_F(ResourcesTest, StoredFormAgainstHandMadeBytesSortsTheDependencies)
{
    // A count precedes each list. A string is its length, its bytes and zeros up to a multiple of
    // four, so "a/x" takes 4 + 3 + 1 bytes. A reference is two integers, the first being the
    // instance ID. Both lists are out of order here: "b" before "a/x", and 8 before 4.
    const std::vector<uint8_t> bytes = Join({
        Int(2), // m_Container
        Int(1), {'b', 0, 0, 0},
        Int(6), Int(0), // "b" -> 6
        Int(3), {'a', '/', 'x', 0},
        Int(2), Int(0), // "a/x" -> 2
        Int(2),         // m_DependentAssets
        Int(8), Int(0),
        Int(1), Int(2),
        Int(0), // 8 needs 2
        Int(4), Int(0),
        Int(2), Int(6),
        Int(0), Int(8),
        Int(0), // 4 needs 6, 8
    });
    ResourceManager* manager = Create<ResourceManager>();
    // The read must consume exactly the 88 bytes above; a field read with the wrong size would
    // change the count.
    EXPECT_EQ(ReadStoredForm(*manager, bytes), bytes.size());
    ASSERT_EQ(manager->GetContainer().size(), 2u);
    EXPECT_EQ(manager->GetContainer().begin()->first, "a/x");
    const std::vector<ResourceManagerDependency>& dependencies = manager->GetDependentAssets();
    ASSERT_EQ(dependencies.size(), 2u);
    // The list was stored as 8, 4, so this order shows that reading sorts by instance ID.
    EXPECT_EQ(dependencies[0].m_Object.GetInstanceID(), 4);
    EXPECT_EQ(dependencies[1].m_Object.GetInstanceID(), 8);

    // Written back in the sorted order; read again it is the same.
    const std::vector<uint8_t> written = WriteStoredForm(*manager);
    ResourceManager* copy = Create<ResourceManager>();
    EXPECT_EQ(ReadStoredForm(*copy, written), written.size());
    // Compared with written rather than bytes, because sorting has moved "a/x" ahead of "b" and 4
    // ahead of 8.
    EXPECT_EQ(WriteStoredForm(*copy), written);
    EXPECT_EQ(copy->GetContainer(), manager->GetContainer());
}

TEST_F(ResourcesTest, TruncatedStoredFormIsReported)
{
    ResourceManager* manager = Create<ResourceManager>();
    // The count promises five container entries, but the data ends after the first key, 12 bytes
    // in.
    const std::vector<uint8_t> bytes = Join({Int(5), Int(1), {'b', 0, 0, 0}});
    ScopedLogCapture log;
    ReadStoredForm(*manager, bytes);
    EXPECT_NE(log.All().find("corrupt"), std::string::npos) << log.All();
    EXPECT_TRUE(manager->GetDependentAssets().empty());
}

TEST_F(ResourcesTest, DependenciesLoadOnceEvenInACycle)
{
    // Path IDs 1 and 2 of a file, each needing the other; 3 needs 1.
    WriteBuiltinFile({{1, ClassID::Mesh}, {2, ClassID::Mesh}, {3, ClassID::Mesh}});
    const std::string path = folder / "default resources";
    const int a = persistent->InstanceIDForPathAndPathID(path, 1);
    const int b = persistent->InstanceIDForPathAndPathID(path, 2);
    const int c = persistent->InstanceIDForPathAndPathID(path, 3);
    ResourceManager* manager = Create<ResourceManager>();
    manager->SetDependencies(PPtr<Object>::FromInstanceID(a), {PPtr<Object>::FromInstanceID(b)});
    manager->SetDependencies(PPtr<Object>::FromInstanceID(b), {PPtr<Object>::FromInstanceID(a)});
    manager->SetDependencies(PPtr<Object>::FromInstanceID(c), {PPtr<Object>::FromInstanceID(a)});

    // Following the links from a leads to b and back to a, so the walk must notice what it has
    // already handled or it would not end. Links run from an object to what it needs: c needs a,
    // but nothing needs c, so c stays unloaded.
    manager->PreloadDependencies(a);
    EXPECT_NE(Object::LookupInstanceID(a), nullptr);
    EXPECT_NE(Object::LookupInstanceID(b), nullptr);
    EXPECT_EQ(Object::LookupInstanceID(c), nullptr);
    // No expectation follows; the call just has to return.
    manager->PreloadDependencies(12345); // no entry: nothing
}

// Uses no fixture, as the platform code is read without an object model. The literal makes a
// changed code show up here.
TEST(RuntimePlatform, IsThisPlayersCode)
{
    EXPECT_EQ(GetRuntimePlatform(), 8);
}
} // namespace
