/*
 * Draws a text at its transform's position and computes the screen rect it covers. Both paths
 * first settle on a font and material, then fetch a laid-out mesh from the text-mesh cache and
 * derive its placement from the mesh bounds. Drawing puts that placement into the view matrix and
 * runs the material's passes, while the rect applies the same offsets and rounding by hand. The
 * two therefore have to change together, or the reported rect no longer matches what is drawn.
 */
#include "Runtime/IMGUI/GUIText.h"

#include <cmath>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Serialize/TransferFlags.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshCache.h"
#include "Runtime/Text/UTF16String.h"

namespace
{
// The text's offset inside its bounds and the alignment correction of its lines.
struct TextPlacement
{
    float width = 0.0f;
    float height = 0.0f;
    Vector2f offset;
    // The x offset plus the share of the width that the alignment adds: none for 0, half for 1,
    // the whole for 2. The mesh is drawn from here, while the rect starts at offset.x.
    float alignment = 0.0f;
};

TextPlacement PlacementOf(const CachedTextMesh& entry, int alignment, bool pixelCorrect)
{
    TextPlacement placement;
    placement.width = entry.bounds.width;
    placement.height = entry.bounds.height;
    placement.offset = entry.GetTextOffset(Rectf{0.0f, 0.0f, -placement.width, 2.0f * placement.height});
    placement.alignment = placement.offset.x;
    // Half of an odd width would put the glyphs between pixels, so it is rounded for pixel-correct
    // text: a width of 51 gives floor(25.5 + 0.5) = 26 instead of 25.5.
    if (alignment == 1)
        placement.alignment += pixelCorrect ? std::floor(placement.width * 0.5f + 0.5f) : placement.width * 0.5f;
    else if (alignment == 2)
        placement.alignment += placement.width;
    return placement;
}

bool IsFiniteMatrix(const Matrix4x4f& m)
{
    for (float value : m.m_Data)
        if (!std::isfinite(value))
            return false;
    return true;
}
} // namespace

// The order and names of these calls are the stored form, and the one template serves the
// different transfer kinds, so an edit here affects loading and saving alike.
template <class TransferFunction> void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text", kMetaManagerSettings);
    // The text's length varies, so the stream is aligned again before the fields that follow.
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor", kMetaManagerSettings);
    transfer.Transfer(m_Alignment, "m_Alignment", kMetaManagerSettings);
    transfer.Transfer(m_PixelOffset, "m_PixelOffset");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
}

IMPLEMENT_OBJECT_SERIALIZE(GUIText)

GUIText::GUIText(MemoryLabel label, ObjectCreateMode mode) : GUIElement(label, mode) {}

// Turns pixel correctness on although the member starts as false, so an object that was not reset
// behaves differently until its data is loaded. Text, font, material and colour are not touched
// here.
void GUIText::Reset()
{
    Super::Reset();
    m_PixelCorrect = true;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
    m_PixelOffset = Vector2f(0.0f, 0.0f);
}

// Fills in just what is missing. A font without a default material keeps its place and borrows the
// built-in font's material; a material without a font keeps its place and gets the built-in font.
// On failure the outputs may be half set, so callers must not use them after false.
bool GUIText::GetFontAndMaterial(Font*& font, Kavra::Material*& material)
{
    font = m_Font;
    material = m_Material;
    if (font != nullptr && material == nullptr)
        material = font->m_DefaultMaterial;
    if (font != nullptr && material != nullptr)
        return true;
    Font* builtin = GetBuiltinTextFont();
    if (builtin == nullptr)
    {
        LogString("Couldn't load default font!");
        return false;
    }
    // Required even when only the font is missing: with an own material but a built-in font that
    // has no default material, the call still fails.
    Kavra::Material* builtinMaterial = builtin->m_DefaultMaterial;
    if (builtinMaterial == nullptr)
    {
        LogString("Couldn't load default font material!");
        return false;
    }
    if (font == nullptr)
        font = builtin;
    if (material == nullptr)
        material = builtinMaterial;
    return true;
}

// Can be null even when a material is assigned, namely when no font can be found to go with it.
Kavra::Material* GUIText::GetMaterial()
{
    Font* font = nullptr;
    Kavra::Material* material = nullptr;
    return GetFontAndMaterial(font, material) ? material : nullptr;
}

void GUIText::SetMaterial(Kavra::Material* material)
{
    m_Material = PPtr<Kavra::Material>::FromInstanceID(material != nullptr ? material->GetInstanceID() : 0);
}

