/*
 * Drives the achievements scene from one pending achievement to the next scene. Start takes the
 * first entry off the static PendingAchievements list, and the branch for its reward kind grants
 * the reward and puts it on show. Update then steps the state from intro to labels to waiting,
 * opening the fog on the way, and a tap calls Continue. A currency reward skips those steps: its
 * popup calls Continue when it closes. Continue saves, then loads this scene again while the list
 * has entries, so each load handles a single achievement.
 */
#include "Game/Menus/Screens/RewardRevealScreen.h"

#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/Data/CarBodyKit.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/CarMaterials.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/Finishes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Data/Reward.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupMessages.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Screens/ScreenParts.h"
#include "Game/Vehicle/CarAssembly.h"
#include "Game/Vehicle/CarModel.h"
#include "Game/Vehicle/CarVisual.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Mesh.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

vantor::Ref<Achievement::List> RewardRevealScreen::PendingAchievements;

namespace
{
constexpr int32_t kPrimitiveSphere = 0;

void Warn(const char* text)
{
    ke::Debug::LogWarning(vantor::StringNew(text));
}

// The text and the exception's class and message, at error level.
void LogDisplayFailure(const vantor::ManagedException& error)
{
    // The result reads "prefix + class name" or "prefix + class name: message"; the colon part is
    // left off when the exception carries no message.
    std::string message = texts::kRevealDisplayFailedLog;
    message += Ref<vantor::Object>(error.GetObject())->klass->name;
    char detail[512];
    vantor::ExceptionGetMessageUtf8(error.GetObject(), detail, sizeof detail);
    if (detail[0] != '\0')
        message += std::string(": ") + detail;
    ke::Debug::LogError(vantor::StringNew(message.c_str()));
}

// Runs the display step; a failure of the game's data is logged and the reveal goes on without it.
template <class Show> void Guarded(Show show)
{
    // Only managed exceptions are caught here; any other C++ exception passes through. Steps that
    // ran before the throw keep their effect, so a lambda may leave a member such as carModel or
    // shownObject set although the rest of its set-up did not run.
    try
    {
        show();
    }
    catch (const vantor::ManagedException& error)
    {
        LogDisplayFailure(error);
    }
}

// Accepts null, so a stage or prompt that was not assigned in the scene is simply skipped.
void SetActive(ke::GameObject* object, bool active)
{
    if (Ref<ke::GameObject> held = object)
        held->SetActive(active);
}

// Looks on the object that carries the part, not on the part itself. A null part gives null, which
// is why Update tests every tween before it enables it.
template <class T> T* ComponentOn(ke::Component* part)
{
    Ref<ke::Component> held(part);
    return held ? Ref<ke::GameObject>(held->GetGameObject())->GetComponent<T>() : nullptr;
}

// Position and angles are set through the world setters, while the scale is local. The transform
// must not be null, as there is no test for it here.
void Place(ke::Transform* transform, Vector3 position, Vector3 angles, Vector3 scale)
{
    Ref<ke::Transform> held(transform);
    held->set_position(position);
    held->SetEulerAngles(angles);
    held->set_localScale(scale);
}

void PushTestAchievement(Reward* reward)
{
    // The static list exists only after the class initialiser has run, and a test hook can be the
    // first use of the class, before any screen was made.
    RewardRevealScreen::EnsureInitialized();
    Ref<Reward> held(reward);
    Ref<Achievement> achievement(Achievement::New());
    achievement->key = vantor::StringNew(texts::kRevealTestKey);
    achievement->text = vantor::StringNew(texts::kRevealTestTitle);
    achievement->modeId = 0;
    achievement->variantId = 0;
    achievement->kind = 1;
    achievement->reward = held;
    Ref<Achievement::List>(RewardRevealScreen::PendingAchievements)->Add(achievement);
}

void RewardRevealScreen_cctor(void*, const Method*)
{
    RewardRevealScreen::PendingAchievements = Achievement::List::New();
}
// These adapters give the runtime plain functions with its own signature (self first, method last)
// and pass the call on to the member function. The class table at the end registers them by name.
void RewardRevealScreen_ctor(RewardRevealScreen* self, const Method*)
{
    Ref<RewardRevealScreen>(self)->Construct();
}
void RewardRevealScreen_Start(RewardRevealScreen* self, const Method*)
{
    Ref<RewardRevealScreen>(self)->Start();
}
void RewardRevealScreen_Update(RewardRevealScreen* self, const Method*)
{
    Ref<RewardRevealScreen>(self)->Update();
}
void RewardRevealScreen_Continue(RewardRevealScreen* self, const Method*)
{
    Ref<RewardRevealScreen>(self)->Continue();
}
void RewardRevealScreen_PlayRewardMusic(RewardRevealScreen* self, const Method*)
{
    Ref<RewardRevealScreen>(self)->PlayRewardMusic();
}
void RewardRevealScreen_ShowCarStage(RewardRevealScreen* self, const Method*)
{
    Ref<RewardRevealScreen>(self)->ShowCarStage();
}
void RewardRevealScreen_ShowItemStage(RewardRevealScreen* self, const Method*)
{
    Ref<RewardRevealScreen>(self)->ShowItemStage();
}
// Runs as the action that Continue hands to the screen fader, so it loads the scene directly with
// no further fade. It needs nothing from the screen object.
void RewardRevealScreen_ReloadReveal(RewardRevealScreen*, const Method*)
{
    SceneNavigator::LoadSceneNow(SceneId::Achievements);
}
// Turns a static function without arguments into a runtime entry at compile time, so the four test
// hooks need no adapter each.
template <void (*Push)()> void PushEntry(void*, const Method*)
{
    Push();
}
} // namespace

