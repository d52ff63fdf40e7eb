/*
 * Puts managed style objects over native GUI style data: properties, measuring and drawing are
 * forwarded to engine calls obtained from icall, with little computed here. A GUIStyle hands out
 * its states and offsets as wrappers over pointers inside its own native data, made on first
 * request and then reused. Such a state refers back to its style and leaves the native memory to
 * it, whereas a state made on its own cleans up after itself. Fonts and backgrounds are also held
 * in managed fields, which the setters update and RefreshReferences reloads from the native side.
 * The tables at the end register the types, fields and methods with the runtime.
 */
#include "Managed/KavraEngine/GUI/GUIStyle.h"

#include <cmath>

#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/GUI/GUISkin.h"
#include "Managed/KavraEngine/GUI/Internal_DrawArguments.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Math/MathConventions.h"
#include "Managed/KavraEngine/NativeOwner.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
constexpr const char* kNullDrawContent = "A GUI style cannot draw null content: pass GUIContent.none instead.";
} // namespace

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, where std::round would give 3 and
// 4. Other values go to the nearest whole number: 2.6 gives 3.
float RoundHalfToEven(float value)
{
    return std::nearbyint(value); // the default rounding mode: to nearest, ties to even
}

// GUIStyleState ----------------------------------------------------------------------------------------

GUIStyleState* GUIStyleState::New()
{
    Ref<GUIStyleState> state = vantor::New<GUIStyleState>();
    state->Construct();
    return state.Get();
}

// Makes a state over native data that belongs to sourceStyle. Passing a null style would make
// Finalize treat the state as the owner of that data.
GUIStyleState* GUIStyleState::NewInStyle(GUIStyle* sourceStyle, void* source)
{
    Ref<GUIStyleState> state = vantor::New<GUIStyleState>();
    state->ConstructInStyle(sourceStyle, source);
    return state.Get();
}

// A standalone state: sourceStyle stays null, which is how Finalize knows that this object must
// release its native data.
void GUIStyleState::Construct()
{
    icall::Get_GUIStyleState_Init()(this);
}

// The native pointer has to be stored first, because GetBackgroundInternal hands the engine only
// this object to read from.
void GUIStyleState::ConstructInStyle(GUIStyle* style, void* source)
{
    nativePtr = source;
    sourceStyle = style;
    cachedBackground = GetBackgroundInternal();
}

// Who owns the native data is decided by sourceStyle alone. A state inside a style must not run
// Cleanup, since the memory belongs to the style and is released with it; this also makes it
// irrelevant which of the two the collector finalizes first.
void GUIStyleState::Finalize()
{
    if (sourceStyle.ptr != nullptr)
    {
        RunBaseFinalizer(this);
        return;
    }
    FinalizeThenBase(this, [this] { icall::Get_GUIStyleState_Cleanup()(this); });
}

Texture2D* GUIStyleState::GetBackgroundInternal()
{
    return static_cast<Texture2D*>(icall::Get_GUIStyleState_GetBackgroundInternal()(this));
}

// Asks the engine on each read, so a background changed on the native side is picked up, and
// stores the answer so that the managed field refers to the same texture.
Texture2D* GUIStyleState::get_background()
{
    cachedBackground = GetBackgroundInternal();
    return cachedBackground.ptr;
}

// Both sides are written: the engine draws from its own copy, while cachedBackground keeps a
// managed reference to the texture.
void GUIStyleState::set_background(Texture2D* value)
{
    icall::Get_GUIStyleState_SetBackgroundInternal()(this, value);
    cachedBackground = value;
}

// The colour has no managed copy. It is passed by address, which is valid for the length of the
// call because value is this function's own parameter.
void GUIStyleState::set_textColor(Color value)
{
    icall::Get_GUIStyleState_INTERNAL_set_textColor()(this, &value);
}

// GUIStyle ---------------------------------------------------------------------------------------------

Ref<GUIStyle> GUIStyle::s_None;

GUIStyle* GUIStyle::New()
{
    Ref<GUIStyle> style = vantor::New<GUIStyle>();
    style->Construct();
    return style.Get();
}

