/*
 * Sets up device matrices, viewports and clip planes, clears targets, draws meshes and answers
 * quality questions. The functions work from what the device holds at the time of the call (active
 * target, viewport, matrices), so that state has to be set first. A clear goes straight to the
 * device or, for a partial viewport, through the clear shader: full-screen projection, one quad,
 * then the saved matrices put back. Mesh draws narrow down from a matrix to the mesh's buffer and
 * then to one sub-mesh. Between calls only the clip-plane index table, the clear shader override
 * and the clear material's ID are kept.
 */
#include "Runtime/Camera/RenderingUtility.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"

// Rectangles and matrices -------------------------------------------------------------------------------

namespace
{
bool IsRenderTextureActive(const GfxDevice& device)
{
    return device.GetActiveRenderTexture(0) != nullptr;
}

// The Metal device flips through its projection (its clip space is not OpenGL's).
bool FlipsThroughProjection(const GfxDevice& device)
{
    return device.GetRenderer() == kGfxRendererMetal;
}
} // namespace

// Mirrors the rectangle within the target's height: y 10 and height 100 in a height of 600 give d
// 590 and d2 490, so y becomes 490 and the height stays 100. A second call gives y 10 again.
void FlipScreenRectY(GfxDevice& device, GfxRect& rect)
{
    if (IsRenderTextureActive(device))
        return;
    if (FlipsThroughProjection(device) && !device.GetInvertProjectionMatrix())
        return;
    int height = 0;
    if (device.GetRenderer() == kGfxRendererMetal)
        height = device.GetCurrentTargetHeight();
    else if (IShellServices* shell = GetShellServices())
        height = shell->GetScreenHeight();
    const int d = height - rect.y;
    const int d2 = d - rect.height;
    // Taking the smaller and larger edge turns a negative height into a positive one. A lower edge
    // below 0 is clamped and the height shrinks with it: y 550 and height 100 in 600 give d 50 and
    // d2 -50, hence y 0 and height 50.
    rect.y = std::max(0, std::min(d, d2));
    rect.height = std::max(d, d2) - rect.y;
}

// Holds the device by reference, so the device must outlive this object. The world matrix is read
// even without includeWorld; it is just not put back.
SavedDeviceMatrices::SavedDeviceMatrices(GfxDevice& device, bool includeWorld)
    : m_Device(device), m_IncludeWorld(includeWorld), m_World(device.GetWorldMatrix()),
      m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
{
}

SavedDeviceMatrices::~SavedDeviceMatrices()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    if (m_IncludeWorld)
        m_Device.SetWorldMatrix(m_World);
    // The planes are derived from projection and view, so they are computed only after both are
    // back on the device.
    UpdateDeviceClipPlanes(m_Device);
}

void ExtractProjectionPlanes(const Matrix4x4f& m, Vector4f planes[6])
{
    for (int i = 0; i < 6; ++i)
    {
        // Each matrix row gives two planes: i 0 and 1 use row 0 with plus and minus, 2 and 3 use
        // row 1, 4 and 5 use row 2. Added to row 3, they give a value of at least 0 for a point
        // inside. For the identity matrix plane 0 is (1, 0, 0, 1), that is x >= -1.
        const int row = i / 2;
        const float sign = (i % 2) == 0 ? 1.0f : -1.0f;
        Vector4f plane(m(3, 0) + sign * m(row, 0), m(3, 1) + sign * m(row, 1), m(3, 2) + sign * m(row, 2),
                       m(3, 3) + sign * m(row, 3));
        const float length = std::sqrt(plane.x * plane.x + plane.y * plane.y + plane.z * plane.z);
        // A plane whose a, b and c are all 0 has no direction and is stored as it is, since
        // dividing by its length would give infinities or NaN.
        if (length > 0.0f)
            plane = Vector4f(plane.x / length, plane.y / length, plane.z / length, plane.w / length);
        planes[i] = plane;
    }
}

// Reads the matrices the device holds now, so it has to run again after the projection or view
// changes.
void UpdateDeviceClipPlanes(GfxDevice& device)
{
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(device.GetProjectionMatrix(), device.GetViewMatrix(), viewProjection);
    Vector4f planes[6];
    ExtractProjectionPlanes(viewProjection, planes);
    // The planes' built-in indices, looked up once (the table of built-in names is fixed); -1 for a name
    // it lacks.
    static const std::array<int, 6> s_Indices = []
    {
        std::array<int, 6> indices;
        for (int i = 0; i < 6; ++i)
        {
            const std::string name = "kavra_CameraWorldClipPlanes" + std::to_string(i);
            int index = -1;
            indices[size_t(i)] = FindBuiltinVector(name.c_str(), index) ? index : -1;
        }
        return indices;
    }();
    // A plane whose name was not found is skipped; -1 must not reach GetVector as an index.
    for (int i = 0; i < 6; ++i)
        if (s_Indices[size_t(i)] >= 0)
            device.GetBuiltinParamValues().GetVector(s_Indices[size_t(i)]) = planes[i];
}

