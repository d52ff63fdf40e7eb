#pragma once

// The achievement reward reveal, the screen of the achievements scene. Scene navigation detours to the
// scene while PendingAchievements has entries: those the last race reached and the screen has not shown
// yet. Each load of the scene takes the first one off, grants its reward (saved at once) and shows it: a
// currency reward as a message popup, a car as a display model, a body kit on an assembled part, a body or
// rim finish on a sphere, an item from its prefab, under a slow fog reveal with a sound, the reward music
// and fading labels. From 7 s after the start a tap continues: to the scene again for the next pending
// achievement, else to the destination the navigator stashed.
//
// A reward whose object is missing (no car, kit, finish or item prefab) or of an unknown kind logs a
// warning and grants nothing; the reveal runs on so that the tap still continues. A display that fails to
// build after the grant logs an error; the player keeps what was granted.

#include <cstdint>

#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/Data/Achievement.h"
#include "Game/Race/LookAtCamera.h"
#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Mesh.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CarAssembler;
struct CarModel;
struct CarModelFactory;
struct GarageCar;

struct RewardRevealScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(RewardRevealScreen);

    // The states of one reveal.
    static constexpr int32_t kStatePopup = 0;   // a currency popup waits for its button
    static constexpr int32_t kStateIntro = 1;   // the fog opens slowly
    static constexpr int32_t kStateLabels = 2;  // the labels fade in, the fog opens fast
    static constexpr int32_t kStateWaiting = 3; // a tap continues
    static constexpr int32_t kStateLeaving = 4;

    static constexpr float kIntroSeconds = 5.0f;
    static constexpr float kLabelSeconds = 2.0f;
    static constexpr float kSoundAt = 1.0f;    // [s] into the intro
    static constexpr float kMusicDelay = 4.0f; // [s] after the start
    static constexpr float kStartFog = 7.0f;
    static constexpr float kIntroFogRate = 0.1f; // [units/s]
    static constexpr float kIntroFogCap = 9.0f;
    static constexpr float kLabelFogRate = 42.0f;
    static constexpr float kLabelFogCap = 100.0f;
    static constexpr float kSphereRadius = 0.8f;
    static constexpr int32_t kRewardMusicTrack = 6;

    // Made empty by the class initialiser; never null afterwards unless a caller sets it so.
    static vantor::Ref<Achievement::List> PendingAchievements;

    vantor::Ref<uikit::UILabel> kindLabel;
    vantor::Ref<uikit::UILabel> itemLabel;
    vantor::Ref<uikit::UILabel> achievementLabel;
    vantor::Ref<LookAtCamera> revealCamera;
    vantor::Ref<uikit::UIWidget> tapPrompt;
    vantor::Ref<kavraengine::AudioSource> revealSound;
    vantor::Ref<kavraengine::Transform> modelParent;
    vantor::Ref<kavraengine::GameObject> carStage;
    vantor::Ref<kavraengine::GameObject> itemStage;

    vantor::Ref<CarModelFactory> modelFactory;
    vantor::Ref<SceneNavigator> navigator;
    vantor::Ref<GarageCar> rewardCar;
    vantor::Ref<CarModel> carModel;
    vantor::Ref<Achievement> current;
    vantor::Ref<CarAssembler> assembler;
    vantor::Ref<kavraengine::GameObject> shownObject; // the item, kit part or sphere shown (null: none)
    int32_t state;
    float timer;
    float soundTimer;
    vantor::Ref<uikit::TweenAlpha> kindFade;
    vantor::Ref<uikit::TweenScale> kindScale;
    vantor::Ref<uikit::TweenAlpha> itemFade;
    vantor::Ref<uikit::TweenAlpha> achievementFade;

    static void EnsureInitialized();

    void Construct();
    void Start();
    void Update();
    void Continue();
    void PlayRewardMusic();
    void ShowCarStage();
    void ShowItemStage();

    // Every vertex of the mesh becomes its normal normalised times the radius; the bounds follow.
    static void ReshapeToSphere(kavraengine::Mesh* mesh, float radius);

    // Test hooks: an achievement of a fixed test key and title with a reward of that kind joins the list.
    static void PushTestCar();
    static void PushTestBodyKit();
    static void PushTestBodyFinish();
    static void PushTestRimFinish();

private:
    // Each grants and shows one kind; false (with a warning) when the reward's object is missing.
    bool RevealCar(Achievement* achievement);
    bool RevealBodyKit(Achievement* achievement);
    bool RevealFinishSphere(Achievement* achievement, bool rim);
    bool RevealItem(Achievement* achievement);
    void RevealCurrency(Achievement* achievement, bool hard);
    void AimCamera(kavraengine::Transform* target, kavraengine::Vector3 positionOffset,
                   kavraengine::Vector3 rotationOffset);
};
} // namespace game