// nativePtr is not assigned here; Init receives the object itself. Methods that pass nativePtr
// straight to the engine therefore rely on construction having finished.
void GUIStyle::Construct()
{
    icall::Get_GUIStyle_Init()(this);
}

// The style owns its native data, including the parts its states and offsets point into, so it
// cleans up unconditionally, unlike a state.
void GUIStyle::Finalize()
{
    FinalizeThenBase(this, [this] { icall::Get_GUIStyle_Cleanup()(this); });
}

ManagedString* GUIStyle::get_name()
{
    return icall::Get_GUIStyle_get_name()(this);
}

void GUIStyle::set_name(ManagedString* value)
{
    icall::Get_GUIStyle_set_name()(this, value);
}

// Creates the wrapper on the first request and returns the same object afterwards, so changes made
// through one caller's state are seen by the others. The index is used directly on m_States and
// must be below kStateCount. Because the wrapper refers back to this style, holding just the state
// is enough to keep the style, and the memory behind the state, alive.
GUIStyleState* GUIStyle::GetStyleState(int32_t index)
{
    Ref<GUIStyleState>& slot = m_States[index];
    if (slot.ptr == nullptr)
        slot = GUIStyleState::NewInStyle(this, icall::Get_GUIStyle_GetStyleStatePtr()(this, index));
    return slot.ptr;
}

// Works like GetStyleState, but with two indices: slotIndex picks the managed cache entry and
// nativeIndex is the engine's own number for the offset. They are separate numberings, so a caller
// has to pass a matching pair; a wrong pair would stay cached under that slot.
RectOffset* GUIStyle::CachedOffset(int slotIndex, int32_t nativeIndex)
{
    Ref<RectOffset>& slot = m_Offsets[slotIndex];
    if (slot.ptr == nullptr)
        slot = RectOffset::NewInStyle(this, icall::Get_GUIStyle_GetRectOffsetPtr()(this, nativeIndex));
    return slot.ptr;
}


int32_t GUIStyle::get_imagePosition()
{
    return icall::Get_GUIStyle_get_imagePosition()(this);
}
void GUIStyle::set_alignment(int32_t value)
{
    icall::Get_GUIStyle_set_alignment()(this, value);
}
// Booleans cross the engine boundary in the form the calls use, so results go through BoolResult
// here and arguments through BoolArg in the setters.
bool GUIStyle::get_wordWrap()
{
    return icall::BoolResult(icall::Get_GUIStyle_get_wordWrap()(this));
}
// Like the text colour, the vector goes by address rather than by value, as the engine call
// expects a pointer.
void GUIStyle::set_contentOffset(Vector2 value)
{
    icall::Get_GUIStyle_INTERNAL_set_contentOffset()(this, &value);
}
float GUIStyle::get_fixedWidth()
{
    return icall::Get_GUIStyle_get_fixedWidth()(this);
}
float GUIStyle::get_fixedHeight()
{
    return icall::Get_GUIStyle_get_fixedHeight()(this);
}
bool GUIStyle::get_stretchWidth()
{
    return icall::BoolResult(icall::Get_GUIStyle_get_stretchWidth()(this));
}
void GUIStyle::set_stretchWidth(bool value)
{
    icall::Get_GUIStyle_set_stretchWidth()(this, icall::BoolArg(value));
}
bool GUIStyle::get_stretchHeight()
{
    return icall::BoolResult(icall::Get_GUIStyle_get_stretchHeight()(this));
}
void GUIStyle::set_stretchHeight(bool value)
{
    icall::Get_GUIStyle_set_stretchHeight()(this, icall::BoolArg(value));
}

// The managed copy is what get_font can serve without an engine call, so it has to change together
// with the native font.
void GUIStyle::set_font(Font* value)
{
    icall::Get_GUIStyle_SetFontInternal()(this, value);
    cachedFont = value;
}

// Rounds to a whole number with ties to even: a native height of 15.5 gives 16, and 16.5 also
// gives 16. Unlike the property calls above, this one takes the native pointer instead of the
// object.
float GUIStyle::get_lineHeight()
{
    return RoundHalfToEven(icall::Get_GUIStyle_Internal_GetLineHeight()(nativePtr));
}

