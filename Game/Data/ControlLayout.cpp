/*
 * Keeps the place and size of the on-screen controls for three control sets in one JSON document,
 * with defaults worked out from the measured area. Each getter and setter is tied to one row of a
 * set's table, which names the set key, the control key and the function for the default. A read
 * looks up x, y, width and height one by one under root, set and control, and takes the default
 * for each that is missing; a store writes all four. Measure must have run before the defaults
 * mean anything, since they are computed from its statics on each read.
 */
#include "Game/Data/ControlLayout.h"

#include <cmath>

#include "Game/App/Json/JsonNode.h"
#include "Game/App/Tween/Easing.h"
#include "Game/Data/ProfileValues.h"
#include "Game/GameTexts.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
namespace pv = profilevalues;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

// Written by Measure and Clear, read by the default functions. All are zero until the first
// Measure.
int32_t ControlLayoutDefaults::AreaWidth;
int32_t ControlLayoutDefaults::AreaHeight;
int32_t ControlLayoutDefaults::HalfWidth;
int32_t ControlLayoutDefaults::HalfHeight;
int32_t ControlLayoutDefaults::Width5Pct;
int32_t ControlLayoutDefaults::Width10Pct;
int32_t ControlLayoutDefaults::Width20Pct;
int32_t ControlLayoutDefaults::Width25Pct;
int32_t ControlLayoutDefaults::Width30Pct;
int32_t ControlLayoutDefaults::Width40Pct;
// The document that reads, stores and resets work on. When it is null, a read or a store puts a
// blank one here, while a reset leaves it null.
Ref<JsonNode> ControlLayout::Node;

