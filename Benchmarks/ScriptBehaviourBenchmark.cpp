// One Update pass of the behaviour manager over 1k and 10k script behaviours whose script has an empty
// Update, beside the same pass over native behaviours whose Update is an empty virtual function. Each
// behaviour sits on its own active game object. Goal: the script pass within 3x per behaviour.
//
// A message sent by name to a game object with five script behaviours, the last of which receives it,
// beside that receiver's call of the method it already holds (its cached invoke). Goal: within 2x. The
// send calls a parameterless receiver through the checked direct path; the bare call of that path is
// printed beside it for what the send adds.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/ScriptStandInClasses.h"
#include "Benchmarks/ScriptingEngineStart.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptMessages.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace
{
using benchstandin::BehaviourClass;
using benchstandin::ComponentClass;
using benchstandin::EngineObject;
using benchstandin::ScriptableObject;
using benchstandin::ScriptBehaviourClass;
// Each generated struct adds no fields, so EmptyUpdate, Bystander and Receiver all have the layout
// of ScriptBehaviourClass. Their methods are attached in the class descriptions below, not here.
#define BENCH_CLASS(NAME, BASE)                                                                              \
    struct NAME : BASE                                                                                       \
    {                                                                                                        \
        VANTOR_DECLARE_CLASS(NAME);                                                                          \
    }
BENCH_CLASS(EmptyUpdate, ScriptBehaviourClass);
BENCH_CLASS(Bystander, ScriptBehaviourClass);
// The C++ base is ScriptBehaviourClass, while the description below names Bystander as the parent.
// The two agree in layout because Bystander adds no fields; giving Bystander a field would mean
// changing this base too.
BENCH_CLASS(Receiver, ScriptBehaviourClass);
#undef BENCH_CLASS

// Shared body for every described method except OnRated. The noinline attribute keeps it a real
// function, and the memory clobber is a compiler barrier that emits no instructions, so a call
// costs little more than the call itself.
[[gnu::noinline]] void Update(void*, const vantor::Method*)
{
    benchmark::ClobberMemory();
}
// Takes only the instance and the method, so callers look it up with a parameter count of 0 and
// pass nullptr for arguments.
[[gnu::noinline]] void OnRated(void*, const vantor::Method*)
{
    benchmark::ClobberMemory();
}
} // namespace

// The namespace and class strings in these descriptions are the keys that StartEngine and
// AddScript look up later, so a rename has to be made in both places.
VANTOR_CLASS_BEGIN(EmptyUpdate, "Bench", "EmptyUpdate", ScriptBehaviourClass, vantor::kTypePublic)
VANTOR_METHOD("Update", &Update)
VANTOR_CLASS_END()
// Methods that are not the message: the search passes them.
VANTOR_CLASS_BEGIN(Bystander, "Bench", "Bystander", ScriptBehaviourClass, vantor::kTypePublic)
VANTOR_METHOD("OnRace", &Update)
VANTOR_METHOD("OnRank", &Update)
VANTOR_METHOD("OnRatio", &Update)
VANTOR_METHOD("OnReset", &Update)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Receiver, "Bench", "Receiver", Bystander, vantor::kTypePublic)
VANTOR_METHOD("OnLap", &Update)
VANTOR_METHOD("OnRated", &OnRated)
VANTOR_CLASS_END()

namespace
{
// A new bench script needs its describe function in this list as well as a description above; the
// image registered in StartEngine is built from these entries.
const vantor::DescribeFn kBenchImage[] = {
    &EngineObject::VantorDescribe,         &ComponentClass::VantorDescribe,   &BehaviourClass::VantorDescribe,
    &ScriptBehaviourClass::VantorDescribe, &ScriptableObject::VantorDescribe, &EmptyUpdate::VantorDescribe,
    &Bystander::VantorDescribe,            &Receiver::VantorDescribe,
};

class NativeEmpty : public Behaviour
{
public:
    using Super = Behaviour;
    // BM_NativeUpdatePass creates the class by this id, so it must not collide with the id of
    // another registered class.
    static constexpr int kClassID = 226;
    static constexpr const char* kClassName = "NativeEmpty";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<NativeEmpty>(); }
    NativeEmpty(MemoryLabel label, ObjectCreateMode mode) : Behaviour(label, mode), node(this) {}

