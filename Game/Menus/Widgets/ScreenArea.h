#pragma once

// Small services the menus, the carousels and the gauges lean on:
//   ScreenArea     a screen rectangle given by four margins (fractions of the screen) with a hit test;
//   ResultCompare  whether a new race result text beats the stored best (times: lower, scores: higher);
//   ValueMapper    a linear mapping clamped at its top;
//   GameUtil       the special-reward factory and the screen aspect-ratio functions.

#include <cstdint>

#include "Game/Data/Reward.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
// The hit test a carousel asks before a swipe starts: a screen point in pixels (origin bottom-left, z
// ignored) → inside.
struct ScreenHitTest : vantor::MulticastDelegate
{
    VANTOR_DECLARE_CLASS(ScreenHitTest);
    static ScreenHitTest* New(vantor::Object* target, const vantor::Method* method);
    bool Invoke(kavraengine::Vector3 point);
};

struct ScreenArea : vantor::Object
{
    VANTOR_DECLARE_CLASS(ScreenArea);

    float left;                         // fraction of the screen width
    float top;                          // fraction of the screen height
    float right;                        // fraction of the screen width
    float bottom;                       // fraction of the screen height
    vantor::Ref<ScreenHitTest> hitTest; // set by the creator (usually to this area's Contains)

    static ScreenArea* New(float left, float top, float right, float bottom);

    // Strictly inside the margins of the current screen: left, top, right, then bottom edge.
    bool Contains(float x, float y) const;
    // The same test on a screen of the given size.
    bool ContainsOn(float x, float y, int32_t width, int32_t height) const;
    // The hit test bound to Contains.
    ScreenHitTest* MakeHitTest();

    // The lower half, lower third and lower-left quarter of the current screen (integer divisions).
    static bool InLowerHalf(float x, float y);
    static bool InLowerThird(float x, float y);
    static bool InLowerLeftQuarter(float x, float y);
};

struct ResultChoice : vantor::Object
{
    VANTOR_DECLARE_CLASS(ResultChoice);

    bool improved;
    vantor::Ref<vantor::ManagedString> text;

    static ResultChoice* New(vantor::ManagedString* text, bool improved);
};

struct ResultCompare : vantor::Object
{
    VANTOR_DECLARE_CLASS(ResultCompare);

    // Both texts have the result-format separators removed and are read as invariant floats. An empty
    // (or null) best gives the new text, not improved. A new text that does not read as a number never
    // wins; a best that does not read as a number loses to a new one that does. Equal values keep the
    // best.
    static ResultChoice* PickLower(vantor::ManagedString* newText, vantor::ManagedString* bestText);
    static ResultChoice* PickHigher(vantor::ManagedString* newText, vantor::ManagedString* bestText);
};

struct ValueMapper : vantor::Object
{
    VANTOR_DECLARE_CLASS(ValueMapper);

    // min(value, max) × (outMax − outMin) / max + outMin; a value below 0 maps below outMin.
    static float MapToRange(float value, float max, float outMin, float outMax);
};

struct GameUtil : vantor::Object
{
    VANTOR_DECLARE_CLASS(GameUtil);

    // The data texts of the special rewards 2, 1 and 0 (in that order of index: reward i takes text 2 − i).
    static vantor::Ref<vantor::ManagedString> specialData0;
    static vantor::Ref<vantor::ManagedString> specialData1;
    static vantor::Ref<vantor::ManagedString> specialData2;

    // A kind-6 reward; indices 0-2 also carry an item name and a data text.
    static Reward* CreateSpecialReward(int32_t index);

    // (numerator, denominator): the least whole denominator m ≥ 1 for which width / height × m rounds to
    // a whole number at two decimals. A zero height or a ratio that is not finite gives (0, 1) and one
    // error line; a search that reaches m = 10000 gives (the ratio at two decimals, 1).
    static kavraengine::Vector2 AspectRatio(int32_t width, int32_t height);
    static kavraengine::Vector2 AspectRatioOf(float width, float height);
    static kavraengine::Vector2 AspectRatioLogged(int32_t width, int32_t height, bool log);
    static kavraengine::Vector2 AspectRatioOfLogged(bool log, float width, float height);
};
} // namespace game
