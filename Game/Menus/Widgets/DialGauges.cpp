/*
 * Drives two dashboard dials: one built from sprites, with eased needle, speed digits and gear,
 * and a simpler one built from a tick prefab. For both, Setup turns the maximum into one tick per
 * thousand units and places the ticks on an arc, so the sweep and scale values must be set before
 * it. After that, callers push values in: RevCounterGauge moves its needle a part of the way on
 * each SetValue, while DialGauge jumps to the angle it is given. Tick angles grow clockwise from
 * the left side of the dial, whereas needle rolls are negative for clockwise.
 */
#include "Game/Menus/Widgets/DialGauges.h"

#include <cmath>

#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

Ref<RevCounterGauge> RevCounterGauge::instance;
// Sprite names by character code, filled on demand by WithPrefix and shared by all gauges.
Ref<vantor::ArrayOf<Ref<vantor::ManagedString>>> RevCounterGauge::s_CharacterNames;

namespace
{
constexpr float kDegreesToRadians = 0.0174532924f;
// Share of the remaining angle that the needle covers per second of frame time, before SetValue
// multiplies it by the frame's length.
constexpr float kNeedleRate = 15.0f;

// Sets the roll outright and zeroes the other two local angles, so any tilt a needle had around x
// or y is lost.
void SetRoll(ke::Component* component, float degrees)
{
    Ref<ke::Transform>(Ref<ke::Component>(component)->GetTransform())
        ->set_localEulerAngles(ke::Vector3{0.0f, 0.0f, degrees});
}

// Size of the name table. The character code is the index, so codes from 128 up have no slot.
constexpr int32_t kCachedCharacters = 128;

vantor::ManagedString* BuildWithPrefix(char16_t c)
{
    Ref<vantor::StringBuilder> name = vantor::StringBuilder::New();
    name->AppendUtf8(texts::kGaugeSpritePrefix)->AppendChar(c);
    return name->ToManagedString();
}

// Builds each name once and reuses it, so repeated digit updates create no new strings. The
// character '7' has code 55 and uses slot 55. Characters outside the table get a fresh string each
// time, which nothing here keeps, so callers that go on using the result hold it in a Ref.
vantor::ManagedString* WithPrefix(char16_t c)
{
    if (c >= kCachedCharacters)
        return BuildWithPrefix(c);
    // Taken by reference so that the new array lands in the static field and not in a local copy.
    Ref<vantor::ArrayOf<Ref<vantor::ManagedString>>>& names = RevCounterGauge::s_CharacterNames;
    if (!names)
        names = vantor::ArrayOf<Ref<vantor::ManagedString>>::New(kCachedCharacters);
    Ref<vantor::ManagedString>& name = (*names)[c];
    if (!name)
        name = BuildWithPrefix(c);
    return name.Get();
}

void ShowPlace(uikit::UISprite* place, vantor::ManagedString* name)
{
    Ref<uikit::UISprite>(place)->SetSpriteName(name);
}
} // namespace

// The defaults describe a dial from 0 to 8000 that starts at the bottom (-90 degrees), runs
// clockwise over 270 degrees and ends at the right (180 degrees). Setup and BuildTicks work from
// these fields, so changes to them have to come before Setup.
void RevCounterGauge::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    sweepAngle = 270.0f;
    startAngle = -90.0f;
    redLine = 6000.0f;
    maxValue = 8000.0f;
    tickRadius = 75;
    auxBaseAngle = 150.0f;
    auxSpan = 211.5f;
}

void RevCounterGauge::Start()
{
    // The last gauge to start becomes the shared instance.
    instance = this;
}

// Sizes the arcs, adds the numbers and seeds the needle angle. BuildTicks adds new children on
// each run and removes none, so this is meant to run once per dial.
void RevCounterGauge::Setup()
{
    // Fill amounts are shares of a full circle. With the defaults the dial fills 270 / 360 = 0.75,
    // and the red zone fills 0.75 * (1 - 6000 / 8000) = 0.1875.
    const float sweepFill = sweepAngle / 360.0f;
    dialArc->SetFillAmount(sweepFill);
    redZoneArc->SetFillAmount(sweepFill * (1.0f - redLine / maxValue));
    // The count as the managed cast truncates it; a count that no int holds builds nothing.
    const float count = maxValue / 1000.0f;
    // A maximum of 8000 gives 8 and so nine numbers, 0 to 8. The upper bound is exclusive because
    // 2147483648 is the first float past the int range. NaN fails both comparisons and also yields
    // -1, which keeps the loop from running.
    BuildTicks(count >= -2147483648.0f && count < 2147483648.0f ? static_cast<int32_t>(count) : -1);
    // Sets the starting angle without easing. The needle itself turns on the next SetValue.
    if (maxValue > 0.0f)
        needleAngle = -(value / maxValue * sweepAngle);
}

