#include "Managed/KavraEngine/GUI/RectOffset.h"

#include "Managed/KavraEngine/NativeOwner.h"
#include "Runtime/IMGUI/GUIStyle.h"

namespace kavraengine
{
KAVRA_NATIVE_OWNER_CLASS(RectOffset, ::RectOffset, vantor::kTypeSealed)
} // namespace kavraengine
