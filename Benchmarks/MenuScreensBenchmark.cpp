// The game mode select list: ModeSelectScreen::BuildModeList over a profile with medals (4 mode cards, 6
// variant rows with their counts, completions, locks, class badges and reward icons) beside the same prefab
// instantiations without the counts (the cards, rows and badges instantiated and placed as the list places
// them), in the same program; each iteration tears its list down again. Goal: within 2x. Run with
// --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for medians.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/GameBenchmarkEngine.h"
#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/RaceRoadPrefabs.h"
#include "Game/Menus/Screens/ModeSelectScreen.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiControls.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Resources/ResourceManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace
{
namespace ke = kavraengine;
using vantor::Ref;

ke::GameObject* Wrap(::GameObject* object)
{
    return static_cast<ke::GameObject*>(ScriptingWrapperForObject(object));
}

// Prefab hooks over engine objects made in code, each behaviour with its script asset.
game::PrefabHooks EngineHooks()
{
    game::PrefabHooks hooks;
    hooks.makeObject = [](const char* name)
    { return Wrap(CreateGameObjectWithComponents(name, "Transform", nullptr)); };
    hooks.addBehaviour = [](ke::GameObject* object, vantor::Class* klass) -> vantor::Object*
    {
        return gamebench::AddScriptBehaviour(
                   *static_cast<::GameObject*>(Ref<ke::GameObject>(object)->cachedPtr), klass)
            ->GetInstance();
    };
    return hooks;
}

// The list's scene: the resources with the card, row and badge prefabs, and a profile whose medal record
// holds gold, silver and bronze marks on two tracks of each variant.
struct ModeListScene
{
    std::vector<::GameObject*> prefabs;
    Ref<ke::GameObject> card;
    Ref<ke::GameObject> row;
    Ref<ke::GameObject> badge;

    ModeListScene()
    {
        gamebench::StartGameRuntime(nullptr, [] { RegisterClassCallbacksOf<ResourceManager>(); });
        auto* resources = static_cast<ResourceManager*>(
            ::Object::CreateByClassID(ClassID::ResourceManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kResourceManager, resources);
        const game::PrefabHooks hooks = EngineHooks();
        card = game::BuildModeCardPrefab(hooks);
        row = game::BuildModeVariantRowPrefab(hooks, 4);
        badge = game::BuildClassBadgePrefab(hooks);
        const std::pair<const char*, ke::GameObject*> entries[] = {
            {game::texts::kModeCardPrefab, card.Get()},
            {game::texts::kModeVariantRowPrefab, row.Get()},
            {game::texts::kClassBadgePrefab, badge.Get()}};
        for (const auto& [path, object] : entries)
        {
            std::string lower(path);
            for (char& c : lower)
                c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
            ::GameObject* native = static_cast<::GameObject*>(Ref<ke::GameObject>(object)->cachedPtr);
            resources->AddResource(lower, PPtr<::Object>(native));
            prefabs.push_back(native);
        }
        game::PlayerAccount::EnsureInitialized();
        game::GameGlobals::EnsureInitialized();
        game::GameGlobals::SavingEnabled = false;
        Ref<game::TrackDefinition::List> tracks(game::TrackDefinition::GetTracksForModes1And2());
        Ref<game::GameMode::List> modes(game::GameMode::BuildList(false));
        for (int32_t m = 0; m < modes->Count(); ++m)
        {
            Ref<game::GameMode> mode(modes->At(m));
            Ref<game::GameModeVariant::List> variants(mode->GetVariants());
            for (int32_t v = 0; variants && v < variants->Count(); ++v)
                for (int32_t t = 0; t < 2; ++t)
                    for (const char* medal :
                         {game::texts::kGoldKey, game::texts::kSilverKey, game::texts::kBronzeKey})
                        game::PlayerProfile::SetMedal(
                            mode->GetKey(), variants->At(v)->GetKey(), tracks->At(t)->GetId(),
                            vantor::StringNew(game::texts::kRaceOptionNames[0]), vantor::StringNew(medal));
        }
    }
    ~ModeListScene()
    {
        for (::GameObject* object : prefabs)
            DestroyGameObjectHierarchy(*object);
        SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
    }
};

::GameObject* MakeGrid(Ref<uikit::UIGrid>& grid)
{
    ::GameObject* object = CreateGameObjectWithComponents("Grid", "Transform", nullptr);
    grid = static_cast<uikit::UIGrid*>(
        gamebench::AddScriptBehaviour(*object, vantor::ClassOf<uikit::UIGrid>())->GetInstance());
    return object;
}

// The wrappers of the destroyed lists collected outside the timing, so that the heap does not grow over a
// run and slow the later iterations.
void CollectNow(benchmark::State& state)
{
    state.PauseTiming();
    ScriptingCollectGarbage();
    state.ResumeTiming();
}

void BM_BuildModeList(benchmark::State& state)
{
    ModeListScene scene;
    ::GameObject* host = CreateGameObjectWithComponents("Modes", "Transform", nullptr);
    Ref<game::ModeSelectScreen> screen(static_cast<game::ModeSelectScreen*>(
        gamebench::AddScriptBehaviour(*host, vantor::ClassOf<game::ModeSelectScreen>())->GetInstance()));
    // The labels of the code-built prefabs have no font: their one warning each stays in memory.
    ScopedLogCapture quiet;
    for (auto _ : state)
    {
        quiet.Clear();
        Ref<uikit::UIGrid> grid;
        ::GameObject* gridObject = MakeGrid(grid);
        screen->SetModeGrid(grid.Get());
        screen->BuildModeList();
        if (gridObject->GetTransform().GetChildrenCount() != 4)
            state.SkipWithError("the list did not build its four cards");
        DestroyGameObjectHierarchy(*gridObject);
        CollectNow(state);
    }
    DestroyGameObjectHierarchy(*host);
}
BENCHMARK(BM_BuildModeList);

// The peer: the same cards, rows and class badges instantiated and placed, nothing counted or written.
void BM_InstantiateModeListPrefabs(benchmark::State& state)
{
    ModeListScene scene;
    Ref<game::GameMode::List> modes(game::GameMode::BuildList(false));
    std::vector<std::vector<int32_t>> badgesPerRow; // per mode, the class count of each variant
    for (int32_t m = 0; m < modes->Count(); ++m)
    {
        badgesPerRow.emplace_back();
        Ref<game::GameModeVariant::List> variants(modes->At(m)->GetVariants());
        for (int32_t v = 0; variants && v < variants->Count(); ++v)
            badgesPerRow.back().push_back(
                Ref<game::CarClass::List>(variants->At(v)->GetCarClasses())->Count());
    }
    ScopedLogCapture quiet;
    for (auto _ : state)
    {
        quiet.Clear();
        Ref<uikit::UIGrid> grid;
        ::GameObject* gridObject = MakeGrid(grid);
        for (const std::vector<int32_t>& rows : badgesPerRow)
        {
            Ref<ke::GameObject> made(vantor::As<ke::GameObject>(ke::Object::Instantiate(scene.card.Get())));
            Ref<ke::Transform> cardTransform(made->get_transform());
            grid->AddChild(cardTransform.Get());
            cardTransform->set_localScale(ke::Vector3::One());
            for (size_t j = 0; j < rows.size(); ++j)
            {
                Ref<ke::GameObject> rowObject(
                    vantor::As<ke::GameObject>(ke::Object::Instantiate(scene.row.Get())));
                Ref<ke::Transform> rowTransform(rowObject->get_transform());
                rowTransform->set_parent(cardTransform.Get());
                rowTransform->set_localScale(ke::Vector3::One());
                rowTransform->set_localPosition(ke::Vector3{-205.0f, 130.0f - 128.0f * float(j), 0.0f});
                for (int32_t b = 0; b < rows[j]; ++b)
                {
                    Ref<ke::GameObject> badgeObject(
                        vantor::As<ke::GameObject>(ke::Object::Instantiate(scene.badge.Get())));
                    Ref<ke::Transform>(badgeObject->get_transform())->set_parent(rowTransform.Get());
                }
            }
        }
        benchmark::DoNotOptimize(gridObject->GetTransform().GetChildrenCount());
        DestroyGameObjectHierarchy(*gridObject);
        CollectNow(state);
    }
}
BENCHMARK(BM_InstantiateModeListPrefabs);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_BuildModeList", "BM_InstantiateModeListPrefabs", "<= 2"})
