/*
 * Draws GUI styles: a rect, a content and a set of state flags become a background quad, a text
 * mesh and an image, masked to a clip rect. DrawWithControlID derives the flags from the hot
 * control, the keyboard focus and the mouse, then hands over to Draw, which snaps the rect, picks
 * a look through SelectState, and runs DrawBackground before DrawContent. That order matters,
 * because DrawBackground sets the clip texture rect that DrawContent relies on when it does not
 * narrow it. The materials, the clip texture and the property names live in file-wide statics that
 * are filled on first use and emptied by CleanupGUIStyleMaterials.
 */
#include "Runtime/IMGUI/GUIStyle.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/TexEnv.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/IMGUI/GUITextureDrawing.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshCache.h"

namespace
{
// Objects are held by instance ID, not by pointer, so one destroyed elsewhere looks up as null and
// is made again instead of leaving a dangling pointer. An ID of 0 means none was made.
struct GUIMaterials
{
    int clipMaterial = 0;
    int blitMaterial = 0;
    int textMaterial = 0;
    int clipTexture = 0;
    // What the text material was last given, so that an unchanged colour or glyph texture is not set (and
    // its passes not rebuilt) for every text; forgotten when the material is made again.
    ColorRGBAf textColor{-1.0f, -1.0f, -1.0f, -1.0f};
    // Starts at -1 and not 0 because DrawClippedText uses 0 for "no glyph texture"; the first text
    // therefore sets the texture even when it has none.
    int textTexture = -1;
};
GUIMaterials s_Materials;

// IDs of shader properties, -1 until Names() has looked them up.
struct GUIPropertyNames
{
    ShaderPropertyNameID color = -1;
    ShaderPropertyNameID mainTex = -1;
    ShaderPropertyNameID clipTexture = -1;
    ShaderPropertyNameID clipTextureMatrix = -1;
};
GUIPropertyNames s_Names;

const GUIPropertyNames& Names()
{
    // The color field stands for all four, since they are filled together and reset together. Read
    // them through Names(), because s_Names itself may still hold -1.
    if (s_Names.color == -1)
    {
        s_Names.color = ShaderPropertyName::Init("_Color");
        s_Names.mainTex = ShaderPropertyName::Init("_MainTex");
        s_Names.clipTexture = ShaderPropertyName::Init("_GUIClipTexture");
        s_Names.clipTextureMatrix = ShaderPropertyName::Init("_GUIClipTextureMatrix");
    }
    return s_Names;
}

// 255 inside, 0 on the one-texel border.
void FillClipTexel(Texture2D&, uint8_t* texel, int x, int y, int width, int height)
{
    *texel = x == 0 || y == 0 || x == width - 1 || y == height - 1 ? 0 : 255;
}

// The global "_GUIClipTexture", whose texture matrix is the device's built-in GUI clip matrix.
void SetGlobalClipTexture(Texture2D& texture)
{
    // Without a global property sheet nothing is set.
    Surfex::PropertySheet* global = Surfex::GetGlobalPropertySheet();
    if (global == nullptr)
        return;
    Surfex::TexEnv& env = global->SetTexture(Names().clipTexture, &texture);
    env.SetMatrixPropertyID(Names().clipTextureMatrix);
    env.SetTexGenMode(3);
}

// Makes the mask texture unless it is still alive. At 16 x 16 the inner 14 x 14 texels are 255 and
// the outermost ring is 0. A failed creation stores 0, so the next call tries again.
void EnsureClipTexture()
{
    if (ObjectDynamicCast<Texture2D>(Object::LookupInstanceID(s_Materials.clipTexture)) != nullptr)
        return;
    Texture2D* texture = CreateFilledTexture(16, 16, kTexFormatAlpha8, &FillClipTexel, false);
    s_Materials.clipTexture = texture != nullptr ? texture->GetInstanceID() : 0;
    if (texture == nullptr)
        return;
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    // Comes after the filter and wrap modes so that it applies the values just set.
    texture->ApplySettings();
    SetGlobalClipTexture(*texture);
}

// Returns the live material behind id or makes one from the named built-in shader. The id is a
// reference into s_Materials, so assigning it fills the caller's slot for the next call.
Kavra::Material* GetOrMakeMaterial(int& id, const char* shaderName)
{
    // Runs even when the material already exists, so a clip texture that was destroyed in the
    // meantime is replaced before anything is drawn with the material.
    EnsureClipTexture();
    if (auto* material = ObjectDynamicCast<Kavra::Material>(Object::LookupInstanceID(id)))
        return material;
    ILoadingServices* loading = GetLoadingServices();
    Object* found = loading != nullptr ? loading->GetBuiltinResource(ClassID::Shader, shaderName) : nullptr;
    Kavra::Material* material =
        Kavra::Material::CreateMaterial(ObjectDynamicCast<Shader>(found), Kavra::Material::kHideAndDontSave);
    id = material != nullptr ? material->GetInstanceID() : 0;
    // A new material has none of the remembered values, so the memory must go or DrawClippedText
    // would skip setting them. The memory is also dropped when one of the other two materials is
    // made, which costs one redundant set.
    s_Materials.textColor = ColorRGBAf(-1.0f, -1.0f, -1.0f, -1.0f);
    s_Materials.textTexture = -1;
    return material;
}

bool IsFiniteRect(const Rectf& r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

float Snap(float value)
{
    return std::floor(value + 0.5f);
}

ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// Maps 0..1 to 0..255 with rounding, clamping what lies outside: 0.5 gives 127.5 + 0.5 = 128, and
// 1.7 gives 255.
uint8_t ToByte(float value)
{
    // NaN counts as 0.
    const float clamped = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
    return uint8_t(clamped * 255.0f + 0.5f);
}

ColorRGBA32 ToBytes(const ColorRGBAf& color)
{
    return ColorRGBA32(ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a));
}

// As a PPtr dereferences: a stored style's texture is read from its file the first time it is drawn.
Texture* ResolveTexture(int32_t instanceID)
{
    return ObjectDynamicCast<Texture>(DereferenceInstanceID(instanceID));
}

// Asks whether the texture resolves, not whether an ID is set, so a reference to a texture that
// cannot be found counts as no background.
bool HasBackground(const GUIStyleState& state)
{
    return ResolveTexture(state.background.instanceID) != nullptr;
}

// Shrinks the rect by the padding: a width of 100 with left 4 and right 6 starts 4 further right
// and is 90 wide. Nothing is clamped, so padding larger than the rect gives a negative size that
// callers must cope with.
Rectf Padded(const Rectf& r, const RectOffset& padding)
{
    return Rectf{r.x + float(padding.left), r.y + float(padding.top),
                 r.width - float(padding.left + padding.right),
                 r.height - float(padding.top + padding.bottom)};
}

bool HasText(const GUIContent& content)
{
    return content.text.text != nullptr && content.text.length > 0;
}

bool HasTooltip(const GUIContent& content)
{
    return content.tooltip.text != nullptr && content.tooltip.length > 0;
}

// The image's drawn size at scale s (clamped to 0..1); the image's own size when it has none.
void ScaledImageSize(float s, float iw, float ih, float& w, float& h)
{
    // Written as negated comparisons so that NaN sizes also take this branch.
    if (!(iw > 0.0f) || !(ih > 0.0f))
    {
        w = iw;
        h = ih;
        return;
    }
    // An image is shrunk to fit but never enlarged, and a negative or NaN scale gives 0. A 32 x 32
    // image at 0.625 becomes 20 x 20.
    s = s > 0.0f ? std::min(s, 1.0f) : 0.0f;
    w = std::floor(s * iw + 0.5f);
    h = std::floor(s * ih + 0.5f);
}

} // namespace

