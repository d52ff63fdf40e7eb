// The callbacks of KavraEngine.GUIStyleState, RectOffset and GUIStyle. Each managed object holds its native
// record in its first field: a 20-byte state, a 16-byte offset, or the GUI core's style; the wrappers a
// style hands out point straight into the style's record. A null receiver, or one without its record,
// raises System.NullReferenceException "GetRef"; the forms taking the style's pointer (System.IntPtr)
// check nothing. The work is the GUI core's (GUIStyleScripting and the style's drawing and measuring);
// contents pass through the core's one temporary native content, valid for the call only. The styles the
// bindings make are also listed natively, so that a style only a managed static holds (the shared empty,
// error and space styles live for the process) stays reachable for native leak checks, which do not see
// the managed heap.

#include "Runtime/Scripting/Bindings/GUIStyleBindings.h"

#include <cstddef>
#include <cstdint>
#include <unordered_set>

#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Text/Font.h"

namespace
{
constexpr MemoryLabel kStyleLabel = kMemScriptingNativeRuntime;

template <class Native> Native*& NativeSlot(ScriptingObjectPtr self)
{
    return *reinterpret_cast<Native**>(reinterpret_cast<char*>(self) + sizeof(vantor::ManagedObjectHeader));
}

template <class Native> Native& NativeOf(ScriptingObjectPtr self)
{
    Native* native = self != nullptr ? NativeSlot<Native>(self) : nullptr;
    if (native == nullptr)
        RaiseNullReferenceException("GetRef");
    return *native;
}

// The record taken out of the receiver (null for a null receiver or none).
template <class Native> Native* TakeNative(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return nullptr;
    Native* native = NativeSlot<Native>(self);
    NativeSlot<Native>(self) = nullptr;
    return native;
}

// KavraEngine.GUIContent as the bindings read it: text, image and tooltip after the header.
struct ManagedGUIContentFields
{
    vantor::ManagedString* text;
    ScriptingObjectPtr image;
    vantor::ManagedString* tooltip;
};

// The content in the core's temporary record (a null content gives the core's warning and an empty one).
GUIContent& TempContent(ScriptingObjectPtr content)
{
    if (content == nullptr)
        return GetTempGUIContent(nullptr);
    const auto& fields = *reinterpret_cast<const ManagedGUIContentFields*>(
        reinterpret_cast<const char*>(content) + sizeof(vantor::ManagedObjectHeader));
    ManagedGUIContentView view;
    view.text = fields.text;
    view.tooltip = fields.tooltip;
    view.imageInstanceID = fields.image != nullptr ? ScriptingObjectGetInstanceID(fields.image) : 0;
    return GetTempGUIContent(&view);
}

// Main thread only, as the bindings.
std::unordered_set<GUIStyle*>& OwnedStyles()
{
    static auto* s_Styles = new std::unordered_set<GUIStyle*>();
    return *s_Styles;
}

// The GUI state, made when no GUI has started yet.
GUIState& State()
{
    CreateGUIState();
    return GetGUIState();
}

const GUIStyle& StyleAt(void* pointer)
{
    return *static_cast<const GUIStyle*>(pointer);
}
} // namespace

const GUIStyle* NativeStyleOfManagedStyle(ScriptingObjectPtr style)
{
    return style != nullptr ? NativeSlot<GUIStyle>(style) : nullptr;
}

void InstallGUIStyleBindingServices()
{
    SetManagedGUIStyleResolver(&NativeStyleOfManagedStyle);
}

// GUIStyleState ------------------------------------------------------------------------------------------

void GUIStyleState_Init(ScriptingObjectPtr self)
{
    if (self != nullptr)
        NativeSlot<GUIStyleState>(self) = GUIStyleScripting::InitState();
}

void GUIStyleState_Cleanup(ScriptingObjectPtr self)
{
    if (GUIStyleState* state = TakeNative<GUIStyleState>(self))
        GUIStyleScripting::CleanupState(state);
}

// Another class than Texture2D, a null wrapper or a destroyed texture clear the background.
void GUIStyleState_SetBackgroundInternal(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    GUIStyleState& state = NativeOf<GUIStyleState>(self);
    GUIStyleScripting::SetBackgroundInternal(state, WrapperToNativeObject<Texture2D>(texture));
}

ScriptingObjectPtr GUIStyleState_GetBackgroundInternal(ScriptingObjectPtr self)
{
    const GUIStyleState& state = NativeOf<GUIStyleState>(self);
    return ScriptingWrapperForObject(GUIStyleScripting::GetBackgroundInternal(state));
}

void GUIStyleState_INTERNAL_set_textColor(ScriptingObjectPtr self, const ColorRGBAf* color)
{
    GUIStyleScripting::SetTextColor(NativeOf<GUIStyleState>(self), *color);
}

