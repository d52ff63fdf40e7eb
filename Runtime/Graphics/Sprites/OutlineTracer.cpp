/*
 * Turns the alpha channel of an image into polygon outlines and, on request, into a triangle mesh.
 * Trace marks the corners of solid texels on a bit lattice, walks each outline off it, then
 * straightens, offsets and simplifies the loops and stores them in m_Polygons. GetOutline,
 * Tessellate and GetBounds only read that list, so Trace has to run first, and a new Trace
 * replaces the list. Outer loops run counterclockwise and holes clockwise for y up; the normals,
 * the removal costs and the tessellator's winding rule rest on that.
 */
#include "Runtime/Graphics/Sprites/OutlineTracer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "Platform/Tessellation/Tessellator.h"

namespace
{
// The eight neighbour steps, counterclockwise for y up.
const int kDirX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// Index 0 is left, 2 is down, 4 is right and 6 is up, and adding 1 turns by 45 degrees. The trace
// and Straighten do arithmetic on these indices, so both tables must keep the same order.
const int kDirY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

// Gives -1 for (0, 0) and for steps longer than one unit. Callers use the result in shifts and
// modulo sums, so they pass true neighbour steps only.
int DirectionOf(int dx, int dy)
{
    for (int d = 0; d < 8; ++d)
        if (kDirX[d] == dx && kDirY[d] == dy)
            return d;
    return -1;
}

int Sign(float v)
{
    return v > 0.0f ? 1 : v < 0.0f ? -1 : 0;
}

// Positive when v points to the left of u for y up: u = (1, 0) and v = (0, 1) give 1.
inline float Cross(float ux, float uy, float vx, float vy)
{
    return ux * vy - uy * vx;
}

// tri(a, b, c) = -cross(b - a, c - a)
inline float Tri(float ax, float ay, float bx, float by, float cx, float cy)
{
    return -Cross(bx - ax, by - ay, cx - ax, cy - ay);
}

float DistanceToSegment(float px, float py, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    const float lengthSq = dx * dx + dy * dy;
    // A segment of no length keeps t at 0, which gives the distance to a. The clamp measures to
    // the nearer end when the perpendicular would meet the line outside the segment.
    float t = 0.0f;
    if (lengthSq > 0.0f)
        t = std::clamp(((px - ax) * dx + (py - ay) * dy) / lengthSq, 0.0f, 1.0f);
    const float qx = ax + t * dx - px, qy = ay + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

struct LatticePoint
{
    int x, y;
    bool operator==(const LatticePoint&) const = default;
};

// Normal of point i from its predecessor and successor; zero when degenerate.
void ComputeNormal(std::vector<OutlinePoint>& pts, size_t i)
{
    const size_t n = pts.size();
    const OutlinePoint& p = pts[(i + n - 1) % n];
    const OutlinePoint& nx = pts[(i + 1) % n];
    OutlinePoint& c = pts[i];
    // The vector back to the predecessor, turned 90 degrees counterclockwise, is the right-hand
    // normal of the incoming edge, which points away from the solid side. For (0, 0), (4, 0), (4,
    // 4) the edge normals are (0, -1) and (1, 0), so the corner's normal is (0.71, -0.71).
    float ePx = -(p.y - c.y), ePy = p.x - c.x;
    float length = std::sqrt((p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y));
    if (length > 1e-5f)
    {
        ePx /= length;
        ePy /= length;
    }
    else
        ePx = ePy = 0.0f;
    float eNx = -(c.y - nx.y), eNy = c.x - nx.x;
    length = std::sqrt((c.x - nx.x) * (c.x - nx.x) + (c.y - nx.y) * (c.y - nx.y));
    if (length > 1e-5f)
    {
        eNx /= length;
        eNy /= length;
    }
    else
        eNx = eNy = 0.0f;
    // Edges that double back on themselves have opposite normals. Their sum is near zero, the
    // point gets a zero normal, and the offset in Trace leaves it where it is.
    float sx = ePx + eNx, sy = ePy + eNy;
    length = std::sqrt(sx * sx + sy * sy);
    if (length > 1e-5f)
    {
        c.normalX = sx / length;
        c.normalY = sy / length;
    }
    else
        c.normalX = c.normalY = 0.0f;
}

// Straight runs of the traced outline: break points where the direction turns, then recursive
// subdivision keeping the points that stray from the chord.
void EmitSpan(const std::vector<OutlinePoint>& pts, size_t start, size_t end, std::vector<OutlinePoint>& out)
{
    const size_t n = pts.size();
    // start and end are unwrapped positions (end may exceed n).
    while (true)
    {
        // A span writes its end but not its start, which the span before it writes, so
        // neighbouring spans join without duplicates.
        if (end <= start + 1)
        {
            out.push_back(pts[end % n]);
            return;
        }
        const OutlinePoint& s = pts[start % n];
        const OutlinePoint& e = pts[end % n];
        const float dx = e.x - s.x, dy = e.y - s.y;
        float best = -1.0f;
        size_t split = start;
        for (size_t k = start; k <= end; ++k)
        {
            const OutlinePoint& p = pts[k % n];
            const float value = std::fabs(Cross(dx, dy, p.x - s.x, p.y - s.y));
            if (value > best)
            {
                best = value;
                split = k;
            }
        }
        // The cross product divided by the longer chord extent is the point's offset along the
        // other axis, so a span is split when a point strays by more than half a unit. For the
        // chord (0, 0) to (8, 4) and the point (4, 4) the value is 16 against a threshold of 4.
        if (!(best > std::max(std::fabs(dx), std::fabs(dy)) * 0.5f))
        {
            out.push_back(e);
            return;
        }
        // Recursing into the first half and looping on the second keeps the output in outline
        // order. Both ends have value 0, so split lies strictly between them and each round works
        // on a shorter span.
        EmitSpan(pts, start, split, out);
        start = split;
    }
}

void Straighten(std::vector<OutlinePoint>& pts)
{
    const size_t n = pts.size();
    if (n < 3)
        return;
    // Point 0 is a fixed break point. As spans write their ends, it comes last in the result.
    std::vector<size_t> breaks{0};
    int first = -1;
    uint32_t flags = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const OutlinePoint& a = pts[i];
        const OutlinePoint& b = pts[(i + 1) % n];
        const int dx = Sign(b.x - a.x), dy = Sign(b.y - a.y);
        if (dx == 0 && dy == 0)
            continue;
        const int d = DirectionOf(dx, dy);
        if (first < 0)
        {
            first = d;
            flags = 1u << d;
            continue;
        }
        flags |= 1u << d;
        // A straight run on the lattice uses at most two neighbouring directions. A step more than
        // 45 degrees from the first one ends the run, and so does a third direction: after right
        // (4), up-right (5) is accepted, but a later down-right (3) raises the flag count to 3 and
        // starts a new run.
        const bool neighbour = d == first || d == (first + 1) % 8 || d == (first + 7) % 8;
        if (!neighbour || std::popcount(flags) > 2)
        {
            if (i != breaks.back())
                breaks.push_back(i);
            first = d;
            flags = 1u << d;
        }
    }
    std::vector<OutlinePoint> out;
    out.reserve(n);
    for (size_t k = 0; k < breaks.size(); ++k)
    {
        const size_t start = breaks[k];
        // The last span wraps to the first break point (a lone break point spans the whole loop).
        const size_t end = k + 1 < breaks.size() ? breaks[k + 1] : breaks[0] + n;
        EmitSpan(pts, start, end, out);
    }
    pts.swap(out);
}

// The crossing test of a segment A-B against every edge of the polygon.
bool SegmentCrossesPolygon(const std::vector<OutlinePoint>& pts, float ax, float ay, float bx, float by)
{
    const size_t n = pts.size();
    for (size_t i = 1; i <= n; ++i)
    {
        const OutlinePoint& r = pts[i - 1];
        const OutlinePoint& q = pts[i % n];
        // Edges that share an end with the segment touch it there and would count as crossings, so
        // they are left out.
        if ((r.x == ax && r.y == ay) || (r.x == bx && r.y == by) || (q.x == ax && q.y == ay) ||
            (q.x == bx && q.y == by))
            continue;
        const float g = (bx - ax) * (q.y - r.y) - (by - ay) * (q.x - r.x);
        if (std::fabs(g) < 1e-5f)
            continue;
        // s runs along the polygon's edge and t along A-B; both within 0..1 means that they meet,
        // ends included. For A (0, 0), B (4, 4) and the edge (0, 4) to (4, 0), g is -32 and both
        // numerators are -16, so they cross at 0.5.
        const float sNumerator = (bx - ax) * (ay - r.y) - (by - ay) * (ax - r.x);
        const float tNumerator = (ay - r.y) * (q.x - r.x) - (ax - r.x) * (q.y - r.y);
        const double s = double(sNumerator) / double(g);
        const double t = double(tNumerator) / double(g);
        if (s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0)
            return true;
    }
    return false;
}

// Units in the last place between two non-negative floats.
uint32_t UlpDistance(float a, float b)
{
    uint32_t ia, ib;
    // The bit patterns of non-negative floats grow in the same order as their values, so the
    // difference counts the representable steps between them. Negative input would break this
    // order.
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    return ia > ib ? ia - ib : ib - ia;
}

void ComputeConvexity(std::vector<OutlinePoint>& pts, size_t i)
{
    const size_t n = pts.size();
    const OutlinePoint& p = pts[(i + n - 1) % n];
    const OutlinePoint& nx = pts[(i + 1) % n];
    OutlinePoint& c = pts[i];
    // The sign tells on which side of the line from predecessor to successor the point lies: 1 is
    // left, -1 is right. In a counterclockwise loop a corner that sticks out gets -1, as (0, 0),
    // (4, 0), (4, 4) gives -16, and a notch gets 1.
    const float cross = Cross(nx.x - p.x, nx.y - p.y, c.x - p.x, c.y - p.y);
    if (cross > 0.0f)
        c.convexity = 1;
    else if (cross == 0.0f && ((p.y == nx.y && nx.x < p.x) || p.y < nx.y))
        c.convexity = 1;
    else
        c.convexity = -1;
}

void ComputeCost(std::vector<OutlinePoint>& pts, size_t i)
{
    const size_t n = pts.size();
    const OutlinePoint& p = pts[(i + n - 1) % n];
    const OutlinePoint& nx = pts[(i + 1) % n];
    OutlinePoint& c = pts[i];
    if (c.convexity > 0)
    {
        // Cutting across a notch adds the triangle of predecessor, point and successor to the
        // shape. The cross product is twice its area, the same unit as the sum in the other case,
        // so the two kinds of cost can be compared.
        const float cross = Cross(nx.x - p.x, nx.y - p.y, c.x - p.x, c.y - p.y);
        c.cost = cross >= 0.0f ? cross : -1.0f;
        c.shift = 0.0f;
        return;
    }
    // A negative cost marks the point as not removable; each early return below leaves it that
    // way.
    c.cost = -1.0f;
    // A corner that sticks out can only go if its neighbours move outward along their normals
    // until the new edge passes through it. That needs normals less than 90 degrees apart and not
    // practically parallel.
    const float dot = p.normalX * nx.normalX + p.normalY * nx.normalY;
    if (!(dot > 0.0f) || UlpDistance(dot, 0.0f) <= 10 || UlpDistance(dot, 1.0f) <= 10)
        return;
    // The moved neighbours and the point are collinear at shift s when E * s * s - F * s + G = 0.
    // For neighbours (-2, 0) and (2, 0) with normals (-0.6, -0.8) and (0.6, -0.8) around the point
    // (0, -1), E = -0.96, F = 2 and G = 4. The roots are -3.33 and 1.25, and 1.25 brings both
    // neighbours down to y = -1.
    const float E = p.normalY * nx.normalX - nx.normalY * p.normalX;
    const float F = p.normalY * (p.x - nx.x) - (p.y - nx.y) * p.normalX +
                    ((nx.normalX - p.normalX) * (c.y - p.y) - (nx.normalY - p.normalY) * (c.x - p.x));
    const float G = (p.x - nx.x) * (c.y - p.y) - (p.y - nx.y) * (c.x - p.x);
    float shift;
    // With E near zero the division by 2 * E would be unstable, so the remaining linear equation
    // gives the shift.
    if (std::fabs(E) < 1e-5f)
    {
        if (std::fabs(F) <= 1e-5f)
            return;
        shift = G / F;
        if (!(shift > -1.0f))
            shift = -1.0f;
    }
    else
    {
        const float discriminant = F * F - 4.0f * E * G;
        if (discriminant < 0.0f)
            return;
        const float root = std::sqrt(discriminant);
        const float r1 = (F + root) / (2.0f * E);
        const float r2 = (F - root) / (2.0f * E);
        // Of two positive roots the smaller moves the neighbours least. Otherwise the larger is
        // taken, and a negative one is rejected below.
        shift = r1 > 0.0f && r2 > 0.0f ? std::min(r1, r2) : std::max(r1, r2);
    }
    if (!(shift >= 0.0f))
        return;
    const OutlinePoint& p2 = pts[(i + n - 2) % n];
    const OutlinePoint& n2 = pts[(i + 2) % n];
    const float ppx = p.x + shift * p.normalX, ppy = p.y + shift * p.normalY;
    const float npx = nx.x + shift * nx.normalX, npy = nx.y + shift * nx.normalY;
    // Twice the signed area gained, as four triangles: two between the point and the moved
    // neighbours, and two where the edges to the next points beyond swing out with them.
    c.cost = Tri(c.x, c.y, nx.x, nx.y, npx, npy) + Tri(ppx, ppy, p.x, p.y, c.x, c.y) +
             Tri(p2.x, p2.y, p.x, p.y, ppx, ppy) + Tri(npx, npy, nx.x, nx.y, n2.x, n2.y);
    c.shift = shift;
}

// Removes the cheapest removable point; false when none can go.
bool RemoveOnePoint(OutlinePolygon& polygon)
{
    std::vector<OutlinePoint>& pts = polygon.points;
    const size_t n = pts.size();
    if (n < 5)
        return false;
    // A candidate whose new edges would cross the outline gets cost -1 and the search starts
    // again, so the loop needs at most n rounds to find a removable point or run out.
    for (size_t attempt = 0; attempt < n; ++attempt)
    {
        size_t best = n;
        float bestValue = 0.0f;
        for (size_t i = 0; i < n; ++i)
        {
            if (!(pts[i].cost >= 0.0f))
                continue;
            // accumulated carries the costs of earlier removals beside this point, so repeated
            // small cuts in one place grow dearer and the removals spread over the outline.
            const float value = pts[i].cost + pts[i].accumulated;
            if (best == n || value < bestValue)
            {
                best = i;
                bestValue = value;
            }
        }
        if (best == n)
            return false;
        const size_t ip = (best + n - 1) % n, in = (best + 1) % n;
        const size_t ip2 = (best + n - 2) % n, in2 = (best + 2) % n;
        OutlinePoint& c = pts[best];
        OutlinePoint& p = pts[ip];
        OutlinePoint& nx = pts[in];
        std::vector<int32_t>& pending = polygon.pending;
        if (c.convexity < 0)
        {
            const float ppx = p.x + c.shift * p.normalX, ppy = p.y + c.shift * p.normalY;
            const float npx = nx.x + c.shift * nx.normalX, npy = nx.y + c.shift * nx.normalY;
            const OutlinePoint& p2 = pts[ip2];
            const OutlinePoint& n2 = pts[in2];
            if (SegmentCrossesPolygon(pts, p2.x, p2.y, ppx, ppy) || SegmentCrossesPolygon(pts, ppx, ppy, npx, npy) ||
                SegmentCrossesPolygon(pts, npx, npy, n2.x, n2.y))
            {
                c.cost = -1.0f;
                continue;
            }
            p.x = ppx;
            p.y = ppy;
            nx.x = npx;
            nx.y = npy;
            p.accumulated += c.cost;
            nx.accumulated += c.cost;
            // Moving both neighbours also changes the corners at the next points beyond, so four
            // points are queued for recomputation.
            pending.insert(pending.end(), {int32_t(ip2), int32_t(ip), int32_t(in), int32_t(in2)});
        }
        else
        {
            if (SegmentCrossesPolygon(pts, p.x, p.y, nx.x, nx.y))
            {
                c.cost = -1.0f;
                continue;
            }
            p.accumulated += c.cost;
            nx.accumulated += c.cost;
            pending.insert(pending.end(), {int32_t(best), int32_t(in)});
        }
        pts.erase(pts.begin() + std::ptrdiff_t(best));
        // Erasing moves later points down by one, and the queued indices have to follow: with best
        // = 3, a queued 5 becomes 4.
        for (int32_t& index : pending)
            if (index > int32_t(best))
                --index;
        return true;
    }
    return false;
}

void CollapseByArea(OutlinePolygon& polygon, float target)
{
    std::vector<OutlinePoint>& pts = polygon.points;
    const size_t limit = std::max<size_t>(5, size_t(std::max(0.0f, target)));
    polygon.pending.clear();
    for (size_t i = 0; i < pts.size(); ++i)
        polygon.pending.push_back(int32_t(i));
    while (true)
    {
        // Normals and sides of the whole queue come first, because ComputeCost reads the normals
        // of both neighbours. If the last point of the list was removed, its queued index is now
        // out of range and is skipped.
        for (int32_t index : polygon.pending)
            if (index >= 0 && size_t(index) < pts.size())
            {
                ComputeNormal(pts, size_t(index));
                ComputeConvexity(pts, size_t(index));
            }
        for (int32_t index : polygon.pending)
            if (index >= 0 && size_t(index) < pts.size())
                ComputeCost(pts, size_t(index));
        polygon.pending.clear();
        // The size is taken before the removal, so a limit of 8 ends at 7 points and the lowest
        // limit, 5, ends at 4, unless no removable point is left sooner.
        const size_t before = pts.size();
        if (!RemoveOnePoint(polygon) || before <= limit)
            break;
    }
    polygon.pending.clear();
}

// One side of the clip: axis 0 compares x, 1 compares y; keepGreater keeps coordinates >= c.
std::vector<OutlinePoint> ClipSide(const std::vector<OutlinePoint>& in, int axis, float c, bool keepGreater)
{
    std::vector<OutlinePoint> out;
    const size_t n = in.size();
    auto inside = [&](const OutlinePoint& p) {
        const float v = axis == 0 ? p.x : p.y;
        return keepGreater ? v >= c : v <= c;
    };
    auto intersect = [&](const OutlinePoint& a, const OutlinePoint& b) {
        OutlinePoint r;
        // Only edges that cross the line get here. On axis 0 their ends therefore differ in x; on
        // axis 1 a vertical edge has an infinite slope and keeps a.x. For a = (2, -1), b = (4, 3)
        // and the line y = 0 the slope is 2 and x = 2 + 1 / 2 = 2.5.
        const float slope = (b.y - a.y) / (b.x - a.x);
        if (axis == 0)
        {
            r.x = c;
            r.y = a.y + (c - a.x) * slope;
        }
        else
        {
            r.y = c;
            r.x = std::isinf(slope) || std::isnan(slope) ? a.x : a.x + (c - a.y) / slope;
        }
        return r;
    };
    // An edge adds its end if that is inside, and the crossing point if it passes the line. An
    // outline wholly outside comes back empty, and one wholly inside comes back rotated by one
    // point.
    for (size_t i = 0; i < n; ++i)
    {
        const OutlinePoint& start = in[i];
        const OutlinePoint& end = in[(i + 1) % n];
        if (inside(end))
        {
            if (!inside(start))
                out.push_back(intersect(start, end));
            out.push_back(end);
        }
        else if (inside(start))
            out.push_back(intersect(start, end));
    }
    return out;
}

void ClipToBounds(OutlinePolygon& polygon)
{
    std::vector<OutlinePoint> pts = polygon.points;
    pts = ClipSide(pts, 0, polygon.boundsMin.x, true);
    pts = ClipSide(pts, 0, polygon.boundsMax.x, false);
    pts = ClipSide(pts, 1, polygon.boundsMin.y, true);
    pts = ClipSide(pts, 1, polygon.boundsMax.y, false);
    polygon.points.swap(pts);
}

struct RefineCandidate
{
    size_t u, v;
    long split;
    size_t count;
};

RefineCandidate MakeCandidate(const std::vector<OutlinePoint>& pts, size_t u, size_t v)
{
    const size_t n = pts.size();
    // count is the number of steps forward from u to v, wrapping at the end: with n = 10, u = 8
    // and v = 3 it is 5. A split of -1 keeps the candidate off the heap.
    RefineCandidate c{u, v, -1, (v + n - u) % n};
    if (u == v)
        return c;
    float best = -1.0f;
    for (size_t k = u; k != v; k = (k + 1) % n)
    {
        const float d = DistanceToSegment(pts[k].x, pts[k].y, pts[u].x, pts[u].y, pts[v].x, pts[v].y);
        // The last of equally distant points wins. For adjacent u and v only u itself is scanned,
        // so split is then u.
        if (d >= best)
        {
            best = d;
            c.split = long(k);
        }
    }
    return c;
}

void RefineFarthest(OutlinePolygon& polygon, float target)
{
    const std::vector<OutlinePoint>& pts = polygon.saved;
    const size_t n = pts.size();
    auto farthestFrom = [&](size_t from) {
        size_t best = 0;
        float bestDistance = -1.0f;
        for (size_t k = 0; k < n; ++k)
        {
            const float dx = pts[k].x - pts[from].x, dy = pts[k].y - pts[from].y;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d >= bestDistance)
            {
                bestDistance = d;
                best = k;
            }
        }
        return best;
    };
    // Two points far apart start the subdivision: the farthest from point 0, and the farthest from
    // that one. They cut the loop into the two spans pushed below.
    const size_t b = farthestFrom(0);
    const size_t c = farthestFrom(b);
    std::vector<uint8_t> kept(n, 0);
    kept[b] = kept[c] = 1;
    // The heap yields the span with the most points first, so long stretches are split before
    // short ones, whatever their deviation.
    auto less = [](const RefineCandidate& x, const RefineCandidate& y) { return x.count < y.count; };
    std::vector<RefineCandidate> heap;
    auto push = [&](const RefineCandidate& candidate) {
        if (candidate.split < 0)
            return;
        heap.push_back(candidate);
        std::push_heap(heap.begin(), heap.end(), less);
    };
    push(MakeCandidate(pts, b, c));
    push(MakeCandidate(pts, c, b));
    const long whole = long(std::max(0.0f, target));
    // Two points are kept already, so whole - 2 splits give up to whole points: a target of 10.4
    // means 8 splits and 10 points. Targets below 5 give up to 4.
    const long steps = whole < 5 ? 2 : whole - 2;
    long step = 0;
    while (!heap.empty())
    {
        std::pop_heap(heap.begin(), heap.end(), less);
        const RefineCandidate top = heap.back();
        heap.pop_back();
        kept[size_t(top.split)] = 1;
        // The step count has to end the loop, since a span of adjacent points has split equal to u
        // and pushes itself again.
        if (++step >= steps)
            break;
        push(MakeCandidate(pts, top.u, size_t(top.split)));
        push(MakeCandidate(pts, size_t(top.split), top.v));
    }
    polygon.points.clear();
    // Collecting by index keeps the loop's direction, in whatever order the points were chosen.
    for (size_t k = 0; k < n; ++k)
        if (kept[k])
            polygon.points.push_back(pts[k]);
}

