/*
 * Forwards the script-facing font members to the engine's internal calls and runs the script
 * delegates when a font texture has been rebuilt. Listeners for any font sit in one static
 * delegate, while each font also has a callback of its own. The class initialiser clears the
 * static delegate, so the code that uses it first makes sure that the initialiser has run. The
 * small functions near the end adapt these members to the runtime's calling form, and the class
 * records register them by name.
 */
#include "Managed/KavraEngine/Text/Font.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::Method;
using vantor::Ref;

// One combined delegate for all fonts, null while nobody listens.
Ref<Font::TextureRebuiltHandler> Font::textureRebuilt;

namespace
{
// Must come before any use of the static event. If the initialiser ran later, it would set the
// field to null and drop the listeners added so far.
void EnsureInitialized()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<Font>());
}
} // namespace

void Font::FontTextureRebuildCallback::Invoke()
{
    vantor::DelegateInvoke<void>(this);
}

void Font::TextureRebuiltHandler::Invoke(Font* font)
{
    vantor::DelegateInvoke<void>(this, font);
}

void Font::add_textureRebuilt(TextureRebuiltHandler* value)
{
    EnsureInitialized();
    // Combining gives back a delegate that has to be stored, and the cast checks its type before
    // the field changes. If the cast raises, the earlier listeners stay.
    textureRebuilt = vantor::Cast<TextureRebuiltHandler>(vantor::DelegateCombine(textureRebuilt.ptr, value));
}

void Font::remove_textureRebuilt(TextureRebuiltHandler* value)
{
    EnsureInitialized();
    textureRebuilt = vantor::Cast<TextureRebuiltHandler>(vantor::DelegateRemove(textureRebuilt.ptr, value));
}

void Font::InvokeTextureRebuilt_Internal(Font* font)
{
    EnsureInitialized();
    // Works on a local reference, so a listener that adds or removes handlers during the call does
    // not change which delegate is tested and run here.
    Ref<TextureRebuiltHandler> listeners = textureRebuilt;
    if (listeners.ptr != nullptr)
        listeners->Invoke(font);
    // A null font raises here, after the listeners ran.
    Ref<FontTextureRebuildCallback> callback = Ref<Font>(font)->textureRebuildCallback;
    // The callback was read after the listeners ran, so one that a listener has just set on this
    // font is called in the same pass.
    if (callback.ptr != nullptr)
        callback->Invoke();
}

Material* Font::get_material()
{
    // The getter returns the engine function, which is then called with this font. The cast is not
    // checked at run time and relies on the engine returning a material.
    return static_cast<Material*>(icall::Get_Font_get_material()(this));
}

bool Font::HasCharacter(uint16_t c)
{
    // The character is a single 16-bit unit, so one above FFFF cannot be asked for.
    return icall::Get_Font_HasCharacter()(this, c) != 0;
}

vantor::ManagedArray* Font::get_fontNames()
{
    return icall::Get_Font_get_fontNames()(this);
}

void Font::RequestCharactersInTexture(vantor::ManagedString* characters)
{
    // The shorter overloads fill in size 0 and the normal style and end in the three-argument one,
    // which alone calls the engine.
    RequestCharactersInTexture(characters, 0, FontStyle::Normal);
}

void Font::RequestCharactersInTexture(vantor::ManagedString* characters, int32_t size)
{
    RequestCharactersInTexture(characters, size, FontStyle::Normal);
}

void Font::RequestCharactersInTexture(vantor::ManagedString* characters, int32_t size, FontStyle style)
{
    icall::Get_Font_RequestCharactersInTexture()(this, characters, size, int32_t(style));
}

bool Font::GetCharacterInfo(uint16_t c, CharacterInfo& info)
{
    return GetCharacterInfo(c, info, 0, FontStyle::Normal);
}

bool Font::GetCharacterInfo(uint16_t c, CharacterInfo& info, int32_t size)
{
    return GetCharacterInfo(c, info, size, FontStyle::Normal);
}

bool Font::GetCharacterInfo(uint16_t c, CharacterInfo& info, int32_t size, FontStyle style)
{
    // The engine writes straight into the caller's record through its address. The style goes over
    // as its number, for example 3 for bold and italic.
    return icall::Get_Font_GetCharacterInfo()(this, c, &info, size, int32_t(style)) != 0;
}

