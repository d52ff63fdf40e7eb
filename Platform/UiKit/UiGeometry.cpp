/*
 * Turns a widget rectangle and a texture cell into vertices and 16-bit triangle indices, appended
 * to the mesh the caller passes in. BuildSpriteMesh is the widest entry: it converts the cell from
 * pixels to uv, applies the trimmed padding, then hands over to the simple, sliced, tiled or
 * filled builder. Those reduce their shape to quads, except the radial fills, which clip quadrants
 * into convex polygons. No state is kept between calls, and y grows upwards in both rectangles and
 * uv.
 */
#include "Platform/UiKit/UiGeometry.h"

#include <algorithm>
#include <cmath>

namespace uikit
{
namespace
{
constexpr float kDegrees = 3.14159265358979f / 180.0f;

float MapLinear(float value, float from0, float from1, float to0, float to1)
{
    // A range of no width would divide by zero, so it maps to to0. Otherwise 25 in 0..100 mapped
    // to 0.2..0.6 gives 0.2 + 0.25 * 0.4 = 0.3.
    const float span = from1 - from0;
    if (span == 0.0f)
        return to0;
    return to0 + (value - from0) / span * (to1 - to0);
}

// Keeps the points p of the polygon with nx * (p - c).x + ny * (p - c).y >= 0.
int ClipHalfPlane(const float (*in)[2], int count, float (*out)[2], float cx, float cy, float nx, float ny)
{
    // out must not be the same array as in, since later edges still read the original points.
    // Cutting a convex polygon adds at most one point, so two cuts of a quad give at most 6 of the
    // 12 slots callers provide.
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const float* a = in[i];
        const float* b = in[(i + 1) % count];
        const float da = nx * (a[0] - cx) + ny * (a[1] - cy);
        const float db = nx * (b[0] - cx) + ny * (b[1] - cy);
        if (da >= 0.0f)
        {
            out[written][0] = a[0];
            out[written][1] = a[1];
            ++written;
        }
        // The edge crosses the line only when its ends lie on different sides, which also keeps da
        // - db away from zero. With da = 3 and db = -1 the crossing is at t = 0.75 from a to b.
        if ((da >= 0.0f) != (db >= 0.0f))
        {
            const float t = da / (da - db);
            out[written][0] = a[0] + (b[0] - a[0]) * t;
            out[written][1] = a[1] + (b[1] - a[1]) * t;
            ++written;
        }
    }
    return written;
}

// The part of sub (a quadrant of the fill about c) between the directions lo and hi (degrees,
// counter-clockwise, hi - lo <= 90).
void AddWedge(UiMesh& mesh, const UiRect& sub, float cx, float cy, float lo, float hi, float quadrantLo,
              float quadrantHi, const UiRect& rect, const UiRect& uv)
{
    // Each cut below is skipped where the wedge reaches the quadrant's own edge, because sub
    // already ends there. A whole quadrant therefore stays an exact rectangle, free of sine and
    // cosine rounding.
    float polygon[12][2] = {{sub.x0, sub.y0}, {sub.x1, sub.y0}, {sub.x1, sub.y1}, {sub.x0, sub.y1}};
    int count = 4;
    if (lo > quadrantLo)
    {
        // Counter-clockwise of the direction lo: the normal is the direction turned a quarter left.
        float clipped[12][2];
        count =
            ClipHalfPlane(polygon, count, clipped, cx, cy, -std::sin(lo * kDegrees), std::cos(lo * kDegrees));
        std::copy(&clipped[0][0], &clipped[0][0] + 24, &polygon[0][0]);
    }
    // The mirror of the first cut: the normal is hi turned a quarter right. For hi = 45 it is
    // about (0.71, -0.71), which keeps the points below the diagonal through c.
    if (hi < quadrantHi && count > 0)
    {
        float clipped[12][2];
        count =
            ClipHalfPlane(polygon, count, clipped, cx, cy, std::sin(hi * kDegrees), -std::cos(hi * kDegrees));
        std::copy(&clipped[0][0], &clipped[0][0] + 24, &polygon[0][0]);
    }
    if (count >= 3)
        mesh.AddPolygon(polygon, count, rect, uv);
}
} // namespace

