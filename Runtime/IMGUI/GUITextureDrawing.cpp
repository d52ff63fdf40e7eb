/*
 * Draws textures as a plain quad or as a grid of nine cells whose borders keep their pixel size,
 * and fits a texture's scale into property sheets. Both drawing paths fill a chunk of the device's
 * dynamic vertex buffer, release it, then draw it once per usable pass. DrawGUITexture works
 * through a material and writes to that material's sheet, while DrawGUITextureGrid applies the
 * shader's passes with a sheet from the caller. The shared material and its shader are created on
 * demand and kept as instance IDs, so the material has to be requested before the shader.
 */
#include "Runtime/IMGUI/GUITextureDrawing.h"

#include <cmath>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/GfxSupport/VertexChannels.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Graphics/Texture/TexEnv.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Position, colour, uv0.
constexpr uint32_t kGUITextureChannels = 13;

// Written straight into the vertex chunk, so the field order and the size must match the channel
// mask: 12 bytes of position, 4 of colour and 8 of uv make 24 without padding.
struct GUITextureVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(GUITextureVertex) == 24);

// Nine cells of two triangles over the 4 x 4 grid, cell (r, c) from b = 4r + c.
struct GridIndices
{
    uint16_t values[54];
    constexpr GridIndices() : values()
    {
        int i = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
            {
                // The cell's first vertex in a grid of four columns; b + 4 is the vertex in the
                // next row. Cell (1, 2) has b = 6 and gives the triangles 6, 10, 7 and 7, 10, 11.
                const int b = 4 * r + c;
                const int cell[6] = {b, b + 4, b + 1, b + 1, b + 4, b + 5};
                for (int k = 0; k < 6; ++k)
                    values[i++] = uint16_t(cell[k]);
            }
    }
};
constexpr GridIndices kGridIndices;
// The same corner order as a grid cell, with two vertices to a row instead of four, so both shapes
// wind the same way.
constexpr uint16_t kQuadIndices[6] = {0, 2, 1, 1, 2, 3};

// The two IDs are stored together, so the shader is the one the material was created with; 0
// stands for none.
struct SharedMaterial
{
    int materialID = 0;
    int shaderID = 0;
};
SharedMaterial s_Shared;
// Registered at the class's start-up (the name table lives from the engine's start-up to its clean-up).
ShaderPropertyNameID s_MainTexName = -1;

// Registers the name on demand when the start-up call has not run or the clean-up has reset the
// ID.
ShaderPropertyNameID MainTexName()
{
    if (s_MainTexName == -1)
        s_MainTexName = ShaderPropertyName::Init("_MainTex");
    return s_MainTexName;
}

bool IsFiniteRect(const Rectf& r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

// The first test is needed because 0 would pass the bit test. For 96, 96 & 95 leaves 64, so it is
// refused; 64 & 63 is 0, so 64 is accepted.
bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Halves go up for negative values too: -0.5 becomes 0, where std::round would give -1. Edges thus
// snap the same way on both sides of the origin.
float Snap(float value)
{
    return std::floor(value + 0.5f);
}

// The four columns (x, u) and four rows (y, v) of a grid, written in order; vertex i = row i / 4, column
// i mod 4.
void WriteGrid(GUITextureVertex* out, const float xs[4], const float us[4], const float ys[4], const float vs[4],
               ColorRGBA32 color)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r * 4 + c] = GUITextureVertex{Vector3f(xs[c], ys[r], 0.0f), color, Vector2f(us[c], vs[r])};
}
} // namespace

// Returns the remembered material while its ID still resolves, otherwise creates a new one and
// replaces both IDs. A failed creation stores 0, so the next call tries again.
Kavra::Material* GetGUITextureMaterial()
{
    auto* material = dynamic_cast<Kavra::Material*>(Object::LookupInstanceID(s_Shared.materialID));
    if (material != nullptr)
        return material;
    ILoadingServices* loading = GetLoadingServices();
    Object* found =
        loading != nullptr ? loading->GetBuiltinResource(ClassID::Shader, "Internal-GUITexture.shader") : nullptr;
    auto* shader = dynamic_cast<Shader*>(found);
    material = Kavra::Material::CreateMaterial(shader, Kavra::Material::kHideAndDontSave);
    s_Shared.materialID = material != nullptr ? material->GetInstanceID() : 0;
    s_Shared.shaderID = shader != nullptr ? shader->GetInstanceID() : 0;
    return material;
}

// A lookup without creation: null until GetGUITextureMaterial has run and found the shader.
Shader* GetGUITextureShader()
{
    return dynamic_cast<Shader*>(Object::LookupInstanceID(s_Shared.shaderID));
}

void InitializeGUITextureDrawing()
{
    s_MainTexName = ShaderPropertyName::Init("_MainTex");
}

// Forgets the IDs without destroying the objects. The name ID goes back to -1 so that a later use
// registers it again.
void CleanupGUITextureMaterial()
{
    s_Shared = SharedMaterial();
    s_MainTexName = -1;
}

