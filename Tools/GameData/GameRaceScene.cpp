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
#include "Game/Race/RaceController.h"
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
// The player's portrait screen in pixels.
constexpr int32_t kScreenWidth = 750;
constexpr int32_t kScreenHeight = 1334;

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
} // namespace

void MakeGameRaceScene(GameTrackObjects& resources, std::vector<Object*>& scene, const Vector3f& startPosition)
{
    const std::vector<GameObject*> before = RootGameObjects();
    const std::set<GameObject*> existing(before.begin(), before.end());
    std::vector<Object*> scripts;
    std::set<Object*> prefabs;

    gametest::RaceSceneHooks hooks;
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

    // The UI's measured size, from which the HUD lays out its pedals: the screen in pixels.
    GameObject& metrics = *CreateGameObjectWithComponents("UiMetrics", "Transform", nullptr);
    metrics.GetTransform().SetParent(&objects.anchors[1]->GetTransform());
    auto* area = static_cast<uikit::UISprite*>(hooks.addBehaviour(metrics, vantor::ClassOf<uikit::UISprite>()));
    area->mWidth = kScreenWidth;
    area->mHeight = kScreenHeight;
    hooks.addBehaviour(metrics, vantor::ClassOf<game::UiMetricsProbe>());

    // The kit's UI camera: one unit a pixel, centred on the UI (whose controls the HUD places in pixels
    // about the middle of the screen), seeing only the touch-control layer, where the pedals are.
    GameObject& uiCamera = *CreateGameObjectWithComponents("UICamera", "Transform", "Camera", nullptr);
    uiCamera.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -100.0f));
    Camera& camera = *uiCamera.QueryComponent<Camera>();
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(0.5f * float(kScreenHeight));
    camera.SetNear(1.0f);
    camera.SetFar(200.0f);
    camera.SetDepth(10.0f);
    camera.SetClearFlags(kCameraClearDepthOnly);
    const int touchLayer = NameToLayer(game::texts::kTouchControlLayer);
    camera.SetCullingMask(1u << uint32_t(touchLayer));
    hooks.addBehaviour(uiCamera, vantor::ClassOf<uikit::UICamera>());
    objects.hud->steeringPad->padCamera = static_cast<kavraengine::Camera*>(ScriptingWrapperForObject(&camera));
    for (kavraengine::ScriptBehaviour* pedal : {static_cast<kavraengine::ScriptBehaviour*>(objects.hud->acceleratorButton.Get()),
                                               static_cast<kavraengine::ScriptBehaviour*>(objects.hud->brakeButton.Get())})
        static_cast<Component*>(Object::LookupInstanceID(pedal->GetInstanceID()))->GetGameObject().SetLayer(touchLayer);
    // Every control of the UI with a collider (the HUD lays them out in pixels about the world's origin, where
    // the track runs) is on the touch-control layer, which the physics keeps out of every collision.
    const std::function<void(Transform&)> toTouchLayer = [&](Transform& node)
    {
        if (node.GetGameObject().QueryComponent<Collider>() != nullptr)
            node.GetGameObject().SetLayer(touchLayer);
        for (size_t i = 0; i < node.GetChildrenCount(); ++i)
            toTouchLayer(node.GetChild(i));
    };
    toTouchLayer(objects.anchors[0]->GetTransform().GetParent() != nullptr ? *objects.anchors[0]->GetTransform().GetParent()
                                                                          : objects.anchors[0]->GetTransform());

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