// RectOffset ---------------------------------------------------------------------------------------------

void RectOffset_Init(ScriptingObjectPtr self)
{
    if (self != nullptr)
        NativeSlot<RectOffset>(self) = KAVRA_NEW(RectOffset, kStyleLabel)();
}

void RectOffset_Cleanup(ScriptingObjectPtr self)
{
    if (RectOffset* offset = TakeNative<RectOffset>(self))
        KAVRA_DELETE(offset, kStyleLabel);
}

int32_t RectOffset_get_left(ScriptingObjectPtr self)
{
    return NativeOf<RectOffset>(self).left;
}
int32_t RectOffset_get_right(ScriptingObjectPtr self)
{
    return NativeOf<RectOffset>(self).right;
}
int32_t RectOffset_get_top(ScriptingObjectPtr self)
{
    return NativeOf<RectOffset>(self).top;
}
int32_t RectOffset_get_bottom(ScriptingObjectPtr self)
{
    return NativeOf<RectOffset>(self).bottom;
}
void RectOffset_set_left(ScriptingObjectPtr self, int32_t value)
{
    NativeOf<RectOffset>(self).left = value;
}
void RectOffset_set_right(ScriptingObjectPtr self, int32_t value)
{
    NativeOf<RectOffset>(self).right = value;
}
void RectOffset_set_top(ScriptingObjectPtr self, int32_t value)
{
    NativeOf<RectOffset>(self).top = value;
}
void RectOffset_set_bottom(ScriptingObjectPtr self, int32_t value)
{
    NativeOf<RectOffset>(self).bottom = value;
}

// Sums wrap as the managed integers do.
int32_t RectOffset_get_horizontal(ScriptingObjectPtr self)
{
    const RectOffset& offset = NativeOf<RectOffset>(self);
    return int32_t(uint32_t(offset.left) + uint32_t(offset.right));
}
int32_t RectOffset_get_vertical(ScriptingObjectPtr self)
{
    const RectOffset& offset = NativeOf<RectOffset>(self);
    return int32_t(uint32_t(offset.top) + uint32_t(offset.bottom));
}

// Each side is converted to float before the arithmetic.
Rectf RectOffset_INTERNAL_CALL_Add(ScriptingObjectPtr self, const Rectf* rect)
{
    const RectOffset& o = NativeOf<RectOffset>(self);
    const float l = float(o.left), r = float(o.right), t = float(o.top), b = float(o.bottom);
    return Rectf(rect->x - l, rect->y - t, rect->width + l + r, rect->height + t + b);
}

Rectf RectOffset_INTERNAL_CALL_Remove(ScriptingObjectPtr self, const Rectf* rect)
{
    const RectOffset& o = NativeOf<RectOffset>(self);
    const float l = float(o.left), r = float(o.right), t = float(o.top), b = float(o.bottom);
    return Rectf(rect->x + l, rect->y + t, rect->width - l - r, rect->height - t - b);
}

// GUIStyle -----------------------------------------------------------------------------------------------

void GUIStyle_Init(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    GUIStyle* style = GUIStyleScripting::Init();
    OwnedStyles().insert(style);
    NativeSlot<GUIStyle>(self) = style;
}

// The style's destructor releases its name.
void GUIStyle_Cleanup(ScriptingObjectPtr self)
{
    if (GUIStyle* style = TakeNative<GUIStyle>(self))
    {
        OwnedStyles().erase(style);
        GUIStyleScripting::Cleanup(style);
    }
}

ScriptingStringPtr GUIStyle_get_name(ScriptingObjectPtr self)
{
    const EngineString& name = NativeOf<GUIStyle>(self).m_Name;
    return ScriptingStringNewWithLength(name.c_str(), name.size());
}

void GUIStyle_set_name(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    GUIStyle& style = NativeOf<GUIStyle>(self);
    ScriptStringArg name(value);
    GUIStyleScripting::SetName(style, name.AsUtf8().c_str());
}

// Indices outside 0-7 and 0-3 (which no caller passes) give null.
void* GUIStyle_GetStyleStatePtr(ScriptingObjectPtr self, int32_t index)
{
    return GUIStyleScripting::GetStyleStatePtr(NativeOf<GUIStyle>(self), index);
}

void* GUIStyle_GetRectOffsetPtr(ScriptingObjectPtr self, int32_t index)
{
    return GUIStyleScripting::GetRectOffsetPtr(NativeOf<GUIStyle>(self), index);
}

