/*
 * Builds round instruments from prefab copies and afterwards moves just the needle, and passes
 * fill amounts to three bar sprites. BuildRevCounter and BuildGauge follow the same path: store
 * the start angle, place the face, lay labels and ticks around a circle, then add the needle. One
 * of them has to run before SetNeedleAngle, which uses the needle and the start angle they leave
 * behind. The angle of a label or tick is its share of the sweep plus the start, so scale and
 * needle agree when callers convert readings with the same sweep. The functions and tables at the
 * end expose both behaviours to the managed runtime.
 */
#include "Game/Vehicle/Gauges.h"

#include <cmath>

#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Managed/KavraEngine/Rendering/TextMesh.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

// Written by both build methods and read again at each SetNeedleAngle call, not copied per dial.
// Dials that are in use together therefore need the same start angle.
float RevDialGauge::startAngle = 0.0f;
// Read while a tick is being placed, so a new value turns ticks built later and leaves existing
// ones as they are.
float RevDialGauge::tickYawOffset = 90.0f;

namespace
{
constexpr float kPi = 3.1415927f;

// A copy of the prefab at the resource path at a world position with identity rotation; a prefab that is
// missing or not a game object raises the null-reference exception.
ke::GameObject* InstantiateAt(const char* path, Vector3 position)
{
    Ref<ke::Object> prefab(ke::Resources::Load(vantor::StringNew(path)));
    Ref<ke::GameObject> made(vantor::As<ke::GameObject>(
        ke::Object::Instantiate(prefab.Get(), position, ke::Quaternion::Identity())));
    // Dereferencing before taking the address puts the null check here, so callers receive a
    // pointer that is never null.
    return &*made;
}

// Angle 0 lies on the negative x axis, 90 on positive z and 180 on positive x. With radius 40, h =
// 90 gives about (0, height, 40). The centre is the world origin, not the position of the gauge's
// own object.
Vector3 OnCircle(float h, float radius, float height)
{
    const float c = std::cos(h * kPi / 180.0f);
    const float s = std::sin(h * kPi / 180.0f);
    return Vector3{c * -radius, height, s * radius};
}

// A label at angle h: lying flat, readable from above, showing the text, under the parent.
void PlaceLabel(float h, vantor::ManagedString* text, ke::GameObject* parent)
{
    Ref<ke::GameObject> label(
        InstantiateAt(texts::kDialLabelPrefab, OnCircle(h, RevDialGauge::kLabelRadius, 2.0f)));
    Ref<ke::Transform> transform(label->get_transform());
    transform->SetEulerAngles(Vector3{90.0f, 0.0f, 0.0f});
    Ref<ke::TextMesh>(label->GetComponent<ke::TextMesh>())->set_text(text);
    transform->set_parent(Ref<ke::GameObject>(parent)->get_transform());
}

// Tick lengths are x scales of the tick prefab; the other two axes keep 3.2 for all ticks, so the
// kinds differ in length alone.
constexpr float kLongTick = 0.7f;
constexpr float kShortTick = 0.3f;
constexpr float kRedTick = 1.7f;

// A tick at angle h with its material and length, under the parent, turned by h + the class-wide offset.
ke::Transform* PlaceTick(float h, float length, ke::Material* material, ke::GameObject* parent)
{
    Ref<ke::GameObject> tick(
        InstantiateAt(texts::kDialTickPrefab, OnCircle(h, RevDialGauge::kTickRadius, 1.0f)));
    Ref<ke::Renderer>(vantor::As<ke::Renderer>(tick->get_renderer()))->set_material(material);
    Ref<ke::Transform> transform(tick->get_transform());
    transform->set_localScale(Vector3{length, 3.2f, 3.2f});
    transform->set_parent(Ref<ke::GameObject>(parent)->get_transform());
    transform->Rotate(Vector3{0.0f, h + RevDialGauge::tickYawOffset, 0.0f});
    return transform.Get();
}
} // namespace

