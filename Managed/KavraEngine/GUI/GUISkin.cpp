/*
 * Keeps a skin's styles findable by name and tracks which skin is current. Changes to the font, a
 * slot or the custom styles pass through Apply into BuildStyleCache, which makes a new dictionary
 * from the slots and then the custom array; FindStyle reads that dictionary, and GetStyle adds the
 * fallback to the error style. The error style, the current skin and the change delegate are
 * static, so all skins share them. MakeCurrent has to run before a style can be converted from a
 * string, because StyleFromCurrentSkin looks only in the current skin. The functions and tables at
 * the end expose these members to the Vantor runtime under their managed names.
 */
#include "Managed/KavraEngine/GUI/GUISkin.h"

#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Behaviours/Attributes.h"
#include "Managed/KavraEngine/GUI/Event.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
constexpr const char* kNoCustomStyles = "The skin's custom styles are null: only its built-in styles are used.";
constexpr const char* kDestroyedSkin = "The GUI skin has been destroyed: it has no styles to find.";
constexpr const char* kUnknownStylePrefix = "Unable to find the style '";
constexpr const char* kUnknownStyleSkin = "' in the skin '";
constexpr const char* kUnknownStyleEvent = "' during the event ";
constexpr const char* kNoCurrentSkin = "No GUI skin is current: a style cannot be found by name outside a GUI callback.";

// Joins the parts in two passes, because the string is allocated at its final length and then
// filled in place. Parts of 3 and 4 characters allocate 7, and the second part is written from
// index 3, since the write position carries on from one part to the next.
ManagedString* Concat(std::initializer_list<ManagedString*> parts)
{
    int32_t length = 0;
    for (ManagedString* part : parts)
        length += vantor::StringLength(part);
    ManagedString* text = vantor::StringAllocate(length);
    int32_t at = 0;
    for (ManagedString* part : parts)
        for (int32_t i = 0; i < vantor::StringLength(part); ++i)
            text->Chars()[at++] = part->Chars()[i];
    return text;
}
} // namespace

// The position in this table is the slot index used by m_Slots, GetSlot and SetSlot and by the
// KAVRA_GUISKIN_SLOT entries near the end, so an entry moved here has to move there too. These
// strings become both the cache keys and the names of the styles themselves.
const char* const GUISkin::kSlotNames[kSlotCount] = {
    "box",     "button",  "style2",  "label",   "style4",  "style5",  "window",
    "style7",  "style8",  "style9",  "style10", "style11", "style12", "style13",
    "style14", "style15", "style16", "style17", "style18", "style19",
};
// Slot 6 is registered straight after slot 3, ahead of 4 and 5; the rest follow in index order.
// Each slot has to appear exactly once, or BuildStyleCache would leave one neither filled nor
// registered. The order shows when one style sits in several slots: held by 4 and 6, it ends up
// named "style4", the later of the two.
const int GUISkin::kRegistrationOrder[kSlotCount] = {0, 1, 2, 3, 6, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};

Ref<GUIStyle> GUISkin::ms_Error;
Ref<GUISkin::SkinChangedHandler> GUISkin::m_SkinChanged;
Ref<GUISkin> GUISkin::current;

// GUISettings ------------------------------------------------------------------------------------------

GUISettings* GUISettings::New()
{
    Ref<GUISettings> settings = vantor::New<GUISettings>();
    settings->Construct();
    return settings.Get();
}

// Both New and the managed constructor come through here, so the defaults are kept in one place.
void GUISettings::Construct()
{
    selectWordOnDoubleClick = true;
    selectLineOnTripleClick = true;
    cursorColor = Color{1.0f, 1.0f, 1.0f, 1.0f};
    cursorFlashSpeed = -1.0f;
    selectionColor = Color{0.5f, 0.5f, 1.0f, 1.0f};
}

// GUISkin ----------------------------------------------------------------------------------------------

void GUISkin::SkinChangedHandler::Invoke()
{
    vantor::DelegateInvoke<void>(this);
}

GUISkin* GUISkin::New()
{
    Ref<GUISkin> skin = vantor::New<GUISkin>();
    skin->Construct();
    return skin.Get();
}

// Leaves the cache unbuilt: the first Apply, or the first FindStyle, makes it. m_Settings is
// already set when the base constructor runs, while m_CustomStyles is set only after it.
void GUISkin::Construct()
{
    m_Settings = GUISettings::New();
    ScriptableObject::Construct();
    m_CustomStyles = vantor::ArrayOf<Ref<GUIStyle>>::New(1);
}

// The default font is global to the GUI, so only the current skin may push its font there; another
// skin just stores it, and MakeCurrent pushes it later.
void GUISkin::set_font(Font* value)
{
    m_Font = value;
    if (Object::Equal(current.ptr, this))
        GUIStyle::SetDefaultFont(value);
    Apply();
}