    // The same barrier as in the script's Update, so the two passes differ in how the call is
    // reached and not in what the body does.
    void Update() override { benchmark::ClobberMemory(); }

    // Built with a pointer back to this behaviour. AddToManager hands it to the manager and
    // RemoveFromManager unlinks it, so membership in the Update list is held in the object itself.
    BehaviourListNode node;

protected:
    void AddToManager() override { GetBehaviourManager().AddBehaviour(node, 0); }
    void RemoveFromManager() override { node.RemoveFromList(); }
};

// Starts the engine on the first call and returns the EmptyUpdate class on every call. The static
// initializer runs once, so each benchmark can call this first without caring which of them runs
// before it.
ScriptingClassPtr StartEngine()
{
    static ScriptingClassPtr s_Script = []
    {
        // Registered with the .dll suffix before the engine starts, then looked up below without
        // it.
        vantor::RegisterImage("BehaviourBench.dll", kBenchImage);
        // NativeEmpty is registered through the start callback, which makes it known before any
        // benchmark asks for it by class id.
        StartScriptingEngine([] { RegisterClassCallbacksOf<NativeEmpty>(); });
        ScriptingImagePtr image = ScriptingFindAssemblyImage("BehaviourBench");
        ScriptManagerRecord& record = GetScriptManagerRecord();
        record.images = {image};
        record.commonClasses.engineObject = ScriptingClassFromName(image, "KavraEngine", "Object");
        record.commonClasses.scriptBehaviour =
            ScriptingClassFromName(image, "KavraEngine", "ScriptBehaviour");
        record.commonClasses.scriptableObject =
            ScriptingClassFromName(image, "KavraEngine", "ScriptableObject");
        return ScriptingClassFromName(image, "Bench", "EmptyUpdate");
    }();
    return s_Script;
}

// Each behaviour on its own active game object, added to the Update list by its activation.
template <class Make> std::vector<GameObject*> MakeBehaviours(int count, Make make)
{
    std::vector<GameObject*> gameObjects;
    for (int i = 0; i < count; ++i)
    {
        GameObject* gameObject = CreateGameObjectWithComponents("Bench", nullptr);
        // The behaviour comes back fully set up. For a script behaviour this means its script
        // class is chosen before it is attached.
        Behaviour* behaviour = make();
        gameObject->AttachComponent(*behaviour);
        gameObjects.push_back(gameObject);
    }
    return gameObjects;
}

// Leaves nothing behind for the next run. The script pass compares the manager's whole count with
// its own argument, so 1000 leftovers would make the 10000 run see 11000 and stop.
void DestroyAll(const std::vector<GameObject*>& gameObjects)
{
    for (GameObject* gameObject : gameObjects)
        DestroyGameObjectHierarchy(*gameObject);
}

