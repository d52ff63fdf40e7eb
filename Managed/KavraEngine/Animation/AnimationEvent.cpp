#include "Managed/KavraEngine/Animation/AnimationEvent.h"

namespace kavraengine
{
VANTOR_CLASS_BEGIN(AnimationEvent, "KavraEngine", "AnimationEvent", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_Ptr, vantor::kFieldPrivate)
VANTOR_FIELD(m_OwnsNative, vantor::kFieldPrivate)
VANTOR_CLASS_END()
} // namespace kavraengine