void GetHalfTexelOffset(GfxDevice& device, float& offsetX, float& offsetY)
{
    offsetX = 0.0f;
    offsetY = 0.0f;
    if (!device.UsesHalfTexelOffset())
        return;
    offsetX = 0.5f;
    offsetY = IsRenderTextureActive(device) ? 0.5f : -0.5f;
}

void ApplyHalfTexelOffset(GfxDevice& device, bool flip, Matrix4x4f& matrix)
{
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    GetHalfTexelOffset(device, offsetX, offsetY);
    if (flip)
        offsetY = -offsetY;
    // The offset is in the matrix's input units and is scaled by the diagonal. A pixel projection
    // 100 wide has 0.02 in m(0, 0), so an offset of 0.5 moves x by 0.01 in clip space, which is
    // half a pixel.
    matrix(0, 3) -= offsetX * matrix(0, 0);
    matrix(1, 3) -= offsetY * matrix(1, 1);
}

Matrix4x4f GetPixelOrthoMatrix(const Rectf& rect)
{
    Matrix4x4f m;
    m.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    return m;
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setView, bool flip)
{
    Matrix4x4f projection = GetPixelOrthoMatrix(rect);
    ApplyHalfTexelOffset(device, flip, projection);
    device.SetProjectionMatrix(projection);
    // Without setView the device's present view matrix still applies to what is drawn afterwards.
    if (setView)
        device.SetViewMatrix(Matrix4x4f::Identity());
}

void LoadFullScreenOrthoMatrix(bool noOffset, GfxDevice& device, float nearPlane, float farPlane)
{
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    if (!noOffset && device.UsesHalfTexelOffset())
    {
        GfxRect viewport;
        device.GetViewport(viewport);
        // The whole viewport is one unit wide here, so half a texel is 0.5 divided by the viewport
        // size: 0.0025 for 200 pixels. The viewport must therefore be set before this call; a zero
        // size gives no offset instead of a division by zero.
        offsetX = viewport.width != 0 ? 0.5f / float(viewport.width) : 0.0f;
        offsetY = viewport.height != 0 ? 0.5f / float(viewport.height) : 0.0f;
        // The signs match GetHalfTexelOffset. Moving the ortho window by +offset moves the drawing
        // by -offset, the same direction as the subtraction in ApplyHalfTexelOffset.
        if (!IsRenderTextureActive(device))
            offsetY = -offsetY;
    }
    Matrix4x4f projection;
    projection.SetOrtho(offsetX, offsetX + 1.0f, offsetY, offsetY + 1.0f, nearPlane, farPlane);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::Identity());
}

void SetViewportFromRect(GfxDevice& device, const Rectf& rect)
{
    GfxRect viewport;
    viewport.x = int32_t(std::floor(rect.x + 0.5f));
    viewport.y = int32_t(std::floor(rect.y + 0.5f));
    // The width is rounded by itself, not from the right edge: x 10.4 and width 20.4 give 10 and
    // 20, while rounding the edge at 30.8 would give a width of 21.
    viewport.width = int32_t(std::trunc(rect.width + 0.5f));
    viewport.height = int32_t(std::trunc(rect.height + 0.5f));
    FlipScreenRectY(device, viewport);
    device.SetViewport(viewport);
}

// Clearing ------------------------------------------------------------------------------------------------

namespace
{
// Not owned: whoever sets it keeps the object alive until the override is set back to null.
ClearShader* s_ClearShaderOverride = nullptr;

// The active target's size: its first colour surface's, else what the device reports.
void GetCurrentTargetSize(GfxDevice& device, int& width, int& height)
{
    // A surface with a zero width or height counts as having no size, and the device's numbers are
    // used.
    RenderSurfaceHandle surface = device.GetActiveRenderColorSurface(0);
    if (surface != nullptr && surface->width != 0 && surface->height != 0)
    {
        width = int(surface->width);
        height = int(surface->height);
        return;
    }
    width = device.GetCurrentTargetWidth();
    height = device.GetCurrentTargetHeight();
}
} // namespace