// The parts are stacked by height so that none hides the next: face at 0, ticks at 1, labels at 2,
// needle at 3. Keep that order when changing one of the heights.
void RevDialGauge::BuildDial()
{
    Ref<ke::GameObject> dial(InstantiateAt(texts::kDialFacePrefab, Vector3::Zero()));
    Ref<ke::Transform> transform(dial->get_transform());
    transform->set_localScale(Vector3{kDialScale, kDialScale, kDialScale});
    transform->set_parent(GetTransform());
}

// The needle is turned to the start angle here so that it rests on the scale's first mark until
// SetNeedleAngle is called. The transform is kept in the field because later calls move it.
void RevDialGauge::BuildNeedle(float start)
{
    Ref<ke::GameObject> made(InstantiateAt(texts::kDialNeedlePrefab, Vector3{0.0f, 3.0f, 0.0f}));
    needle = made->get_transform();
    needle->Rotate(Vector3{0.0f, start, 0.0f});
    needle->set_parent(GetTransform());
}

// maxRpm must be above zero because t divides the sweep. For 8000 rpm and a 240 degree sweep, t is
// 8: labels 0 to 8 stand 30 degrees apart and ticks 0 to 24 stand 10 degrees apart. For 7500 rpm
// the labels still run to 8, and that last one falls past the sweep, at 256 degrees from the
// start.
void RevDialGauge::BuildRevCounter(float sweep, float start, float redLine, float maxRpm)
{
    startAngle = start;
    BuildDial();
    const float t = maxRpm / 1000.0f;
    for (int32_t k = 0; static_cast<float>(k) < t + 1.0f; ++k)
    {
        const float h = sweep / t * static_cast<float>(k) + start;
        Ref<vantor::StringBuilder> text = vantor::StringBuilder::New();
        text->AppendInt32(k);
        PlaceLabel(h, text->ToManagedString(), labelParent.Get());
    }
    for (int32_t g = 0; static_cast<float>(g) < 3.0f * t + 1.0f; ++g)
    {
        const float h = sweep / (3.0f * t) * static_cast<float>(g) + start;
        // The tick's rpm g × 1000 / 3 has reached the red line.
        const bool red = static_cast<float>(g) >= redLine * 3.0f / 1000.0f;
        // Red takes precedence over the long mark at full thousands. A red line of 6500 gives a
        // limit of 19.5, so tick 20, at about 6667 rpm, is the first red one.
        const float length = red ? kRedTick : g % 3 == 0 ? kLongTick : kShortTick;
        Ref<ke::Transform> tick(
            PlaceTick(h, length, red ? redTickMaterial.Get() : tickMaterial.Get(), tickParent.Get()));
        // PlaceTick has already put the tick under the ordinary parent; red ones are moved so that
        // the red zone hangs under an object of its own.
        if (red)
            tick->set_parent(Ref<ke::GameObject>(redTickParent)->get_transform());
    }
    BuildNeedle(start);
}

// steps must be at least 1, since it divides both the sweep and the maximum. With 8 steps and a
// maximum of 240 the labels read 0, 30, 60 and so on up to 240, and 17 ticks are placed: long ones
// at even i, beside the labels, and short ones halfway between.
void RevDialGauge::BuildGauge(float sweep, float start, int32_t steps, float maximum)
{
    startAngle = start;
    BuildDial();
    const float count = static_cast<float>(steps);
    for (int32_t k = 0; k < steps + 1; ++k)
    {
        const float h = sweep / count * static_cast<float>(k) + start;
        PlaceLabel(h, vantor::FormatSingle(maximum / count * static_cast<float>(k), nullptr),
                   labelParent.Get());
    }
    for (int32_t i = 0; i < 2 * steps + 1; ++i)
    {
        const float h = sweep / (2.0f * count) * static_cast<float>(i) + start;
        PlaceTick(h, i % 2 == 0 ? kLongTick : kShortTick, tickMaterial.Get(), tickParent.Get());
    }
    BuildNeedle(start);
}

// The angle is an offset in degrees from the start of the scale, not a reading. With a start of
// -30, an angle of 120 sets the yaw to 90. The rotation is set outright rather than added, so
// repeated calls don't accumulate.
void RevDialGauge::SetNeedleAngle(float angle)
{
    needle->SetEulerAngles(Vector3{0.0f, startAngle + angle, 0.0f});
}