// The slot must lie from 0 to kSlotCount - 1, as the array is indexed directly. Passing null
// resets the slot: the rebuild puts a new style there before this call returns. A style passed in
// is renamed to the slot's name by the same rebuild.
void GUISkin::SetSlot(int slot, GUIStyle* value)
{
    m_Slots[slot] = value;
    Apply();
}

// A null array is accepted: Apply logs a message and the cache then holds the built-in styles
// alone. The array's entries are read only during a rebuild, so replacing an element in place, or
// renaming a custom style, has no effect on lookups until the next Apply.
void GUISkin::set_customStyles(vantor::ArrayOf<Ref<GUIStyle>>* value)
{
    m_CustomStyles = value;
    Apply();
}

void GUISkin::OnEnable()
{
    Apply();
    // This local reference keeps hold of the dictionary being walked, independently of the
    // m_Styles field. Its values are never null, because empty slots are filled and null custom
    // entries skipped while it is built.
    Ref<StyleCache> cache = m_Styles;
    cache->ForEachValue([](const Ref<GUIStyle>& style) { style->RefreshReferences(); });
}

void GUISkin::Apply()
{
    if (m_CustomStyles.ptr == nullptr)
        Debug::Log(vantor::StringNew(kNoCustomStyles));
    BuildStyleCache();
}

void GUISkin::BuildStyleCache()
{
    // Empty slots are filled before anything is registered, since the next loop dereferences every
    // slot to set its name.
    for (int position = 0; position < kSlotCount; ++position)
    {
        Ref<GUIStyle>& slot = m_Slots[kRegistrationOrder[position]];
        if (slot.ptr == nullptr)
            slot = GUIStyle::New();
    }
    // Starting from a new dictionary drops names that belonged to replaced styles. Keys ignore
    // case, so "Button" and "button" are one entry.
    m_Styles = StyleCache::NewOrdinalIgnoreCase();
    for (int position = 0; position < kSlotCount; ++position)
    {
        const int slot = kRegistrationOrder[position];
        Ref<ManagedString> name = vantor::StringNew(kSlotNames[slot]);
        StyleCache::set_Item(m_Styles.ptr, name, m_Slots[slot], nullptr);
        m_Slots[slot]->set_name(name.ptr);
    }
    if (m_CustomStyles.ptr != nullptr)
    {
        // Custom styles go in after the built-in ones and set_Item overwrites, so a custom style
        // named "Button" takes over lookups of "button", while GetSlot(1) still returns the
        // built-in style.
        Ref<vantor::ArrayOf<Ref<GUIStyle>>> custom = m_CustomStyles;
        for (int32_t i = 0; i < custom->Count(); ++i)
        {
            Ref<GUIStyle> style = custom->Elements()[i];
            if (style.ptr == nullptr)
                continue;
            StyleCache::set_Item(m_Styles.ptr, style->get_name(), style, nullptr);
        }
    }
    // The error style is shared by all skins and can be altered by its users, so each rebuild sets
    // its look again. State 0 is the one registered as m_Normal.
    Ref<GUIStyle> error = get_error();
    error->set_stretchHeight(true);
    error->GetStyleState(0)->set_textColor(Color{1.0f, 0.0f, 0.0f, 1.0f});
}

// Checks that the skin still exists before touching the cache, then builds the cache if no Apply
// has run yet. For an unknown name the local reference stays null, and that null is the result; no
// message is logged in that case.
GUIStyle* GUISkin::FindStyle(ManagedString* name)
{
    if (!Object::Exists(this))
    {
        Debug::LogError(vantor::StringNew(kDestroyedSkin));
        return nullptr;
    }
    if (m_Styles.ptr == nullptr)
        BuildStyleCache();
    Ref<GUIStyle> style;
    StyleCache::TryGetValue(m_Styles.ptr, name, &style, nullptr);
    return style.ptr;
}

// Gives callers a style to draw with even when the lookup fails. For "tab" in a skin called
// "Dark", outside an event, the warning reads: Unable to find the style 'tab' in the skin 'Dark'
// during the event (none).
GUIStyle* GUISkin::GetStyle(ManagedString* name)
{
    if (GUIStyle* style = FindStyle(name))
        return style;
    // Outside a GUI pass there is no current event to name.
    Event* event = Event::get_current();
    Ref<ManagedString> type = event != nullptr ? vantor::ObjectToString(vantor::Box(event->get_type()))
                                               : vantor::StringNew("(none)");
    Debug::LogWarning(Concat({vantor::StringNew(kUnknownStylePrefix), name, vantor::StringNew(kUnknownStyleSkin),
                              get_name(), vantor::StringNew(kUnknownStyleEvent), type.ptr}));
    return get_error();
}