void RewardRevealScreen::EnsureInitialized()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<RewardRevealScreen>());
}

// Start relies on the intro state and zero timers set here: it changes the state only when it
// leaves early or shows a currency popup.
void RewardRevealScreen::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    state = kStateIntro;
    timer = 0.0f;
    soundTimer = 0.0f;
}

// The order matters: the assembler, model factory and environment textures fetched first are used
// by the reveal methods called from the switch further down.
void RewardRevealScreen::Start()
{
    EnsureInitialized();
    // 1.
    assembler = GetComponent<CarAssembler>();
    kindFade = ComponentOn<uikit::TweenAlpha>(kindLabel.Get());
    kindScale = ComponentOn<uikit::TweenScale>(kindLabel.Get());
    itemFade = ComponentOn<uikit::TweenAlpha>(itemLabel.Get());
    achievementFade = ComponentOn<uikit::TweenAlpha>(achievementLabel.Get());
    modelFactory = CarModelFactory::New();
    navigator = SceneNavigator::New();
    // 2. The showroom environment, the default and its variant as the current texture.
    Guarded(
        []
        {
            // The default texture is stored before the current one, and both sit in one guarded
            // step: if the first load throws, the second is not tried. The finish materials loaded
            // later receive both textures.
            EnvironmentMapState::defaultTexture = EnvironmentMaps::LoadAndApply(EnvironmentId::Garage);
            EnvironmentMapState::SetCurrent(EnvironmentMaps::LoadVariant(EnvironmentId::Garage));
        });
    // 3.-5.
    Ref<Achievement::List> pending(PendingAchievements);
    // A null list counts as empty here, as it does in Continue.
    if (!pending || pending->Count() == 0)
    {
        Warn(texts::kRevealNothingPendingLog);
        state = kStateLeaving; // nothing revealed: the intro does not run
        navigator->GoToScene(SceneId::MainMenu);
        return;
    }
    current = pending->At(0);
    // The entry leaves the list before anything is checked or granted, so Continue can go by what
    // remains. With three pending, the first load leaves two and Continue reloads the scene; the
    // third load leaves none and Continue moves on. An entry with an empty key is used up as well.
    Achievement::List::RemoveAt(pending.Get(), 0, nullptr);
    Ref<Achievement> achievement(current);
    if (!achievement || vantor::StringLength(achievement->GetKey()) == 0)
    {
        Warn(texts::kRevealEmptyKeyLog);
        state = kStateLeaving; // nothing revealed: the intro does not run
        navigator->GoToScene(SceneId::MainMenu);
        return;
    }
    ke::Debug::Log(
        vantor::StringNew((texts::kRevealLogPrefix + screenparts::Utf8(achievement->GetKey())).c_str()));
    // 6.
    Ref<Reward> reward(achievement->GetReward());
    // A null reward becomes -1 instead of being dereferenced, and is meant to end in the default
    // branch with its warning.
    const int32_t kind = reward ? reward->GetKind() : -1;
    bool shown = false;
    switch (kind)
    {
    case Reward::kSoftCurrency:
    case Reward::kHardCurrency:
        RevealCurrency(achievement.Get(), kind == Reward::kHardCurrency);
        // Leaves before the music and fog lines below, because the popup takes the place of the
        // staged reveal.
        return;
    case Reward::kPicture:
        shown = RevealItem(achievement.Get());
        break;
    case Reward::kCar:
        shown = RevealCar(achievement.Get());
        break;
    case Reward::kBodyKit:
        shown = RevealBodyKit(achievement.Get());
        break;
    case Reward::kBodyFinish:
        shown = RevealFinishSphere(achievement.Get(), false);
        break;
    case Reward::kRimFinish:
        shown = RevealFinishSphere(achievement.Get(), true);
        break;
    default:
        Warn(texts::kRevealUnknownKindLog);
        break;
    }
    // Items stay without reward music, and so does a reveal that returned false. The call is
    // scheduled by name, so the text must match a method registered in the class table. At 4 s it
    // falls inside the 5 s intro, about 3 s after the reveal sound.
    if (shown && kind != Reward::kPicture)
        Invoke(vantor::StringNew(texts::kRevealMusicMethod), kMusicDelay);
    // 7. The scene starts nearly fogged in (also when nothing could be shown: the tap still continues).
    ke::RenderSettings::set_fogEndDistance(kStartFog);
}

