#include "Managed/KavraEngine/Math/Gradient.h"

#include "Managed/KavraEngine/NativeOwner.h"
#include "Runtime/Foundation/Curves/Gradient.h"

namespace kavraengine
{
KAVRA_NATIVE_OWNER_CLASS(Gradient, ::Gradient, vantor::kTypeSealed)
} // namespace kavraengine
