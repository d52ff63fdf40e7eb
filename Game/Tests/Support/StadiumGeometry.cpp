/*
 * Samples a closed stadium loop once, in the constructor, into the parallel arrays centre and
 * outward; the other methods only read them. The mesh builders sweep a cross-section along the
 * samples and join the last to the first. The picking methods return indices into the same arrays,
 * and the queries find the nearest sample and measure from there, so their answers follow the
 * sample grid, not the exact curve.
 */
#include "Game/Tests/Support/StadiumGeometry.h"

#include <cmath>

namespace gametest
{
namespace
{
constexpr float kPi = 3.14159265f;
} // namespace

StadiumGeometry::StadiumGeometry(const StadiumShape& chosen) : shape(chosen)
{
    const float r = shape.radius, half = 0.5f * shape.straight;
    // The centre line: up the right straight, the far half circle, down the left straight, the near one.
    const int straightSteps = int(shape.straight / shape.segmentLength);
    // Each of the four loops stops one step short of its end, because the next piece starts with
    // that point; so no sample is doubled, even where the loop closes. By default 120 / 5 gives 24
    // steps per straight, and 24 + 40 + 24 + 40 = 128 samples.
    for (int i = 0; i < straightSteps; ++i)
    {
        centre.emplace_back(r, 0.0f, -half + shape.straight * float(i) / float(straightSteps));
        outward.emplace_back(1.0f, 0.0f, 0.0f);
    }
    for (int i = 0; i < shape.arcSegments; ++i)
    {
        const float a = kPi * float(i) / float(shape.arcSegments);
        centre.emplace_back(r * std::cos(a), 0.0f, half + r * std::sin(a));
        outward.emplace_back(std::cos(a), 0.0f, std::sin(a));
    }
    for (int i = 0; i < straightSteps; ++i)
    {
        centre.emplace_back(-r, 0.0f, half - shape.straight * float(i) / float(straightSteps));
        outward.emplace_back(-1.0f, 0.0f, 0.0f);
    }
    for (int i = 0; i < shape.arcSegments; ++i)
    {
        const float a = kPi + kPi * float(i) / float(shape.arcSegments);
        centre.emplace_back(r * std::cos(a), 0.0f, -half + r * std::sin(a));
        outward.emplace_back(std::cos(a), 0.0f, std::sin(a));
    }
    // Uses true arcs, while DistanceAlong adds up chords and so comes out slightly shorter: about
    // 491.33 m against 491.26 m for the whole default loop.
    length = 2.0f * shape.straight + 2.0f * kPi * r;
}

StadiumMeshData StadiumGeometry::RoadMesh() const
{
    const float hw = shape.roadHalfWidth, vw = shape.vergeWidth;
    // Offsets along outward, negative towards the loop's middle: by default -12 to -6, -6 to 6 and
    // 6 to 12.
    const float bands[3][2] = {{-hw - vw, -hw}, {-hw, hw}, {hw, hw + vw}};
    const size_t n = centre.size();
    StadiumMeshData mesh;
    mesh.subMeshes.resize(2);
    for (int band = 0; band < 3; ++band)
    {
        const uint32_t first = uint32_t(mesh.vertices.size());
        for (size_t i = 0; i < n; ++i)
            for (float offset : bands[band])
            {
                mesh.vertices.push_back(centre[i] + outward[i] * offset);
                mesh.colours.push_back(band == 1 ? ColorRGBA32(255, 255, 255, 255)
                                                 : ColorRGBA32(40, 120, 200, 255));
            }
        std::vector<uint32_t>& out = mesh.subMeshes[band == 1 ? 0 : 1];
        for (size_t i = 0; i < n; ++i)
        {
            // a and b are the inner and outer edge at sample i, c and d those at the next sample.
            // The order a, c, b makes both triangles face up; swapping two indices would turn them
            // over.
            const uint32_t a = first + uint32_t(2 * i), b = a + 1;
            const uint32_t c = first + uint32_t(2 * ((i + 1) % n)), d = c + 1;
            out.insert(out.end(), {a, c, b, b, c, d});
        }
    }
    return mesh;
}

StadiumMeshData StadiumGeometry::WallMesh() const
{
    const float edge = shape.roadHalfWidth + shape.vergeWidth;
    const size_t n = centre.size();
    StadiumMeshData mesh;
    mesh.subMeshes.resize(1);
    for (float offset : {-edge, edge})
    {
        const uint32_t first = uint32_t(mesh.vertices.size());
        for (size_t i = 0; i < n; ++i)
        {
            const Vector3f foot = centre[i] + outward[i] * offset;
            mesh.vertices.push_back(foot);
            mesh.vertices.push_back(foot + Vector3f(0.0f, shape.wallHeight, 0.0f));
        }
        for (size_t i = 0; i < n; ++i)
        {
            const uint32_t a = first + uint32_t(2 * i), b = a + 1;
            const uint32_t c = first + uint32_t(2 * ((i + 1) % n)), d = c + 1;
            mesh.subMeshes[0].insert(mesh.subMeshes[0].end(), {a, b, c, c, b, d});
        }
    }
    return mesh;
}

std::vector<size_t> StadiumGeometry::GateSamples() const
{
    std::vector<size_t> samples;
    // Multiplying before dividing keeps the indices even: 128 samples and 4 gates give 0, 32, 64,
    // 96. The spacing is even in samples, not in metres.
    for (int g = 0; g < shape.gates; ++g)
        samples.push_back(centre.size() * size_t(g) / size_t(shape.gates));
    return samples;
}

std::vector<size_t> StadiumGeometry::SamplesEvery(float first, float spacing) const
{
    std::vector<size_t> samples;
    const size_t n = centre.size();
    float along = 0.0f, next = first;
    for (size_t i = 0; i < n; ++i)
    {
        if (along >= next)
        {
            samples.push_back(i);
            // Steps from the target, not from the sample picked, so rounding up does not add up.
            // Respawns at 0, 50, 100 and 150 m fall on samples 0, 10, 20 and 34, the last at about
            // 151.4 m.
            next += spacing;
        }
        along += Magnitude(centre[(i + 1) % n] - centre[i]);
    }
    return samples;
}

std::vector<size_t> StadiumGeometry::RespawnSamples() const
{
    return SamplesEvery(0.0f, shape.respawnSpacing);
}

std::vector<size_t> StadiumGeometry::MarkerSamples() const
{
    return SamplesEvery(shape.markerSpacing, shape.markerSpacing);
}

size_t StadiumGeometry::NearestSample(const Vector3f& point) const
{
    size_t best = 0;
    float bestDistance = 1e30f;
    for (size_t i = 0; i < centre.size(); ++i)
    {
        const Vector3f d = point - centre[i];
        // Height is left out, so a car's body above the road finds the same sample as its wheels.
        // On a tie the earlier sample wins.
        const float flat = d.x * d.x + d.z * d.z;
        if (flat < bestDistance)
        {
            bestDistance = flat;
            best = i;
        }
    }
    return best;
}

float StadiumGeometry::OffsetFromCentre(const Vector3f& point) const
{
    const size_t best = NearestSample(point);
    const Vector3f d = point - centre[best];
    // Projecting on the normal drops the part along the road: (43, 1, -58) is nearest to sample 0
    // at (40, 0, -60) and gives 3.
    return d.x * outward[best].x + d.z * outward[best].z;
}

float StadiumGeometry::DistanceAlong(const Vector3f& point) const
{
    const size_t best = NearestSample(point);
    float along = 0.0f;
    for (size_t i = 0; i < best; ++i)
        along += Magnitude(centre[i + 1] - centre[i]);
    // Moves in whole samples, and a point just behind the start gives nearly a full lap, not a
    // small negative number.
    return along;
}
} // namespace gametest
