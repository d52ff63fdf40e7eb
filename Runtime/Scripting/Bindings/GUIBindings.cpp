// The callbacks of KavraEngine.GUI, GUILayoutUtility and GUIClip: the GUI state's colours and flags, the
// two natively drawn controls (label and button, the style given by its native pointer), the GUI
// materials, windows (declared for the pass, read and moved by the layout), and the clip stack with the GUI
// matrix, each acting on the current event; and the GUI's texture draw of KavraEngine.Graphics.

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/IMGUI/GUITextureDrawing.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/Bindings/GUIStyleBindings.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
// The pointer is cast and dereferenced with no null or type check, so it must be the address of a
// live native GUIStyle. The reference only borrows the style; nothing here copies or frees it.
const GUIStyle& StyleOfPointer(void* style)
{
    return *static_cast<const GUIStyle*>(style);
}
} // namespace

// Structs cross the managed boundary by pointer: the getter fills the caller's storage and the
// setters below copy out of it, so no pointer is kept after the call.
void GUI_INTERNAL_get_color(ColorRGBAf* value)
{
    *value = GUIBindingState().color;
}

void GUI_INTERNAL_set_color(const ColorRGBAf* value)
{
    GUIBindingState().color = *value;
}

void GUI_INTERNAL_set_backgroundColor(const ColorRGBAf* value)
{
    GUIBindingState().backgroundColor = *value;
}

void GUI_set_changed(int32_t value)
{
    // Stored as exactly 0 or 1, so a managed value of 2 or -1 reads back as 1.
    GUIBindingState().changed = value != 0 ? 1 : 0;
}

uint32_t GUI_get_enabled()
{
    return GUIBindingState().enabled != 0 ? 1u : 0u;
}

void GUI_Internal_SetTooltip(ScriptingStringPtr)
{
}

void GUI_set_depth(int32_t value)
{
    GUIBindingState().depth = value;
}

void GUI_INTERNAL_CALL_DoLabel(const Rectf* position, ScriptingObjectPtr content, void* style)
{
    GUIState& state = GUIBindingState();
    DoLabel(state, *position, GUIContentFromManaged(content), StyleOfPointer(style));
}

ScriptingObjectPtr GUI_get_blendMaterial()
{
    // What scripts see as the blend material is the core's clip material, handed out as its
    // managed wrapper.
    return ScriptingWrapperForObject(GetGUIClipMaterial());
}

ScriptingObjectPtr GUI_get_blitMaterial()
{
    return ScriptingWrapperForObject(GetGUIBlitMaterial());
}

uint32_t GUI_INTERNAL_CALL_DoButton(const Rectf* position, ScriptingObjectPtr content, void* style)
{
    GUIState& state = GUIBindingState();
    // The core's bool is widened to a full 32-bit 1 or 0, the return type this callback declares.
    return DoButton(state, *position, GUIContentFromManaged(content), StyleOfPointer(style)) ? 1u : 0u;
}

Rectf GUI_INTERNAL_CALL_DoWindow(int32_t id, const Rectf* clientRect, ScriptingObjectPtr function,
                                 ScriptingObjectPtr title, ScriptingObjectPtr style, ScriptingObjectPtr skin,
                                 int32_t forceRect)
{
    GUIState& state = GUIBindingState();
    // Only the title is converted here. Style and skin go on as managed objects, unlike the
    // label's and button's native style pointer, and the callback function is also passed through
    // unconverted. The last argument is always false from this entry.
    return DoWindow(state, id, *clientRect, function, GUIContentFromManaged(title), style, skin, forceRect != 0,
                    false);
}

Rectf GUILayoutUtility_Internal_GetWindowRect(int32_t id)
{
    // The id is the key a window was declared with in DoWindow; reading and moving go through the
    // same GUI state.
    return GetWindowRect(GUIBindingState(), id);
}

void GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(int32_t id, const Rectf* rect)
{
    MoveWindow(GUIBindingState(), id, *rect);
}

void GUIClip_INTERNAL_CALL_Push(const Rectf* screenRect, const Vector2f* scrollOffset, const Vector2f* renderOffset,
                                int32_t resetOffset)
{
    GUIState& state = GUIBindingState();
    // Each push adds a level to the clip stack that a later GUIClip_Pop takes off, so calls must
    // pair up in nested order.
    state.clip.Push(state.GetCurrentEvent(), *screenRect, *scrollOffset, *renderOffset, resetOffset != 0);
}

void GUIClip_Pop()
{
    GUIState& state = GUIBindingState();
    state.clip.Pop(state.GetCurrentEvent());
}

void GUIClip_INTERNAL_CALL_SetMatrix(const Matrix4x4f* matrix)
{
    GUIState& state = GUIBindingState();
    state.clip.SetMatrix(state.GetCurrentEvent(), *matrix);
}

// KavraEngine.InternalDrawTextureArguments as the managed side lays it out.
struct InternalDrawTextureArguments
{
    Rectf screenRect;
    ScriptingObjectPtr texture;
    Rectf sourceRect;
    // The four borders are equal-sized integers, so the assertion below cannot notice two of them
    // being swapped; their order has to be kept by hand.
    int32_t leftBorder;
    int32_t rightBorder;
    int32_t topBorder;
    int32_t bottomBorder;
    ColorRGBA32 color;
    ScriptingObjectPtr material;
};
// The numbers assume 8-byte pointers: the rectangle fills 0 to 15, the texture 16 to 23, the
// source rectangle 24 to 39, the borders 40 to 55. The colour starts at 56, and the material,
// needing 8-byte alignment, at 64. With 4-byte pointers sourceRect would land at 20 and the build
// would stop.
static_assert(offsetof(InternalDrawTextureArguments, texture) == 16 &&
                  offsetof(InternalDrawTextureArguments, sourceRect) == 24 &&
                  offsetof(InternalDrawTextureArguments, color) == 56 &&
                  offsetof(InternalDrawTextureArguments, material) == 64 && sizeof(InternalDrawTextureArguments) == 72,
              "the record as the managed side lays it out");

// A texture that is missing gives the core's error and draws nothing.
void Graphics_DrawTexture(const InternalDrawTextureArguments* arguments)
{
    // Texture and material are unwrapped to native objects here, while the rectangles, borders and
    // colour are passed exactly as the managed record holds them.
    DrawGUITexture(arguments->screenRect, WrapperToNativeObject<Texture>(arguments->texture), arguments->sourceRect,
                   arguments->leftBorder, arguments->rightBorder, arguments->topBorder, arguments->bottomBorder,
                   arguments->color, WrapperToNativeObject<Kavra::Material>(arguments->material));
}

// The list is expanded after the callbacks so that its entries can refer to them, and the macro is
// undefined afterwards so another list can give it a new meaning.
#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/GUIBindings.def"
#undef KAVRA_BINDING