// The polygon's points without the nearly collinear ones into the tessellator (which copies them);
// scratch is reused from polygon to polygon.
void AddContour(Tessellator* tess, const OutlinePolygon& polygon, std::vector<OutlinePoint>& scratch)
{
    scratch.assign(polygon.points.begin(), polygon.points.end());
    RemoveCollinearOutlinePoints(scratch);
    // The tessellator reads two floats at the start of each OutlinePoint and steps by the
    // structure's size, so x and y have to stay its first two members.
    if (!scratch.empty())
        tessAddContour(tess, 2, scratch.data(), int(sizeof(OutlinePoint)), int(scratch.size()));
}

// The merged output points indexed by position: a hash grid of cells 1/1024 wide centred on multiples
// of 1/1024 (so whole and half coordinates lie mid-cell), each cell holding a chain of the points in it.
// A point within 1e-5 of (x, y) lies in one of the cells that the window of +-2e-5 around (x, y)
// touches (the extra width covers rounding); that is nearly always a single cell. Sized once for the
// number of points that can be added, so adding never allocates.
class MergedPointGrid
{
public:
    explicit MergedPointGrid(size_t capacity)
    {
        size_t size = 16;
        // The size is a power of two, so that m_Mask can replace a modulo, and at least twice the
        // capacity: 100 points get 256 slots. At most half the slots fill up, so every probe meets
        // an empty one and ends.
        while (size < capacity * 2)
            size <<= 1;
        m_Keys.assign(size, 0);
        m_Heads.assign(size, -1);
        m_Mask = size - 1;
        m_Next.reserve(capacity);
    }

