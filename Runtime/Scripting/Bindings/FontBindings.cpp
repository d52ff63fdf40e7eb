// The callbacks of KavraEngine.Font and KavraEngine.Gradient.
//
// Font: the receiver goes through the strict conversion (null, destroyed or of another class raises
// System.NullReferenceException with an empty message). Size and style 0 ask for the font's own.
//
// Gradient: the managed gradient holds its native Gradient in its first field, made by Init (white keys
// at both ends) and freed by Cleanup (the finaliser's call); a second Cleanup does nothing.
//
// GUI elements: the callbacks of KavraEngine.GUIElement, GUITexture, GUIText and GUILayer: the legacy
// screen-space elements as scripts set them up, and the layer's hit test. A self wrapper that resolves to no
// element (or layer) of the class raises System.NullReferenceException with an empty message; camera and
// texture arguments that resolve to nothing pass on as null.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/Curves/Gradient.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/IMGUI/GUIElement.h"
#include "Runtime/IMGUI/GUILayer.h"
#include "Runtime/IMGUI/GUIText.h"
#include "Runtime/IMGUI/GUITexture.h"
#include "Runtime/Player/Resources/BuiltinResourceRegistry.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/UTF16String.h"

namespace
{
// KavraEngine.CharacterInfo as scripts hold it: the character, the glyph and texture rectangles, the
// advance, the size and style asked for, and whether the texture holds the glyph rotated.
struct ScriptCharacterInfo
{
    int32_t index;
    Rectf vert;
    Rectf uv;
    float width;
    int32_t size;
    int32_t style;
    bool flipped;
};
static_assert(sizeof(ScriptCharacterInfo) == 52);
} // namespace

// Fonts ------------------------------------------------------------------------------------------------

ScriptingObjectPtr Font_get_material(ScriptingObjectPtr self)
{
    return ScriptingWrapperForObject(WrapperToNativeObjectOrThrow<Font>(self)->GetMaterial());
}

// A dynamic font asks its outline faces (and so does not claim characters they lack); a bitmap font its
// character table.
uint32_t Font_HasCharacter(ScriptingObjectPtr self, uint16_t character)
{
    return WrapperToNativeObjectOrThrow<Font>(self)->HasGlyph(character, 0, 0) ? 1u : 0u;
}

ScriptingArrayPtr Font_get_fontNames(ScriptingObjectPtr self)
{
    const std::vector<std::string> names = WrapperToNativeObjectOrThrow<Font>(self)->GetFontNames();
    ScriptingArrayPtr array = ScriptingArrayNew(GetCommonScriptingClasses().systemString,
                                                int(sizeof(ScriptingObjectPtr)), int(names.size()));
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < names.size(); ++i)
        ScriptingArraySetElement(array, int(i), ScriptingStringNew(names[i].c_str()));
    return array;
}

// The text reaches the font as UTF-16 units (a null text requests nothing); the answer is not returned.
void Font_RequestCharactersInTexture(ScriptingObjectPtr self, ScriptingStringPtr characters, int32_t size,
                                     int32_t style)
{
    Font& font = *WrapperToNativeObjectOrThrow<Font>(self);
    ScriptStringArg utf8(characters);
    const UTF16String units(utf8.CStr());
    font.RequestCharactersInTexture(units.text, units.length, size, style);
}

// False, with the record as it was, when the glyph is not in the font texture.
uint32_t Font_GetCharacterInfo(ScriptingObjectPtr self, uint16_t character, ScriptCharacterInfo* info,
                               int32_t size, int32_t style)
{
    Font& font = *WrapperToNativeObjectOrThrow<Font>(self);
    CharacterInfo record;
    if (!font.GetCharacterInfo(character, size, style, record))
        return 0u;
    if (info == nullptr)
        return 0u;
    info->index = int32_t(record.index);
    info->size = record.size;
    info->style = record.style;
    info->uv = record.uv;
    info->vert = record.vert;
    info->flipped = record.flipped;
    info->width = record.width;
    return 1u;
}

uint32_t Font_get_dynamic(ScriptingObjectPtr self)
{
    return WrapperToNativeObjectOrThrow<Font>(self)->IsDynamic() ? 1u : 0u;
}

