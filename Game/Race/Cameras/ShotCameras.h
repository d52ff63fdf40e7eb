#pragma once

// Cameras that present a car with fixed framings. The shot cameras cycle through fixed shots (position,
// Euler angles, field of view) every 8 seconds of game time and drift slowly within a shot:
// LookAtShotCamera (three shots, driven by a coroutine, optionally aimed at its target) and the timer-driven
// family TimedShotCameraA (five shots) and TimedShotCameraB (eight shots). CountdownCamera frames the
// player's car from three offsets, one per countdown step, rising slowly on the first. OrbitIntroCamera
// narrows its field of view while it aims at its target, reports the end of the zoom once, then circles
// the world origin.
//
// The shot lists are read without length checks: an empty or short list raises
// System.ArgumentOutOfRangeException in the message that reads it.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
// One shot of a shot camera's table.
struct FixedShot
{
    kavraengine::Vector3 position;
    kavraengine::Vector3 euler;
    float fieldOfView;          // [degrees]
    kavraengine::Vector3 drift; // [m/s]
    kavraengine::Vector3 spin;  // [degrees/s]
    float fovRate;              // [degrees/s]
    bool lookAt;                // aim at the target (LookAtShotCamera)
};

struct LookAtShotCamera : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(LookAtShotCamera);
    using VectorList = vantor::List<kavraengine::Vector3>;
    using FloatList = vantor::List<float>;
    using BoolList = vantor::List<bool>;

    static constexpr float kShotSeconds = 8.0f;

    vantor::Ref<kavraengine::Transform> target;
    vantor::Ref<VectorList> shotPositions;
    vantor::Ref<VectorList> shotEulers;
    vantor::Ref<FloatList> shotFieldsOfView;
    vantor::Ref<VectorList> shotDrifts;
    vantor::Ref<VectorList> shotSpins;
    vantor::Ref<FloatList> shotFovRates;
    vantor::Ref<BoolList> shotLookAt;
    int32_t shotIndex;

    void Construct();
    void Start();
    void Update();
    void ApplyShot();
    // A new coroutine object (System.Collections.IEnumerator).
    vantor::Object* NextShotRoutine();
};

// The coroutine of LookAtShotCamera: applies the current shot, waits 8 s, moves to the next shot and
// starts its successor. Reset raises System.NotSupportedException.
struct LookAtShotRoutine : vantor::Object
{
    VANTOR_DECLARE_CLASS(LookAtShotRoutine);

    vantor::Ref<LookAtShotCamera> owner;
    vantor::Ref<vantor::Object> current;
    int32_t state;

    bool MoveNext();
    vantor::Object* GetCurrent() { return current.Get(); }
    void Reset();
    void Dispose() {}
};

// The timed family: its shots change inside Update when the timer reaches 8 seconds (the excess dropped).
struct TimedShotCamera : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TimedShotCamera);
    using VectorList = vantor::List<kavraengine::Vector3>;
    using FloatList = vantor::List<float>;

    static constexpr float kShotSeconds = 8.0f;
    static constexpr int32_t kMinimumShots = 3; // fewer drift entries: no shot change and no drift

    bool running; // false freezes the pose (no timer, no drift)
    vantor::Ref<VectorList> shotPositions;
    vantor::Ref<VectorList> shotEulers;
    vantor::Ref<FloatList> shotFieldsOfView;
    vantor::Ref<VectorList> shotDrifts;
    vantor::Ref<VectorList> shotSpins;
    vantor::Ref<FloatList> shotFovRates;
    int32_t shotIndex;
    float shotTimer; // [s] on the current shot

    void Construct();
    void Update();
    void ApplyShot();
    // Shot 0 at once (the menus call it when their screen shows).
    void Restart();
    // The table into the lists, then ApplyShot (the subclasses' Start).
    void Fill(const FixedShot* shots, int32_t count);
};

struct TimedShotCameraA : TimedShotCamera
{
    VANTOR_DECLARE_CLASS(TimedShotCameraA);
};
struct TimedShotCameraB : TimedShotCamera
{
    VANTOR_DECLARE_CLASS(TimedShotCameraB);
};

struct CountdownCamera : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CountdownCamera);
    using VectorList = vantor::List<kavraengine::Vector3>;

    static constexpr float kRiseRate = 0.3f; // [m/s] on the first offset

    vantor::Ref<kavraengine::Transform> target; // the player car's body
    int32_t offsetIndex;
    vantor::Ref<VectorList> offsets;

    void Construct();
    // A missing player car or body raises System.NullReferenceException.
    void Start();
    // The next framing; past the last offset the index keeps counting and nothing moves.
    void NextOffset();
    void Update();
    void ApplyOffset();
};

struct OrbitIntroCamera : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(OrbitIntroCamera);

    static constexpr float kZoomEndFieldOfView = 25.0f; // [degrees] below: the zoom slows down
    static constexpr float kZoomDecay = 0.2f;           // [1/s] of the zoom speed
    static constexpr float kOrbitGain = 0.2f;           // [1/s] of the orbit speed
    static constexpr float kOrbitDegrees = -4.0f;       // [degrees/s] at orbit speed 1

    vantor::Ref<vantor::Action> onZoomFinished; // once, when the zoom phase ends
    vantor::Ref<kavraengine::Transform> target; // aimed at one unit above its position
    kavraengine::Vector3 positionOffset;        // added to the position at start
    kavraengine::Vector3 eulerOffset;           // added to the Euler angles after every aim
    float orbitSpeed;
    float maxOrbitSpeed;
    float zoomSpeed; // [degrees/s]
    int32_t phase;   // 0 zooming, 1 orbiting

    void Construct();
    void Start();
    void Update();
    void Aim();
};
} // namespace game
