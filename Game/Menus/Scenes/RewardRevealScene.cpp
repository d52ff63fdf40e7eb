/*
 * Builds the scene that reveals a reward, in two parts: a root with the camera, the stages for the
 * model and the sound, and a set of labels under the UI root. The screen receives each part
 * through its fields. The stages and the tap prompt start inactive and the label tweens start
 * disabled, so the screen decides when each appears.
 */
#include "Game/Menus/Scenes/RewardRevealScene.h"

#include "Game/Menus/Prefabs/RaceRoadPrefabs.h"
#include "Game/Vehicle/CarAssembly.h"
#include "Managed/KavraEngine/Objects/Transform.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Ref;

namespace
{
constexpr float kRevealTweenSeconds = 0.5f;

// Enabling the tween later is what starts it, so the end points can still be set after this
// returns.
template <class Tween> Tween* DisabledTween(const PrefabBuilder& b, ke::GameObject* object)
{
    Ref<Tween> tween(b.Add<Tween>(object));
    tween->duration = kRevealTweenSeconds;
    tween->set_enabled(false);
    return tween.Get();
}

uikit::UILabel* FadingLabel(const PrefabBuilder& b, ke::GameObject* parent, const char* name, float y)
{
    Ref<uikit::UILabel> label(b.Label(parent, name, 0.0f, y));
    Ref<ke::GameObject> object(label->GetGameObject());
    Ref<uikit::TweenAlpha> fade(DisabledTween<uikit::TweenAlpha>(b, object.Get()));
    fade->from = 0.0f;
    fade->to = 1.0f;
    return label.Get();
}
} // namespace

RewardRevealScreen* BuildRewardRevealScene(const PrefabHooks& hooks)
{
    const PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("RewardReveal", nullptr));
    Ref<RewardRevealScreen> screen(b.Add<RewardRevealScreen>(root.Get()));
    // On the same object as the screen and not handed to it through a field.
    b.Add<CarAssembler>(root.Get());
    Ref<ke::GameObject> cameraObject(b.Object("RevealCamera", root.Get()));
    Ref<ke::Transform>(cameraObject->get_transform())->set_localPosition(ke::Vector3{0.0f, 2.0f, -6.0f});
    screen->revealCamera = b.Add<LookAtCamera>(cameraObject.Get());
    screen->modelParent = Ref<ke::GameObject>(b.Object("ModelParent", root.Get()))->get_transform();
    screen->carStage = b.Object("CarStage", root.Get());
    // Both stages start switched off, so neither a car nor an item shows before the screen picks
    // one.
    screen->carStage->SetActive(false);
    screen->itemStage = b.Object("ItemStage", root.Get());
    screen->itemStage->SetActive(false);
    screen->revealSound =
        Ref<ke::GameObject>(b.Object("RevealSound", root.Get()))->AddComponent<ke::AudioSource>();

    Ref<ke::GameObject> labels(b.Object("RevealLabels", PrefabBuilder::UiRoot()));
    screen->kindLabel = FadingLabel(b, labels.Get(), "Kind", 160.0f);
    // A second tween on the kind label, beside its fade and just as long: the text shrinks from
    // twice its size to normal while it appears.
    Ref<uikit::TweenScale> scale(
        DisabledTween<uikit::TweenScale>(b, Ref<uikit::UILabel>(screen->kindLabel)->GetGameObject()));
    scale->from = ke::Vector3{2.0f, 2.0f, 2.0f};
    scale->to = ke::Vector3::One();
    screen->itemLabel = FadingLabel(b, labels.Get(), "Item", 100.0f);
    screen->achievementLabel = FadingLabel(b, labels.Get(), "Achievement", -200.0f);
    Ref<uikit::UILabel> prompt(b.Label(labels.Get(), "TapPrompt", 0.0f, -260.0f));
    screen->tapPrompt = prompt.Get();
    // The screen keeps the label, but it is the label's object that is inactive and has to be
    // activated to show the prompt.
    Ref<ke::GameObject>(prompt->GetGameObject())->SetActive(false);
    return screen.Get();
}
} // namespace game