// Spreads count + 1 numbers evenly over the whole sweep, both ends included: a sweep of 270 and a
// count of 8 give steps of 33.75 degrees, from -90 to 180.
void RevCounterGauge::BuildTicks(int32_t count)
{
    const float radius = static_cast<float>(tickRadius);
    for (int32_t i = 0; i <= count; ++i)
    {
        // With a count of 0 the one number stands at the start angle (the division would give NaN).
        const float degrees =
            count == 0 ? startAngle
                       : sweepAngle / static_cast<float>(count) * static_cast<float>(i) + startAngle;
        const float theta = degrees * kDegreesToRadians;
        Ref<ke::GameObject> tick(uikit::NGUITools::AddChild(tickParent.Get()));
        Ref<vantor::StringBuilder> name = vantor::StringBuilder::New();
        name->AppendInt32(i);
        // The number serves as both the object's name and the sprite's name, so the atlas needs
        // sprites called "0", "1" and so on up to the count.
        Ref<vantor::ManagedString> text(name->ToManagedString());
        tick->set_name(text.Get());
        Ref<uikit::UISprite> sprite(tick->AddComponent<uikit::UISprite>());
        // Atlas and sprite name come before MakePixelPerfect, which takes the widget's size from
        // the sprite.
        sprite->SetAtlas(tickAtlas.Get());
        sprite->SetSpriteName(text.Get());
        Ref<ke::Transform> transform(tick->get_transform());
        transform->set_localScale(ke::Vector3{1.0f, 1.0f, 1.0f});
        sprite->MakePixelPerfect();
        sprite->SetDepth(2);
        // The minus on the cosine puts 0 degrees at the left and makes angles grow clockwise. With
        // a radius of 75, -90 degrees lands at (0, -75), 90 at (0, 75) and 180 at (75, 0).
        transform->set_localPosition(ke::Vector3{-radius * std::cos(theta), radius * std::sin(theta), 0.0f});
        // Set again so that the tick ends at scale 1 whatever MakePixelPerfect did to it.
        transform->set_localScale(ke::Vector3{1.0f, 1.0f, 1.0f});
    }
}

void RevCounterGauge::SetValue(float v)
{
    // Stored before the check below, so GetValue reports the value even when the needle cannot
    // move.
    value = v;
    // Without a positive maximum there is no angle to aim at: the needle stays.
    if (!(maxValue > 0.0f))
        return;
    // Measured from the zero mark, so startAngle plays no part: 4000 of 8000 gives -135. The value
    // is not clamped, and 9000 would aim past the end of the sweep at -303.75.
    const float target = -(v / maxValue * sweepAngle);
    // Moves a share of the remaining way, so the needle settles just when SetValue is called frame
    // after frame. At 1/60 s the share is 15 / 60 = 0.25: from 0 towards -135 the first step goes
    // to -33.75.
    needleAngle += (target - needleAngle) * ke::Time::get_deltaTime() * kNeedleRate;
    SetRoll(needle.Get(), needleAngle);
}

// Drops the fraction, so 3500.9 reads as 3500. NaN and values no int can hold read as 0, since
// casting them would be undefined.
int32_t RevCounterGauge::GetValue()
{
    return value >= -2147483648.0f && value < 2147483648.0f ? static_cast<int32_t>(value) : 0;
}

