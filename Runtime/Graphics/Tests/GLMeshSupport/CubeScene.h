#pragma once

// The scene of the mesh device-buffer tests, shared by the ES 2.0 and ES 3.0 programs: a cube mesh of 24
// vertices (four per face, each face in its own colour) and 36 indices, a GLSL ES program that passes the
// vertex colours on, made through the current device, the frame state that shows two faces of the cube
// turned 45 degrees, and the probes of the 64x64 layer drawable read back with raw GL.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"

class GfxDevice;
class GfxThreadableDevice;
class Mesh;

namespace meshgltest
{
// A new mesh object holding the cube of half size 0.5: positions and colours (channel mask 0x05), one
// sub-mesh of 12 triangles. Readable as made; the object model deletes it.
Mesh& NewCube();

// The vertex-colour program for a device ("!!GLES" for ES 2.0, "!!GLES3" for ES 3.0 GLSL ES text),
// made through the device and installed as the vertex program; output receives its bindings and
// parameters. Null (with a test failure) when the device refused it.
GpuProgram* InstallVertexColorProgram(GfxThreadableDevice& device, const char* prefix,
                                      std::unique_ptr<GpuProgramCreateOutput>& output);

// Identity view and projection, the cube turned 45 degrees about y: its -z face (yellow) on the left of
// the image, its +x face (red) on the right; back faces culled, no depth test; the target cleared to
// transparent black.
void PrepareTurnedCubeFrame(GfxDevice& device);

// The layer drawable's RGBA pixels, bottom row first; the framebuffer binding is restored.
std::vector<uint8_t> ReadLayerImage();
// "r,g,b" of a pixel of a layer image.
std::string PixelText(const std::vector<uint8_t>& image, int x, int y);

// The image of the turned cube: both faces in their colours at their places, black around it, and about
// the cube's area covered.
void ExpectTurnedCubeImage(const std::vector<uint8_t>& image);
// The image of the unturned cube moved 0.5 to the right: its -z face over the right half only.
void ExpectShiftedCubeImage(const std::vector<uint8_t>& image);
} // namespace meshgltest