int32_t Font_get_fontSize(ScriptingObjectPtr self)
{
    return WrapperToNativeObjectOrThrow<Font>(self)->GetFontSize();
}

// Gradients --------------------------------------------------------------------------------------------

namespace
{
// The label of the managed class's own constructor, so that a gradient made either way is freed by either.
constexpr MemoryLabel kGradientLabel = kMemScriptingNativeRuntime;

Gradient*& NativeGradientSlot(ScriptingObjectPtr self)
{
    return *reinterpret_cast<Gradient**>(reinterpret_cast<char*>(self) + sizeof(vantor::ManagedObjectHeader));
}
} // namespace

// A gradient the object held already is freed first.
void Gradient_Init(ScriptingObjectPtr self)
{
    if (self == nullptr)
        RaiseNullReferenceException("GetRef");
    Gradient*& slot = NativeGradientSlot(self);
    Gradient* previous = slot;
    slot = KAVRA_NEW(Gradient, kGradientLabel)();
    if (previous != nullptr)
        KAVRA_DELETE(previous, kGradientLabel);
}

void Gradient_Cleanup(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    Gradient*& slot = NativeGradientSlot(self);
    Gradient* gradient = slot;
    slot = nullptr;
    if (gradient != nullptr)
        KAVRA_DELETE(gradient, kGradientLabel);
}

// GUI elements and layer ------------------------------------------------------------------------------

// The camera's pixel rect, or the whole screen without a camera, handed to the element.
Rectf GUIElement_GetScreenRect(ScriptingObjectPtr self, ScriptingObjectPtr camera)
{
    GUIElement* element = WrapperToNativeObjectOrThrow<GUIElement>(self);
    return element->GetScreenRect(GetScreenViewportRect(WrapperToNativeObject<Camera>(camera)));
}

void GUITexture_INTERNAL_set_color(ScriptingObjectPtr self, ColorRGBAf* value)
{
    WrapperToNativeObjectOrThrow<GUITexture>(self)->SetColor(*value);
}

void GUITexture_set_texture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    WrapperToNativeObjectOrThrow<GUITexture>(self)->SetTexture(WrapperToNativeObject<Texture>(texture));
}

// A null string clears the text.
void GUIText_set_text(ScriptingObjectPtr self, ScriptingStringPtr text)
{
    GUIText* element = WrapperToNativeObjectOrThrow<GUIText>(self);
    element->m_Text = ScriptStringArg(text).AsUtf8();
}

// The element's own material instance: its material, else the built-in "Font.mat", instantiated for the
// element once and kept as its material, so a second call answers the same instance.
ScriptingObjectPtr GUIText_get_material(ScriptingObjectPtr self)
{
    GUIText* element = WrapperToNativeObjectOrThrow<GUIText>(self);
    Kavra::Material* material = element->m_Material;
    if (material == nullptr)
        material = static_cast<Kavra::Material*>(
            GetBuiltinResourceRegistry().GetResource(ClassID::Material, "Font.mat"));
    Kavra::Material* instance = Kavra::Material::GetInstantiatedMaterial(material, element, false);
    if (instance != material)
        element->SetMaterial(instance);
    return ScriptingWrapperForObject(instance);
}

// Cut to the element's 16-bit field.
void GUIText_set_alignment(ScriptingObjectPtr self, int32_t alignment)
{
    WrapperToNativeObjectOrThrow<GUIText>(self)->m_Alignment = int16_t(alignment);
}

void GUIText_set_anchor(ScriptingObjectPtr self, int32_t anchor)
{
    WrapperToNativeObjectOrThrow<GUIText>(self)->m_Anchor = int16_t(anchor);
}

// The element under the screen position (x, y in pixels), or null.
ScriptingObjectPtr GUILayer_INTERNAL_CALL_HitTest(ScriptingObjectPtr self, Vector3f* position)
{
    return ScriptingWrapperForObject(WrapperToNativeObjectOrThrow<GUILayer>(self)->HitTest(*position));
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/FontBindings.def"
#undef KAVRA_BINDING
