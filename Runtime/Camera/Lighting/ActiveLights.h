#pragma once

// The lights one camera selected, in their fixed group order: the main directional light first (when there
// is one), the other directional lights, the visible spot lights, the visible point lights, the off-screen
// spot lights and the off-screen point lights. Part of a camera's cull results (TempAlloc), rebuilt by
// every culling that asks for lights.

#include <cstdint>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Rectf.h"

class Light;

struct ActiveLight
{
    Light* light = nullptr;
    // The light's entry in the cull results' shadow-casting list; null when it casts no shadow this frame.
    int* shadowedLight = nullptr;
    bool castsShadowsThisFrame = false;
    bool visibleOnScreen = false;
    // 2 for an area light; else the light's lightmapping mode when it is actually lightmapped; else 0.
    int lightmapMode = 0;
    uint32_t cullingMask = 0;
    // The light volume reaches the camera's near or far plane.
    bool intersectsNear = false;
    bool intersectsFar = false;
    AABB bounds;
    // Fractions of the camera viewport, origin at the bottom left.
    Rectf screenRect;
    bool hasCookie = false;
    int renderMode = 0;
    int type = 0;
    // Outside the view but close to it.
    bool offScreen = false;
    // 1 in view; for off-screen lights 1 - (g - r) / r by their distance g outside the view.
    float fade = 1.0f;
};

struct ActiveLights
{
    explicit ActiveLights(MemoryLabel label) : lights(label) {}

    // Empties the records and zeroes the counts, keeping the capacity.
    void Clear()
    {
        lights.clear();
        hasMainLight = false;
        numDirLights = numSpotLights = numPointLights = numOffScreenSpotLights = numOffScreenPointLights = 0;
    }

    DynamicArray<ActiveLight> lights;
    bool hasMainLight = false;
    uint64_t numDirLights = 0;
    uint64_t numSpotLights = 0;
    uint64_t numPointLights = 0;
    uint64_t numOffScreenSpotLights = 0;
    uint64_t numOffScreenPointLights = 0;
};
