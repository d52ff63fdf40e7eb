#pragma once

// The game's tween engine: one TweenManager behaviour, kept across scene loads, advances every active
// Tween once per frame in the behaviours' update pass with the frame's scaled delta time. A tween
// animates a transform (world or local position, world or local Euler angles in degrees, local scale), a
// material colour, or hands its eased fraction to a setter or a receiver; it may wait a delay first, loop
// (restart or ping-pong) and chain a follow-up that starts when it finishes. Finished and cancelled tweens
// go back to the manager's pool, so starting a tween normally allocates nothing; callers keep a tween only
// to configure or chain it right after starting it, and its id to cancel it later (ids are never reused).
//
// The start operations act on the manager instance (GetInstance makes sure there is one); without one they
// raise System.NullReferenceException. Main thread only.

#include <cstdint>

#include "Game/App/Tween/Easing.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"

namespace kavraengine
{
struct Material;
struct Transform;
} // namespace kavraengine

namespace game
{
struct TweenManager;

// What a tween animates: what it reads when it starts and writes every frame.
enum class TweenKind : int32_t
{
    Position = 0,      // world position
    LocalPosition = 1, // local position
    Rotation = 2,      // world rotation as Euler angles in degrees
    LocalRotation = 3, // local rotation as Euler angles in degrees
    LocalScale = 4,    // local scale
    MaterialColor = 5, // a colour property of the target's renderer's material
    Setter = 6,        // nothing read; the setter gets (target, fraction)
    Custom = 7,        // the receiver's Begin, then its Apply (fraction)
};

enum class TweenLoopMode : int32_t
{
    None = 0,
    Restart = 1,  // every later pass jumps back to the start value first
    PingPong = 2, // every later pass runs back to where the previous one started
};

// (target, eased fraction), no result.
struct TweenValueSetter : vantor::MulticastDelegate
{
    VANTOR_DECLARE_CLASS(TweenValueSetter);
    static TweenValueSetter* New(vantor::Object* target, const vantor::Method* method);
    void Invoke(kavraengine::Object* target, float fraction);
};

// Called with the tween's target when the tween finishes (not when it is cancelled).
struct TweenCompleteCallback : vantor::MulticastDelegate
{
    VANTOR_DECLARE_CLASS(TweenCompleteCallback);
    static TweenCompleteCallback* New(vantor::Object* target, const vantor::Method* method);
    void Invoke(kavraengine::Object* target);
};

// The interface a Custom tween drives: Begin when each pass starts, Apply (fraction) every frame.
// Called through the interface's method records (the receiver is any class implementing it).
struct TweenReceiver : vantor::Object
{
    VANTOR_DECLARE_CLASS(TweenReceiver);
    void Begin();
    void Apply(float fraction);
};

struct Tween : vantor::Object
{
    VANTOR_DECLARE_CLASS(Tween);

    // The fields a running pass reads every frame come first (two cache lines of the object).
    int32_t id;
    TweenKind kind;
    // The transform (kinds 0-5), the setter's argument (6), the manager's transform (7).
    vantor::Ref<kavraengine::Object> target;
    vantor::Ref<EaseFunction> easing; // none: the manager's default easing
    float duration;                   // [s] one pass; a tween of 0 or less never writes and never finishes
    float delay;                      // [s] before the first pass; 0 after the first loop
    float elapsed;                    // [s] into the current pass; negative while the delay runs
    int32_t valueMode;                // 0 none (kinds 6, 7), 1 transform value (0-4), 2 colour (5)
    TweenLoopMode loopMode;
    bool relative;     // the target values are offsets from the start values
    bool running;      // in the manager's active list
    int32_t easeIndex; // the Easing member the easing calls (Easing::FamilyIndex), resolved by Start
    kavraengine::Vector3 startValue;
    kavraengine::Vector3 deltaValue;
    kavraengine::Vector3 targetValue;
    int32_t loopCount; // loops left; n >= 1 runs n + 1 passes, 0 or less with a mode loops until cancelled
    vantor::Ref<TweenCompleteCallback> onComplete;
    vantor::Ref<Tween> next;
    vantor::Ref<TweenValueSetter> setter;
    vantor::Ref<TweenReceiver> receiver;
    vantor::Ref<kavraengine::Material> material;
    vantor::Ref<vantor::ManagedString> colorProperty;
    kavraengine::Color targetColor;
    kavraengine::Color startColor;
    kavraengine::Color deltaColor;

    int32_t GetId() { return id; }
    Tween* SetOnComplete(TweenCompleteCallback* callback);
    Tween* SetLoop(TweenLoopMode mode, int32_t count);

    // Chaining: a new tween, not yet running, stored as this tween's next (replacing an earlier one) and
    // returned, so calls chain to any length. It starts, reading its start values, when this one finishes.
    Tween* Then(float duration, kavraengine::Vector3 value, float delay);
    Tween* ThenWithEasing(EaseFunction* easing, bool relative, float duration, kavraengine::Vector3 value,
                          float delay);
    Tween* ThenKind(TweenKind kind, EaseFunction* easing, bool relative, float duration,
                    kavraengine::Vector3 value, float delay);
    Tween* ThenTarget(kavraengine::Transform* target, TweenKind kind, EaseFunction* easing, bool relative,
                      float duration, kavraengine::Vector3 value, float delay);
    // On the material's main colour property, same easing, not relative, no delay.
    Tween* ThenColor(float duration, kavraengine::Color color);
    Tween* ThenColorProperty(vantor::ManagedString* propertyName, EaseFunction* easing, bool relative,
                             float duration, kavraengine::Color color, float delay);
    // Kind 7 on the same target, same easing, no delay.
    Tween* ThenCustom(TweenReceiver* receiver, float duration);

