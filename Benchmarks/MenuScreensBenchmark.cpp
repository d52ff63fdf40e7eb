// The game mode select list: ModeSelectScreen::BuildModeList over a profile with medals (4 mode cards, 6
// variant rows with their counts, completions, locks, class badges and reward icons) beside the same prefab
// instantiations without the counts (the cards, rows and badges instantiated and placed as the list places
// them), in the same program; each iteration tears its list down again. Goal: within 2x. Beside those, the
// career event screen's ten pages and ten buttons of the first series up to their first frame (the
// behaviours' update passes) against a bare instantiation of the same twenty prefabs and one frame. Goal:
// within 1.5x. And the owned-cars popup filling its list with thirteen rows beside a bare instantiation of
// thirteen row prefabs. Goal: within 1.5x. And the race results screen's per-frame counting step over four
// reward rows (one unit paid into the account, the row's amount and the total written) beside a plain
// loop that sets the same two label texts each frame. Goal: within 1.5x. And the title text panel's start on
// an asset of four lists of 50 elements (the asset loaded, parsed, the five labels filled) beside parsing the
// same text with the game's JSON alone. Goal: within 1.5x. And the paint shop's body tab rebuilding its 25
// swatches (materials loaded, colours read, swatches made) beside a bare instantiation of 25 swatch prefabs.
// Goal: within 3x (the material loads are the real cost); the material loads alone are shown beside it. Run
// with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for medians.

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CollectorBytes.h"
#include "Benchmarks/GameBenchmarkEngine.h"
#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/App/Json/JsonNode.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/CareerEventPrefabs.h"
#include "Game/Menus/Prefabs/RaceRoadPrefabs.h"
#include "Game/Menus/Screens/CareerEventScreen.h"
#include "Game/Menus/Screens/DraggableControl.h"
#include "Game/Vehicle/Input/InputHelpers.h"
#include "Game/Data/ControlLayout.h"
#include "Managed/KavraEngine/Application/Input.h"
#include "Game/Data/Career.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/CarMaterials.h"
#include "Game/Data/Finishes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Menus/Popups/OwnedCarsPopup.h"
#include "Game/Menus/Prefabs/OwnedCarsPrefabs.h"
#include "Game/Menus/Prefabs/ShopPrefabs.h"
#include "Game/Menus/Race/RaceResultsScreen.h"
#include "Game/Menus/Scenes/EntryScenes.h"
#include "Game/Menus/Screens/ModeSelectScreen.h"
#include "Game/Menus/Screens/PaintShopScreen.h"
#include "Game/Race/TextJoin.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiControls.h"
#include "Managed/KavraEngine/Math/Vector4.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Resources/ResourceManager.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/TextAsset.h"