void ReleasePropertySheet(Surfex::PropertySheet* sheet)
{
    if (sheet != nullptr)
        sheet->Release();
}

// Puts the texture into the sheet together with the scale that makes uv 1 land on the edge of the
// image and not of its padded storage. An image of 100 x 60 stored as 128 x 64 gets the scale
// 0.78125 x 0.9375.
void ApplyGUITextureScale(Surfex::PropertySheet& sheet, Texture& texture)
{
    const ShaderPropertyNameID name = MainTexName();
    // Comes before the lookup, which has to find the entry for this texture.
    sheet.SetTexture(name, &texture);
    const Surfex::PropertySheet::TextureEntry* entry = sheet.FindTextureEntry(name);
    if (entry == nullptr || entry->texEnv == nullptr)
        return;
    float fx = 1.0f, fy = 1.0f;
    const int dataWidth = texture.GetDataWidth(), dataHeight = texture.GetDataHeight();
    if (texture.GetDimension() == Surfex::kTexDim2D && (!IsPowerOfTwo(dataWidth) || !IsPowerOfTwo(dataHeight)) &&
        !texture.CanUseNonPowerOfTwoSize() && texture.GetLightmapFormat() != 6)
    {
        // The skipped levels shrink the data and storage sizes alike; a texture without mip levels
        // is used at full size.
        const int skip = texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
        const int glWidth = texture.GetGLWidth() >> skip, glHeight = texture.GetGLHeight() >> skip;
        // The shift can bring a small size down to 0, as 1 >> 1 does; scale 1 then avoids the
        // division.
        fx = glWidth < 1 ? 1.0f : float(dataWidth >> skip) / float(glWidth);
        fy = glHeight < 1 ? 1.0f : float(dataHeight >> skip) / float(glHeight);
        entry->texEnv->SetTextureID(texture.GetUnscaledTextureID(), Surfex::kTexDim2D, texture.GetUVScaleX(),
                                    texture.GetUVScaleY());
    }
    // The record's UV scale is the texture's; its own scale carries the padding share.
    sheet.SetTextureScale(name, fx, fy);
    // Clears an offset left from earlier use, since the sheet may belong to a material that
    // outlives this draw.
    sheet.SetTextureOffset(name, 0.0f, 0.0f);
}

// Draws in coordinates where y grows downwards. Borders are in texels of the source and in pixels
// on the screen, so the corners keep their size while the middle stretches.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder,
                    int rightBorder, int topBorder, int bottomBorder, ColorRGBA32 color, Kavra::Material* material)
{
    Kavra::Material* shared = GetGUITextureMaterial();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (!IsFiniteRect(screenRect) || !IsFiniteRect(sourceRect) || !IsGfxDevicePresent())
        return;
    // The edges are rounded, not the size: x 10.4 with width 20.3 runs from 10 to 31. Neighbouring
    // rects that share an edge value therefore meet without a gap.
    const float x0 = Snap(screenRect.x), x3 = Snap(screenRect.x + screenRect.width);
    const float y0 = Snap(screenRect.y), y3 = Snap(screenRect.y + screenRect.height);
    const float u0 = sourceRect.x, u3 = sourceRect.x + sourceRect.width;
    const float v0 = sourceRect.y, v3 = sourceRect.y + sourceRect.height;
    const float tw = float(texture->GetDataWidth()), th = float(texture->GetDataHeight());
    // Without a size the border terms divide by zero: such a texture draws as a plain quad.
    const bool bordered =
        (leftBorder != 0 || rightBorder != 0 || topBorder != 0 || bottomBorder != 0) && tw > 0.0f && th > 0.0f;

    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    const uint32_t vertexCount = bordered ? 16 : 4, indexCount = bordered ? 54 : 6;
    if (!vbo.GetChunk(kGUITextureChannels, vertexCount, indexCount, kPrimitiveTriangles, &vertices, &indices))
        return;
    auto* out = static_cast<GUITextureVertex*>(vertices);
    auto* outIndices = static_cast<uint16_t*>(indices);
    if (bordered)
    {
        const float l = float(leftBorder), r = float(rightBorder), t = float(topBorder), b = float(bottomBorder);
        const float xs[4] = {x0, x0 + l, x3 - r, x3};
        // The border as a share of the texture: 8 texels of a texture 64 wide put the second
        // column at u0 + 0.125.
        const float us[4] = {u0, l / tw + u0, u3 - r / tw, u3};
        // The source's bottom (v0) at the larger y: GUI y grows downwards, texture v upwards.
        const float ys[4] = {y3, y3 - b, y0 + t, y0};
        const float vs[4] = {v0, b / th + v0, v3 - t / th, v3};
        WriteGrid(out, xs, us, ys, vs, color);
        for (int i = 0; i < 54; ++i)
            outIndices[i] = kGridIndices.values[i];
    }
    else
    {
        out[0] = GUITextureVertex{Vector3f(x0, y3, 0.0f), color, Vector2f(u0, v0)};
        out[1] = GUITextureVertex{Vector3f(x3, y3, 0.0f), color, Vector2f(u3, v0)};
        out[2] = GUITextureVertex{Vector3f(x0, y0, 0.0f), color, Vector2f(u0, v3)};
        out[3] = GUITextureVertex{Vector3f(x3, y0, 0.0f), color, Vector2f(u3, v3)};
        for (int i = 0; i < 6; ++i)
            outIndices[i] = kQuadIndices[i];
    }
    // The chunk is released before the material is checked, so the return below cannot leave it
    // open. The counts are the ones requested above.
    vbo.ReleaseChunk(vertexCount, indexCount);

    // The caller's material wins over the shared one.
    Kavra::Material* drawn = material != nullptr ? material : shared;
    if (drawn == nullptr)
        return;
    Surfex::PropertySheet* sheet = drawn->GetPropertySheet();
    // The sheet changes below, past the material: its cached passes go.
    drawn->ClearCachedPasses();
    // Has to precede SetPass so that the passes see this texture. It writes to the material's own
    // sheet, where the texture and scale stay after the draw.
    if (sheet != nullptr)
        ApplyGUITextureScale(*sheet, *texture);
    Shader* shader = drawn->GetShader();
    const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    const int passes = drawn->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
        if (const VertexChannelBindings* channels = drawn->SetPass(pass, subShader))
            vbo.DrawChunk(channels->GetSourceMask());
}