namespace
{
using D = ControlLayoutDefaults;

// Rounds to the nearest whole number, in the default rounding mode with halves going to the even
// one: 1125 x 0.5 = 562.5 gives 562, and 1127 x 0.5 = 563.5 gives 564.
int32_t Rounded(int32_t size, float factor)
{
    const float product = float(size) * factor;
    return int32_t(std::nearbyint(product));
}

// The defaults, in single precision left to right; the gear buttons' x values are integer differences.
float F(int32_t value)
{
    return float(value);
}
// The y of a 110 high button whose upper edge lies at 0.3 of the area height, lowered by the
// argument; 55 is half the button. For a height of 1080: 324 - 55 = 269.
float Upper(float above)
{
    return 0.3f * F(D::AreaHeight) - 55.0f - above;
}
// The defaults treat x and y as the rectangle's centre, measured from the middle of the area;
// width and height travel in z and w, where Read picks them up.
ke::Vector4 V(float x, float y, float width, float height)
{
    return ke::Vector4{x, y, width, height};
}
// A square with a side of 20 % of the area width, resting on the edge at -HalfHeight. For 1920 x
// 1080 the side is 384 and y is -540 + 192 = -348.
ke::Vector4 CornerSquare(float x)
{
    const float side = F(D::Width20Pct);
    return V(x, -F(D::HalfHeight) + 0.5f * side, side, side);
}
// Flush with the right edge: at width 1920 it is 576 wide and centred on 960 - 288 = 672, so it
// spans 384 to 960.
ke::Vector4 DefaultA1()
{
    return V(F(D::HalfWidth) - 0.5f * F(D::Width30Pct), -60.0f, F(D::Width30Pct), 280.0f);
}
// The mirror image of DefaultA1, centred on -672 at width 1920.
ke::Vector4 DefaultA2()
{
    return V(-F(D::HalfWidth) + 0.5f * F(D::Width30Pct), -60.0f, F(D::Width30Pct), 280.0f);
}
// Touches the left edge, as 100 is half its width, and has its upper edge at 0.3 of the area
// height, as 60 is half its height.
ke::Vector4 DefaultA3()
{
    return V(-F(D::HalfWidth) + 100.0f, 0.3f * F(D::AreaHeight) - 60.0f, 200.0f, 120.0f);
}
// Centred on the inner edge of DefaultA1, at 960 - 576 = 384 for width 1920. The subtraction is
// done in integers before the conversion.
ke::Vector4 DefaultA4()
{
    return V(F(D::HalfWidth - D::Width30Pct), Upper(0.0f), 110.0f, 110.0f);
}
// The same button mirrored to the left side, at -384 for width 1920.
ke::Vector4 DefaultA5()
{
    return V(F(D::Width30Pct - D::HalfWidth), Upper(0.0f), 110.0f, 110.0f);
}
// Half the area wide, starting 5 % of the width in from the left edge. At width 1920: x = 96 - 960
// + 480 = -384, so it spans -864 to 96; its lower edge is on the area's.
ke::Vector4 DefaultB0()
{
    return V(F(D::Width5Pct) - F(D::HalfWidth) + 0.5f * F(D::HalfWidth), -F(D::HalfHeight) + 90.0f,
             F(D::HalfWidth), 180.0f);
}
// The square in the right corner, at x = 768 for width 1920; sets B and C share it.
ke::Vector4 DefaultAccelerator()
{
    return CornerSquare(F(D::HalfWidth) - 0.5f * F(D::Width20Pct));
}
// One side further left than the accelerator, so the two squares touch: at width 1920 it is
// centred on 384 and spans 192 to 576.
ke::Vector4 DefaultBrake()
{
    return CornerSquare(F(D::HalfWidth) - 0.5f * F(D::Width20Pct) - F(D::Width20Pct));
}
// Flush with the right edge and halfway up the area.
ke::Vector4 DefaultB3()
{
    return V(F(D::HalfWidth) - 100.0f, 0.0f, 200.0f, 120.0f);
}
ke::Vector4 DefaultGear1()
{
    return V(F(D::HalfWidth - D::Width30Pct), Upper(0.0f), 110.0f, 110.0f);
}
// One button height below DefaultGear1, so the two touch: for a height of 1080, y is 159 against
// 269.
ke::Vector4 DefaultGear2()
{
    // 0.3 x AreaHeight - 55 - 110: one product and two additions.
    return V(F(D::HalfWidth - D::Width30Pct), 0.3f * F(D::AreaHeight) - 55.0f - 110.0f, 110.0f, 110.0f);
}
// The left corner's square, the mirror image of DefaultAccelerator.
ke::Vector4 DefaultC6()
{
    return CornerSquare(-F(D::HalfWidth) + 0.5f * F(D::Width20Pct));
}
// Directly to the right of DefaultC6: at width 1920, x = 384 - 960 + 192 = -384.
ke::Vector4 DefaultC7()
{
    return CornerSquare(F(D::Width20Pct) - F(D::HalfWidth) + 0.5f * F(D::Width20Pct));
}
// As wide as the accelerator square and in the same column, but centred halfway up the area.
ke::Vector4 DefaultC3()
{
    return V(F(D::HalfWidth) - 0.5f * F(D::Width20Pct), 0.0f, F(D::Width20Pct), 120.0f);
}

// The default is a function, not a value, because it depends on the latest Measure while the
// tables are constant.
struct Control
{
    const char* setKey;
    const char* controlKey;
    ke::Vector4 (*defaults)();
};

// The controls of each set in the set's order.
constexpr Control kSetA[] = {
    {texts::kLayoutSetAKey, texts::kLayoutAcceleratorKey, &DefaultA1},
    {texts::kLayoutSetAKey, texts::kLayoutBrakeKey, &DefaultA2},
    {texts::kLayoutSetAKey, texts::kLayoutHandbrakeKey, &DefaultA3},
    {texts::kLayoutSetAKey, texts::kLayoutGearButton1Key, &DefaultA4},
    {texts::kLayoutSetAKey, texts::kLayoutGearButton2Key, &DefaultA5},
};
// The first row uses the set's key as its control key too, so its values lie under root, set key,
// set key.
constexpr Control kSetB[] = {
    {texts::kLayoutSetBKey, texts::kLayoutSetBKey, &DefaultB0},
    {texts::kLayoutSetBKey, texts::kLayoutAcceleratorKey, &DefaultAccelerator},
    {texts::kLayoutSetBKey, texts::kLayoutBrakeKey, &DefaultBrake},
    {texts::kLayoutSetBKey, texts::kLayoutHandbrakeKey, &DefaultB3},
    {texts::kLayoutSetBKey, texts::kLayoutGearButton1Key, &DefaultGear1},
    {texts::kLayoutSetBKey, texts::kLayoutGearButton2Key, &DefaultGear2},
};
// Row order differs from the numbers in the accessor names: controls 6 and 7 come first, then 1 to
// 5. Moving a row means changing the index in its getter and its setter.
constexpr Control kSetC[] = {
    {texts::kLayoutSetCKey, texts::kLayoutSteerLeftKey, &DefaultC6},
    {texts::kLayoutSetCKey, texts::kLayoutSteerRightKey, &DefaultC7},
    {texts::kLayoutSetCKey, texts::kLayoutAcceleratorKey, &DefaultAccelerator},
    {texts::kLayoutSetCKey, texts::kLayoutBrakeKey, &DefaultBrake},
    {texts::kLayoutSetCKey, texts::kLayoutHandbrakeKey, &DefaultC3},
    {texts::kLayoutSetCKey, texts::kLayoutGearButton1Key, &DefaultGear1},
    {texts::kLayoutSetCKey, texts::kLayoutGearButton2Key, &DefaultGear2},
};

ManagedString* Text(const char* utf8)
{
    return vantor::StringNew(utf8);
}

// Lets a read or store work when no document has been assigned; one that is there is kept.
void EnsureNode()
{
    if (JsonNode::Equals(ControlLayout::Node.Get(), nullptr))
        ControlLayout::Node = pv::BlankDocument();
}

// The value node of the control; null when it (or anything on its path) is missing or not an object.
JsonNode* ValueNode(const char* setKey, const char* controlKey, const char* valueKey)
{
    return pv::FindAt(ControlLayout::Node.Get(),
                      {Text(texts::kLayoutRootKey), Text(setKey), Text(controlKey), Text(valueKey)});
}

// The fallback stands in only for a missing node. A node that is there never yields the default,
// whatever it holds.
float ReadPosition(const Control& c, const char* valueKey, float fallback)
{
    JsonNode* node = ValueNode(c.setKey, c.controlKey, valueKey);
    if (node == nullptr)
        return fallback;
    float value = 0.0f;
    pv::TryReadFloat(node, value);
    return value;
}

// Read as a whole number, unlike a position, so a stored size comes back without a fraction; a
// default is returned unchanged and may have one.
float ReadSize(const Control& c, const char* valueKey, float fallback)
{
    JsonNode* node = ValueNode(c.setKey, c.controlKey, valueKey);
    if (node == nullptr)
        return fallback;
    int32_t value = 0;
    pv::TryReadInt(node, value);
    return float(value);
}

// Each of the four values falls back on its own: a control with only x stored keeps that x and
// takes y, width and height from the default.
ke::Vector4 Read(const Control& c)
{
    EnsureNode();
    const ke::Vector4 d = c.defaults();
    return V(ReadPosition(c, texts::kLayoutPosXKey, d.x), ReadPosition(c, texts::kLayoutPosYKey, d.y),
             ReadSize(c, texts::kLayoutWidthKey, d.z), ReadSize(c, texts::kLayoutHeightKey, d.w));
}

void Store(const Control& c, float x, float y, float width, float height)
{
    ControlLayout::StoreControl(Text(c.setKey), Text(c.controlKey), x, y, width, height);
}

template <size_t N> void ResetSet(const Control (&set)[N])
{
    // Without a document nothing is stored and the defaults already apply, so no blank one is
    // made.
    if (JsonNode::Equals(ControlLayout::Node.Get(), nullptr))
        return;
    // Puts a text node where the control's object was. The value look-ups then find no object on
    // their path and return null, which brings the defaults back.
    for (const Control& c : set)
        pv::StoreAt(ControlLayout::Node, {Text(texts::kLayoutRootKey), Text(c.setKey), Text(c.controlKey)},
                    JsonNode::FromString(vantor::StringEmpty()));
}

} // namespace

