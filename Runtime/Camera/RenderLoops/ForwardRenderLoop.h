#pragma once

// The forward render loop: RenderForward chooses each object's sub-shader and lists its passes (64-bit
// pass entries), sorts them in the forward order and draws them in RenderForwardPasses, batching
// consecutive entries whose draw state is equal. For now it lists the "ALWAYS" passes only: passes that
// take no lighting, drawn with the lights off and zero spherical harmonics. The lit passes ("FORWARDBASE",
// "FORWARDADD"), the shadow maps and the per-object lights come with the lights. Main thread only.

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"

class RenderTexture;

// The pass filter: false unless every required option bit is in qualityOptions. With vertexLitFallback
// only light modes 0-3 ("VERTEX" unlit objects only, "VERTEXLM" lightmapped ones without RGBM
// lightmaps, "VERTEXLMRGBM" lightmapped ones with them); otherwise "ALWAYS", "FORWARDBASE" and
// "FORWARDADD", the last only when the object has additional lights.
bool ForwardPassApplies(uint32_t qualityOptions, uint32_t requiredOptions, int lightMode, bool isLightmapped,
                        bool useRGBMLightmaps, bool vertexLitFallback, bool hasAddLights);

// Draws one list. clearCameraAfterShadows: the forward path's opaque list clears the camera here (after
// the shadow maps); otherwise the target's cleared flag is marked stale.
void RenderForward(RenderLoop& loop, RenderObjectList& objects, bool isOpaque, bool drawsPrePassLeftovers,
                   RenderTexture* prePassShadowTexture, bool linearColorSpace, bool clearCameraAfterShadows);

// The pass entries RenderForward lists for a list, sorted (tests and the benchmark). subShaders receives
// each object's chosen sub-shader (-1: none).
void ListForwardPasses(const RenderObjectList& objects, bool isOpaque, DynamicArray<PassEntry>& entries,
                       DynamicArray<int>& subShaders);
