/*
 * Builds the menu scenes' levels out of live engine objects and fills in the shared resources that
 * their showrooms look up by path. MakeMenuLevel finds the scene's row in the table, makes the UI
 * root, runs the scene's builder under it, adds the bars, showroom and tween manager the row or
 * the result calls for, then gathers what was made. Nothing is handed back by the helpers: new
 * objects are told from older ones by comparing the root objects with a snapshot taken before the
 * first one is made. Finishing passes over the gathered objects set layers, camera masks, atlases
 * and fonts, and record where the tappable objects lie. Script assets go to the shared resources,
 * while the scene's objects go to the level.
 */
#include "Tools/GameData/GameMenuLevels.h"

#include <algorithm>
#include <set>

#include "Game/App/Navigation/SceneId.h"
#include "Game/App/Sync/ProfileSync.h"
#include "Game/App/Tween/Tween.h"
#include "Game/Data/CarBodyKit.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/Finishes.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Game/Menus/Scenes/AchievementsScene.h"
#include "Game/Menus/Scenes/CareerDealerScenes.h"
#include "Game/Menus/Scenes/CareerEventScene.h"
#include "Game/Menus/Scenes/ChallengeLaunchScene.h"
#include "Game/Menus/Scenes/ControlLayoutEditorScene.h"
#include "Game/Menus/Scenes/EntryScenes.h"
#include "Game/Menus/Scenes/LeaderboardScene.h"
#include "Game/Menus/Scenes/MainScene.h"
#include "Game/Menus/Scenes/ModeSelectScene.h"
#include "Game/Menus/Scenes/OptionsScenes.h"
#include "Game/Menus/Scenes/RaceResultsScene.h"
#include "Game/Menus/Scenes/RewardRevealScene.h"
#include "Game/Menus/Scenes/ShopScenes.h"
#include "Game/Menus/Scenes/TrackSelectScene.h"
#include "Game/Menus/Screens/BrandSelectScreen.h"
#include "Game/Menus/Screens/CarDealerScreen.h"
#include "Game/Menus/Screens/CareerSeriesScreen.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Game/Vehicle/Hud/HudSupport.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/EngineSetup/EngineSetup.h"
#include "Tools/GameData/GameCar.h"
#include "Tools/GameData/GameMenuAssets.h"
#include "Tools/GameData/GameMenuLooks.h"
#include "Tools/GameData/GameShaders.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace gamebundle
{
namespace
{
namespace ke = kavraengine;
using vantor::Ref;

// The places recorded for all levels made so far. Making a scene again appends its places a second
// time, so the list has to be cleared between runs that should not mix.
std::vector<MenuButtonPlace> s_Places;

std::string LowerCase(std::string text)
{
    // Folds ASCII letters alone: the bytes of other characters in a UTF-8 path stay as they are,
    // so two paths that differ in the case of such a letter remain different keys.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

std::vector<GameObject*> RootGameObjects()
{
    // Looks through the game objects alive in the whole process, not those of one level, which is
    // why callers compare the result with an earlier snapshot.
    std::vector<Object*> all;
    Object::FindAllDerivedObjects(ClassID::GameObject, &all, false);
    std::vector<GameObject*> roots;
    for (Object* object : all)
    {
        auto* gameObject = static_cast<GameObject*>(object);
        // An object without a transform can be neither a root nor a child here and is passed over,
        // since GetTransform is called on the next operand.
        if (gameObject->GetTransformPtr() != nullptr && gameObject->GetTransform().GetParent() == nullptr)
            roots.push_back(gameObject);
    }
    // Sorting by instance ID makes the result independent of the order in which the objects were
    // found, and NewTrees hands this order on to the written level.
    std::sort(roots.begin(), roots.end(),
              [](GameObject* a, GameObject* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return roots;
}

// Appends a tree depth first: the object, its components, then each child's whole tree. A root R
// with children A and B gives R, R's components, A, A's components and descendants, then B. The
// root goes in as well, and nothing checks for objects already in the list.
void KeepTree(GameObject& root, std::vector<Object*>& out)
{
    out.push_back(&root);
    for (int i = 0; i < root.GetComponentCount(); ++i)
        out.push_back(&root.GetComponentAtIndex(i));
    Transform& transform = root.GetTransform();
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        KeepTree(transform.GetChild(i).GetGameObject(), out);
}

// The engine object behind a managed one. The pointer is dereferenced unchecked, so the managed
// object must not be null and its engine object must exist.
GameObject& Native(ke::GameObject* object)
{
    return *static_cast<GameObject*>(object->cachedPtr);
}
// The way back from Native: the managed wrapper of an engine object, which the prefab builders
// work with.
ke::GameObject* Managed(GameObject& object)
{
    return static_cast<ke::GameObject*>(ScriptingWrapperForObject(&object));
}

// The behaviour as loading attaches one: its script (found, else made), then attached to the object.
vantor::Object* AddScriptBehaviour(GameObject& target, vantor::Class* klass)
{
    // Looking for the script first lets all behaviours of one class share one script asset, which
    // KeepScripts then writes once.
    ScriptAsset* script = FindScriptForClass(klass);
    if (script == nullptr)
    {
        script = CreateScriptAssetForClass(klass);
        script->SetName(klass->name);
        // The kit's event camera reads the touches before any screen's update.
        if (klass == vantor::ClassOf<uikit::UICamera>())
            script->SetExecutionOrder(uikit::kUICameraExecutionOrder);
    }
    auto* behaviour = static_cast<ScriptBehaviour*>(
        Object::CreateByClassID(ClassID::ScriptBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->Reset();
    // The script is set before the behaviour is attached, and the managed instance is asked for
    // last, when both the class and the owner are known.
    behaviour->SetScript(script->GetInstanceID());
    target.AttachComponent(*behaviour);
    return static_cast<vantor::Object*>(behaviour->GetInstance());
}

// The callbacks and assets the prefab builders make their parts with. Both callbacks capture
// nothing, so the hooks can be copied and kept beyond this call. Objects made through makeObject
// start on the menus' layer, unlike those made directly by the managed API, which MakeMenuLevel
// moves there later.
game::PrefabHooks MenuHooks()
{
    game::PrefabHooks hooks;
    hooks.makeObject = [](const char* name)
    {
        GameObject* object = CreateGameObjectWithComponents(name, "Transform", nullptr);
        object->SetLayer(kMenuUiLayer);
        return Managed(*object);
    };
    hooks.addBehaviour = [](ke::GameObject* object, vantor::Class* klass)
    { return AddScriptBehaviour(Native(object), klass); };
    hooks.layer = kMenuUiLayer;
    const GameMenuAssets& assets = GetGameMenuAssets();
    hooks.atlas = assets.atlas;
    hooks.font = assets.font;
    return hooks;
}

// Makes an object with a transform on the menus' layer. The parent is set before the position, so
// `local` is relative to the parent; with a null parent the object is a root of its own.
GameObject& Node(const char* name, GameObject* parent, const Vector3f& local)
{
    GameObject& object = *CreateGameObjectWithComponents(name, "Transform", nullptr);
    object.SetLayer(kMenuUiLayer);
    if (parent != nullptr)
        object.GetTransform().SetParent(&parent->GetTransform());
    object.GetTransform().SetLocalPosition(local);
    return object;
}

// Adds a behaviour of class T and returns it typed. The unchecked cast holds because the instance
// is made from T's own class.
template <class T> T* AddKit(GameObject& object)
{
    return static_cast<T*>(AddScriptBehaviour(object, vantor::ClassOf<T>()));
}

// The UI root with its panel, the five anchors, the layout area probe and the kit's UI camera (which
// clears the screen unless a showroom camera draws below it).
GameObject& MakeUiRoot(bool showroom)
{
    // Made without a parent and under this exact name: RecordButtons and the layer pass of
    // MakeMenuLevel recognise the UI's tree by the name of its root.
    GameObject& root = Node(game::texts::kUiRootName, nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    // The UI's height in its own units. MenuButtonScreenCentre divides by the same constant, so
    // the two have to stay equal for recorded places to land on the right pixels.
    AddKit<uikit::UIRoot>(root)->manualHeight = kMenuManualHeight;
    AddKit<uikit::UIPanel>(root);

    GameObject& anchors = Node("Anchors", &root, Vector3f(0.0f, 0.0f, 0.0f));
    auto* set = AddKit<game::UiAnchorSet>(anchors);
    // Pointers to the five fields let one loop make and assign the anchors; the slots and the
    // names are paired by index, so both arrays must keep the same order.
    Ref<ke::Transform>* const slots[5] = {&set->anchor1, &set->anchor2, &set->anchor3, &set->anchor4,
                                          &set->anchor5};
    const char* const names[5] = {"Anchor1", "Anchor2", "Anchor3", "Anchor4", "Anchor5"};
    for (int i = 0; i < 5; ++i)
        *slots[i] = static_cast<ke::Transform*>(
            ScriptingWrapperForObject(&Node(names[i], &anchors, Vector3f(0.0f, 0.0f, 0.0f)).GetTransform()));

    // The driving controls' layout area: the whole UI, measured once by the probe.
    GameObject& metrics = Node("UiMetrics", &Native(set->anchor2->GetGameObject()), Vector3f(0.0f, 0.0f, 0.0f));
    auto* area = AddKit<uikit::UIWidget>(metrics);
    area->SetDimensions(kMenuUiWidth, float(kMenuManualHeight));
    AddKit<game::UiMetricsProbe>(metrics);

    // A root of its own, not a child of the UI root. Its object is put on the menus' layer, which
    // is how HasSceneCamera tells it from a scene's camera.
    GameObject& cameraObject = *CreateGameObjectWithComponents("UI Camera", "Transform", "Camera", nullptr);
    cameraObject.SetLayer(kMenuUiLayer);
    cameraObject.GetTransform().SetLocalPosition(Vector3f(0.0f, 0.0f, -10.0f));
    Camera& camera = *cameraObject.QueryComponent<Camera>();
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(1.0f);
    // From z = -10, looking along z, these planes cover z from -9.9 to 10, so widgets around z = 0
    // lie well inside the range.
    camera.SetNear(0.1f);
    camera.SetFar(20.0f);
    // Higher than the showroom camera's 0, so the UI is drawn after the showroom and over it.
    camera.SetDepth(10.0f);
    // A layer name that is not defined gives a negative number. It must not reach the shift, so
    // the touch bit is then left out and the camera sees the menus' layer alone.
    const int touchLayer = NameToLayer(game::texts::kTouchControlLayer);
    camera.SetCullingMask((1u << uint32_t(kMenuUiLayer)) | (touchLayer >= 0 ? 1u << uint32_t(touchLayer) : 0u));
    // With a showroom only the depth is cleared: the picture already drawn stays as the
    // background, and the cleared depth keeps the car from hiding widgets.
    camera.SetClearFlags(showroom ? kCameraClearDepthOnly : kCameraClearSolidColor);
    AddKit<uikit::UICamera>(cameraObject);
    return root;
}

// The header bar along the top and the side bar along the left edge, under the UI root.
void AddBars(GameObject& uiRoot)
{
    using game::MenuBarPrefabs;
    Ref<game::HeaderBar> header(MenuBarPrefabs::BuildHeaderBar());
    Ref<ke::Transform> headerTransform(header->GetTransform());
    headerTransform->SetParent(Managed(uiRoot)->get_transform(), false);
    // Half of the height left over puts the centred bar against the top edge. If the UI were 720
    // high and the header 80, y would be 320 and the bar would reach from 280 to 360, the UI's
    // top.
    headerTransform->set_localPosition(
        ke::Vector3{0.0f, float(kMenuManualHeight - MenuBarPrefabs::kHeaderHeight) * 0.5f, 0.0f});
    Ref<game::SideMenuBar> side(MenuBarPrefabs::BuildSideMenuBar());
    Ref<ke::Transform> sideTransform(side->GetTransform());
    sideTransform->SetParent(Managed(uiRoot)->get_transform(), false);
    // The same sum with the sign turned, for the left edge. If the bar were 100 wide and the UI
    // 1280, x would be -590 and the bar would reach from -640 to -540.
    sideTransform->set_localPosition(
        ke::Vector3{(float(MenuBarPrefabs::kSideBarWidth) - kMenuUiWidth) * 0.5f, 0.0f, 0.0f});
}

// The menus' tween manager, which the side bar's start asks for: one the level holds is found there, where
// making one at run time first looks through every script of the game for the manager's (a few
// milliseconds at the first screen of a run). Levels without a side bar make none.
void AddTweenManager(const std::vector<Object*>& made)
{
    // Decided by what was made rather than by the table's bars flag, because a scene's builder may
    // make a side bar itself. So `made` has to be gathered after both the builder and AddBars have
    // run.
    const bool sideBar = std::any_of(made.begin(), made.end(),
                                     [](Object* object)
                                     {
                                         auto* behaviour = CastToScriptBehaviour(object);
                                         return behaviour != nullptr &&
                                                vantor::As<game::SideMenuBar>(static_cast<vantor::Object*>(
                                                    behaviour->GetInstance())) != nullptr;
                                     });
    if (!sideBar)
        return;
    // A root outside the UI tree. It is made after `made` was gathered, so the caller has to
    // gather the new trees again for it to reach the level.
    GameObject& holder =
        *CreateGameObjectWithComponents(game::texts::kTweenManagerObjectName, "Transform", nullptr);
    AddScriptBehaviour(holder, vantor::ClassOf<game::TweenManager>());
}

// The showroom: a camera looking at the turntable (unless the scene has one of its own) and a key and a
// fill light.
void AddShowroom(bool hasCamera)
{
    // A scene that brought its own camera keeps that one; the lights below are added in either
    // case.
    if (!hasCamera)
    {
        GameObject& object = *CreateGameObjectWithComponents("ShowroomCamera", "Transform", "Camera", nullptr);
        object.GetTransform().SetLocalPosition(Vector3f(0.0f, 1.6f, -6.5f));
        Camera& camera = *object.QueryComponent<Camera>();
        camera.SetDepth(0.0f);
        // Every layer but the menus', so that the widgets are not drawn a second time in the 3D
        // view.
        camera.SetCullingMask(~(1u << uint32_t(kMenuUiLayer)));
    }
    const struct
    {
        const char* name;
        Vector3f position;
        float intensity;
    } lights[] = {{"ShowroomKeyLight", Vector3f(4.0f, 6.0f, -4.0f), 0.9f},
                  {"ShowroomFillLight", Vector3f(-5.0f, 3.0f, 2.0f), 0.4f}};
    for (const auto& entry : lights)
    {
        GameObject& object = *CreateGameObjectWithComponents(entry.name, "Transform", "Light", nullptr);
        object.GetTransform().SetLocalPosition(entry.position);
        object.QueryComponent<Light>()->SetIntensity(entry.intensity);
    }
}

// Whether a camera other than the UI's is among the objects.
bool HasSceneCamera(const std::vector<Object*>& objects)
{
    // The layer of the camera's object decides, not its name or behaviours: a camera that a
    // builder leaves on the menus' layer does not count, and the showroom then gets its own.
    for (Object* object : objects)
        if (object->GetClassID() == ClassID::Camera &&
            static_cast<Camera*>(object)->GetGameObject().GetLayer() != uint32_t(kMenuUiLayer))
            return true;
    return false;
}

// Parts the managed API made (the menu bars among them) have no atlas or font of their own: their sprites
// take the kit's atlas (the plain sprite where they name none) and their labels the kit's font.
void DressWidgets(const std::vector<Object*>& objects)
{
    // Fills gaps only: an atlas or font that a part already has is kept, so running it over the
    // builders' own parts does no harm to their looks. When an asset could not be made, the field
    // stays empty.
    const GameMenuAssets& assets = GetGameMenuAssets();
    for (Object* object : objects)
    {
        if (object->GetClassID() != ClassID::ScriptBehaviour)
            continue;
        auto* managed = static_cast<vantor::Object*>(static_cast<ScriptBehaviour*>(object)->GetInstance());
        if (auto* sprite = vantor::As<uikit::UISprite>(managed); sprite != nullptr && !sprite->mAtlas && assets.atlas)
        {
            sprite->mAtlas = assets.atlas;
            // The plain name is given only together with the atlas: a sprite that came with an
            // atlas but no name is left without one. Both a null and an empty name count as none.
            if (sprite->mSpriteName.Get() == nullptr || vantor::StringLength(sprite->mSpriteName.Get()) == 0)
                sprite->mSpriteName = vantor::StringNew(game::texts::kPrefabPlainSprite);
        }
        if (auto* label = vantor::As<uikit::UILabel>(managed);
            label != nullptr && !label->mFont && assets.font)
            label->mFont = assets.font;
    }
}

// The names from the root down to the object joined with slashes, such as "Root/Anchors/Anchor3".
// Siblings of the same name share a path, so a path need not be unique in a scene.
std::string PathOf(GameObject& object)
{
    std::string path = object.GetName();
    for (Transform* parent = object.GetTransform().GetParent(); parent != nullptr; parent = parent->GetParent())
        path = std::string(parent->GetGameObject().GetName()) + "/" + path;
    return path;
}

// Every object under the UI root with a box collider (a kit button or another behaviour taking its taps):
// its place.
void RecordButtons(int32_t scene, const std::vector<Object*>& objects)
{
    for (Object* object : objects)
    {
        if (object->GetClassID() != ClassID::BoxCollider)
            continue;
        auto& collider = *static_cast<BoxCollider*>(object);
        GameObject& owner = collider.GetGameObject();
        // Climbs to the top of the tree, since only colliders under the UI root are wanted; those
        // of a showroom's objects, for example, are passed over.
        Transform* top = &owner.GetTransform();
        while (top->GetParent() != nullptr)
            top = top->GetParent();
        if (std::string(top->GetGameObject().GetName()) != game::texts::kUiRootName)
            continue;
        // Stays empty for a collider whose object has no button with a click handler, and also
        // when the handler has no method name. The place is recorded all the same.
        std::string handler;
        // The first button with at least one click handler decides, and of its handlers only the
        // first is named; a button with an empty list does not end the search.
        for (int i = 0; i < owner.GetComponentCount(); ++i)
            if (ScriptBehaviour* behaviour = CastToScriptBehaviour(&owner.GetComponentAtIndex(i)))
                if (auto* button = vantor::As<uikit::UIButton>(static_cast<vantor::Object*>(behaviour->GetInstance()));
                    button != nullptr && button->onClick.Get() != nullptr && button->onClick->Count() > 0)
                {
                    Ref<uikit::EventDelegate> first(button->onClick->At(0));
                    char buffer[256];
                    if (first->mMethodName.Get() != nullptr)
                        handler = vantor::StringToUtf8(first->mMethodName.Get(), buffer, sizeof(buffer));
                    break;
                }
        // The collider's centre is in the owner's local space and may be off its pivot, so it is
        // taken through the transform. The result is in UI units as long as the UI root keeps the
        // scale it was made with.
        const Vector3f centre = owner.GetTransform().TransformPoint(collider.GetCenter());
        // Depth is dropped: x and y, measured from the middle of the UI with y upwards, are what
        // MenuButtonScreenCentre needs.
        s_Places.push_back({scene, PathOf(owner), handler, centre.x, centre.y});
    }
}

// The builders of the menu scenes, by scene.
vantor::Object* BuildCareerSeries(const game::PrefabHooks&)
{
    // This builder and the next two take the parent from PrefabBuilder::UiRoot() and leave the
    // hooks unused; they have that parameter to fit the table's function type. The UI root must
    // therefore exist before they run.
    return game::CareerDealerScenes::BuildCareerSeriesScene(game::PrefabBuilder::UiRoot());
}
vantor::Object* BuildBrandSelect(const game::PrefabHooks&)
{
    return game::CareerDealerScenes::BuildBrandSelectScene(game::PrefabBuilder::UiRoot());
}
vantor::Object* BuildCarDealer(const game::PrefabHooks&)
{
    return game::CareerDealerScenes::BuildCarDealerScene(game::PrefabBuilder::UiRoot());
}
// The synchronisation scene: its behaviour on an object of its own under the UI root.
vantor::Object* BuildProfileSync(const game::PrefabHooks& hooks)
{
    game::PrefabBuilder builder{hooks};
    return builder.Add<game::ProfileSync>(builder.Object("ProfileSync", game::PrefabBuilder::UiRoot()));
}
// Gives builders that return different screen classes the one function type the table holds.
// Function pointers with different return types do not convert to each other, so each builder gets
// a small function that calls it and converts the returned pointer.
template <class T, T* (*Build)(const game::PrefabHooks&)>
vantor::Object* Screen(const game::PrefabHooks& hooks)
{
    return Build(hooks);
}
} // namespace

// The table is built on the first call and shared afterwards, so references and iterators into it
// stay valid. Rows with a null builder and no UI root get a level with just a camera. In a row
// such as scene 17's, both flags are set: bars are added and the UI camera leaves the showroom's
// picture standing.
const std::vector<MenuSceneEntry>& MenuSceneEntries()
{
    using namespace game;
    // scene, builder, UI root, bars added, showroom
    static const std::vector<MenuSceneEntry> s_Entries = {
        {0, &Screen<SplashScreen, &BuildSplashScene>, true, false, false},
        {1, &Screen<LanguageScreen, &BuildLanguageScene>, true, false, false},
        {2, &Screen<AccountScreen, &BuildAccountScene>, true, false, false},
        {3, &Screen<TitleScreen, &BuildTitleScene>, true, false, false},
        {4, &Screen<MainScreen, &BuildMainScene>, true, false, true},
        {5, &Screen<LeaderboardCarPicker, &BuildLeaderboardScene>, true, true, false},
        {6, &Screen<SceneLinkScreen, &BuildSceneLinkScene>, true, true, false},
        {7, &Screen<ControlLayoutEditorScreen, &BuildControlLayoutEditorScene>, true, false, false},
        {8, &Screen<OptionsScreen, &BuildOptionsScene>, true, true, false},
        {9, &Screen<SettingsHubScreen, &BuildSettingsHubScene>, true, true, false},
        {10, &Screen<PreRacePanelScreen, &BuildPreRacePanelScene>, true, true, false},
        {11, &BuildBrandSelect, true, false, false},
        {12, &BuildCarDealer, true, false, true},
        {13, &Screen<PaintShopScreen, &BuildPaintShopScene>, true, false, true},
        {14, &Screen<KitShopScreen, &BuildKitShopScene>, true, false, true},
        {15, &Screen<ModeSelectScreen, &BuildModeSelectScene>, true, true, false},
        {16, &Screen<TrackSelectScreen, &BuildTrackSelectScene>, true, true, false},
        {17, &Screen<RaceResultsScreen, &BuildRaceResultsScene>, true, true, true},
        {18, &Screen<CareerEventScreen, &BuildCareerEventScene>, true, true, false},
        {19, &BuildCareerSeries, true, false, false},
        {20, nullptr, false, false, false},
        {21, &Screen<RewardRevealScreen, &BuildRewardRevealScene>, true, false, false},
        {22, nullptr, false, false, false},
        {23, nullptr, false, false, false},
        {24, &Screen<AchievementsScreen, &BuildAchievementsScene>, true, true, false},
        {25, &Screen<ChallengeLaunchScreen, &BuildChallengeLaunchScene>, true, true, false},
        {26, &BuildProfileSync, true, false, false},
    };
    return s_Entries;
}

// Checks that the table and the scene numbers match one to one. It stops at the first mismatch and
// describes it in `error`, which is left untouched on success.
bool CheckMenuSceneEntries(const std::vector<MenuSceneEntry>& entries, std::string& error)
{
    for (int32_t scene = 0; scene < game::kSceneCount; ++scene)
    {
        // Counting, rather than searching, finds both a scene without a row and one with several;
        // any count above one is reported as two.
        const auto count = std::count_if(entries.begin(), entries.end(),
                                         [scene](const MenuSceneEntry& entry) { return entry.scene == scene; });
        if (count == 1)
            continue;
        error = std::string(count == 0 ? "no scene builder" : "two scene builders") + " for scene " +
                std::to_string(scene) + " (" + game::texts::kSceneNames[scene] + ")";
        return false;
    }
    // Once each valid scene is known to have exactly one row, the rows that can still be wrong are
    // those with a number outside the range. Their number is printed without a name, as the name
    // table has no entry for it.
    for (const MenuSceneEntry& entry : entries)
        if (entry.scene < 0 || entry.scene >= game::kSceneCount)
        {
            error = "a scene builder for scene " + std::to_string(entry.scene) + ", which no scene value names";
            return false;
        }
    return true;
}

namespace
{
// The script assets of the behaviours among the objects that resources' objects do not hold yet, put
// in front of them.
void KeepScripts(const std::vector<Object*>& objects, GameTrackObjects& resources)
{
    // Starts with what the resources already hold. The insert below succeeds only the first time a
    // script is seen, so a script used by ten buttons, or kept for an earlier level, is added
    // once.
    std::set<Object*> known(resources.objects.begin(), resources.objects.end());
    std::vector<Object*> scripts;
    for (Object* object : objects)
        if (object->GetClassID() == ClassID::ScriptBehaviour)
            if (ScriptAsset* script = static_cast<ScriptBehaviour*>(object)->GetScriptAsset();
                script != nullptr && known.insert(script).second)
                scripts.push_back(script);
    // Inserted as one block, which keeps the scripts in the order they were met and puts them
    // ahead of the objects already listed.
    resources.objects.insert(resources.objects.begin(), scripts.begin(), scripts.end());
}

// The snapshot that NewTrees compares with. It has to be taken before a level's first object is
// made, or that object would count as old and be left out.
std::set<GameObject*> ExistingRoots()
{
    const std::vector<GameObject*> roots = RootGameObjects();
    return std::set<GameObject*>(roots.begin(), roots.end());
}

// The trees of the roots made since `existing`, in order of making.
std::vector<Object*> NewTrees(const std::set<GameObject*>& existing)
{
    // Compares roots alone: an object newly hung under an older root is not found. Each call looks
    // afresh, so calling it again picks up roots made in between.
    std::vector<Object*> out;
    for (GameObject* root : RootGameObjects())
        if (existing.count(root) == 0)
            KeepTree(*root, out);
    return out;
}
} // namespace

// Adds to the resources and does not replace: a path already there keeps its object. The default
// car's model and rims and the body shader are looked up among the resources, so those must have
// been added before this call.
void MakeShowroomResources(GameTrackObjects& resources)
{
    // The environment texture of every environment (and its variant) that the resources lack: the
    // showrooms' reflections. A flat grey-blue.
    std::set<std::string> present;
    // The paths already taken, in lower case because resources are matched here without regard to
    // case. The car and finish steps below add their own paths to it.
    for (const auto& [path, object] : resources.resources)
        present.insert(LowerCase(path));
    // Runs over the numbers from 0 up to and including Showroom, so it relies on the environments
    // being numbered without gaps and on Showroom being the last.
    for (int32_t id = 0; id <= int32_t(game::EnvironmentId::Showroom); ++id)
    {
        char buffer[64];
        const std::string name = game::texts::kEnvironmentTexturePrefix +
                                 std::string(vantor::StringToUtf8(game::EnvironmentIdText(game::EnvironmentId(id)),
                                                                  buffer, sizeof(buffer)));
        for (const std::string& path : {name, name + game::texts::kEnvironmentVariantSuffix})
        {
            if (present.count(LowerCase(path)) != 0)
                continue;
            auto* texture = static_cast<Texture2D*>(enginesetup::MakeInstance(ClassID::Texture2D, path.c_str()));
            texture->SetName(path.c_str());
            texture->InitImages(4, 4, kTexFormatRGBA32, 0, 1);
            uint8_t* texels = texture->GetRawImageData();
            // 4 by 4 pixels of four bytes each: 16 texels, 64 bytes, all opaque.
            for (int i = 0; i < 16; ++i)
            {
                texels[4 * i + 0] = 170;
                texels[4 * i + 1] = 180;
                texels[4 * i + 2] = 200;
                texels[4 * i + 3] = 255;
            }
            resources.objects.push_back(texture);
            resources.resources.emplace_back(path, texture);
        }
    }
    // Every catalogue car shows the default car's model and rims until its own are built: the model path
    // and the rim kit's path of each car the resources lack name the default car's (its rim blur
    // texture likewise).
    const DefaultCarPaths defaults = GetDefaultCarPaths();
    // The first resource whose path matches without regard to case, or null. Callers pass null on
    // to `alias`, which then adds nothing.
    const auto resourceAt = [&](const std::string& wanted) -> Object*
    {
        for (const auto& [path, object] : resources.resources)
            if (LowerCase(path) == LowerCase(wanted))
                return object;
        return nullptr;
    };
    // Adds a second path to an existing object without copying it, so `objects` does not grow. The
    // insert stands last in the condition on purpose: a path is marked as taken only when there is
    // an object to give it, and a path shared by several cars is added once.
    const auto alias = [&](vantor::ManagedString* text, Object* object)
    {
        char buffer[160];
        const std::string path = text != nullptr ? vantor::StringToUtf8(text, buffer, sizeof(buffer)) : "";
        if (object != nullptr && !path.empty() && present.insert(LowerCase(path)).second)
            resources.resources.emplace_back(path, object);
    };
    Object* const model = resourceAt(defaults.model);
    Object* const rim = resourceAt(defaults.rim);
    Object* const rimBlur = defaults.rimBlur.empty() ? nullptr : resourceAt(defaults.rimBlur);
    using CarFactory = game::CarInfo* (*)();
    const CarFactory cars[] = {&game::CarInfo::CreateCar1,  &game::CarInfo::CreateCar2,  &game::CarInfo::CreateCar3,
                               &game::CarInfo::CreateCar4,  &game::CarInfo::CreateCar5,  &game::CarInfo::CreateCar6,
                               &game::CarInfo::CreateCar7,  &game::CarInfo::CreateCar8,  &game::CarInfo::CreateCar9,
                               &game::CarInfo::CreateCar10, &game::CarInfo::CreateCar11, &game::CarInfo::CreateCar12,
                               &game::CarInfo::CreateCar13, &game::CarInfo::CreateCar14};
    for (CarFactory make : cars)
    {
        Ref<game::CarInfo> info(make());
        alias(info->GetModelPath(), model);
        Ref<game::GarageCar> car(game::ContentDatabase::CreateGarageCarForModel(info.Get()));
        // Without a garage car or a body kit there are no rim paths to ask for; the model's path
        // has already been added by then.
        if (car.Get() == nullptr || car->bodyKit.Get() == nullptr)
            continue;
        Ref<game::CarBodyKit> kit(car->bodyKit);
        alias(kit->GetBodyPrefabPath(), rim);
        alias(kit->GetDecalPath(), rimBlur);
    }
    // The material of every body and rim finish (and the rim of the item preview) that the resources lack,
    // over the car body's shader, in a colour made from the finish's key.
    std::vector<std::string> finishes;
    // Collects the full resource path, prefix and key, and leaves out nothing; repeated paths are
    // dropped in the loop that makes the materials.
    const auto addFinish = [&](const char* prefix, game::FinishOption* finish)
    {
        char buffer[64];
        finishes.push_back(prefix + std::string(vantor::StringToUtf8(finish->GetKey(), buffer, sizeof(buffer))));
    };
    Ref<game::BodyFinishOption::List> bodies(game::BodyFinishOption::GetAll());
    for (int32_t i = 0; i < bodies->Count(); ++i)
        addFinish(game::texts::kBodyFinishPrefix, bodies->At(i).Get());
    Ref<game::RimFinishOption::List> rims(game::RimFinishOption::GetAll());
    for (int32_t i = 0; i < rims->Count(); ++i)
        addFinish(game::texts::kRimFinishPrefix, rims->At(i).Get());
    // The temporary reference lives until the end of the statement, so the finish is held while
    // addFinish reads its key.
    addFinish(game::texts::kRimFinishPrefix, Ref<game::RimFinishOption>(game::RimFinishOption::CreatePreviewFinish()).Get());
    for (const std::string& path : finishes)
    {
        // Skips finishes the resources already have and repeats within the list, such as a preview
        // finish with the key of a listed one.
        if (!present.insert(LowerCase(path)).second)
            continue;
        // The 32-bit FNV-1a hash of the whole path: the same path gives the same colour in every
        // run, and the prefix counts too, so a body and a rim finish of one key usually differ.
        // The cast to an unsigned byte keeps characters above 127 from being sign-extended into
        // the upper bits.
        uint32_t hash = 2166136261u;
        for (char c : path)
            hash = (hash ^ uint8_t(c)) * 16777619u;
        auto* material = static_cast<Kavra::Material*>(enginesetup::MakeInstance(ClassID::Material, path.c_str()));
        material->SetName(path.c_str());
        material->SetShader(FindGameShader(resources, game::texts::kBodyShaderHigh));
        // The three low bytes become red, green and blue, and the top byte is unused. A hash of
        // 0x12345678 gives 0x78, 0x56 and 0x34, that is 120, 86 and 52 of 255, or about 0.47, 0.34
        // and 0.20.
        material->GetSavedProperties().m_Colors[FastPropertyName{ShaderPropertyName::Init("_Color")}] =
            ColorRGBAf(float(hash & 255u) / 255.0f, float((hash >> 8) & 255u) / 255.0f,
                       float((hash >> 16) & 255u) / 255.0f, 1.0f);
        resources.objects.push_back(material);
        resources.resources.emplace_back(path, material);
    }
}

// Makes one scene's objects, appends them to `level` and adds their scripts to `resources`. On
// failure it returns false with `error` set, before anything has been made or either list touched.
bool MakeMenuLevel(int32_t scene, GameTrackObjects& resources, std::vector<Object*>& level, std::string& error)
{
    const std::vector<MenuSceneEntry>& entries = MenuSceneEntries();
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [scene](const MenuSceneEntry& e) { return e.scene == scene; });
    // The race scene is refused even though the table has a row for it.
    if (entry == entries.end() || scene == int32_t(game::SceneId::Race))
    {
        // The name is added only for a number inside the range, since it indexes the table of
        // names.
        error = "no scene builder for scene " + std::to_string(scene) +
                (scene >= 0 && scene < game::kSceneCount ? std::string(" (") + game::texts::kSceneNames[scene] + ")"
                                                         : std::string());
        return false;
    }
    // Taken before the first object is made; all the later gathering depends on it.
    const std::set<GameObject*> existing = ExistingRoots();
    if (!entry->uiRoot)
    {
        // A level of its own camera only, until its screens are built.
        GameObject& object = *CreateGameObjectWithComponents("Main Camera", "Transform", "Camera", nullptr);
        object.GetTransform().SetLocalPosition(Vector3f(0.0f, 1.0f, -10.0f));
    }
    else
    {
        // The UI root comes first because the builders hang their parts under it. The showroom
        // follows the builder, so that a camera the builder made is seen, and the tween manager
        // follows the bars, so that their side bar is seen.
        GameObject& uiRoot = MakeUiRoot(entry->showroom);
        const game::PrefabHooks hooks = MenuHooks();
        if (entry->build != nullptr)
            entry->build(hooks);
        if (entry->bars)
            AddBars(uiRoot);
        if (entry->showroom)
            AddShowroom(HasSceneCamera(NewTrees(existing)));
        AddTweenManager(NewTrees(existing));
    }
    // Gathered once all parts exist, the tween manager and showroom included. The passes below and
    // the level work from this list, so a part added later would be in neither.
    std::vector<Object*> made = NewTrees(existing);
    // Parts the managed API made sit on the default layer: they go on the menus' (the layout editor's
    // controls keep the touch controls' layer, which the UI camera sees too).
    for (GameObject* root : RootGameObjects())
        if (existing.count(root) == 0 && std::string(root->GetName()) == game::texts::kUiRootName)
        {
            // Only objects still on layer 0 are moved, so a layer set on purpose survives. The
            // showroom's objects are separate roots and keep their layer, which keeps them out of
            // the UI camera's view.
            std::vector<Object*> tree;
            KeepTree(*root, tree);
            for (Object* object : tree)
                if (object->GetClassID() == ClassID::GameObject && static_cast<GameObject*>(object)->GetLayer() == 0)
                    static_cast<GameObject*>(object)->SetLayer(kMenuUiLayer);
        }
    // The scene's own cameras (the showroom's) draw the world only: the UI layer is the UI camera's, and a
    // widget anchors to the first camera that sees its layer.
    for (Object* object : made)
        if (object->GetClassID() == ClassID::Camera)
        {
            auto& camera = *static_cast<Camera*>(object);
            // The kit's camera is known here by its UICamera behaviour, not by its layer, so a
            // scene camera on the menus' layer loses the UI bit as well.
            bool eventCamera = false;
            GameObject& owner = camera.GetGameObject();
            for (int i = 0; i < owner.GetComponentCount(); ++i)
                if (ScriptBehaviour* behaviour = CastToScriptBehaviour(&owner.GetComponentAtIndex(i)))
                    eventCamera = eventCamera ||
                                  vantor::As<uikit::UICamera>(static_cast<vantor::Object*>(behaviour->GetInstance())) != nullptr;
            if (!eventCamera)
                camera.SetCullingMask(camera.GetCullingMask() & ~(1u << uint32_t(kMenuUiLayer)));
        }
    DressWidgets(made);
    DressMenuSprites(made);
    PlaceHeaderBars(made);
    // Comes after the header bars are placed, so the recorded centres are those of the finished
    // layout.
    RecordButtons(scene, made);
    KeepScripts(made, resources);
    level.insert(level.end(), made.begin(), made.end());
    return true;
}

// A view of the live list, not a copy: making another level or clearing the places changes what
// the reference shows.
const std::vector<MenuButtonPlace>& MenuButtonPlaces()
{
    return s_Places;
}

void ClearMenuButtonPlaces()
{
    s_Places.clear();
}

// The first place with this scene and exactly this path, case included, or null. Among objects
// that share a path the one recorded first is found. The pointer leads into the list, so it must
// not be used after another level is made or the places are cleared.
const MenuButtonPlace* FindMenuButtonPlace(int32_t scene, const std::string& path)
{
    for (const MenuButtonPlace& place : s_Places)
        if (place.scene == scene && place.path == path)
            return &place;
    return nullptr;
}

// Turns a place into pixels from the top left corner. The height alone sets the scale, and the
// width only moves the middle. If the UI were 720 high, a 1920 by 1080 screen would have a scale
// of 1.5, and a place at (100, 200) would land at 960 + 150 = 1110 and 540 - 300 = 240; y is
// subtracted because it grows upwards in the UI and downwards on the screen.
ScreenPoint MenuButtonScreenCentre(const MenuButtonPlace& place, float width, float height)
{
    const float scale = height / float(kMenuManualHeight);
    return {0.5f * width + place.x * scale, 0.5f * height - place.y * scale};
}
} // namespace gamebundle