namespace
{
// The built-in "Internal-Clear.shader" through a hidden material of its own (hide flags 13), made on
// first use and again whenever it is gone.
class BuiltinClearShader : public ClearShader
{
public:
    // Returns the material for the current clear shader, or null when either cannot be had. Only
    // the ID is kept between calls, so a material destroyed meanwhile is not reached through an
    // old pointer.
    Kavra::Material* Resolve()
    {
        Shader* shader = Shader::GetClearShader();
        if (shader == nullptr)
            return nullptr;
        // Looked up without loading or complaining: a run-time ID outlives the object model it came from
        // (the engine may be started again in one process) and may name another object by then.
        Kavra::Material* material =
            m_MaterialID != 0 ? ObjectDynamicCast<Kavra::Material>(Object::LookupInstanceID(m_MaterialID)) : nullptr;
        // The ID may still find a material that uses a different shader, so the shader is compared
        // too.
        if (material == nullptr || material->GetShader() != shader)
        {
            material = Kavra::Material::CreateMaterial(shader, 13);
            // Storing 0 makes the next call skip the lookup and try to create the material again.
            m_MaterialID = material != nullptr ? material->GetInstanceID() : 0;
        }
        return material;
    }
    int GetActiveSubShaderPassCount() const override
    {
        const Shader* shader = Shader::GetClearShader();
        return shader != nullptr ? shader->GetActiveSubShaderPassCount() : 0;
    }
    void ApplyPass(int pass) override
    {
        if (Kavra::Material* material = Resolve())
            material->SetPass(pass, material->GetShader()->GetActiveSubShaderIndex());
    }

private:
    int m_MaterialID = 0;
};
} // namespace

ClearShader* GetClearShader()
{
    if (s_ClearShaderOverride != nullptr)
        return s_ClearShaderOverride;
    static BuiltinClearShader s_Builtin;
    // The material is made here already, so the caller learns from a null result, before touching
    // device state, that there is nothing to clear with.
    return s_Builtin.Resolve() != nullptr ? &s_Builtin : nullptr;
}

void OverrideClearShaderForTests(ClearShader* shader)
{
    s_ClearShaderOverride = shader;
}

void ClearTarget(uint32_t mask, const ColorRGBAf& color, int stencil, float depth)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    GfxRect viewport;
    device.GetViewport(viewport);
    int width = 0;
    int height = 0;
    GetCurrentTargetSize(device, width, height);
    // On a 1920 x 1080 target a viewport of (0, 0, 960, 1080) is not the whole target. A device
    // whose clear ignores the viewport would then wipe the other half too, so the quad is drawn
    // instead.
    const bool wholeTarget = viewport.x == 0 && viewport.y == 0 && viewport.width == width && viewport.height == height;
    if (GetGraphicsCaps().hasViewportLimitedClear || wholeTarget)
        device.Clear(mask, color, depth, stencil);
    else
        ClearWithShader(mask, color);
}

