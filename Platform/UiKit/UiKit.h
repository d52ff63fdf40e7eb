#pragma once

// The UI kit's engine side: its start-up (the shader and the renderer in the render manager), the
// per-camera drawing of its panels and the draw-list probe that tests and later kit parts read.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class Camera;
class Shader;

namespace uikit
{
// The render queue of the kit's renderer: after a camera's transparent objects.
inline constexpr int kUiRenderQueue = 4000;

// Registers the kit with the engine's start: once graphics are up, the kit builds its shader and adds its
// renderer to the render manager; the event camera's state of an earlier start is forgotten. Called by the
// player's start-up; idempotent.
void InstallUiKit();
// Builds the shader and adds the renderer now (what InstallUiKit does once graphics are up); true when
// both are in place.
bool StartUiKitRenderer();
// Takes the renderer out of the render manager; with forget, forgets the shader and material too (an
// engine that stops takes them with it).
void StopUiKitRenderer(bool forget = true);
bool IsUiKitRendererInstalled();
// The kit's shader text (its "!!GLES" and "!!GLES3" programs) and the built shader (null before start).
const char* GetUiKitShaderText();
Shader* GetUiKitShader();

// One drawn widget as the probe sees it.
struct DrawItem
{
    std::string path; // object path from its root, "/"-separated
    int panelDepth = 0;
    int widgetDepth = 0;
    ColorRGBAf color;   // final colour (alpha after the cascade)
    int textureID = 0;  // instance ID of the texture drawn (0: none)
    float clip[4] = {}; // clip rectangle in screen pixels x0, y0, x1, y1 (the whole screen when unclipped)
    bool clipped = false;
    Vector3f
        corners[4]; // the widget's corners in screen pixels: bottom left, top left, top right, bottom right
};

struct DrawList
{
    std::vector<DrawItem> items; // in draw order
    int batches = 0;
};

// What the camera would draw of the kit now (the same pass the renderer makes before it draws).
DrawList GetDrawList(const Camera& camera);

// Brings every panel's geometry up to date (rebuilding only what changed). The renderer calls it; tests
// and benchmarks may too.
void UpdatePanels();
// How many widget geometries were rebuilt since start (tests of what an unchanged frame costs).
uint64_t GetRebuildCount();
} // namespace uikit