void BM_ScriptUpdatePass(benchmark::State& state)
{
    ScriptingClassPtr script = StartEngine();
    std::vector<GameObject*> gameObjects =
        MakeBehaviours(int(state.range(0)),
                       [script]
                       {
                           auto* behaviour = static_cast<ScriptBehaviour*>(Object::CreateByClassID(
                               ClassID::ScriptBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
                           behaviour->SetScriptByClass(script);
                           return behaviour;
                       });
    // After SkipWithError the timed loop does not iterate, but the lines below it still run, so
    // the objects are destroyed in that case too.
    if (GetBehaviourManager().GetBehaviourCount() != int(state.range(0)))
        state.SkipWithError("the script behaviours did not join the Update list");
    // The first pass runs each behaviour's start call.
    GetBehaviourManager().Update();
    for (auto _ : state)
        GetBehaviourManager().Update();
    // Counts behaviours rather than passes: 10 iterations over 1000 behaviours report 10000 items,
    // which makes the rates of both sizes comparable.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    DestroyAll(gameObjects);
}
BENCHMARK(BM_ScriptUpdatePass)->Arg(1000)->Arg(10000);

void BM_NativeUpdatePass(benchmark::State& state)
{
    // The returned script class is not needed here; the call is made for the registration of
    // NativeEmpty.
    StartEngine();
    std::vector<GameObject*> gameObjects =
        MakeBehaviours(int(state.range(0)),
                       []
                       {
                           return static_cast<NativeEmpty*>(Object::CreateByClassID(
                               NativeEmpty::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
                       });
    // One untimed pass, as in the script benchmark, so both loops begin in the same state.
    GetBehaviourManager().Update();
    for (auto _ : state)
        GetBehaviourManager().Update();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    DestroyAll(gameObjects);
}
BENCHMARK(BM_NativeUpdatePass)->Arg(1000)->Arg(10000);

// Messages by name
// ---------------------------------------------------------------------------------------------------------

ScriptBehaviour* AddScript(GameObject& gameObject, const char* className)
{
    // Same order as in the update benchmark: create, set the script class, then attach. The lookup
    // by name happens during setup, outside any timed loop.
    auto* behaviour = static_cast<ScriptBehaviour*>(
        Object::CreateByClassID(ClassID::ScriptBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->SetScriptByClass(
        ScriptingClassFromName(ScriptingFindAssemblyImage("BehaviourBench"), "Bench", className));
    gameObject.AttachComponent(*behaviour);
    return behaviour;
}

// Four bystanders, then the receiver.
GameObject& MessageTarget(ScriptBehaviour** receiver)
{
    StartEngine();
    static GameObject* s_GameObject = nullptr;
    static ScriptBehaviour* s_Receiver = nullptr;
    // The null check makes this a one-time build. The three message benchmarks share the same
    // object and receiver for the rest of the process.
    if (s_GameObject == nullptr)
    {
        s_GameObject = CreateGameObjectWithComponents("Target", nullptr);
        for (int i = 0; i < 4; ++i)
            AddScript(*s_GameObject, "Bystander");
        s_Receiver = AddScript(*s_GameObject, "Receiver");
    }
    *receiver = s_Receiver;
    return *s_GameObject;
}

void BM_SendMessageByName(benchmark::State& state)
{
    ScriptBehaviour* receiver = nullptr;
    GameObject& target = MessageTarget(&receiver);
    // An untimed send proves that the message arrives, so the loop cannot end up timing a search
    // that finds nothing.
    if (!SendScriptMessage(target, "OnRated", nullptr))
        state.SkipWithError("the receiver did not receive the message");
    for (auto _ : state)
        benchmark::DoNotOptimize(SendScriptMessage(target, "OnRated", nullptr));
}
BENCHMARK(BM_SendMessageByName);

void BM_CachedInvoke(benchmark::State& state)
{
    ScriptBehaviour* receiver = nullptr;
    MessageTarget(&receiver);
    // Resolved once before the loop, leaving only the call in the measurement.
    const ScriptingMethod method = ScriptingFindMethod(receiver->GetClass(), "OnRated", 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(receiver->CallMethodOrStartCoroutine(method, nullptr));
}
BENCHMARK(BM_CachedInvoke);

// The bare checked call a send makes of a parameterless receiver: what the send costs beyond the call.
void BM_CheckedDirectCall(benchmark::State& state)
{
    ScriptBehaviour* receiver = nullptr;
    MessageTarget(&receiver);
    const ScriptingMethod method = ScriptingFindMethod(receiver->GetClass(), "OnRated", 0);
    // InvokeChecked needs somewhere to report an exception. OnRated raises none, so the loop does
    // not read it.
    vantor::Object* exception = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            vantor::InvokeChecked(method.method, receiver->GetInstance(), nullptr, &exception));
}
BENCHMARK(BM_CheckedDirectCall);
} // namespace

// Each entry names the measured benchmark and then its baseline, and the strings must match the
// function names above. The third pair has no bound because it is there for information.
KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_ScriptUpdatePass", "BM_NativeUpdatePass", "<= 3"},
                                 {"BM_SendMessageByName", "BM_CachedInvoke", "<= 2"},
                                 {"BM_SendMessageByName", "BM_CheckedDirectCall"});
