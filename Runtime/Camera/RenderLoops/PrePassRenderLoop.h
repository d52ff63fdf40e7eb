#pragma once

// The light pre-pass render loop (rendering path 2). The opaque list is drawn in three steps into the
// camera's render texture:
// - the base pass draws every object's "PREPASSBASE" passes into a normals buffer (screen-sized temporary
//   texture with the camera target's depth) and writes each pixel's lighting class into the stencil:
//   bit 7 drawn by the base pass, bit 6 lit in real time (neither lightmapped nor lit by light probes),
//   bit 5 beyond the shadow distance, bit 4 kept for marking light volumes, bits 0-3 the light-culling
//   group of the object's layer (LayerStencilTable);
// - the lighting pass adds every visible light into a light buffer with "Hidden/Internal-PrePassLighting",
//   drawn as a screen quad (directional lights, lights cutting both clip planes) or as the light's shape
//   (a sphere for point lights, a pyramid for spot lights), stencil-tested against the classes the light
//   reaches; LDR buffers start white (no light), HDR buffers black;
// - the final pass draws the objects' "PREPASSFINAL" passes, which read "_LightBuffer".
// Objects whose shader has no pre-pass sub-shader go to the leftovers, which the render loop draws with
// the forward loop. The loop also yields the camera depth texture (a second depth-only draw on OpenGL ES
// 2.0, a resolve of the camera depth on OpenGL ES 3.0) and, on request, the depth-normals texture. Every
// texture it makes is queued in the loop's temporary textures. Missing built-in shaders or meshes skip
// their steps. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class BaseRenderer;
class Mesh;
class RenderTexture;
struct ActiveLight;
struct ActiveLights;

// [0] the layers that at least one light excludes; [1 + layer] the layer's stencil bit index (-1: none);
// [33] how many layers are excluded. Only the first four excluded layers get bits (3, 2, 1, 0 in
// increasing layer order); further excluded layers are lit by every light.
enum
{
    kLayerStencilExcludedMask = 0,
    kLayerStencilFirstLayer = 1,
    kLayerStencilExcludedCount = 33,
    kLayerStencilTableSize = 34
};
using LayerStencilTable = int[kLayerStencilTableSize];

// From the culling masks of all lights: zero masks take no part.
void BuildLayerStencilTable(LayerStencilTable& table, const uint32_t* cullingMasks, size_t count);
// From every light of the light manager.
void BuildLayerStencilTableFromLights(LayerStencilTable& table);

// The stencil bits of the base pass.
enum : int
{
    kPrePassStencilDrawn = 128,
    kPrePassStencilRealtimeLit = 64,
    kPrePassStencilBeyondShadows = 32,
    kPrePassStencilLightVolume = 16,
    kPrePassStencilWriteMask = 239,
    // The class bits of an object the light pre-pass draws in real time.
    kPrePassClassRealtime = kPrePassStencilDrawn | kPrePassStencilRealtimeLit,
};

// The class bits of the base pass: 128 for lightmapped renderers; with usable probes 192 for intermediate
// renderers, 128 for light-probe renderers, 192 for the rest; 192 without usable probes.
int PrePassClassBits(bool lightmapped, bool probesUsable, bool intermediate, bool usesLightProbes);
// The reference of one object's base pass.
int PrePassBaseStencilRef(int classBits, bool beyondShadows, int layer, const LayerStencilTable& table);

// One planned lighting pass of a light.
struct PrePassLightPass
{
    int extraRef;
    int readMask;
};
// The pass plan of a light with its lightmapping mode (0 real time only, 1 auto, 2 baked only): real time
// only one pass (extra 0), auto with single lightmaps one pass (extra 64), otherwise 64 then 0. Returns
// the number of passes written (1 or 2).
int PlanPrePassLightPasses(int lightmapping, bool dualLightmaps, int excludedBits, PrePassLightPass out[2]);

// The light shapes drawn by the lighting pass.
enum PrePassLightShape
{
    kLightShapeQuad,
    kLightShapeIcosahedron,
    kLightShapeIcosphere,
    kLightShapePyramid,
    kLightShapeNone,
};
// What DrawLightShape draws for a light: point lights a sphere (the finer one when the screen rectangle
// is more than a quarter of the viewport high), spot lights the pyramid, else (or asQuad) the quad.
PrePassLightShape ChoosePrePassLightShape(const ActiveLight& light, bool asQuad);

// The built-in meshes of the light shapes, generated: the icosahedron and the subdivided icosphere
// enclose the unit sphere; the pyramid (apex at the origin, opening along +z up to z = 1) encloses the
// square pyramid with corners (±1, ±1, 1).
void BuildLightShapeGeometry(PrePassLightShape shape, std::vector<Vector3f>& positions,
                             std::vector<uint32_t>& indices);
// The shape's mesh: the built-in resource ("icosahedron.fbx", "icosphere.fbx", "pyramid.fbx") when the
// player has one, else the generated mesh (made once, hidden, kept until shutdown).
Mesh* GetLightShapeMesh(PrePassLightShape shape);

// Sorts the records themselves: sorting layer, sorting order, queue, lightmap index up, static batch
// down, material ID up; for one material nearer first (sort distance, then distance sorting order down).
void SortPrePassObjects(RenderObjectList& objects);

// The opaque list of the pre-pass path (the render loop's hook). The camera depth texture, the
// depth-normals texture and the main light's shadow texture are left in the loop's pre-pass outputs.
void RenderPrePass(RenderLoop& loop, RenderObjectList& objects, RenderObjectList& leftovers);
// The depth textures of the pre-pass after the leftovers (opaque queue range) or the transparents.
void RenderPrePassCameraDepthTextures(RenderLoop& loop, RenderObjectList& objects);

// Culling's question for a pre-pass camera: whether some material of the renderer has a shader without
// a pre-pass sub-shader (an empty slot draws with the default material). Records the answer in the
// renderer's needs-forward-lighting flag.
bool UpdateNeedsForwardLighting(BaseRenderer& renderer);

// The built-in materials of the pre-pass forget their shaders (tests that change the built-in shaders).
void ResetPrePassResources();
