#include "Managed/KavraEngine/Animation/Animation.h"

namespace kavraengine
{
VANTOR_CLASS_BEGIN(Animation, "KavraEngine", "Animation", Behaviour,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(AnimationClip, "KavraEngine", "AnimationClip", Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
} // namespace kavraengine