// Each share is rounded from the full width on its own, so shares need not add up: width 1334
// gives 67 for 5 % but 133 for 10 %. A new measure moves defaults at the next read and leaves
// stored values as they are.
void ControlLayoutDefaults::Measure(int32_t width, int32_t height)
{
    AreaWidth = width;
    AreaHeight = height;
    Width5Pct = Rounded(width, 0.05f);
    Width10Pct = Rounded(width, 0.1f);
    Width20Pct = Rounded(width, 0.2f);
    Width25Pct = Rounded(width, 0.25f);
    Width30Pct = Rounded(width, 0.3f);
    Width40Pct = Rounded(width, 0.4f);
    HalfWidth = Rounded(width, 0.5f);
    HalfHeight = Rounded(height, 0.5f);
}

// Returns to the state before the first Measure; the layout document is not touched.
void ControlLayoutDefaults::Clear()
{
    AreaWidth = AreaHeight = HalfWidth = HalfHeight = 0;
    Width5Pct = Width10Pct = Width20Pct = Width25Pct = Width30Pct = Width40Pct = 0;
}

// clang-format off
ke::Vector4 ControlLayout::GetSetAControl1() { return Read(kSetA[0]); }
ke::Vector4 ControlLayout::GetSetAControl2() { return Read(kSetA[1]); }
ke::Vector4 ControlLayout::GetSetAControl3() { return Read(kSetA[2]); }
ke::Vector4 ControlLayout::GetSetAControl4() { return Read(kSetA[3]); }
ke::Vector4 ControlLayout::GetSetAControl5() { return Read(kSetA[4]); }
// Set B counts from 0, so here the number in the name is the row; in set A it is the row plus one.
ke::Vector4 ControlLayout::GetSetBControl0() { return Read(kSetB[0]); }
ke::Vector4 ControlLayout::GetSetBControl1() { return Read(kSetB[1]); }
ke::Vector4 ControlLayout::GetSetBControl2() { return Read(kSetB[2]); }
ke::Vector4 ControlLayout::GetSetBControl3() { return Read(kSetB[3]); }
ke::Vector4 ControlLayout::GetSetBControl4() { return Read(kSetB[4]); }
ke::Vector4 ControlLayout::GetSetBControl5() { return Read(kSetB[5]); }
// In set C, controls 6 and 7 are rows 0 and 1, and controls 1 to 5 follow as rows 2 to 6.
ke::Vector4 ControlLayout::GetSetCControl6() { return Read(kSetC[0]); }
ke::Vector4 ControlLayout::GetSetCControl7() { return Read(kSetC[1]); }
ke::Vector4 ControlLayout::GetSetCControl1() { return Read(kSetC[2]); }
ke::Vector4 ControlLayout::GetSetCControl2() { return Read(kSetC[3]); }
ke::Vector4 ControlLayout::GetSetCControl3() { return Read(kSetC[4]); }
ke::Vector4 ControlLayout::GetSetCControl4() { return Read(kSetC[5]); }
ke::Vector4 ControlLayout::GetSetCControl5() { return Read(kSetC[6]); }