void RewardRevealScreen::RevealCurrency(Achievement* achievementArg, bool hard)
{
    Ref<Achievement> achievement(achievementArg);
    Ref<Reward> reward(achievement->GetReward());
    // The delegate finds Continue by its registered name with zero parameters. Renaming the entry
    // in the class table without changing this string would break the popup's way out.
    Ref<vantor::Action> onClose(
        vantor::DelegateNew<vantor::Action>(this, vantor::FindMethod(klass, "Continue", 0)));
    if (hard)
        PopupMessages::ShowHardCurrencyReward(achievement.Get(), onClose.Get());
    else
        PopupMessages::ShowSoftCurrencyReward(achievement.Get(), onClose.Get());
    if (revealCamera)
        revealCamera->target = nullptr;
    // In this state Update does nothing, so a tap beside the popup does not continue; the close
    // action does.
    state = kStatePopup;
    if (hard)
        PlayerAccount::AddHardCurrency(reward->hardAmount);
    else
        PlayerAccount::AddSoftCurrency(reward->softAmount);
    PlayerProfile::MarkAchievementAwarded(achievement->GetKey());
}

bool RewardRevealScreen::RevealItem(Achievement* achievementArg)
{
    Ref<Achievement> achievement(achievementArg);
    Ref<ManagedString> path(Ref<Reward>(achievement->GetReward())->GetPictureName());
    // Load is called only with a path; without one the prefab stays null and the test below
    // reports it.
    Ref<ke::Object> prefab(path ? ke::Resources::Load(path.Get()) : nullptr);
    // The cast covers two cases at once: nothing was loaded, or the resource is not a game object.
    if (!vantor::As<ke::GameObject>(prefab.Get()))
    {
        Warn(texts::kRevealMissingItemLog);
        return false;
    }
    // Nothing is granted for an item.
    shownObject = vantor::As<ke::GameObject>(ke::Object::Instantiate(prefab.Get()));
    Ref<ke::Transform> transform(Ref<ke::GameObject>(shownObject)->get_transform());
    Place(transform.Get(), Vector3{0.0f, 1.2f, 0.0f}, Vector3{90.0f, 0.0f, 0.0f}, Vector3{0.2f, 1.0f, 0.2f});
    // The camera keeps its own position offset and only its rotation offset is replaced. The null
    // test is needed here because the arguments are evaluated before AimCamera makes its own test.
    AimCamera(transform.Get(), revealCamera ? revealCamera->positionOffset : Vector3::Zero(),
              Vector3{2.0f, 0.0f, 0.0f});
    ShowItemStage();
    return true;
}

