#include "Managed/KavraEngine/Animation/AnimationState.h"

namespace kavraengine
{
VANTOR_CLASS_BEGIN(AnimationState, "KavraEngine", "AnimationState", TrackedNativeReference,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
} // namespace kavraengine
