#pragma once

// Two gauge behaviours of the menus and the showroom. RevDialGauge builds a three-dimensional round
// instrument out of prefabs at run time (a dial face, numbered text-mesh labels on a circle, tick marks with
// an optional red zone, and a needle) and turns its needle; the dial lies in the horizontal plane of its
// object and the needle turns about the vertical axis. BarGauges holds three kit fill sprites and sets
// their fill amounts. (The UI kit's round gauge of the menus is DialGauge; the race HUD's tachometer is
// another component again.)

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct RevDialGauge : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(RevDialGauge);
    vantor::Ref<kavraengine::Transform> needle; // the newest build's needle
    vantor::Ref<kavraengine::GameObject> labelParent;
    vantor::Ref<kavraengine::GameObject> tickParent;
    vantor::Ref<kavraengine::GameObject> redTickParent;
    vantor::Ref<kavraengine::Material> tickMaterial;
    vantor::Ref<kavraengine::Material> redTickMaterial;

    // Shared by every dial: the last build sets it for all.
    static float startAngle;    // [degrees]
    static float tickYawOffset; // [degrees]

    static constexpr float kLabelRadius = 31.0f;
    static constexpr float kTickRadius = 40.0f;
    static constexpr float kDialScale = 45.0f;

    // An rpm scale in thousands: labels 0, 1, ... while below max / 1000 + 1, three ticks per thousand,
    // red from the red line.
    void BuildRevCounter(float sweep, float start, float redLine, float maxRpm);
    // A plain scale of `steps` label intervals up to `maximum`, two ticks per interval, no red zone.
    void BuildGauge(float sweep, float start, int32_t steps, float maximum);
    // The needle's world rotation (0, startAngle + angle, 0).
    void SetNeedleAngle(float angle);

    void BuildDial();
    void BuildNeedle(float start);
};

struct BarGauges : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(BarGauges);
    vantor::Ref<uikit::UISprite> barA;
    vantor::Ref<uikit::UISprite> barB;
    vantor::Ref<uikit::UISprite> barC;
    vantor::Ref<kavraengine::GameObject> target;

    // Finds the target object by name and hands it to the kit anchor on the own object as its container.
    void Start();
    void SetBarA(float amount);
    void SetBarB(float amount);
    void SetBarC(float amount);
};
} // namespace game
