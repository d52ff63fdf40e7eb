/*
 * Lists the fixed resource paths, checks a set of resources against such a list, and builds menu
 * prefabs for paths that nothing holds yet. AddMissingMenuPrefabs walks a table of path and
 * builder pairs, runs the builders whose path is free, and puts each tree with its script assets
 * into the caller's GameTrackObjects. The builders share one PrefabMaking, whose hooks create
 * objects and attach behaviours. Paths are compared in lower case throughout, so two spellings
 * that differ only in case count as one resource. The path list and the builder table are each
 * made once, on first use.
 */
#include "Tools/GameData/GameResourcePaths.h"

#include <functional>
#include <map>
#include <set>

#include "Game/App/Web/LoadingOverlay.h"
#include "Game/App/Web/WebRequestRunner.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Game/Menus/Prefabs/CareerDealerPrefabs.h"
#include "Game/Menus/Prefabs/CareerEventPrefabs.h"
#include "Game/Menus/Prefabs/CustomisePrefabs.h"
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Game/Menus/Prefabs/OwnedCarsPrefabs.h"
#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Game/Menus/Prefabs/RaceRoadPrefabs.h"
#include "Game/Menus/Prefabs/SetupPrefabs.h"
#include "Game/Menus/Prefabs/ShopPrefabs.h"
#include "Game/Menus/Scenes/AchievementsScene.h"
#include "Game/Menus/Scenes/EntryScenes.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiTweens.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Tools/GameData/GameMenuAssets.h"

namespace gamebundle
{
namespace
{
namespace texts = game::texts;
namespace ke = kavraengine;

// Folds A to Z only, so the result doesn't depend on the locale and other bytes pass unchanged:
// "UI/Tab" becomes "ui/tab". The text is taken by value, so the caller's path keeps its own case
// for storing and for error messages.
std::string LowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// The array's length is deduced from the argument, so a list that grows in the texts is added
// whole with no count to keep in step here.
template <size_t N> void AddAll(std::vector<std::string>& paths, const char* const (&list)[N])
{
    for (const char* path : list)
        paths.emplace_back(path);
}

::GameObject* NativeOf(ke::GameObject* object)
{
    return object != nullptr ? static_cast<::GameObject*>(object->cachedPtr) : nullptr;
}
// Some builders hand back a component of the prefab instead of its object. This finds the native
// component by the managed one's instance ID and takes the object it sits on. A null component
// gives null, which AddMissingMenuPrefabs skips.
template <class T> ::GameObject* NativeOfComponent(T* component)
{
    if (component == nullptr)
        return nullptr;
    return &static_cast<::Component*>(Object::LookupInstanceID(component->GetInstanceID()))->GetGameObject();
}

// The hooks of the prefab builders: new objects at the scene root, behaviours attached as loading attaches
// them (a new script asset for a class that has none joins the scripts), every object on the UI layer,
// the kit's atlas and font.
struct PrefabMaking
{
    // Holds only the script assets that addBehaviour had to create; ones that FindScriptForClass
    // found are not listed here.
    std::vector<Object*> scripts;
    // The addBehaviour hook captures this, so a PrefabMaking must stay at its address while its
    // hooks are in use: a copy's hook would still write to the first one's scripts.
    game::PrefabHooks hooks;