// A fixed height of 0 counts as no fixed height. A style fixed at 20 answers false whatever its
// wrapping; with height 0 and word wrap on, the answer is true unless the image position is 2. The
// tests run left to right and stop at the first that fails, which saves the remaining engine
// calls.
bool GUIStyle::get_heightDependsOnWidth()
{
    return get_fixedHeight() == 0.0f && get_wordWrap() && get_imagePosition() != 2;
}

// Draws with the visual state spelled out by the caller. Everything except the content is packed
// into one structure, which starts zeroed and lives on the stack for the duration of the call.
void GUIStyle::Draw(Rect position, GUIContent* content, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus)
{
    Internal_DrawArguments arguments{};
    arguments.target = nativePtr;
    arguments.position = position;
    arguments.isHover = icall::BoolArg(isHover);
    arguments.isActive = icall::BoolArg(isActive);
    arguments.on = icall::BoolArg(on);
    arguments.hasKeyboardFocus = icall::BoolArg(hasKeyboardFocus);
    icall::Get_GUIStyle_Internal_Draw()(content, &arguments);
}

// Draws by control ID: the caller passes the ID and the on flag, not the hover, active and focus
// flags of the other overload. Null content logs an error and draws nothing, so the engine call is
// reached only with real content.
void GUIStyle::Draw(Rect position, GUIContent* content, int32_t controlID, bool on)
{
    if (content == nullptr)
    {
        Debug::LogError(vantor::StringNew(kNullDrawContent));
        return;
    }
    icall::Get_GUIStyle_INTERNAL_CALL_Internal_Draw2()(nativePtr, &position, content, controlID,
                                                         icall::BoolArg(on));
}

// The engine writes its answer through the last pointer; the result starts at zero, so it has a
// defined value in any case.
Vector2 GUIStyle::GetCursorPixelPosition(Rect position, GUIContent* content, int32_t cursorStringIndex)
{
    Vector2 result{};
    icall::Get_GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition()(nativePtr, &position, content,
                                                                          cursorStringIndex, &result);
    return result;
}

Vector2 GUIStyle::CalcSize(GUIContent* content)
{
    Vector2 result{};
    icall::Get_GUIStyle_Internal_CalcSize()(nativePtr, content, &result);
    return result;
}

// The width matters for the result chiefly when get_heightDependsOnWidth is true, which is why
// callers supply it along with the content.
float GUIStyle::CalcHeight(GUIContent* content, float width)
{
    return icall::Get_GUIStyle_Internal_CalcHeight()(nativePtr, content, width);
}

// Both results come back through the caller's pointers, which are handed to the engine as they
// are.
void GUIStyle::CalcMinMaxWidth(GUIContent* content, float* minWidth, float* maxWidth)
{
    icall::Get_GUIStyle_Internal_CalcMinMaxWidth()(nativePtr, content, minWidth, maxWidth);
}

// One plain style shared by everyone who asks, made on first use. It is an ordinary mutable
// object, so setting a property on it changes it for all its users.
GUIStyle* GUIStyle::get_none()
{
    if (s_None.ptr == nullptr)
        s_None = New();
    return s_None.ptr;
}

// Being static, this can be the first use of GUIStyle, with no instance made before it, so the
// class is initialised explicitly ahead of the engine call.
void GUIStyle::SetDefaultFont(Font* font)
{
    vantor::EnsureClassInitialized(vantor::ClassOf<GUIStyle>());
    icall::Get_GUIStyle_SetDefaultFont()(font);
}

// Reloads the managed font and background references from the native data, which may have been
// filled without going through the setters. GUISkin::OnEnable calls it for every cached style.
void GUIStyle::RefreshReferences()
{
    cachedFont = static_cast<Font*>(icall::Get_GUIStyle_GetFontInternal()(this));
    // GetStyleState creates any state not yet requested, so after this loop all the wrappers
    // exist. Those that existed before are the ones that need the reload, as a new one has just
    // read its background.
    for (int32_t i = 0; i < kStateCount; ++i)
    {
        Ref<GUIStyleState> state = GetStyleState(i);
        state->cachedBackground = state->GetBackgroundInternal();
    }
}