// The new skin and its default font are in place before the handlers run, so a handler that reads
// either sees the new state. The delegate is null until someone subscribes, hence the test.
void GUISkin::MakeCurrent()
{
    current = this;
    GUIStyle::SetDefaultFont(m_Font.ptr);
    if (m_SkinChanged.ptr != nullptr)
        m_SkinChanged->Invoke();
}

// Makes the shared style on first use. Its red text and vertical stretch are applied by
// BuildStyleCache, not here.
GUIStyle* GUISkin::get_error()
{
    if (ms_Error.ptr == nullptr)
        ms_Error = GUIStyle::New();
    return ms_Error.ptr;
}

// With no current skin this logs an error and still returns the error style, so the conversion
// yields a style in either case.
GUIStyle* GUISkin::StyleFromCurrentSkin(ManagedString* name)
{
    if (current == nullptr)
    {
        Debug::LogError(vantor::StringNew(kNoCurrentSkin));
        return get_error();
    }
    return current->GetStyle(name);
}

namespace
{
// The functions from here on adapt the runtime's calling form to the members: instance ones take
// the object first, static ones an ignored pointer, and all end with a Method argument that goes
// unused.
void GUISettings_ctor(GUISettings* self, const Method*)
{
    Ref<GUISettings>(self)->Construct();
}
void GUISkin_ctor(GUISkin* self, const Method*)
{
    Ref<GUISkin>(self)->Construct();
}
Font* GUISkin_get_font(GUISkin* self, const Method*)
{
    return Ref<GUISkin>(self)->get_font();
}
void GUISkin_set_font(GUISkin* self, Font* value, const Method*)
{
    Ref<GUISkin>(self)->set_font(value);
}
// The slot is a template argument because a property getter receives no index; each instantiation
// gives one property its own function address.
template <int Slot> GUIStyle* GUISkin_GetSlot(GUISkin* self, const Method*)
{
    return Ref<GUISkin>(self)->GetSlot(Slot);
}
template <int Slot> void GUISkin_SetSlot(GUISkin* self, GUIStyle* value, const Method*)
{
    Ref<GUISkin>(self)->SetSlot(Slot, value);
}
vantor::ArrayOf<Ref<GUIStyle>>* GUISkin_get_customStyles(GUISkin* self, const Method*)
{
    return Ref<GUISkin>(self)->get_customStyles();
}
void GUISkin_set_customStyles(GUISkin* self, vantor::ArrayOf<Ref<GUIStyle>>* value, const Method*)
{
    Ref<GUISkin>(self)->set_customStyles(value);
}
GUISettings* GUISkin_get_settings(GUISkin* self, const Method*)
{
    return Ref<GUISkin>(self)->get_settings();
}
void GUISkin_OnEnable(GUISkin* self, const Method*)
{
    Ref<GUISkin>(self)->OnEnable();
}
void GUISkin_Apply(GUISkin* self, const Method*)
{
    Ref<GUISkin>(self)->Apply();
}
void GUISkin_BuildStyleCache(GUISkin* self, const Method*)
{
    Ref<GUISkin>(self)->BuildStyleCache();
}
GUIStyle* GUISkin_FindStyle(GUISkin* self, ManagedString* name, const Method*)
{
    return Ref<GUISkin>(self)->FindStyle(name);
}
GUIStyle* GUISkin_GetStyle(GUISkin* self, ManagedString* name, const Method*)
{
    return Ref<GUISkin>(self)->GetStyle(name);
}
void GUISkin_MakeCurrent(GUISkin* self, const Method*)
{
    Ref<GUISkin>(self)->MakeCurrent();
}
GUIStyle* GUISkin_get_error(void*, const Method*)
{
    return GUISkin::get_error();
}
// The method to call arrives as an untyped pointer and is cast back to a Method before the
// delegate is bound to its target.
void SkinChangedHandler_ctor(GUISkin::SkinChangedHandler* self, vantor::Object* target, void* method,
                              const Method*)
{
    vantor::DelegateInitialize(Ref<GUISkin::SkinChangedHandler>(self).ptr, target,
                               static_cast<const Method*>(method));
}
void SkinChangedHandler_Invoke(GUISkin::SkinChangedHandler* self, const Method*)
{
    Ref<GUISkin::SkinChangedHandler>(self)->Invoke();
}
} // namespace

