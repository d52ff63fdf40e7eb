/*
 * Checks the shared records that hold a script class's callable methods: how a class is
 * classified, which methods land in event slots, what is reported for the ones that do not fit,
 * and how records are found, counted and dropped. Build makes a record from the test image and
 * returns it retained, together with the log texts of its making. One events vector serves two
 * ranges of slots, the fixed script events first and the messages after them. The registry of
 * records is shared state, so tests release what they retain and compare its size with the one
 * noted in SetUp.
 */
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageHandlerTable.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Utilities/Hash.h"
#include "Runtime/Scripting/ScriptMethodCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Scripting/Tests/ScriptCacheTestImage.h"
#include "Runtime/Scripting/Tests/ScriptClassesTestSupport.h"

using cachetest::CacheTestClass;

namespace stest
{
namespace
{
class ScriptMethodCacheTest : public ScriptClassesTest
{
protected:
    void RegisterMoreClasses() override { cachetest::RegisterEngineClassStandIns(); }
    // The message table has to exist before a record is built or MessageSlot is called, because
    // both the message slots and the length of the events vector come from it. The registry size
    // is read last, so that it is a baseline and tests need not assume that the registry starts
    // empty.
    void SetUp() override
    {
        ScriptClassesTest::SetUp();
        GameObject::CreateMessageHandlerTable();
        cachetest::PointRecordAtCacheTestImage();
        m_RegistryBefore = GetScriptMethodCacheRegistrySize();
    }
    // Takes back the RPC callback and the hash function that single tests install. Without this a
    // constant hash, or a callback that still appends to a vector, would carry over into the next
    // test.
    void TearDown() override
    {
        SetScriptRPCCallback(nullptr);
        SetScriptMethodCacheHashFunctionForTests(nullptr);
        ScriptClassesTest::TearDown();
    }

    static ScriptingClassPtr Game(const char* name) { return CacheTestClass("Game", name); }
    // Message slots follow the fixed event slots, so a message with table ID 3 sits at
    // kScriptEventSlotCount + 3. The table from SetUp must exist when this is called.
    static int MessageSlot(const char* name)
    {
        return kScriptEventSlotCount + GameObject::GetMessageHandlerTable()->MessageNameToID(name);
    }

    // A retained cache and the log texts of its build.
    struct Built
    {
        // Carries one reference that the test has to give back with ReleaseScriptMethodCache;
        // Built has no destructor that would do it.
        ScriptMethodCache* cache;
        std::vector<std::string> reports;
    };
    // The capture starts before the record is made and its messages are copied out before it ends,
    // so reports covers this one call. A class that is already in the registry yields the existing
    // record, so a test that looks at reports needs earlier records of that class to be released.
    static Built Build(ScriptingClassPtr klass, Object* context = nullptr)
    {
        serialize_test::CapturedLog log;
        ScriptMethodCache* cache = RetainScriptMethodCache(CreateScriptMethodCache(klass, false, context));
        return Built{cache, log.Messages()};
    }

