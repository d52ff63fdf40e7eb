// Fonts and gradients

// The callbacks of KavraEngine.GUIElement, GUITexture, GUIText and GUILayer: the legacy screen-space
// elements as scripts set them up, and the layer's hit test. A self wrapper that resolves to no element
// (or layer) of the class raises System.NullReferenceException with an empty message; camera and texture
// arguments that resolve to nothing pass on as null.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/IMGUI/GUIElement.h"
#include "Runtime/IMGUI/GUILayer.h"
#include "Runtime/IMGUI/GUIText.h"
#include "Runtime/IMGUI/GUITexture.h"
#include "Runtime/Player/Resources/BuiltinResourceRegistry.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Shaders/Material.h"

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