// Works in two passes over the image position: the first finds the size of the whole block, the
// second places image and text inside the block once it is aligned in c. Position 0 puts the image
// left of the text, 1 puts it above, 2 shows the image alone and 3 the text alone.
GUIContentLayout LayOutGUIContent(const GUIStyle& style, const Rectf& c, float tw, float th, float iw,
                                  float ih)
{
    GUIContentLayout out;
    float w = 0.0f, h = 0.0f;
    const int position = style.m_ImagePosition;
    // The scale divides by the image's size only when it has one.
    const bool sized = iw > 0.0f && ih > 0.0f;
    const auto scale = [sized](float a, float iw, float b, float ih)
    { return sized ? std::min(a / iw, b / ih) : 0.0f; };
    switch (position)
    {
    case 0:
        // The text takes its width first and the image gets the rest. In a 100 x 20 rect with text
        // 40 wide, a 32 x 32 image scales by min(60 / 32, 20 / 32) = 0.625 to 20 x 20, and the
        // block is 60 wide.
        ScaledImageSize(scale(c.width - tw, iw, c.height, ih), iw, ih, w, h);
        out.width = w + tw;
        out.height = std::max(h, th);
        break;
    case 1:
        // Here the text takes its height first, and the image fits into what remains above it.
        ScaledImageSize(scale(c.width, iw, c.height - th, ih), iw, ih, w, h);
        out.width = std::max(w, tw);
        out.height = h + th;
        break;
    case 2:
        ScaledImageSize(scale(c.width, iw, c.height, ih), iw, ih, w, h);
        out.width = w;
        out.height = h;
        break;
    case 3:
        out.width = tw;
        out.height = th;
        break;
    default:
        // An unknown image position gives the empty layout, with which DrawContent draws neither
        // text nor image.
        return out;
    }
    const int alignment = style.m_Alignment;
    // Alignments count row by row through a 3 x 3 grid: 5 gives column 2 and row 1, so xf = 1 and
    // yf = 0.5, which is right-aligned and vertically centred. Values outside 0..8 fall back to
    // the top left.
    const bool known = alignment >= 0 && alignment <= 8;
    const float xf = known ? float(alignment % 3) * 0.5f : 0.0f;
    const float yf = known ? float(alignment / 3) * 0.5f : 0.0f;
    const Vector2f offset(std::isfinite(style.m_ContentOffset.x) ? style.m_ContentOffset.x : 0.0f,
                          std::isfinite(style.m_ContentOffset.y) ? style.m_ContentOffset.y : 0.0f);
    // The block's corner lands on a whole pixel. When the block is larger than c the difference is
    // negative, so a centred block sticks out on both sides and a right-aligned one on the left.
    const float X = std::floor(c.x + xf * (c.width - out.width) + offset.x + 0.5f);
    const float Y = std::floor(c.y + yf * (c.height - out.height) + offset.y + 0.5f);
    const float W = out.width, H = out.height;
    Rectf image, text;
    switch (position)
    {
    case 0:
        image = Rectf{X, Y + (H - h) * 0.5f, w, h};
        // The text starts one pixel past the image, and that pixel is not part of the block's
        // width. Without an image there is no gap.
        text = Rectf{w > 0.0f ? X + w + 1.0f : X, Y + (H - th) * 0.5f, tw, th};
        break;
    case 1:
        image = Rectf{std::floor(X + (W - w) * 0.5f + 0.5f), Y, w, h};
        text = Rectf{std::floor(X + (W - tw) * 0.5f + 0.5f), Y + h, tw, th};
        break;
    case 2:
        image = Rectf{std::floor(X + (W - w) * 0.5f + 0.5f), Y, w, h};
        break;
    default:
        text = Rectf{X, Y, tw, th};
        break;
    }
    // A part without width keeps the all-zero rect, which DrawContent reads as nothing to draw.
    if (image.width > 0.0f)
        out.imageRect = image;
    if (text.width > 0.0f)
        out.textRect = text;
    return out;
}