bool Font::get_dynamic()
{
    return icall::Get_Font_get_dynamic()(this) != 0;
}

int32_t Font::get_fontSize()
{
    return icall::Get_Font_get_fontSize()(this);
}

namespace
{
void Font_cctor(void*, const Method*)
{
    Font::textureRebuilt = nullptr;
}
// Static methods receive an unused first pointer in place of an object, and the method record
// comes last.
void Font_InvokeTextureRebuilt_Internal(void*, Font* font, const Method*)
{
    Font::InvokeTextureRebuilt_Internal(font);
}
void Font_add_textureRebuilt(void*, Font::TextureRebuiltHandler* value, const Method*)
{
    Font::add_textureRebuilt(value);
}
void Font_remove_textureRebuilt(void*, Font::TextureRebuiltHandler* value, const Method*)
{
    Font::remove_textureRebuilt(value);
}
// The method arrives as an untyped pointer and is cast back to a method record, which the delegate
// keeps together with its target.
void FontTextureRebuildCallback_ctor(Font::FontTextureRebuildCallback* self, vantor::Object* target,
                                     void* method, const Method*)
{
    vantor::DelegateInitialize(Ref<Font::FontTextureRebuildCallback>(self).ptr, target,
                               static_cast<const Method*>(method));
}
void FontTextureRebuildCallback_Invoke(Font::FontTextureRebuildCallback* self, const Method*)
{
    // Going through the reference wrapper makes a null delegate raise the null-reference error.
    Ref<Font::FontTextureRebuildCallback>(self)->Invoke();
}
void TextureRebuiltHandler_ctor(Font::TextureRebuiltHandler* self, vantor::Object* target, void* method,
                                const Method*)
{
    vantor::DelegateInitialize(Ref<Font::TextureRebuiltHandler>(self).ptr, target,
                               static_cast<const Method*>(method));
}
void TextureRebuiltHandler_Invoke(Font::TextureRebuiltHandler* self, Font* font, const Method*)
{
    Ref<Font::TextureRebuiltHandler>(self)->Invoke(font);
}
} // namespace

// Lists the fields in the order in which the struct declares them. A field added there needs an
// entry here too.
VANTOR_CLASS_BEGIN(CharacterInfo, "KavraEngine", "CharacterInfo", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(index, vantor::kFieldPublic)
VANTOR_FIELD(vert, vantor::kFieldPublic)
VANTOR_FIELD(uv, vantor::kFieldPublic)
VANTOR_FIELD(width, vantor::kFieldPublic)
VANTOR_FIELD(size, vantor::kFieldPublic)
VANTOR_FIELD(style, vantor::kFieldPublic)
VANTOR_FIELD(flipped, vantor::kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Font, "KavraEngine", "Font", Object, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(textureRebuildCallback, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(textureRebuilt, vantor::kFieldPrivate)
VANTOR_STATIC_METHOD(".cctor", &Font_cctor)
VANTOR_STATIC_METHOD("InvokeTextureRebuilt_Internal", &Font_InvokeTextureRebuilt_Internal)
VANTOR_STATIC_METHOD("add_textureRebuilt", &Font_add_textureRebuilt)
VANTOR_STATIC_METHOD("remove_textureRebuilt", &Font_remove_textureRebuilt)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Font::FontTextureRebuildCallback, "KavraEngine", "Font/FontTextureRebuildCallback",
                   vantor::MulticastDelegate, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &FontTextureRebuildCallback_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &FontTextureRebuildCallback_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Font::TextureRebuiltHandler, "KavraEngine", "Font/TextureRebuiltHandler",
                   vantor::MulticastDelegate, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &TextureRebuiltHandler_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &TextureRebuiltHandler_Invoke)
VANTOR_CLASS_END()
} // namespace kavraengine

// Stands outside the namespace, like the enum's declaration in the header, so the name is written
// in full.
VANTOR_ENUM_BEGIN(kavraengine::FontStyle, "KavraEngine", "FontStyle")
VANTOR_CLASS_END()