bool RewardRevealScreen::RevealCar(Achievement* achievementArg)
{
    Ref<Achievement> achievement(achievementArg);
    // The car is kept in a field as well as in the local reference, and a null car ends the method
    // before anything is granted.
    rewardCar = Ref<Reward>(achievement->GetReward())->car;
    Ref<GarageCar> car(rewardCar);
    if (!car)
    {
        Warn(texts::kRevealMissingCarLog);
        return false;
    }
    // The grant first: the garage gains the car and the achievement is marked (which saves the profile,
    // owned cars included) before the model is built.
    PlayerAccount::AddOwnedItem(car.Get());
    PlayerProfile::MarkAchievementAwarded(achievement->GetKey());
    Guarded(
        [&]
        {
            // The model is built first, then hung under modelParent, and only then does the camera
            // aim at its body with both offsets unchanged. A throw at any of these steps skips the
            // ones after it.
            carModel = Ref<CarModelFactory>(modelFactory)
                           ->BuildCarModel(car.Get(), false, GameGlobals::DetailLevel,
                                           Vector3{0.0f, -25.0f, 0.0f}, Vector3{0.0f, -32.0f, 0.0f});
            Ref<CarModel> model(carModel);
            Ref<ke::GameObject> root(model->root);
            Ref<ke::Transform>(root->get_transform())->set_parent(modelParent.Get());
            Ref<ke::GameObject> body(model->body);
            AimCamera(body->get_transform(), revealCamera ? revealCamera->positionOffset : Vector3::Zero(),
                      revealCamera ? revealCamera->rotationOffset : Vector3::Zero());
        });
    // Reached even when the model failed to build; the method still returns true, so the reward
    // music plays and the reveal runs its normal course.
    ShowCarStage();
    return true;
}

bool RewardRevealScreen::RevealBodyKit(Achievement* achievementArg)
{
    Ref<Achievement> achievement(achievementArg);
    Ref<CarBodyKit> kit(Ref<Reward>(achievement->GetReward())->bodyKit);
    // The assembler is a component of this screen's own object, fetched in Start. Without it
    // nothing can be shown, so the method stops before the grant, just as it does without a kit.
    if (!kit || !assembler)
    {
        Warn(texts::kRevealMissingKitLog);
        return false;
    }
    // Ownership is recorded under the kit's prefab name, and before the guarded part, so a failure
    // while assembling cannot undo it.
    PlayerProfile::MarkHubEntry(kit->GetPrefabName(), true);
    PlayerProfile::MarkAchievementAwarded(achievement->GetKey());
    Guarded(
        [&]
        {
            shownObject = Ref<CarAssembler>(assembler)->Assemble(vantor::StringNew(texts::kRevealKitCarKey),
                                                                 kit.Get(), 0.0f);
            Ref<ke::GameObject> assembled(shownObject);
            // The kit is shown in a fixed rim finish, since the reward names a kit but no finish
            // for it.
            Ref<RimFinishOption> standard(RimFinishOption::CreateFinish1());
            Ref<ke::Material> paint(CarMaterials::LoadRimFinish(
                kit.Get(), standard.Get(), EnvironmentMapState::defaultTexture.Get(),
                EnvironmentMapState::GetCurrent(), GameGlobals::DetailLevel, true));
            Ref<CarVisual> visual(assembled->GetComponentInSelfOrChildren<CarVisual>());
            visual->ApplyPaint(paint.Get());
            Ref<ke::Transform> transform(assembled->get_transform());
            // The assembled part is turned and enlarged three times for the display. This comes
            // after the painting, so a throw while loading or applying the paint leaves the part
            // where Assemble put it.
            Place(transform.Get(), Vector3{0.0f, 0.36f, 0.0f}, Vector3{0.0f, 90.0f, -90.0f},
                  Vector3{3.0f, 3.0f, 3.0f});
            AimCamera(transform.Get(), Vector3{0.0f, 6.0f, 0.0f},
                      revealCamera ? revealCamera->rotationOffset : Vector3::Zero());
        });
    ShowItemStage();
    return true;
}