void GUIText::RenderGUIElement(const Rectf& cameraRect)
{
    if (m_Text.empty() || !IsGfxDevicePresent())
        return;
    Font* font = nullptr;
    Kavra::Material* material = nullptr;
    if (!GetFontAndMaterial(font, material))
        return;
    // The arguments have to stay the same as in GetScreenRect, so that the drawn mesh and the
    // measured one have the same layout.
    CachedTextMesh* entry =
        GetCachedTextMesh(UTF16String(m_Text.c_str()), font, m_Anchor, m_Alignment, m_RichText, m_PixelCorrect,
                          m_Color, m_FontSize, 0.0f, m_TabSize, m_LineSpacing, m_FontStyle);
    const Mesh* mesh = entry != nullptr ? static_cast<Mesh*>(entry->mesh) : nullptr;
    if (mesh == nullptr || mesh->CountIndices() == 0)
        return;

    const TextPlacement placement = PlacementOf(*entry, m_Alignment, m_PixelCorrect);
    const Transform& transform = GetGameObject().GetTransform();
    const Vector3f p = transform.GetPosition();
    Matrix4x4f projection;
    Matrix4x4f view;
    view.SetIdentity();
    if (m_PixelCorrect)
    {
        const float w = cameraRect.width, h = cameraRect.height;
        // One unit is one pixel of the camera rect, with y growing upwards. The mesh's y grows
        // downwards, hence the -1 in the view matrix.
        projection.SetOrtho(0.0f, w, 0.0f, h, -1.0f, 100.0f);
        // Snaps to the nearest whole pixel: at x 0.5 in a camera rect 801 wide with no offset,
        // 400.5 + 0.5 gives 401. The pixel offset goes in before the rounding, so a fractional one
        // cannot blur the text.
        const float x = std::floor(p.x * w + m_PixelOffset.x + 0.5f);
        const float y = std::floor(p.y * h + m_PixelOffset.y + 0.5f);
        // translate(X, Y) × scale(1, -1) × translate(A, -oy).
        view(1, 1) = -1.0f;
        view(0, 3) = x + placement.alignment;
        view(1, 3) = y + placement.offset.y;
    }
    else
    {
        // The units are fractions of the viewport here, so the pixel offset is not applied in this
        // branch.
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        const Vector3f s = transform.GetLossyScale();
        const float k = font->m_PixelScale;
        // Layout units turned into viewport fractions, with ky negative to flip y. At scale 1 and
        // a pixel scale of 0.1, kx is 0.005, so a text 40 units wide covers 0.2 of the viewport's
        // width.
        const float kx = s.x * k * 0.05f, ky = s.y * k * -0.05f;
        // translate(p.x + A kx, p.y - oy ky) × scale(kx, ky).
        view(0, 0) = kx;
        view(1, 1) = ky;
        view(0, 3) = p.x + placement.alignment * kx;
        view(1, 3) = p.y - placement.offset.y * ky;
    }
    // A position or pixel offset that is not a number draws nothing.
    if (!IsFiniteMatrix(view))
        return;

    GfxDevice& device = GetGfxDevice();
    // Declared before the three matrix calls and alive until the passes are drawn, so that it
    // brackets the changes made to the device.
    SavedDeviceMatrices saved(device);
    device.SetProjectionMatrix(projection);
    device.SetWorldMatrix(Matrix4x4f::Identity());
    device.SetViewMatrix(view);
    Shader* shader = material->GetShader();
    const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    const int passes = material->GetPassCount();
    // A pass that yields no channel bindings is skipped and the remaining ones still run.
    for (int pass = 0; pass < passes; ++pass)
        if (const VertexChannelBindings* channels = material->SetPass(pass, subShader))
            entry->Draw(channels->GetSourceMask());
}

Rectf GUIText::GetScreenRect(const Rectf&)
{
    if (m_Text.empty())
        return Rectf();
    Font* font = nullptr;
    Kavra::Material* material = nullptr;
    if (!GetFontAndMaterial(font, material))
        return Rectf();
    CachedTextMesh* entry =
        GetCachedTextMesh(UTF16String(m_Text.c_str()), font, m_Anchor, m_Alignment, m_RichText, m_PixelCorrect,
                          m_Color, m_FontSize, 0.0f, m_TabSize, m_LineSpacing, m_FontStyle);
    if (entry == nullptr)
        return Rectf();
    const TextPlacement placement = PlacementOf(*entry, m_Alignment, m_PixelCorrect);
    const RenderManager* manager = GetRenderManagerPtr();
    const Rectf window = manager != nullptr ? manager->GetWindowRect() : Rectf();
    const float w = window.width, h = window.height;
    const Transform& transform = GetGameObject().GetTransform();
    const Vector3f p = transform.GetPosition();
    Rectf r;
    if (m_PixelCorrect)
    {
        // Uses offset.x and not the alignment value: the rect begins at the left edge of the
        // bounds wherever the lines are anchored in it.
        r.x = placement.offset.x + std::floor(w * p.x + m_PixelOffset.x + 0.5f);
        r.y = placement.offset.y + std::floor(h * p.y + m_PixelOffset.y + 0.5f);
        r.width = placement.width;
        // The text hangs down from its position while screen y grows upwards, so the height starts
        // out negative and is turned round below.
        r.height = -placement.height;
    }
    else
    {
        const Vector3f s = transform.GetLossyScale();
        const float k = font->m_PixelScale;
        const float kx = s.x * k * 0.05f, ky = s.y * k * -0.05f;
        r.x = (p.x + placement.offset.x * kx) * w;
        r.y = (p.y - placement.offset.y * ky) * h;
        r.width = placement.width * kx * w;
        // Negative for a positive y scale because ky is; a negative y scale makes it positive, and
        // the flip below is then skipped.
        r.height = placement.height * ky * h;
    }
    // Moves the origin to the lower edge: y 300 with height -20 becomes y 280 with height 20, the
    // same area.
    if (r.height < 0.0f)
    {
        r.y += r.height;
        r.height = -r.height;
    }
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height))
        return Rectf();
    return r;
}