    void Start();
    // One time step [s]; true when the pass (and any loop) has finished.
    bool Advance(float dt);
    void ApplyTransformValue(kavraengine::Vector3 value);
    void Loop();
    // Clears the tween for the pool; a still-attached next tween (a cancelled chain) goes to the pool too.
    void Reset(TweenManager* pool);
};

struct TweenManager : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TweenManager);

    // Room the active list is made with (not a limit).
    static constexpr int32_t kInitialCapacity = 20;

    vantor::Ref<vantor::List<vantor::Ref<Tween>>> active;
    vantor::Ref<vantor::List<vantor::Ref<Tween>>> pool;
    int32_t idCounter;
    // The walk of one update: the tweens active when it began (reused from frame to frame).
    vantor::Ref<vantor::ArrayOf<vantor::Ref<Tween>>> walkTweens;

    // Class-wide: the easing a tween without one gets (Easing::Linear), and the instance.
    static vantor::Ref<EaseFunction> s_DefaultEasing;
    static vantor::Ref<TweenManager> s_Instance;

    static EaseFunction* DefaultEasing();
    // The alive instance; else the first loaded TweenManager; else a new kept-across-loads game object
    // with one.
    static TweenManager* GetInstance();
    // Forgets the instance and destroys its game object.
    static void Teardown();

    // Argument order of the transform operations: target, easing (none: the default), relative, duration
    // [s], x, y, z, delay [s].
    static Tween* MoveTo(kavraengine::Transform* target, EaseFunction* easing, bool relative, float duration,
                         float x, float y, float z, float delay);
    static Tween* MoveLocalTo(kavraengine::Transform* target, EaseFunction* easing, bool relative,
                              float duration, float x, float y, float z, float delay);
    static Tween* RotateTo(kavraengine::Transform* target, EaseFunction* easing, bool relative,
                           float duration, float x, float y, float z, float delay);
    static Tween* RotateLocalTo(kavraengine::Transform* target, EaseFunction* easing, bool relative,
                                float duration, float x, float y, float z, float delay);
    static Tween* ScaleTo(kavraengine::Transform* target, EaseFunction* easing, bool relative, float duration,
                          float x, float y, float z, float delay);
    // The given value is written at once; then the matching ...To runs towards the value read before.
    static Tween* MoveFrom(kavraengine::Transform* target, EaseFunction* easing, bool relative,
                           float duration, float x, float y, float z, float delay);
    static Tween* MoveLocalFrom(kavraengine::Transform* target, EaseFunction* easing, bool relative,
                                float duration, float x, float y, float z, float delay);
    static Tween* RotateFrom(kavraengine::Transform* target, EaseFunction* easing, bool relative,
                             float duration, float x, float y, float z, float delay);
    static Tween* RotateLocalFrom(kavraengine::Transform* target, EaseFunction* easing, bool relative,
                                  float duration, float x, float y, float z, float delay);
    static Tween* ScaleFrom(kavraengine::Transform* target, EaseFunction* easing, bool relative,
                            float duration, float x, float y, float z, float delay);
    static Tween* ColorTo(kavraengine::Transform* target, vantor::ManagedString* propertyName,
                          EaseFunction* easing, bool relative, float duration, float r, float g, float b,
                          float a, float delay);
    // Reads from the first renderer on the target's object or its children, writes the given colour to
    // the target's own renderer's material, then ColorTo towards the colour read.
    static Tween* ColorFrom(kavraengine::Transform* target, vantor::ManagedString* propertyName,
                            EaseFunction* easing, bool relative, float duration, float r, float g, float b,
                            float a, float delay);
    static Tween* ValueTo(kavraengine::Object* target, TweenValueSetter* setter, EaseFunction* easing,
                          float duration, float delay);
    // Kind 7 with the manager's own transform as target.
    static Tween* StartCustom(TweenReceiver* receiver, EaseFunction* easing, float duration, float delay);

    // Whether an active tween had the id; complete writes its end value first. No completion callback,
    // and a chained tween goes back to the pool with it.
    static bool Cancel(int32_t id, bool complete);
    static void CancelAll(bool complete);
    static bool IsTweening(int32_t id);

    // Once per frame.
    void Update();

    // Internal operations.
    Tween* Acquire(kavraengine::Object* target, TweenKind kind, float duration);
    Tween* CreateTransformTween(kavraengine::Transform* target, TweenKind kind, EaseFunction* easing,
                                bool relative, float duration, kavraengine::Vector3 value, float delay);
    Tween* CreateColorTween(kavraengine::Transform* target, vantor::ManagedString* propertyName,
                            EaseFunction* easing, bool relative, float duration, kavraengine::Color color,
                            float delay);
    // Starts the tween and appends it to the active list.
    Tween* Run(Tween* tween);
    // Removes the tween from the active list (searching down from the index), resets it and pools it;
    // nothing when it is not active.
    void Release(Tween* tween, int32_t index);
    void PushToPool(Tween* tween);
};
} // namespace game

VANTOR_DECLARE_ENUM(game::TweenKind);
VANTOR_DECLARE_ENUM(game::TweenLoopMode);