bool RewardRevealScreen::RevealFinishSphere(Achievement* achievementArg, bool rim)
{
    Ref<Achievement> achievement(achievementArg);
    Ref<Reward> reward(achievement->GetReward());
    // Both finish kinds are handled through their common base, so the null test and the key lookup
    // are written once. A null field stays null through the cast.
    Ref<FinishOption> finish(rim ? static_cast<FinishOption*>(reward->rimFinish.Get())
                                 : static_cast<FinishOption*>(reward->bodyFinish.Get()));
    if (!finish)
    {
        Warn(texts::kRevealMissingFinishLog);
        return false;
    }
    // Body and rim finishes are recorded through separate calls, so the flag must match the field
    // the finish was read from.
    if (rim)
        PlayerProfile::MarkRimFinishOwned(finish->GetKey(), true);
    else
        PlayerProfile::MarkFinishOwned(finish->GetKey(), true);
    PlayerProfile::MarkAchievementAwarded(achievement->GetKey());
    shownObject = ke::GameObject::CreatePrimitive(kPrimitiveSphere);
    Ref<ke::GameObject> sphere(shownObject);
    Ref<ke::Transform> transform(sphere->get_transform());
    // With the radius of 0.8 set below and a scale of one, the sphere's lowest point lies at 0.83
    // - 0.8 = 0.03, just above zero height.
    transform->set_position(Vector3{0.0f, 0.83f, 0.0f});
    transform->set_localScale(Vector3::One());
    AimCamera(transform.Get(), Vector3{0.0f, 1.0f, 0.0f}, Vector3{1.0f, 0.0f, 0.0f});
    // Reshaping and painting are guarded separately, so a failure in the first still lets the
    // sphere receive its material.
    Guarded(
        [&] {
            ReshapeToSphere(Ref<ke::MeshFilter>(sphere->GetComponent<ke::MeshFilter>())->get_mesh(),
                            kSphereRadius);
        });
    Guarded(
        [&]
        {
            // A rim finish is loaded with no body kit, because here it goes on a plain sphere.
            // Both loaders get the same textures and detail level.
            Ref<ke::Material> material(
                rim ? CarMaterials::LoadRimFinish(
                          nullptr, finish.Get(), EnvironmentMapState::defaultTexture.Get(),
                          EnvironmentMapState::GetCurrent(), GameGlobals::DetailLevel, true)
                    : CarMaterials::LoadBodyFinish(finish.Get(), EnvironmentMapState::defaultTexture.Get(),
                                                   EnvironmentMapState::GetCurrent(),
                                                   GameGlobals::DetailLevel, true));
            Ref<ke::Renderer>(vantor::Cast<ke::Renderer>(sphere->get_renderer()))
                ->set_material(material.Get());
        });
    ShowItemStage();
    return true;
}

// Works from the normals alone: a normal of (0, 2, 0) becomes (0, 1, 0) and, at radius 0.8, the
// vertex (0, 0.8, 0). This suits a sphere around its own origin, whose normals point away from the
// centre; on a flat face with one shared normal all vertices would fall onto one point. The loop
// ends at the shorter of the two arrays.
void RewardRevealScreen::ReshapeToSphere(ke::Mesh* meshArg, float radius)
{
    Ref<ke::Mesh> mesh(meshArg);
    Ref<vantor::ArrayOf<Vector3>> vertices(vantor::Cast<vantor::ArrayOf<Vector3>>(mesh->get_vertices()));
    Ref<vantor::ArrayOf<Vector3>> normals(vantor::Cast<vantor::ArrayOf<Vector3>>(mesh->get_normals()));
    // Every vertex on its normal at the radius (a vertex without a normal stays).
    for (int32_t i = 0; i < vertices->Count() && i < normals->Count(); ++i)
        (*vertices)[i] = Vector3::MultiplyByScalar(Vector3::NormalizeVector((*normals)[i]), radius);
    mesh->set_vertices(vertices.Get());
    // The vertices have moved, so the old bounds no longer fit the mesh, and culling works with
    // the bounds.
    mesh->RecalculateBounds();
}

// Does nothing without a camera. Target and offsets are all set before Apply, so the new view is
// computed from the complete set at once and not from a mix of old and new values.
void RewardRevealScreen::AimCamera(ke::Transform* targetArg, Vector3 positionOffset, Vector3 rotationOffset)
{
    Ref<ke::Transform> target(targetArg);
    Ref<LookAtCamera> camera(revealCamera);
    if (!camera)
        return;
    camera->target = target;
    camera->positionOffset = positionOffset;
    camera->rotationOffset = rotationOffset;
    camera->Apply();
}

