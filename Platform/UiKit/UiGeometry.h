#pragma once

// The kit's geometry builders: quads and fills of a widget's rectangle in its own local space, with
// texture coordinates. Plain functions of numbers; the widgets call them when they rebuild.

#include <cstdint>
#include <vector>

namespace uikit
{
// The vertex the kit draws: position, colour bytes (r, g, b, a in memory order), uv (24 bytes, the
// dynamic buffer's layout of the position, colour and uv0 channels).
struct UiVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(UiVertex) == 24, "position, colour and uv0 in the default layout");

// Position and uv channels.
inline constexpr uint32_t kUiVertexChannels = 0x0D;

// An axis-aligned rectangle [x0, x1] x [y0, y1].
struct UiRect
{
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float Width() const { return x1 - x0; }
    float Height() const { return y1 - y0; }
};

// A vertex's colour factor: the widget's colour is multiplied by it where the vertex is placed.
struct UiTint
{
    float r = 1, g = 1, b = 1, a = 1;
};

// Triangles: vertices and 16-bit indices from 0.
struct UiMesh
{
    std::vector<UiVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<UiTint> tints; // one per vertex, or none (every vertex takes the widget's colour)

    void Clear()
    {
        vertices.clear();
        indices.clear();
        tints.clear();
    }
    // A quad over the rectangle with the uv rectangle (colour 0; set when placed).
    void AddQuad(const UiRect& rect, const UiRect& uv);
    // The same corners with the picture a quarter turn round: u runs up the quad (uv.x0 at the bottom),
    // v across it (uv.y0 at the left).
    void AddRotatedQuad(const UiRect& rect, const UiRect& uv);
    // Corners bottom left, top left, top right, bottom right, each with its own (u, v).
    void AddQuadCorners(const UiRect& rect, const float (&uv)[4][2]);
    // A convex polygon of (x, y) points as a fan; the uv of each point maps linearly from rect to uv.
    void AddPolygon(const float (*points)[2], int count, const UiRect& rect, const UiRect& uv);
};

// Borders in units: left, bottom, right, top.
struct UiBorder
{
    float left = 0, bottom = 0, right = 0, top = 0;
};

// One quad.
void BuildSimple(UiMesh& mesh, const UiRect& rect, const UiRect& uv);
// Nine quads: the corners keep their border size (shrunk in proportion when the rectangle is smaller
// than its two borders), the edges and the middle stretch. Zero-size rows and columns are left out.
// innerUV is the uv rectangle inside the borders.
void BuildSliced(UiMesh& mesh, const UiRect& rect, const UiRect& outerUV, const UiRect& innerUV,
                 const UiBorder& border);
// The sprite repeated at tileWidth x tileHeight from the bottom left; the last row and column are cut.
// At most maxTiles quads (the rest is left out).
void BuildTiled(UiMesh& mesh, const UiRect& rect, const UiRect& uv, float tileWidth, float tileHeight,
                int maxTiles = 4096);

enum class FillKind : int32_t
{
    Horizontal = 0,
    Vertical = 1,
    Radial90 = 2,
    Radial180 = 3,
    Radial360 = 4,
};

// The part of the rectangle that amount (0..1; NaN counts as 0) fills:
//   Horizontal  from the left (inverted: from the right); Vertical from the bottom (inverted: from the top);
//   Radial90    about the bottom left corner, from the left side clockwise to the bottom side;
//   Radial180   about the middle of the bottom side, from the left clockwise over the top to the right;
//   Radial360   about the centre, from the top clockwise round.
// Inverted radial fills sweep the other way from the other end.
void BuildFilled(UiMesh& mesh, const UiRect& rect, const UiRect& uv, FillKind kind, float amount,
                 bool invert);

// NaN to 0, then clamped to 0..1.
float ClampUnit(float value);

// One sprite of an atlas table: its rectangle in texture pixels from the top left, its borders and
// padding in pixels.
struct SpriteCell
{
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t borderLeft = 0, borderRight = 0, borderTop = 0, borderBottom = 0;
    int32_t paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
};

enum class SpriteKind : int32_t
{
    Simple = 0,
    Sliced = 1,
    Tiled = 2,
    Filled = 3,
};

struct SpriteLook
{
    SpriteKind kind = SpriteKind::Simple;
    FillKind fill = FillKind::Radial360;
    float amount = 1.0f;
    bool invert = false;
};

// The sprite's geometry over rect (the widget's rectangle in its space) from a texture of that size:
// the cell is clamped into the texture (false when it had to be), padding insets simple and filled
// sprites in proportion, borders slice, the cell's size tiles. Nothing for a texture without pixels or
// an unknown kind.
bool BuildSpriteMesh(UiMesh& mesh, UiRect rect, const SpriteCell& cell, float textureWidth,
                     float textureHeight, const SpriteLook& look);
} // namespace uikit
