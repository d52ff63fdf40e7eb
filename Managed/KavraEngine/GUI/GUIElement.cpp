/*
 * Forwards the legacy GUI elements' calls to the engine's native functions and keeps no state in
 * the wrappers. Colours and vectors cross by address and enums as int32_t; the records at the end
 * register the classes without fields or methods.
 */
#include "Managed/KavraEngine/GUI/GUIElement.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Texture.h"

namespace kavraengine
{
Rect GUIElement::GetScreenRect(Camera* camera)
{
    return icall::Get_GUIElement_GetScreenRect()(this, camera);
}

Rect GUIElement::GetScreenRect()
{
    return GetScreenRect(nullptr);
}

// The address is that of the by-value parameter, so it holds good until this call returns and no
// longer.
void GUITexture::set_color(Color value)
{
    INTERNAL_set_color(&value);
}

void GUITexture::INTERNAL_set_color(Color* value)
{
    icall::Get_GUITexture_INTERNAL_set_color()(this, value);
}

void GUITexture::set_texture(Texture* value)
{
    icall::Get_GUITexture_set_texture()(this, value);
}

void GUIText::set_text(vantor::ManagedString* value)
{
    icall::Get_GUIText_set_text()(this, value);
}

// The cast makes no run-time check; the type rests on what the native function returns.
Material* GUIText::get_material()
{
    return static_cast<Material*>(icall::Get_GUIText_get_material()(this));
}

// The native side receives the bare number, so renumbering the enum would change the alignment
// that is set.
void GUIText::set_alignment(TextAlignment value)
{
    icall::Get_GUIText_set_alignment()(this, static_cast<int32_t>(value));
}

void GUIText::set_anchor(TextAnchor value)
{
    icall::Get_GUIText_set_anchor()(this, static_cast<int32_t>(value));
}

GUIElement* GUILayer::INTERNAL_CALL_HitTest(GUILayer* self, Vector3* screenPosition)
{
    return static_cast<GUIElement*>(icall::Get_GUILayer_INTERNAL_CALL_HitTest()(self, screenPosition));
}

GUIElement* GUILayer::HitTest(Vector3 screenPosition)
{
    return INTERNAL_CALL_HitTest(this, &screenPosition);
}

VANTOR_CLASS_BEGIN(GUIElement, "KavraEngine", "GUIElement", Behaviour, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(GUITexture, "KavraEngine", "GUITexture", GUIElement,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(GUIText, "KavraEngine", "GUIText", GUIElement, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(GUILayer, "KavraEngine", "GUILayer", Behaviour, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
} // namespace kavraengine

VANTOR_ENUM_BEGIN(kavraengine::TextAlignment, "KavraEngine", "TextAlignment")
VANTOR_CLASS_END()