void RewardRevealScreen::Update()
{
    const float dt = ke::Time::get_deltaTime();
    switch (state)
    {
    case kStateIntro:
    {
        timer += dt;
        soundTimer += dt;
        // From 7 the fog end gains 0.1 per second, so it stands near 7.5 after the 5 s intro, well
        // below the cap of 9. The cap matters only when a very long frame makes the step large.
        const float fog = ke::RenderSettings::get_fogEndDistance() + kIntroFogRate * dt;
        ke::RenderSettings::set_fogEndDistance(fog > kIntroFogCap ? kIntroFogCap : fog);
        if (soundTimer >= kSoundAt)
        {
            // Makes the sound play once: the timer would need another 100 s to reach 1 again, and
            // the intro ends long before. It is reset even when no sound is assigned.
            soundTimer = -99.0f;
            if (revealSound)
                revealSound->Play();
        }
        if (timer >= kIntroSeconds)
        {
            state = kStateLabels;
            // The same timer measures the next state, so it must start again at zero; otherwise
            // the labels' 2 s would already be over on their first frame.
            timer = 0.0f;
        }
        break;
    }
    case kStateLabels:
    {
        timer += dt;
        // At 42 per second the fog end goes from about 7.5 to about 91.5 within the 2 s, still
        // under the cap of 100. It then stays there, as the waiting state no longer changes it.
        const float fog = ke::RenderSettings::get_fogEndDistance() + kLabelFogRate * dt;
        ke::RenderSettings::set_fogEndDistance(fog > kLabelFogCap ? kLabelFogCap : fog);
        Ref<Achievement> achievement(current);
        Ref<Reward> reward(achievement ? achievement->GetReward() : nullptr);
        // The texts are set again on each frame of this state. Without a reward the two reward
        // labels keep the text they had, but their tweens still start.
        if (reward)
        {
            screenparts::SetLabel(kindLabel.Get(), reward->GetKindLabel());
            screenparts::SetLabel(itemLabel.Get(), reward->GetItemName());
        }
        if (kindFade)
            kindFade->set_enabled(true);
        if (kindScale)
            kindScale->set_enabled(true);
        if (itemFade)
            itemFade->set_enabled(true);
        if (achievement)
            screenparts::SetLabel(achievementLabel.Get(), achievement->GetText());
        if (achievementFade)
            achievementFade->set_enabled(true);
        if (timer >= kLabelSeconds)
        {
            timer = 0.0f;
            // The prompt appears in the same frame that moves to the waiting state; taps are first
            // read in the next Update, and earlier ones are not remembered.
            if (tapPrompt)
                SetActive(tapPrompt->GetGameObject(), true);
            state = kStateWaiting;
        }
        break;
    }
    case kStateWaiting:
        // The mouse needs a fresh press, while a finger already resting on the screen counts too,
        // since the touch count includes held touches. A tap reported as both still gives one
        // call.
        if (ke::Input::GetMouseButtonDown(0) || ke::Input::get_touchCount() > 0)
            Continue();
        break;
    default:
        break;
    }
}

void RewardRevealScreen::Continue()
{
    // 1.-2.
    PlayerProfile::Save();
    // Set before the fades begin, so the frames drawn during them do not read a further tap and
    // call Continue again.
    state = kStateLeaving;
    SoundManager::GetInstance()->FadeOutMusicThen(nullptr, SceneNavigator::DefaultFadeTime);
    // 3. On to the stashed destination (the main scene when none was stashed), or this scene again for the
    // next pending achievement.
    Ref<Achievement::List> pending(PendingAchievements);
    // Start normally made the navigator; a new one stands in when Continue is called without it.
    Ref<SceneNavigator> leaving(navigator ? navigator.Get() : SceneNavigator::New());
    if (!pending || pending->Count() == 0)
    {
        if (SceneNavigator::HasPendingScene)
            leaving->ContinueWithFade();
        else
            leaving->GoToScene(SceneId::MainMenu);
        return;
    }
    // The reload waits for the end of the fade. ReloadReveal is looked up by its registered name,
    // so the string and the class table must stay the same.
    ScreenFader::GetInstance()->FadeOutThen(
        vantor::DelegateNew<vantor::Action>(this, vantor::FindMethod(klass, "ReloadReveal", 0)),
        SceneNavigator::DefaultFadeTime);
}

void RewardRevealScreen::PlayRewardMusic()
{
    SoundManager::GetInstance()->PlayMusic(kRewardMusicTrack);
}

// The two stage methods each switch both objects, so one stage is on and the other off whichever
// was active before.
void RewardRevealScreen::ShowCarStage()
{
    SetActive(carStage.Get(), true);
    SetActive(itemStage.Get(), false);
}

void RewardRevealScreen::ShowItemStage()
{
    SetActive(carStage.Get(), false);
    SetActive(itemStage.Get(), true);
}

// The four hooks build a fixed sample reward and add it to the end of the list. They do not load
// the scene, so the sample shows only when the screen next starts and earlier entries have been
// taken.
void RewardRevealScreen::PushTestCar()
{
    Ref<CarInfo> model(CarInfo::CreateCar14());
    Ref<GarageCar> car(ContentDatabase::CreateGarageCarForModel(model.Get()));
    PushTestAchievement(Reward::Car(car.Get()));
}

