#include "Managed/KavraEngine/Math/Vector4.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
float Vector4::GetComponentByIndex(int32_t index) const
{
    switch (static_cast<uint32_t>(index))
    {
    case 0:
        return x;
    case 1:
        return y;
    case 2:
        return z;
    case 3:
        return w;
    default:
        math::RaiseIndexError("Invalid Vector4 index!");
    }
}

void Vector4::SetComponentByIndex(int32_t index, float value)
{
    switch (static_cast<uint32_t>(index))
    {
    case 0:
        x = value;
        break;
    case 1:
        y = value;
        break;
    case 2:
        z = value;
        break;
    case 3:
        w = value;
        break;
    default:
        math::RaiseIndexError("Invalid Vector4 index!");
    }
}

bool Vector4::Equals(vantor::Object* other) const
{
    if (other == nullptr || other->klass != vantor::ClassOf<Vector4>())
        return false;
    return EqualsValue(vantor::UnboxAs<Vector4>(other));
}

vantor::ManagedString* Vector4::ToString() const
{
    const float values[] = {x, y, z, w};
    return math::FormatFloats(math::kFourComponentText, values, 4);
}

namespace
{
bool Vector4_Equals(Vector4* self, vantor::Object* other, const vantor::Method*)
{
    return self->Equals(other);
}
int32_t Vector4_GetHashCode(Vector4* self, const vantor::Method*)
{
    return self->GetHashCode();
}
vantor::ManagedString* Vector4_ToString(Vector4* self, const vantor::Method*)
{
    return self->ToString();
}
} // namespace

VANTOR_CLASS_BEGIN(Vector4, "KavraEngine", "Vector4", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed | vantor::kTypeSerializable)
VANTOR_FIELD(x, vantor::kFieldPublic)
VANTOR_FIELD(y, vantor::kFieldPublic)
VANTOR_FIELD(z, vantor::kFieldPublic)
VANTOR_FIELD(w, vantor::kFieldPublic)
VANTOR_VIRTUAL_METHOD("Equals", &Vector4_Equals)
VANTOR_VIRTUAL_METHOD("GetHashCode", &Vector4_GetHashCode)
VANTOR_VIRTUAL_METHOD("ToString", &Vector4_ToString)
VANTOR_CLASS_END()
} // namespace kavraengine