VANTOR_CLASS_BEGIN(GUISettings, "KavraEngine", "GUISettings", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed | vantor::kTypeSerializable)
VANTOR_FIELD(selectWordOnDoubleClick, vantor::kFieldPrivate)
VANTOR_FIELD(selectLineOnTripleClick, vantor::kFieldPrivate)
VANTOR_FIELD(cursorColor, vantor::kFieldPrivate)
VANTOR_FIELD(cursorFlashSpeed, vantor::kFieldPrivate)
VANTOR_FIELD(selectionColor, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &GUISettings_ctor)
VANTOR_CLASS_END()

#define KAVRA_GUISKIN_SLOT(INDEX, FIELD, PROPERTY)                                                           \
    vantorBuilder.InstanceField<Ref<GUIStyle>>(FIELD, VANTOR_OFFSETOF(Self, m_Slots) + (INDEX) * sizeof(void*), \
                                               vantor::kFieldPrivate);                                       \
    VANTOR_FIELD_ATTRIBUTE(SerializeField, nullptr)                                                          \
    VANTOR_METHOD("get_" PROPERTY, &GUISkin_GetSlot<INDEX>)                                                  \
    VANTOR_METHOD("set_" PROPERTY, &GUISkin_SetSlot<INDEX>)

VANTOR_CLASS_BEGIN(GUISkin, "KavraEngine", "GUISkin", ScriptableObject, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_Font, vantor::kFieldPrivate)
VANTOR_FIELD_ATTRIBUTE(SerializeField, nullptr)
KAVRA_GUISKIN_SLOT(0, "m_style0", "style0")
KAVRA_GUISKIN_SLOT(1, "m_button", "button")
KAVRA_GUISKIN_SLOT(2, "m_style2", "style2")
KAVRA_GUISKIN_SLOT(3, "m_label", "label")
KAVRA_GUISKIN_SLOT(4, "m_style4", "style4")
KAVRA_GUISKIN_SLOT(5, "m_style5", "style5")
KAVRA_GUISKIN_SLOT(6, "m_window", "window")
KAVRA_GUISKIN_SLOT(7, "m_style7", "style7")
KAVRA_GUISKIN_SLOT(8, "m_style8", "style8")
KAVRA_GUISKIN_SLOT(9, "m_style9", "style9")
KAVRA_GUISKIN_SLOT(10, "m_style10", "style10")
KAVRA_GUISKIN_SLOT(11, "m_style11", "style11")
KAVRA_GUISKIN_SLOT(12, "m_style12", "style12")
KAVRA_GUISKIN_SLOT(13, "m_style13", "style13")
KAVRA_GUISKIN_SLOT(14, "m_style14", "style14")
KAVRA_GUISKIN_SLOT(15, "m_style15", "style15")
KAVRA_GUISKIN_SLOT(16, "m_style16", "style16")
KAVRA_GUISKIN_SLOT(17, "m_style17", "style17")
KAVRA_GUISKIN_SLOT(18, "m_style18", "style18")
KAVRA_GUISKIN_SLOT(19, "m_style19", "style19")
VANTOR_FIELD(m_CustomStyles, vantor::kFieldPrivate)
VANTOR_FIELD_ATTRIBUTE(SerializeField, nullptr)
VANTOR_FIELD(m_Settings, vantor::kFieldPrivate)
VANTOR_FIELD_ATTRIBUTE(SerializeField, nullptr)
VANTOR_FIELD(m_Styles, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(ms_Error, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(m_SkinChanged, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(current, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &GUISkin_ctor)
VANTOR_METHOD("get_font", &GUISkin_get_font)
VANTOR_METHOD("set_font", &GUISkin_set_font)
VANTOR_METHOD("get_customStyles", &GUISkin_get_customStyles)
VANTOR_METHOD("set_customStyles", &GUISkin_set_customStyles)
VANTOR_METHOD("get_settings", &GUISkin_get_settings)
VANTOR_METHOD("OnEnable", &GUISkin_OnEnable)
VANTOR_METHOD("Apply", &GUISkin_Apply)
VANTOR_METHOD("BuildStyleCache", &GUISkin_BuildStyleCache)
VANTOR_METHOD("FindStyle", &GUISkin_FindStyle)
VANTOR_METHOD("GetStyle", &GUISkin_GetStyle)
VANTOR_METHOD("MakeCurrent", &GUISkin_MakeCurrent)
VANTOR_STATIC_METHOD("get_error", &GUISkin_get_error)
VANTOR_CLASS_END()
#undef KAVRA_GUISKIN_SLOT

VANTOR_CLASS_BEGIN(GUISkin::SkinChangedHandler, "KavraEngine", "GUISkin/SkinChangedHandler",
                   vantor::MulticastDelegate, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &SkinChangedHandler_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &SkinChangedHandler_Invoke)
VANTOR_CLASS_END()
} // namespace kavraengine