namespace
{
// Sets the clip rect, then draws the state's texture, if it has one, with the style's borders.
void DrawBackground(const GUIStyle& style, const GUIState& state, const Rectf& r, const GUIStyleState& look)
{
    const Rectf& visible = state.clip.GetVisibleRect();
    // Must stay ahead of the early return: DrawContent expects the visible rect to be set even
    // when the state has no background.
    SetGUIClipTextureRect(visible);
    Texture* background = ResolveTexture(look.background.instanceID);
    if (background == nullptr)
        return;
    ColorRGBAf color = Multiply(state.color, state.backgroundColor);
    if (state.enabled == 0)
        color.a *= 0.5f;
    // Overflow grows the quad outwards, the reverse of padding: left 2 and right 3 move x back by
    // 2 and widen the quad by 5. The rect used for the content is not affected.
    const RectOffset& o = style.m_Overflow;
    const Rectf quad{r.x - float(o.left), r.y - float(o.top), r.width + float(o.left + o.right),
                     r.height + float(o.top + o.bottom)};
    DrawClippedTexture(quad, background, color, style.m_Border.left, style.m_Border.right, style.m_Border.top,
                       style.m_Border.bottom);
}

// Measures the text through its mesh, lays text and image out in the padded rect, narrows the clip
// rect if the style clips and the block does not fit, then draws the text followed by the image.
void DrawContent(const GUIStyle& style, const GUIState& state, const Rectf& r, const GUIContent& content,
                 const GUIStyleState& look)
{
    ColorRGBAf imageColor = Multiply(state.color, state.contentColor);
    // Taken from imageColor before the disabled fade, so that each of the two alphas is halved
    // once. Fading first would leave the text at a quarter.
    ColorRGBAf textColor = Multiply(look.textColor, imageColor);
    if (state.enabled == 0)
    {
        imageColor.a *= 0.5f;
        textColor.a *= 0.5f;
    }
    CachedTextMesh* mesh = nullptr;
    float tw = 0.0f, th = 0.0f;
    if (style.m_ImagePosition != 2 && HasText(content))
        mesh = style.GetTextMesh(r, content, ToBytes(textColor));
    if (mesh != nullptr)
    {
        tw = mesh->bounds.width;
        th = mesh->bounds.height;
    }
    Texture* image = style.m_ImagePosition != 3 ? ResolveTexture(content.image) : nullptr;
    const float iw = image != nullptr ? float(image->GetDataWidth()) : 0.0f;
    const float ih = image != nullptr ? float(image->GetDataHeight()) : 0.0f;
    const Rectf c = Padded(r, style.m_Padding);
    const GUIContentLayout layout = LayOutGUIContent(style, c, tw, th, iw, ih);

    const Rectf& visible = state.clip.GetVisibleRect();
    bool narrowed = false;
    // Clipping is switched on just when the block exceeds the padded rect, so content that fits
    // needs no change of the clip rect.
    if (style.m_TextClipping != 0 && (layout.width > c.width || layout.height > c.height))
    {
        Rectf clip{c.x + style.m_ContentOffset.x + style.m_ClipOffset.x,
                   c.y + style.m_ContentOffset.y + style.m_ClipOffset.y, c.width, c.height};
        // Cut down to the visible rect as well, or content could show outside the enclosing clip
        // area.
        IntersectRects(clip, visible);
        // Nothing would be visible. Returning here is fine for later draws because the clip rect
        // has not been changed yet.
        if (!(clip.width > 0.0f) || !(clip.height > 0.0f))
            return;
        SetGUIClipTextureRect(clip);
        narrowed = true;
    }
    // Otherwise the clip texture rect is the visible rect, as the background left it.
    if (layout.textRect.width != 0.0f && mesh != nullptr)
        DrawClippedText(style, layout.textRect, *mesh, textColor);
    if (layout.imageRect.width != 0.0f)
        DrawClippedTexture(layout.imageRect, image, imageColor, 0, 0, 0, 0);
    // Puts the visible rect back, since DrawClippedTexture and DrawClippedText set no clip rect of
    // their own and would inherit the narrowed one.
    if (narrowed)
        SetGUIClipTextureRect(visible);
}
} // namespace