// A style named label gives GUIStyle 'label'.
ManagedString* GUIStyle::ToString()
{
    vantor::Object* arguments[] = {get_name()};
    return math::FormatObjects("GUIStyle '{0}'", arguments, 1);
}

// Backs the managed string-to-style conversion. The answer depends on the skin current at the time
// of the call, and an unknown name gives the error style, not null.
GUIStyle* GUIStyle::FromName(ManagedString* name)
{
    return GUISkin::StyleFromCurrentSkin(name);
}

namespace
{
// These adapters have the signatures the runtime calls: the object first, then the arguments, then
// an unused Method. The behaviour stays in the members, which native code calls directly.
void GUIStyleState_ctor(GUIStyleState* self, const Method*)
{
    Ref<GUIStyleState>(self)->Construct();
}
void GUIStyleState_ctor_style(GUIStyleState* self, GUIStyle* sourceStyle, void* source, const Method*)
{
    Ref<GUIStyleState>(self)->ConstructInStyle(sourceStyle, source);
}
void GUIStyleState_Finalize(GUIStyleState* self, const Method*)
{
    Ref<GUIStyleState>(self)->Finalize();
}
Texture2D* GUIStyleState_get_background(GUIStyleState* self, const Method*)
{
    return Ref<GUIStyleState>(self)->get_background();
}
void GUIStyleState_set_background(GUIStyleState* self, Texture2D* value, const Method*)
{
    Ref<GUIStyleState>(self)->set_background(value);
}
void GUIStyleState_set_textColor(GUIStyleState* self, Color value, const Method*)
{
    Ref<GUIStyleState>(self)->set_textColor(value);
}

void GUIStyle_ctor(GUIStyle* self, const Method*)
{
    Ref<GUIStyle>(self)->Construct();
}
void GUIStyle_Finalize(GUIStyle* self, const Method*)
{
    Ref<GUIStyle>(self)->Finalize();
}
ManagedString* GUIStyle_get_name(GUIStyle* self, const Method*)
{
    return Ref<GUIStyle>(self)->get_name();
}
void GUIStyle_set_name(GUIStyle* self, ManagedString* value, const Method*)
{
    Ref<GUIStyle>(self)->set_name(value);
}
// The index is fixed at compile time, so each of the eight GetStyleState entries registered below
// gets a function of its own that needs no argument from managed code.
template <int32_t Index> GUIStyleState* GUIStyle_GetStyleState(GUIStyle* self, const Method*)
{
    return Ref<GUIStyle>(self)->GetStyleState(Index);
}
RectOffset* GUIStyle_get_border(GUIStyle* self, const Method*)
{
    return Ref<GUIStyle>(self)->get_border();
}
RectOffset* GUIStyle_get_margin(GUIStyle* self, const Method*)
{
    return Ref<GUIStyle>(self)->get_margin();
}
RectOffset* GUIStyle_get_padding(GUIStyle* self, const Method*)
{
    return Ref<GUIStyle>(self)->get_padding();
}
int32_t GUIStyle_get_imagePosition(GUIStyle* self, const Method*)
{
    return Ref<GUIStyle>(self)->get_imagePosition();
}
void GUIStyle_set_alignment(GUIStyle* self, int32_t value, const Method*)
{
    Ref<GUIStyle>(self)->set_alignment(value);
}
bool GUIStyle_get_wordWrap(GUIStyle* self, const Method*)
{
    return Ref<GUIStyle>(self)->get_wordWrap();
}
void GUIStyle_set_contentOffset(GUIStyle* self, Vector2 value, const Method*)
{
    Ref<GUIStyle>(self)->set_contentOffset(value);
}
float GUIStyle_get_fixedWidth(GUIStyle* self, const Method*)
{
    return Ref<GUIStyle>(self)->get_fixedWidth();
}
float GUIStyle_get_fixedHeight(GUIStyle* self, const Method*)
{
    return Ref<GUIStyle>(self)->get_fixedHeight();
}
bool GUIStyle_get_stretchWidth(GUIStyle* self, const Method*)
{
    return Ref<GUIStyle>(self)->get_stretchWidth();
}
void GUIStyle_set_stretchWidth(GUIStyle* self, bool value, const Method*)
{
    Ref<GUIStyle>(self)->set_stretchWidth(value);
}
bool GUIStyle_get_stretchHeight(GUIStyle* self, const Method*)
{
    return Ref<GUIStyle>(self)->get_stretchHeight();
}
void GUIStyle_set_stretchHeight(GUIStyle* self, bool value, const Method*)
{
    Ref<GUIStyle>(self)->set_stretchHeight(value);
}
Font* GUIStyle_get_font(GUIStyle* self, const Method*)
{
    return Ref<GUIStyle>(self)->get_font();
}
void GUIStyle_set_font(GUIStyle* self, Font* value, const Method*)
{
    Ref<GUIStyle>(self)->set_font(value);
}
float GUIStyle_get_lineHeight(GUIStyle* self, const Method*)
{
    return Ref<GUIStyle>(self)->get_lineHeight();
}
bool GUIStyle_get_heightDependsOnWidth(GUIStyle* self, const Method*)
{
    return Ref<GUIStyle>(self)->get_heightDependsOnWidth();
}
void GUIStyle_Draw6(GUIStyle* self, Rect position, GUIContent* content, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus, const Method*)
{
    Ref<GUIStyle>(self)->Draw(position, content, isHover, isActive, on, hasKeyboardFocus);
}
// The managed overload without an on argument; it draws with on set to false.
void GUIStyle_DrawID(GUIStyle* self, Rect position, GUIContent* content, int32_t controlID, const Method*)
{
    Ref<GUIStyle>(self)->Draw(position, content, controlID, false);
}
void GUIStyle_DrawIDOn(GUIStyle* self, Rect position, GUIContent* content, int32_t controlID, bool on,
                       const Method*)
{
    Ref<GUIStyle>(self)->Draw(position, content, controlID, on);
}
Vector2 GUIStyle_GetCursorPixelPosition(GUIStyle* self, Rect position, GUIContent* content, int32_t index,
                                        const Method*)
{
    return Ref<GUIStyle>(self)->GetCursorPixelPosition(position, content, index);
}
Vector2 GUIStyle_CalcSize(GUIStyle* self, GUIContent* content, const Method*)
{
    return Ref<GUIStyle>(self)->CalcSize(content);
}
float GUIStyle_CalcHeight(GUIStyle* self, GUIContent* content, float width, const Method*)
{
    return Ref<GUIStyle>(self)->CalcHeight(content, width);
}
// The two pointers are the managed out parameters, passed through so that the engine writes to
// them directly.
void GUIStyle_CalcMinMaxWidth(GUIStyle* self, GUIContent* content, float* minWidth, float* maxWidth,
                              const Method*)
{
    Ref<GUIStyle>(self)->CalcMinMaxWidth(content, minWidth, maxWidth);
}
GUIStyle* GUIStyle_get_none(void*, const Method*)
{
    return GUIStyle::get_none();
}
void GUIStyle_SetDefaultFont(void*, Font* font, const Method*)
{
    GUIStyle::SetDefaultFont(font);
}
void GUIStyle_RefreshReferences(GUIStyle* self, const Method*)
{
    Ref<GUIStyle>(self)->RefreshReferences();
}
ManagedString* GUIStyle_ToString(GUIStyle* self, const Method*)
{
    return Ref<GUIStyle>(self)->ToString();
}
// op_Implicit is the name .NET gives to an implicit conversion operator, so managed code can write
// a string where a style is expected.
GUIStyle* GUIStyle_op_Implicit(void*, ManagedString* name, const Method*)
{
    return GUIStyle::FromName(name);
}
} // namespace

