#pragma once

// The kit's tweens: components that move one value of their object from a start to an end over a
// duration, on the real frame time unless told otherwise (an interface fades at full speed while the
// game is slowed down).
//
//   UITween        the factor 0..1, its direction, the start delay, the style (once, loop, ping-pong),
//                  the easing (or an animation curve) and the finished list. A once-style play ends with
//                  the factor exactly at its end, the end value applied exactly, the finished list run
//                  once over a copy (UITween::current set) and the component disabled.
//   TweenAlpha     the alpha of the rect on its object.
//   TweenScale     the local scale.
//   TweenPosition  the local position (the world position with worldSpace).
//   TweenColor     the widget's colour.
//   TweenWidth     the widget's width, TweenHeight its height, in whole units.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/AnimationCurve.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace uikit
{
enum class TweenStyle : int32_t
{
    Once = 0,
    Loop = 1,
    PingPong = 2,
};

enum class TweenMethod : int32_t
{
    Linear = 0,
    EaseIn = 1,
    EaseOut = 2,
    EaseInOut = 3,
};

// What a tween moves (set by each tween class's constructor).
enum class TweenKind : int32_t
{
    None = 0,
    Alpha = 1,
    Scale = 2,
    Position = 3,
    Color = 4,
    Width = 5,
    Height = 6,
};

struct UITween : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UITween);
    // The tween whose finished list runs (null outside it).
    static vantor::Ref<UITween> current;
    // Stored.
    TweenMethod method;
    TweenStyle style;
    vantor::Ref<kavraengine::AnimationCurve> animationCurve; // wins over method when it has keys
    bool ignoreTimeScale;                                    // default true: steps by the unscaled frame time
    float delay;                                             // [s] from each play
    float duration;                                          // [s] default 1; 0, below 0 or NaN: ends at the next step
    int32_t tweenGroup;
    vantor::Ref<EventDelegate::List> onFinished;
    // Run time.
    TweenKind m_Kind;
    float m_Factor;
    float m_Direction; // +1 forward, -1 reverse
    float m_DelayLeft;
    bool m_Started;    // the delay of the current play was taken
    bool m_Played;     // any play or reset happened
    bool m_Warned;     // the missing target was reported
    vantor::Ref<kavraengine::Component> m_Target; // the rect or widget it moves, once found

    float GetTweenFactor() { return m_Factor; }
    void SetTweenFactor(float factor);
    // +1 while playing forward, -1 in reverse.
    int32_t GetDirection() { return m_Direction < 0.0f ? -1 : 1; }
    bool IsForward() { return m_Direction >= 0.0f; }

    void Play(bool forward);
    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    void Toggle() { Play(m_Direction < 0.0f); }
    // The factor at the start of the current direction, its value applied at once.
    void ResetToBeginning();
    // Applies the value of the factor (eased) now.
    void Sample(float factor, bool finished);
    // Advances by delta seconds (what the update does with the frame time).
    void Step(float delta);

    void SetOnFinished(vantor::Action* callback);
    void SetOnFinished(EventDelegate* delegate);
    void AddOnFinished(vantor::Action* callback);
    void AddOnFinished(EventDelegate* delegate);
    void RemoveOnFinished(vantor::Action* callback);
    void RemoveOnFinished(EventDelegate* delegate);

    // The eased factor: the curve when it has keys, else the method.
    float Ease(float factor);
};

struct TweenAlpha : UITween
{
    VANTOR_DECLARE_CLASS(TweenAlpha);
    float from;
    float to;
    float GetValue();
    void SetValue(float value);
};

struct TweenScale : UITween
{
    VANTOR_DECLARE_CLASS(TweenScale);
    kavraengine::Vector3 from;
    kavraengine::Vector3 to;
    kavraengine::Vector3 GetValue();
    void SetValue(kavraengine::Vector3 value);
};

struct TweenPosition : UITween
{
    VANTOR_DECLARE_CLASS(TweenPosition);
    kavraengine::Vector3 from;
    kavraengine::Vector3 to;
    bool worldSpace;
    kavraengine::Vector3 GetValue();
    void SetValue(kavraengine::Vector3 value);
};

struct TweenColor : UITween
{
    VANTOR_DECLARE_CLASS(TweenColor);
    kavraengine::Color from;
    kavraengine::Color to;
    kavraengine::Color GetValue();
    void SetValue(kavraengine::Color value);
};

struct TweenWidth : UITween
{
    VANTOR_DECLARE_CLASS(TweenWidth);
    int32_t from;
    int32_t to;
    int32_t GetValue();
    void SetValue(int32_t value);
};

struct TweenHeight : UITween
{
    VANTOR_DECLARE_CLASS(TweenHeight);
    int32_t from;
    int32_t to;
    int32_t GetValue();
    void SetValue(int32_t value);
};
} // namespace uikit

VANTOR_DECLARE_ENUM(uikit::TweenStyle);
VANTOR_DECLARE_ENUM(uikit::TweenMethod);
VANTOR_DECLARE_ENUM(uikit::TweenKind);