    // The lowest-numbered point with |px - x| <= 1e-5 and |py - y| <= 1e-5, or -1.
    int32_t Find(const std::vector<Vector2f>& points, float x, float y) const
    {
        const int64_t x0 = Cell(double(x) - kWindow), x1 = Cell(double(x) + kWindow);
        const int64_t y0 = Cell(double(y) - kWindow), y1 = Cell(double(y) + kWindow);
        // A chain runs from the newest point to the oldest, so the scan goes on after a match to
        // find the lowest number.
        int32_t found = -1;
        for (int64_t cx = x0; cx <= x1; ++cx)
            for (int64_t cy = y0; cy <= y1; ++cy)
                for (int32_t i = Head(Key(cx, cy)); i >= 0; i = m_Next[size_t(i)])
                    if ((found < 0 || i < found) && std::fabs(points[size_t(i)].x - x) <= 1e-5f &&
                        std::fabs(points[size_t(i)].y - y) <= 1e-5f)
                        found = i;
        return found;
    }

    // Point index (the next number: 0, 1, 2 ...) at (x, y).
    void Add(int32_t index, float x, float y)
    {
        const uint64_t key = Key(Cell(double(x)), Cell(double(y)));
        // Linear probing stops at the cell's own slot or at the first empty one. Emptiness is read
        // from the head, because key 0 is a valid key, that of cell (0, 0).
        size_t slot = Slot(key);
        while (m_Heads[slot] >= 0 && m_Keys[slot] != key)
            slot = (slot + 1) & m_Mask;
        m_Keys[slot] = key;
        // m_Next is indexed by point number, so this entry lands in the right place only if points
        // are added in sequence without gaps.
        m_Next.push_back(m_Heads[slot]);
        m_Heads[slot] = index;
    }

private:
    static constexpr double kWindow = 2e-5;

