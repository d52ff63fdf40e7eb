/*
 * Places newly emitted particles on or in a shape and turns their velocity along the shape's
 * direction. Start picks a local position and direction for each new particle, and ApplyToParticle
 * scales, rotates and adds them to what the particle already holds. Mesh shapes draw on caches
 * that UpdateMeshData has to fill beforehand, with triangles weighted by area. CalculateBounds
 * describes the same shapes as a box and must stay in step with the directions Start can produce.
 * The draws share one random generator, so adding or reordering a draw changes all later results.
 */
#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Graphics/TriangleStrips.h"
#include "Runtime/Particles/ParticleModules.h"

namespace
{
constexpr float kTwoPi = 6.2831855f;

// An angle from a draw: 2pi (1 - r).
float AngleOf(float r)
{
    return kTwoPi * (1.0f - r);
}

// The unit vector, or zero for a vector of length 1e-5 or less.
Vector3f NormalizeSafe(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// A uniform point on the unit sphere from two draws.
Vector3f SphereDirection(XorShiftRandom& random)
{
    // Equal steps in height cut a sphere into bands of equal area, so an even draw of z spreads
    // the points evenly. The ring at that height has radius q: z = 0.6 gives q = 0.8. The max
    // keeps rounding from putting a negative value under the root.
    const float z = 1.0f - 2.0f * random.GetFloat();
    const float theta = AngleOf(random.GetFloat());
    const float q = std::sqrt(std::max(1.0f - z * z, 0.0f));
    return Vector3f(q * std::cos(theta), q * std::sin(theta), z);
}
} // namespace

void ShapeModule::ApplyToParticle(const Matrix4x4f& frame, ParticleStorage& particles, size_t i, Vector3f position,
                                  Vector3f direction, bool withRandomDirection)
{
    if (withRandomDirection)
        direction = SphereDirection(random);
    // The direction may come in at any length, so it is made unit here and the particle keeps its
    // speed. A zero direction, as from a mesh without usable normals, stays zero and leaves the
    // particle at rest.
    direction = NormalizeSafe(direction);
    // The emitter scale stretches the placement only; direction and speed are not scaled.
    const Vector3f scaled = Scale(position, m_EmitterScale);
    const Vector3f rotated = frame.MultiplyVector3(scaled);
    particles.position[i] = particles.position[i] + rotated;
    particles.velocity[i] = frame.MultiplyVector3(direction * Magnitude(particles.velocity[i]));
    if (particles.usesAxisOfRotation)
    {
        // This is the z axis crossed with the direction, so it is perpendicular to the motion.
        // When the direction lies within about 6 degrees of z the result is too short, and the
        // offset is used instead, then plain y. Direction (0, 0, 1) with offset (2, 0, 0) gives
        // (0, 1, 0).
        Vector3f axis(-direction.y, direction.x, 0.0f);
        if (SqrMagnitude(axis) <= 0.01f)
            axis = Vector3f(-rotated.y, rotated.x, 0.0f);
        if (SqrMagnitude(axis) <= 0.01f)
            axis = Vector3f(0.0f, 1.0f, 0.0f);
        particles.axisOfRotation[i] = Normalize(axis);
    }
}

void ShapeModule::Start(const ParticleSystemRuntime& runtime, ParticleStorage& particles, const Matrix4x4f& frame,
                        size_t first)
{
    // ApplyToParticle reads this member, so it has to be set before the loop.
    m_EmitterScale = runtime.emitterScale;
    // Degrees to radians: 90 becomes a quarter of two pi.
    const float alpha = angle / 360.0f * kTwoPi;
    const float s = std::sin(alpha);
    const float c = std::cos(alpha);
    for (size_t i = first; i < particles.Count(); ++i)
    {
        Vector3f position;
        Vector3f direction;
        bool randomOption = randomDirection;
        switch (type)
        {
        case kSphereVolume:
        case kSphereSurface:
        case kHemisphereVolume:
        case kHemisphereSurface:
        {
            const bool volume = type == kSphereVolume || type == kHemisphereVolume;
            const float z = 1.0f - 2.0f * random.GetFloat();
            const float theta = AngleOf(random.GetFloat());
            // Volume grows with the cube of the radius, so the cube root keeps the density even; a
            // draw of 0.125 lands at half the radius. Surface types skip this draw.
            const float rho = volume ? std::pow(random.GetFloat(), 0.33333334f) : 1.0f;
            const float q = std::sqrt(std::max(1.0f - z * z, 0.0f));
            position = radius * Vector3f(q * std::cos(theta) * rho, q * std::sin(theta) * rho, z * rho);
            // Folding the lower half upwards keeps the spread even without rejecting any points.
            if (type == kHemisphereVolume || type == kHemisphereSurface)
                position.z = std::fabs(position.z);
            // Points outwards from the centre. Its length does not matter, as ApplyToParticle
            // normalises it, but a radius of 0 gives a zero direction.
            direction = position;
            break;
        }
        case kConeBase:
        case kConeVolume:
        case kConeBaseEdge:
        case kConeSurface:
        {
            // The disc's point (the circle's on the edge types), opened by the angle with the distance from
            // the axis; the volume and surface types move it along that direction.
            const bool onEdge = type == kConeBaseEdge || type == kConeSurface;
            const float theta = AngleOf(random.GetFloat());
            float cosTheta = std::cos(theta), sinTheta = std::sin(theta);
            float rho = 1.0f;
            if (onEdge)
            {
                // Pulls the point exactly onto the circle, removing the rounding left by cosine
                // and sine.
                const float circle = std::sqrt(cosTheta * cosTheta + sinTheta * sinTheta);
                cosTheta = circle > 1e-5f ? cosTheta / circle : 0.0f;
                sinTheta = circle > 1e-5f ? sinTheta / circle : 0.0f;
            }
            else
                rho = std::sqrt(std::max(1.0f - random.GetFloat(), 0.0f));
            // The square root used for rho spreads points evenly over the disc: a draw of 0.75
            // gives half the radius, inside which a quarter of the area lies.
            position = radius * Vector3f(rho * cosTheta, rho * sinTheta, 0.0f);
            // The tilt grows with the distance from the axis. At an angle of 30 degrees, a point
            // in the centre leaves straight along z, and one on the rim leaves at the full 30
            // degrees.
            direction = Vector3f(s * rho * cosTheta, s * rho * sinTheta, c);
            if (type == kConeVolume || type == kConeSurface)
                position = position + length * random.GetFloat() * NormalizeSafe(direction);
            else
            {
                // For the base types, a random direction still stays inside the cone: a second
                // disc point, independent of the position, sets it. The option is then switched
                // off, or ApplyToParticle would replace it by one from the whole sphere.
                if (randomDirection)
                {
                    const float phi = AngleOf(random.GetFloat());
                    const float sigma = std::sqrt(std::max(1.0f - random.GetFloat(), 0.0f));
                    direction = Vector3f(s * sigma * std::cos(phi), s * sigma * std::sin(phi), c);
                }
                randomOption = false;
            }
            break;
        }
        case kBox:
        {
            const float r1 = random.GetFloat(), r2 = random.GetFloat(), r3 = random.GetFloat();
            // Each side works out as size times (0.5 - r): a width of 4 and a draw of 0.25 give x
            // = 1.
            position = Vector3f(boxX * 0.5f * (1.0f - r1) - boxX * 0.5f * r1, boxY * 0.5f * (1.0f - r2) - boxY * 0.5f * r2,
                                boxZ * 0.5f * (1.0f - r3) - boxZ * 0.5f * r3);
            direction = Vector3f(0.0f, 0.0f, 1.0f);
            break;
        }
        case kFromMesh:
        {
            // The caches do not change during the loop, so no later particle could be placed
            // either. Vertex placement needs the triangle list to be filled as well.
            if (m_ResolvedMesh == nullptr || m_VertexCache.empty() || m_TriangleList.empty())
                return;
            ColorRGBA32 color;
            if (placementMode == kVertex)
            {
                const MeshVertex& vertex = m_VertexCache[random.Get() % uint32_t(m_VertexCache.size())];
                position = vertex.position;
                direction = vertex.normal;
                color = vertex.color;
            }
            else
                SampleMeshTriangle(placementMode == kEdge, position, direction, color);
            // Applied here because the colour follows it; the continue then skips the shared call
            // below, which would add the offset a second time.
            ApplyToParticle(frame, particles, i, position, direction, randomDirection);
            particles.color[i] = MultiplyColor(particles.color[i], color);
            continue;
        }
        default: // shapes nothing
            continue;
        }
        ApplyToParticle(frame, particles, i, position, direction, randomOption);
    }
}

void ShapeModule::SampleMeshTriangle(bool edge, Vector3f& position, Vector3f& normal, ColorRGBA32& color)
{
    // The first triangle whose running sum of areas (largest first) reaches the target: the running
    // sums are kept, so a binary search finds the one a walk would.
    const float target = (1.0f - random.GetFloat()) * m_TotalArea;
    // Large triangles are hit in proportion to their area. Areas 5, 3 and 2 give running sums 5, 8
    // and 10, so a target of 6 picks the second triangle.
    const auto reached = std::lower_bound(m_RunningArea.begin(), m_RunningArea.end(), target);
    // The total was added up in mesh order and the running sums in sorted order, so rounding can
    // put the target just past the last sum; the largest triangle is taken then.
    const size_t chosen = reached != m_RunningArea.end() ? size_t(reached - m_RunningArea.begin()) : 0;
    float u = random.GetFloat(), v = random.GetFloat();
    // A point in the far half of the parallelogram is mirrored back into the triangle, which keeps
    // the spread even: u = 0.8 and v = 0.5 become 0.2 and 0.5, leaving w = 0.3.
    if (u + v > 1.0f)
    {
        u = 1.0f - u;
        v = 1.0f - v;
    }
    float w = 1.0f - u - v;
    if (edge)
    {
        const float m = 1.0f - u - v;
        // One random bit moves the point onto the edge a-c or b-c by splitting the dropped weight
        // between the other two. Weights 0.2, 0.5, 0.3 become 0.45, 0, 0.55 and still sum to 1.
        if ((random.Get() & 1u) != 0)
        {
            u = u + v / 2.0f;
            w = v / 2.0f + m;
            v = 0.0f;
        }
        else
        {
            v = v + u / 2.0f;
            w = u / 2.0f + m;
            u = 0.0f;
        }
    }
    const MeshTriangle& triangle = m_TriangleList[chosen];
    const MeshVertex& a = m_VertexCache[triangle.index[0]];
    const MeshVertex& b = m_VertexCache[triangle.index[1]];
    const MeshVertex& c = m_VertexCache[triangle.index[2]];
    position = u * a.position + v * b.position + w * c.position;
    normal = u * a.normal + v * b.normal + w * c.normal;
    const auto channel = [u, v, w](uint8_t x, uint8_t y, uint8_t z) {
        const float value = u * (float(x) / 255.0f) + v * (float(y) / 255.0f) + w * (float(z) / 255.0f);
        // Clamped before the cast, since a float outside the byte range has no defined conversion;
        // adding 0.5 rounds to nearest, so an even mix of 0 and 255 gives 128.
        return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    color = ColorRGBA32(channel(a.color.r, b.color.r, c.color.r), channel(a.color.g, b.color.g, c.color.g),
                        channel(a.color.b, b.color.b, c.color.b), channel(a.color.a, b.color.a, c.color.a));
}

void ShapeModule::UpdateMeshData(const Mesh* mesh)
{
    m_ResolvedMesh = mesh;
    if (mesh == nullptr)
    {
        m_VertexCache.clear_dealloc();
        m_TriangleList.clear_dealloc();
        m_RunningArea.clear_dealloc();
        m_TotalArea = 0.0f;
        return;
    }
    std::vector<uint16_t> triangles;
    if (mesh->GetSubMeshCount() > 0)
    {
        const SubMesh& subMesh = mesh->GetSubMesh(0);
        const uint16_t* indices = mesh->GetSubMeshIndexData(0);
        const size_t count = indices != nullptr ? subMesh.indexCount : 0;
        // Indices that do not complete a triangle are dropped: 8 indices keep 6.
        if (subMesh.topology == kPrimitiveTriangles)
            triangles.assign(indices, indices + count / 3 * 3);
        else if (subMesh.topology == kPrimitiveTriangleStrip)
        {
            triangles.resize(size_t(CountTrianglesInStrip(indices, count)) * 3);
            if (!triangles.empty())
                ConvertStripToTriangles(indices, count, triangles.data());
        }
        else
        {
            // The older caches stay in memory, but the null mesh pointer keeps Start and
            // CalculateBounds from using them.
            m_ResolvedMesh = nullptr; // no mesh placement for other topologies
            return;
        }
    }
    const AABB& box = mesh->GetLocalAABB();
    m_MeshBoundsMin = box.GetCenter() - box.GetExtent();
    m_MeshBoundsMax = box.GetCenter() + box.GetExtent();
    const uint32_t vertexCount = mesh->GetVertexCount();
    std::vector<Vector3f> positions(vertexCount);
    if (vertexCount > 0)
        mesh->GetVertices(positions.data());
    // White by default, so a mesh without colours leaves the particle colours unchanged when Start
    // multiplies them.
    std::vector<ColorRGBA32> colors(vertexCount, ColorRGBA32(255, 255, 255, 255));
    const VertexData& vertexData = mesh->GetVertexData();
    if (vertexCount > 0 && vertexData.HasChannel(kVertexChannelColor) && vertexData.GetDataPtr() != nullptr)
        mesh->GetColors32(colors.data());
    // The normals are read as three floats, so any other format counts as having none and yields
    // zero normals.
    const bool hasNormals = vertexData.HasChannel(kVertexChannelNormal) && vertexData.GetDataPtr() != nullptr &&
                            vertexData.GetChannel(kVertexChannelNormal).format == kChannelFormatFloat;
    const ChannelView<Vector3f> normals = hasNormals ? vertexData.GetVector3fChannel(kVertexChannelNormal)
                                                     : ChannelView<Vector3f>();
    m_VertexCache.resize(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i)
        m_VertexCache[i] = {positions[i], hasNormals ? normals[i] : Vector3f(0.0f, 0.0f, 0.0f), colors[i]};
    m_TriangleList.clear_dealloc();
    m_TotalArea = 0.0f;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const uint16_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
        // An index past the vertices would read outside the cache at emission.
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            continue;
        const float area = TriangleArea(positions[i0], positions[i1], positions[i2]);
        m_TriangleList.push_back({area, {i0, i1, i2}});
        m_TotalArea += area;
    }
    // Sorting has to come before the running sums, because SampleMeshTriangle uses a position in
    // the sums as an index into this list.
    std::sort(m_TriangleList.begin(), m_TriangleList.end(),
              [](const MeshTriangle& a, const MeshTriangle& b) { return a.area > b.area; });
    m_RunningArea.resize_uninitialized(m_TriangleList.size());
    float sum = 0.0f;
    for (size_t t = 0; t < m_TriangleList.size(); ++t)
        m_RunningArea[t] = sum += m_TriangleList[t].area;
}

void ShapeModule::CalculateBounds(Vector3f& outMin, Vector3f& outMax, const Vector3f& scale, float a, float b) const
{
    const float alpha = angle / 360.0f * kTwoPi;
    const float sinA = std::sin(alpha);
    Vector3f lo, hi;
    switch (type)
    {
    case kSphereVolume:
    case kSphereSurface:
        lo = Vector3f(-radius, -radius, -radius);
        hi = Vector3f(radius, radius, radius);
        break;
    case kHemisphereVolume:
    case kHemisphereSurface:
        lo = Vector3f(-radius, -radius, 0.0f);
        hi = Vector3f(radius, radius, radius);
        break;
    case kConeBase:
    case kConeBaseEdge:
        lo = Vector3f(-radius, -radius, 0.0f);
        hi = Vector3f(radius, radius, 0.0f);
        break;
    case kBox:
        lo = Vector3f(-0.5f * boxX, -0.5f * boxY, -0.5f * boxZ);
        hi = Vector3f(0.5f * boxX, 0.5f * boxY, 0.5f * boxZ);
        break;
    case kConeVolume:
    case kConeSurface:
    {
        // The rim moves outwards by length times the sine. Radius 1, length 4 and 30 degrees reach
        // 3 sideways and about 3.46 along z.
        const float xy = radius + length * sinA;
        lo = Vector3f(-xy, -xy, 0.0f);
        hi = Vector3f(xy, xy, length * std::cos(alpha));
        break;
    }
    case kFromMesh:
        if (m_ResolvedMesh != nullptr)
        {
            lo = m_MeshBoundsMin;
            hi = m_MeshBoundsMax;
        }
        break;
    default:
        break;
    }
    lo = Scale(lo, scale);
    hi = Scale(hi, scale);
    const bool cone = type == kConeBase || type == kConeBaseEdge;
    // Limits of the direction: l and m are the largest and smallest x or y component, h and t the
    // same for z. The base types use the cone's limits even with random directions, since Start
    // keeps those inside the cone; the other shapes then use the full sphere.
    float l = 1.0f, m = -1.0f, h = 1.0f, t = -1.0f;
    if (cone || (!randomDirection && (type == kConeVolume || type == kConeSurface)))
        l = sinA, m = -sinA, h = 1.0f, t = 0.0f;
    else if (!randomDirection && (type == kHemisphereVolume || type == kHemisphereSurface))
        t = 0.0f;
    else if (!randomDirection && type == kBox)
        l = 0.0f, m = 0.0f, t = 0.0f;
    // A random direction can point either way, so the sign carries no meaning. With b = -3 and
    // limits of 1 and -1, the sums below would not widen the box; with 3 they add 3 on each side.
    if (randomDirection && !cone)
        a = std::fabs(a), b = std::fabs(b);
    // The unshifted lo and hi take part too, so the box contains the shape itself even when the
    // products with a and b are zero or point inwards.
    outMin.x = std::min({a * l, a * m, lo.x + b * m, lo.x});
    outMin.y = std::min({a * l, a * m, lo.y + b * m, lo.y});
    outMin.z = std::min({a * h, a * t, lo.z + b * t, lo.z});
    outMax.x = std::max({hi.x, hi.x + b * l, a * l, a * m});
    outMax.y = std::max({hi.y, hi.y + b * l, a * l, a * m});
    outMax.z = std::max({hi.z, hi.z + b * h, a * h, a * t});
}
