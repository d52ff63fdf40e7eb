#include "Tools/GameData/GameRaceScene.h"

#include <algorithm>
#include <functional>
#include <set>

#include "Game/GameTexts.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Game/Vehicle/MusicLoopPlayer.h"
#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Game/Race/Cameras/CameraDirector.h"
#include "Game/Race/Cameras/TracksideCameras.h"
#include "Game/Vehicle/Input/InputHelpers.h"
#include "Game/Vehicle/Input/TiltInput.h"
#include "Managed/KavraEngine/Math/AnimationCurve.h"
#include "Runtime/Audio/AudioListener.h"
#include "Game/Menus/Widgets/DialGauges.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/RaceTimer.h"
#include "Game/Race/RaceWidgets.h"
#include "Game/Vehicle/Hud/HudSupport.h"
#include "Game/Vehicle/Hud/RaceHud.h"
#include "Game/Vehicle/Hud/ResultPanels.h"
#include "Game/Vehicle/Input/DriveButtons.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/UiKit/UiLabel.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Collider.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Game/Tests/Support/RaceSceneObjects.h"
#include "Tools/GameData/GameMenuAssets.h"
#include "Tools/GameData/GameMenuLevels.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace gamebundle
{
namespace
{
// The UI's extent: the portrait phone's screen in pixels, or the landscape screen (1334 x 750 pixels) in
// units at the menus' manual height.
struct UiExtent
{
    float width;
    float height;
};

UiExtent ExtentOf(RaceSceneScreen screen)
{
    if (screen == RaceSceneScreen::kLandscapeUi)
        return {kMenuUiWidth, float(kMenuManualHeight)};
    return {750.0f, 1334.0f};
}

std::vector<GameObject*> RootGameObjects()
{
    std::vector<Object*> all;
    Object::FindAllDerivedObjects(ClassID::GameObject, &all, false);
    std::vector<GameObject*> roots;
    for (Object* object : all)
    {
        auto* gameObject = static_cast<GameObject*>(object);
        if (gameObject->GetTransformPtr() != nullptr && gameObject->GetTransform().GetParent() == nullptr)
            roots.push_back(gameObject);
    }
    std::sort(roots.begin(), roots.end(),
              [](GameObject* a, GameObject* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return roots;
}

// Each game object of the tree with its components, in order.
void KeepTree(GameObject& root, std::vector<Object*>& out)
{
    out.push_back(&root);
    for (int i = 0; i < root.GetComponentCount(); ++i)
        out.push_back(&root.GetComponentAtIndex(i));
    Transform& transform = root.GetTransform();
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        KeepTree(transform.GetChild(i).GetGameObject(), out);
}

// A curve of the sway: one loop of period seconds, out to +amplitude, through 0, out to -amplitude and
// back to 0 (degrees), flat at each key.
kavraengine::AnimationCurve* SwayLoop(float period, float amplitude)
{
    vantor::ArrayOf<kavraengine::Keyframe>* keys = vantor::ArrayOf<kavraengine::Keyframe>::New(5);
    const float values[5] = {0.0f, amplitude, 0.0f, -amplitude, 0.0f};
    for (int32_t i = 0; i < 5; ++i)
        (*keys)[i] = kavraengine::Keyframe(period * 0.25f * float(i), values[i]);
    return kavraengine::AnimationCurve::New(keys);
}

// The trackside cameras, children of the director (which collects them when it wakes): eight along the
// circuit, outside its outer wall and above it, each starting disabled with its listener, as the director
// enables one at a time. The handheld sway they add comes from the scene's camera sway.
void MakeTracksideCameras(const gametest::RaceSceneHooks& hooks, game::CameraDirector& director)
{
    Transform& parent = static_cast<Component*>(Object::LookupInstanceID(director.GetInstanceID()))
                            ->GetGameObject()
                            .GetTransform();
    const gametest::StadiumGeometry geometry(GameTrackShape());
    const float beyondWall = geometry.shape.roadHalfWidth + geometry.shape.vergeWidth + 10.0f;
    for (size_t i = 0; i < kTracksideCameraCount; ++i)
    {
        const size_t sample = i * geometry.centre.size() / kTracksideCameraCount;
        GameObject& holder = *CreateGameObjectWithComponents(game::texts::kTracksideCameraName, "Transform",
                                                             "Camera", "AudioListener", nullptr);
        holder.GetTransform().SetParent(&parent);
        holder.GetTransform().SetPosition(geometry.centre[sample] + geometry.outward[sample] * beyondWall +
                                          Vector3f(0.0f, kTracksideCameraHeight, 0.0f));
        holder.QueryComponent<Camera>()->SetEnabled(false);
        holder.QueryComponent<AudioListener>()->SetEnabled(false);
        hooks.addBehaviour(holder, vantor::ClassOf<game::TracksideCamera>());
    }
    GameObject& swayObject = *CreateGameObjectWithComponents("CameraSway", "Transform", nullptr);
    auto* sway =
        static_cast<game::CameraSway*>(hooks.addBehaviour(swayObject, vantor::ClassOf<game::CameraSway>()));
    sway->curveA = SwayLoop(kSwayPeriodA, kSwayYaw);
    sway->curveB = SwayLoop(kSwayPeriodB, kSwayPitch);
    sway->periodA = kSwayPeriodA;
    sway->periodB = kSwayPeriodB;
}

// The driver's input helpers: the device's tilt (which turns its own object by the roll), the steering
// and tilt-angle response to it and the touch tracker of drags and pinches.
void MakeDriverInput(const gametest::RaceSceneHooks& hooks)
{
    GameObject& tiltObject = *CreateGameObjectWithComponents("TiltInput", "Transform", nullptr);
    auto* tilt =
        static_cast<game::TiltInput*>(hooks.addBehaviour(tiltObject, vantor::ClassOf<game::TiltInput>()));
    tilt->axes = game::TiltTarget::New(tilt->GetTransform(), false, false, true);
    GameObject& steering = *CreateGameObjectWithComponents("SteeringResponse", "Transform", nullptr);
    hooks.addBehaviour(steering, vantor::ClassOf<game::SteeringResponse>());
    // Attached here it wakes at once, builds its curves and publishes itself: the class-wide reference
    // would keep the curves' native keys past the tool's last collection. The player's wake builds them
    // again.
    game::SteeringResponse::Instance = nullptr;
    GameObject& touches = *CreateGameObjectWithComponents("TouchTracker", "Transform", nullptr);
    hooks.addBehaviour(touches, vantor::ClassOf<game::TouchTracker>());
}

GameObject& NativeObjectOf(const kavraengine::Component* component)
{
    return static_cast<Component*>(Object::LookupInstanceID(component->GetInstanceID()))->GetGameObject();
}

void PlaceAt(GameObject& object, float x, float y)
{
    object.GetTransform().SetLocalPosition(Vector3f(x, y, 0.0f));
}

// A label of the kit's font (the bold one for figures read at a glance), sized in pixels.
void Dress(uikit::UILabel* label, bool bold, int32_t width, int32_t depth)
{
    const GameMenuAssets& assets = GetGameMenuAssets();
    label->mFont = bold ? assets.boldFont : assets.font;
    label->mWidth = width;
    label->mHeight = bold ? kMenuBoldFontSize + 8 : kMenuFontSize + 8;
    label->mDepth = depth;
}

// The HUD as the player sees it: the timer's and the time limit's labels across the top of the screen, the
// tachometer's figures above the pedals and the notice banner (a coloured band with its title and the
// result under it) in the upper half; the labels in the kit's fonts, the figures and the band drawn from
// the kit's atlas. The timer's labels move under the HUD, so that the UI camera draws them too.
void DressHud(const gametest::RaceSceneHooks& hooks, const gametest::RaceSceneObjects& objects,
              GameObject& panel, const UiExtent& extent)
{
    const GameMenuAssets& assets = GetGameMenuAssets();
    const float top = 0.5f * extent.height - 40.0f;
    struct Placed
    {
        uikit::UILabel* label;
        float x, y;
    };
    const Placed labels[] = {{objects.timer->lapTimeLabel.Get(), -220.0f, top},
                             {objects.timer->bestLapLabel.Get(), -220.0f, top - 40.0f},
                             {objects.timer->lapCountLabel.Get(), 220.0f, top},
                             {objects.timer->penaltyLabel.Get(), 220.0f, top - 40.0f},
                             {objects.timeLimit->label.Get(), 0.0f, top}};
    for (const Placed& placed : labels)
    {
        GameObject& object = NativeObjectOf(placed.label);
        object.GetTransform().SetParent(&panel.GetTransform());
        PlaceAt(object, placed.x, placed.y);
        Dress(placed.label, true, 280, 20);
    }
    Dress(objects.messageLabel->label.Get(), false, 600, 20);
    PlaceAt(NativeObjectOf(objects.messageLabel->label.Get()), 0.0f, top - 120.0f);

    // The tachometer's figures: gear, three digits and units in a row (the gauge names their sprites).
    game::RevCounterGauge& gauge = *objects.hud->tachometer;
    // Above the pedals: on the landscape screen between them, near the bottom.
    const float row = -0.5f * extent.height + (extent.width > extent.height ? 120.0f : 360.0f);
    int32_t place = 0;
    for (uikit::UISprite* sprite : {gauge.gearSprite.Get(), gauge.digit1.Get(), gauge.digit2.Get(),
                                    gauge.digit3.Get(), gauge.unitsSprite.Get()})
    {
        sprite->mAtlas = assets.atlas;
        sprite->mWidth = kSpriteCell;
        sprite->mHeight = kSpriteCell;
        sprite->mDepth = 20;
        PlaceAt(NativeObjectOf(sprite), float(place - 2) * float(kSpriteCell + 4), row);
        ++place;
    }

    // The banner: its band, then the title and the total time on it.
    game::NoticeBanner& banner = *objects.hud->noticeBanner;
    GameObject& bannerObject = NativeObjectOf(&banner);
    PlaceAt(bannerObject, kNoticeBannerCentre[0], kNoticeBannerCentre[1]);
    GameObject& band = *CreateGameObjectWithComponents("Band", "Transform", nullptr);
    band.GetTransform().SetParent(&bannerObject.GetTransform());
    PlaceAt(band, 0.0f, 0.0f);
    auto* sprite =
        static_cast<uikit::UISprite*>(hooks.addBehaviour(band, vantor::ClassOf<uikit::UISprite>()));
    sprite->mAtlas = assets.atlas;
    sprite->mSpriteName = vantor::StringNew(game::texts::kPrefabPlainSprite);
    const float* colour = kNoticeBannerColour;
    sprite->mColor = kavraengine::Color::Make(colour[0], colour[1], colour[2]);
    sprite->mWidth = kNoticeBannerSize[0];
    sprite->mHeight = kNoticeBannerSize[1];
    sprite->mDepth = 30;
    Dress(banner.titleLabel.Get(), false, kNoticeBannerSize[0] - 40, 31);
    PlaceAt(NativeObjectOf(banner.titleLabel.Get()), 0.0f, 28.0f);
    Dress(banner.subtitleLabel.Get(), true, kNoticeBannerSize[0] - 40, 31);
    PlaceAt(NativeObjectOf(banner.subtitleLabel.Get()), 0.0f, -22.0f);
}
} // namespace

void MakeGameRaceScene(GameTrackObjects& resources, std::vector<Object*>& scene, const Vector3f& startPosition,
                       RaceSceneScreen screen)
{
    const UiExtent extent = ExtentOf(screen);
    const bool landscape = screen == RaceSceneScreen::kLandscapeUi;
    // The kit's atlas and fonts are shared resources of the bundle: made first, their game objects are among
    // those that existed before the scene, so the level does not hold a second copy of them (which loaded
    // as game objects claiming the resources' components).
    GetGameMenuAssets();
    const std::vector<GameObject*> before = RootGameObjects();
    const std::set<GameObject*> existing(before.begin(), before.end());
    std::vector<Object*> scripts;
    std::set<Object*> prefabs;

    gametest::RaceSceneHooks hooks;
    // The menus' own pre-race panel prefab (with the car set-up screen and its done button), which the
    // bundle's menu prefabs add, takes the stand-in's path.
    hooks.preRacePanelStandIn = false;
    hooks.addResource = [&](const char* path, Object& object)
    {
        resources.resources.emplace_back(path, &object);
        prefabs.insert(&object);
    };
    // The behaviour as loading attaches one: its script set, then attached to the game object.
    hooks.addBehaviour = [&](GameObject& target, vantor::Class* klass) -> vantor::Object*
    {
        ScriptAsset* script = FindScriptForClass(klass);
        if (script == nullptr)
        {
            script = CreateScriptAssetForClass(klass);
            script->SetName(klass->name);
            scripts.push_back(script);
        }
        auto* behaviour = static_cast<ScriptBehaviour*>(
            Object::CreateByClassID(ClassID::ScriptBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->Reset();
        behaviour->SetScript(script->GetInstanceID());
        target.AttachComponent(*behaviour);
        return static_cast<vantor::Object*>(behaviour->GetInstance());
    };

    gametest::RaceSceneObjects objects;
    objects.BuildScene(hooks);
    objects.BuildHud(hooks);
    auto* controller = static_cast<game::RaceController*>(
        hooks.addBehaviour(*objects.controllerObject, vantor::ClassOf<game::RaceController>()));
    controller->raceTimer = objects.timer;
    controller->timeLimit = objects.timeLimit;

    // The UI root: the anchors' parent, whose widget is the screen in the UI's units. The probe measures
    // it in its first frame, the HUD lays its pedals out from those figures, and later refreshes find the
    // widget through the root's reference. On the landscape screen it is the kit's UI root at the menus'
    // manual height, which scales the UI to the screen.
    GameObject& uiRoot = objects.anchors[0]->GetTransform().GetParent()->GetGameObject();
    if (landscape)
        static_cast<uikit::UIRoot*>(hooks.addBehaviour(uiRoot, vantor::ClassOf<uikit::UIRoot>()))->manualHeight =
            kMenuManualHeight;
    auto* area =
        static_cast<uikit::UISprite*>(hooks.addBehaviour(uiRoot, vantor::ClassOf<uikit::UISprite>()));
    area->mWidth = int32_t(extent.width);
    area->mHeight = int32_t(extent.height);
    hooks.addBehaviour(uiRoot, vantor::ClassOf<game::UiMetricsProbe>());
    auto* rootReference = static_cast<game::UiRootReference*>(
        hooks.addBehaviour(uiRoot, vantor::ClassOf<game::UiRootReference>()));
    rootReference->widget = area;

    // The kit's UI camera, centred on the UI (whose controls the HUD places about the middle of the
    // screen), seeing the touch-control layer, where the whole UI is: on the portrait screen one unit a
    // pixel under the UI's node; on the landscape screen beside the kit's UI root as the menus have it,
    // seeing the menus' UI layer too, where the menus' prefabs the race makes at run time are (the
    // pre-race panel's buttons).
    GameObject& uiCamera = *CreateGameObjectWithComponents("UICamera", "Transform", "Camera", nullptr);
    Camera& camera = *uiCamera.QueryComponent<Camera>();
    camera.SetOrthographic(true);
    const int touchLayer = NameToLayer(game::texts::kTouchControlLayer);
    if (landscape)
    {
        uiCamera.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
        camera.SetOrthographicSize(1.0f);
        camera.SetNear(0.1f);
        camera.SetFar(20.0f);
        camera.SetCullingMask((1u << uint32_t(touchLayer)) | (1u << uint32_t(kMenuUiLayer)));
    }
    else
    {
        uiCamera.GetTransform().SetParent(&uiRoot.GetTransform());
        uiCamera.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -100.0f));
        camera.SetOrthographicSize(0.5f * extent.height);
        camera.SetNear(1.0f);
        camera.SetFar(200.0f);
        camera.SetCullingMask(1u << uint32_t(touchLayer));
    }
    camera.SetDepth(10.0f);
    camera.SetClearFlags(kCameraClearDepthOnly);
    hooks.addBehaviour(uiCamera, vantor::ClassOf<uikit::UICamera>());
    objects.hud->steeringPad->padCamera = static_cast<kavraengine::Camera*>(ScriptingWrapperForObject(&camera));
    for (kavraengine::ScriptBehaviour* pedal : {static_cast<kavraengine::ScriptBehaviour*>(objects.hud->acceleratorButton.Get()),
                                               static_cast<kavraengine::ScriptBehaviour*>(objects.hud->brakeButton.Get())})
        static_cast<Component*>(Object::LookupInstanceID(pedal->GetInstanceID()))->GetGameObject().SetLayer(touchLayer);
    // The camera button in the screen's top right corner, where a tap cycles the race's views.
    GameObject& cameraButton =
        static_cast<Component*>(Object::LookupInstanceID(objects.hud->cameraButton->GetInstanceID()))
            ->GetGameObject();
    cameraButton.SetLayer(touchLayer);
    const float* buttonCentre = landscape ? kLandscapeCameraButtonCentre : kCameraButtonCentre;
    cameraButton.GetTransform().SetLocalPosition(Vector3f(buttonCentre[0], buttonCentre[1], 0.0f));
    cameraButton.QueryComponent<BoxCollider>()->SetSize(Vector3f(kCameraButtonSize, kCameraButtonSize, 1.0f));
    DressHud(hooks, objects, *cameraButton.GetTransform().GetParent()->GetGameObjectPtr(), extent);
    // The whole UI (the HUD lays its controls out in pixels about the world's origin, where the track runs)
    // is on the touch-control layer: the UI camera draws it, and the physics keeps the controls' colliders
    // out of every collision.
    const std::function<void(Transform&)> toTouchLayer = [&](Transform& node)
    {
        node.GetGameObject().SetLayer(touchLayer);
        for (size_t i = 0; i < node.GetChildrenCount(); ++i)
            toTouchLayer(node.GetChild(i));
    };
    toTouchLayer(uiRoot.GetTransform());

    // The reward showcase, shown when the result beats the mode's target time: its root (inactive, with a
    // camera on the display car the controller builds at the world's origin) and the result-targets panel
    // under the UI (its three reveals' tweens, caption and sound).
    GameObject& showcase = *CreateGameObjectWithComponents("RewardShowcase", "Transform", nullptr);
    GameObject& showcaseView = *CreateGameObjectWithComponents("ShowcaseCamera", "Transform", "Camera", nullptr);
    showcaseView.GetTransform().SetParent(&showcase.GetTransform());
    showcaseView.GetTransform().SetPosition(Vector3f(4.0f, 1.6f, -5.0f));
    {
        Quaternionf facing;
        LookRotationToQuaternion(Vector3f(-4.0f, -1.0f, 5.0f), Vector3f(0.0f, 1.0f, 0.0f), facing);
        showcaseView.GetTransform().SetRotation(facing);
    }
    showcase.Deactivate(kNormalDeactivate);
    controller->showcaseRoot = static_cast<kavraengine::GameObject*>(ScriptingWrapperForObject(&showcase));
    GameObject& rewardObject = *CreateGameObjectWithComponents("RewardPanel", "Transform", "AudioSource", nullptr);
    rewardObject.GetTransform().SetParent(&objects.anchors[1]->GetTransform());
    auto* reward = static_cast<game::ResultTargetsPanel*>(
        hooks.addBehaviour(rewardObject, vantor::ClassOf<game::ResultTargetsPanel>()));
    reward->revealSound = static_cast<kavraengine::AudioSource*>(
        ScriptingWrapperForObject(rewardObject.QueryComponent<::AudioSource>()));
    GameObject& caption = *CreateGameObjectWithComponents("Target", "Transform", nullptr);
    caption.GetTransform().SetParent(&rewardObject.GetTransform());
    reward->targetLabel = static_cast<uikit::UILabel*>(hooks.addBehaviour(caption, vantor::ClassOf<uikit::UILabel>()));
    for (vantor::Ref<uikit::UITween>* mark :
         {&reward->markTweenA1, &reward->markTweenA2, &reward->markTweenA3, &reward->markTweenA4, &reward->markTweenB1,
          &reward->markTweenB2, &reward->markTweenB3, &reward->markTweenB4, &reward->markTweenC1, &reward->markTweenC2,
          &reward->markTweenC3, &reward->markTweenC4})
    {
        GameObject& holder = *CreateGameObjectWithComponents("Mark", "Transform", nullptr);
        holder.GetTransform().SetParent(&rewardObject.GetTransform());
        auto* tween = static_cast<uikit::TweenScale*>(hooks.addBehaviour(holder, vantor::ClassOf<uikit::TweenScale>()));
        tween->duration = 0.3f;
        tween->set_enabled(false);
        *mark = tween;
    }
    rewardObject.Deactivate(kNormalDeactivate);
    controller->rewardPanel = reward;

    // Until the set-up hands it the car's body, the director looks at the track's start (the chase view
    // places itself behind its target from the first frame).
    GameObject& lookAt = *CreateGameObjectWithComponents("CameraTargetAtStart", "Transform", nullptr);
    lookAt.GetTransform().SetPosition(startPosition + Vector3f(0.0f, 0.5f, 0.0f));
    objects.director->target = static_cast<kavraengine::Transform*>(ScriptingWrapperForObject(&lookAt.GetTransform()));

    MakeTracksideCameras(hooks, *objects.director);
    MakeDriverInput(hooks);

    // The scene's root object, which the race controller finds by name.
    CreateGameObjectWithComponents(game::texts::kRaceSceneRootName, "Transform", nullptr);

    // The skid marks' world object, which the wheels move their marks under.
    CreateGameObjectWithComponents(game::texts::kSkidMarksSceneObject, "Transform", nullptr);

    // The screen fader's overlay, instantiated under the level's UI root.
    GameObject& overlay = *CreateGameObjectWithComponents("Overlay", "Transform", nullptr);
    hooks.addBehaviour(overlay, vantor::ClassOf<uikit::UISprite>());
    hooks.addBehaviour(overlay, vantor::ClassOf<game::UiFader>());
    hooks.addResource(game::texts::kScreenFaderOverlayPrefab, overlay);

    // The sound manager: its music players and the UI sounds' sources.
    GameObject& sound = *CreateGameObjectWithComponents("SoundManager", "Transform", nullptr);
    auto* manager = static_cast<game::SoundManager*>(hooks.addBehaviour(sound, vantor::ClassOf<game::SoundManager>()));
    for (vantor::Ref<game::MusicLoopPlayer>* player : {&manager->MusicPlayer1, &manager->MusicPlayer3, &manager->MusicPlayer4,
                                                       &manager->MusicPlayer5, &manager->MusicPlayer6})
    {
        GameObject& holder = *CreateGameObjectWithComponents("Music", "Transform", nullptr);
        holder.GetTransform().SetParent(&sound.GetTransform());
        *player = static_cast<game::MusicLoopPlayer*>(
            hooks.addBehaviour(holder, vantor::ClassOf<game::MusicLoopPlayer>()));
    }
    for (vantor::Ref<kavraengine::AudioSource>* source :
         {&manager->UiSource0, &manager->UiSource1, &manager->UiSource2, &manager->UiSource3, &manager->UiSource5,
          &manager->UiSource6, &manager->UiSource7})
    {
        GameObject& holder = *CreateGameObjectWithComponents("UiSound", "Transform", "AudioSource", nullptr);
        holder.GetTransform().SetParent(&sound.GetTransform());
        *source = static_cast<kavraengine::AudioSource*>(
            ScriptingWrapperForObject(holder.QueryComponent<::AudioSource>()));
    }
    hooks.addResource(game::texts::kSoundManagerPrefab, sound);

    // The dial gauges' tick.
    GameObject& tick = *CreateGameObjectWithComponents("DialTick", "Transform", nullptr);
    hooks.addBehaviour(tick, vantor::ClassOf<uikit::UISprite>());
    hooks.addResource(game::texts::kDialGaugeTickPrefab, tick);

    // The UI's prefabs, which the race places under the anchors, draw there through the UI camera too, their
    // labels in the kit's font (the countdown's in the bold one).
    for (const char* path : {game::texts::kRaceCountdownPrefab, game::texts::kRaceEventInfoPrefab,
                             game::texts::kRaceDriftTotalPrefab, game::texts::kRaceDriftPendingPrefab,
                             game::texts::kRaceResultPanelPrefab})
        for (const auto& [resourcePath, object] : resources.resources)
        {
            if (resourcePath != path || object->GetClassID() != ClassID::GameObject)
                continue;
            auto& root = *static_cast<GameObject*>(object);
            toTouchLayer(root.GetTransform());
            std::vector<Object*> tree;
            KeepTree(root, tree);
            for (Object* part : tree)
                if (part->GetClassID() == ClassID::ScriptBehaviour)
                    if (auto* label = vantor::As<uikit::UILabel>(
                            static_cast<vantor::Object*>(static_cast<ScriptBehaviour*>(part)->GetInstance()));
                        label != nullptr && !label->mFont)
                        Dress(label, path == game::texts::kRaceCountdownPrefab, 400, 20);
        }

    // The scene's other cameras look at the world and leave the UI to the UI camera.
    for (GameObject* root : RootGameObjects())
    {
        if (existing.count(root) != 0)
            continue;
        std::vector<Object*> tree;
        KeepTree(*root, tree);
        for (Object* object : tree)
            if (object->GetClassID() == ClassID::Camera && object != &camera)
            {
                auto* view = static_cast<Camera*>(object);
                view->SetCullingMask(view->GetCullingMask() & ~(1u << uint32_t(touchLayer)));
            }
    }

    std::vector<Object*> prefabObjects;
    for (GameObject* root : RootGameObjects())
    {
        if (existing.count(root) != 0)
            continue;
        KeepTree(*root, prefabs.count(root) != 0 ? prefabObjects : scene);
    }
    // The kit gives a widget's root a panel of its own when it has none: its script asset is kept too.
    std::set<Object*> known(resources.objects.begin(), resources.objects.end());
    known.insert(scripts.begin(), scripts.end());
    for (const std::vector<Object*>* list : {&prefabObjects, &scene})
        for (Object* object : *list)
            if (object->GetClassID() == ClassID::ScriptBehaviour)
                if (ScriptAsset* script = static_cast<ScriptBehaviour*>(object)->GetScriptAsset();
                    script != nullptr && known.insert(script).second)
                    scripts.push_back(script);
    resources.objects.insert(resources.objects.begin(), scripts.begin(), scripts.end());
    resources.objects.insert(resources.objects.end(), prefabObjects.begin(), prefabObjects.end());
}
} // namespace gamebundle