    static int64_t Cell(double v)
    {
        // Tessellated coordinates lie within the traced image; the clamp only keeps the conversion defined.
        return int64_t(std::floor(std::clamp(v * 1024.0 + 0.5, -1e15, 1e15)));
    }
    static uint64_t Key(int64_t cx, int64_t cy) { return (uint64_t(cx) << 32) ^ uint64_t(uint32_t(cy)); }
    size_t Slot(uint64_t key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & m_Mask; }
    int32_t Head(uint64_t key) const
    {
        for (size_t slot = Slot(key);; slot = (slot + 1) & m_Mask)
        {
            if (m_Heads[slot] < 0)
                return -1;
            if (m_Keys[slot] == key)
                return m_Heads[slot];
        }
    }

    std::vector<uint64_t> m_Keys;
    std::vector<int32_t> m_Heads;
    std::vector<int32_t> m_Next;
    size_t m_Mask = 0;
};
} // namespace

void OutlineLattice::Resize(int width, int height)
{
    m_Width = std::max(0, width);
    m_Height = std::max(0, height);
    m_BitCount = size_t(m_Width) * size_t(m_Height);
    // The bit count is rounded up to whole words: 65 points take two. Words before m_FirstWord
    // hold no set bit, so Set and Toggle have to lower it, while Clear can leave it alone.
    m_Words.assign((m_BitCount + 63) / 64, 0);
    m_FirstWord = 0;
}