    PrefabMaking()
    {
        // The object starts with a Transform alone, which is enough to parent it. Builders work on
        // managed objects, so the wrapper is returned and NativeOf leads back to the native side.
        hooks.makeObject = [](const char* name)
        {
            ::GameObject* object = CreateGameObjectWithComponents(name, "Transform", nullptr);
            return static_cast<ke::GameObject*>(ScriptingWrapperForObject(object));
        };
        hooks.addBehaviour = [this](ke::GameObject* object, vantor::Class* klass) -> vantor::Object*
        {
            ScriptAsset* script = FindScriptForClass(klass);
            if (script == nullptr)
            {
                // The new asset takes the class's name and is recorded in scripts, so that
                // AddMissingMenuPrefabs can place it in the resources with the behaviours that
                // refer to it.
                script = CreateScriptAssetForClass(klass);
                script->SetName(klass->name);
                scripts.push_back(script);
            }
            // The behaviour is created natively, given its script by instance ID and attached; the
            // managed instance is fetched last, for the builder to cast to its class and fill in.
            auto* behaviour = static_cast<ScriptBehaviour*>(
                Object::CreateByClassID(ClassID::ScriptBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
            behaviour->Reset();
            behaviour->SetScript(script->GetInstanceID());
            NativeOf(object)->AttachComponent(*behaviour);
            return static_cast<vantor::Object*>(behaviour->GetInstance());
        };
        const int uiLayer = NameToLayer("UI");
        // NameToLayer gives a negative number when no layer is called UI; layer 0 is used then, as
        // a negative value is no layer an object can be set to.
        hooks.layer = uiLayer >= 0 ? uiLayer : 0;
        // The atlas and font are read once, here, so the menu assets have to be in place before a
        // PrefabMaking is constructed. Plain and LoadingOverlay test them before use and leave the
        // widget without them if they are unset.
        const GameMenuAssets& assets = GetGameMenuAssets();
        hooks.atlas = assets.atlas;
        hooks.font = assets.font;
    }

    ::GameObject& Plain(const char* name, const char* widget)
    {
        ke::GameObject* object = hooks.makeObject(name);
        if (std::string(widget) == "sprite")
            hooks.addBehaviour(object, vantor::ClassOf<uikit::UISprite>());
        else if (std::string(widget) == "label")
        {
            auto* label = static_cast<uikit::UILabel*>(hooks.addBehaviour(object, vantor::ClassOf<uikit::UILabel>()));
            if (hooks.font)
                label->SetBitmapFont(hooks.font.Get());
        }
        return *NativeOf(object);
    }

    // The loading overlay: the overlay on its root, a backdrop child with a sprite, its fader and an alpha
    // tween.
    ::GameObject& LoadingOverlay()
    {
        ke::GameObject* overlay = hooks.makeObject("Loading Overlay");
        // The root is inactive while the parts are put together, and the backdrop is parented to
        // it before it gets its behaviours, so they are attached under an inactive parent.
        NativeOf(overlay)->SetActive(false);
        ke::GameObject* backdrop = hooks.makeObject("Backdrop");
        NativeOf(backdrop)->GetTransform().SetParent(&NativeOf(overlay)->GetTransform());
        auto* sprite = static_cast<uikit::UISprite*>(hooks.addBehaviour(backdrop, vantor::ClassOf<uikit::UISprite>()));
        sprite->mWidth = 2048;
        sprite->mHeight = 2048;
        sprite->mDepth = 200;
        sprite->mColor = ke::Color{0.0f, 0.0f, 0.0f, 0.6f};
        // Atlas and sprite name are set together or not at all, since a sprite name means
        // something only within an atlas.
        if (hooks.atlas)
        {
            sprite->mAtlas = hooks.atlas;
            sprite->mSpriteName = vantor::StringNew(texts::kPrefabPlainSprite);
        }
        auto* fader = static_cast<game::UiFader*>(hooks.addBehaviour(backdrop, vantor::ClassOf<game::UiFader>()));
        auto* tween = static_cast<uikit::TweenAlpha*>(hooks.addBehaviour(backdrop, vantor::ClassOf<uikit::TweenAlpha>()));
        tween->from = 0.0f;
        tween->to = 1.0f;
        // Added after the fader and the tween because it refers to both. It sits on the root,
        // while they sit on the backdrop child.
        auto* component =
            static_cast<game::LoadingOverlay*>(hooks.addBehaviour(overlay, vantor::ClassOf<game::LoadingOverlay>()));
        component->Fader = fader;
        component->Tween = tween;
        // Activated only once Fader and Tween are set, so code that runs on activation finds both
        // references filled. The prefab is therefore kept with its root active.
        NativeOf(overlay)->SetActive(true);
        return *NativeOf(overlay);
    }
};

using Builder = std::function<::GameObject*(PrefabMaking&)>;

// The prefab of each fixed path the menus' builders make; the paths of prefabs no builder makes yet get
// a plain object of the widget the game reads from them (it logs the missing parts when it loads one).
const std::vector<std::pair<std::string, Builder>>& PrefabBuilders()
{
    // Filling the table creates no objects: it stores functions, which AddMissingMenuPrefabs runs
    // one by one for the paths it needs.
    static const std::vector<std::pair<std::string, Builder>> s_Builders = []
    {
        // A vector keeps the order of the entries, which is the order the prefabs are made in. If
        // a path were entered twice, the first entry whose build gives an object would win.
        std::vector<std::pair<std::string, Builder>> b;
        // The helpers hold b by reference, which is fine because they run only while the table is
        // filled. The stored lambdas outlive this scope, so they must capture by value, as they do
        // with build.
        auto hooked = [&b](const char* path, std::function<ke::GameObject*(const game::PrefabHooks&)> build)
        { b.emplace_back(path, [build](PrefabMaking& m) { return NativeOf(build(m.hooks)); }); };
        // These builders are handed no hooks, so script assets they bring in don't reach
        // PrefabMaking's scripts. AddMissingMenuPrefabs gathers those from the finished behaviours
        // and sets the layer on the whole tree.
        auto coded = [&b](const char* path, std::function<ke::GameObject*()> build)
        { b.emplace_back(path, [build](PrefabMaking&) { return NativeOf(build()); }); };
        auto plain = [&b](const char* path, const char* widget)
        {
            // Takes the part after the last slash: "A/B/Row" has it at index 3, so the name starts
            // at 4 and is "Row". With no slash, rfind gives npos, adding 1 wraps to 0, and the
            // whole path becomes the name.
            const std::string name = std::string(path).substr(std::string(path).rfind('/') + 1);
            // The name is copied into the entry, but widget is kept as a bare pointer, so callers
            // must pass a string literal or something else that lives as long as the table.
            b.emplace_back(path, [name, widget](PrefabMaking& m) { return &m.Plain(name.c_str(), widget); });
        };
        // The popup builders return a structure of parts; the table needs just the root's object.
        hooked(texts::kStandardPopupPrefab, [](const game::PrefabHooks& h) { return game::BuildStandardPopupPrefab(h).root.Get(); });
        hooked(texts::kPagePopupPrefab, [](const game::PrefabHooks& h) { return game::BuildPagePopupPrefab(h).root.Get(); });
        hooked(texts::kChoicePopupPrefab, [](const game::PrefabHooks& h) { return game::BuildChoicePopupPrefab(h).root.Get(); });
        hooked(texts::kScreenFaderOverlayPrefab, game::BuildScreenOverlayPrefab);
        hooked(texts::kPageDotPrefab, game::BuildPageDotPrefab);
        hooked(texts::kModeCardPrefab, game::BuildModeCardPrefab);
        hooked(texts::kModeVariantRowPrefab, [](const game::PrefabHooks& h) { return game::BuildModeVariantRowPrefab(h, 4); });
        hooked(texts::kClassBadgePrefab, game::BuildClassBadgePrefab);
        hooked(texts::kTrackCardPrefab, game::BuildTrackCardPrefab);
        hooked(texts::kOptionRowPrefabPath, game::BuildOptionRowPrefab);
        hooked(texts::kMenuButtonPrefabPath, game::BuildMenuButtonPrefab);
        hooked(texts::kTabPrefabPath, game::BuildTabButtonPrefab);
        hooked(texts::kSetupStatBarPrefab, game::BuildStatBarRowPrefab);
        hooked(texts::kSetupCheckBoxPrefab, game::BuildCheckBoxRowPrefab);
        hooked(texts::kPreRacePanelPrefab, game::BuildPreRacePanelPrefab);
        hooked(texts::kEventPagePrefab, game::BuildEventPagePrefab);
        hooked(texts::kEventButtonPrefab, game::BuildEventButtonPrefab);
        // The index chooses both the path and the variant built, and is captured by value so that
        // each entry keeps its own: the last one pairs kSchemePreviewPrefabs[2] with scheme 2.
        for (int scheme = 0; scheme < 3; ++scheme)
            hooked(texts::kSchemePreviewPrefabs[scheme],
                   [scheme](const game::PrefabHooks& h) { return game::BuildSchemePreviewPrefab(h, scheme); });
        // This builder takes the hooks but returns a component, so it fits neither hooked nor
        // coded and is entered directly, through NativeOfComponent.
        b.emplace_back(texts::kPaintShopSwatchPrefab, [](PrefabMaking& m)
                       { return NativeOfComponent(game::BuildPaintSwatchPrefab(m.hooks)); });
        coded(texts::kSeriesCardPrefab, game::CareerDealerPrefabs::BuildSeriesCard);
        coded(texts::kSeriesEventCardPrefab, game::CareerDealerPrefabs::BuildSeriesEventCard);
        coded(texts::kBrandButtonPrefab, game::CareerDealerPrefabs::BuildBrandButton);
        coded(texts::kDealerThumbnailPrefab, game::CareerDealerPrefabs::BuildDealerThumbnail);
        coded(texts::kOwnedCarsPopupPrefab, game::OwnedCarsPrefabs::BuildPopup);
        b.emplace_back(texts::kOwnedCarsRowPrefab,
                       [](PrefabMaking&) { return NativeOfComponent(game::OwnedCarsPrefabs::BuildRow()); });
        b.emplace_back(texts::kUpgradeRowPrefab,
                       [](PrefabMaking&) { return NativeOfComponent(game::CustomisePrefabs::BuildUpgradeRow()); });
        b.emplace_back(texts::kGarageSlotDotPrefab,
                       [](PrefabMaking&) { return NativeOfComponent(game::MenuBarPrefabs::BuildGarageSlotDot()); });
        b.emplace_back(texts::kLoadingOverlayPrefab, [](PrefabMaking& m) { return &m.LoadingOverlay(); });
        b.emplace_back(texts::kWebRunnerPrefab, [](PrefabMaking& m)
                       {
                           ke::GameObject* runner = m.hooks.makeObject("Web Request Runner");
                           m.hooks.addBehaviour(runner, vantor::ClassOf<game::WebRequestRunner>());
                           return NativeOf(runner);
                       });
        plain(texts::kDrumLabelPrefab, "label");
        plain(texts::kDialLabelPrefab, "label");
        plain(texts::kDropDownRowPrefab, "label");
        plain(texts::kDialFacePrefab, "sprite");
        plain(texts::kDialTickPrefab, "sprite");
        plain(texts::kDialNeedlePrefab, "sprite");
        plain(texts::kDialGaugeTickPrefab, "sprite");
        plain(texts::kOwnedCarRowPrefab, "sprite");
        plain(texts::kHudOptionsPopupPrefab, "sprite");
        plain(texts::kHudHelpPopupPrefab, "sprite");
        plain(texts::kHudHelpPage2PopupPrefab, "sprite");
        hooked(texts::kAchievementGridPrefab, game::BuildAchievementGridPrefab);
        hooked(texts::kAchievementCellPrefab, game::BuildAchievementCellPrefab);
        plain(texts::kRaceAnchor1PanelPrefab, "label");
        hooked(texts::kSchemePickerPrefab,
               [](const game::PrefabHooks& h) { return game::BuildControlSchemePickerPrefab(h, nullptr); });
        // Plain adds a behaviour only for "sprite" or "label", so these paths and the selector
        // ones below get an object with nothing but its Transform.
        for (const char* path : texts::kSpecialRewardData)
            plain(path, "");
        for (const char* path : {texts::kSelectorButtonPrefab, texts::kSelectorFramePrefab, texts::kSelectorRowPrefab})
            plain(path, "");
        return b;
    }();
    return s_Builders;
}

// Appends the object, then its components, then each child's tree in the same way, because every
// part must be listed for the resources to hold the whole prefab. A root with two components and
// one child with one component gives five entries.
void KeepTree(::GameObject& root, std::vector<Object*>& out)
{
    out.push_back(&root);
    for (int i = 0; i < root.GetComponentCount(); ++i)
        out.push_back(&root.GetComponentAtIndex(i));
    Transform& transform = root.GetTransform();
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        KeepTree(transform.GetChild(i).GetGameObject(), out);
}
} // namespace

const std::vector<std::string>& GameFixedResourcePaths()
{
    static const std::vector<std::string> s_Paths = []
    {
        std::vector<std::string> paths = {
            texts::kLocalisationAsset,      texts::kFallbackFont,          texts::kSoundManagerPrefab,
            texts::kScreenFaderOverlayPrefab, texts::kDialGaugeTickPrefab, texts::kDrumLabelPrefab,
            texts::kPageDotPrefab,          texts::kDialFacePrefab,        texts::kDialLabelPrefab,
            texts::kDialTickPrefab,         texts::kDialNeedlePrefab,      texts::kTyreResource,
            texts::kHubPartResource,        texts::kAngledPartResource,    texts::kWheelPhysicMaterialA,
            texts::kWheelPhysicMaterialB,   texts::kRoadPhysicMaterial,    texts::kBarrierPhysicMaterial,
            texts::kKnockablePhysicMaterial, texts::kStandardPopupPrefab,  texts::kPagePopupPrefab,
            texts::kChoicePopupPrefab,      texts::kWebRunnerPrefab,       texts::kLoadingOverlayPrefab,
            texts::kGarageSlotDotPrefab,    texts::kRaceCarryOverPrefab,   texts::kRaceCarRigResource,
            texts::kWheelFittingResource,   texts::kBodyCompanionResource, texts::kDefaultCarExtrasResource,
            texts::kBodyOverlayResource,    texts::kOffsetAttachmentResource, texts::kTabPrefabPath,
            texts::kOptionRowPrefabPath,    texts::kMenuButtonPrefabPath,  texts::kModeCardPrefab,
            texts::kModeVariantRowPrefab,   texts::kClassBadgePrefab,      texts::kTrackCardPrefab,
            texts::kDropDownRowPrefab,      texts::kOwnedCarRowPrefab,     texts::kHudOptionsPopupPrefab,
            texts::kHudHelpPopupPrefab,     texts::kHudHelpPage2PopupPrefab, texts::kOwnedCarsPopupPrefab,
            texts::kOwnedCarsRowPrefab,     texts::kSetupStatBarPrefab,    texts::kSetupCheckBoxPrefab,
            texts::kPreRacePanelPrefab,     texts::kSelectorButtonPrefab,  texts::kSelectorFramePrefab,
            texts::kSelectorRowPrefab,      texts::kEventPagePrefab,       texts::kEventButtonPrefab,
            texts::kSeriesCardPrefab,       texts::kSeriesEventCardPrefab, texts::kBrandButtonPrefab,
            texts::kDealerThumbnailPrefab,  texts::kRaceLoadingScreenPrefab, texts::kRaceCountdownPrefab,
            texts::kRaceEventInfoPrefab,    texts::kRaceDriftTotalPrefab,  texts::kRaceDriftPendingPrefab,
            texts::kRaceResultPanelPrefab,  texts::kUpgradeRowPrefab,      texts::kAchievementGridPrefab,
            texts::kAchievementCellPrefab,  texts::kRaceDefaultSunPrefab,  texts::kRaceAnchor1PanelPrefab,
            texts::kSplashVersionAsset,     texts::kTitleNoticeAsset,      texts::kTextPanelAsset,
            texts::kSchemePickerPrefab,     texts::kPaintShopSwatchPrefab};
        AddAll(paths, texts::kSpecialRewardData);
        AddAll(paths, texts::kSharedSceneMaterialNames);
        AddAll(paths, texts::kDetailMaterialNames);
        AddAll(paths, texts::kSpareMaterialNames);
        AddAll(paths, texts::kSchemePreviewPrefabs);
        std::vector<std::string> unique;
        std::set<std::string> seen;
        // Keeps the first spelling of each path and the order of the list; the set serves only to
        // spot repeats. After "UI/Tab", a later "ui/tab" fails to insert and is dropped. LowerCase
        // works on a copy, so path is still whole when it is moved.
        for (std::string& path : paths)
            if (seen.insert(LowerCase(path)).second)
                unique.push_back(std::move(path));
        return unique;
    }();
    return s_Paths;
}

// Stops at the first problem and describes it in error, which is left untouched on success.
// Resources at paths outside fixedPaths are accepted, provided no two share a path.
bool CheckResourcePaths(const std::vector<std::string>& fixedPaths,
                        const std::vector<std::pair<std::string, Object*>>& resources, std::string& error)
{
    std::map<std::string, Object*> claimed;
    for (const auto& [path, object] : resources)
    {
        // emplace leaves an existing entry alone and reports false, so a second claim is caught
        // here even if both entries name the same object.
        auto [at, inserted] = claimed.emplace(LowerCase(path), object);
        if (!inserted)
        {
            error = "two objects claim the resource path \"" + path + "\"";
            return false;
        }
    }
    for (const std::string& path : fixedPaths)
        if (claimed.count(LowerCase(path)) == 0)
        {
            error = "no object holds the resource path \"" + path + "\"";
            return false;
        }
    return true;
}

// Fills only the paths that have a builder. Others in the fixed list, such as kSoundManagerPrefab,
// have to be supplied by the caller for CheckResourcePaths to pass.
void AddMissingMenuPrefabs(GameTrackObjects& resources)
{
    std::set<std::string> held;
    for (const auto& [path, object] : resources.resources)
        held.insert(LowerCase(path));
    PrefabMaking making;
    std::vector<Object*> made;
    for (const auto& [path, build] : PrefabBuilders())
    {
        // Tested before the build, so a prefab the caller already supplied is kept and no stray
        // objects are created for its path.
        if (held.count(LowerCase(path)) != 0)
            continue;
        ::GameObject* root = build(making);
        if (root == nullptr)
            continue;
        // Marks where this prefab's parts begin in made. With 12 entries already there and a tree
        // of 5, the loop below visits indices 12 to 16 and leaves earlier prefabs alone.
        const size_t first = made.size();
        KeepTree(*root, made);
        // Every part on the UI layer, which the menus' UI camera draws.
        for (size_t i = first; i < made.size(); ++i)
            if (made[i]->GetClassID() == ClassID::GameObject)
                static_cast<::GameObject*>(made[i])->SetLayer(making.hooks.layer);
        // The path is stored in its original case; only the copy put into held is folded.
        resources.resources.emplace_back(path, root);
        held.insert(LowerCase(path));
    }
    // The script assets of every behaviour made (the kit's and the game's classes the builders added).
    std::set<Object*> known(resources.objects.begin(), resources.objects.end());
    // known covers the scripts the caller already has and the ones the hooks created, so the
    // insert below succeeds once for each script that is in neither group, and none is listed
    // twice.
    known.insert(making.scripts.begin(), making.scripts.end());
    std::vector<Object*> scripts = making.scripts;
    for (Object* object : made)
        if (object->GetClassID() == ClassID::ScriptBehaviour)
            if (ScriptAsset* script = static_cast<ScriptBehaviour*>(object)->GetScriptAsset();
                script != nullptr && known.insert(script).second)
                scripts.push_back(script);
    // Script assets go to the front, ahead of the behaviours that refer to them, and the new parts
    // go to the end, so the caller's own objects keep their relative order in between.
    resources.objects.insert(resources.objects.begin(), scripts.begin(), scripts.end());
    resources.objects.insert(resources.objects.end(), made.begin(), made.end());
}
} // namespace gamebundle
