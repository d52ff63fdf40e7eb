#pragma once

// KavraEngine.GUIElement, GUITexture, GUIText and GUILayer: the legacy screen-space elements, placed by
// their transform in viewport units and drawn by a camera's GUI layer, which also answers which element
// lies under a screen point. Engine-object wrappers with no fields of their own; a null or destroyed
// element raises System.NullReferenceException on the native side.

#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Component.h"
#include "Managed/KavraEngine/Text/TextAlignment.h"

namespace kavraengine
{
struct Camera;
struct Material;
struct Texture;

struct GUIElement : Behaviour
{
    VANTOR_DECLARE_CLASS(GUIElement);

    // The element's rectangle in screen pixels on the camera's pixel rect (the whole screen for null).
    Rect GetScreenRect(Camera* camera);
    Rect GetScreenRect();
};

struct GUITexture : GUIElement
{
    VANTOR_DECLARE_CLASS(GUITexture);

    void set_color(Color value);
    void INTERNAL_set_color(Color* value);
    // Null draws nothing.
    void set_texture(Texture* value);
};

struct GUIText : GUIElement
{
    VANTOR_DECLARE_CLASS(GUIText);

    void set_text(vantor::ManagedString* value);
    // The element's own instance of its material (of the built-in font material when it has none); the
    // same instance on every call.
    Material* get_material();
    void set_alignment(TextAlignment value);
    void set_anchor(TextAnchor value);
};

struct GUILayer : Behaviour
{
    VANTOR_DECLARE_CLASS(GUILayer);

    static GUIElement* INTERNAL_CALL_HitTest(GUILayer* self, Vector3* screenPosition);
    // The topmost element of the layer's camera under the screen position (pixels), or null.
    GUIElement* HitTest(Vector3 screenPosition);
};
} // namespace kavraengine