// Each setter uses the same row as the getter of the same name; with different rows, a stored
// place would turn up on another control.
void ControlLayout::SetSetAControl1(float x, float y, float w, float h) { Store(kSetA[0], x, y, w, h); }
void ControlLayout::SetSetAControl2(float x, float y, float w, float h) { Store(kSetA[1], x, y, w, h); }
void ControlLayout::SetSetAControl3(float x, float y, float w, float h) { Store(kSetA[2], x, y, w, h); }
void ControlLayout::SetSetAControl4(float x, float y, float w, float h) { Store(kSetA[3], x, y, w, h); }
void ControlLayout::SetSetAControl5(float x, float y, float w, float h) { Store(kSetA[4], x, y, w, h); }
void ControlLayout::SetSetBControl0(float x, float y, float w, float h) { Store(kSetB[0], x, y, w, h); }
void ControlLayout::SetSetBControl1(float x, float y, float w, float h) { Store(kSetB[1], x, y, w, h); }
void ControlLayout::SetSetBControl2(float x, float y, float w, float h) { Store(kSetB[2], x, y, w, h); }
void ControlLayout::SetSetBControl3(float x, float y, float w, float h) { Store(kSetB[3], x, y, w, h); }
void ControlLayout::SetSetBControl4(float x, float y, float w, float h) { Store(kSetB[4], x, y, w, h); }
void ControlLayout::SetSetBControl5(float x, float y, float w, float h) { Store(kSetB[5], x, y, w, h); }
void ControlLayout::SetSetCControl6(float x, float y, float w, float h) { Store(kSetC[0], x, y, w, h); }
void ControlLayout::SetSetCControl7(float x, float y, float w, float h) { Store(kSetC[1], x, y, w, h); }
void ControlLayout::SetSetCControl1(float x, float y, float w, float h) { Store(kSetC[2], x, y, w, h); }
void ControlLayout::SetSetCControl2(float x, float y, float w, float h) { Store(kSetC[3], x, y, w, h); }
void ControlLayout::SetSetCControl3(float x, float y, float w, float h) { Store(kSetC[4], x, y, w, h); }
void ControlLayout::SetSetCControl4(float x, float y, float w, float h) { Store(kSetC[5], x, y, w, h); }
void ControlLayout::SetSetCControl5(float x, float y, float w, float h) { Store(kSetC[6], x, y, w, h); }
// clang-format on