// The whole texture without borders, which takes the four-vertex path.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Kavra::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf{0.0f, 0.0f, 1.0f, 1.0f}, 0, 0, 0, 0, color, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder,
                    int bottomBorder, ColorRGBA32 color, Kavra::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf{0.0f, 0.0f, 1.0f, 1.0f}, leftBorder, rightBorder, topBorder,
                   bottomBorder, color, material);
}

// Takes just the size from the texture; what the shader samples comes from the sheet, which the
// caller has to prepare with ApplyGUITextureScale. It uses 16 vertices even without borders, when
// the outer cells simply have no area.
void DrawGUITextureGrid(const Rectf& screenRect, const Texture& texture, int leftBorder, int rightBorder,
                        int topBorder, int bottomBorder, ColorRGBA32 color, const Surfex::PropertySheet* sheet)
{
    // Must come before GetGUITextureShader, which reads the ID that this call stores.
    Kavra::Material* shared = GetGUITextureMaterial();
    Shader* shader = GetGUITextureShader();
    if (!IsFiniteRect(screenRect) || shader == nullptr || !IsGfxDevicePresent())
        return;
    const float x0 = Snap(screenRect.x), x3 = Snap(screenRect.x + screenRect.width);
    const float y0 = Snap(screenRect.y), y3 = Snap(screenRect.y + screenRect.height);
    const float tw = float(texture.GetDataWidth()), th = float(texture.GetDataHeight());
    const bool sized = tw > 0.0f && th > 0.0f;
    // Without a size the borders drop to 0 in the positions as well as in the uvs, so the middle
    // cell covers the rect with the full texture.
    const float l = sized ? float(leftBorder) : 0.0f, r = sized ? float(rightBorder) : 0.0f;
    const float t = sized ? float(topBorder) : 0.0f, b = sized ? float(bottomBorder) : 0.0f;

    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(kGUITextureChannels, 16, 54, kPrimitiveTriangles, &vertices, &indices))
        return;
    const float xs[4] = {x0, x0 + l, x3 - r, x3};
    const float us[4] = {0.0f, sized ? l / tw : 0.0f, sized ? 1.0f - r / tw : 1.0f, 1.0f};
    // Here y grows upwards, the reverse of DrawGUITexture: v 0 sits at the smaller y and the
    // bottom border is measured from it. From y 100 to 300 with bottom 10 and top 20, the rows lie
    // at 100, 110, 280 and 300.
    const float ys[4] = {y0, y0 + b, y3 - t, y3};
    const float vs[4] = {0.0f, sized ? b / th : 0.0f, sized ? 1.0f - t / th : 1.0f, 1.0f};
    WriteGrid(static_cast<GUITextureVertex*>(vertices), xs, us, ys, vs, color);
    auto* outIndices = static_cast<uint16_t*>(indices);
    for (int i = 0; i < 54; ++i)
        outIndices[i] = kGridIndices.values[i];
    vbo.ReleaseChunk(16, 54);

    // The passes are applied through the shader directly, so the shared material contributes just
    // its state hash, or 0 when it could not be created.
    const uint32_t stateKey = shared != nullptr ? shared->GetStateHash() : 0;
    const int subShader = shader->GetActiveSubShaderIndex();
    const int passes = shader->GetActiveSubShaderPassCount();
    for (int pass = 0; pass < passes; ++pass)
        if (const VertexChannelBindings* channels = shader->ApplyPass(subShader, pass, stateKey, sheet))
            vbo.DrawChunk(channels->GetSourceMask());
}
