// One Update pass of the behaviour manager over 1000 idle widget faders (each on its own active game
// object, nothing fading), beside the same pass over 1000 script behaviours whose Update is empty, in the
// same program. Goal: within 1.1x (an idle fader does one test and returns) and no managed bytes per
// pass. Beside it, a sale confirmation popup up to its first frame (the instance made from the standard
// popup prefab under the UI root, its content and layout, one frame) against a bare instantiation of the
// same prefab under the same root and one frame. Goal: within 1.5x. Beside those, one per-frame step of a
// gliding swipe carousel of 26 cards (no pointer pressed) against the plain loop of the same exponential
// approach on a transform; both turn back towards the other end every 64 steps so that they keep gliding.
// Goal: within 2x and no managed bytes per step. Run with --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true for medians.

#include <benchmark/benchmark.h>

#include <gc/gc.h>

#include <cmath>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/GameBenchmarkEngine.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Popups/PopupMessages.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Game/Menus/Tests/Support/PopupRig.h"
#include "Game/Menus/Widgets/SwipeCarousel.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Runtime/Player/Resources/ResourceManager.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
namespace ke = kavraengine;

// The peer: a game behaviour whose Update does nothing.
struct IdleBehaviour : ke::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(IdleBehaviour);
};

[[gnu::noinline]] void IdleBehaviour_ctor(IdleBehaviour* self, const vantor::Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
[[gnu::noinline]] void IdleBehaviour_Update(IdleBehaviour*, const vantor::Method*)
{
    benchmark::ClobberMemory();
}
} // namespace

VANTOR_CLASS_BEGIN(IdleBehaviour, "Bench", "IdleBehaviour", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &IdleBehaviour_ctor)
VANTOR_METHOD("Update", &IdleBehaviour_Update)
VANTOR_CLASS_END()

namespace
{
constexpr vantor::DescribeFn kBenchClasses[] = {&IdleBehaviour::VantorDescribe};
const bool s_BenchImage = ke::AddScriptImage({"MenuWidgetsBench.dll", kBenchClasses, 1});

ManualMonotonicClock* s_Clock = nullptr;

void StartRig()
{
    static bool s_Started = []
    {
        gamebench::StartGameRuntime("MenuWidgetsBench", [] { RegisterClassCallbacksOf<ResourceManager>(); });
        static ManualMonotonicClock clock;
        s_Clock = &clock;
        for (int frame = 0; frame < 4; ++frame)
        {
            clock.AdvanceSeconds(1.0 / 60.0);
            GetTimeManager().Update();
        }
        return true;
    }();
    (void)s_Started;
}

void UpdatePass(benchmark::State& state, vantor::Class* klass)
{
    if (!s_BenchImage)
        state.SkipWithError("the benchmark's image was not handed over");
    StartRig();
    std::vector<GameObject*> objects;
    for (int i = 0; i < 1000; ++i)
    {
        GameObject* object = CreateGameObjectWithComponents("Widget", "Transform", nullptr);
        gamebench::AddScriptBehaviour(*object, klass);
        objects.push_back(object);
    }
    if (GetBehaviourManager().GetBehaviourCount() != 1000)
        state.SkipWithError("the behaviours did not join the Update list");
    // The first pass runs each behaviour's start call.
    GetBehaviourManager().Update();
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
        GetBehaviourManager().Update();
    const size_t grown = GC_get_total_bytes() - before;
    state.counters["managed_bytes_per_pass"] = double(grown) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * 1000);
    for (GameObject* object : objects)
        DestroyGameObjectHierarchy(*object);
}

void BM_IdleFaderPass(benchmark::State& state)
{
    // The game image's classes exist once the rig has handed it over.
    StartRig();
    UpdatePass(state, vantor::ClassOf<game::UiFader>());
}
BENCHMARK(BM_IdleFaderPass);

void BM_EmptyUpdatePass(benchmark::State& state)
{
    StartRig();
    UpdatePass(state, vantor::ClassOf<IdleBehaviour>());
}
BENCHMARK(BM_EmptyUpdatePass);
// The popups' scene: a resource container holding the standard popup prefab, the UI root and the
// interface sounds' manager; made for one benchmark run and taken down after it, so that the other runs
// see only their own behaviours.
struct PopupScene
{
    ::GameObject* prefabObject = nullptr;
    ::GameObject* rootObject = nullptr;
    ::GameObject* soundsObject = nullptr;
    ke::GameObject* prefab = nullptr;
    ke::GameObject* root = nullptr;