void RewardRevealScreen::PushTestBodyKit()
{
    Ref<CarBodyKit> kit(CarBodyKit::CreateKit1());
    PushTestAchievement(Reward::BodyKit(kit.Get()));
}

void RewardRevealScreen::PushTestBodyFinish()
{
    Ref<BodyFinishOption> finish(BodyFinishOption::CreateFinish1());
    PushTestAchievement(Reward::BodyFinish(finish.Get()));
}

void RewardRevealScreen::PushTestRimFinish()
{
    Ref<RimFinishOption> finish(RimFinishOption::CreateFinish1());
    PushTestAchievement(Reward::RimFinish(finish.Get()));
}

// Makes the class known to the runtime under these names. Start, Update and the strings used with
// FindMethod and Invoke depend on the entries here, so a new method called by name needs a line as
// well. The test hooks are registered as static and need no instance.
VANTOR_CLASS_BEGIN(RewardRevealScreen, "", "RewardRevealScreen", kavraengine::ScriptBehaviour,
                   vantor::kTypePublic)
VANTOR_STATIC_FIELD(PendingAchievements, vantor::kFieldPublic)
VANTOR_FIELD(kindLabel, vantor::kFieldPublic)
VANTOR_FIELD(itemLabel, vantor::kFieldPublic)
VANTOR_FIELD(achievementLabel, vantor::kFieldPublic)
VANTOR_FIELD(revealCamera, vantor::kFieldPublic)
VANTOR_FIELD(tapPrompt, vantor::kFieldPublic)
VANTOR_FIELD(revealSound, vantor::kFieldPublic)
VANTOR_FIELD(modelParent, vantor::kFieldPublic)
VANTOR_FIELD(carStage, vantor::kFieldPublic)
VANTOR_FIELD(itemStage, vantor::kFieldPublic)
VANTOR_FIELD(modelFactory, vantor::kFieldPrivate)
VANTOR_FIELD(navigator, vantor::kFieldPrivate)
VANTOR_FIELD(rewardCar, vantor::kFieldPrivate)
VANTOR_FIELD(carModel, vantor::kFieldPrivate)
VANTOR_FIELD(current, vantor::kFieldPrivate)
VANTOR_FIELD(assembler, vantor::kFieldPrivate)
VANTOR_FIELD(shownObject, vantor::kFieldPrivate)
VANTOR_FIELD(state, vantor::kFieldPrivate)
VANTOR_FIELD(timer, vantor::kFieldPrivate)
VANTOR_FIELD(soundTimer, vantor::kFieldPrivate)
VANTOR_FIELD(kindFade, vantor::kFieldPrivate)
VANTOR_FIELD(kindScale, vantor::kFieldPrivate)
VANTOR_FIELD(itemFade, vantor::kFieldPrivate)
VANTOR_FIELD(achievementFade, vantor::kFieldPrivate)
VANTOR_STATIC_METHOD(".cctor", &RewardRevealScreen_cctor)
VANTOR_METHOD(".ctor", &RewardRevealScreen_ctor)
VANTOR_METHOD("Start", &RewardRevealScreen_Start)
VANTOR_METHOD("Update", &RewardRevealScreen_Update)
VANTOR_METHOD("Continue", &RewardRevealScreen_Continue)
VANTOR_METHOD("PlayRewardMusic", &RewardRevealScreen_PlayRewardMusic)
VANTOR_METHOD("ShowCarStage", &RewardRevealScreen_ShowCarStage)
VANTOR_METHOD("ShowItemStage", &RewardRevealScreen_ShowItemStage)
VANTOR_METHOD("ReloadReveal", &RewardRevealScreen_ReloadReveal)
VANTOR_STATIC_METHOD("PushTestCar", &PushEntry<&RewardRevealScreen::PushTestCar>)
VANTOR_STATIC_METHOD("PushTestBodyKit", &PushEntry<&RewardRevealScreen::PushTestBodyKit>)
VANTOR_STATIC_METHOD("PushTestBodyFinish", &PushEntry<&RewardRevealScreen::PushTestBodyFinish>)
VANTOR_STATIC_METHOD("PushTestRimFinish", &PushEntry<&RewardRevealScreen::PushTestRimFinish>)
VANTOR_CLASS_END()
} // namespace game