void ControlLayout::StoreControl(ManagedString* setKey, ManagedString* controlKey, float x, float y,
                                 float width, float height)
{
    // StoreAt works on Node, so the document has to exist first. The keys are taken as given and
    // not checked against the tables.
    EnsureNode();
    const float values[] = {x, y, width, height};
    // Parallel to the values above: the index pairs each number with its key, so both lists must
    // keep the same order.
    const char* valueKeys[] = {texts::kLayoutPosXKey, texts::kLayoutPosYKey, texts::kLayoutWidthKey,
                               texts::kLayoutHeightKey};
    for (int32_t i = 0; i < 4; ++i)
        pv::StoreAt(Node, {Text(texts::kLayoutRootKey), setKey, controlKey, Text(valueKeys[i])},
                    pv::FloatText(values[i]));
}

void ControlLayout::ResetSetA()
{
    ResetSet(kSetA);
}

void ControlLayout::ResetSetB()
{
    ResetSet(kSetB);
}

// Controls that share a key with another set, such as the accelerator, lie under their own set's
// key, so the other sets keep their stored places.
void ControlLayout::ResetSetC()
{
    ResetSet(kSetC);
}

using vantor::kFieldPublic;
using vantor::kTypePublic;

// Abstract and sealed together are how the runtime marks a static class, one that is never
// instantiated; accordingly no ".ctor" is registered for either class.
VANTOR_CLASS_BEGIN(ControlLayoutDefaults, "", "ControlLayoutDefaults", vantor::Object,
                   kTypePublic | vantor::kTypeAbstract | vantor::kTypeSealed)
VANTOR_STATIC_FIELD(AreaWidth, kFieldPublic)
VANTOR_STATIC_FIELD(AreaHeight, kFieldPublic)
VANTOR_STATIC_FIELD(HalfWidth, kFieldPublic)
VANTOR_STATIC_FIELD(HalfHeight, kFieldPublic)
VANTOR_STATIC_FIELD(Width5Pct, kFieldPublic)
VANTOR_STATIC_FIELD(Width10Pct, kFieldPublic)
VANTOR_STATIC_FIELD(Width20Pct, kFieldPublic)
VANTOR_STATIC_FIELD(Width25Pct, kFieldPublic)
VANTOR_STATIC_FIELD(Width30Pct, kFieldPublic)
VANTOR_STATIC_FIELD(Width40Pct, kFieldPublic)
VANTOR_STATIC_METHOD("Measure", &StaticEntry<&D::Measure>::Call)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ControlLayout, "", "ControlLayout", vantor::Object,
                   kTypePublic | vantor::kTypeAbstract | vantor::kTypeSealed)
VANTOR_STATIC_FIELD(Node, kFieldPublic)
VANTOR_STATIC_METHOD("StoreControl", &StaticEntry<&ControlLayout::StoreControl>::Call)
VANTOR_STATIC_METHOD("ResetSetA", &StaticEntry<&ControlLayout::ResetSetA>::Call)
VANTOR_STATIC_METHOD("ResetSetB", &StaticEntry<&ControlLayout::ResetSetB>::Call)
VANTOR_STATIC_METHOD("ResetSetC", &StaticEntry<&ControlLayout::ResetSetC>::Call)
VANTOR_CLASS_END()
} // namespace game
