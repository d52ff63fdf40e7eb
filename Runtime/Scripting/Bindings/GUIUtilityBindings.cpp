// The callbacks of KavraEngine.GUIUtility: control IDs, the hot control, the GUI callback depth, the
// mouse-used flag, the default skin, and the process-wide copy buffer as UTF-8 text (a null string stores
// the empty text).

#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Utilities/SystemCopyBuffer.h"
#include "Runtime/IMGUI/GUIControlIDs.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/Bindings/GUIStyleBindings.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"

ScriptingStringPtr GUIUtility_get_systemCopyBuffer()
{
    const EngineString text = GetSystemCopyBuffer();
    return ScriptingStringNewWithLength(text.c_str(), text.size());
}

void GUIUtility_set_systemCopyBuffer(ScriptingStringPtr value)
{
    ScriptStringArg text(value);
    SetSystemCopyBuffer(text.AsUtf8().c_str());
}

int32_t GUIUtility_GetControlID(int32_t hint, int32_t focusType)
{
    return GUIBindingState().GetControlID(hint, focusType);
}

int32_t GUIUtility_INTERNAL_CALL_Internal_GetNextControlID2(int32_t hint, int32_t focusType, const Rectf* rect)
{
    return GUIBindingState().GetControlID(hint, focusType, *rect);
}

int32_t GUIUtility_Internal_GetHotControl()
{
    return GUIBindingState().shared->hotControl;
}

void GUIUtility_Internal_SetHotControl(int32_t id)
{
    GUIBindingState().shared->hotControl = id;
}

// The skin kind is not used: there is one built-in skin.
ScriptingObjectPtr GUIUtility_Internal_GetDefaultSkin(int32_t)
{
    return GetDefaultGUISkin();
}

void GUIUtility_Internal_ExitGUI()
{
}

int32_t GUIUtility_Internal_GetGUIDepth()
{
    return GUIBindingState().onGUIDepth;
}

uint32_t GUIUtility_get_mouseUsed()
{
    return GUIBindingState().mouseUsed != 0 ? 1u : 0u;
}

void GUIUtility_set_mouseUsed(int32_t value)
{
    GUIBindingState().mouseUsed = value != 0 ? 1 : 0;
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/GUIUtilityBindings.def"
#undef KAVRA_BINDING
