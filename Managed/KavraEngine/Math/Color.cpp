#include "Managed/KavraEngine/Math/Color.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
bool Color::Equals(vantor::Object* other) const
{
    if (other == nullptr || other->klass != vantor::ClassOf<Color>())
        return false;
    return ToVector4(*this).EqualsValue(ToVector4(vantor::UnboxAs<Color>(other)));
}

vantor::ManagedString* Color::ToString() const
{
    const float values[] = {r, g, b, a};
    return math::FormatFloats("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", values, 4);
}

namespace
{
bool Color_Equals(Color* self, vantor::Object* other, const vantor::Method*)
{
    return self->Equals(other);
}
int32_t Color_GetHashCode(Color* self, const vantor::Method*)
{
    return self->GetHashCode();
}
vantor::ManagedString* Color_ToString(Color* self, const vantor::Method*)
{
    return self->ToString();
}
} // namespace

VANTOR_CLASS_BEGIN(Color, "KavraEngine", "Color", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed | vantor::kTypeSerializable)
VANTOR_FIELD(r, vantor::kFieldPublic)
VANTOR_FIELD(g, vantor::kFieldPublic)
VANTOR_FIELD(b, vantor::kFieldPublic)
VANTOR_FIELD(a, vantor::kFieldPublic)
VANTOR_VIRTUAL_METHOD("Equals", &Color_Equals)
VANTOR_VIRTUAL_METHOD("GetHashCode", &Color_GetHashCode)
VANTOR_VIRTUAL_METHOD("ToString", &Color_ToString)
VANTOR_CLASS_END()
} // namespace kavraengine
