// The options list built to its first frame (the screen's start: seven option rows instantiated from the
// row prefab, titled, filled and set, the done button from the button prefab, the scroll view reset and the
// widgets' depths raised; then one frame) beside a bare instantiation of the same eight prefabs under the
// same grid and root and one frame, in the same program. Goal: within 1.5x. Run with
// --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for medians.

#include <benchmark/benchmark.h>

#include <string>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/GameBenchmarkEngine.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/SetupPrefabs.h"
#include "Game/Menus/Screens/OptionsScreens.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiScrollView.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Resources/ResourceManager.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
namespace ke = kavraengine;
using vantor::Ref;

ManualMonotonicClock* s_Clock = nullptr;

void StartRig()
{
    static bool s_Started = []
    {
        gamebench::StartGameRuntime("MenuScreensBench", [] { RegisterClassCallbacksOf<ResourceManager>(); });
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

void OneFrame()
{
    s_Clock->AdvanceSeconds(1.0 / 60.0);
    GetTimeManager().Update();
    GetBehaviourManager().Update();
    GetLateBehaviourManager().Update();
}

std::string Lower(const char* path)
{
    std::string lower(path);
    for (char& c : lower)
        c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return lower;
}

// The options scene's resources (the row and button prefabs) and the UI root; made for one benchmark run
// and taken down after it.
struct OptionsScene
{
    ::GameObject* rowPrefabObject = nullptr;
    ::GameObject* buttonPrefabObject = nullptr;
    ::GameObject* rootObject = nullptr;
    Ref<ke::GameObject> rowPrefab;
    Ref<ke::GameObject> buttonPrefab;
    Ref<ke::GameObject> root;
    game::PrefabHooks hooks;

    OptionsScene()
    {
        StartRig();
        auto* resources = static_cast<ResourceManager*>(
            ::Object::CreateByClassID(ClassID::ResourceManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kResourceManager, resources);
        hooks.makeObject = [](const char* name)
        {
            return static_cast<ke::GameObject*>(
                ScriptingWrapperForObject(CreateGameObjectWithComponents(name, "Transform", nullptr)));
        };
        hooks.addBehaviour = [](ke::GameObject* object, vantor::Class* klass) -> vantor::Object*
        {
            ScriptingClassPtr scripting = klass;
            if (FindScriptForClass(scripting) == nullptr)
                CreateScriptAssetForClass(scripting)->SetName(klass->name);
            EngineString error;
            auto* behaviour = static_cast<ScriptBehaviour*>(
                AddComponent(*static_cast<::GameObject*>(object->cachedPtr), ClassID::ScriptBehaviour,
                             ToScripting(scripting), &error));
            return behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        };
        rowPrefab = game::BuildOptionRowPrefab(hooks);
        buttonPrefab = game::BuildMenuButtonPrefab(hooks);
        rowPrefabObject = static_cast<::GameObject*>(rowPrefab->cachedPtr);
        buttonPrefabObject = static_cast<::GameObject*>(buttonPrefab->cachedPtr);
        resources->AddResource(Lower(game::texts::kOptionRowPrefabPath), PPtr<::Object>(rowPrefabObject));
        resources->AddResource(Lower(game::texts::kMenuButtonPrefabPath), PPtr<::Object>(buttonPrefabObject));
        rootObject = CreateGameObjectWithComponents(game::texts::kUiRootName, "Transform", nullptr);
        root = static_cast<ke::GameObject*>(ScriptingWrapperForObject(rootObject));
        // The prefabs' own start-up runs once here, outside the timing.
        OneFrame();
    }
    ~OptionsScene()
    {
        for (::GameObject* object : {rowPrefabObject, buttonPrefabObject, rootObject})
            DestroyGameObjectHierarchy(*object);
        SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
    }

    // The list's objects under the root: the screen's object, its scroll view and grid.
    struct List
    {
        Ref<ke::GameObject> screenObject;
        Ref<uikit::UIScrollView> view;
        Ref<uikit::UIGrid> grid;
        Ref<game::OptionsListScreen> screen;
    };
    List MakeList(bool withScreen)
    {
        List list;
        list.screenObject = hooks.makeObject("Options");
        Ref<ke::Transform>(list.screenObject->get_transform())->set_parent(root->get_transform());
        Ref<game::OptionsListScreen> screen;
        if (withScreen)
            screen = static_cast<game::OptionsListScreen*>(
                hooks.addBehaviour(list.screenObject.Get(), vantor::ClassOf<game::OptionsListScreen>()));
        Ref<ke::GameObject> viewObject(hooks.makeObject("View"));
        Ref<ke::Transform>(viewObject->get_transform())->set_parent(list.screenObject->get_transform());
        hooks.addBehaviour(viewObject.Get(), vantor::ClassOf<uikit::UIPanel>());
        list.view = static_cast<uikit::UIScrollView*>(
            hooks.addBehaviour(viewObject.Get(), vantor::ClassOf<uikit::UIScrollView>()));
        Ref<ke::GameObject> gridObject(hooks.makeObject("Grid"));
        Ref<ke::Transform>(gridObject->get_transform())->set_parent(viewObject->get_transform());
        list.grid = static_cast<uikit::UIGrid*>(
            hooks.addBehaviour(gridObject.Get(), vantor::ClassOf<uikit::UIGrid>()));
        list.grid->arrangement = uikit::GridArrangement::Vertical;
        list.grid->cellHeight = 70.0f;
        if (withScreen)
        {
            list.screen = screen;
            screen->grid = list.grid;
            screen->scrollView = list.view;
        }
        return list;
    }
};

void BM_OptionsListFirstFrame(benchmark::State& state)
{
    OptionsScene scene;
    for (auto _ : state)
    {
        OptionsScene::List list = scene.MakeList(true);
        // The screen's start message (the bare frame here runs only the managers' updates): the rows, the
        // done button, the reset and the depths; then the frame.
        list.screen->Start();
        OneFrame();
        if (Ref<ke::Transform>(list.grid->GetTransform())->get_childCount() != 7)
            state.SkipWithError("the list did not build its seven rows");
        ke::Object::DestroyImmediate(list.screenObject.Get());
    }
}
BENCHMARK(BM_OptionsListFirstFrame);

void BM_EightPrefabsFirstFrame(benchmark::State& state)
{
    OptionsScene scene;
    for (auto _ : state)
    {
        OptionsScene::List list = scene.MakeList(false);
        Ref<ke::Transform> gridTransform(list.grid->GetTransform());
        for (int row = 0; row < 7; ++row)
        {
            Ref<ke::GameObject> made(
                vantor::As<ke::GameObject>(ke::Object::Instantiate(scene.rowPrefab.Get())));
            list.grid->AddChild(Ref<ke::Transform>(made->get_transform()).Get());
            Ref<ke::Transform>(made->get_transform())->set_localScale(ke::Vector3{1.0f, 1.0f, 1.0f});
        }
        Ref<ke::GameObject> button(
            vantor::As<ke::GameObject>(ke::Object::Instantiate(scene.buttonPrefab.Get())));
        Ref<ke::Transform> buttonTransform(button->get_transform());
        buttonTransform->set_parent(list.screenObject->get_transform());
        buttonTransform->set_localScale(ke::Vector3{1.0f, 1.0f, 1.0f});
        OneFrame();
        ke::Object::DestroyImmediate(list.screenObject.Get());
    }
}
BENCHMARK(BM_EightPrefabsFirstFrame);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_OptionsListFirstFrame", "BM_EightPrefabsFirstFrame", "<= 1.5"})
