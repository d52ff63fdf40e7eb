#pragma once

// The rev counter of the race HUD, built from kit sprites: a dial arc and a red-zone arc drawn as filled
// sprites, number sprites 0, 1, 2 ... on a circle (x mirrored, so the numbers run clockwise from the
// start angle), a needle that follows the engine speed at a rate of 15 per second of (scaled) frame time,
// a three-place digit display, a gear sprite, a units sprite and an auxiliary needle with its own group.
// The HUD sets it up once per race (Setup, SetAuxVisible, SetUnits) and feeds it every frame.
//
// DialGauge is the same idea in world space: tick objects instantiated from a prefab on an arc of radius
// 0.4 around a needle, each turned about its own z axis, and two text meshes.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Rendering/TextMesh.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct RevCounterGauge : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(RevCounterGauge);

    // Stored, in this order.
    vantor::Ref<uikit::UISpriteBase> dialArc;
    vantor::Ref<uikit::UISpriteBase> redZoneArc;
    vantor::Ref<uikit::UISprite> gearSprite;
    vantor::Ref<uikit::UISprite> digit1;
    vantor::Ref<uikit::UISprite> digit2;
    vantor::Ref<uikit::UISprite> digit3;
    vantor::Ref<uikit::UISprite> unitsSprite;
    vantor::Ref<kavraengine::GameObject> tickParent;
    vantor::Ref<uikit::UIAtlas> tickAtlas;
    vantor::Ref<kavraengine::Component> needle;
    vantor::Ref<kavraengine::GameObject> auxGroup;
    vantor::Ref<kavraengine::Component> auxNeedle;
    float sweepAngle;
    float startAngle;
    float redLine;
    float maxValue;
    int32_t tickRadius;
    float auxBaseAngle;
    float auxSpan;
    float needleAngle;
    float value;

    // The live gauge (set at start-up).
    static vantor::Ref<RevCounterGauge> instance;
    // The sprite names of single ASCII characters (digits and marks), each made on its first use, so that
    // the per-frame texts allocate nothing.
    static vantor::Ref<vantor::ArrayOf<vantor::Ref<vantor::ManagedString>>> s_CharacterNames;

    void Construct();
    void Start();
    // Arc fills, the number sprites (meant once per gauge: each call adds a set) and the needle snapped.
    void Setup();
    void SetValue(float v);
    int32_t GetValue();
    // Two characters fill places 2 and 3, three fill all three, any other length shows its first
    // character in place 3; the empty text (or null) clears all three places.
    void SetSpeedText(vantor::ManagedString* text);
    void SetGearText(vantor::ManagedString* gear);
    void SetAuxValue(float x);
    void SetAuxVisible(bool visible);
    // 0 the first units sprite, 1 the second; other values change nothing.
    void SetUnits(int32_t units);

private:
    void BuildTicks(int32_t count);
};

struct DialGauge : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(DialGauge);

    // Stored, in this order.
    vantor::Ref<kavraengine::Component> tickParent;
    vantor::Ref<kavraengine::Component> needle;
    vantor::Ref<kavraengine::TextMesh> text1;
    vantor::Ref<kavraengine::TextMesh> text2;
    float sweepAngle;
    float zeroOffset;

    void Construct();
    // The sweep, then ticks for a count of maxValue / 1000 (the third argument is not used), then the
    // needle at 0.
    void Setup(float sweep, float start, float unused, float maxValue);
    // The needle's roll is the angle less the zero offset.
    void SetNeedle(float angle);
    void ResetNeedle() { SetNeedle(0.0f); }
    void SetText1(vantor::ManagedString* text);
    void SetText2(vantor::ManagedString* text);
    // Does nothing (kept for the scenes that call it).
    void Refresh() {}

private:
    void BuildTicks(float count, float start);
};
} // namespace game
