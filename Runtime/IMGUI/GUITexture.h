#pragma once

// GUITexture (class 131): a texture drawn on the screen, centred at its transform's x, y in viewport units
// and sized by its transform's x, y scale in viewport units, its corners moved by the pixel inset, as a
// bordered quad (nine slices) tinted by its colour. It keeps its own property sheet of the GUI texture
// shader, rebuilt when the texture, the colour, the texture's size or the mip skip changes. Main thread only.

#include <cstdint>

#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/IMGUI/GUIElement.h"

class Texture;
namespace Surfex
{
class PropertySheet;
}

class GUITexture : public GUIElement
{
    DECLARE_OBJECT_CLASS(GUITexture, GUIElement)

    GUITexture(MemoryLabel label, ObjectCreateMode mode);
    // Releases the sheet.
    ~GUITexture() override;

    // Registers the drawing's property name; forgets the shared GUI texture material (the class's
    // start-up and clean-up).
    static void InitializeClass();
    static void CleanupClass();

    // Colour (0.5, 0.5, 0.5, 0.5), borders 0, pixel inset (0, 0, 0, 0).
    void Reset() override;
    // Behaviour's step, then the sheet rebuilt.
    void OnAfterLoad(int mode) override;
    // Stored form after Behaviour's: "m_Texture", "m_Color", "m_PixelInset", the four borders.
    DECLARE_OBJECT_SERIALIZE()

    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    // The texture (null: none) with its data size and mip skip remembered, then the sheet rebuilt.
    void SetTexture(Texture* texture);
    Texture* GetTexture() const;
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    // The sheet used for drawing (null without a texture).
    const Surfex::PropertySheet* GetPropertySheet() const { return m_Sheet; }

    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color{0.5f, 0.5f, 0.5f, 0.5f};
    Rectf m_PixelInset;
    int32_t m_LeftBorder = 0;
    int32_t m_RightBorder = 0;
    int32_t m_TopBorder = 0;
    int32_t m_BottomBorder = 0;

private:
    void BuildSheet();

    Surfex::PropertySheet* m_Sheet = nullptr; // one reference, owned
    int32_t m_TextureWidth = 0;
    int32_t m_TextureHeight = 0;
    int32_t m_TextureMipSkip = 0;
};
