#pragma once

// Per-object light selection for the forward and vertex-lit loops: which directional light is the object's
// main light (its base pass), which lights get an additive per-pixel pass, which become vertex lights and
// which are folded into the object's spherical-harmonics lighting with the ambient colour and the light
// probes; and the device set-up of those choices for one pass.

#include <cstdint>

#include "Runtime/Camera/Lighting/ActiveLights.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Math/Vector3f.h"

struct VisibleNode;

struct LightImportance
{
    int index;        // into the active lights
    float importance; // larger first
};

// One object's forward lighting, followed in its buffer by addLightCount additive-light pointers and then
// vertexLightCount vertex-light pointers.
struct ForwardLightBlock
{
    float sh[27];
    const ActiveLight* mainLight;
    int addLightCount;
    int vertexLightCount;
    float lastAddLightFade;
    float lastVertexLightFade;

    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
    const ActiveLight* const* GetAddLights() const { return GetLights(); }
    const ActiveLight* const* GetVertexLights() const { return GetLights() + addLightCount; }
    // The block's size in its buffer.
    size_t GetSize() const
    {
        return sizeof(ForwardLightBlock) + sizeof(const ActiveLight*) * size_t(addLightCount + vertexLightCount);
    }
};
static_assert(sizeof(ForwardLightBlock) % alignof(const ActiveLight*) == 0, "pointers follow the block");

// Fills out[0..count) with the records of the object's lights around centre, sorted by falling importance
// (records of equal importance in any order).
void SortLightsByImportance(const int* lightIndices, int count, const ActiveLights& activeLights,
                            const Vector3f& centre, LightImportance* out);

// Appends one object's block to buffer; returns its offset in the buffer. ambient is the render settings'
// ambient colour (already linear in a linear colour space).
size_t BuildForwardLights(DynamicArray<uint8_t>& buffer, const int* lightIndices, int count,
                          const ActiveLights& activeLights, const VisibleNode& node, bool objectLightmapped,
                          bool dualLightmaps, bool vertexLightsOnly, int pixelLightCount, bool noAddPass,
                          const ColorRGBAf& ambient);
// Appends a count (int) and that many light pointers: the min(maxLights, 8, count) most important lights.
size_t BuildVertexLights(DynamicArray<uint8_t>& buffer, const int* lightIndices, int count,
                         const ActiveLights& activeLights, const VisibleNode& node);
// The most vertex lights an object gets: min(the device's fixed-function lights, 8).
int GetMaxVertexLights();

// Folds one light into an SH array with a weight.
void AddLightToSH(const VisibleNode& node, const ActiveLight& light, float sh[27], float weight);

// The block's SH, vertex lights and main light on the device for a base pass.
void SetupForwardBaseLights(const ForwardLightBlock& block);
// One additive light on the device.
void SetupForwardAddLight(const ActiveLight& light, float fade);
// The first min(maxLights, count) lights as fixed-function lights (scaled by their fades), the rest off.
void SetupVertexLights(int count, const ActiveLight* const* lights);
