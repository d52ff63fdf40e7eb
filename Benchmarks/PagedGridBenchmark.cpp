// The car dealer's paged grid: PagedGrid::Build of 60 thumbnails (four columns, one row, spacing 10 over a
// 600-unit page: a row button on each, parented under the container, unit scale, its integer cell
// position, then the carousel's touch area, callback and jump) beside a plain loop that parents and places
// the same 60 objects at the same positions. The objects are made anew, outside the timing, before each
// pass. Goal: within 1.3x. A second peer adds the same row buttons in the plain loop, which shows what the
// grid costs beyond the components it must add. Run with --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true for medians.

#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/GameBenchmarkEngine.h"
#include "Game/Menus/Screens/SeriesListBuilder.h"
#include "Game/Menus/Widgets/SwipeCarousel.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Player/Resources/ResourceManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace
{
namespace ke = kavraengine;
using vantor::Ref;

constexpr int kItems = 60;

void StartRig()
{
    static bool s_Started = []
    {
        gamebench::StartGameRuntime(nullptr, [] { RegisterClassCallbacksOf<ResourceManager>(); });
        // The row button's script asset, as the game's bundle holds it.
        if (FindScriptForClass(vantor::ClassOf<game::ListRowButton>()) == nullptr)
            CreateScriptAssetForClass(vantor::ClassOf<game::ListRowButton>());
        return true;
    }();
    (void)s_Started;
}

// The container with its carousel and the 60 items, made for one pass.
struct GridScene
{
    ::GameObject* container = nullptr;
    std::vector<::GameObject*> objects;
    Ref<game::SwipeCarousel> carousel;
    Ref<game::PagedGrid::ItemList> items;
    Ref<ke::GameObject> parent;

    GridScene()
    {
        container = CreateGameObjectWithComponents("Thumbnails", "Transform", nullptr);
        carousel = static_cast<game::SwipeCarousel*>(
            gamebench::AddScriptBehaviour(*container, vantor::ClassOf<game::SwipeCarousel>())->GetInstance());
        parent = static_cast<ke::GameObject*>(ScriptingWrapperForObject(container));
        items = game::PagedGrid::ItemList::New();
        for (int i = 0; i < kItems; ++i)
        {
            ::GameObject* object = CreateGameObjectWithComponents("Thumbnail", "Transform", nullptr);
            objects.push_back(object);
            items->Add(static_cast<ke::GameObject*>(ScriptingWrapperForObject(object)));
        }
    }
    ~GridScene()
    {
        DestroyGameObjectHierarchy(*container);
    }
};

void BM_PagedGridBuild(benchmark::State& state)
{
    StartRig();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::optional<GridScene> scene; // on the stack, where the collector sees its references
        scene.emplace();
        Ref<game::PagedGrid> grid(game::PagedGrid::New());
        grid->carousel = scene->carousel.Get();
        grid->areaWidth = 600;
        grid->columns = 4;
        grid->rows = 1;
        grid->spacing = 10;
        grid->ComputeCellSize();
        state.ResumeTiming();
        grid->Build(scene->items.Get(), scene->parent.Get());
        benchmark::DoNotOptimize(grid->pageCount);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PagedGridBuild);

// The peers' loop: the same parenting, scale and integer cell positions, and with `withButtons` each item's
// row button with one shared callback.
void PlainPass(benchmark::State& state, bool withButtons)
{
    StartRig();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::optional<GridScene> scene; // on the stack, where the collector sees its references
        scene.emplace();
        Ref<game::PagedGrid> target(game::PagedGrid::New());
        state.ResumeTiming();
        Ref<ke::Transform> parent(scene->parent->get_transform());
        Ref<game::RowObjectCallback> callback(
            withButtons ? game::RowObjectCallback::New(
                              target.Get(), vantor::FindMethod(vantor::ClassOf<game::PagedGrid>(), "OnItemClicked", 1))
                        : nullptr);
        const int32_t cell = 142;
        for (int32_t i = 0; i < kItems; ++i)
        {
            Ref<ke::GameObject> item(scene->items->At(i));
            if (withButtons)
                Ref<game::ListRowButton>(item->AddComponent<game::ListRowButton>())->onClick = callback.Get();
            Ref<ke::Transform> transform(item->get_transform());
            transform->set_parent(parent.Get());
            transform->set_localScale(ke::Vector3::One());
            const int32_t x = (cell + 10) * i;
            transform->set_localPosition(ke::Vector3{static_cast<float>(x), 0.0f, 0.0f});
        }
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

// The peer: parenting and placing alone.
void BM_PlainParentAndPlace(benchmark::State& state)
{
    PlainPass(state, false);
}
BENCHMARK(BM_PlainParentAndPlace);

// A second peer that also adds the row buttons: what the grid costs beyond the components it must add.
void BM_PlainPlaceWithRowButtons(benchmark::State& state)
{
    PlainPass(state, true);
}
BENCHMARK(BM_PlainPlaceWithRowButtons);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_PagedGridBuild", "BM_PlainParentAndPlace", "<= 1.3"},
                                 {"BM_PagedGridBuild", "BM_PlainPlaceWithRowButtons", "<= 1.3"})
