/*
 * Draws a texture over a screen rect derived from its transform and pixel inset. The state that
 * ties the methods together is a property sheet holding the texture and its scale: the setters and
 * the load step rebuild it, and drawing rebuilds it when the remembered size or mip skip no longer
 * matches the texture. The tint is not in the sheet but travels with the vertices.
 */
#include "Runtime/IMGUI/GUITexture.h"

#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Math/StoredRectf.h"
#include "Runtime/Foundation/Serialize/TransferFlags.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/IMGUI/GUITextureDrawing.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// A texture without mip levels has none to skip, so the limit does not apply to it. Null gives the
// limit, the same value the constructor starts with.
int MipSkipOf(const Texture* texture)
{
    return texture == nullptr || texture->HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
}
} // namespace

template <class TransferFunction> void GUITexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture", kMetaManagerSettings);
    transfer.Transfer(m_Color, "m_Color", kMetaManagerSettings);
    TransferStoredRectf(transfer, m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}

IMPLEMENT_OBJECT_SERIALIZE(GUITexture)

GUITexture::GUITexture(MemoryLabel label, ObjectCreateMode mode)
    : GUIElement(label, mode), m_TextureMipSkip(Texture::GetMasterTextureLimit())
{
}

GUITexture::~GUITexture()
{
    ReleasePropertySheet(m_Sheet);
    m_Sheet = nullptr;
}

void GUITexture::InitializeClass()
{
    InitializeGUITextureDrawing();
}

void GUITexture::CleanupClass()
{
    CleanupGUITextureMaterial();
}

void GUITexture::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
    m_PixelInset = Rectf();
}

// The remembered size is not updated here, so after a first load it is still 0 and the first draw
// of a sized texture builds the sheet once more.
void GUITexture::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    BuildSheet();
}

Texture* GUITexture::GetTexture() const
{
    return m_Texture;
}

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = texture;
    // Remembered because RenderGUIElement compares them with the live texture to notice a change
    // that did not come through this setter.
    m_TextureWidth = texture != nullptr ? texture->GetDataWidth() : 0;
    m_TextureHeight = texture != nullptr ? texture->GetDataHeight() : 0;
    m_TextureMipSkip = MipSkipOf(texture);
    BuildSheet();
}

void GUITexture::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    BuildSheet();
}

void GUITexture::BuildSheet()
{
    // Called for its effect: it creates the shared material when needed and records the shader ID
    // that GetGUITextureShader reads below.
    GetGUITextureMaterial();
    ReleasePropertySheet(m_Sheet);
    // Cleared at once, since the early return would otherwise leave a pointer to a released sheet.
    m_Sheet = nullptr;
    Texture* texture = m_Texture;
    Shader* shader = GetGUITextureShader();
    if (texture == nullptr || shader == nullptr)
        return;
    m_Sheet = shader->MakePropertySheet();
    if (m_Sheet != nullptr)
        ApplyGUITextureScale(*m_Sheet, *texture);
}

// The inset's x and y shift both edges, its width and height just the far ones. For position 0.5,
// scale 0.1, a camera 800 wide and an inset of x -10, width 20: the left edge is 360 - 10 = 350,
// the right 440 + 10 = 450, so the width is 100.
Rectf GUITexture::GetScreenRect(const Rectf& cameraRect)
{
    const Transform& transform = GetGameObject().GetTransform();
    const Vector3f p = transform.GetPosition();
    const Vector3f s = transform.GetLossyScale();
    const float w = cameraRect.width, h = cameraRect.height;
    const Rectf& inset = m_PixelInset;
    Rectf r;
    r.x = inset.x + w * (p.x - s.x * 0.5f);
    r.y = inset.y + h * (p.y - s.y * 0.5f);
    r.width = w * (p.x + s.x * 0.5f) + inset.x + inset.width - r.x;
    r.height = h * (p.y + s.y * 0.5f) + inset.y + inset.height - r.y;
    return r;
}

void GUITexture::RenderGUIElement(const Rectf& cameraRect)
{
    Texture* texture = m_Texture;
    if (texture == nullptr || !IsGfxDevicePresent())
        return;
    const int mipSkip = MipSkipOf(texture);
    // A missing sheet also leads here, so a build that failed earlier is tried again at each draw.
    if (texture->GetDataWidth() != m_TextureWidth || texture->GetDataHeight() != m_TextureHeight ||
        mipSkip != m_TextureMipSkip || m_Sheet == nullptr)
    {
        m_TextureWidth = texture->GetDataWidth();
        m_TextureHeight = texture->GetDataHeight();
        m_TextureMipSkip = mipSkip;
        BuildSheet();
    }
    if (m_Sheet == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    SavedDeviceMatrices saved(device);
    LoadPixelMatrix(Rectf{0.0f, 0.0f, cameraRect.width, cameraRect.height}, device, true, false);
    device.SetWorldMatrix(Matrix4x4f::Identity());
    DrawGUITextureGrid(GetScreenRect(cameraRect), *texture, m_LeftBorder, m_RightBorder, m_TopBorder, m_BottomBorder,
                       m_Color.ToColorRGBA32(), m_Sheet);
}