void BarGauges::Start()
{
    target = ke::GameObject::Find(vantor::StringNew(texts::kBarGaugeTarget));
    Ref<uikit::UIAnchor>(GetComponent<uikit::UIAnchor>())->container = target;
}

// The amount is handed over as given, without scaling or clamping on this side, so the caller has
// to convert its value to a fill amount first. The other two setters work the same way.
void BarGauges::SetBarA(float amount)
{
    barA->SetFillAmount(amount);
}

void BarGauges::SetBarB(float amount)
{
    barB->SetFillAmount(amount);
}

void BarGauges::SetBarC(float amount)
{
    barC->SetFillAmount(amount);
}

namespace
{
// The functions from here on give the methods the signature the class tables expect: the object
// first and a trailing Method pointer, which goes unused.
void RevDialGauge_ctor(RevDialGauge* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<RevDialGauge>(self).Get());
}
void RevDialGauge_BuildRevCounter(RevDialGauge* self, float sweep, float start, float redLine, float maxRpm,
                                  const Method*)
{
    Ref<RevDialGauge>(self)->BuildRevCounter(sweep, start, redLine, maxRpm);
}
void RevDialGauge_BuildGauge(RevDialGauge* self, float sweep, float start, int32_t steps, float maximum,
                             const Method*)
{
    Ref<RevDialGauge>(self)->BuildGauge(sweep, start, steps, maximum);
}
void RevDialGauge_SetNeedleAngle(RevDialGauge* self, float angle, const Method*)
{
    Ref<RevDialGauge>(self)->SetNeedleAngle(angle);
}
void BarGauges_ctor(BarGauges* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<BarGauges>(self).Get());
}
void BarGauges_Start(BarGauges* self, const Method*)
{
    Ref<BarGauges>(self)->Start();
}
void BarGauges_SetBarA(BarGauges* self, float amount, const Method*)
{
    Ref<BarGauges>(self)->SetBarA(amount);
}
void BarGauges_SetBarB(BarGauges* self, float amount, const Method*)
{
    Ref<BarGauges>(self)->SetBarB(amount);
}
void BarGauges_SetBarC(BarGauges* self, float amount, const Method*)
{
    Ref<BarGauges>(self)->SetBarC(amount);
}
} // namespace

// BuildDial and BuildNeedle have no entry because they are steps of the two build methods. A
// renamed or removed member has to be changed here as well.
VANTOR_CLASS_BEGIN(RevDialGauge, "", "RevDialGauge", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(needle, vantor::kFieldPublic)
VANTOR_FIELD(labelParent, vantor::kFieldPublic)
VANTOR_FIELD(tickParent, vantor::kFieldPublic)
VANTOR_FIELD(redTickParent, vantor::kFieldPublic)
VANTOR_FIELD(tickMaterial, vantor::kFieldPublic)
VANTOR_FIELD(redTickMaterial, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(startAngle, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(tickYawOffset, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &RevDialGauge_ctor)
VANTOR_METHOD("BuildRevCounter", &RevDialGauge_BuildRevCounter)
VANTOR_METHOD("BuildGauge", &RevDialGauge_BuildGauge)
VANTOR_METHOD("SetNeedleAngle", &RevDialGauge_SetNeedleAngle)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(BarGauges, "", "BarGauges", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(barA, vantor::kFieldPublic)
VANTOR_FIELD(barB, vantor::kFieldPublic)
VANTOR_FIELD(barC, vantor::kFieldPublic)
VANTOR_FIELD(target, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &BarGauges_ctor)
VANTOR_METHOD("Start", &BarGauges_Start)
VANTOR_METHOD("SetBarA", &BarGauges_SetBarA)
VANTOR_METHOD("SetBarB", &BarGauges_SetBarB)
VANTOR_METHOD("SetBarC", &BarGauges_SetBarC)
VANTOR_CLASS_END()
} // namespace game