// Registers both constructors under the same name; they differ in their parameters, the longer one
// taking the owning style and the native pointer.
VANTOR_CLASS_BEGIN(GUIStyleState, "KavraEngine", "GUIStyleState", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(nativePtr, vantor::kFieldPrivate)
VANTOR_FIELD(sourceStyle, vantor::kFieldPrivate)
VANTOR_FIELD(cachedBackground, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &GUIStyleState_ctor)
VANTOR_METHOD(".ctor", &GUIStyleState_ctor_style)
VANTOR_VIRTUAL_METHOD("Finalize", &GUIStyleState_Finalize)
VANTOR_METHOD("get_background", &GUIStyleState_get_background)
VANTOR_METHOD("set_background", &GUIStyleState_set_background)
VANTOR_METHOD("set_textColor", &GUIStyleState_set_textColor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GUIStyle, "KavraEngine", "GUIStyle", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(nativePtr, vantor::kFieldPrivate)
vantorBuilder.InstanceField<Ref<GUIStyleState>>("m_Normal", VANTOR_OFFSETOF(Self, m_States) + 0 * sizeof(void*), vantor::kFieldPrivate);
// Each named field is one element of m_States, so its offset is the array's plus the index times
// the pointer size; m_Hover lies 8 bytes in where pointers take 8. This relies on Ref being
// exactly one pointer wide. The indices are the ones GetStyleState takes.
vantorBuilder.InstanceField<Ref<GUIStyleState>>("m_Hover", VANTOR_OFFSETOF(Self, m_States) + 1 * sizeof(void*), vantor::kFieldPrivate);
vantorBuilder.InstanceField<Ref<GUIStyleState>>("m_Active", VANTOR_OFFSETOF(Self, m_States) + 2 * sizeof(void*), vantor::kFieldPrivate);
vantorBuilder.InstanceField<Ref<GUIStyleState>>("m_Focused", VANTOR_OFFSETOF(Self, m_States) + 3 * sizeof(void*), vantor::kFieldPrivate);
// The four On states repeat the first four in the same order, 4 places further on: m_Hover is 1
// and m_OnHover is 5.
vantorBuilder.InstanceField<Ref<GUIStyleState>>("m_OnNormal", VANTOR_OFFSETOF(Self, m_States) + 4 * sizeof(void*), vantor::kFieldPrivate);
vantorBuilder.InstanceField<Ref<GUIStyleState>>("m_OnHover", VANTOR_OFFSETOF(Self, m_States) + 5 * sizeof(void*), vantor::kFieldPrivate);
vantorBuilder.InstanceField<Ref<GUIStyleState>>("m_OnActive", VANTOR_OFFSETOF(Self, m_States) + 6 * sizeof(void*), vantor::kFieldPrivate);
vantorBuilder.InstanceField<Ref<GUIStyleState>>("m_OnFocused", VANTOR_OFFSETOF(Self, m_States) + 7 * sizeof(void*), vantor::kFieldPrivate);
// The offsets follow the managed numbering of m_Offsets, the slotIndex of CachedOffset: border,
// padding, margin, overflow. Reordering them here without changing the getters would make a field
// name refer to another getter's wrapper.
vantorBuilder.InstanceField<Ref<RectOffset>>("m_Border", VANTOR_OFFSETOF(Self, m_Offsets) + 0 * sizeof(void*), vantor::kFieldPrivate);
vantorBuilder.InstanceField<Ref<RectOffset>>("m_Padding", VANTOR_OFFSETOF(Self, m_Offsets) + 1 * sizeof(void*), vantor::kFieldPrivate);
vantorBuilder.InstanceField<Ref<RectOffset>>("m_Margin", VANTOR_OFFSETOF(Self, m_Offsets) + 2 * sizeof(void*), vantor::kFieldPrivate);
vantorBuilder.InstanceField<Ref<RectOffset>>("m_Overflow", VANTOR_OFFSETOF(Self, m_Offsets) + 3 * sizeof(void*), vantor::kFieldPrivate);
VANTOR_FIELD(cachedFont, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_None, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &GUIStyle_ctor)
VANTOR_VIRTUAL_METHOD("Finalize", &GUIStyle_Finalize)
VANTOR_METHOD("get_name", &GUIStyle_get_name)
VANTOR_METHOD("set_name", &GUIStyle_set_name)
VANTOR_METHOD("GetStyleState0", &GUIStyle_GetStyleState<0>)
VANTOR_METHOD("GetStyleState1", &GUIStyle_GetStyleState<1>)
VANTOR_METHOD("GetStyleState2", &GUIStyle_GetStyleState<2>)
VANTOR_METHOD("GetStyleState3", &GUIStyle_GetStyleState<3>)
VANTOR_METHOD("GetStyleState4", &GUIStyle_GetStyleState<4>)
VANTOR_METHOD("GetStyleState5", &GUIStyle_GetStyleState<5>)
VANTOR_METHOD("GetStyleState6", &GUIStyle_GetStyleState<6>)
VANTOR_METHOD("GetStyleState7", &GUIStyle_GetStyleState<7>)
VANTOR_METHOD("get_border", &GUIStyle_get_border)
VANTOR_METHOD("get_margin", &GUIStyle_get_margin)
VANTOR_METHOD("get_padding", &GUIStyle_get_padding)
VANTOR_METHOD("get_imagePosition", &GUIStyle_get_imagePosition)
VANTOR_METHOD("set_alignment", &GUIStyle_set_alignment)
VANTOR_METHOD("get_wordWrap", &GUIStyle_get_wordWrap)
VANTOR_METHOD("set_contentOffset", &GUIStyle_set_contentOffset)
VANTOR_METHOD("get_fixedWidth", &GUIStyle_get_fixedWidth)
VANTOR_METHOD("get_fixedHeight", &GUIStyle_get_fixedHeight)
VANTOR_METHOD("get_stretchWidth", &GUIStyle_get_stretchWidth)
VANTOR_METHOD("set_stretchWidth", &GUIStyle_set_stretchWidth)
VANTOR_METHOD("get_stretchHeight", &GUIStyle_get_stretchHeight)
VANTOR_METHOD("set_stretchHeight", &GUIStyle_set_stretchHeight)
VANTOR_METHOD("get_font", &GUIStyle_get_font)
VANTOR_METHOD("set_font", &GUIStyle_set_font)
VANTOR_METHOD("get_lineHeight", &GUIStyle_get_lineHeight)
VANTOR_METHOD("get_heightDependsOnWidth", &GUIStyle_get_heightDependsOnWidth)
VANTOR_METHOD("Draw", &GUIStyle_Draw6)
VANTOR_METHOD("Draw", &GUIStyle_DrawID)
VANTOR_METHOD("Draw", &GUIStyle_DrawIDOn)
VANTOR_METHOD("GetCursorPixelPosition", &GUIStyle_GetCursorPixelPosition)
VANTOR_METHOD("CalcSize", &GUIStyle_CalcSize)
VANTOR_METHOD("CalcHeight", &GUIStyle_CalcHeight)
VANTOR_METHOD("CalcMinMaxWidth", &GUIStyle_CalcMinMaxWidth)
VANTOR_STATIC_METHOD("get_none", &GUIStyle_get_none)
VANTOR_STATIC_METHOD("SetDefaultFont", &GUIStyle_SetDefaultFont)
VANTOR_METHOD("RefreshReferences", &GUIStyle_RefreshReferences)
VANTOR_VIRTUAL_METHOD("ToString", &GUIStyle_ToString)
VANTOR_STATIC_METHOD("op_Implicit", &GUIStyle_op_Implicit)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Internal_DrawArguments, "KavraEngine", "Internal_DrawArguments", vantor::ValueType,
                   vantor::kTypeSealed)
VANTOR_FIELD(target, vantor::kFieldPublic)
VANTOR_FIELD(position, vantor::kFieldPublic)
VANTOR_FIELD(isHover, vantor::kFieldPublic)
VANTOR_FIELD(isActive, vantor::kFieldPublic)
VANTOR_FIELD(on, vantor::kFieldPublic)
VANTOR_FIELD(hasKeyboardFocus, vantor::kFieldPublic)
VANTOR_CLASS_END()
} // namespace kavraengine