// Fills three places aligned to the right: "85" leaves the first one blank and shows 8 and 5 in
// the others. Unused places are written too, so digits from a longer earlier text do not stay
// behind.
void RevCounterGauge::SetSpeedText(vantor::ManagedString* text)
{
    Ref<vantor::ManagedString> held(text);
    Ref<vantor::ManagedString> empty(vantor::StringEmpty());
    const int32_t length = vantor::StringLength(held.Get());
    // Handled first because the branches below read at least one character.
    if (length == 0)
    {
        ShowPlace(digit1.Get(), empty.Get());
        ShowPlace(digit2.Get(), empty.Get());
        ShowPlace(digit3.Get(), empty.Get());
        return;
    }
    const char16_t* chars = held->Chars();
    if (length == 2)
    {
        ShowPlace(digit1.Get(), empty.Get());
        // The Ref keeps the name held until ShowPlace returns, which matters for characters that
        // WithPrefix does not store.
        ShowPlace(digit2.Get(), Ref<vantor::ManagedString>(WithPrefix(chars[0])).Get());
        ShowPlace(digit3.Get(), Ref<vantor::ManagedString>(WithPrefix(chars[1])).Get());
    }
    else if (length == 3)
    {
        ShowPlace(digit1.Get(), Ref<vantor::ManagedString>(WithPrefix(chars[0])).Get());
        ShowPlace(digit2.Get(), Ref<vantor::ManagedString>(WithPrefix(chars[1])).Get());
        ShowPlace(digit3.Get(), Ref<vantor::ManagedString>(WithPrefix(chars[2])).Get());
    }
    else
    {
        // Takes a single character, which goes to the rightmost place. A text of more than three
        // characters also ends up here and shows its first one.
        ShowPlace(digit1.Get(), empty.Get());
        ShowPlace(digit2.Get(), empty.Get());
        ShowPlace(digit3.Get(), Ref<vantor::ManagedString>(WithPrefix(chars[0])).Get());
    }
}

void RevCounterGauge::SetGearText(vantor::ManagedString* gear)
{
    Ref<vantor::ManagedString> held(gear);
    // A gear of one character can use the stored names. Other lengths, such as "10", are appended
    // whole to the prefix and built anew on each call.
    if (vantor::StringLength(held.Get()) == 1)
    {
        gearSprite->SetSpriteName(WithPrefix(held->Chars()[0]));
        return;
    }
    Ref<vantor::StringBuilder> name = vantor::StringBuilder::New();
    name->AppendUtf8(texts::kGaugeSpritePrefix)->Append(held.Get());
    gearSprite->SetSpriteName(Ref<vantor::ManagedString>(name->ToManagedString()).Get());
}

void RevCounterGauge::SetAuxValue(float x)
{
    // Here x is a share of the span, applied at once and without limits: with the defaults 0 gives
    // 150 degrees, 0.5 gives 44.25 and 1 gives -61.5.
    SetRoll(auxNeedle.Get(), auxBaseAngle - auxSpan * x);
}

void RevCounterGauge::SetAuxVisible(bool visible)
{
    auxGroup->SetActive(visible);
}

// Units other than 0 and 1 leave the current sprite in place.
void RevCounterGauge::SetUnits(int32_t units)
{
    if (units == 1)
        unitsSprite->SetSpriteName(vantor::StringNew(texts::kGaugeUnitsSpriteSecond));
    else if (units == 0)
        unitsSprite->SetSpriteName(vantor::StringNew(texts::kGaugeUnitsSpriteFirst));
}

void DialGauge::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    sweepAngle = 180.0f;
    zeroOffset = -90.0f;
}

// Stores the sweep first because BuildTicks reads it. The start angle is used for the ticks and
// not kept, and the third argument is ignored. The needle ends at angle 0 even when no ticks could
// be built.
void DialGauge::Setup(float sweep, float start, float, float maxValue)
{
    sweepAngle = sweep;
    BuildTicks(maxValue / 1000.0f, start);
    SetNeedle(0.0f);
}