    PopupScene()
    {
        StartRig();
        auto* resources = static_cast<ResourceManager*>(
            ::Object::CreateByClassID(ClassID::ResourceManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kResourceManager, resources);
        menustest::PopupRigHooks hooks{
            [](const char* name) -> ::GameObject&
            { return *CreateGameObjectWithComponents(name, "Transform", nullptr); },
            [](::GameObject& object, vantor::Class* klass) -> vantor::Object*
            {
                ScriptingClassPtr scripting = klass;
                if (FindScriptForClass(scripting) == nullptr)
                    CreateScriptAssetForClass(scripting)->SetName(klass->name);
                EngineString error;
                auto* behaviour = static_cast<ScriptBehaviour*>(
                    AddComponent(object, ClassID::ScriptBehaviour, ToScripting(scripting), &error));
                return behaviour != nullptr ? behaviour->GetInstance() : nullptr;
            }};
        prefabObject = menustest::BuildStandardPopupPrefab(hooks).root;
        std::string path(game::texts::kStandardPopupPrefab);
        for (char& c : path)
            c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        resources->AddResource(path, PPtr<::Object>(prefabObject));
        soundsObject = CreateGameObjectWithComponents("Sounds", "Transform", nullptr);
        hooks.addBehaviour(*soundsObject, vantor::ClassOf<game::SoundManager>());
        rootObject = CreateGameObjectWithComponents(game::texts::kUiRootName, "Transform", nullptr);
        prefab = static_cast<ke::GameObject*>(ScriptingWrapperForObject(prefabObject));
        root = static_cast<ke::GameObject*>(ScriptingWrapperForObject(rootObject));
        game::PopupManager::s_Instance = nullptr;
    }
    ~PopupScene()
    {
        game::PopupManager::s_Instance = nullptr;
        game::SoundManager::Instance = nullptr;
        for (::GameObject* object : {prefabObject, rootObject, soundsObject})
            DestroyGameObjectHierarchy(*object);
        SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
    }
};

void OneFrame()
{
    s_Clock->AdvanceSeconds(1.0 / 60.0);
    GetTimeManager().Update();
    GetBehaviourManager().Update();
    GetLateBehaviourManager().Update();
}

void BM_SellConfirmFirstFrame(benchmark::State& state)
{
    PopupScene scene;
    vantor::Ref<game::PopupManager> popups(game::PopupManager::GetInstance());
    vantor::Ref<vantor::ManagedString> car(vantor::StringNew("Kazeno Hikari"));
    for (auto _ : state)
    {
        game::PopupMessages::ShowSellCarConfirm(car.Get(), 125000, nullptr);
        OneFrame();
        if (popups->LiveWindow() == nullptr)
            state.SkipWithError("no popup was shown");
        ke::Object::DestroyImmediate(popups->standardPopup.Get());
    }
}
BENCHMARK(BM_SellConfirmFirstFrame);

void BM_PrefabInstantiateFrame(benchmark::State& state)
{
    PopupScene scene;
    vantor::Ref<ke::Transform> root(scene.root->get_transform());
    for (auto _ : state)
    {
        vantor::Ref<ke::GameObject> made(vantor::As<ke::GameObject>(ke::Object::Instantiate(scene.prefab)));
        vantor::Ref<ke::Transform> transform(made->get_transform());
        transform->set_parent(root.Get());
        transform->set_localScale(ke::Vector3{1.0f, 1.0f, 1.0f});
        OneFrame();
        ke::Object::DestroyImmediate(made.Get());
    }
}
BENCHMARK(BM_PrefabInstantiateFrame);

constexpr int kCards = 26;
constexpr float kCardSpacing = 256.0f;
constexpr int kTurnEvery = 64;

void BM_CarouselGlideStep(benchmark::State& state)
{
    StartRig();
    ::GameObject* object = CreateGameObjectWithComponents("Cards", "Transform", nullptr);
    auto* carousel = static_cast<game::SwipeCarousel*>(
        gamebench::AddScriptBehaviour(*object, vantor::ClassOf<game::SwipeCarousel>())->GetInstance());
    vantor::Ref<game::SwipeCarousel> held(carousel);
    held->itemSpacing = kCardSpacing;
    held->itemCount = kCards;
    held->settleSpeed = 15.0f;
    held->ScrollTo(kCards - 1);
    int steps = 0;
    int end = kCards - 1;
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        held->Update();
        if (++steps == kTurnEvery)
        {
            steps = 0;
            end = kCards - 1 - end;
            held->ScrollTo(end);
        }
    }
    const size_t grown = GC_get_total_bytes() - before;
    state.counters["managed_bytes_per_step"] = double(grown) / double(state.iterations());
    DestroyGameObjectHierarchy(*object);
}
BENCHMARK(BM_CarouselGlideStep);

void BM_PlainGlideStep(benchmark::State& state)
{
    StartRig();
    ::GameObject* object = CreateGameObjectWithComponents("Cards", "Transform", nullptr);
    vantor::Ref<ke::Transform> holder(static_cast<ke::Transform*>(
        ScriptingWrapperForObject(static_cast<::Object*>(&object->GetTransform()))));
    ke::Vector3 target{-kCardSpacing * float(kCards - 1), 0.0f, 0.0f};
    int steps = 0;
    int end = kCards - 1;
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        ke::Vector3 local = holder->get_localPosition();
        const float e = std::fabs(target.x - local.x);
        benchmark::DoNotOptimize(e >= kCardSpacing * 0.01f);
        if (e < 0.001f)
            holder->set_localPosition(target);
        else
        {
            const float rate = ke::Time::get_deltaTime() * 15.0f;
            local = ke::Vector3::Add(
                local, ke::Vector3::MultiplyByScalar(ke::Vector3::Subtract(target, local), rate));
            holder->set_localPosition(local);
        }
        if (++steps == kTurnEvery)
        {
            steps = 0;
            end = kCards - 1 - end;
            target = ke::Vector3{-kCardSpacing * float(end), 0.0f, 0.0f};
        }
    }
    const size_t grown = GC_get_total_bytes() - before;
    state.counters["managed_bytes_per_step"] = double(grown) / double(state.iterations());
    DestroyGameObjectHierarchy(*object);
}
BENCHMARK(BM_PlainGlideStep);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_IdleFaderPass", "BM_EmptyUpdatePass", "<= 1.1"},
                                 {"BM_SellConfirmFirstFrame", "BM_PrefabInstantiateFrame", "<= 1.5"},
                                 {"BM_CarouselGlideStep", "BM_PlainGlideStep", "<= 2"})