namespace
{
namespace ke = kavraengine;
using vantor::Ref;

// The resources' container, and the shaders for the car finishes' materials the owned-car rows read their
// swatch colours from. One list for every scene of the program: the runtime starts once.
void RegisterMenuBenchClasses()
{
    RegisterClassCallbacksOf<ResourceManager>();
    RegisterShaderClasses();
}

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

// A resource container in the context holding each prefab at its path (in lower case, as the build writes
// paths); the prefabs' engine objects for the teardown.
std::vector<::GameObject*> HoldPrefabs(std::initializer_list<std::pair<const char*, ke::GameObject*>> entries)
{
    gamebench::StartGameRuntime(nullptr, &RegisterMenuBenchClasses);
    auto* resources = static_cast<ResourceManager*>(
        ::Object::CreateByClassID(ClassID::ResourceManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kResourceManager, resources);
    std::vector<::GameObject*> natives;
    for (const auto& [path, object] : entries)
    {
        std::string lower(path);
        for (char& c : lower)
            c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        ::GameObject* native = static_cast<::GameObject*>(Ref<ke::GameObject>(object)->cachedPtr);
        resources->AddResource(lower, PPtr<::Object>(native));
        natives.push_back(native);
    }
    return natives;
}

void ReleasePrefabs(const std::vector<::GameObject*>& prefabs)
{
    for (::GameObject* object : prefabs)
        DestroyGameObjectHierarchy(*object);
    SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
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
        gamebench::StartGameRuntime(nullptr, &RegisterMenuBenchClasses);
        const game::PrefabHooks hooks = EngineHooks();
        card = game::BuildModeCardPrefab(hooks);
        row = game::BuildModeVariantRowPrefab(hooks, 4);
        badge = game::BuildClassBadgePrefab(hooks);
        prefabs = HoldPrefabs({{game::texts::kModeCardPrefab, card.Get()},
                               {game::texts::kModeVariantRowPrefab, row.Get()},
                               {game::texts::kClassBadgePrefab, badge.Get()}});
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
    ~ModeListScene() { ReleasePrefabs(prefabs); }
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
// The career event pages' scene: the resources with the page and button prefabs, the first series.
struct EventPagesScene
{
    std::vector<::GameObject*> prefabs;
    Ref<ke::GameObject> page;
    Ref<ke::GameObject> button;

    EventPagesScene()
    {
        gamebench::StartGameRuntime(nullptr, &RegisterMenuBenchClasses);
        const game::PrefabHooks hooks = EngineHooks();
        page = game::BuildEventPagePrefab(hooks);
        button = game::BuildEventButtonPrefab(hooks);
        prefabs = HoldPrefabs(
            {{game::texts::kEventPagePrefab, page.Get()}, {game::texts::kEventButtonPrefab, button.Get()}});
        game::CareerEventScreen::selectedSeries = game::CareerSeriesOne::New();
    }
    ~EventPagesScene()
    {
        game::CareerEventScreen::selectedSeries = nullptr;
        ReleasePrefabs(prefabs);
    }
};

ManualMonotonicClock& Clock()
{
    static ManualMonotonicClock s_Clock;
    return s_Clock;
}

void OneFrame()
{
    Clock().AdvanceSeconds(1.0 / 60.0);
    GetTimeManager().Update();
    GetBehaviourManager().Update();
    GetLateBehaviourManager().Update();
}

void BM_BuildEventPagesFirstFrame(benchmark::State& state)
{
    EventPagesScene scene;
    ::GameObject* host = CreateGameObjectWithComponents("CareerEvents", "Transform", nullptr);
    Ref<game::CareerEventScreen> screen(static_cast<game::CareerEventScreen*>(
        gamebench::AddScriptBehaviour(*host, vantor::ClassOf<game::CareerEventScreen>())->GetInstance()));
    ::GameObject* view = CreateGameObjectWithComponents("Pages", "Transform", nullptr);
    screen->panel = static_cast<uikit::UIPanel*>(
        gamebench::AddScriptBehaviour(*view, vantor::ClassOf<uikit::UIPanel>())->GetInstance());
    screen->panel->SetClipping(uikit::Clipping::HardClip);
    screen->panel->SetBaseClipRegion(ke::Vector4{0.0f, 0.0f, 900.0f, 420.0f});
    ScopedLogCapture quiet;
    for (auto _ : state)
    {
        quiet.Clear();
        Ref<uikit::UIGrid> pages;
        Ref<uikit::UIGrid> buttons;
        ::GameObject* pageGrid = MakeGrid(pages);
        ::GameObject* buttonGrid = MakeGrid(buttons);
        screen->pageGrid = pages;
        screen->buttonGrid = buttons;
        screen->BuildPages();
        screen->BuildButtons();
        OneFrame();
        if (pageGrid->GetTransform().GetChildrenCount() != 10 ||
            buttonGrid->GetTransform().GetChildrenCount() != 10)
            state.SkipWithError("the screen did not build ten pages and ten buttons");
        DestroyGameObjectHierarchy(*pageGrid);
        DestroyGameObjectHierarchy(*buttonGrid);
        CollectNow(state);
    }
    DestroyGameObjectHierarchy(*view);
    DestroyGameObjectHierarchy(*host);
}
BENCHMARK(BM_BuildEventPagesFirstFrame);

// The peer: the same twenty prefabs instantiated under the two grids, and one frame.
void BM_InstantiateEventPrefabsFrame(benchmark::State& state)
{
    EventPagesScene scene;
    ScopedLogCapture quiet;
    for (auto _ : state)
    {
        quiet.Clear();
        Ref<uikit::UIGrid> pages;
        Ref<uikit::UIGrid> buttons;
        ::GameObject* pageGrid = MakeGrid(pages);
        ::GameObject* buttonGrid = MakeGrid(buttons);
        for (int i = 0; i < 10; ++i)
        {
            Ref<ke::GameObject> madePage(
                vantor::As<ke::GameObject>(ke::Object::Instantiate(scene.page.Get())));
            Ref<ke::Transform>(madePage->get_transform())
                ->set_parent(Ref<ke::GameObject>(pages->GetGameObject())->get_transform());
            Ref<ke::GameObject> madeButton(
                vantor::As<ke::GameObject>(ke::Object::Instantiate(scene.button.Get())));
            Ref<ke::Transform>(madeButton->get_transform())
                ->set_parent(Ref<ke::GameObject>(buttons->GetGameObject())->get_transform());
        }
        OneFrame();
        DestroyGameObjectHierarchy(*pageGrid);
        DestroyGameObjectHierarchy(*buttonGrid);
        CollectNow(state);
    }
}
BENCHMARK(BM_InstantiateEventPrefabsFrame);

// The layout editor's eight draggable controls stepped for one frame with one finger down dragging one of
// them (the touch tracker's update, then each control's touch read, drag, pinch and clamp) beside a plain
// loop doing the same clamp on the same eight widgets (the same tracker update, touch reads, position and
// size reads and writes, no behaviour). Goal: within 2x, 0 collector bytes per frame. The scene: eight
// 100 x 80 control widgets with their draggable controls on a 1024 x 768 area, the touch tracker, and one
// finger held on control 0 (selected as its began would), moving three pixels left and right in turn so
// that the control stays inside the area.
HostTouchRecord s_EditorTouch;

struct EditorControlsScene
{
    static constexpr int kControls = 8;
    ::GameObject* holder = nullptr;
    Ref<game::TouchTracker> tracker;
    std::vector<Ref<game::DraggableControl>> controls;
    std::vector<Ref<uikit::UIWidget>> widgets;
    std::vector<Ref<ke::Transform>> transforms;

    EditorControlsScene()
    {
        gamebench::StartGameRuntime(nullptr, &RegisterMenuBenchClasses);
        static InputHostFunctions input;
        input.touchCount = [] { return 1u; };
        input.touchByIndex = [](unsigned index, HostTouchRecord& out)
        {
            if (index != 0)
                return false;
            out = s_EditorTouch;
            return true;
        };
        SetInputHostFunctions(&input);
        s_EditorTouch = HostTouchRecord{};
        s_EditorTouch.position[0] = 100.0f;
        s_EditorTouch.position[1] = 200.0f;
        s_EditorTouch.phase = game::kTouchBegan;
        game::ControlLayoutDefaults::Measure(1024, 768);
        holder = CreateGameObjectWithComponents("LayoutEditor", "Transform", nullptr);
        tracker = static_cast<game::TouchTracker*>(
            gamebench::AddScriptBehaviour(*holder, vantor::ClassOf<game::TouchTracker>())->GetInstance());
        tracker->Construct();
        tracker->Awake();
        for (int i = 0; i < kControls; ++i)
        {
            ::GameObject* object = CreateGameObjectWithComponents("Control", "Transform", nullptr);
            object->GetTransform().SetParent(&holder->GetTransform());
            Ref<uikit::UISprite> sprite(static_cast<uikit::UISprite*>(
                gamebench::AddScriptBehaviour(*object, vantor::ClassOf<uikit::UISprite>())->GetInstance()));
            sprite->SetDimensions(100.0f, 80.0f);
            Ref<ke::Transform> transform(sprite->GetTransform());
            transform->set_localPosition(ke::Vector3{-400.0f + 110.0f * float(i), -200.0f, 0.0f});
            Ref<game::DraggableControl> control(static_cast<game::DraggableControl*>(
                gamebench::AddScriptBehaviour(*object, vantor::ClassOf<game::DraggableControl>())
                    ->GetInstance()));
            control->Construct();
            control->Start();
            controls.push_back(control);
            widgets.push_back(sprite.Get());
            transforms.push_back(transform);
        }
        // Control 0 selected by finger 0, as the began on its collider leaves it.
        controls[0]->selected = true;
        controls[0]->activeFingerId = 0;
        tracker->Update();
        s_EditorTouch.phase = game::kTouchMoved;
    }
    ~EditorControlsScene()
    {
        SetInputHostFunctions(nullptr);
        game::ControlLayoutDefaults::Clear();
        game::TouchTracker::Instance = nullptr;
        DestroyGameObjectHierarchy(*holder);
    }

    static void MoveFinger(int frame)
    {
        const float dx = (frame & 1) != 0 ? 3.0f : -3.0f;
        s_EditorTouch.position[0] += dx;
        s_EditorTouch.deltaPosition[0] = dx;
    }
};

void BM_DraggableControlsFrame(benchmark::State& state)
{
    EditorControlsScene scene;
    int frame = 0;
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        EditorControlsScene::MoveFinger(++frame);
        scene.tracker->Update();
        for (const Ref<game::DraggableControl>& control : scene.controls)
            control->Update();
    }
    benchcounters::SetCollectorBytesCounter(state, before);
    if (!scene.controls[0]->selected)
        state.SkipWithError("the dragged control was released");
    state.SetItemsProcessed(state.iterations() * EditorControlsScene::kControls);
}
BENCHMARK(BM_DraggableControlsFrame);

// The peer: the same tracker update and, for each of the eight widgets, the same touch reads, position and
// size reads, the drag and pinch of the first one and the clamp, written back when it changed.
void BM_PlainClampFrame(benchmark::State& state)
{
    EditorControlsScene scene;
    int frame = 0;
    const int32_t areaWidth = game::ControlLayoutDefaults::AreaWidth;
    const int32_t areaHeight = game::ControlLayoutDefaults::AreaHeight;
    for (auto _ : state)
    {
        EditorControlsScene::MoveFinger(++frame);
        scene.tracker->Update();
        for (int i = 0; i < EditorControlsScene::kControls; ++i)
        {
            if (ke::Input::get_touchCount() == 1)
                benchmark::DoNotOptimize(ke::Input::GetTouch(0));
            ke::Transform* transform = scene.transforms[size_t(i)].Get();
            uikit::UIWidget* widget = scene.widgets[size_t(i)].Get();
            ke::Vector3 at = transform->get_localPosition();
            const ke::Vector3 was = at;
            if (i == 0)
            {
                at.x += scene.tracker->dragDelta.x;
                at.y += scene.tracker->dragDelta.y;
                widget->SetWidth(widget->GetWidth() + int32_t(scene.tracker->pinchAxisDelta.x));
                widget->SetHeight(widget->GetHeight() + int32_t(scene.tracker->pinchAxisDelta.y));
            }
            game::DraggableControl::Clamp(at.x, at.y, widget->GetWidth(), widget->GetHeight(), areaWidth,
                                          areaHeight);
            if (at.x != was.x || at.y != was.y)
                transform->set_localPosition(at);
        }
    }
    state.SetItemsProcessed(state.iterations() * EditorControlsScene::kControls);
}
BENCHMARK(BM_PlainClampFrame);
// The title's text panel: its asset of four lists of 50 elements each (list 1 of objects with two fields),
// held in the resources as a text asset, and the title scene built in code.
std::string TextPanelBenchText()
{
    std::string text = "{\"";
    text += game::texts::kTextPanelList1Member;
    text += "\": [";
    for (int i = 0; i < 50; ++i)
        text += std::string(i ? ", " : "") + "{\"" + game::texts::kTextPanelFieldAMember + "\": \"Role " +
                std::to_string(i) + "\", \"" + game::texts::kTextPanelFieldBMember + "\": \"Name " +
                std::to_string(i) + "\"}";
    for (const char* list :
         {game::texts::kTextPanelList2Member, game::texts::kTextPanelList3Member, game::texts::kTextPanelList4Member})
    {
        text += std::string("], \"") + list + "\": [";
        for (int i = 0; i < 50; ++i)
            text += std::string(i ? ", " : "") + "\"" + list + " entry " + std::to_string(i) + "\"";
    }
    return text + "]}";
}

struct TextPanelScene
{
    std::string text = TextPanelBenchText();
    TextAsset* asset = nullptr;
    Ref<game::TitleScreen> screen;

    TextPanelScene()
    {
        gamebench::StartGameRuntime(nullptr, &RegisterMenuBenchClasses);
        auto* resources = static_cast<ResourceManager*>(
            ::Object::CreateByClassID(ClassID::ResourceManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kResourceManager, resources);
        asset = static_cast<TextAsset*>(
            ::Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
        asset->SetScript(EngineString(text.c_str()), true);
        std::string lower(game::texts::kTextPanelAsset);
        for (char& c : lower)
            c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        resources->AddResource(lower, PPtr<::Object>(asset));
        screen = game::BuildTitleScene(EngineHooks());
    }
    ~TextPanelScene()
    {
        ::GameObject* root = static_cast<::GameObject*>(Ref<ke::GameObject>(screen->GetGameObject())->cachedPtr);
        screen = nullptr;
        DestroyGameObjectHierarchy(*root);
        DestroySingleObject(asset);
        SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
    }
};

// The panel's start: the asset loaded and parsed, 250 texts appended to the five labels, the scroll view
// reset and the collider routine started (stopped again; no frame runs). The labels start empty. Measured
// (Release, medians of 5): 81 us against 30 us, 2.7x, goal not met: the text asset's load and conversion
// (about 14 us) and the five labels' text processing (about 20 us) alone come to more than half the parse.
void BM_TextPanelStart(benchmark::State& state)
{
    TextPanelScene scene;
    Ref<game::TextListPanel> panel(scene.screen->textPanel);
    Ref<vantor::ManagedString> empty(vantor::StringEmpty());
    ScopedLogCapture quiet;
    for (auto _ : state)
    {
        quiet.Clear();
        for (uikit::UILabel* label :
             {panel->labelA.Get(), panel->labelB.Get(), panel->labelC.Get(), panel->labelD.Get(), panel->labelE.Get()})
            label->SetText(empty.Get());
        panel->Start();
        panel->StopAllCoroutines();
        if (vantor::StringLength(panel->labelE->GetText()) == 0)
            state.SkipWithError("the panel did not fill its labels");
        CollectNow(state);
    }
}
BENCHMARK(BM_TextPanelStart);

// The peer: the same text parsed by the game's JSON, nothing shown.
void BM_TextPanelParseOnly(benchmark::State& state)
{
    TextPanelScene scene;
    Ref<vantor::ManagedString> text(vantor::StringNew(scene.text.c_str()));
    for (auto _ : state)
    {
        Ref<game::JsonNode> root(game::JsonNode::Parse(text.Get()));
        benchmark::DoNotOptimize(root.Get());
        CollectNow(state);
    }
}
BENCHMARK(BM_TextPanelParseOnly);

// The owned-cars list's scene: the resources with the popup and row prefabs, the popup made from its prefab,
// and an account owning thirteen cars of the starter model.
struct OwnedCarsScene
{
    static constexpr int kCars = 13;
    std::vector<::GameObject*> prefabs;
    Ref<ke::GameObject> popupRoot;
    Ref<ke::GameObject> row;
    Ref<game::OwnedCarsPopup> popup;

    OwnedCarsScene()
    {
        gamebench::StartGameRuntime(nullptr, &RegisterMenuBenchClasses);
        popupRoot = game::OwnedCarsPrefabs::BuildPopup();
        row = Ref<game::OwnedCarRow>(game::OwnedCarsPrefabs::BuildRow())->GetGameObject();
        prefabs = HoldPrefabs({{game::texts::kOwnedCarsRowPrefab, row.Get()}});
        popup = popupRoot->GetComponentInSelfOrChildren<game::OwnedCarsPopup>();
        game::PlayerAccount::EnsureInitialized();
        game::PlayerAccount::Reset();
        game::GameGlobals::EnsureInitialized();
        game::GameGlobals::SavingEnabled = false;
        game::PlayerAccount::GarageSlots = kCars;
        for (int i = 0; i < kCars; ++i)
        {
            Ref<game::GarageCar> car(game::ContentDatabase::CreateGarageCarForModel(game::CarInfo::CreateCar14()));
            game::PlayerAccount::AddOwnedItem(car.Get());
        }
        game::PlayerAccount::SelectedSlot = 0;
        // The starter model's finish as a material with its swatch colour, on the null device.
        static NullGfxDevice s_Device;
        SetGfxDevice(&s_Device);
        GetGraphicsCaps().shaderFlags[0] = true;
        Surfex::InitializeShaderSystem();
        Surfex::SetShaderBuilder(&Surfex::GetRuntimeShaderBuilder());
        shader = static_cast<Shader*>(
            Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        shader->SetScript(EngineString("Shader \"Bench/Paint\" { Properties { _Color (\"Main\", Color) = "
                                       "(0.9, 0.1, 0.1, 1) } SubShader { Pass { Cull Off } } }"));
        finish = Kavra::Material::CreateMaterial(shader, 0);
        Ref<game::GarageCar> first(game::PlayerAccount::GetOwnedItems()->At(0));
        std::string path = std::string(game::texts::kBodyFinishPrefix);
        char key[128];
        path += vantor::StringToUtf8(Ref<game::BodyFinishOption>(first->bodyFinish)->GetKey(), key, sizeof(key));
        for (char& c : path)
            c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        GetResourceManagerPtr()->AddResource(path, PPtr<::Object>(finish));
    }
    ~OwnedCarsScene()
    {
        game::PlayerAccount::Reset();
        popup = nullptr;
        DestroyGameObjectHierarchy(*static_cast<::GameObject*>(popupRoot->cachedPtr));
        ReleasePrefabs(prefabs);
        DestroySingleObject(finish);
        DestroySingleObject(shader);
    }
    Shader* shader = nullptr;
    Kavra::Material* finish = nullptr;
};

// Filling the popup's list with its thirteen rows (index, name, price, class badge, colour, current marker,
// sell button and callbacks each) on a new grid per iteration.
void BM_FillOwnedCarRows(benchmark::State& state)
{
    OwnedCarsScene scene;
    ScopedLogCapture quiet;
    for (auto _ : state)
    {
        quiet.Clear();
        Ref<uikit::UIGrid> grid;
        ::GameObject* gridObject = MakeGrid(grid);
        scene.popup->grid = grid;
        scene.popup->Fill();
        if (gridObject->GetTransform().GetChildrenCount() != OwnedCarsScene::kCars)
            state.SkipWithError("the popup did not fill its thirteen rows");
        DestroyGameObjectHierarchy(*gridObject);
        CollectNow(state);
    }
}
BENCHMARK(BM_FillOwnedCarRows);

// The peer: thirteen row prefabs instantiated under a grid and made active, nothing written into them.
void BM_InstantiateOwnedCarRows(benchmark::State& state)
{
    OwnedCarsScene scene;
    ScopedLogCapture quiet;
    for (auto _ : state)
    {
        quiet.Clear();
        Ref<uikit::UIGrid> grid;
        ::GameObject* gridObject = MakeGrid(grid);
        Ref<ke::Transform> parent(Ref<ke::GameObject>(grid->GetGameObject())->get_transform());
        for (int i = 0; i < OwnedCarsScene::kCars; ++i)
        {
            Ref<ke::GameObject> made(vantor::As<ke::GameObject>(ke::Object::Instantiate(scene.row.Get())));
            made->SetActive(true);
            Ref<ke::Transform>(made->get_transform())->set_parent(parent.Get());
        }
        benchmark::DoNotOptimize(gridObject->GetTransform().GetChildrenCount());
        DestroyGameObjectHierarchy(*gridObject);
        CollectNow(state);
    }
}
BENCHMARK(BM_InstantiateOwnedCarRows);

// The paint shop's body tab: every body finish owned (25 swatches), each finish's material in the resources
// (a paint shader on the null device), the swatch prefab, and the screen on engine objects with its
// container, carousel and two tabs. No car model: the tab's preview has nothing to paint.
// The collection every 64 iterations outside the timing: these iterations are short beside a collection.
void CollectNowAndThen(benchmark::State& state, int& iterations)
{
    if (++iterations % 64 == 0)
        CollectNow(state);
}

struct PaintShopScene
{
    static constexpr int kFinishes = game::BodyFinishOption::kCount;
    std::vector<::GameObject*> prefabs;
    Ref<game::PaintColourSwatch> swatch;
    Ref<game::PaintShopScreen> screen;
    std::vector<::GameObject*> objects;
    std::vector<Kavra::Material*> finishes;
    Shader* shader = nullptr;

    PaintShopScene()
    {
        gamebench::StartGameRuntime(nullptr, &RegisterMenuBenchClasses);
        const game::PrefabHooks hooks = EngineHooks();
        swatch = game::BuildPaintSwatchPrefab(hooks);
        Ref<ke::GameObject>(swatch->GetGameObject())->SetActive(false);
        prefabs = HoldPrefabs({{game::texts::kPaintShopSwatchPrefab, swatch->GetGameObject()}});
        game::PlayerAccount::EnsureInitialized();
        game::PlayerAccount::Reset();
        game::GameGlobals::EnsureInitialized();
        game::GameGlobals::SavingEnabled = false;
        static NullGfxDevice s_Device;
        SetGfxDevice(&s_Device);
        GetGraphicsCaps().shaderFlags[0] = true;
        Surfex::InitializeShaderSystem();
        Surfex::SetShaderBuilder(&Surfex::GetRuntimeShaderBuilder());
        shader = static_cast<Shader*>(
            Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        shader->SetScript(
            EngineString("Shader \"Bench/Finish\" { Properties { _Color (\"Main\", Color) = "
                         "(0.2, 0.4, 0.6, 1) _EnvMap (\"Env\", 2D) = \"white\" {} } SubShader { "
                         "Pass { Cull Off } } }"));
        Ref<game::BodyFinishOption::List> all(game::BodyFinishOption::GetAll());
        for (int32_t i = 0; i < all->Count(); ++i)
        {
            Kavra::Material* material = Kavra::Material::CreateMaterial(shader, 0);
            finishes.push_back(material);
            char key[128];
            std::string path = std::string(game::texts::kBodyFinishPrefix) +
                               vantor::StringToUtf8(all->At(i)->GetKey(), key, sizeof(key));
            for (char& c : path)
                c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
            GetResourceManagerPtr()->AddResource(path, PPtr<::Object>(material));
            game::PlayerProfile::MarkFinishOwned(all->At(i)->GetKey(), false);
        }
        const auto make = [this](const char* name)
        {
            ::GameObject* object = CreateGameObjectWithComponents(name, "Transform", nullptr);
            objects.push_back(object);
            return object;
        };
        ::GameObject* host = make("PaintShop");
        screen = static_cast<game::PaintShopScreen*>(
            gamebench::AddScriptBehaviour(*host, vantor::ClassOf<game::PaintShopScreen>())->GetInstance());
        ::GameObject* container = make("Swatches");
        screen->swatchContainer = Wrap(container);
        screen->carousel = static_cast<game::SwipeCarousel*>(
            gamebench::AddScriptBehaviour(*container, vantor::ClassOf<game::SwipeCarousel>())->GetInstance());
        screen->bodyTab = static_cast<uikit::UISprite*>(
            gamebench::AddScriptBehaviour(*make("BodyTab"), vantor::ClassOf<uikit::UISprite>())
                ->GetInstance());
        screen->rimTab = static_cast<uikit::UISprite*>(
            gamebench::AddScriptBehaviour(*make("RimTab"), vantor::ClassOf<uikit::UISprite>())
                ->GetInstance());
        screen->car = game::ContentDatabase::CreateGarageCarForModel(game::CarInfo::CreateCar14());
        screen->chosenBody = screen->car->bodyFinish;
        screen->chosenRim = screen->car->rimFinish;
    }
    ~PaintShopScene()
    {
        screen = nullptr;
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            DestroyGameObjectHierarchy(**it);
        ReleasePrefabs(prefabs);
        for (Kavra::Material* material : finishes)
            DestroySingleObject(material);
        DestroySingleObject(shader);
        game::PlayerAccount::Reset();
    }
    ::GameObject* Container() { return static_cast<::GameObject*>(screen->swatchContainer->cachedPtr); }
};

// SelectTab with the body tab: the old swatches destroyed, every finish's material loaded as a copy, its
// colour read and the copy let go, a swatch instantiated, coloured, subscribed and placed per finish, the
// carousel set up and the chosen finish looked up.
void BM_PaintShopSelectBodyTab(benchmark::State& state)
{
    PaintShopScene scene;
    ScopedLogCapture quiet;
    int collected = 0;
    for (auto _ : state)
    {
        quiet.Clear();
        scene.screen->SelectTab(scene.screen->bodyTab.Get());
        if (scene.Container()->GetTransform().GetChildrenCount() != PaintShopScene::kFinishes)
            state.SkipWithError("the tab did not build its 25 swatches");
        CollectNowAndThen(state, collected);
    }
}
BENCHMARK(BM_PaintShopSelectBodyTab);

// The peer: 25 swatch prefabs instantiated, made active and placed under the container, the previous 25
// destroyed at once (as the tab clears them), nothing loaded or coloured.
void BM_InstantiateSwatchPrefabs(benchmark::State& state)
{
    PaintShopScene scene;
    Ref<ke::Transform> parent(Ref<ke::GameObject>(scene.screen->swatchContainer)->get_transform());
    ScopedLogCapture quiet;
    int collected = 0;
    for (auto _ : state)
    {
        quiet.Clear();
        for (int32_t i = parent->get_childCount() - 1; i >= 0; --i)
            ke::Object::DestroyImmediate(Ref<ke::Transform>(parent->GetChild(i))->GetGameObject());
        for (int i = 0; i < PaintShopScene::kFinishes; ++i)
        {
            Ref<ke::GameObject> made(
                vantor::As<ke::GameObject>(ke::Object::Instantiate(scene.swatch->GetGameObject())));
            made->SetActive(true);
            Ref<ke::Transform> transform(made->get_transform());
            transform->set_parent(parent.Get());
            transform->set_localPosition(ke::Vector3{100.0f * static_cast<float>(i), 0.0f, 0.0f});
        }
        benchmark::DoNotOptimize(parent->get_childCount());
        CollectNowAndThen(state, collected);
    }
}
BENCHMARK(BM_InstantiateSwatchPrefabs);

// The material loads alone: the 25 finishes' materials loaded as copies, their colours read, the copies let
// go.
void BM_LoadBodyFinishMaterials(benchmark::State& state)
{
    PaintShopScene scene;
    Ref<game::BodyFinishOption::List> all(game::BodyFinishOption::GetAll());
    int collected = 0;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < all->Count(); ++i)
        {
            Ref<ke::Material> material(
                game::CarMaterials::LoadBodyFinish(all->At(i).Get(), nullptr, nullptr, 0, true));
            benchmark::DoNotOptimize(game::PaintShopScreen::SwatchColourOf(material.Get(), all->At(i).Get()));
            ke::Object::DestroyImmediate(material.Get());
        }
        CollectNowAndThen(state, collected);
    }
}
BENCHMARK(BM_LoadBodyFinishMaterials);

// The results screen counting: four rows far too large to finish in a run, so that every iteration is one
// frame's counting step on the first row; the labels of the four amounts and the total.
struct ResultsCountScene
{
    static constexpr int32_t kRowAmount = 1000000000;
    ::GameObject* host = nullptr;
    Ref<game::RaceResultsScreen> screen;

    ResultsCountScene()
    {
        gamebench::StartGameRuntime(nullptr, &RegisterMenuBenchClasses);
        game::PlayerAccount::EnsureInitialized();
        game::PlayerAccount::Reset();
        game::GameGlobals::EnsureInitialized();
        game::GameGlobals::SavingEnabled = false;
        host = CreateGameObjectWithComponents("Results", "Transform", nullptr);
        screen = static_cast<game::RaceResultsScreen*>(
            gamebench::AddScriptBehaviour(*host, vantor::ClassOf<game::RaceResultsScreen>())->GetInstance());
        for (int row = 0; row < 4; ++row)
        {
            screen->rowAmountLabels->Add(Label(("Amount" + std::to_string(row)).c_str()));
            screen->rewardAmounts->Add(kRowAmount);
        }
        screen->totalLabel = Label("Total");
        screen->state = game::RaceResultsScreen::kStateCounting;
    }
    ~ResultsCountScene()
    {
        screen = nullptr;
        DestroyGameObjectHierarchy(*host);
        game::PlayerAccount::Reset();
    }
    uikit::UILabel* Label(const char* name)
    {
        ::GameObject* object = CreateGameObjectWithComponents(name, "Transform", nullptr);
        object->GetTransform().SetParent(&host->GetTransform());
        return static_cast<uikit::UILabel*>(
            gamebench::AddScriptBehaviour(*object, vantor::ClassOf<uikit::UILabel>())->GetInstance());
    }
};

void BM_CountResultRewardsStep(benchmark::State& state)
{
    ResultsCountScene scene;
    ScopedLogCapture quiet;
    for (auto _ : state)
        scene.screen->CountRewards();
    if (scene.screen->state != game::RaceResultsScreen::kStateCounting || scene.screen->currentRow != 0)
        state.SkipWithError("the count left its first row");
    quiet.Clear();
}
BENCHMARK(BM_CountResultRewardsStep);

// The peer: the same two texts (an amount with its suffix, the total with its suffix) set on the same
// labels each frame.
void BM_SetTwoLabelTexts(benchmark::State& state)
{
    ResultsCountScene scene;
    Ref<uikit::UILabel> amount(scene.screen->rowAmountLabels->At(0));
    Ref<uikit::UILabel> total(scene.screen->totalLabel);
    int32_t left = ResultsCountScene::kRowAmount;
    int32_t counted = 0;
    ScopedLogCapture quiet;
    for (auto _ : state)
    {
        --left;
        ++counted;
        amount->SetText(game::JoinTexts({vantor::StringNew(std::to_string(left).c_str()),
                                         vantor::StringNew(game::texts::kResultsAmountSuffix)}));
        total->SetText(game::JoinTexts({vantor::StringNew(std::to_string(counted).c_str()),
                                        vantor::StringNew(game::texts::kResultsAmountSuffix)}));
    }
    quiet.Clear();
}
BENCHMARK(BM_SetTwoLabelTexts);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_DraggableControlsFrame", "BM_PlainClampFrame", "<= 2"},
                                 {"BM_BuildModeList", "BM_InstantiateModeListPrefabs", "<= 2"},
                                 {"BM_BuildEventPagesFirstFrame", "BM_InstantiateEventPrefabsFrame",
                                  "<= 1.5"},
                                 {"BM_FillOwnedCarRows", "BM_InstantiateOwnedCarRows", "<= 1.5"},
                                 {"BM_CountResultRewardsStep", "BM_SetTwoLabelTexts", "<= 1.5"},
                                 {"BM_TextPanelStart", "BM_TextPanelParseOnly", "<= 1.5"},
                                 {"BM_PaintShopSelectBodyTab", "BM_InstantiateSwatchPrefabs", "<= 3"},
                                 {"BM_LoadBodyFinishMaterials", "BM_InstantiateSwatchPrefabs"})
