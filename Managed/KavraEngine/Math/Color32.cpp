#include "Managed/KavraEngine/Math/Color32.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
namespace
{
// NaN fails both tests and would reach the conversion: it gives 0 instead.
uint8_t ChannelByte(float value)
{
    if (!(value >= 0.0f))
        return 0;
    const float clamped = value < 1.0f ? value : 1.0f;
    return static_cast<uint8_t>(clamped * 255.0f);
}

// The lerped value lies between the two bytes for t in [0, 1], so the truncation stays in range.
uint8_t LerpByte(uint8_t x, uint8_t y, float t)
{
    const int32_t difference = static_cast<int32_t>(y) - static_cast<int32_t>(x);
    return static_cast<uint8_t>(static_cast<float>(x) + static_cast<float>(difference) * t);
}
} // namespace

Color32 Color32::FromColor(Color c)
{
    return {ChannelByte(c.r), ChannelByte(c.g), ChannelByte(c.b), ChannelByte(c.a)};
}

Color32 Color32::Lerp(Color32 x, Color32 y, float t)
{
    t = math::ClampFactor(t);
    return {LerpByte(x.r, y.r, t), LerpByte(x.g, y.g, t), LerpByte(x.b, y.b, t), LerpByte(x.a, y.a, t)};
}

vantor::ManagedString* Color32::ToString() const
{
    vantor::Object* values[] = {vantor::Box(r), vantor::Box(g), vantor::Box(b), vantor::Box(a)};
    return math::FormatObjects("RGBA({0}, {1}, {2}, {3})", values, 4);
}

VANTOR_CLASS_BEGIN(Color32, "KavraEngine", "Color32", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed | vantor::kTypeSerializable)
VANTOR_FIELD(r, vantor::kFieldPublic)
VANTOR_FIELD(g, vantor::kFieldPublic)
VANTOR_FIELD(b, vantor::kFieldPublic)
VANTOR_FIELD(a, vantor::kFieldPublic)
VANTOR_VIRTUAL_METHOD("ToString", &math::ValueToString<Color32>)
VANTOR_CLASS_END()
} // namespace kavraengine