float ClampUnit(float value)
{
    // Written as a negated test so that NaN, which fails every comparison, also ends up as 0.
    if (!(value > 0.0f))
        return 0.0f;
    return value < 1.0f ? value : 1.0f;
}

void UiMesh::AddQuadCorners(const UiRect& rect, const float (&uv)[4][2])
{
    // Taken before the vertices are added, so the indices point at this quad's own corners and
    // many shapes can share one mesh. The uv entries must follow the corner order used here: lower
    // left, upper left, upper right, lower right.
    const uint16_t base = uint16_t(vertices.size());
    vertices.push_back({rect.x0, rect.y0, 0.0f, 0u, uv[0][0], uv[0][1]});
    vertices.push_back({rect.x0, rect.y1, 0.0f, 0u, uv[1][0], uv[1][1]});
    vertices.push_back({rect.x1, rect.y1, 0.0f, 0u, uv[2][0], uv[2][1]});
    vertices.push_back({rect.x1, rect.y0, 0.0f, 0u, uv[3][0], uv[3][1]});
    const uint16_t quad[6] = {base, uint16_t(base + 1), uint16_t(base + 2),
                              base, uint16_t(base + 2), uint16_t(base + 3)};
    indices.insert(indices.end(), quad, quad + 6);
}

void UiMesh::AddQuad(const UiRect& rect, const UiRect& uv)
{
    AddQuadCorners(rect, {{uv.x0, uv.y0}, {uv.x0, uv.y1}, {uv.x1, uv.y1}, {uv.x1, uv.y0}});
}

void UiMesh::AddRotatedQuad(const UiRect& rect, const UiRect& uv)
{
    // Swaps the texture axes: u now grows with y and v with x, while the corners on screen stay
    // where AddQuad puts them.
    AddQuadCorners(rect, {{uv.x0, uv.y0}, {uv.x1, uv.y0}, {uv.x1, uv.y1}, {uv.x0, uv.y1}});
}

void UiMesh::AddPolygon(const float (*points)[2], int count, const UiRect& rect, const UiRect& uv)
{
    // The uv comes from each point's place in the full rect, not in the polygon, so a partial
    // shape shows the same texels the whole quad would show there. The triangles fan out from the
    // first point, which needs a convex outline: five points give (0,1,2), (0,2,3) and (0,3,4).
    const uint16_t base = uint16_t(vertices.size());
    for (int i = 0; i < count; ++i)
        vertices.push_back({points[i][0], points[i][1], 0.0f, 0u,
                            MapLinear(points[i][0], rect.x0, rect.x1, uv.x0, uv.x1),
                            MapLinear(points[i][1], rect.y0, rect.y1, uv.y0, uv.y1)});
    for (int i = 1; i + 1 < count; ++i)
    {
        indices.push_back(base);
        indices.push_back(uint16_t(base + i));
        indices.push_back(uint16_t(base + i + 1));
    }
}

void BuildSimple(UiMesh& mesh, const UiRect& rect, const UiRect& uv)
{
    mesh.AddQuad(rect, uv);
}

