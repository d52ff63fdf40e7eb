#include "Managed/KavraEngine/Math/AnimationCurve.h"

#include "Managed/KavraEngine/NativeOwner.h"
#include "Runtime/Foundation/Curves/AnimationCurve.h"

namespace kavraengine
{
KAVRA_NATIVE_OWNER_CLASS(AnimationCurve, ::AnimationCurve, vantor::kTypeSealed)
} // namespace kavraengine
