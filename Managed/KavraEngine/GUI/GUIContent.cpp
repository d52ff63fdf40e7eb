/*
 * Builds the content objects that controls draw and keeps shared ones, so that a call with a bare
 * string or image needs no new object. The class constructor fills the four statics, and the
 * static accessors make sure it has run before they touch them. Temp rewrites one shared object
 * per kind and returns it, so a result holds good until the next Temp call of that kind or
 * ClearStaticCache; NewCopy keeps it longer. The functions near the end bind the same steps to the
 * managed names.
 */
#include "Managed/KavraEngine/GUI/GUIContent.h"

#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

Ref<GUIContent> GUIContent::s_Text;
Ref<GUIContent> GUIContent::s_Image;
Ref<GUIContent> GUIContent::s_TextImage;
Ref<GUIContent> GUIContent::none;

namespace
{
// The class constructor: the empty content and the three temporaries.
void GUIContent_cctor(void*, const Method*)
{
    GUIContent::s_Text = GUIContent::New();
    GUIContent::s_Image = GUIContent::New();
    GUIContent::s_TextImage = GUIContent::New();
    GUIContent::none = GUIContent::New(vantor::StringEmpty());
}

void RunClassConstructor()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<GUIContent>());
}
} // namespace

// Text and tooltip start as the empty string, not null. The constructors run this first and then
// overwrite what they were given, so a content made from a text has an empty tooltip and no image.
void GUIContent::Construct()
{
    m_Text = vantor::StringEmpty();
    m_Image = nullptr;
    m_Tooltip = vantor::StringEmpty();
}

GUIContent* GUIContent::New()
{
    Ref<GUIContent> content = vantor::New<GUIContent>();
    content->Construct();
    return content.Get();
}

GUIContent* GUIContent::New(ManagedString* text)
{
    Ref<GUIContent> content = New();
    content->m_Text = text;
    return content.Get();
}

// A shallow copy: both contents refer to the same string and texture objects, but refilling the
// source later leaves the copy as it was.
GUIContent* GUIContent::NewCopy(GUIContent* src)
{
    Ref<GUIContent> content = New();
    Ref<GUIContent> source(src);
    content->m_Text = source->m_Text;
    content->m_Image = source->m_Image;
    content->m_Tooltip = source->m_Tooltip;
    return content.Get();
}

GUIContent* GUIContent::get_none()
{
    RunClassConstructor();
    return none.ptr;
}

// Sets the text alone and leaves the shared object's other fields as they are. Two calls return
// the same object, so after Temp of a and then Temp of b, both results show b.
GUIContent* GUIContent::Temp(ManagedString* t)
{
    RunClassConstructor();
    s_Text->m_Text = t;
    return s_Text.Get();
}

GUIContent* GUIContent::Temp(Texture* i)
{
    RunClassConstructor();
    s_Image->m_Image = i;
    return s_Image.Get();
}

// Drops the references so that the statics do not keep a callback's strings and textures from
// being collected. The texts become null here, not the empty string that Construct gives.
void GUIContent::ClearStaticCache()
{
    RunClassConstructor();
    s_Text->m_Text = nullptr;
    s_Image->m_Image = nullptr;
    s_TextImage->m_Text = nullptr;
    s_TextImage->m_Image = nullptr;
}

namespace
{
void GUIContent_ctor(GUIContent* self, const Method*)
{
    Ref<GUIContent>(self)->Construct();
}
void GUIContent_ctor_text(GUIContent* self, ManagedString* text, const Method*)
{
    Ref<GUIContent> content(self);
    content->Construct();
    content->m_Text = text;
}
// A null src raises at the first read of source, after Construct has already set the empty values.
void GUIContent_ctor_copy(GUIContent* self, GUIContent* src, const Method*)
{
    Ref<GUIContent> content(self);
    content->Construct();
    Ref<GUIContent> source(src);
    content->m_Text = source->m_Text;
    content->m_Image = source->m_Image;
    content->m_Tooltip = source->m_Tooltip;
}
ManagedString* GUIContent_get_text(GUIContent* self, const Method*)
{
    return Ref<GUIContent>(self)->get_text();
}
void GUIContent_set_text(GUIContent* self, ManagedString* value, const Method*)
{
    Ref<GUIContent>(self)->set_text(value);
}
ManagedString* GUIContent_get_tooltip(GUIContent* self, const Method*)
{
    return Ref<GUIContent>(self)->get_tooltip();
}
GUIContent* GUIContent_Temp_text(void*, ManagedString* t, const Method*)
{
    return GUIContent::Temp(t);
}
GUIContent* GUIContent_Temp_image(void*, Texture* i, const Method*)
{
    return GUIContent::Temp(i);
}
void GUIContent_ClearStaticCache(void*, const Method*)
{
    GUIContent::ClearStaticCache();
}
} // namespace

VANTOR_CLASS_BEGIN(GUIContent, "KavraEngine", "GUIContent", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(m_Text, vantor::kFieldPrivate)
VANTOR_FIELD(m_Image, vantor::kFieldPrivate)
VANTOR_FIELD(m_Tooltip, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_Text, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_Image, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_TextImage, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(none, vantor::kFieldPublic)
VANTOR_STATIC_METHOD(".cctor", &GUIContent_cctor)
VANTOR_METHOD(".ctor", &GUIContent_ctor)
VANTOR_METHOD(".ctor", &GUIContent_ctor_text)
VANTOR_METHOD(".ctor", &GUIContent_ctor_copy)
VANTOR_METHOD("get_text", &GUIContent_get_text)
VANTOR_METHOD("set_text", &GUIContent_set_text)
VANTOR_METHOD("get_tooltip", &GUIContent_get_tooltip)
VANTOR_STATIC_METHOD("Temp", &GUIContent_Temp_text)
VANTOR_STATIC_METHOD("Temp", &GUIContent_Temp_image)
VANTOR_STATIC_METHOD("ClearStaticCache", &GUIContent_ClearStaticCache)
VANTOR_CLASS_END()
} // namespace kavraengine