void ClearWithShader(uint32_t mask, const ColorRGBAf& color)
{
    ClearShader* shader = GetClearShader();
    // One pass exists for each combination of the three low mask bits, so mask & 7 (0 to 7) is a
    // valid pass index only when there are exactly 8.
    if (shader == nullptr || shader->GetActiveSubShaderPassCount() != 8 || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    shader->ApplyPass(int(mask & 7u));
    // In wireframe the quad would draw only its edges and leave the inside uncleared.
    const bool wireframe = device.GetWireframe();
    if (wireframe)
        device.SetWireframe(false);
    {
        // The block's end puts the matrices and clip planes back before wireframe is turned on
        // again.
        SavedDeviceMatrices saved(device);
        LoadFullScreenOrthoMatrix(false, device, -1.0f, 100.0f);
        device.ImmediateBegin(kPrimitiveQuads);
        device.ImmediateColor(color.r, color.g, color.b, color.a);
        // With the far plane at 100, z -100 puts the quad at the far end of the projection's depth
        // range.
        device.ImmediateVertex(0.0f, 0.0f, -100.0f);
        device.ImmediateVertex(0.0f, 1.0f, -100.0f);
        device.ImmediateVertex(1.0f, 1.0f, -100.0f);
        device.ImmediateVertex(1.0f, 0.0f, -100.0f);
        device.ImmediateEnd();
    }
    if (wireframe)
        device.SetWireframe(true);
}

uint32_t ScriptClearMask(bool clearDepth, bool clearColor)
{
    // Depth and colour give 7, depth alone 7 - 1 = 6, colour alone 7 - 6 = 1 and neither 0.
    return 7u - (clearColor ? 0u : 1u) - (clearDepth ? 0u : 6u);
}

// Drawing ----------------------------------------------------------------------------------------------------

void DrawMeshRaw(VBO& vbo, const Mesh& mesh, const VertexChannelBindings& channels, int subMeshIndex)
{
    const int count = int(mesh.GetSubMeshCount());
    if (count == 0)
        return;
    // A negative index draws the first sub-mesh. The clamp needs at least one sub-mesh, which the
    // return above ensures.
    const int index = std::clamp(subMeshIndex, 0, count - 1);
    const SubMesh& subMesh = mesh.GetSubMesh(size_t(index));
    vbo.DrawVBO(channels, subMesh.firstByte, subMesh.indexCount, subMesh.topology, subMesh.firstVertex,
                subMesh.vertexCount);
}

void DrawMesh(const VertexChannelBindings& channels, Mesh& mesh, int subMeshIndex)
{
    if (VBO* vbo = mesh.GetDrawBuffer(channels.GetSourceMask()))
        DrawMeshRaw(*vbo, mesh, channels, subMeshIndex);
}

void SetWorldMatrixAndType(GfxDevice& device, const Matrix4x4f& matrix, int transformType)
{
    device.SetWorldMatrixAndType(matrix, transformType);
}

void DrawMeshWithMatrix(const VertexChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix,
                        int subMeshIndex, int transformType)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    // Both are copied before anything is set, as the camera's view and the given matrix replace
    // them on the device.
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    // Without a render manager or a current camera the device's own view matrix stays in use.
    if (RenderManager* manager = GetRenderManager())
        if (Camera* camera = manager->GetCurrentCamera())
            device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    SetWorldMatrixAndType(device, matrix, transformType);
    // Only -1 means the whole mesh; another negative index, such as -2, ends up clamped to
    // sub-mesh 0.
    if (subMeshIndex == -1)
    {
        for (int i = 0; i < int(mesh.GetSubMeshCount()); ++i)
            DrawMesh(channels, mesh, i);
    }
    else
    {
        DrawMesh(channels, mesh, subMeshIndex);
    }
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

void DrawMeshNow(const VertexChannelBindings& channels, Mesh& mesh, const Vector3f& position,
                 const Quaternionf& rotation, int subMeshIndex)
{
    // Built from position and rotation alone, so the mesh is drawn without scaling.
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    DrawMeshWithMatrix(channels, mesh, matrix, subMeshIndex, 0);
}

void DrawProceduralIndirect(GfxPrimitiveType topology, const IndirectArgsBuffer* buffer, uint32_t argsOffset)
{
    // Device support is tested before the buffer, so a device without indirect drawing logs only
    // the first error even when the buffer is missing as well.
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    if (!caps.hasComputeShaders || !caps.hasIndirectDraw)
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (buffer == nullptr || buffer->deviceBuffer == 0)
    {
        ErrorString("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometryIndirect(topology, buffer->deviceBuffer, argsOffset);
    for (int i = 0; i < GfxDeviceStats::kDrawCounterCount; ++i)
        device.GetFrameStats().drawCounters[i] += 1;
}

// Quality ---------------------------------------------------------------------------------------------------

const QualitySetting* GetCurrentQualityLevel()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // The index is checked here because GetCurrent is called only with one inside the list; the
    // negative test comes before the cast to size_t.
    if (quality == nullptr || quality->m_CurrentQuality < 0 ||
        size_t(quality->m_CurrentQuality) >= quality->m_QualitySettings.size())
        return nullptr;
    return &quality->GetCurrent();
}

bool GetSoftVegetation()
{
    const QualitySetting* level = GetCurrentQualityLevel();
    return level != nullptr && level->softVegetation;
}

bool IsShaderPassEnabledByQuality(uint32_t passRequirements)
{
    const uint32_t granted = GetSoftVegetation() ? 1u : 0u;
    // What remains is required but not granted. With soft vegetation 0x10001 leaves 0 and the pass
    // runs; without it 1 remains and the pass is refused. 0x2 is refused either way.
    return (passRequirements & 0xFFFFu & ~granted) == 0;
}

void ResetShadowSettings(ShadowSettings& settings)
{
    // The reset values are the member defaults of ShadowSettings, so changing a default there
    // changes the reset too.
    settings = ShadowSettings();
}
