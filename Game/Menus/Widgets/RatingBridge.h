#pragma once

// The game's side of the shell's app-rating prompt. RatingBridge is kept alive across scene loads (the
// first one wins, later ones destroy their object on wake-up); on start it hands its RatingSettings to the
// shell's prompt 0.3 s later, and it receives the prompt's three answers as messages to its object
// ("ReviewNowPressed", "ReviewLaterPressed", "NeverRemindPressed"), each logged and passed on to the static
// callback the main screen sets. The prompt exists only on the device platform (code 8, which this player
// reports); elsewhere start, show and the store page do nothing. RatingTestButton shows the alert on demand.
// Main thread only.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
// The prompt's configuration, stored in the scene with the bridge.
struct RatingSettings : vantor::Object
{
    VANTOR_DECLARE_CLASS(RatingSettings);

    vantor::Ref<vantor::ManagedString> appId;
    vantor::Ref<vantor::ManagedString> reviewTitle;
    vantor::Ref<vantor::ManagedString> reviewMessage;
    vantor::Ref<vantor::ManagedString> rateNowTitle;
    vantor::Ref<vantor::ManagedString> laterTitle;
    vantor::Ref<vantor::ManagedString> neverTitle;
    int32_t showOnce;       // 0: the prompt shows at every set-up; other: only when its thresholds are met
    bool offerNever;        // true: three buttons (with neverTitle); false: two
    int32_t manualShowOnly; // 0: the prompt may show itself at set-up; other: only on request
    int32_t daysOption;     // 0..9 for 1..10 days between prompts; anything else 0
    int32_t playsOption;    // 0..9 for 1..10 plays before a prompt; anything else 0
    int32_t reserveOption;  // kept with the record; never passed on

    // The game's default texts, every option 0, offerNever false.
    static RatingSettings* New();
    void Construct();

    vantor::ManagedString* GetAppId() { return appId.Get(); }
    void SetAppId(vantor::ManagedString* value) { appId = value; }
    vantor::ManagedString* GetReviewTitle() { return reviewTitle.Get(); }
    void SetReviewTitle(vantor::ManagedString* value) { reviewTitle = value; }
    vantor::ManagedString* GetReviewMessage() { return reviewMessage.Get(); }
    void SetReviewMessage(vantor::ManagedString* value) { reviewMessage = value; }
    vantor::ManagedString* GetRateNowTitle() { return rateNowTitle.Get(); }
    void SetRateNowTitle(vantor::ManagedString* value) { rateNowTitle = value; }
    vantor::ManagedString* GetLaterTitle() { return laterTitle.Get(); }
    void SetLaterTitle(vantor::ManagedString* value) { laterTitle = value; }
    vantor::ManagedString* GetNeverTitle() { return neverTitle.Get(); }
    void SetNeverTitle(vantor::ManagedString* value) { neverTitle = value; }
    int32_t GetShowOnce() const { return showOnce; }
    void SetShowOnce(int32_t value) { showOnce = value; }
    bool GetOfferNever() const { return offerNever; }
    void SetOfferNever(bool value) { offerNever = value; }
    int32_t GetManualShowOnly() const { return manualShowOnly; }
    void SetManualShowOnly(int32_t value) { manualShowOnly = value; }
    int32_t GetDaysOption() const { return daysOption; }
    void SetDaysOption(int32_t value) { daysOption = value; }
    int32_t GetPlaysOption() const { return playsOption; }
    void SetPlaysOption(int32_t value) { playsOption = value; }
    int32_t GetReserveOption() const { return reserveOption; }
    void SetReserveOption(int32_t value) { reserveOption = value; }
};

struct RatingBridge : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(RatingBridge);

    // The platform code on which the shell's prompt exists.
    static constexpr int32_t kDevicePlatform = 8;
    static constexpr float kConfigureDelay = 0.3f; // [s] after Start

    vantor::Ref<RatingSettings> settings;

    static vantor::Ref<vantor::Action> onReviewNow;
    static vantor::Ref<vantor::Action> onReviewLater;
    static vantor::Ref<vantor::Action> onNeverRemind;
    static vantor::Ref<RatingBridge> instance;

    void Construct();

    // The live bridge: the stored one, else the first loaded bridge (its object renamed to the bridge's
    // name), else a new object of that name with a bridge.
    static RatingBridge* Instance();
    void Awake();
    void Start();
    // The configuration coroutine: waits kConfigureDelay, then configures the prompt and ends.
    vantor::Object* ConfigureLater();
    static void ShowReviewAlert();
    static void OpenStorePage();
    // The prompt's answers: a log line, then the matching callback when it is set.
    void ReviewNowPressed(vantor::ManagedString* message);
    void ReviewLaterPressed(vantor::ManagedString* message);
    void NeverRemindPressed(vantor::ManagedString* message);

    vantor::ManagedString* GetAppId();
    void SetAppId(vantor::ManagedString* value);
    RatingSettings* GetSettings() { return settings.Get(); }
    void SetSettings(RatingSettings* value) { settings = value; }
    // daysOption / playsOption: 0..9 give 1..10, anything else 0.
    int32_t GetDaysValue();
    int32_t GetPlaysValue();
    static int32_t MapOption(int32_t option);
    // Kept for scenes that bind it; does nothing.
    void Refresh() {}

    // What ConfigureLater hands over after its wait (public for its coroutine).
    void ConfigureNow(vantor::ManagedString* neverText, int32_t days, int32_t plays, bool showEachTime,
                      bool autoShow);
};

// The coroutine of RatingBridge::ConfigureLater with its state.
struct RatingConfigureRoutine : vantor::Object
{
    VANTOR_DECLARE_CLASS(RatingConfigureRoutine);
    vantor::Ref<RatingBridge> owner;
    vantor::Ref<vantor::Object> current;
    vantor::Ref<vantor::ManagedString> neverText;
    int32_t days;
    int32_t plays;
    bool showEachTime;
    bool autoShow;
    int32_t state;

    bool MoveNext();
    vantor::Object* GetCurrent() { return current.Get(); }
    void Reset();
};

// A test behaviour: one immediate-mode button at (10, 70), 100 x 60, that shows the rating alert.
struct RatingTestButton : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(RatingTestButton);
    void Start();
    void OnGUI();
};
} // namespace game