    // Registry size at the end of SetUp. Once a test has released its records, the size must be
    // back at this value.
    size_t m_RegistryBefore = 0;
};

// The key puts the namespace before the class name, so classes of one name in two namespaces get
// different keys, and a null class has a fixed text of its own. The stored hash must equal the
// Murmur hash over exactly key.size() bytes, without the terminating zero.
TEST_F(ScriptMethodCacheTest, KeyTextAndHash)
{
    EXPECT_EQ(ComposeScriptMethodCacheKey(Game("Car")), "CacheTestEngine:Game:Car");
    EXPECT_EQ(ComposeScriptMethodCacheKey(nullptr), "ClassNotFound");
    Built built = Build(Game("Car"));
    const std::string key = "CacheTestEngine:Game:Car";
    EXPECT_EQ(built.cache->keyHash, ComputeMurmurHash32(key.data(), key.size(), 0xd00dd00du));
    ReleaseScriptMethodCache(built.cache);
}

// A class that cannot serve as a script still gets a record: scriptType gives the reason, while
// the method map and the events vector stay empty. GetEvent must then answer with a null method
// instead of indexing the empty vector, so a caller may ask for a slot without checking the type
// first.
TEST_F(ScriptMethodCacheTest, ClassificationAndEmptyRecordsOfFailures)
{
    struct Case
    {
        ScriptingClassPtr klass;
        int scriptType;
    };
    const Case cases[] = {
        {Game("Car"), kScriptTypeBehaviour},           {Game("Settings"), kScriptTypeScriptableObject},
        {Game("AbstractScript"), kScriptTypeAbstract}, {Game("Plain"), kScriptTypeWrongBase},
        {nullptr, kScriptTypeMissingScript},
    };
    for (const Case& c : cases)
    {
        Built built = Build(c.klass);
        EXPECT_EQ(built.cache->scriptType, c.scriptType) << ComposeScriptMethodCacheKey(c.klass);
        EXPECT_TRUE(built.reports.empty());
        if (!IsValidScriptType(c.scriptType))
        {
            EXPECT_TRUE(built.cache->methods.empty());
            EXPECT_EQ(built.cache->events.size(), 0u);
            EXPECT_TRUE(built.cache->GetEvent(kUpdateSlot).IsNull());
        }
        // Released in each pass, failed records included, which is why the registry can be
        // expected at its baseline after the loop.
        ReleaseScriptMethodCache(built.cache);
    }
    EXPECT_EQ(GetScriptMethodCacheRegistrySize(), m_RegistryBefore);
}

TEST_F(ScriptMethodCacheTest, MethodsThatPassFillTheirSlotsSilently)
{
    Built built = Build(Game("Car"));
    ScriptMethodCache& cache = *built.cache;
    EXPECT_EQ(built.reports, std::vector<std::string>{});
    const MessageHandlerTable& table = *GameObject::GetMessageHandlerTable();
    // One entry for each fixed event and one for each message in the table, whether or not the
    // class fills it.
    EXPECT_EQ(cache.events.size(), size_t(kScriptEventSlotCount + table.GetMessageCount()));

    // Maps a null method to "", so that empty and filled slots go through the same text comparison
    // below.
    auto methodOf = [](ScriptingMethod method)
    { return method.IsNull() ? "" : ScriptingMethodGetName(method); };
    struct Case
    {
        int slot;
        const char* method; // "" for an empty slot
    };
    // Car's Start lands in both start slots, whereas a coroutine Start, as a later test shows,
    // takes just the coroutine slot. The message slots are computed at run time, since their IDs
    // come from the table.
    const Case cases[] = {
        {kUpdateSlot, "Update"},
        {kAwakeSlot, "Awake"},
        {kStartSlot, "Start"},
        {kStartCoroutineSlot, "Start"},
        {kGUISlot, "OnGUI"},
        {kLateUpdateSlot, ""}, // static methods are not collected
        {kRenderImageSlot, "OnRenderImage"},
        {kAudioFilterReadSlot, "OnAudioFilterRead"},
        {kSerializeNetworkViewSlot, "OnSerializeNetworkView"},
        {kDestroySlot, ""},
        {MessageSlot("OnTriggerEnter"), "OnTriggerEnter"},
        {MessageSlot("OnCollisionEnter"), "OnCollisionEnter"},
        {MessageSlot("OnApplicationPause"), "OnApplicationPause"},
        {MessageSlot("OnPlayerConnected"), "OnPlayerConnected"},
        {MessageSlot("OnLevelWasLoaded"), "OnLevelWasLoaded"},
        {MessageSlot("OnBecameVisible"), "OnBecameVisible"},
        {MessageSlot("OnTriggerExit"), ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(methodOf(cache.GetEvent(c.slot)), c.method) << c.slot;

    // The override hides the base's Update(int); the first OnGUI overload wins.
    EXPECT_EQ(ScriptingMethodGetParamCount(cache.GetEvent(kUpdateSlot)), 0);
    EXPECT_EQ(ScriptingMethodGetClass(cache.GetEvent(kUpdateSlot)), Game("Car"));
    EXPECT_EQ(ScriptingMethodGetParamCount(cache.methods.at("OnGUI")), 0);
    // An inherited method keeps the class that declares it: Awake is found through Car but belongs
    // to VehicleBase, so collecting has to walk up the parents.
    EXPECT_EQ(ScriptingMethodGetClass(cache.methods.at("Awake")), Game("VehicleBase"));
    EXPECT_EQ(cache.methods.count("LateUpdate"), 0u);
    ReleaseScriptMethodCache(built.cache);
}

// Messages by name read the record's name table; it must answer exactly as a search of the class chain
// for an instance method of that name does, for present names, hidden and overloaded ones, a static one
// and absent ones alike.
TEST_F(ScriptMethodCacheTest, TheNameTableAnswersAsTheClassSearch)
{
    Built built = Build(Game("Car"));
    const ScriptMethodCache& cache = *built.cache;
    // Near misses of Update, one character short, one too long and one in another case, next to
    // the empty name, the static LateUpdate and a message that Car does not handle.
    std::vector<std::string> names = {"", "Fly", "Updat", "UpdateX", "update", "LateUpdate", "OnTriggerExit"};
    // Adds the declared names of Car and of each parent. A hidden or overloaded method puts its
    // name in the list more than once, which does no harm because each entry is compared with the
    // search on its own.
    for (ScriptingClassPtr k = Game("Car"); k != nullptr; k = k->parent)
        for (uint32_t i = 0; i < k->methodCount; ++i)
            names.push_back(k->methods[i]->name);
    for (const std::string& name : names)
    {
        // The instance-only flag matters here: without it the search could return the static
        // LateUpdate, which the table leaves out, and the two answers would differ.
        const ScriptingMethod expected =
            FindScriptingMethodInHierarchy(Game("Car"), name.c_str(), kMethodSearchInstanceOnly);
        EXPECT_TRUE(cache.FindMethodByName(ScriptMethodName(name.c_str())) == expected) << name;
    }
    EXPECT_TRUE(cache.FindMethodByName(ScriptMethodName("LateUpdate")).IsNull());
    EXPECT_EQ(ScriptingMethodGetClass(cache.FindMethodByName(ScriptMethodName("Update"))), Game("Car"));
    ReleaseScriptMethodCache(built.cache);

    // A class that is no script has no table; the sender searches such a class itself.
    Built failed = Build(Game("Plain"));
    EXPECT_TRUE(failed.cache->namedMethods.empty());
    EXPECT_TRUE(failed.cache->FindMethodByName(ScriptMethodName("Update")).IsNull());
    ReleaseScriptMethodCache(failed.cache);
}

// Names are hashed and compared in words and pieces of four, two and one byte: every length up to three
// words, a copy in another buffer matching, a change of any single byte not.
TEST(ScriptMethodNameTest, EqualTextMatchesAndAnyChangedByteDoesNot)
{
    // The text has 31 characters, so a substr of up to 24 has the full length asked for.
    const std::string alphabet = "OnTriggerEnterWithAVeryLongName";
    // 24 bytes are three words of eight, 23 are two words plus pieces of four, two and one (16 + 4
    // + 2 + 1), and 0 leaves nothing to read. The range therefore passes through each mix of
    // pieces.
    for (size_t length = 0; length <= 24; ++length)
    {
        const std::string text = alphabet.substr(0, length);
        const std::string copy = text;
        const ScriptMethodName name(text.c_str());
        const ScriptMethodName other(copy.c_str());
        ASSERT_EQ(name.length, length);
        EXPECT_EQ(name.hash, other.hash) << length;
        EXPECT_TRUE(name.Matches(other.hash, other.length, other.text)) << length;
        for (size_t at = 0; at < length; ++at)
        {
            std::string changed = text;
            // Flipping 0x20 changes the case of a letter, 'O' (0x4F) to 'o' (0x6F), so the texts
            // differ in a single bit. As the text holds letters only, the flip cannot produce a
            // zero byte that would shorten the name.
            changed[at] = char(changed[at] ^ 0x20);
            const ScriptMethodName different(changed.c_str());
            // Passes name's own hash with the changed text, so the hashes agree and the comparison
            // of the bytes alone has to tell the two apart. The line after it checks that the real
            // hashes differ as well.
            EXPECT_FALSE(name.Matches(name.hash, different.length, different.text)) << length << " " << at;
            EXPECT_NE(name.hash, different.hash) << length << " " << at;
        }
        // A prefix of the name is another name.
        if (length > 0)
        {
            // At length 1 the shorter text is empty, so a one-letter name is also compared with
            // the empty name.
            const std::string shorter = text.substr(0, length - 1);
            EXPECT_FALSE(
                name.Matches(ScriptMethodName(shorter.c_str()).hash, uint32_t(length - 1), shorter.c_str()));
        }
    }
}

// Start and Main each have a plain and a coroutine slot, and a coroutine fills only the second. A
// null in kStartSlot therefore does not mean that the class has no Start; code that looks for one
// has to ask for both slots.
TEST_F(ScriptMethodCacheTest, CoroutineStartAndMainTakeOnlyTheirCoroutineSlots)
{
    Built built = Build(Game("CoroutineStart"));
    EXPECT_TRUE(built.reports.empty());
    EXPECT_TRUE(built.cache->GetEvent(kStartSlot).IsNull());
    EXPECT_TRUE(built.cache->GetEvent(kMainSlot).IsNull());
    EXPECT_FALSE(built.cache->GetEvent(kStartCoroutineSlot).IsNull());
    EXPECT_FALSE(built.cache->GetEvent(kMainCoroutineSlot).IsNull());
    ReleaseScriptMethodCache(built.cache);

    Built network = Build(Game("NetworkScript"));
    EXPECT_TRUE(network.reports.empty());
    EXPECT_FALSE(network.cache->GetEvent(kSerializeNetworkViewSlot).IsNull());
    ReleaseScriptMethodCache(network.cache);
}

// Each unfit method of BadCar must leave its slot null and give one report, and the reports must
// carry the instance ID of the context object passed to the build.
TEST_F(ScriptMethodCacheTest, MethodsThatFailAreReportedAndLeftOut)
{
    TextAsset* context = Make<TextAsset>();
    int reportedContext = 0;
    uint32_t reportedMode = 0;
    std::string reportedFile;
    // The callback below captures nothing, so it reaches the locals of this test through static
    // pointers, which are set anew on each run.
    static int* s_Context;
    static uint32_t* s_Mode;
    static std::string* s_File;
    s_Context = &reportedContext;
    s_Mode = &reportedMode;
    s_File = &reportedFile;
    // Each report overwrites the three values, so the checks after the build see those of the last
    // one.
    SetLogPreprocessCallback(
        [](const char*, EngineString&, EngineString&, int, EngineString& file, int&, uint32_t mode,
           int instanceID)
        {
            *s_Context = instanceID;
            *s_Mode = mode;
            *s_File = file.c_str();
        });
    Built built = Build(Game("BadCar"), context);
    // Removed straight after the build, so that later logging cannot change the noted values and
    // the callback is gone before the locals it writes to.
    SetLogPreprocessCallback(nullptr);
    EXPECT_EQ(reportedContext, context->GetInstanceID());
    EXPECT_EQ(reportedMode, 0x804u);
    EXPECT_EQ(reportedFile, "Runtime/Scripting/ScriptMethodCache");

    // The expected text takes the array's name from the class itself, so the test holds whatever
    // name the runtime gives that class.
    const std::string floatArray = ScriptingClassGetName(GetCommonScriptingClasses().floatSingleArray);
    struct Case
    {
        int slot;
        std::string report;
    };
    // Reports about fixed events name the class, those about messages do not. The cases cover a
    // wrong number of parameters, a wrong parameter type and a coroutine where none is allowed.
    const Case cases[] = {
        {kUpdateSlot, "Script error (BadCar): Update() can not take parameters."},
        {kLateUpdateSlot, "Script error (BadCar): LateUpdate() can not be a coroutine."},
        {kRenderImageSlot,
         "Script error (BadCar): OnRenderImage.\nThe function must have exactly 2 parameters.\n"
         "The function will be ignored."},
        {kNetworkInstantiateSlot,
         "Script error (BadCar): OnNetworkInstantiate.\nThe function must have exactly 1 "
         "parameters.\nThe function will be ignored."},
        {kAudioFilterReadSlot,
         "Script error(BadCar): OnAudioFilterRead.\nThe function parameters have to be of "
         "type: " +
             floatArray + " and Int32.\nThe function will be ignored."},
        {MessageSlot("OnTriggerEnter"),
         "Script error: OnTriggerEnter\nThis message parameter has to be of type: "
         "Collider\nThe message will be ignored."},
        {MessageSlot("OnApplicationQuit"), "Script error: OnApplicationQuit\nThe message may not have any "
                                           "parameters.\nThe message will be ignored."},
        {MessageSlot("OnCollisionExit"), "Script error: OnCollisionExit\nThe message must have 0 or 1 "
                                         "parameters.\nThe message will be ignored."},
        {MessageSlot("OnCollisionEnter"),
         "Script error: OnCollisionEnter\nThis message parameter has to be of "
         "type: Collision\nThe message will be ignored."},
        {MessageSlot("OnApplicationPause"),
         "Script error: OnApplicationPause\nThis message parameter has to be "
         "of type: \nThe message will be ignored."},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(built.cache->GetEvent(c.slot).IsNull()) << c.report;
        // The count must be exactly 1: 0 would mean that the method was dropped silently, 2 that
        // it was reported twice.
        EXPECT_EQ(std::count(built.reports.begin(), built.reports.end(), c.report), 1) << c.report;
    }
    // The listed texts are all different and each occurs once, so an equal total leaves no room
    // for a report that is not listed.
    EXPECT_EQ(built.reports.size(), std::size(cases));
    ReleaseScriptMethodCache(built.cache);
}

// The registry owns a reference besides those of the holders. The count therefore goes from 4 to 2
// after two releases, and the third release leaves only the registry's own, at which point the
// record must leave the registry.
TEST_F(ScriptMethodCacheTest, HoldersShareOneRecordAndTheLastReleaseDropsIt)
{
    ScriptMethodCache* asset = RetainScriptMethodCache(CreateScriptMethodCache(Game("Car"), false, nullptr));
    ScriptMethodCache* first = RetainScriptMethodCache(CreateScriptMethodCache(Game("Car"), false, nullptr));
    ScriptMethodCache* second = RetainScriptMethodCache(CreateScriptMethodCache(Game("Car"), false, nullptr));
    EXPECT_EQ(asset, first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(asset->referenceCount.load(), 4); // the registry and three holders
    EXPECT_EQ(GetScriptMethodCacheRegistrySize(), m_RegistryBefore + 1);
    ReleaseScriptMethodCache(first);
    ReleaseScriptMethodCache(second);
    EXPECT_EQ(asset->referenceCount.load(), 2);
    EXPECT_EQ(GetScriptMethodCacheRegistrySize(), m_RegistryBefore + 1);
    ReleaseScriptMethodCache(asset);
    EXPECT_EQ(GetScriptMethodCacheRegistrySize(), m_RegistryBefore);

    // A later asker builds a fresh record.
    ScriptMethodCache* again = RetainScriptMethodCache(CreateScriptMethodCache(Game("Car"), false, nullptr));
    // The fresh record starts with the registry's reference and this holder's; nothing carries
    // over from the dropped one.
    EXPECT_EQ(again->referenceCount.load(), 2);
    ReleaseScriptMethodCache(again);
}

// A null class is not refused. Its fixed key text makes such requests meet in one record with a
// null klass, which is counted and dropped like the record of a real class.
TEST_F(ScriptMethodCacheTest, TheMissingClassCacheIsShared)
{
    ScriptMethodCache* first = RetainScriptMethodCache(CreateScriptMethodCache(nullptr, false, nullptr));
    ScriptMethodCache* second = RetainScriptMethodCache(CreateScriptMethodCache(nullptr, false, nullptr));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->keyText, "ClassNotFound");
    EXPECT_EQ(first->scriptType, kScriptTypeMissingScript);
    EXPECT_EQ(first->klass, nullptr);
    ReleaseScriptMethodCache(first);
    ReleaseScriptMethodCache(second);
    EXPECT_EQ(GetScriptMethodCacheRegistrySize(), m_RegistryBefore);
}

TEST_F(ScriptMethodCacheTest, KeysWithOneHashKeepTheirOwnRecords)
{
    // Every key now hashes to 7, so only the key text can tell two classes apart. It is installed
    // before the first record is made, because a record stores the hash it was built with.
    SetScriptMethodCacheHashFunctionForTests([](const char*, size_t) { return 7u; });
    ScriptMethodCache* car = RetainScriptMethodCache(CreateScriptMethodCache(Game("Car"), false, nullptr));
    ScriptMethodCache* settings =
        RetainScriptMethodCache(CreateScriptMethodCache(Game("Settings"), false, nullptr));
    ASSERT_NE(car, settings);
    EXPECT_EQ(car->keyHash, settings->keyHash);
    EXPECT_EQ(car->klass, Game("Car"));
    EXPECT_EQ(settings->klass, Game("Settings"));
    EXPECT_EQ(settings->scriptType, kScriptTypeScriptableObject);
    // Create without Retain adds no reference, so these lookups need no release. The pointers stay
    // good because car and settings still hold their records.
    EXPECT_EQ(CreateScriptMethodCache(Game("Car"), false, nullptr), car);
    EXPECT_EQ(CreateScriptMethodCache(Game("Settings"), false, nullptr), settings);
    ReleaseScriptMethodCache(car);
    // Dropping car must take out car's own entry and leave the one with the same hash reachable.
    EXPECT_EQ(CreateScriptMethodCache(Game("Settings"), false, nullptr), settings);
    ReleaseScriptMethodCache(settings);
    EXPECT_EQ(GetScriptMethodCacheRegistrySize(), m_RegistryBefore);
}

// Both threads ask for one class at the same time, and the later one must receive the record of
// the earlier one instead of adding a second. The rounds repeat this to give different
// interleavings a chance.
TEST_F(ScriptMethodCacheTest, TwoThreadsBuildOneRecord)
{
    for (int round = 0; round < 20; ++round)
    {
        // Each thread writes its own element and both are read after the join, so the array needs
        // no lock.
        ScriptMethodCache* results[2] = {nullptr, nullptr};
        auto ask = [&results](int index)
        {
            ScriptingThreadPtr thread = ScriptingThreadAttach(ScriptingGetRootDomain());
            // Finds and retains in one call. With Retain around Create, another thread could drop
            // the last holder's reference between the two steps, and the pointer would be stale
            // before it was retained.
            results[index] = CreateRetainedScriptMethodCache(Game("Car"), false, nullptr);
            ScriptingThreadDetach(thread);
        };
        std::thread loading(ask, 0);
        ask(1);
        loading.join();
        ASSERT_EQ(results[0], results[1]);
        // The registry and the two holders; a lower count would mean that one of the retains was
        // lost.
        EXPECT_EQ(results[0]->referenceCount.load(), 3);
        ReleaseScriptMethodCache(results[0]);
        ReleaseScriptMethodCache(results[1]);
        // Asserted, since a record left over from this round would also falsify the counts of the
        // next.
        ASSERT_EQ(GetScriptMethodCacheRegistrySize(), m_RegistryBefore);
    }
}

// If the request comes first, the count rises from 2 to 3 and the release brings it back to 2. If
// the release comes first, the record is dropped and the request builds a new one, again with 2.
// The checks therefore hold for either order.
TEST_F(ScriptMethodCacheTest, ARetainRacingTheLastReleaseKeepsTheRecordAlive)
{
    for (int round = 0; round < 20; ++round)
    {
        ScriptMethodCache* held = CreateRetainedScriptMethodCache(Game("Car"), false, nullptr);
        ScriptMethodCache* taken = nullptr;
        std::thread loading(
            [&taken]
            {
                // The new thread attaches itself to the root domain before it asks for the record
                // of a managed class, and detaches before it ends.
                ScriptingThreadPtr thread = ScriptingThreadAttach(ScriptingGetRootDomain());
                taken = CreateRetainedScriptMethodCache(Game("Car"), false, nullptr);
                ScriptingThreadDetach(thread);
            });
        ReleaseScriptMethodCache(held);
        // taken is read only after the join, which makes the other thread's write visible here.
        loading.join();
        // Either the same record survived or a fresh one was built; in both cases it is live and listed.
        EXPECT_EQ(taken->klass, Game("Car"));
        EXPECT_EQ(taken->referenceCount.load(), 2);
        EXPECT_EQ(GetScriptMethodCacheRegistrySize(), m_RegistryBefore + 1);
        ReleaseScriptMethodCache(taken);
        ASSERT_EQ(GetScriptMethodCacheRegistrySize(), m_RegistryBefore);
    }
}

// Lives outside the test because the hook is a lambda without captures. It keeps its contents
// between runs, hence the clear at the start of the test.
std::vector<std::string> s_RPCNames;

TEST_F(ScriptMethodCacheTest, RPCMethodsReachTheHookInNameOrder)
{
    s_RPCNames.clear();
    SetScriptRPCCallback([](const char* name) { s_RPCNames.push_back(name); });
    // The names reach the hook while the record is being built, so a hook set after this line
    // would miss them.
    Built built = Build(Game("Car"));
    EXPECT_EQ(s_RPCNames, (std::vector<std::string>{"Beep", "Honk"}));
    ReleaseScriptMethodCache(built.cache);
}

// Types 0 to 2 are usable and have no message, and each negative type gives its own reason. The
// codes are written as numbers and not as constants, so renumbering the constants alone cannot go
// unnoticed. Type -7 prints a fixed text although a name is passed.
TEST_F(ScriptMethodCacheTest, ScriptTypeMessages)
{
    struct Case
    {
        int type;
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {0, "Car", ""},
        {1, "Car", ""},
        {2, "Car", ""},
        {-1, "Car", "The class named 'Car' is not yet initialized!"},
        {-2, "Car", "The class named 'Car' is not derived from ScriptBehaviour or ScriptableObject!"},
        {-3, "", "The class named 'Unknown' does not exist!"},
        {-4, "Game.Car", "The class named 'Game.Car' is abstract. The script class can't be abstract!"},
        {-5, "Car", "The class named 'Car' is an interface. The script can't be an interface!"},
        {-6, "Car", "The class named 'Car' is generic. Generic ScriptBehaviours are not supported!"},
        {-7, "Car", "The referenced script on this Behaviour is missing!"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetScriptTypeErrorMessage(c.type, c.name), c.text) << c.type;
        EXPECT_EQ(IsValidScriptType(c.type), c.type >= 0) << c.type;
    }
    // 3 is the first value above the usable ones, so validity is a range from 0 to 2 and not just
    // a test of the sign.
    EXPECT_FALSE(IsValidScriptType(3));
}

// The class decides the ID, not its bare name: Transform gives ClassID::Transform in the engine's
// namespace but ClassID::ScriptBehaviour in Game. Scriptable objects share the ID of script
// behaviours. The answer -1 stands for a null class as well as for one without an engine
// counterpart, such as BitStream or Plain.
TEST_F(ScriptMethodCacheTest, EngineClassIDsOfManagedClasses)
{
    struct Case
    {
        ScriptingClassPtr klass;
        int classID;
    };
    const Case cases[] = {
        {Game("Car"), ClassID::ScriptBehaviour},
        {Game("Settings"), ClassID::ScriptBehaviour},
        {Game("Transform"), ClassID::ScriptBehaviour}, // a script named like an engine class
        {CacheTestClass("KavraEngine", "Transform"), ClassID::Transform},
        {CacheTestClass("KavraEngine", "Component"), ClassID::Component},
        {CacheTestClass("KavraEngine", "BoxCollider"), ClassID::BoxCollider},
        {CacheTestClass("KavraEngine", "ScriptableObject"), ClassID::ScriptBehaviour},
        {CacheTestClass("KavraEngine", "BitStream"), -1},
        {Game("Plain"), -1},
        {nullptr, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetClassIDFromScriptingClass(c.klass), c.classID) << ComposeScriptMethodCacheKey(c.klass);
}
} // namespace
} // namespace stest
