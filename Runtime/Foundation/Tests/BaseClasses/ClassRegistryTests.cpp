/*
 * Checks the class registry behind Object: which class IDs exist, what each one derives from,
 * which classes can be created, and in what order class callbacks run. WholeTableTest fills an
 * empty registry from kEngineClassTable and then only queries it, so its tests see the full class
 * tree. ClassRegistryTest works on the smaller set its fixture sets up and changes that set by
 * registering, creating and running passes. The callback tests write into the shared s_CallOrder
 * and s_CallCount, so each of them runs the cleanup pass and sets the count to 0 before it
 * registers its own functions.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Runtime/Foundation/Tests/BaseClasses/ObjectTestSupport.h"

using namespace objecttest;

namespace
{
// Registers every class of the engine table, bases first, without factories.
void RegisterWholeClassTable()
{
    // The lambda calls itself by name, which needs a declared type such as std::function. It
    // climbs to the root first and registers on the way back: for class 4 the bases are 2, 18 and
    // 0, so the order of registration is 0, 18, 2, 4.
    std::function<void(int)> registerWithBase = [&](int classID)
    {
        // Many rows share a base, so a class is often reached again after it was registered
        // through one of its children. This also ends the climb early.
        if (Object::GetClassInfo(classID) != nullptr)
            return;
        const ClassTableEntry* entry = FindEngineClassTableEntry(classID);
        // ASSERT_NE contains a plain return, so the lambda has to return void. It leaves only this
        // call; the outer calls and the loop below go on.
        ASSERT_NE(entry, nullptr);
        if (entry->baseClassID >= 0)
            registerWithBase(entry->baseClassID);
        // The factory is null because the tests on this registry ask for names and derivation and
        // create no objects.
        Object::RegisterClass(entry->classID, entry->baseClassID, entry->name, 8, nullptr, entry->isAbstract);
    };
    for (const ClassTableEntry& entry : kEngineClassTable)
        registerWithBase(entry.classID);
    // Comes after the loop so that the matrix is built from the complete set of classes and not
    // from a part of it.
    Object::BuildDerivationMatrix();
}

class ClassRegistryTest : public ObjectModelTest
{
};

// Derives straight from testing::Test, so it makes and drops the registry itself. Google Test
// builds a new fixture for each test, which therefore starts with a freshly filled registry.
class WholeTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectRegistry();
        RegisterWholeClassTable();
    }
    void TearDown() override { CleanupObjectRegistry(); }
};
} // namespace

TEST(ClassTable, SpotChecksAgainstTheClassList)
{
    // One expected table row. A base of -1 marks the root, which has no base class.
    struct Case
    {
        int id;
        const char* name;
        int base;
        bool isAbstract;
    };
    const Case cases[] = {
        {0, "Object", -1, true},
        {1, "GameObject", 18, false},
        {3, "LevelGameManager", 9, true},
        {4, "Transform", 2, false},
        {8, "Behaviour", 2, true},
        {9, "GameManager", 0, true},
        {19, "Physics2DSettings", 6, false},
        {27, "Texture", 130, true},
        {60, "PolygonCollider2D", 69, false},
        {69, "PolygonColliderBase2D", 53, true},
        {74, "AnimationClip", 207, false},
        {78, "TagManager", 6, false},
        {114, "ScriptBehaviour", 8, false},
        {130, "NamedObject", 18, true},
        {141, "BuildSettings", 6, false},
        {183, "Cloth", 8, true},
        {224, "RectTransform", 4, false},
        {229, "AnchoredJoint2D", 230, true},
        {235, "WheelJoint2D", 229, false},
    };
    for (const Case& c : cases)
    {
        const ClassTableEntry* entry = FindEngineClassTableEntry(c.id);
        // Stops the test here because the entry is dereferenced next. The streamed ID tells which
        // row failed, as the loop runs the same lines for each row.
        ASSERT_NE(entry, nullptr) << c.id;
        EXPECT_STREQ(entry->name, c.name) << c.id;
        EXPECT_EQ(entry->baseClassID, c.base) << c.id;
        EXPECT_EQ(entry->isAbstract, c.isAbstract) << c.id;
    }
    // 7 is a gap within the range of IDs, and 236 lies just above the highest supported ID, 235.
    // Both must give null and not a neighbouring row.
    EXPECT_EQ(FindEngineClassTableEntry(7), nullptr);
    EXPECT_EQ(FindEngineClassTableEntry(236), nullptr);

    int abstractCount = 0;
    for (const ClassTableEntry& entry : kEngineClassTable)
        abstractCount += entry.isAbstract ? 1 : 0;
    // The totals catch what the spot checks can't: a row added, dropped or switched between
    // abstract and concrete changes one of the two numbers even when no row listed above is
    // touched.
    EXPECT_EQ(kEngineClassCount, 158);
    EXPECT_EQ(abstractCount, 21);
}

// Lookups are exact and case-sensitive. An unknown name gives -1 and an unknown ID gives an empty
// string, so callers can tell a miss without an error.
TEST_F(WholeTableTest, NamesMapToIDsExactly)
{
    EXPECT_EQ(Object::StringToClassID("Transform"), 4);
    EXPECT_EQ(Object::StringToClassID(std::string("Transform")), 4);
    EXPECT_EQ(Object::StringToClassID("transform"), -1);
    EXPECT_EQ(Object::StringToClassID("NoSuchClass"), -1);
    EXPECT_EQ(Object::ClassIDToString(7), "");
    EXPECT_EQ(Object::ClassIDToString(224), "RectTransform");
    EXPECT_EQ(Object::GetBaseClassID(224), 4);
    // The root answers with its own ID, although its table row holds -1 as the base. A loop that
    // climbs with GetBaseClassID has to stop at 0 and can't wait for a negative value.
    EXPECT_EQ(Object::GetBaseClassID(0), 0);
    // The round trip also shows that no two rows share a name: a shared name could lead to only
    // one of the two IDs and would fail for the other.
    for (const ClassTableEntry& entry : kEngineClassTable)
        EXPECT_EQ(Object::StringToClassID(entry.name), entry.classID);
}

TEST_F(WholeTableTest, DerivationFollowsTheBaseChain)
{
    // A class counts as derived from itself, so 4 is in the list along with its bases 2, 18 and 0.
    for (int base : {4, 2, 18, 0})
        EXPECT_TRUE(Object::IsDerivedFromClassID(4, base)) << base;
    // GameObject (1) and Transform (4) both lead up to class 18, but a common base does not make
    // one derive from the other.
    EXPECT_FALSE(Object::IsDerivedFromClassID(4, 1));
    EXPECT_TRUE(Object::IsDerivedFromClassID(224, 4));
    EXPECT_FALSE(Object::IsDerivedFromClassID(2, 4));
    // Two steps up in each case: 235 to 229 to 230, and 60 to 69 to 53.
    EXPECT_TRUE(Object::IsDerivedFromClassID(235, 230));
    EXPECT_TRUE(Object::IsDerivedFromClassID(60, 53));
    // Every registered class derives from class 0; unregistered and out-of-range IDs from nothing.
    for (const ClassTableEntry& entry : kEngineClassTable)
        EXPECT_TRUE(Object::IsDerivedFromClassID(entry.classID, 0)) << entry.classID;
    EXPECT_FALSE(Object::IsDerivedFromClassID(7, 0));
    EXPECT_FALSE(Object::IsDerivedFromClassID(236, 0));
    EXPECT_FALSE(Object::IsDerivedFromClassID(-1, 0));
}

TEST_F(WholeTableTest, DerivedClassSetsAscend)
{
    std::vector<int> concrete;
    // The last argument leaves out abstract classes. The start class 56 is missing here and
    // present in the second list, so it is abstract itself and is otherwise part of its own
    // result.
    Object::FindAllDerivedClasses(56, concrete, true);
    EXPECT_EQ(concrete, (std::vector<int>{64, 65, 135, 136, 140, 143, 146, 154}));

    std::vector<int> all;
    Object::FindAllDerivedClasses(56, all, false);
    EXPECT_EQ(all, (std::vector<int>{56, 64, 65, 135, 136, 140, 143, 146, 154}));

    std::vector<int> globalManagers;
    Object::FindAllDerivedClasses(ClassID::GlobalGameManager, globalManagers, true);
    EXPECT_EQ(globalManagers,
              (std::vector<int>{5, 11, 13, 19, 30, 47, 55, 78, 94, 98, 116, 126, 129, 141, 147, 149, 155}));

    std::vector<int> levelManagers;
    Object::FindAllDerivedClasses(ClassID::LevelGameManager, levelManagers, false);
    EXPECT_EQ(levelManagers, (std::vector<int>{3, 29, 104, 127, 157, 196}));
}

// Registers one leaf class in an empty registry and follows the links up: 104 to 3 to 9 to 0. A
// base missing at that moment would leave a record without its link.
TEST_F(ClassRegistryTest, RegisteringADerivedClassRegistersItsBasesFirst)
{
    // The fixture has already registered the base classes, so the registry is dropped and made
    // again to get the empty start that the next check confirms.
    CleanupObjectRegistry();
    InitializeObjectRegistry();
    EXPECT_EQ(Object::GetClassInfo(ClassID::Object), nullptr);
    RenderSettingsDouble::RegisterClass();
    for (int id : {0, 9, 3, 104})
        ASSERT_NE(Object::GetClassInfo(id), nullptr) << id;
    // Each base record was in place when the derived class was added.
    EXPECT_EQ(Object::GetClassInfo(104)->base, Object::GetClassInfo(3));
    // Compares addresses: the base link must be the very record that GetClassInfo returns, not a
    // copy of it.
    EXPECT_EQ(Object::GetClassInfo(3)->base, Object::GetClassInfo(9));
    EXPECT_EQ(Object::GetClassInfo(9)->base, Object::GetClassInfo(0));
    EXPECT_EQ(Object::GetClassInfo(0)->base, nullptr);
    EXPECT_EQ(Object::GetClassInfo(0)->factory, nullptr);
    EXPECT_TRUE(Object::GetClassInfo(3)->isAbstract);
    EXPECT_EQ(Object::GetClassInfo(104)->name, "RenderSettings");
    EXPECT_EQ(Object::GetClassInfo(104)->size, int(sizeof(RenderSettingsDouble)));
}

// A second registration under a taken ID changes nothing: the name, the abstract flag and the name
// lookup all stay as the first one left them.
TEST_F(ClassRegistryTest, FirstRegistrationWins)
{
    Object::RegisterClass(ClassID::TagManager, ClassID::GameManager, "SomethingElse", 4, nullptr, true);
    const ClassInfo* info = Object::GetClassInfo(ClassID::TagManager);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->name, "TagManager");
    EXPECT_FALSE(info->isAbstract);
    // The refused name must not reach the name lookup either, or it would lead to the ID of
    // TagManager.
    EXPECT_EQ(Object::StringToClassID("SomethingElse"), -1);
}

TEST_F(ClassRegistryTest, ClassIDsOutsideTheMatrixAreRefused)
{
    ScopedLogCapture capture;
    // 236 is the first ID above the range and -3 lies below it, so both bounds are tested.
    Object::RegisterClass(236, 0, "TooHigh", 8, nullptr, false);
    Object::RegisterClass(-3, 0, "Negative", 8, nullptr, false);
    EXPECT_EQ(Object::GetClassInfo(236), nullptr);
    EXPECT_EQ(Object::StringToClassID("TooHigh"), -1);
    EXPECT_EQ(Object::StringToClassID("Negative"), -1);
    EXPECT_TRUE(HasLogEntry(
        capture, "Class 'TooHigh' has class ID 236 outside the supported range 0-235; not registered"));
    EXPECT_TRUE(HasLogEntry(
        capture, "Class 'Negative' has class ID -3 outside the supported range 0-235; not registered"));

    // Empties the capture so that the count of 1 at the end covers only the message about the
    // callbacks.
    capture.Clear();
    RegisterClassCallbacks(300, &TagManagerDouble::RegisterClass, nullptr, nullptr, nullptr);
    EXPECT_TRUE(HasLogEntry(
        capture, "ClassID: 300 is outside the supported range 0-235; its callbacks are not registered"));
    EXPECT_EQ(capture.Count(), 1u);
}

namespace
{
// Class callbacks take no arguments, so they report through these two variables. Each one appends
// a number that tells which function ran. There is room for four entries and the functions don't
// check it, so a test must reset the count first and log at most four calls.
int s_CallOrder[4];
int s_CallCount = 0;
void FirstRegister()
{
    s_CallOrder[s_CallCount++] = 1;
}
void SecondRegister()
{
    s_CallOrder[s_CallCount++] = 2;
}
void InitializeA()
{
    s_CallOrder[s_CallCount++] = 10;
}
void InitializeB()
{
    s_CallOrder[s_CallCount++] = 11;
}
} // namespace

TEST_F(ClassRegistryTest, DuplicateCallbacksAreReportedOnceAndReplaced)
{
    // Runs before the capture starts, so log output from the cleanup pass can't disturb the count
    // of messages below.
    RunClassCleanupCallbacks();
    s_CallCount = 0;
    ScopedLogCapture capture;
    RegisterClassCallbacks(200, &FirstRegister, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(200, &SecondRegister, nullptr, nullptr, nullptr);
    std::vector<ScopedLogCapture::Entry> entries = capture.Entries();
    ASSERT_EQ(entries.size(), 1u);
    // Compares the whole text, including the file name and line suffix. A change to the wording or
    // to the reported line number makes this fail.
    EXPECT_EQ(
        entries[0].text,
        "ClassID: 200 is already registered. ClassID's have to be unique\n \n(Filename:  Line: 1255)\n\n");
    EXPECT_EQ(entries[0].level, 0);

    RunClassRegisterCallbacks();
    // Exactly one call with the value 2 shows that the second registration took the place of the
    // first and that the two did not both run.
    ASSERT_EQ(s_CallCount, 1);
    EXPECT_EQ(s_CallOrder[0], 2);
}

TEST_F(ClassRegistryTest, PassesRunInAscendingClassIDOrder)
{
    RunClassCleanupCallbacks();
    s_CallCount = 0;
    // The higher ID is registered first, so a pass that followed the order of registration would
    // log 11 before 10.
    RegisterClassCallbacks(150, nullptr, &InitializeB, nullptr, nullptr);
    RegisterClassCallbacks(40, nullptr, &InitializeA, nullptr, nullptr);
    RunClassInitializeCallbacks();
    ASSERT_EQ(s_CallCount, 2);
    EXPECT_EQ(s_CallOrder[0], 10);
    EXPECT_EQ(s_CallOrder[1], 11);
    // Neither class gave a callback for this pass, so null entries must be skipped and the count
    // stays at 2.
    RunClassPostInitializeCallbacks();
    EXPECT_EQ(s_CallCount, 2);
}

TEST_F(ClassRegistryTest, CreationRefusesAbstractAndUnknownClasses)
{
    EXPECT_EQ(Create(ClassID::Object), nullptr);
    // GameManager and NamedObject do have factories, as the core list test shows, so it is the
    // abstract flag that refuses them here.
    EXPECT_EQ(Create(ClassID::GameManager), nullptr);
    EXPECT_EQ(Create(ClassID::NamedObject), nullptr);
    EXPECT_EQ(Create(ClassID::Camera), nullptr);
    EXPECT_EQ(Create(999), nullptr);
    // A refused creation must leave no entry behind in the registry.
    EXPECT_EQ(Object::GetRegisteredObjectCount(), 0);
    Object* tagManager = Create(ClassID::TagManager);
    ASSERT_NE(tagManager, nullptr);
    EXPECT_EQ(tagManager->GetCachedClassID(), ClassID::TagManager);
    EXPECT_EQ(tagManager->GetClassName(), "TagManager");
    EXPECT_TRUE(tagManager->IsDerivedFrom(ClassID::GlobalGameManager));
    // The qualified call bypasses virtual dispatch, so the version in GlobalGameManager runs even
    // if the object's own class overrides GetName.
    EXPECT_STREQ(static_cast<GlobalGameManager*>(tagManager)->GlobalGameManager::GetName(), "TagManager");
}

namespace
{
void RegisterLateClass()
{
    s_CallOrder[s_CallCount++] = 3;
}
// Extends the callback table while a pass is walking it. The new ID 210 is above the running one,
// 100, so an ascending pass has not gone by it yet.
void RegisterEarlyClassAndAddAnother()
{
    s_CallOrder[s_CallCount++] = 4;
    RegisterClassCallbacks(210, &RegisterLateClass, nullptr, nullptr, nullptr);
}
} // namespace

TEST_F(ClassRegistryTest, CallbacksAddedDuringAPassRunInThatPass)
{
    RunClassCleanupCallbacks();
    s_CallCount = 0;
    RegisterClassCallbacks(100, &RegisterEarlyClassAndAddAnother, nullptr, nullptr, nullptr);
    RunClassRegisterCallbacks();
    // Two calls, 4 and then 3. A pass that collected its callbacks before starting would miss the
    // one for 210 and log only the first.
    ASSERT_EQ(s_CallCount, 2);
    EXPECT_EQ(s_CallOrder[0], 4);
    EXPECT_EQ(s_CallOrder[1], 3);
}

TEST_F(ClassRegistryTest, CoreListRegistersTheBaseClasses)
{
    struct Case
    {
        int id;
        int base;
        bool isAbstract;
        bool hasFactory;
    };
    // The abstract flag and the factory are independent: classes 9, 3, 6 and 130 are abstract and
    // still have a factory, 18 is concrete with one, and 0 has none.
    for (Case c : {Case{0, -1, true, false}, Case{18, 0, false, true}, Case{9, 0, true, true},
                   Case{3, 9, true, true}, Case{6, 9, true, true}, Case{130, 18, true, true}})
    {
        const ClassInfo* info = Object::GetClassInfo(c.id);
        ASSERT_NE(info, nullptr) << c.id;
        // A null base link is turned into -1 so that the root can be compared in the same way as
        // the other rows.
        EXPECT_EQ(info->base != nullptr ? info->base->classID : -1, c.base) << c.id;
        EXPECT_EQ(info->isAbstract, c.isAbstract) << c.id;
        EXPECT_EQ(info->factory != nullptr, c.hasFactory) << c.id;
    }
    Object* extension = Create(ClassID::EditorExtension);
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->GetCachedClassID(), ClassID::EditorExtension);
    EXPECT_STREQ(extension->GetName(), "");
    EXPECT_EQ(Object::GetClassInfo(ClassID::NamedObject)->size, int(sizeof(NamedObject)));
}
