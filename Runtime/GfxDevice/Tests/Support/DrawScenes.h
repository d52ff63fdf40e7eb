#pragma once

// Pixel scenes both ES device test programs draw through the device interface on the 64x64 drawable:
// each scene sets its state, draws, and names the pixels to probe with the colour they must have, so the
// ES 2.0 and ES 3.0 devices are held to the same results.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"

namespace draw_scenes
{
Matrix4x4f Identity();
Matrix4x4f RotationY(float radians);

// A mesh of float3 positions in stream 0 (with optional RGBA byte colours in stream 1).
struct Mesh
{
    std::vector<float> positions;
    std::vector<uint32_t> colors;
    std::vector<uint16_t> indices;

    VertexBufferData Vertices(std::vector<uint8_t>& block) const;
};
// Quad (x0, y0)-(x1, y1) at depth z: corners counter-clockwise, as two triangles.
void AddQuad(Mesh& mesh, float x0, float y0, float x1, float y1, float z = 0.0f);
// A VBO of the device holding the mesh (the caller deletes it with DeleteVBO).
VBO* MakeVBO(GfxDevice& device, const Mesh& mesh, int streamMode = 0);
// Immediate-mode quad.
void Quad(GfxDevice& device, float x0, float y0, float x1, float y1, float z = 0.0f);
// The current target cleared to opaque black, then a white immediate-mode triangle over its lower-right
// half: the long edge runs diagonally across the target, where multisampling leaves intermediate values.
void DiagonalEdgeTriangle(GfxDevice& device);

// Identity matrices, no culling, opaque blending, no depth test, the drawable cleared to black.
void ResetState(GfxDevice& device);

struct Probe
{
    int x;
    int y;
    int r, g, b;
    int tolerance;
};
struct Scene
{
    std::string name;
    std::function<void(GfxDevice&)> draw;
    std::vector<Probe> probes;
};
// The shared scenes: fixed-function colour, a directional light, fog, the alpha test, a disabled stencil
// face, vertex colours from a second stream and interleaved vertex colours through the streaming buffer.
const std::vector<Scene>& GetScenes();
// The built-in fog parameter vector the device hands its shaders for a fogged draw (fog mode, density,
// linear fog from 0 to 1): read right after an immediate-mode quad.
Vector4f FogParametersOfADraw(GfxDevice& device, int mode, float density);
// Two quads through the device's streaming buffer (position and colour, quads kind): blue over
// (-1, -1)-(0, 0), yellow over (0, 0)-(1, 1).
void DrawStreamedQuads(GfxDevice& device);
} // namespace draw_scenes