void DialGauge::BuildTicks(float count, float start)
{
    // The count as the managed cast truncates it; a count that no int holds builds nothing.
    const int32_t last = count >= -2147483648.0f && count < 2147483648.0f ? static_cast<int32_t>(count) : -1;
    // A negative count ends here, before the prefab is loaded.
    if (last < 0)
        return;
    Ref<ke::Object> prefab(ke::Resources::Load(vantor::StringNew(texts::kDialGaugeTickPrefab)));
    // Rejects both a resource of another type and an object that no longer exists. The dial then
    // goes without ticks, and the error is logged.
    if (vantor::As<ke::GameObject>(prefab.Get()) == nullptr || !ke::Object::Exists(prefab.Get()))
    {
        ke::Debug::LogError(vantor::StringNew("DialGauge: the tick prefab is missing or not a game object"));
        return;
    }
    Ref<ke::Transform> parent(Ref<ke::Component>(tickParent)->GetTransform());
    // Read once from the parent and given to each tick, so that the ticks share the layer of the
    // object they hang under.
    const int32_t layer = Ref<ke::GameObject>(parent->GetGameObject())->get_layer();
    for (int32_t i = 0; i <= last; ++i)
    {
        // Below a count of 1 the one tick stands at the start angle (the step would divide by 0).
        const float step = count < 1.0f ? 0.0f : sweepAngle / count * static_cast<float>(i);
        // Steps divide by the untruncated count, unlike in RevCounterGauge: a maximum of 7500
        // gives 7.5, so with a sweep of 180 the steps are 24 degrees and the last tick, number 7,
        // stands at 168, short of the end.
        const float theta = (step + start) * kDegreesToRadians;
        Ref<ke::GameObject> tick(vantor::As<ke::GameObject>(ke::Object::Instantiate(prefab.Get())));
        // A failed copy ends the building; ticks placed so far remain.
        if (tick.Get() == nullptr)
            return;
        Ref<ke::Transform> transform(tick->get_transform());
        // The parent comes before the position, because the position below is local to it.
        transform->set_parent(parent.Get());
        tick->set_layer(layer);
        transform->set_localPosition(ke::Vector3{-0.4f * std::cos(theta), 0.4f * std::sin(theta), 0.0f});
        // Turns each tick on top of the rotation it already has. The step is subtracted because a
        // clockwise turn is a negative roll: with a start of 0 and an offset of -90, the first
        // tick turns by -90 and one at 90 degrees turns by -180.
        transform->Rotate(0.0f, 0.0f, start - step + zeroOffset, ke::Space::Self);
    }
}

// Takes an angle, not a dial value, and applies it at once. With the default offset of -90, angle
// 0 becomes a roll of 90 and angle -180 a roll of -90.
void DialGauge::SetNeedle(float angle)
{
    SetRoll(needle.Get(), angle - zeroOffset);
}

void DialGauge::SetText1(vantor::ManagedString* text)
{
    Ref<vantor::ManagedString> held(text);
    text1->set_text(held.Get());
}

void DialGauge::SetText2(vantor::ManagedString* text)
{
    Ref<vantor::ManagedString> held(text);
    text2->set_text(held.Get());
}

namespace
{
// From here on, forwarders connect the managed methods to the member functions; the trailing
// Method pointer is ignored.
void RevCounterGauge_ctor(RevCounterGauge* self, const Method*)
{
    Ref<RevCounterGauge>(self)->Construct();
}
void RevCounterGauge_Start(RevCounterGauge* self, const Method*)
{
    Ref<RevCounterGauge>(self)->Start();
}
void RevCounterGauge_Setup(RevCounterGauge* self, const Method*)
{
    Ref<RevCounterGauge>(self)->Setup();
}
void RevCounterGauge_SetValue(RevCounterGauge* self, float v, const Method*)
{
    Ref<RevCounterGauge>(self)->SetValue(v);
}
int32_t RevCounterGauge_GetValue(RevCounterGauge* self, const Method*)
{
    return Ref<RevCounterGauge>(self)->GetValue();
}
void RevCounterGauge_SetSpeedText(RevCounterGauge* self, vantor::ManagedString* text, const Method*)
{
    Ref<RevCounterGauge>(self)->SetSpeedText(text);
}
void RevCounterGauge_SetGearText(RevCounterGauge* self, vantor::ManagedString* gear, const Method*)
{
    Ref<RevCounterGauge>(self)->SetGearText(gear);
}
void RevCounterGauge_SetAuxValue(RevCounterGauge* self, float x, const Method*)
{
    Ref<RevCounterGauge>(self)->SetAuxValue(x);
}
void RevCounterGauge_SetAuxVisible(RevCounterGauge* self, bool visible, const Method*)
{
    Ref<RevCounterGauge>(self)->SetAuxVisible(visible);
}
void RevCounterGauge_SetUnits(RevCounterGauge* self, int32_t units, const Method*)
{
    Ref<RevCounterGauge>(self)->SetUnits(units);
}
void DialGauge_ctor(DialGauge* self, const Method*)
{
    Ref<DialGauge>(self)->Construct();
}
void DialGauge_Setup(DialGauge* self, float sweep, float start, float unused, float maxValue, const Method*)
{
    Ref<DialGauge>(self)->Setup(sweep, start, unused, maxValue);
}
void DialGauge_SetNeedle(DialGauge* self, float angle, const Method*)
{
    Ref<DialGauge>(self)->SetNeedle(angle);
}
void DialGauge_ResetNeedle(DialGauge* self, const Method*)
{
    Ref<DialGauge>(self)->ResetNeedle();
}
void DialGauge_SetText1(DialGauge* self, vantor::ManagedString* text, const Method*)
{
    Ref<DialGauge>(self)->SetText1(text);
}
void DialGauge_SetText2(DialGauge* self, vantor::ManagedString* text, const Method*)
{
    Ref<DialGauge>(self)->SetText2(text);
}
// Accepts the call and leaves the gauge as it is.
void DialGauge_Refresh(DialGauge*, const Method*) {}
} // namespace