bool OutlineLattice::Get(int x, int y) const
{
    if (!Inside(x, y))
        return false;
    const size_t bit = size_t(x) + size_t(y) * size_t(m_Width);
    return (m_Words[bit >> 6] >> (bit & 63)) & 1u;
}

void OutlineLattice::Set(int x, int y)
{
    if (!Inside(x, y))
        return;
    const size_t bit = size_t(x) + size_t(y) * size_t(m_Width);
    m_Words[bit >> 6] |= uint64_t(1) << (bit & 63);
    m_FirstWord = std::min(m_FirstWord, bit >> 6);
}

void OutlineLattice::Clear(int x, int y)
{
    if (!Inside(x, y))
        return;
    const size_t bit = size_t(x) + size_t(y) * size_t(m_Width);
    m_Words[bit >> 6] &= ~(uint64_t(1) << (bit & 63));
}

void OutlineLattice::Toggle(int x, int y)
{
    if (!Inside(x, y))
        return;
    const size_t bit = size_t(x) + size_t(y) * size_t(m_Width);
    m_Words[bit >> 6] ^= uint64_t(1) << (bit & 63);
    m_FirstWord = std::min(m_FirstWord, bit >> 6);
}

bool OutlineLattice::FindFirst(int& x, int& y) const
{
    for (size_t w = m_FirstWord; w < m_Words.size(); ++w)
    {
        if (m_Words[w] == 0)
            continue;
        // The search position is cached even in this const method, so the next call skips the
        // empty words before it.
        const_cast<OutlineLattice*>(this)->m_FirstWord = w;
        // Bits are numbered row by row, so the lowest set bit is the leftmost point of the lowest
        // row. In a lattice 5 wide, bit 13 is (3, 2).
        const size_t bit = w * 64 + size_t(std::countr_zero(m_Words[w]));
        x = int(bit % size_t(m_Width));
        y = int(bit / size_t(m_Width));
        return true;
    }
    const_cast<OutlineLattice*>(this)->m_FirstWord = m_Words.size();
    return false;
}