int32_t GUIStyle_get_imagePosition(ScriptingObjectPtr self)
{
    return GUIStyleScripting::GetImagePosition(NativeOf<GUIStyle>(self));
}
void GUIStyle_set_alignment(ScriptingObjectPtr self, int32_t value)
{
    GUIStyleScripting::SetAlignment(NativeOf<GUIStyle>(self), value);
}
uint32_t GUIStyle_get_wordWrap(ScriptingObjectPtr self)
{
    return uint32_t(GUIStyleScripting::GetWordWrap(NativeOf<GUIStyle>(self)));
}
void GUIStyle_INTERNAL_set_contentOffset(ScriptingObjectPtr self, const Vector2f* value)
{
    GUIStyleScripting::SetContentOffset(NativeOf<GUIStyle>(self), *value);
}
float GUIStyle_get_fixedWidth(ScriptingObjectPtr self)
{
    return GUIStyleScripting::GetFixedWidth(NativeOf<GUIStyle>(self));
}
float GUIStyle_get_fixedHeight(ScriptingObjectPtr self)
{
    return GUIStyleScripting::GetFixedHeight(NativeOf<GUIStyle>(self));
}
uint32_t GUIStyle_get_stretchWidth(ScriptingObjectPtr self)
{
    return uint32_t(GUIStyleScripting::GetStretchWidth(NativeOf<GUIStyle>(self)));
}
uint32_t GUIStyle_get_stretchHeight(ScriptingObjectPtr self)
{
    return uint32_t(GUIStyleScripting::GetStretchHeight(NativeOf<GUIStyle>(self)));
}
void GUIStyle_set_stretchWidth(ScriptingObjectPtr self, int32_t value)
{
    GUIStyleScripting::SetStretchWidth(NativeOf<GUIStyle>(self), value);
}
void GUIStyle_set_stretchHeight(ScriptingObjectPtr self, int32_t value)
{
    GUIStyleScripting::SetStretchHeight(NativeOf<GUIStyle>(self), value);
}

float GUIStyle_Internal_GetLineHeight(void* style)
{
    return StyleAt(style).GetLineHeight();
}

// Another class than Font, a null wrapper or a destroyed font clear the reference.
void GUIStyle_SetFontInternal(ScriptingObjectPtr self, ScriptingObjectPtr font)
{
    GUIStyle& style = NativeOf<GUIStyle>(self);
    GUIStyleScripting::SetFontInternal(style, WrapperToNativeObject<Font>(font));
}

ScriptingObjectPtr GUIStyle_GetFontInternal(ScriptingObjectPtr self)
{
    const GUIStyle& style = NativeOf<GUIStyle>(self);
    return ScriptingWrapperForObject(GUIStyleScripting::GetFontInternal(style));
}

// KavraEngine.Internal_DrawArguments is the core's argument record byte for byte.
static_assert(sizeof(GUIStyleDrawArguments) == 40 && offsetof(GUIStyleDrawArguments, position) == 8 &&
              offsetof(GUIStyleDrawArguments, hasKeyboardFocus) == 36);

void GUIStyle_Internal_Draw(ScriptingObjectPtr content, const GUIStyleDrawArguments* arguments)
{
    GUIState& state = State();
    GUIStyleScripting::Internal_Draw(state, TempContent(content), *arguments);
}

void GUIStyle_INTERNAL_CALL_Internal_Draw2(void* style, const Rectf* position, ScriptingObjectPtr content,
                                           int32_t controlID, int32_t on)
{
    GUIState& state = State();
    GUIStyleScripting::Internal_Draw2(state, *static_cast<GUIStyle*>(style), *position, TempContent(content),
                                      controlID, on);
}

void GUIStyle_SetDefaultFont(ScriptingObjectPtr font)
{
    SetDefaultFont(WrapperToNativeObject<Font>(font));
}

void GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(void* style, const Rectf* position,
                                                            ScriptingObjectPtr content, int32_t index,
                                                            Vector2f* result)
{
    const GUIState& state = State();
    *result = StyleAt(style).GetCursorPixelPosition(state, *position, TempContent(content), index);
}

void GUIStyle_Internal_CalcSize(void* style, ScriptingObjectPtr content, Vector2f* result)
{
    const GUIState& state = State();
    *result = StyleAt(style).CalcSize(state, TempContent(content));
}

float GUIStyle_Internal_CalcHeight(void* style, ScriptingObjectPtr content, float width)
{
    const GUIState& state = State();
    return StyleAt(style).CalcHeight(state, TempContent(content), width);
}

void GUIStyle_Internal_CalcMinMaxWidth(void* style, ScriptingObjectPtr content, float* minWidth, float* maxWidth)
{
    const GUIState& state = State();
    StyleAt(style).CalcMinMaxWidth(state, TempContent(content), *minWidth, *maxWidth);
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/GUIStyleBindings.def"
#undef KAVRA_BINDING