Kavra::Material* GetGUIClipMaterial()
{
    return GetOrMakeMaterial(s_Materials.clipMaterial, "Internal-GUITextureClip.shader");
}

Kavra::Material* GetGUIBlitMaterial()
{
    return GetOrMakeMaterial(s_Materials.blitMaterial, "Internal-GUITextureBlit.shader");
}

Kavra::Material* GetGUITextMaterial()
{
    return GetOrMakeMaterial(s_Materials.textMaterial, "Internal-GUITextureClipText.shader");
}

Texture2D* GetGUIClipTexture()
{
    return ObjectDynamicCast<Texture2D>(Object::LookupInstanceID(s_Materials.clipTexture));
}

// Drops the IDs without destroying the objects behind them. The next material getter makes a new
// clip texture and material, and Names() looks its properties up again.
void CleanupGUIStyleMaterials()
{
    s_Materials = GUIMaterials();
    s_Names = GUIPropertyNames();
}

void IntersectRects(Rectf& a, const Rectf& b)
{
    const float left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    // The far edges are computed before a is overwritten. Spans 0..10 and 6..20 give x = 6 and
    // width 4; spans 0..10 and 15..20 give x = 15 and width 0.
    const float right = std::min(a.x + a.width, b.x + b.width),
                bottom = std::min(a.y + a.height, b.y + b.height);
    a.x = left;
    a.y = top;
    // NaN counts as no overlap.
    a.width = right - left > 0.0f ? right - left : 0.0f;
    a.height = bottom - top > 0.0f ? bottom - top : 0.0f;
}

