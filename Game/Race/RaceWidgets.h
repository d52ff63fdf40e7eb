#pragma once

// Four race-scene widgets that the race controller spawns, sets up and listens to: the start countdown,
// the drift score and the time limit of the drift mode, and the track map that scrolls and turns under a
// fixed car marker.

#include <cstdint>

#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct BodyDynamics;
struct UiFader;

// A callback of two integers (the countdown's step and its number of steps).
struct IntCallback : vantor::MulticastDelegate
{
    VANTOR_DECLARE_CLASS(IntCallback);
    static IntCallback* New(vantor::Object* target, const vantor::Method* method);
    void Invoke(int32_t step, int32_t count);
};

// One text per step, each shown for its duration; the step callback fires at every step change, the last
// time with step = the number of texts, just before the countdown destroys its object.
struct Countdown : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(Countdown);

    using TextList = vantor::List<vantor::Ref<vantor::ManagedString>>;
    using DurationList = vantor::List<float>;

    vantor::Ref<TextList> texts;
    vantor::Ref<DurationList> durations; // [s] per step
    int32_t stepIndex;
    vantor::Ref<uikit::UILabel> label;
    bool countdownRunning;
    float elapsed;      // [s] since the step began
    float stepDuration; // [s]
    vantor::Ref<IntCallback> stepCallback;

    void Construct();
    void Awake();
    void Begin();
    // At most one step per frame; a step without its duration raises System.ArgumentOutOfRangeException.
    void Update();
    void AddStepListener(IntCallback* callback);
    void RemoveStepListener(IntCallback* callback);
};

// Points for drifting: awarded while the car slides, banked after a pause, lost (and faded out) on a spin
// or when the car leaves the track.
struct DriftScore : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(DriftScore);

    bool active;
    vantor::Ref<uikit::UILabel> totalLabel;
    vantor::Ref<uikit::UILabel> pendingLabel;
    vantor::Ref<BodyDynamics> source; // the car's speed and slide angle
    vantor::Ref<kavraengine::AudioSource> tickSound;
    int32_t bankedCopy;
    int32_t total;
    int32_t pending;
    float pointInterval; // [s]
    float pointTimer;
    bool drifting;
    bool fading;
    bool failedColour;
    float bankDelay; // [s]
    float bankTimer;
    float fadeTime; // [s]
    float fadeTimer;
    kavraengine::Vector3 labelHome;
    vantor::Ref<UiFader> pendingFader;

    void Construct();
    void Start();
    void Update();
    void Bank();
    void Fail();
    int32_t GetTotal() const { return total; }
};

// Seconds left of the drift mode, counted down while running; the expired callback fires once at 0.
struct TimeLimit : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TimeLimit);

    static constexpr float kWarningSeconds = 30.0f;
    static constexpr float kUrgentSeconds = 10.0f;

    vantor::Ref<vantor::Action> expired;
    bool running;
    vantor::Ref<uikit::UILabel> label;
    float secondsLeft;
    kavraengine::Color normalColour;
    kavraengine::Color warningColour;
    kavraengine::Color urgentColour;

    void Construct();
    void Update();
    void SetSeconds(float seconds);
    void RefreshLabel();
};

// The track map under a fixed car marker: the map sprite moves and the minimap turns with the car.
struct TrackMinimap : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TrackMinimap);

    vantor::Ref<uikit::UISprite> mapSprite;
    kavraengine::Vector3 mapOffset;
    kavraengine::Vector3 mapScale; // zero: the track has no map
    float mapAngle;                // [degrees]
    int32_t visible;

    void Start();
    // A car body without the marker child raises System.NullReferenceException.
    void Update();
    // A track without a map keeps the minimap hidden.
    void SetVisible(int32_t value);
    int32_t GetVisible() const { return visible; }
};
} // namespace game