// Registers the gauge under its managed names. The layout and scale values are public, while the
// eased needleAngle and the last value stay private because SetValue and Setup maintain them.
VANTOR_CLASS_BEGIN(RevCounterGauge, "", "RevCounterGauge", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(dialArc, vantor::kFieldPublic)
VANTOR_FIELD(redZoneArc, vantor::kFieldPublic)
VANTOR_FIELD(gearSprite, vantor::kFieldPublic)
VANTOR_FIELD(digit1, vantor::kFieldPublic)
VANTOR_FIELD(digit2, vantor::kFieldPublic)
VANTOR_FIELD(digit3, vantor::kFieldPublic)
VANTOR_FIELD(unitsSprite, vantor::kFieldPublic)
VANTOR_FIELD(tickParent, vantor::kFieldPublic)
VANTOR_FIELD(tickAtlas, vantor::kFieldPublic)
VANTOR_FIELD(needle, vantor::kFieldPublic)
VANTOR_FIELD(auxGroup, vantor::kFieldPublic)
VANTOR_FIELD(auxNeedle, vantor::kFieldPublic)
VANTOR_FIELD(sweepAngle, vantor::kFieldPublic)
VANTOR_FIELD(startAngle, vantor::kFieldPublic)
VANTOR_FIELD(redLine, vantor::kFieldPublic)
VANTOR_FIELD(maxValue, vantor::kFieldPublic)
VANTOR_FIELD(tickRadius, vantor::kFieldPublic)
VANTOR_FIELD(auxBaseAngle, vantor::kFieldPublic)
VANTOR_FIELD(auxSpan, vantor::kFieldPublic)
VANTOR_FIELD(needleAngle, vantor::kFieldPrivate)
VANTOR_FIELD(value, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(s_CharacterNames, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &RevCounterGauge_ctor)
VANTOR_METHOD("Start", &RevCounterGauge_Start)
VANTOR_METHOD("Setup", &RevCounterGauge_Setup)
VANTOR_METHOD("SetValue", &RevCounterGauge_SetValue)
VANTOR_METHOD("GetValue", &RevCounterGauge_GetValue)
VANTOR_METHOD("SetSpeedText", &RevCounterGauge_SetSpeedText)
VANTOR_METHOD("SetGearText", &RevCounterGauge_SetGearText)
VANTOR_METHOD("SetAuxValue", &RevCounterGauge_SetAuxValue)
VANTOR_METHOD("SetAuxVisible", &RevCounterGauge_SetAuxVisible)
VANTOR_METHOD("SetUnits", &RevCounterGauge_SetUnits)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(DialGauge, "", "DialGauge", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(tickParent, vantor::kFieldPublic)
VANTOR_FIELD(needle, vantor::kFieldPublic)
VANTOR_FIELD(text1, vantor::kFieldPublic)
VANTOR_FIELD(text2, vantor::kFieldPublic)
VANTOR_FIELD(sweepAngle, vantor::kFieldPublic)
VANTOR_FIELD(zeroOffset, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &DialGauge_ctor)
VANTOR_METHOD("Setup", &DialGauge_Setup)
VANTOR_METHOD("SetNeedle", &DialGauge_SetNeedle)
VANTOR_METHOD("ResetNeedle", &DialGauge_ResetNeedle)
VANTOR_METHOD("SetText1", &DialGauge_SetText1)
VANTOR_METHOD("SetText2", &DialGauge_SetText2)
VANTOR_METHOD("Refresh", &DialGauge_Refresh)
VANTOR_CLASS_END()
} // namespace game
