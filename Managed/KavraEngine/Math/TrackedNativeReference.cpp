#include "Managed/KavraEngine/Math/TrackedNativeReference.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
bool TrackedNativeReference::EqualsExact(TrackedNativeReference* x, TrackedNativeReference* y)
{
    if (x == nullptr && y == nullptr)
        return true;
    if (x == nullptr)
        return y->m_Ptr == nullptr;
    if (y == nullptr)
        return x->m_Ptr == nullptr;
    return x->m_Ptr == y->m_Ptr;
}

bool TrackedNativeReference::Equals(vantor::Object* other)
{
    return EqualsExact(this, vantor::As<TrackedNativeReference>(other));
}

namespace
{
bool TrackedNativeReference_Equals(TrackedNativeReference* self, vantor::Object* other, const vantor::Method*)
{
    return vantor::Ref<TrackedNativeReference>(self)->Equals(other);
}
int32_t TrackedNativeReference_GetHashCode(TrackedNativeReference* self, const vantor::Method*)
{
    return vantor::Ref<TrackedNativeReference>(self)->GetHashCode();
}
} // namespace

VANTOR_CLASS_BEGIN(TrackedNativeReference, "KavraEngine", "TrackedNativeReference", vantor::Object,
                   vantor::kTypePublic)
VANTOR_FIELD(m_Ptr, vantor::kFieldPrivate)
VANTOR_VIRTUAL_METHOD("Equals", &TrackedNativeReference_Equals)
VANTOR_VIRTUAL_METHOD("GetHashCode", &TrackedNativeReference_GetHashCode)
VANTOR_CLASS_END()
} // namespace kavraengine
