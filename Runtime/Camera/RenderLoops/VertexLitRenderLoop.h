#pragma once

// The vertex-lit render loop, for cameras of rendering path 0: every object is lit by fixed-function
// vertex lights chosen per object, plus its lightmaps; no per-pixel lights, no shadows. Like the forward
// loop it lists each object's passes (64-bit entries), sorts them in the vertex-lit order and draws them
// through the dynamic batcher, applying state only when it changes. Installed as the render loop's
// vertex-lit path hook. Main thread only.

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"

struct LightmapSet;

enum : uint32_t
{
    kVertexLitEntryFirstPass = 1u << 16,
    kVertexLitEntryMultiPass = 1u << 17,
};

// The pass filter: false unless every required option bit is granted; only "ALWAYS", "VERTEX" (not
// lightmapped), "VERTEXLM" (lightmapped, no RGBM lightmaps) and "VERTEXLMRGBM" (lightmapped, RGBM).
bool VertexLitPassApplies(uint32_t qualityOptions, uint32_t requiredOptions, int lightMode, bool isLightmapped,
                          bool useRGBMLightmaps);

// Lightmapped for this loop: the index is below the lightmap count and its entry has a lightmap texture.
bool IsVertexLitLightmapped(int lightmapIndex, const LightmapSet& lightmaps);

// The sorted pass entries of a list (tests): bits 0-7 the pass, 16 the first pass, 17 two or more passes.
void ListVertexLitPasses(const RenderObjectList& objects, bool isOpaque, const LightmapSet& lightmaps,
                         DynamicArray<PassEntry>& entries, DynamicArray<int>& subShaders);

// Draws one list; the opaque list clears the camera first.
void RenderVertexLit(RenderLoop& loop, RenderObjectList& objects, bool isOpaque);

// The render loop's path hooks as the player installs them: the vertex-lit loop, the light pre-pass loop
// and the pre-pass's camera depth textures.
const RenderLoopPathHooks& GetPlayerRenderLoopPathHooks();