void RemoveCollinearOutlinePoints(std::vector<OutlinePoint>& pts)
{
    // The distance is taken to the segment and not to the endless line, so a spike survives: in
    // (0, 0), (5, 0), (2, 0) the middle point lies 3 away from the segment. Repeated points have
    // distance 0 and go.
    auto redundant = [](const OutlinePoint& a, const OutlinePoint& m, const OutlinePoint& b) {
        return DistanceToSegment(m.x, m.y, a.x, a.y, b.x, b.y) <= 1e-4f;
    };
    for (size_t q = 0; q + 2 < pts.size(); ++q)
        while (q + 2 < pts.size() && redundant(pts[q], pts[q + 1], pts[q + 2]))
            pts.erase(pts.begin() + std::ptrdiff_t(q + 1));
    // The loop above does not wrap, so the first and last points are tested here against their
    // neighbours across the seam.
    if (pts.size() >= 3 && redundant(pts.back(), pts[0], pts[1]))
        pts.erase(pts.begin());
    if (pts.size() >= 3 && redundant(pts[pts.size() - 2], pts.back(), pts[0]))
        pts.pop_back();
}

void OutlineTracer::Trace(const uint8_t* texels, int cw, int ch, int alphaTolerance, int holeFlags, int extrusion,
                          int simplificationMode, float amount, float outwardOffset, size_t rowBytes)
{
    m_Polygons.clear();
    if (texels == nullptr || cw <= 0 || ch <= 0)
        return;
    const size_t texelCount = size_t(cw) * size_t(ch);

    // Solid texels, grown by the extrusion in city-block distance.
    if (rowBytes == 0)
        rowBytes = size_t(cw) * 4;
    // Byte 3 of each four-byte texel is compared strictly: with a tolerance of 200, a value of 200
    // is clear and 201 is solid.
    std::vector<uint8_t> solid(texelCount);
    for (int y = 0; y < ch; ++y)
    {
        const uint8_t* row = texels + size_t(y) * rowBytes;
        uint8_t* out = solid.data() + size_t(y) * size_t(cw);
        for (int x = 0; x < cw; ++x)
            out[x] = int(row[size_t(x) * 4 + 3]) > alphaTolerance ? 1 : 0;
    }
    if (extrusion > 0)
    {
        std::vector<int32_t> distance(texelCount);
        // far exceeds the largest city-block distance in the image, (cw - 1) + (ch - 1), so a real
        // distance replaces it in the minimum.
        const int32_t far = cw + ch;
        for (size_t i = 0; i < texelCount; ++i)
            distance[i] = solid[i] ? 0 : far;
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x)
            {
                int32_t& d = distance[size_t(y) * size_t(cw) + size_t(x)];
                if (y > 0)
                    d = std::min(d, distance[size_t(y - 1) * size_t(cw) + size_t(x)] + 1);
                if (x > 0)
                    d = std::min(d, distance[size_t(y) * size_t(cw) + size_t(x - 1)] + 1);
            }
        // The first pass carries distances towards higher x and y, this one back towards lower
        // ones; both are needed to reach texels on every side. An extrusion of 1 adds the four
        // direct neighbours but not the diagonal ones, which are 2 away.
        for (int y = ch - 1; y >= 0; --y)
            for (int x = cw - 1; x >= 0; --x)
            {
                int32_t& d = distance[size_t(y) * size_t(cw) + size_t(x)];
                if (y + 1 < ch)
                    d = std::min(d, distance[size_t(y + 1) * size_t(cw) + size_t(x)] + 1);
                if (x + 1 < cw)
                    d = std::min(d, distance[size_t(y) * size_t(cw) + size_t(x + 1)] + 1);
            }
        for (size_t i = 0; i < texelCount; ++i)
            if (distance[i] <= extrusion)
                solid[i] = 1;
    }

    // Outlines run through texel corners, hence one more point than texels each way: the texel (2,
    // 3) sets (2, 3), (3, 3), (2, 4) and (3, 4). work is consumed by the loop below, while
    // reference keeps the first state.
    OutlineLattice reference, work;
    reference.Resize(cw + 1, ch + 1);
    work.Resize(cw + 1, ch + 1);
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
            if (solid[size_t(y) * size_t(cw) + size_t(x)])
                for (int k = 0; k < 4; ++k)
                {
                    reference.Set(x + (k & 1), y + (k >> 1));
                    work.Set(x + (k & 1), y + (k >> 1));
                }
    std::vector<uint8_t>().swap(solid);

    const bool automatic = amount < 0.0f;
    float total = 0.0f;
    // Every outline clears at least its start point; the bound keeps a pathological lattice from
    // looping without end.
    const size_t latticePoints = size_t(cw + 1) * size_t(ch + 1);
    size_t budget = 2 * latticePoints + 16;
    std::vector<LatticePoint> outline;
    int sx, sy;
    while (budget-- > 0 && work.FindFirst(sx, sy))
    {
        const LatticePoint start{sx, sy};
        // A point set in work but clear in reference is there because the inside of an earlier
        // outline was inverted, so it belongs to a hole. Tracing the hole inverts its inside once
        // more, which brings back solid islands within it.
        const bool outer = reference.Get(sx, sy);

        // Moore-neighbourhood trace.
        outline.clear();
        LatticePoint current = start;
        // The start is the leftmost set point of the lowest row, so its left neighbour is clear
        // and can serve as the point the walk came from.
        LatticePoint previous{sx - 1, sy};
        float area = 0.0f;
        for (size_t guard = 0; guard < 8 * latticePoints + 8; ++guard)
        {
            outline.push_back(current);
            const int back = DirectionOf(previous.x - current.x, previous.y - current.y);
            bool found = false;
            LatticePoint next{0, 0};
            // The search turns counterclockwise from the direction back to the previous point and
            // takes the first set neighbour. The eighth try is the previous point itself, so a
            // dead end is walked back out.
            for (int k = 1; k <= 8; ++k)
            {
                const int d = (back + k) % 8;
                if (work.Get(current.x + kDirX[d], current.y + kDirY[d]))
                {
                    next = {current.x + kDirX[d], current.y + kDirY[d]};
                    found = true;
                    break;
                }
            }
            if (!found)
                break;
            // Sums the shoelace terms, closing step included: positive for a counterclockwise
            // loop. A 3 by 3 square gives 9.
            area += float(current.x * next.y - current.y * next.x) / 2.0f;
            if (next == start)
                break;
            previous = current;
            current = next;
        }

        // Invert the outline's inside, row run by row run, then clear the outline itself.
        const int x0 = outline.front().x;
        int previousRow = outline.back().y;
        for (size_t i = 0; i < outline.size();)
        {
            const int y = outline[i].y;
            int crossing = outline[i].x;
            size_t j = i;
            for (; j < outline.size() && outline[j].y == y; ++j)
            {
                // On a row passed upwards the largest x of the run counts, on one passed downwards
                // the smallest, so a flat stretch is filled to its far end.
                const int x = outline[j].x;
                if ((x > crossing && previousRow < y) || (x < crossing && previousRow > y))
                    crossing = x;
            }
            // Each passage toggles the points between the start's column and the outline, and what
            // is toggled twice is back as it was. With x0 = 0 and sides at 2 and 6, one passage
            // toggles 0..5 and the other 0..1, which leaves 2..5 inverted.
            const int lo = std::min(crossing, x0), hi = std::max(crossing, x0);
            // A run that goes back to the row it came from is a turning point and not a passage;
            // toggling twice cancels out.
            int toggles = 1;
            if (j < outline.size() && previousRow != y && outline[j].y == previousRow)
                toggles = 2;
            for (int t = 0; t < toggles; ++t)
                for (int x = lo; x < hi; ++x)
                    work.Toggle(x, y);
            previousRow = y;
            i = j;
        }
        for (const LatticePoint& p : outline)
            work.Clear(p.x, p.y);

        // Small outlines are dropped only after the inversion and clearing, so the search can move
        // on. A single texel has area 1 and goes; a block of 2 by 2 texels has 4 and stays.
        if (std::fabs(area) < 4.0f)
            continue;
        // Fixes the direction: outer loops end up with positive area, holes with negative. The
        // right-hand normals then point away from solid texels in both.
        const bool reverse = outer ? area < 0.0f : area > 0.0f;
        if (reverse)
            std::reverse(outline.begin(), outline.end());
        area = std::fabs(area);

        if (!outer && (holeFlags & kHolesKept) == 0)
            continue;
        if (!outer && automatic && area < float(cw) * float(ch) / 4.0f)
            continue;
        // total is the net area of the outlines kept; a dropped hole is not subtracted.
        total += outer ? area : -area;

        OutlinePolygon polygon;
        polygon.width = cw;
        polygon.height = ch;
        polygon.sign = outer ? OutlinePolygon::kOuter : OutlinePolygon::kHole;
        polygon.area = area;
        polygon.points.resize(outline.size());
        for (size_t k = 0; k < outline.size(); ++k)
        {
            polygon.points[k].x = float(outline[k].x);
            polygon.points[k].y = float(outline[k].y);
        }
        Straighten(polygon.points);
        std::vector<OutlinePoint>& pts = polygon.points;
        if (pts.size() >= 3)
        {
            for (size_t k = 0; k < pts.size(); ++k)
                ComputeNormal(pts, k);
            for (OutlinePoint& p : pts)
            {
                p.x += outwardOffset * p.normalX;
                p.y += outwardOffset * p.normalY;
            }
        }
        float minX = 3.4028235e38f, minY = 3.4028235e38f, maxX = 1.1754944e-38f, maxY = 1.1754944e-38f;
        for (const OutlinePoint& p : pts)
        {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
        auto limit = [](float v, float high) { return v < 0.0f ? 0.0f : v > high ? high : v; };
        // The bounds include the outward offset but are limited to the image, and ClipToBounds
        // relies on them later.
        polygon.boundsMin = Vector2f(limit(minX, float(cw)), limit(minY, float(ch)));
        polygon.boundsMax = Vector2f(limit(maxX, float(cw)), limit(maxY, float(ch)));
        // The offset outline is kept whole, since simplification can only start once the amount is
        // known, and the automatic amount depends on all outlines.
        polygon.saved = pts;
        m_Polygons.push_back(std::move(polygon));
    }

    if (automatic)
    {
        float s = 0.0f;
        // An outer loop of k points splits into k - 2 triangles, and a hole counts as 2. With a
        // net area of 24576 and one outer loop of 52 points, s is 50 and the amount becomes 1 - 10
        // / 50 = 0.8.
        for (const OutlinePolygon& polygon : m_Polygons)
            s += polygon.sign == OutlinePolygon::kHole ? 2.0f : float(polygon.saved.size()) - 2.0f;
        // 1 / 2457.6, the float with bits 0x39D55555.
        amount = s > 0.0f ? 1.0f - 0.00040690103f * total / s : 0.0f;
        amount = std::clamp(amount, 0.0f, 1.0f);
    }

    const float keep = 1.0f - std::clamp(amount, 0.0f, 1.0f);
    for (OutlinePolygon& polygon : m_Polygons)
    {
        polygon.points = polygon.saved;
        const float target = float(polygon.points.size()) * keep;
        // Outlines of up to four points skip simplification.
        if (polygon.points.size() > 4)
        {
            if (simplificationMode == 1)
                CollapseByArea(polygon, target);
            else
                RefineFarthest(polygon, target);
        }
        // CollapseByArea moves points outward and can leave the bounds; RefineFarthest only
        // selects existing points, so its result is not clipped.
        if (simplificationMode == 1 && polygon.sign == OutlinePolygon::kOuter)
            ClipToBounds(polygon);
        for (OutlinePoint& p : polygon.points)
        {
            // Rounds to whole texel corners with halves going up: 2.5 becomes 3 and -0.5 becomes
            // 0.
            p.x = std::floor(p.x + 0.5f);
            p.y = std::floor(p.y + 0.5f);
        }
    }
}

