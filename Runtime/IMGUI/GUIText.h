#pragma once

// GUIText (class 132): a text drawn on the screen at its transform's x, y in viewport units, laid out
// through the shared text-mesh cache in its font (the built-in "Arial.ttf" when it has none) and drawn with
// its material (the font's default material when it has none). Pixel-correct texts are laid out one layout
// pixel to a screen pixel at a snapped position; others scale with the transform. Main thread only.

#include <string>

#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/IMGUI/GUIElement.h"

class Font;
namespace Kavra
{
class Material;
}

class GUIText : public GUIElement
{
    DECLARE_OBJECT_CLASS(GUIText, GUIElement)

    GUIText(MemoryLabel label, ObjectCreateMode mode);
    ~GUIText() override = default;

    // Pixel correct, anchor and alignment 0, line spacing 1, tab size 4, pixel offset 0.
    void Reset() override;
    // Stored form version 3 after Behaviour's (see GUIText.cpp).
    DECLARE_OBJECT_SERIALIZE()

    void RenderGUIElement(const Rectf& cameraRect) override;
    // The drawn text's rect in screen pixels (the camera rect is not used); (0, 0, 0, 0) for an empty text,
    // without a font, or at a position that is not a number.
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    // The font and material in use: the own ones, the font's default material, the built-in font and its
    // material; false (after "Couldn't load default font!" or "Couldn't load default font material!") when
    // the built-in font is needed and missing.
    bool GetFontAndMaterial(Font*& font, Kavra::Material*& material);
    // The material in use (null when none is found).
    Kavra::Material* GetMaterial();
    // Stores the material's instance ID (null stores 0).
    void SetMaterial(Kavra::Material* material);

    std::string m_Text;
    int16_t m_Anchor = 0;
    int16_t m_Alignment = 0;
    Vector2f m_PixelOffset;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    PPtr<Font> m_Font;
    PPtr<Kavra::Material> m_Material;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    ColorRGBA32 m_Color{255, 255, 255, 255};
    bool m_PixelCorrect = false;
    bool m_RichText = true;
};
