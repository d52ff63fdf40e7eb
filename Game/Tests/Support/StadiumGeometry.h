#pragma once

// The geometry of a stadium loop on the ground plane, as plain numbers: two straights along z at
// x = +-radius joined by two half circles, driven with left turns from the start on the right straight
// heading +z. The game tests' code-built track and the game bundle's track prefab both make their meshes
// and markers from it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/Math/Vector3f.h"

namespace gametest
{
struct StadiumShape
{
    float radius = 40.0f;       // [m] of the half circles' centre line
    float straight = 120.0f;    // [m] length of each straight
    float roadHalfWidth = 6.0f; // [m]
    float vergeWidth = 6.0f;    // [m] on each side
    float wallHeight = 1.5f;
    int arcSegments = 40;         // per half circle
    float segmentLength = 5.0f;   // [m] along the straights
    int gates = 4;                // spread evenly along the loop, the first at the start
    float markerSpacing = 10.0f;  // [m] of the waypoint markers
    float respawnSpacing = 50.0f; // [m] of the respawn points
};

struct StadiumMeshData
{
    std::vector<Vector3f> vertices;
    std::vector<ColorRGBA32> colours;             // empty for the walls
    std::vector<std::vector<uint32_t>> subMeshes; // triangles
};

struct StadiumGeometry
{
    StadiumShape shape;
    std::vector<Vector3f> centre;  // centre-line samples in driving order (the loop closes on the first)
    std::vector<Vector3f> outward; // unit normals pointing away from the loop's middle
    float length = 0.0f;           // [m] of the centre line

    explicit StadiumGeometry(const StadiumShape& chosen = {});

    // The unit heading along the loop at sample i.
    Vector3f Heading(size_t i) const { return Vector3f(-outward[i].z, 0.0f, outward[i].x); }
    // The road: three bands (inner verge, road, outer verge), each with its own vertices; sub-mesh 0 the
    // road (white vertex colour), sub-mesh 1 both verges (blue, which the surface probes read as kind 2).
    StadiumMeshData RoadMesh() const;
    // The walls: a vertical strip beyond each verge, one sub-mesh.
    StadiumMeshData WallMesh() const;
    // The samples of the gates (the first at the start), the respawn points and the waypoint markers.
    std::vector<size_t> GateSamples() const;
    std::vector<size_t> RespawnSamples() const;
    std::vector<size_t> MarkerSamples() const;

    size_t NearestSample(const Vector3f& point) const;
    float OffsetFromCentre(const Vector3f& point) const;
    float DistanceAlong(const Vector3f& point) const;

private:
    std::vector<size_t> SamplesEvery(float first, float spacing) const;
};
} // namespace gametest
