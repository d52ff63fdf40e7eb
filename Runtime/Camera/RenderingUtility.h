#pragma once

// Small operations the cameras, render loops, image filters, the immediate-mode GUI and the scripts'
// graphics calls share: pixel-rectangle rounding and flipping, saving and restoring the device matrices,
// the orthographic set-ups for full-screen and pixel drawing, the device clip planes, the clear that
// works for any viewport, mesh drawing with a matrix, the indirect procedural draw, the fixed-function
// values of a shader pass, the quality gate of shader passes and a light's shadow defaults.
// Main thread only.

#include <cstdint>

#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/CameraServices.h"

class GfxDevice;
class Mesh;
class VBO;
class VertexChannelBindings;

// Rectangles and matrices -------------------------------------------------------------------------------

// RectToPixelRect (x' = floor(x + 0.5), y' = floor(y + 0.5); width = trunc(x + width + 0.5) - x', height
// likewise) lives with the camera services of the graphics layer, which render textures and grab passes
// use too.

// Converts a pixel rectangle between top-left and bottom-left origin (the height is the Metal device's
// current target height, else the screen's). Nothing while a render texture is active, nor on a device
// that flips through its projection while that is not inverted.
void FlipScreenRectY(GfxDevice& device, GfxRect& rect);

// Remembers the device's world, view and projection matrices (only view and projection without world)
// and puts back projection, view and world, in that order, then the clip planes.
class SavedDeviceMatrices
{
public:
    explicit SavedDeviceMatrices(GfxDevice& device, bool includeWorld = true);
    ~SavedDeviceMatrices();
    SavedDeviceMatrices(const SavedDeviceMatrices&) = delete;
    SavedDeviceMatrices& operator=(const SavedDeviceMatrices&) = delete;

private:
    GfxDevice& m_Device;
    bool m_IncludeWorld;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// The six normalised planes of the device's projection × view (left, right, bottom, top, near, far) into
// the built-in values "kavra_CameraWorldClipPlanes0".."5".
void UpdateDeviceClipPlanes(GfxDevice& device);
// The planes of a matrix, each (a, b, c, d) normalised by the length of (a, b, c).
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Vector4f planes[6]);

// (0.5, 0.5) while a render texture is active, (0.5, -0.5) otherwise, on a device that needs half-texel
// offsets; (0, 0) on the others.
void GetHalfTexelOffset(GfxDevice& device, float& offsetX, float& offsetY);
void ApplyHalfTexelOffset(GfxDevice& device, bool flip, Matrix4x4f& matrix);
// Ortho(x, x + width, y, y + height, -1, 100).
Matrix4x4f GetPixelOrthoMatrix(const Rectf& rect);
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setView, bool flip);
// Projection Ortho(ox, ox + 1, oy, oy + 1, near, far) with the half-texel offset in viewport units
// (none with noOffset); view identity.
void LoadFullScreenOrthoMatrix(bool noOffset, GfxDevice& device, float nearPlane, float farPlane);
// Rounded (x and y to nearest, width and height truncated after + 0.5), flipped and set on the device.
void SetViewportFromRect(GfxDevice& device, const Rectf& rect);

// Clearing ------------------------------------------------------------------------------------------------

// The built-in clear shader as the clear uses it: its active sub-shader's pass count and one pass
// applied. The shader asset ("Internal-Clear.shader") answers through this once shader assets exist.
class ClearShader
{
public:
    virtual ~ClearShader() = default;
    virtual int GetActiveSubShaderPassCount() const = 0;
    virtual void ApplyPass(int pass) = 0;
};
// The built-in "Internal-Clear.shader" (loaded once from the built-in resources) through a hidden
// material; null without it.
ClearShader* GetClearShader();
// Tests stand a shader in behind GetClearShader (null: back to the built-in one).
void OverrideClearShaderForTests(ClearShader* shader);

// mask: GfxClearFlags. The device's own clear when it clears only the viewport or the viewport covers the
// whole current target; else ClearWithShader (depth and stencil values then unused).
void ClearTarget(uint32_t mask, const ColorRGBAf& color, int stencil, float depth);
// Pass (mask & 7) of the clear shader over the viewport as one quad at z -100; nothing without the shader
// or when its active sub-shader does not have exactly 8 passes.
void ClearWithShader(uint32_t mask, const ColorRGBAf& color);
// What the scripts' GL.Clear passes: mask 7 - (clearColor ? 0 : 1) - (clearDepth ? 0 : 6).
uint32_t ScriptClearMask(bool clearDepth, bool clearColor);

// Drawing ----------------------------------------------------------------------------------------------------

// One sub-mesh of the buffer (an index past the end draws the last one; a mesh without sub-meshes draws
// nothing).
void DrawMeshRaw(VBO& vbo, const Mesh& mesh, const VertexChannelBindings& channels, int subMeshIndex);
// The mesh's buffer for the channels the bindings read; nothing without one.
void DrawMesh(const VertexChannelBindings& channels, Mesh& mesh, int subMeshIndex);
// With the current camera's view and the matrix as world matrix (subMeshIndex -1: every sub-mesh); the
// device's view and world are put back afterwards.
void DrawMeshWithMatrix(const VertexChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix,
                        int subMeshIndex, int transformType);
void DrawMeshNow(const VertexChannelBindings& channels, Mesh& mesh, const Vector3f& position,
                 const Quaternionf& rotation, int subMeshIndex);
void SetWorldMatrixAndType(GfxDevice& device, const Matrix4x4f& matrix, int transformType);

// What an indirect draw needs of a compute buffer: its device buffer (0: none).
struct IndirectArgsBuffer
{
    uint32_t deviceBuffer = 0;
};
// Logs "Can't do indirect Graphics.DrawProcedural" without the device's indirect drawing and "Graphics.
// DrawProcedural with invalid buffer" for a missing buffer; else draws and counts one draw in each of
// the four draw counters.
void DrawProceduralIndirect(GfxPrimitiveType topology, const IndirectArgsBuffer* buffer, uint32_t argsOffset);

// The fixed-function values of a shader pass (ApplyBlendState, ApplyMaterialState, ApplyColorState,
// ApplyFogState) live with the pass state in the shader layer (Runtime/Shaders/PassState.h).

// Quality ---------------------------------------------------------------------------------------------------

// The current quality level; null without quality settings or with a current index outside the list.
struct QualitySetting;
const QualitySetting* GetCurrentQualityLevel();
// The current quality level's "softVegetation" (false without a current level).
bool GetSoftVegetation();
// Whether a pass whose required-options word is given may run: bit 0 (soft vegetation) needs the quality
// level's soft vegetation; any of bits 1-15 never; the high 16 bits are not compared.
bool IsShaderPassEnabledByQuality(uint32_t passRequirements);

// A light's shadow settings and their reset values.
struct ShadowSettings
{
    int type = 0;
    int resolution = -1;
    float strength = 1.0f;
    float bias = 0.05f;
    float softness = 4.0f;
    float softnessFade = 1.0f;
};
void ResetShadowSettings(ShadowSettings& settings);