OutlinePolygon OutlineTracer::GetOutline(size_t index) const
{
    // Works on a copy, so the stored polygon keeps its points. The index is not checked and has to
    // be below the number of polygons.
    OutlinePolygon polygon = m_Polygons[index];
    RemoveCollinearOutlinePoints(polygon.points);
    return polygon;
}

void OutlineTracer::Tessellate(std::vector<Vector2f>& points, std::vector<int32_t>& indices) const
{
    // Without polygons the caller's vectors stay untouched; past this point their old contents are
    // gone.
    if (m_Polygons.empty())
        return;
    points.clear();
    indices.clear();
    Tessellator* tess = tessNewTess();
    if (tess == nullptr)
        return;
    std::vector<OutlinePoint> scratch;
    for (const OutlinePolygon& polygon : m_Polygons)
        AddContour(tess, polygon, scratch);
    // With the nonzero rule a hole's clockwise loop cancels the counterclockwise loop around it,
    // so its inside gets winding 0 and no triangles.
    tessTesselate(tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr);
    const float* vertices = tessGetVertices(tess);
    const int vertexCount = tessGetVertexCount(tess);
    const int* elements = tessGetElements(tess);
    const int elementCount = tessGetElementCount(tess);
    // Output points merge within 1e-5 in x and y, the first match winning. The same tessellator vertex
    // always finds the same point, so each is looked up once.
    const size_t tessVertices = size_t(std::max(vertexCount, 0));
    std::vector<int32_t> mapped(tessVertices, -1);
    MergedPointGrid grid(tessVertices);
    points.reserve(tessVertices);
    indices.reserve(size_t(std::max(elementCount, 0)) * 3);
    for (int e = 0; e < elementCount; ++e)
    {
        // Elements come as three vertex indices each; one with an index outside the vertex array
        // is skipped whole, so indices grows by full triangles only.
        const int* corners = elements + 3 * e;
        if (corners[0] < 0 || corners[1] < 0 || corners[2] < 0 || corners[0] >= vertexCount ||
            corners[1] >= vertexCount || corners[2] >= vertexCount)
            continue;
        for (int k = 0; k < 3; ++k)
        {
            int32_t& slot = mapped[size_t(corners[k])];
            if (slot < 0)
            {
                const float x = vertices[2 * corners[k]], y = vertices[2 * corners[k] + 1];
                int32_t found = grid.Find(points, x, y);
                if (found < 0)
                {
                    found = int32_t(points.size());
                    points.push_back(Vector2f(x, y));
                    grid.Add(found, x, y);
                }
                slot = found;
            }
            indices.push_back(slot);
        }
    }
    // Rounding comes after the merge, which compares the unrounded positions. Points that round to
    // the same place stay separate entries, so the indices remain valid.
    for (Vector2f& p : points)
        p = Vector2f(std::floor(p.x + 0.5f), std::floor(p.y + 0.5f));
    // vertices and elements point into memory owned by the tessellator, so it can only be deleted
    // after the last read.
    tessDeleteTess(tess);
}

bool OutlineTracer::GetBounds(Rectf& bounds) const
{
    // Returns without writing to bounds when there is nothing to enclose.
    if (m_Polygons.empty())
        return false;
    float minX = m_Polygons[0].boundsMin.x, minY = m_Polygons[0].boundsMin.y;
    float maxX = m_Polygons[0].boundsMax.x, maxY = m_Polygons[0].boundsMax.y;
    for (const OutlinePolygon& polygon : m_Polygons)
    {
        minX = std::min(minX, polygon.boundsMin.x);
        minY = std::min(minY, polygon.boundsMin.y);
        maxX = std::max(maxX, polygon.boundsMax.x);
        maxY = std::max(maxY, polygon.boundsMax.y);
    }
    bounds.x = minX;
    bounds.y = minY;
    bounds.width = maxX - minX;
    bounds.height = maxY - minY;
    return true;
}
