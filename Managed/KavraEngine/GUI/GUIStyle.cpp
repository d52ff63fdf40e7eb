#include "Managed/KavraEngine/GUI/GUIStyle.h"

#include "Managed/KavraEngine/NativeOwner.h"
#include "Runtime/IMGUI/GUIStyle.h"

namespace kavraengine
{
KAVRA_NATIVE_OWNER_CLASS(GUIStyle, ::GUIStyle, 0)
} // namespace kavraengine