void BuildSliced(UiMesh& mesh, const UiRect& rect, const UiRect& outerUV, const UiRect& innerUV,
                 const UiBorder& border)
{
    float left = std::max(0.0f, border.left), right = std::max(0.0f, border.right);
    float bottom = std::max(0.0f, border.bottom), top = std::max(0.0f, border.top);
    const float width = rect.Width(), height = rect.Height();
    // Borders too wide for the rect shrink in proportion instead of overlapping: left 20 and right
    // 40 in a width of 30 become 10 and 20. The uv cuts stay as they are, so the corners are
    // squeezed, not cropped. The second test guards the division.
    if (left + right > width && left + right > 0.0f)
    {
        const float scale = width / (left + right);
        left *= scale;
        right *= scale;
    }
    if (bottom + top > height && bottom + top > 0.0f)
    {
        const float scale = height / (bottom + top);
        bottom *= scale;
        top *= scale;
    }
    const float xs[4] = {rect.x0, rect.x0 + left, rect.x1 - right, rect.x1};
    const float ys[4] = {rect.y0, rect.y0 + bottom, rect.y1 - top, rect.y1};
    const float us[4] = {outerUV.x0, innerUV.x0, innerUV.x1, outerUV.x1};
    const float vs[4] = {outerUV.y0, innerUV.y0, innerUV.y1, outerUV.y1};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            // Drops cells without area, such as a column whose border is 0 or a middle that the
            // shrunken borders have used up.
            if (xs[column + 1] <= xs[column] || ys[row + 1] <= ys[row])
                continue;
            mesh.AddQuad({xs[column], ys[row], xs[column + 1], ys[row + 1]},
                         {us[column], vs[row], us[column + 1], vs[row + 1]});
        }
}

void BuildTiled(UiMesh& mesh, const UiRect& rect, const UiRect& uv, float tileWidth, float tileHeight,
                int maxTiles)
{
    // A step of zero would never advance the loops; the negated form turns NaN away too.
    if (!(tileWidth > 0.0f) || !(tileHeight > 0.0f))
        return;
    int tiles = 0;
    for (float y = rect.y0; y < rect.y1; y += tileHeight)
    {
        // The last row and column are cut at the rect's edge, and their uv by the same share. A
        // width of 100 with tiles of 40 gives 40, 40 and 20, the last showing half of the u range.
        const float y1 = std::min(rect.y1, y + tileHeight);
        const float v1 = uv.y0 + (uv.y1 - uv.y0) * ((y1 - y) / tileHeight);
        for (float x = rect.x0; x < rect.x1; x += tileWidth)
        {
            // The count runs across rows, so at most maxTiles quads are added in all and the rest
            // of the rect stays empty.
            if (tiles++ >= maxTiles)
                return;
            const float x1 = std::min(rect.x1, x + tileWidth);
            const float u1 = uv.x0 + (uv.x1 - uv.x0) * ((x1 - x) / tileWidth);
            mesh.AddQuad({x, y, x1, y1}, {uv.x0, uv.y0, u1, v1});
        }
    }
}