// The mask is whatever rect was last given to SetGUIClipTextureRect, so callers set that first. A
// null texture draws nothing.
void DrawClippedTexture(const Rectf& rect, Texture* texture, const ColorRGBAf& color, int leftBorder,
                        int rightBorder, int topBorder, int bottomBorder)
{
    Kavra::Material* material = GetGUIClipMaterial();
    if (texture == nullptr || !IsFiniteRect(rect) || material == nullptr)
        return;
    DrawGUITexture(rect, texture, leftBorder, rightBorder, topBorder, bottomBorder, ToBytes(color), material);
}

// Translates the cached mesh through the view matrix instead of rebuilding its vertices, so one
// mesh can serve at different positions.
void DrawClippedText(const GUIStyle& style, const Rectf& textRect, CachedTextMesh& mesh,
                     const ColorRGBAf& color)
{
    Kavra::Material* material = GetGUITextMaterial();
    const Vector2f offset = mesh.GetTextOffset(textRect);
    if (material == nullptr || !std::isfinite(offset.x) || !std::isfinite(offset.y) || !IsGfxDevicePresent())
        return;
    Font* font = style.GetCurrentFont();
    Texture* glyphs = nullptr;
    if (font != nullptr)
    {
        glyphs = font->m_Texture;
        // A font without a texture of its own takes the main texture of its default material.
        if (glyphs == nullptr)
            if (Kavra::Material* fontMaterial = font->m_DefaultMaterial)
                glyphs = fontMaterial->GetTexture(Names().mainTex);
    }
    // Material changes must come before the SetPass calls below, which put the material to use.
    if (!(s_Materials.textColor == color))
    {
        material->SetColor(Names().color, color);
        s_Materials.textColor = color;
    }
    const int glyphsID = glyphs != nullptr ? glyphs->GetInstanceID() : 0;
    if (s_Materials.textTexture != glyphsID)
    {
        material->SetTexture(Names().mainTex, glyphs);
        s_Materials.textTexture = glyphsID;
    }

    GfxDevice& device = GetGfxDevice();
    // Both matrices are saved after the last early return and restored after the passes, so that
    // draws after this one see the device as it was.
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    Matrix4x4f translation;
    translation.SetTranslate(Vector3f(offset.x, offset.y, 0.0f));
    device.SetViewMatrix(translation);
    Shader* shader = material->GetShader();
    const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    const int passes = material->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
        if (const VertexChannelBindings* channels = material->SetPass(pass, subShader))
            mesh.Draw(channels->GetSourceMask());
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

// Picks the look by background: hover, focused and active count just when their texture resolves,
// with active over focused over hover. The returned reference points into m_States and lives as
// long as the style.
const GUIStyleState& GUIStyle::SelectState(const GUIState& state, bool isHover, bool isActive, bool on,
                                           bool hasKeyboardFocus) const
{
    // Relies on the enum listing hover, active and focused right after each normal state, in that
    // order: with on set, base is 4 and base + 1 is kOnHover.
    const int base = on ? kOnNormal : kNormal;
    const GUIStyleState& hover = m_States[base + 1];
    const GUIStyleState& active = m_States[base + 2];
    const GUIStyleState& focused = m_States[base + 3];
    const GUIStyleState* chosen = isHover && HasBackground(hover) ? &hover : nullptr;
    if (hasKeyboardFocus)
    {
        if (HasBackground(focused))
            chosen = &focused;
        else if (HasBackground(hover))
            chosen = &hover;
    }
    // Active needs the mouse over the control too, so a pressed control loses this look once the
    // mouse is dragged off it.
    if (isActive && isHover && HasBackground(active))
        chosen = &active;
    // A disabled control skips the chosen look and falls through to on-normal or normal; the
    // drawing functions then halve its alpha.
    if (state.enabled != 0 && chosen != nullptr)
        return *chosen;
    if (on && HasBackground(m_States[kOnNormal]))
        return m_States[kOnNormal];
    return m_States[kNormal];
}

void GUIStyle::Draw(GUIState& state, const Rectf& position, const GUIContent& content, bool isHover,
                    bool isActive, bool on, bool hasKeyboardFocus) const
{
    const float width = m_FixedWidth != 0.0f ? m_FixedWidth : position.width;
    const float height = m_FixedHeight != 0.0f ? m_FixedHeight : position.height;
    const float left = Snap(position.x), top = Snap(position.y);
    // The edges are snapped, not the size, so rects that share an edge still meet without a gap: x
    // = 10.4 with width 20.3 gives edges 10 and 31 and a width of 21.
    const float right = Snap(position.x + width), bottom = Snap(position.y + height);
    const Rectf r{left, top, right - left, bottom - top};
    if (!IsFiniteRect(r))
        return;
    const Rectf& visible = state.clip.GetVisibleRect();
    // A rect that just touches the visible rect's top or bottom edge is still drawn. There is no
    // such test for left and right.
    if (bottom < visible.y || top > visible.y + visible.height)
        return;
    const bool allowHover = state.shared == nullptr || state.shared->allowHover;
    // With hovering disallowed the active look is out of reach too, because SelectState asks for
    // both flags.
    const GUIStyleState& look = SelectState(state, isHover && allowHover, isActive, on, hasKeyboardFocus);
    DrawBackground(*this, state, r, look);
    DrawContent(*this, state, r, content, look);
}

void GUIStyle::DrawWithControlID(GUIState& state, const Rectf& position, const GUIContent& content,
                                 int32_t controlID, bool on) const
{
    const int32_t hot = state.shared != nullptr ? state.shared->hotControl : 0;
    const InputEvent& event = state.GetCurrentEvent();
    const float px = event.mousePosition[0], py = event.mousePosition[1];
    // Left and top edges are inside, right and bottom edges outside, so a point on the border of
    // two adjacent rects belongs to one of them. The rect is tested as given, before Draw applies
    // fixed sizes and snapping.
    const bool inRect = position.x <= px && px < position.x + position.width && position.y <= py &&
                        py < position.y + position.height;
    const bool mouseOver = inRect && state.clip.IsMouseInside();
    if (mouseOver)
        state.mouseUsed = 1;
    // While another control is hot this one does not light up, although mouseUsed has been set.
    const bool isHover = mouseOver && (hot == controlID || hot == 0);
    const bool isActive = hot == controlID && state.enabled != 0 && inRect;
    const bool hasKeyboardFocus =
        state.keyboardControl == controlID && state.enabled != 0 && state.keyboardFocusAllowed != 0;
    Draw(state, position, content, isHover, isActive, on, hasKeyboardFocus);
    if (!HasTooltip(content))
        return;
    // A hot control keeps its tooltip while the mouse is dragged outside its rect.
    if (mouseOver || isActive || hot == controlID)
        state.SetTooltip(content.tooltip);
    if (hasKeyboardFocus)
        state.SetKeyboardTooltip(content.tooltip);
}

CachedTextMesh* GUIStyle::GetTextMesh(const Rectf& rect, const GUIContent& content, ColorRGBA32 color) const
{
    if (!HasText(content))
        return nullptr;
    float wrapWidth = 0.0f;
    // Without word wrap the width stays 0, and the text breaks nowhere by width.
    if (m_WordWrap)
    {
        if (m_ImagePosition == 2)
            return nullptr;
        const Rectf c = Padded(rect, m_Padding);
        wrapWidth = c.width;
        // An image takes room from the line just when it sits beside the text, at position 0.
        Texture* image = m_ImagePosition == 0 ? ResolveTexture(content.image) : nullptr;
        if (image != nullptr && image->GetDataWidth() > 0 && image->GetDataHeight() > 0)
        {
            const float iw = float(image->GetDataWidth()), ih = float(image->GetDataHeight());
            float w = 0.0f, h = 0.0f;
            // The text's width is not known yet, so the image is fitted to the whole padded rect:
            // 32 x 32 in 100 x 20 becomes 20 wide and leaves 80 for wrapping.
            ScaledImageSize(std::min(c.width / iw, c.height / ih), iw, ih, w, h);
            wrapWidth -= w;
        }
        // A width that is not a number wraps nowhere.
        if (!std::isfinite(wrapWidth))
            wrapWidth = 0.0f;
    }
    return GetCachedTextMesh(content.text, GetCurrentFont(), m_Alignment, 3, m_RichText, true, color,
                             m_FontSize, wrapWidth, 16.0f, 1.0f, m_FontStyle);
}
