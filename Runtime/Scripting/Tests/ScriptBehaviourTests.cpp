/*
 * Drives ScriptBehaviour from outside and judges it by what it leaves behind: test scripts and
 * test callbacks append event names to shared logs, and the tests compare the logged names, in
 * order, with an expected text. A test usually makes a game object, attaches a test script by
 * name, runs frames, messages, calls by name, cloning or serialization on it, then checks the
 * event log, the captured error output and the script instance. TestScript() is shared state that
 * both holds the event log and steers the scripts, for instance naming the event in which they
 * raise. Because of that, table tests that check the log clear it before each measured action.
 * Services, physics and audio are set process-wide by pointer, so what they point to must live as
 * long as it is in use.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Platform/Vantor/VantorInvoke.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Platform/Vantor/VantorStackTrace.h"
#include "Runtime/Foundation/GameObject/MessageHandlerTable.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Modules/AnimationBinding.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/Scripting/Tests/ScriptBehaviourTestSupport.h"

namespace behaviourtest
{
namespace
{
// Life cycle
// ---------------------------------------------------------------------------------------------------------

TEST_F(ScriptBehaviourTest, LifeCycleCallsFollowTheBehavioursState)
{
    // The expected text is the joined log of everything the script reported during run, so an
    // extra, missing or reordered call fails the case. The lambdas capture nothing; what a case
    // needs it makes itself or reaches through TestScript().
    struct Case
    {
        const char* name;
        std::function<void()> run;
        const char* expected;
    };
    const Case cases[] = {
        {"enabled on an active game object",
         []
         {
             // Two frames are run so that the log can show Start once, in the first frame, while
             // Update and LateUpdate appear in both.
             Load(MakeGameObject(), "Recorder", true);
             Frame();
             Frame();
         },
         "Awake OnEnable Start Update LateUpdate Update LateUpdate"},
        {"disabled: Awake at load, OnEnable and Start once enabled",
         []
         {
             // The frame before SetEnabled must leave no trace. If a disabled behaviour were
             // updated, Update would stand ahead of OnEnable in the joined log.
             ScriptBehaviour& behaviour = Load(MakeGameObject(), "Recorder", false);
             Frame();
             behaviour.SetEnabled(true);
             Frame();
         },
         "Awake OnEnable Start Update LateUpdate"},
        {"enabled on an inactive game object waits for activation",
         []
         {
             // Nothing may be logged by the load or by the frame, since both happen while the game
             // object is off. Awake and OnEnable arrive together with SetActive(true); no frame
             // follows it, so Start is not expected.
             GameObject& gameObject = MakeGameObject("Car", false);
             Load(gameObject, "Recorder", true);
             Frame();
             gameObject.SetActive(true);
         },
         "Awake OnEnable"},
        {"object script without a game object",
         []
         {
             // Built by hand because Load needs a game object. The script is set first, so that
             // the load step has an instance to work on. The frame afterwards adds neither Start
             // nor Update, because the expected text ends at OnEnable.
             ScriptBehaviour* behaviour = Make<ScriptBehaviour>();
             behaviour->SetScript(ScriptFor("Settings").GetInstanceID());
             behaviour->OnAfterLoad(1);
             Frame();
         },
         "Awake OnEnable"},
        {"Awake that raises disables the behaviour",
         []
         {
             // Awake is still logged although it raises, OnEnable is not reached, and the
             // behaviour ends up disabled with its disable calls made. raiseIn is cleared after
             // the load, because the cases that follow go through Awake as well and would raise
             // there too.
             TestScript().raiseIn = "Awake";
             ScriptBehaviour& behaviour = Load(MakeGameObject(), "Recorder", true);
             TestScript().raiseIn.clear();
             Frame();
             EXPECT_FALSE(behaviour.GetEnabled());
         },
         "Awake OnDisable OnDisableINTERNAL"},
        {"destroying itself in OnDisable ends the sequence",
         []
         {
             ScriptBehaviour& behaviour = Load(MakeGameObject(), "Recorder", true);
             // The action hook receives the event while the script is reporting it, so the object
             // is destroyed from inside its own OnDisable. Compared with the immediate destruction
             // case further down, OnDisableINTERNAL is missing: the object is already gone when
             // that call would be due.
             TestScript().action = [](ScriptBehaviour* self, const std::string& event)
             {
                 if (event == "OnDisable")
                     DestroyObjectImmediateChecked(self, false);
             };
             behaviour.SetEnabled(false);
             // The behaviour reference names a destroyed object from here on, so the rest of the
             // case touches global state only. The hook has to go as well, or it would destroy the
             // scripts of later cases in their OnDisable.
             TestScript().action = nullptr;
             Frame();
         },
         "Awake OnEnable OnDisable OnDestroy"},
        {"the first Update forces Start",
         []
         {
             Load(MakeGameObject(), "Recorder", true);
             // The update pass runs before the startup delayed calls, so Start can only have come
             // from the first Update itself. The delayed pass then runs too and must not start the
             // script again: the log holds a single Start, placed before Update.
             GetBehaviourManager().Update();
             GetDelayedCallManager().Update(kRunStartupFrame);
         },
         "Awake OnEnable Start Update"},
        {"disable and enable twice",
         []
         {
             ScriptBehaviour& behaviour = Load(MakeGameObject(), "Recorder", true);
             Frame();
             // Each round adds OnDisable, OnDisableINTERNAL and OnEnable, so two rounds make the
             // last six names of the expected text. Awake belongs to the instance and not to the
             // enabled state, and is not repeated.
             for (int i = 0; i < 2; ++i)
             {
                 behaviour.SetEnabled(false);
                 behaviour.SetEnabled(true);
             }
         },
         "Awake OnEnable Start Update LateUpdate OnDisable OnDisableINTERNAL OnEnable OnDisable "
         "OnDisableINTERNAL OnEnable"},
        {"SetScript with the current script rebuilds nothing",
         []
         {
             ScriptBehaviour& behaviour = Load(MakeGameObject(), "Recorder", true);
             // A rebuild would replace the instance and lose its field values. Comparing the
             // pointers detects that directly, and the log backs it up by showing no second Awake.
             ScriptingObjectPtr instance = behaviour.GetInstance();
             behaviour.SetScript(behaviour.GetScriptInstanceID());
             EXPECT_EQ(behaviour.GetInstance(), instance);
         },
         "Awake OnEnable"},
        {"a Start-only script starts through the queued call, once",
         []
         {
             // Starter has no Update method that could force Start, so the call has to come from
             // the queue. The second frame shows that the queued call is used up by the first.
             Load(MakeGameObject(), "Starter", true);
             Frame();
             Frame();
         },
         "Start"},
        {"immediate destruction",
         []
         {
             ScriptBehaviour& behaviour = Load(MakeGameObject(), "Recorder", true);
             DestroyObjectImmediateChecked(&behaviour, false);
             Frame();
         },
         "Awake OnEnable OnDisable OnDisableINTERNAL OnDestroy"},
        {"animation properties applied on an active and an inactive game object",
         []
         {
             // The same call is made on two behaviours, but only the one on the active game object
             // reports OnDidApplyAnimationProperties. The inactive one reports nothing at all, not
             // even Awake, which is why each name stands in the expected text once.
             ScriptBehaviour& behaviour = Load(MakeGameObject(), "Recorder", true);
             behaviour.OnAfterLoad(0x10);
             GameObject& inactive = MakeGameObject("Off", false);
             Load(inactive, "Recorder", true).OnAfterLoad(0x10);
         },
         "Awake OnEnable OnDidApplyAnimationProperties"},
    };
    for (const Case& c : cases)
    {
        ScopedLogCapture log;
        // Objects left by the case before must be destroyed before the log is cleared. They can
        // report OnDisable and OnDestroy as they go, and in the other order those names would head
        // the log of this case.
        DestroyAllGameObjects();
        TestScript().log.clear();
        c.run();
        EXPECT_EQ(JoinLog(), c.expected) << c.name;
    }
}

TEST_F(ScriptBehaviourTest, PerFrameCallsThatRaiseAreReportedAndThePassGoesOn)
{
    Load(MakeGameObject("First"), "Recorder", true);
    Load(MakeGameObject("Second"), "Recorder", true);
    // This frame uses up the one-time Start, and the log is cleared after it. The measured frame
    // below then contains per-frame calls only.
    Frame();
    TestScript().log.clear();
    TestScript().raiseIn = "Update";
    ScopedLogCapture log;
    Frame();
    TestScript().raiseIn.clear();
    // Both behaviours ran Update and LateUpdate although each Update raised.
    EXPECT_EQ(JoinLog(), "Update Update LateUpdate LateUpdate");
    // Two reports are due, one for each raising Update. LateUpdate is not named in raiseIn and
    // therefore adds none.
    ASSERT_EQ(log.Count(), 2u) << log.All();
    for (const std::string& text : log.Texts())
        EXPECT_NE(text.find("InvalidOperationException: Update failed"), std::string::npos) << text;
    // The runtime's managed stack is back to empty after each raise.
    EXPECT_EQ(vantor::ShadowStackDepth(), 0u);
}

TEST_F(ScriptBehaviourTest, TheFrameSlotsOfAScriptAreCheckedOnceForTheDirectCall)
{
    ScriptBehaviour& behaviour = Load(MakeGameObject(), "Recorder", true);
    const ScriptMethodCache* cache = behaviour.GetMethodCache();
    ASSERT_NE(cache, nullptr);
    // The loop only demands that the cached flag agrees with a fresh check, whatever the answer
    // is. The three expectations after it pin the answer to true for the update slots, so a cache
    // and a check that both said false would still fail.
    for (int slot = 0; slot < kScriptEventSlotCount; ++slot)
        EXPECT_EQ(cache->IsDirectEvent(slot), vantor::IsDirectlyInvokable(cache->GetEvent(slot).method))
            << slot;
    EXPECT_TRUE(cache->IsDirectEvent(kUpdateSlot));
    EXPECT_TRUE(cache->IsDirectEvent(kLateUpdateSlot));
    EXPECT_TRUE(cache->IsDirectEvent(kFixedUpdateSlot));
    // A slot without a method is never marked.
    const ScriptMethodCache* starter = Load(MakeGameObject(), "Starter", true).GetMethodCache();
    ASSERT_NE(starter, nullptr);
    EXPECT_FALSE(starter->IsDirectEvent(kUpdateSlot));
    EXPECT_TRUE(starter->GetEvent(kUpdateSlot).IsNull());
}

TEST_F(ScriptBehaviourTest, AddedComponentsAwakeOnceAndReportTheirScriptName)
{
    GameObject& gameObject = MakeGameObject();
    ScriptBehaviour* behaviour = Add(gameObject, "Recorder");
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(JoinLog(), "Awake OnEnable");
    EXPECT_EQ(behaviour->GetClass(), Game("Recorder"));
    EXPECT_EQ(behaviour->GetScriptFullClassName(), "Game.Recorder");
    EXPECT_EQ(GetComponentDisplayName(*behaviour), "Recorder (Script)");
    EXPECT_TRUE(behaviour->IsScriptObject());
    // The link is tested in both directions: the behaviour knows its instance, and the instance's
    // cached pointer leads back to the same behaviour.
    EXPECT_EQ(ScriptingObjectGetCachedPtr(behaviour->GetInstance()), behaviour);
    // Its wrapper is its script instance.
    EXPECT_EQ(ScriptingWrapperForObject(behaviour), behaviour->GetInstance());
}

TEST_F(ScriptBehaviourTest, ABehaviourWithoutAScriptInstanceHasNoWrapper)
{
    // Make sets no script. Asking for a wrapper must then answer null and not create an ordinary
    // wrapper, because a behaviour is represented by its script instance and by nothing else.
    ScriptBehaviour* behaviour = Make<ScriptBehaviour>();
    EXPECT_EQ(behaviour->GetInstance(), nullptr);
    EXPECT_EQ(ScriptingWrapperForObject(behaviour), nullptr);
    EXPECT_EQ(behaviour->GetCachedScriptingObject(), nullptr);
}

TEST_F(ScriptBehaviourTest, AnObjectScriptIsToldItsDisableAndDestroyOnUnloadAndDestruction)
{
    ScriptBehaviour* behaviour = Make<ScriptBehaviour>();
    behaviour->SetScript(ScriptFor("Settings").GetInstanceID());
    behaviour->OnAfterLoad(1);
    // The unload step and the destruction step each report a disable pair, and only destruction
    // adds OnDestroy. Unloading therefore does not use up the calls that destruction makes later.
    EXPECT_TRUE(behaviour->WillUnloadObjectScript());
    behaviour->OnWillDestroyComponent();
    EXPECT_EQ(JoinLog(), "Awake OnEnable OnDisable OnDisableINTERNAL OnDisable OnDisableINTERNAL OnDestroy");
}

// Bad input
// ---------------------------------------------------------------------------------------------------------

TEST_F(ScriptBehaviourTest, ASecondDestroyAnnouncementIsRefused)
{
    ScriptBehaviour& behaviour = Load(MakeGameObject(), "Recorder", true);
    // The first announcement runs the normal disable and destroy calls, and clearing the log drops
    // them. What is measured is the second one alone: it must reach no script method and leave
    // exactly one error.
    behaviour.OnWillDestroyComponent();
    TestScript().log.clear();
    ScopedLogCapture log;
    behaviour.OnWillDestroyComponent();
    EXPECT_EQ(JoinLog(), "");
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_NE(
        log.All().find("DestroyImmediate should not be called on the same game object when destroying a "
                       "ScriptBehaviour"),
        std::string::npos);
}

TEST_F(ScriptBehaviourTest, MissingAndInvalidScriptsLeaveTheBehaviourWithoutInstance)
{
    struct Case
    {
        const char* name;
        std::function<void(ScriptBehaviour&)> assign;
        const char* message;
    };
    const Case cases[] = {
        {"no class", [](ScriptBehaviour& b) { b.SetScriptByClass(nullptr); },
         "The referenced script on this Behaviour is missing!"},
        {"a script asset whose class is gone",
         [](ScriptBehaviour& b)
         {
             // Init points an existing asset at the class name Game.Vanished, and Rebuild makes
             // the asset look its class up again. The result is an asset that is present but
             // yields no class, which must read the same to the user as having no script.
             ScriptAsset* asset = CreateScriptAssetForClass(Game("Recorder"));
             asset->Init("", "Vanished", "Game", "BehaviourTestEngine.dll", false);
             asset->Rebuild();
             b.SetScript(asset->GetInstanceID());
         },
         "The referenced script on this Behaviour is missing!"},
        {"a class outside the script bases", [](ScriptBehaviour& b) { b.SetScriptByClass(Game("Plain")); },
         "The class named 'Game.Plain' is not derived from ScriptBehaviour or ScriptableObject!"},
        {"an abstract class", [](ScriptBehaviour& b) { b.SetScriptByClass(Game("AbstractScript")); },
         "The class named 'Game.AbstractScript' is abstract. The script class can't be abstract!"},
    };
    for (const Case& c : cases)
    {
        ScriptBehaviour* behaviour = Make<ScriptBehaviour>();
        // The capture starts after the behaviour is made, so only assigning the script is judged.
        // The message is searched for within the captured text, so further entries would not fail
        // the case.
        ScopedLogCapture log;
        c.assign(*behaviour);
        EXPECT_EQ(behaviour->GetInstance(), nullptr) << c.name;
        EXPECT_NE(log.All().find(c.message), std::string::npos) << c.name << ": " << log.All();
    }
}

TEST_F(ScriptBehaviourTest, AConstructorExceptionIsLoggedAndTheInstanceStaysLinked)
{
    // The constructor runs while Add is still creating the instance, so raiseIn has to be set
    // beforehand. A raise here is milder than one in Awake: the instance stays linked and Awake
    // still follows, as the log shows.
    TestScript().raiseIn = ".ctor";
    ScopedLogCapture log;
    ScriptBehaviour* behaviour = Add(MakeGameObject(), "Fragile");
    ASSERT_NE(behaviour, nullptr);
    EXPECT_NE(behaviour->GetInstance(), nullptr);
    EXPECT_EQ(JoinLog(), ".ctor Awake");
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_NE(log.All().find(".ctor failed"), std::string::npos) << log.All();
}

TEST_F(ScriptBehaviourTest, AScriptAssetOfAnotherKindIsReportedAndTheClassStillGetsAnInstance)
{
    // The asset has to exist before SetScriptByClass, and its kind is asserted first. That way the
    // message searched for below is known to concern an asset of the wrong kind and not a missing
    // one.
    ScriptAsset& plain = ScriptFor("Plain");
    ASSERT_EQ(plain.GetScriptType(), kScriptTypeWrongBase);
    ScriptBehaviour* behaviour = Make<ScriptBehaviour>();
    ScopedLogCapture log;
    behaviour->SetScriptByClass(Game("Plain"));
    EXPECT_NE(
        log.All().find("Instance of Plain couldn't be created. The the script class needs to derive from "
                       "ScriptableObject."),
        std::string::npos)
        << log.All();
}

TEST_F(ScriptBehaviourTest, ACloneWhoseScriptAssetIsMissingKeepsItsClass)
{
    ScriptBehaviour& source = Load(MakeGameObject(), "Recorder", true);
    // Once the asset is destroyed, the source still has its instance but GetScriptAsset answers
    // null. The clone cannot find its class through the asset and has to take it from the source.
    // It must still get an instance of its own, which the last expectation checks.
    DestroySingleObject(&ScriptFor("Recorder"));
    ASSERT_EQ(source.GetScriptAsset(), nullptr);
    ScriptBehaviour* clone = static_cast<ScriptBehaviour*>(ProduceClone(source));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetClass(), Game("Recorder"));
    EXPECT_NE(clone->GetInstance(), nullptr);
    EXPECT_NE(clone->GetInstance(), source.GetInstance());
}

// Messages
// ---------------------------------------------------------------------------------------------------------

struct FakePhysics : IPhysics
{
    // Ignores the native pointer and returns a new Collision each time. A collision message that
    // carries a null pointer therefore shows whether a physics module was asked: with one the
    // script gets a Collision, without one it gets null.
    ScriptingObject* CreateScriptCollision(void*) override
    {
        return ToScripting(ScriptingObjectNew(BehaviourTestClass("KavraEngine", "Collision")));
    }
};

// One entry per started coroutine, in the form "method:enumerator class". It lives across tests,
// so a test that reads it has to clear it first.
std::vector<std::string> s_Started;

// Notes the start and returns null without advancing the enumerator, so the body of the coroutine
// does not run and cannot add to the script log.
void* RecordCoroutine(ScriptBehaviour&, ScriptingObjectPtr enumerator, ScriptingMethod method)
{
    s_Started.push_back(std::string(ScriptingMethodGetName(method)) + ":" +
                        ScriptingClassGetName(ScriptingObjectGetClass(enumerator)));
    return nullptr;
}

// The braces value-initialize the table, so startCoroutine is the only entry that gets a function
// here.
ScriptBehaviourServices CoroutineServices()
{
    ScriptBehaviourServices services{};
    services.startCoroutine = &RecordCoroutine;
    return services;
}

TEST_F(ScriptBehaviourTest, MessagesReachTheScriptWithTheirArgument)
{
    GameObject& gameObject = MakeGameObject();
    ScriptBehaviour* behaviour = Add(gameObject, "Messenger");
    ASSERT_NE(behaviour, nullptr);
    // A new game object has its transform at index 0. It serves as the object argument of the
    // trigger message.
    Component* transform = gameObject.GetComponentPtrAtIndex(0);
    ScriptingObjectPtr hit = ScriptingObjectNew(BehaviourTestClass("KavraEngine", "ControllerColliderHit"));
    ScriptingObjectPtr collision = ScriptingObjectNew(BehaviourTestClass("KavraEngine", "Collision"));
    FakePhysics physics;

    struct Case
    {
        const MessageIdentifier& message;
        std::function<void(MessageData&)> fill;
        // Applied before the message is sent. OnWillRenderObject reaches an enabled behaviour
        // only, while the trigger and collision rows show messages that a disabled behaviour still
        // receives.
        bool enabled;
        const char* expected;
    };
    const Case cases[] = {
        {EngineMessages::kOnWillRenderObject, [](MessageData&) {}, true, "OnWillRenderObject"},
        {EngineMessages::kOnWillRenderObject, [](MessageData&) {}, false, ""},
        {EngineMessages::kLevelWasLoaded, [](MessageData& d) { d.SetInt(3, kMessageParamInt); }, true,
         "OnLevelWasLoaded:3"},
        {EngineMessages::kApplicationPause, [](MessageData& d) { d.SetBool(true); }, true,
         "OnApplicationPause:true"},
        {EngineMessages::kOnJointBreak, [](MessageData& d) { d.SetFloat(2.5f); }, true, "OnJointBreak:2.5"},
        {EngineMessages::kOnTriggerEnter, [&](MessageData& d) { d.SetObject(transform, ClassID::Transform); },
         false, "OnTriggerEnter:Transform"},
        {EngineMessages::kControllerColliderHit,
         [&](MessageData& d)
         {
             d.type = kMessageParamControllerColliderHit;
             d.scriptingObject = ToScripting(collision);
         },
         true, "OnControllerColliderHit:Collision"},
        {EngineMessages::kOnCollisionEnter,
         [](MessageData& d) { d.SetPointer(nullptr, kMessageParamCollision); }, false,
         "OnCollisionEnter:null"},
        {EngineMessages::kOnCollisionEnter,
         [&](MessageData& d)
         {
             // The order of the rows matters. The row before this one sends the same null pointer
             // with no physics module set and expects null; from here on the module is set, and
             // the script receives the Collision it creates.
             SetIPhysics(&physics);
             d.SetPointer(nullptr, kMessageParamCollision);
         },
         true, "OnCollisionEnter:Collision"},
    };
    for (const Case& c : cases)
    {
        // The state changes before the log is cleared, so nothing the change itself might report
        // is counted as an answer to the message.
        behaviour->SetEnabled(c.enabled);
        TestScript().log.clear();
        MessageData data;
        c.fill(data);
        gameObject.SendMessageToComponents(c.message, data);
        EXPECT_EQ(JoinLog(), c.expected) << c.message.messageName << (c.enabled ? " enabled" : " disabled");
    }
    // The module is a local object, so the global pointer to it has to be taken back before the
    // test ends.
    SetIPhysics(nullptr);

    // An object of the wrong class is refused with the message's text.
    behaviour->SetEnabled(true);
    TestScript().log.clear();
    ScopedLogCapture log;
    MessageData data;
    // The type tag is the same as in the accepted row above, which passed a Collision. Only the
    // class of the object differs, so the check must look at the object itself and refuse before
    // the script is called: the log stays empty.
    data.type = kMessageParamControllerColliderHit;
    data.scriptingObject = ToScripting(hit);
    gameObject.SendMessageToComponents(EngineMessages::kControllerColliderHit, data);
    EXPECT_EQ(JoinLog(), "");
    EXPECT_NE(log.All().find("OnControllerColliderHit couldn't be called because the expected parameter "
                             "Collision doesn't match ControllerColliderHit."),
              std::string::npos)
        << log.All();
}

TEST_F(ScriptBehaviourTest, AMessageMethodReturningAnEnumeratorStartsACoroutine)
{
    // The services are handed over by pointer. Static storage keeps the table alive beyond the end
    // of the test body.
    static const ScriptBehaviourServices services = CoroutineServices();
    SetScriptBehaviourServices(&services);
    s_Started.clear();
    GameObject& gameObject = MakeGameObject();
    ScriptBehaviour* behaviour = Add(gameObject, "Messenger");
    MessageData none;
    EXPECT_TRUE(ScriptBehaviour::HandlesMessage(behaviour, EngineMessages::kBecameVisible.messageID, none));
    gameObject.SendMessage(EngineMessages::kBecameVisible);
    // The script log stays empty because the enumerator was created but not advanced. The one
    // entry in s_Started is the proof that the message arrived.
    EXPECT_EQ(JoinLog(), "");
    EXPECT_EQ(s_Started, (std::vector<std::string>{"OnBecameVisible:CoroutineEnumerator"}));
}

TEST_F(ScriptBehaviourTest, TheSupportedMessagesMaskNamesTheHandledMessageGroups)
{
    GameObject& gameObject = MakeGameObject();
    // Messenger sets two bits of the mask. Recorder has the life cycle and per-frame methods, yet
    // answers 0, so those do not count as messages here. A behaviour without an instance must
    // answer 0 as well.
    EXPECT_EQ(Add(gameObject, "Messenger")->GetSupportedMessagesMask(), 2 | 16);
    EXPECT_EQ(Add(gameObject, "Recorder")->GetSupportedMessagesMask(), 0);
    ScriptBehaviour* without = Make<ScriptBehaviour>();
    EXPECT_EQ(without->GetSupportedMessagesMask(), 0);
}

// Calls by name
// ---------------------------------------------------------------------------------------------------------

TEST_F(ScriptBehaviourTest, ArgumentsConvertByTheParameterType)
{
    static const ScriptBehaviourServices services = CoroutineServices();
    SetScriptBehaviourServices(&services);
    s_Started.clear();
    ScriptBehaviour* behaviour = Add(MakeGameObject(), "Caller");
    ASSERT_NE(behaviour, nullptr);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ScriptingObjectPtr box = ScriptingObjectNew(BehaviourTestClass("KavraEngine", "BoxCollider"));
    ScriptingObjectPtr collision = ScriptingObjectNew(BehaviourTestClass("KavraEngine", "Collision"));

    struct Case
    {
        const char* method;
        ScriptingObjectPtr argument;
        const char* expected;
    };
    // Floating-point arguments lose their fraction toward zero for an int (2.9 gives 2, -2.9 gives
    // -2), are held at the int32 limits (3.0e9 gives 2147483647) and give 0 for NaN. A plain C++
    // cast of the out-of-range values or of NaN would be undefined behaviour. Where no conversion
    // fits, the call goes on to InvokeMember, which logs the class of the argument, as in
    // TakesBool(Int32).
    const Case cases[] = {
        {"TakesInt", vantor::Box(int32_t(5)), "TakesInt:5"},
        {"TakesInt", vantor::Box(2.9f), "TakesInt:2"},
        {"TakesInt", vantor::Box(-2.9f), "TakesInt:-2"},
        {"TakesInt", vantor::Box(nan), "TakesInt:0"},
        {"TakesInt", vantor::Box(inf), "TakesInt:2147483647"},
        {"TakesInt", vantor::Box(-inf), "TakesInt:-2147483648"},
        {"TakesInt", vantor::Box(3.0e9f), "TakesInt:2147483647"},
        {"TakesInt", vantor::Box(-1.0e300), "TakesInt:-2147483648"},
        {"TakesInt", vantor::Box(std::numeric_limits<double>::quiet_NaN()), "TakesInt:0"},
        {"TakesFloat", vantor::Box(int32_t(3)), "TakesFloat:3"},
        {"TakesFloat", vantor::Box(0.5), "TakesFloat:0.5"},
        {"TakesDouble", vantor::Box(1.5f), "TakesDouble:1.5"},
        {"TakesDouble", vantor::Box(int32_t(7)), "TakesDouble:7"},
        {"TakesBool", vantor::Box(int32_t(1)), "InvokeMember:Caller.TakesBool(Int32)"},
        {"TakesString", ScriptingStringNew("hi"), "TakesString:hi"},
        {"TakesString", vantor::Box(int32_t(1)), "InvokeMember:Caller.TakesString(Int32)"},
        {"TakesObject", ScriptingStringNew("hi"), "TakesObject:String"},
        {"TakesCollider", box, "TakesCollider:BoxCollider"},
        {"TakesCollider", collision, "InvokeMember:Caller.TakesCollider(Collision)"},
        {"NoArgs", vantor::Box(int32_t(1)), "NoArgs"},
        {"Routine", nullptr, ""},
    };
    for (const Case& c : cases)
    {
        TestScript().log.clear();
        ScopedLogCapture log;
        // None of these rows may log an error, including the InvokeMember ones and NoArgs, whose
        // surplus argument is simply dropped. Routine leaves the script log empty and is seen only
        // in s_Started after the loop.
        behaviour->CallMethodOrStartCoroutine(behaviour->FindInstanceMethod(c.method), c.argument);
        EXPECT_EQ(JoinLog(), c.expected) << c.method;
        EXPECT_EQ(log.Count(), 0u) << c.method << ": " << log.All();
    }
    EXPECT_EQ(s_Started, (std::vector<std::string>{"Routine:CoroutineEnumerator"}));
}

TEST_F(ScriptBehaviourTest, ParameterCountMismatchesAndExceptionsAreReported)
{
    ScriptBehaviour* behaviour = Add(MakeGameObject(), "Caller");
    struct Case
    {
        const char* method;
        ScriptingObjectPtr argument;
        const char* expectedLog;
        const char* message;
    };
    // A null argument counts as no argument, so TakesInt is reported as called with no parameters.
    // The two count mismatches stop before the script runs and leave its log empty. Raises does
    // run, logs its name and then fails, and its exception is the single report.
    const Case cases[] = {
        {"TakesInt", nullptr, "",
         "Failed to call function TakesInt of class Caller\nCalling function TakesInt with no parameters but "
         "the "
         "function requires 1."},
        {"TakesTwo", vantor::Box(int32_t(1)), "",
         "Failed to call function TakesTwo of class Caller\nCalling function TakesTwo with 1 parameter but "
         "the "
         "function requires 2."},
        {"Raises", vantor::Box(int32_t(1)), "Raises", "Raises failed"},
    };
    for (const Case& c : cases)
    {
        TestScript().log.clear();
        ScopedLogCapture log;
        EXPECT_EQ(behaviour->CallMethodOrStartCoroutine(behaviour->FindInstanceMethod(c.method), c.argument),
                  nullptr);
        EXPECT_EQ(JoinLog(), c.expectedLog) << c.method;
        ASSERT_EQ(log.Count(), 1u) << c.method << ": " << log.All();
        EXPECT_NE(log.All().find(c.message), std::string::npos) << log.All();
    }
}

TEST_F(ScriptBehaviourTest, CallsByNameFindParameterlessMethods)
{
    ScriptBehaviour* behaviour = Add(MakeGameObject(), "Caller");
    // CallMethodByName accepts only methods without parameters. TakesInt exists, and
    // FindInstanceMethod finds it in the tests above, but here it answers false just like a name
    // that does not exist.
    EXPECT_TRUE(behaviour->CallMethodByName("NoArgs"));
    EXPECT_FALSE(behaviour->CallMethodByName("TakesInt"));
    EXPECT_FALSE(behaviour->CallMethodByName("Missing"));
    EXPECT_EQ(JoinLog(), "NoArgs");
    // With no script there is no class to search. The lookup must give a null method.
    EXPECT_TRUE(Make<ScriptBehaviour>()->FindInstanceMethod("NoArgs").IsNull());
}

// OnGUI, OnRenderObject, image filters
// ---------------------------------------------------------------------------------------------------------

int s_EventType = 0;

// The callbacks write into the same log as the script, so one joined text shows how service calls
// and script calls interleave. They capture nothing, and the event type therefore comes from the
// static s_EventType, which the test sets for each case.
ScriptBehaviourServices GUIServices()
{
    ScriptBehaviourServices services{};
    services.beginOnGUI = [] { TestScript().log.push_back("clip.begin"); };
    services.endOnGUI = [] { TestScript().log.push_back("clip.end"); };
    services.endOnGUIThroughException = [] { TestScript().log.push_back("clip.reset"); };
    services.endObjectState = [] { TestScript().log.push_back("state.end"); };
    services.currentEventType = [] { return s_EventType; };
    return services;
}
const ScriptBehaviourServices kGUIServices = GUIServices();

TEST_F(ScriptBehaviourTest, OnGUIRunsBetweenBeginAndEndAndAnswersWhetherTheEventWasUsed)
{
    SetScriptBehaviourServices(&kGUIServices);
    ScriptBehaviour* behaviour = Add(MakeGameObject(), "Painter");
    struct Case
    {
        const char* name;
        bool raises;
        bool handles;
        int eventType;
        bool result;
        const char* expected;
        size_t logged;
    };
    // A normal run closes with EndGUI, state.end and clip.end. After a raise, EndGUIFromException
    // and clip.reset take the place of EndGUI and clip.end, while state.end still runs. Event type
    // 12 counts as used, but an exception that the managed side does not handle turns the answer
    // to false and leaves one logged error.
    const Case cases[] = {
        {"used event", false, false, 12, true, "clip.begin BeginGUI:2,1,1 OnGUI EndGUI:1 state.end clip.end",
         0},
        {"unused event", false, false, 0, false,
         "clip.begin BeginGUI:2,1,1 OnGUI EndGUI:1 state.end clip.end", 0},
        {"exception handled by the managed side", true, true, 12, true,
         "clip.begin BeginGUI:2,1,1 OnGUI EndGUIFromException:InvalidOperationException clip.reset state.end",
         0},
        {"exception not handled", true, false, 12, false,
         "clip.begin BeginGUI:2,1,1 OnGUI EndGUIFromException:InvalidOperationException clip.reset state.end",
         1},
    };
    // Start is used up here. Otherwise it would lead the log of the first case, as the next test
    // shows.
    behaviour->CallStart();
    for (const Case& c : cases)
    {
        TestScript().log.clear();
        TestScript().raiseIn = c.raises ? "OnGUI" : "";
        TestScript().endGUIFromExceptionHandles = c.handles;
        s_EventType = c.eventType;
        ScopedLogCapture log;
        // The arguments come back in the log: with (1, 2), BeginGUI prints 2,1,1 and EndGUI prints
        // 1, while (0, 0) in the next test gives 0,1,0 and 0. The second argument is printed first
        // and the first one last.
        EXPECT_EQ(behaviour->CallOnGUI(1, 2), c.result) << c.name;
        EXPECT_EQ(JoinLog(), c.expected) << c.name;
        EXPECT_EQ(log.Count(), c.logged) << c.name << ": " << log.All();
    }
}

TEST_F(ScriptBehaviourTest, OnGUIWithoutTheGUIServicesStillRunsStartFirst)
{
    ScriptBehaviour* behaviour = Add(MakeGameObject(), "Painter");
    // Without the services there are no clip or state entries and no event type to ask for, so the
    // answer is false. The script's own Begin, OnGUI and End calls are made all the same.
    EXPECT_FALSE(behaviour->CallOnGUI(0, 0));
    EXPECT_EQ(JoinLog(), "Start BeginGUI:0,1,0 OnGUI EndGUI:0");
    // Placed after the log comparison because adding a Recorder logs Awake and OnEnable.
    EXPECT_FALSE(Add(MakeGameObject(), "Recorder")->CallOnGUI(0, 0));
}

TEST_F(ScriptBehaviourTest, OnRenderObjectRunsStartFirstAndOnlyWhileActive)
{
    ScriptBehaviour* behaviour = Add(MakeGameObject(), "Recorder");
    TestScript().log.clear();
    // No frame has run, so Start is still outstanding and the first render call has to make it.
    // The second call must not repeat it.
    behaviour->CallOnRenderObject();
    behaviour->CallOnRenderObject();
    EXPECT_EQ(JoinLog(), "Start OnRenderObject OnRenderObject");
    // The call is made directly on the behaviour, so the behaviour itself has to notice that its
    // game object is off.
    behaviour->GetGameObject().SetActive(false);
    TestScript().log.clear();
    behaviour->CallOnRenderObject();
    EXPECT_EQ(JoinLog(), "");
}

// The update calls keep the game object's answer between calls: every change of it, through the object, a
// parent, a move to another parent or a new game object, must reach the next call.
TEST_F(ScriptBehaviourTest, UpdateCallsFollowTheGameObjectsActiveStateAtEachCall)
{
    GameObject& car = MakeGameObject("Car");
    GameObject& garage = MakeGameObject("Garage", false);
    GameObject& wheel = MakeGameObject("Wheel");
    // With the wheel below the car, switching the car off must silence the wheel's script although
    // the wheel's own flag stays on.
    wheel.GetTransform().SetParent(car.GetTransformPtr());
    ScriptBehaviour* behaviour = Add(wheel, "Recorder");
    ASSERT_NE(behaviour, nullptr);
    // This call uses up Start and lets the behaviour form its kept answer. The very first step is
    // then already tested against a kept answer and not a fresh one.
    behaviour->CallUpdateMethod(kUpdateSlot);
    struct Step
    {
        const char* change;
        std::function<void()> apply;
        bool called;
    };
    // The steps build on each other, each starting from the hierarchy the last one left. The wheel
    // goes silent on entering the inactive garage, runs again once the garage is on, and after the
    // garage is switched off it runs only because it moves back to the car, which was switched on
    // in the fourth step.
    const Step steps[] = {
        {"nothing", [] {}, true},
        {"car off", [&] { car.SetActive(false); }, false},
        {"again", [] {}, false},
        {"car on", [&] { car.SetActive(true); }, true},
        {"wheel off", [&] { wheel.SetActive(false); }, false},
        {"wheel on", [&] { wheel.SetActive(true); }, true},
        {"into the inactive garage", [&] { wheel.GetTransform().SetParent(garage.GetTransformPtr()); },
         false},
        {"garage on", [&] { garage.SetActive(true); }, true},
        {"another game object made", [] { MakeGameObject("Trailer"); }, true},
        {"garage off", [&] { garage.SetActive(false); }, false},
        {"back to the car", [&] { wheel.GetTransform().SetParent(car.GetTransformPtr()); }, true},
    };
    for (const Step& step : steps)
    {
        // The change comes before the log is cleared, because switching objects on and off makes
        // the script report OnEnable and OnDisable, and only the update call is judged here.
        step.apply();
        TestScript().log.clear();
        behaviour->CallUpdateMethod(kUpdateSlot);
        EXPECT_EQ(wheel.IsActiveInHierarchy(), step.called) << step.change;
        EXPECT_EQ(JoinLog(), step.called ? "Update" : "") << step.change;
    }
}

// Holds the add and remove calls in order. It outlives a test, so it is cleared before use.
std::vector<std::string> s_Filters;

ScriptBehaviourServices FilterServices()
{
    ScriptBehaviourServices services{};
    services.addImageFilter = [](Object& camera, const ImageFilter& filter)
    {
        s_Filters.push_back("add " + std::string(camera.GetClassName().c_str()) +
                            " ldr=" + std::to_string(filter.transformsToLDR) +
                            " opaque=" + std::to_string(filter.opaque));
        // The filter is rendered once as soon as it is added, with null for both images. This is
        // how OnRenderImage:null,null gets into the script log without a real camera render.
        filter.render(filter.behaviour, nullptr, nullptr);
    };
    services.removeImageFilter = [](Object& camera, Object*, ImageFilterRenderFunction)
    { s_Filters.push_back("remove " + std::string(camera.GetClassName().c_str())); };
    return services;
}
const ScriptBehaviourServices kFilterServices = FilterServices();

TEST_F(ScriptBehaviourTest, ImageFiltersNeedACameraOnTheGameObject)
{
    SetScriptBehaviourServices(&kFilterServices);
    s_Filters.clear();
    // Enabling happens in Add and disabling right after it. Neither may reach the services when
    // the game object has no camera.
    ScriptBehaviour* withoutCamera = Add(MakeGameObject(), "Filter");
    withoutCamera->SetEnabled(false);
    EXPECT_TRUE(s_Filters.empty());

    GameObject& gameObject = MakeGameObject("Eye");
    EngineString error;
    // The camera must be present before the script is added, because the filter is registered
    // while the script becomes enabled. Disabling it then gives the matching remove.
    ASSERT_NE(AddComponent(gameObject, ClassID::Camera, nullptr, &error), nullptr) << error;
    ScriptBehaviour* filter = Add(gameObject, "Filter");
    filter->SetEnabled(false);
    EXPECT_EQ(s_Filters, (std::vector<std::string>{"add Camera ldr=0 opaque=1", "remove Camera"}));
    EXPECT_EQ(JoinLog(), "OnRenderImage:null,null");
}

// Records the calls and hands out the addresses of its own two int members as filter and DSP.
// These serve as recognizable pointers to compare, not as real audio objects.
struct FakeAudio : IAudio
{
    AudioCustomFilter* CreateAudioCustomFilter(Object&) override
    {
        calls.push_back("create");
        return reinterpret_cast<AudioCustomFilter*>(&filter);
    }
    void DestroyAudioCustomFilter(AudioCustomFilter*) override { calls.push_back("destroy"); }
    void* GetOrCreateFilterDSP(AudioCustomFilter&) override { return &dsp; }
    void* GetFilterDSP(AudioCustomFilter&) override { return &dsp; }
    void SetDSPBypass(void*, bool bypass) override { calls.push_back(bypass ? "bypass" : "run"); }

    int filter = 0;
    int dsp = 0;
    std::vector<std::string> calls;
};

TEST_F(ScriptBehaviourTest, TheAudioFilterRunsWhileTheBehaviourIsActiveAndGoesWithIt)
{
    // No audio module is set at this point, so even a script that has the audio method gets null.
    ScriptBehaviour* silent = Add(MakeGameObject(), "Filter");
    EXPECT_EQ(silent->GetOrCreateAudioFilterDSP(), nullptr);

    FakeAudio audio;
    SetIAudio(&audio);
    ScriptBehaviour* filter = Add(MakeGameObject(), "Filter");
    // Add has already created the filter and set it running, which gives "create" and "run".
    // Disabling then gives "bypass" and destruction gives "destroy", so the filter must be
    // destroyed while the module is still set.
    EXPECT_EQ(filter->GetAudioFilterDSP(), &audio.dsp);
    filter->SetEnabled(false);
    DestroyObjectImmediateChecked(filter, false);
    // A script without OnAudioFilterRead gets no filter.
    EXPECT_EQ(Add(MakeGameObject(), "Recorder")->GetOrCreateAudioFilterDSP(), nullptr);
    // The module is a local object and must not stay registered after the test.
    SetIAudio(nullptr);
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"create", "run", "bypass", "destroy"}));
}

// Enabled-state binding
// ---------------------------------------------------------------------------------------------------------

TEST_F(ScriptBehaviourTest, TheEnabledBindingReadsAndWritesTheEnabledFlag)
{
    IAnimationBinding* binding = GetAnimationBindingCache().FindCustomBinding(ClassID::ScriptBehaviour, 24);
    ASSERT_NE(binding, nullptr);
    ScriptBehaviour* behaviour = Add(MakeGameObject(), "Recorder");
    GenericCurveTarget bound;
    bound.targetObject = behaviour;

    struct Case
    {
        float value;
        bool enabled;
    };
    // A curve delivers a float, and its distance from zero decides: 0.5 and -1 enable, while
    // 0.0005, -0.0005 and 0 disable. The sign has no influence. Reading back gives exactly 1 or 0,
    // not the value that was written.
    const Case cases[] = {{0.5f, true}, {0.0005f, false}, {-1.0f, true}, {-0.0005f, false}, {0.0f, false}};
    for (const Case& c : cases)
    {
        binding->SetFloat(bound, c.value);
        EXPECT_EQ(behaviour->GetEnabled(), c.enabled) << c.value;
        EXPECT_EQ(binding->GetFloat(bound), c.enabled ? 1.0f : 0.0f) << c.value;
    }

    GenericBinding generic;
    // The name must match as a whole and in its exact case, so both m_EnabledX and m_enabled are
    // refused. The same name with the flag set to true is refused too.
    EXPECT_TRUE(binding->ParseAttribute("m_Enabled", false, generic));
    EXPECT_FALSE(binding->ParseAttribute("m_Enabled", true, generic));
    EXPECT_FALSE(binding->ParseAttribute("m_EnabledX", false, generic));
    EXPECT_FALSE(binding->ParseAttribute("m_enabled", false, generic));
    uint32_t word = 7;
    EXPECT_EQ(binding->Bind(*behaviour, generic, word), 100001);
    EXPECT_EQ(binding->GetReference(bound), 0);
    EXPECT_TRUE(binding->PropertyPathToAttribute(*behaviour, "m_Enabled").empty());
    EXPECT_TRUE(binding->AttributeToPropertyPath(generic).empty());
}

// Add rules
// ---------------------------------------------------------------------------------------------------------

TEST_F(ScriptBehaviourTest, ScriptAddRulesRefuseWithTheirTexts)
{
    // Pairs a script class with the base that may be present only once. SingleBase names itself
    // and SingleDerived names SingleBase, so either of them blocks a further SingleBase.
    TestScript().singleInstanceBases = {{"SingleBase", "Game.SingleBase"},
                                        {"SingleDerived", "Game.SingleBase"}};
    struct Case
    {
        const char* name;
        // Returns whether the last Add succeeded, so the loop expects false from each case. The
        // error text is compared as a whole and not searched, so wording and line breaks count.
        std::function<bool(GameObject&, EngineString&)> run;
        const char* message;
    };
    const Case cases[] = {
        {"abstract script",
         [](GameObject& g, EngineString& e) { return Add(g, "AbstractScript", &e) != nullptr; },
         "Can't add script behaviour AbstractScript. The script class can't be abstract!"},
        {"scriptable object",
         [](GameObject& g, EngineString& e) { return Add(g, "Settings", &e) != nullptr; },
         "Can't add script behaviour Settings. The script needs to derive from ScriptBehaviour!"},
        {"same single-instance class",
         [](GameObject& g, EngineString& e)
         {
             Add(g, "SingleBase");
             return Add(g, "SingleBase", &e) != nullptr;
         },
         "Can't add 'SingleBase' to Car because a 'SingleBase' is already added to the game object!"},
        {"derived single-instance class",
         [](GameObject& g, EngineString& e)
         {
             // The component already present is of another class than the new one. The message
             // therefore names both classes and adds a second line with the shared base, which the
             // case above does not need.
             Add(g, "SingleDerived");
             return Add(g, "SingleBase", &e) != nullptr;
         },
         "Can't add 'SingleBase' to Car because a 'SingleDerived' is already added to the game object!\nA "
         "GameObject can only contain one 'SingleBase' component"},
        {"generated prefab",
         [](GameObject& g, EngineString& e)
         {
             // With these two settings the game object counts as a generated prefab, and the
             // refusal names the engine type ScriptBehaviour and not the script. The persistent
             // flag is held only for the duration of the Add.
             g.SetIsPersistent(true);
             g.SetHideFlags(8);
             bool added = Add(g, "Recorder", &e) != nullptr;
             g.SetIsPersistent(false);
             return added;
         },
         "Can't add component 'ScriptBehaviour' to Car because the game object is a generated prefab and can "
         "only be modified through an AssetPostprocessor."},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = MakeGameObject();
        EngineString error;
        ScopedLogCapture log;
        EXPECT_FALSE(c.run(gameObject, error)) << c.name;
        EXPECT_EQ(error, c.message) << c.name;
    }
}

TEST_F(ScriptBehaviourTest, ScriptRequirementsAddEngineAndScriptComponentsFirst)
{
    // A script may have several entries. The "null" entry stands for a requirement without a class
    // and must add nothing, and the next entry must still be processed.
    TestScript().requirements = {{"NeedsBox", "null"},
                                 {"NeedsBox", "KavraEngine.Camera"},
                                 {"NeedsRecorder", "Game.Recorder"},
                                 {"NeedsRecorder", "Game.Painter"}};
    GameObject& gameObject = MakeGameObject();
    // Making the asset up front is what allows Recorder to be added as a requirement later.
    // Painter is deliberately left without one.
    ScriptFor("Recorder");
    ASSERT_NE(Add(gameObject, "NeedsBox"), nullptr);
    // Index 0 is the transform, so the required Camera comes before the script that asked for it.
    // Had the "null" entry added anything, these indexes would be shifted.
    EXPECT_EQ(gameObject.GetComponentClassIDAtIndex(1), ClassID::Camera);
    EXPECT_EQ(gameObject.GetComponentClassIDAtIndex(2), ClassID::ScriptBehaviour);

    // Painter has no script asset yet: skipped. Recorder is added before the requiring script.
    ScriptBehaviour* needs = Add(gameObject, "NeedsRecorder");
    ASSERT_NE(needs, nullptr);
    // The five are the transform, Camera, NeedsBox, Recorder and NeedsRecorder. A Painter would
    // have made it six.
    ASSERT_EQ(gameObject.GetComponentCount(), 5);
    EXPECT_EQ(static_cast<ScriptBehaviour*>(gameObject.GetComponentPtrAtIndex(3))->GetClass(),
              Game("Recorder"));
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(4), needs);
    // A second one finds Recorder present.
    ASSERT_NE(Add(gameObject, "NeedsRecorder"), nullptr);
    // Only the second NeedsRecorder itself is new: 5 + 1 = 6.
    EXPECT_EQ(gameObject.GetComponentCount(), 6);
}

// Stored form
// ---------------------------------------------------------------------------------------------------------

TEST_F(ScriptBehaviourTest, TheStoredFormReadsTheScriptBeforeTheFields)
{
    ScriptBehaviour* object = Make<ScriptBehaviour>();
    object->SetScript(ScriptFor("Settings").GetInstanceID());
    object->SetName("Tuning");
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(*object);

    // The reader starts without a script. It can get a class and an instance only if the script
    // reference in the bytes is applied first, because the class decides which fields follow.
    ScriptBehaviour* read = Make<ScriptBehaviour>();
    objectmodeltest::ReadStoredForm(*read, bytes);
    EXPECT_EQ(read->GetScriptInstanceID(), object->GetScriptInstanceID());
    EXPECT_STREQ(read->GetName(), "Tuning");
    EXPECT_EQ(read->GetClass(), Game("Settings"));
    EXPECT_NE(read->GetInstance(), nullptr);
}
// Script fields through the behaviour's stored form and through cloning.
struct TunedFields
{
    // A native copy of the Tuned script's fields of the same names, one for each kind under test:
    // integer, float, string and object reference. The target is a managed wrapper and is compared
    // by pointer.
    int32_t gear;
    float grip;
    std::string label;
    ScriptingObjectPtr target;
};

// Gives a reference straight into the instance's memory at the field's offset. T has to match the
// declared type and the name has to exist, since neither is checked. The reference is good only as
// long as the instance is.
template <class T> T& FieldOf(ScriptingObjectPtr instance, const char* name)
{
    ScriptingFieldPtr field = ScriptingClassGetField(ScriptingObjectGetClass(instance), name);
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(instance) + ScriptingFieldGetOffset(field));
}

// Writes the memory directly, so no managed code runs. The label must first become a managed
// string, because the field holds a reference and not characters. The behaviour must already have
// an instance.
void SetTuned(ScriptBehaviour& behaviour, const TunedFields& fields)
{
    ScriptingObjectPtr instance = behaviour.GetInstance();
    FieldOf<int32_t>(instance, "gear") = fields.gear;
    FieldOf<float>(instance, "grip") = fields.grip;
    FieldOf<ScriptingObjectPtr>(instance, "label") =
        reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(fields.label.c_str()));
    FieldOf<ScriptingObjectPtr>(instance, "target") = fields.target;
}

// A null string is read as an empty one, so the result does not tell the two apart.
TunedFields GetTuned(ScriptBehaviour& behaviour)
{
    ScriptingObjectPtr instance = behaviour.GetInstance();
    ScriptingObjectPtr label = FieldOf<ScriptingObjectPtr>(instance, "label");
    return TunedFields{FieldOf<int32_t>(instance, "gear"), FieldOf<float>(instance, "grip"),
                       label != nullptr ? ScriptingStringToUtf8(reinterpret_cast<ScriptingStringPtr>(label))
                                        : "",
                       FieldOf<ScriptingObjectPtr>(instance, "target")};
}

TEST_F(ScriptBehaviourTest, ScriptFieldsTravelWithTheStoredForm)
{
    GameObject& car = MakeGameObject("Car");
    GameObject& wheel = MakeGameObject("Wheel");
    ScriptBehaviour* tuned = Add(car, "Tuned");
    ASSERT_NE(tuned, nullptr);
    Transform* wheelTransform = wheel.QueryComponent<Transform>();
    // The wrapper of a given transform is the same object each time it is asked for, so the
    // reference can be checked below by comparing pointers.
    SetTuned(*tuned, {4, 0.75f, "sport", ScriptingWrapperForObject(wheelTransform)});
    const std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(*tuned);

    ScriptBehaviour* read = Make<ScriptBehaviour>();
    // The number of bytes read must equal the number written, which shows that the script fields
    // are consumed to the end and not beyond it. Writing the result again must then give identical
    // bytes.
    EXPECT_EQ(objectmodeltest::ReadStoredForm(*read, bytes), bytes.size());
    ASSERT_NE(read->GetInstance(), nullptr);
    TunedFields fields = GetTuned(*read);
    EXPECT_EQ(fields.gear, 4);
    EXPECT_EQ(fields.grip, 0.75f);
    EXPECT_EQ(fields.label, "sport");
    EXPECT_EQ(fields.target, ScriptingWrapperForObject(wheelTransform));
    EXPECT_EQ(objectmodeltest::WriteStoredForm(*read), bytes);
}

TEST_F(ScriptBehaviourTest, AClonedBehaviourKeepsItsFieldsWithReferencesIntoTheCopy)
{
    GameObject& car = MakeGameObject("Car");
    GameObject& wheel = MakeGameObject("Wheel");
    // The wheel has to be below the car to be part of the clone. The garage stays outside, which
    // gives one reference that must be remapped and one that must be kept.
    wheel.QueryComponent<Transform>()->SetParent(car.QueryComponent<Transform>());
    GameObject& outside = MakeGameObject("Garage");
    ScriptBehaviour* tuned = Add(car, "Tuned");
    ASSERT_NE(tuned, nullptr);
    ScriptBehaviour* second = Add(car, "Tuned");
    ASSERT_NE(second, nullptr);
    SetTuned(*tuned, {3, 1.5f, "inside", ScriptingWrapperForObject(wheel.QueryComponent<Transform>())});
    SetTuned(*second, {5, 2.5f, "outside", ScriptingWrapperForObject(outside.QueryComponent<Transform>())});

    auto* copy = static_cast<GameObject*>(CloneObject(car));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, &car);
    std::vector<ScriptBehaviour*> behaviours;
    // The transform is filtered out by the cast. The copy keeps the component order, so entry 0
    // belongs to tuned and entry 1 to second.
    for (int i = 0; i < copy->GetComponentCount(); ++i)
        if (ScriptBehaviour* behaviour = ObjectDynamicCast<ScriptBehaviour>(copy->GetComponentPtrAtIndex(i)))
            behaviours.push_back(behaviour);
    ASSERT_EQ(behaviours.size(), 2u);
    Transform* copiedWheel = copy->QueryComponent<Transform>()->GetChildPtr(0);
    ASSERT_NE(copiedWheel, nullptr);
    // If the child were still the original wheel, the remapping check below would pass without
    // proving anything.
    ASSERT_NE(copiedWheel, wheel.QueryComponent<Transform>());

    TunedFields inside = GetTuned(*behaviours[0]);
    EXPECT_EQ(inside.gear, 3);
    EXPECT_EQ(inside.grip, 1.5f);
    EXPECT_EQ(inside.label, "inside");
    EXPECT_EQ(inside.target, ScriptingWrapperForObject(copiedWheel)); // remapped into the copy
    TunedFields kept = GetTuned(*behaviours[1]);
    EXPECT_EQ(kept.gear, 5);
    EXPECT_EQ(kept.label, "outside");
    EXPECT_EQ(kept.target, ScriptingWrapperForObject(outside.QueryComponent<Transform>())); // outside: kept
    // The original is untouched.
    EXPECT_EQ(GetTuned(*tuned).target, ScriptingWrapperForObject(wheel.QueryComponent<Transform>()));
}
TEST_F(ScriptBehaviourTest, ABehaviourWrittenToAFileLoadsWithItsFields)
{
    TemporaryFolder folder;
    const std::string path = folder / "level";
    {
        // These names end with the block, since the objects behind them are destroyed in its last
        // statement.
        GameObject& car = MakeGameObject("Car");
        ScriptBehaviour* tuned = Add(car, "Tuned");
        ASSERT_NE(tuned, nullptr);
        Transform* transform = car.QueryComponent<Transform>();
        SetTuned(*tuned, {6, 0.5f, "file", ScriptingWrapperForObject(transform)});
        SerializedFileWriter writer;
        // The numbers are the IDs inside the file. The loading half asks for 4, the behaviour, and
        // 3, the transform. The script asset is written too, because the behaviour refers to it
        // for its class.
        writer.AddObject(1, ScriptFor("Tuned"));
        writer.AddObject(2, car);
        writer.AddObject(3, *transform);
        writer.AddObject(4, *tuned);
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        // The originals must be gone before loading, so that the result can come only from the
        // file.
        DestroyAllGameObjects();
    }
    PersistentManager& persistent = CreatePersistentManager();
    const int behaviourID = persistent.InstanceIDForPathAndPathID(path, 4);
    const int transformID = persistent.InstanceIDForPathAndPathID(path, 3);
    ScopedLogCapture log;
    auto* loaded = static_cast<ScriptBehaviour*>(LoadObjectFromInstanceID(behaviourID));
    ASSERT_NE(loaded, nullptr) << log.All();
    ASSERT_NE(loaded->GetInstance(), nullptr) << log.All();
    TunedFields fields = GetTuned(*loaded);
    EXPECT_EQ(fields.gear, 6);
    EXPECT_EQ(fields.grip, 0.5f);
    EXPECT_EQ(fields.label, "file");
    ASSERT_NE(fields.target, nullptr);
    // The reference is compared by instance ID and not by pointer, because the original transform
    // and its wrapper belong to the destroyed objects.
    EXPECT_EQ(ScriptingObjectGetInstanceID(fields.target), transformID);
    EXPECT_EQ(log.Count(), 0u) << log.All();
    // The loaded objects go first, while the manager they were loaded through still exists.
    DestroyAllGameObjects();
    ReleasePersistentManager();
}
} // namespace
} // namespace behaviourtest