void BuildFilled(UiMesh& mesh, const UiRect& rect, const UiRect& uv, FillKind kind, float amount, bool invert)
{
    const float fill = ClampUnit(amount);
    if (fill <= 0.0f)
        return;
    if (kind == FillKind::Horizontal || kind == FillKind::Vertical)
    {
        UiRect part = rect;
        UiRect partUV = uv;
        // The kept share of one axis: its low end (or, inverted, its high end) moves in.
        auto cut = [fill, invert](float& low, float& high, float& uvLow, float& uvHigh) {
            // Both sizes are taken before either end moves. For 0..200 at a fill of 0.25 the kept
            // part is 0..50, or 150..200 when inverted, and the uv is cut by the same share so the
            // image is not stretched.
            const float size = (high - low) * fill, uvSize = (uvHigh - uvLow) * fill;
            if (invert)
            {
                low = high - size;
                uvLow = uvHigh - uvSize;
            }
            else
            {
                high = low + size;
                uvHigh = uvLow + uvSize;
            }
        };
        if (kind == FillKind::Horizontal)
            cut(part.x0, part.x1, partUV.x0, partUV.x1);
        else
            cut(part.y0, part.y1, partUV.y0, partUV.y1);
        mesh.AddQuad(part, partUV);
        return;
    }

    // The quadrants of the fill, each with its angles (degrees, counter-clockwise from +x).
    struct Quadrant
    {
        UiRect sub;
        float lo, hi;
    };
    // Splitting at the quadrants keeps every wedge within 90 degrees, where two half-plane cuts
    // are enough; a wedge wider than 180 degrees is not convex and could not be cut that way. The
    // centre is the lower left corner for Radial90, the middle of the bottom edge for Radial180
    // and the rect's middle otherwise.
    Quadrant quadrants[4];
    int quadrantCount = 0;
    float cx = rect.x0, cy = rect.y0;
    float spanLo = 0.0f, span = 90.0f;
    const float mx = (rect.x0 + rect.x1) * 0.5f, my = (rect.y0 + rect.y1) * 0.5f;
    if (kind == FillKind::Radial90)
    {
        quadrants[quadrantCount++] = {rect, 0.0f, 90.0f};
    }
    else if (kind == FillKind::Radial180)
    {
        cx = mx;
        span = 180.0f;
        quadrants[quadrantCount++] = {{mx, rect.y0, rect.x1, rect.y1}, 0.0f, 90.0f};
        quadrants[quadrantCount++] = {{rect.x0, rect.y0, mx, rect.y1}, 90.0f, 180.0f};
    }
    else
    {
        cx = mx;
        cy = my;
        span = 360.0f;
        // The full circle runs from -270 to 90, so a clockwise fill starts at the top. A quarter
        // covers 0..90, the upper right; inverted it covers -270..-180, which is 90..180, the
        // upper left.
        spanLo = 90.0f - 360.0f;
        quadrants[quadrantCount++] = {{mx, my, rect.x1, rect.y1}, 0.0f, 90.0f};
        quadrants[quadrantCount++] = {{rect.x0, my, mx, rect.y1}, 90.0f, 180.0f};
        quadrants[quadrantCount++] = {{rect.x0, rect.y0, mx, my}, 180.0f, 270.0f};
        quadrants[quadrantCount++] = {{mx, rect.y0, rect.x1, my}, 270.0f, 360.0f};
    }
    // Clockwise from the span's counter-clockwise end; inverted, counter-clockwise from its start.
    float lo = invert ? spanLo : spanLo + span - fill * span;
    float hi = invert ? spanLo + fill * span : spanLo + span;
    // The covered angles as at most two intervals of [0, 360].
    float intervals[2][2];
    int intervalCount = 0;
    // Only the full circle gets a negative lo. A half fill of -90..90 is split into 270..360 and
    // 0..90 to match the quadrants' angles. An hi of exactly 0 belongs here, where it becomes 360
    // and leaves no empty second interval.
    if (lo < 0.0f && hi <= 0.0f)
    {
        intervals[intervalCount][0] = lo + 360.0f;
        intervals[intervalCount++][1] = hi + 360.0f;
    }
    else if (lo < 0.0f)
    {
        intervals[intervalCount][0] = lo + 360.0f;
        intervals[intervalCount++][1] = 360.0f;
        intervals[intervalCount][0] = 0.0f;
        intervals[intervalCount++][1] = hi;
    }
    else
    {
        intervals[intervalCount][0] = lo;
        intervals[intervalCount++][1] = hi;
    }
    for (int q = 0; q < quadrantCount; ++q)
        for (int i = 0; i < intervalCount; ++i)
        {
            const float a = std::max(quadrants[q].lo, intervals[i][0]);
            const float b = std::min(quadrants[q].hi, intervals[i][1]);
            // Skips quadrants the interval misses or merely touches, and slivers left by rounding.
            // The amount is a share of the angle, not of the area, when the rect is not square.
            if (b - a <= 1e-4f)
                continue;
            AddWedge(mesh, quadrants[q].sub, cx, cy, a, b, quadrants[q].lo, quadrants[q].hi, rect, uv);
        }
}
bool BuildSpriteMesh(UiMesh& mesh, UiRect rect, const SpriteCell& cell, float textureWidth,
                     float textureHeight, const SpriteLook& look)
{
    // An unusable texture size adds nothing and still returns true, so true alone does not mean
    // that something was drawn. Infinity passes the comparisons and needs its own test.
    const float tw = textureWidth, th = textureHeight;
    if (!(tw > 0.0f) || !(th > 0.0f) || !std::isfinite(tw) || !std::isfinite(th))
        return true;
    // The cell's rectangle in texture pixels, clamped to the texture.
    const double rawX0 = cell.x, rawY0 = cell.y;
    const double rawX1 = rawX0 + double(cell.width), rawY1 = rawY0 + double(cell.height);
    const double cx0 = std::clamp(rawX0, 0.0, double(tw)), cy0 = std::clamp(rawY0, 0.0, double(th));
    // Using the clamped start as the lower bound keeps the end from falling before it, so a
    // negative width becomes an empty cell.
    const double cx1 = std::clamp(rawX1, cx0, double(tw)), cy1 = std::clamp(rawY1, cy0, double(th));
    // True only if clamping changed nothing; this is the return value. A cell that sticks out is
    // still drawn with the part that lies on the texture.
    const bool inside = cx0 == rawX0 && cy0 == rawY0 && cx1 == rawX1 && cy1 == rawY1;
    const float px0 = float(cx0), py0 = float(cy0), px1 = float(cx1), py1 = float(cy1);
    // Table rows count from the top of the texture, uv rows from its bottom.
    const UiRect outer{px0 / tw, 1.0f - py1 / th, px1 / tw, 1.0f - py0 / th};
    const float width = px1 - px0, height = py1 - py0;
    // The left and bottom borders are served first and the opposite ones get what remains, so the
    // inner rectangle never turns inside out. In a width of 20, borders of 15 and 10 become 15 and
    // 5.
    const float bl = std::clamp(float(cell.borderLeft), 0.0f, width);
    const float br = std::clamp(float(cell.borderRight), 0.0f, width - bl);
    const float bb = std::clamp(float(cell.borderBottom), 0.0f, height);
    const float bt = std::clamp(float(cell.borderTop), 0.0f, height - bb);
    const UiRect inner{(px0 + bl) / tw, 1.0f - (py1 - bb) / th, (px1 - br) / tw, 1.0f - (py0 + bt) / th};

    // Padding: the transparent edges trimmed off the sprite, in proportion to the widget's size.
    const float padL = float(std::max(0, cell.paddingLeft)), padR = float(std::max(0, cell.paddingRight));
    const float padT = float(std::max(0, cell.paddingTop)), padB = float(std::max(0, cell.paddingBottom));
    const float fullWidth = width + padL + padR, fullHeight = height + padT + padB;
    if (fullWidth > 0.0f && fullHeight > 0.0f && padL + padR + padT + padB > 0.0f &&
        (look.kind == SpriteKind::Simple || look.kind == SpriteKind::Filled))
    {
        // A cell 80 wide with 20 of left padding stands for 100, so in a rect of 200 the scale is
        // 2 and the left edge moves in by 40. Sliced and tiled sprites keep the whole rect.
        const float sx = rect.Width() / fullWidth, sy = rect.Height() / fullHeight;
        rect = {rect.x0 + padL * sx, rect.y0 + padB * sy, rect.x1 - padR * sx, rect.y1 - padT * sy};
    }

    switch (look.kind)
    {
    case SpriteKind::Sliced:
        if (bl + br + bb + bt > 0.0f)
            BuildSliced(mesh, rect, outer, inner, {bl, bb, br, bt});
        else
            BuildSimple(mesh, rect, outer);
        break;
    case SpriteKind::Tiled:
        // A tile measures the cell's clamped pixel size in rect units, whatever the widget's size;
        // an empty cell gives a zero tile and draws nothing.
        BuildTiled(mesh, rect, outer, width, height);
        break;
    case SpriteKind::Filled:
        BuildFilled(mesh, rect, outer, look.fill, look.amount, look.invert);
        break;
    case SpriteKind::Simple:
        BuildSimple(mesh, rect, outer);
        break;
    }
    return inside;
}
} // namespace uikit
