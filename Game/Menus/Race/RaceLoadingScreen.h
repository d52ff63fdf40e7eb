#pragma once

// The race loading screen: the race controller queues the prefabs the race needs under short names, sets
// the screen's texts and starts it. The screen instantiates the queued prefabs one per coroutine step
// (0.1 s of game time before the first, one frame apart after it) while its progress bar fills; when all
// are loaded it runs its loaded callback, fades the bar away over 2 s (then the bar-hidden callback) and
// opens its two covers over the next 2 s (fill amounts or alphas, by reveal mode), then runs its finished
// callback and destroys itself. The loaded objects stay in the scene; the controller and the race light
// set-up fetch them by name.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct RaceLoadingScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(RaceLoadingScreen);

    using TextList = vantor::List<vantor::Ref<vantor::ManagedString>>;
    using ObjectList = vantor::List<vantor::Ref<kavraengine::GameObject>>;
    using IndexTable = vantor::Dictionary<vantor::Ref<vantor::ManagedString>, int32_t>;

    static constexpr float kFirstStepDelay = 0.1f; // [s] game time, before the first prefab
    static constexpr float kBarFadeSeconds = 2.0f;
    static constexpr float kRevealDelay = 2.0f;    // [s] after loading: the bar's fade
    static constexpr float kRevealSeconds = 2.0f;

    static vantor::Ref<RaceLoadingScreen> instance; // set when it wakes

    vantor::Ref<vantor::Action> onLoaded;    // every queued prefab is loaded
    vantor::Ref<vantor::Action> onBarHidden; // the progress bar has faded out (once)
    vantor::Ref<vantor::Action> onFinished;  // just before the screen destroys itself
    bool loaded;
    bool destroyWhenLoaded;
    int32_t revealMode; // 1: the covers' fill amounts follow the reveal tween; 0: their alphas do
    vantor::Ref<uikit::TweenAlpha> barTween;    // drives the bar's alpha after loading
    vantor::Ref<uikit::TweenAlpha> revealTween; // drives the two covers
    vantor::Ref<uikit::UIProgressBar> progressBar;
    vantor::Ref<uikit::UISprite> coverA;
    vantor::Ref<uikit::UISprite> coverB;
    vantor::Ref<uikit::UILabel> titleLabel;
    vantor::Ref<uikit::UILabel> subtitleLabel;
    vantor::Ref<uikit::UISprite> pictureSprite;
    float progress; // 0-1
    int32_t loadedCount;
    int32_t itemCount;
    bool barHidden;
    bool firstStepPending;                 // true on construction
    vantor::Ref<TextList> resourcePaths;   // queued prefab paths, in order
    vantor::Ref<ObjectList> loadedObjects; // same order; an entry is empty when the asset was not a game object
    vantor::Ref<IndexTable> indexByName;   // queued name -> position

    void Construct();
    void Awake();
    // The title in upper case (a null text raises System.NullReferenceException).
    void SetTitle(vantor::ManagedString* text);
    void SetSubtitle(vantor::ManagedString* text);
    // The picture sprite named by the fixed prefix and the name.
    void SetPicture(vantor::ManagedString* name);
    // Queues the prefab under the name and returns its position; a name queued before is refused with one
    // error line (nothing is queued; its first position is returned).
    int32_t Enqueue(vantor::ManagedString* path, vantor::ManagedString* name);
    // Starts the loading coroutine by name. With nothing queued the screen is loaded at once.
    void Begin();
    void UpdateProgress();
    // The loaded object of the name: none for a name never queued (or not loaded yet), the empty entry
    // for an asset that was not a game object.
    kavraengine::GameObject* GetLoadedObject(vantor::ManagedString* name);
    void Update();

    // The last step: loaded, the callbacks, the bar's fade and the covers' reveal started.
    void FinishLoading();
};
} // namespace game
