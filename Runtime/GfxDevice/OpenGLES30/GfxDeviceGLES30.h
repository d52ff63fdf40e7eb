#pragma once

// The OpenGL ES 3.0 back end (renderer kind 11). It keeps the ES 2.0 device's state caches, matrices,
// lights, fog and state objects (GfxDeviceGLES20) and differs in what ES 3.0 offers: every target is a
// cached framebuffer object built from RenderSurfaceGLES30 surfaces (FramebufferGLES30.h), viewport and
// scissor reach GL at once, textures may be 3D, binding skips textures without a GL name, and a per-unit
// LOD bias is kept. Its draws prepare like the ES 2.0 device's (fixed-function programs at GLSL ES 3.00)
// with built-in matrices in uniform blocks where a program declares them (UniformBufferSetGLES), feed
// attributes through VertexAttributeLayoutGLES30, and take every buffer object from the pool of
// DataBufferGLES30.h. Runs on the thread that owns the context.

#include <map>
#include <memory>

#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/OpenGLES30/UniformBufferSetGLES.h"

class FramebufferGLES30;
class FramebufferCacheGLES30;
class RenderSurfaceGLES30;
class DataBufferGLES30;
class DynamicGLES3VBO;

// One vertex of the ES 3.0 immediate mode (412 bytes): position, normal, colour bytes RGBA, and three
// coordinates for each of 32 texture coordinate sets (units 0-7 are fed).
struct ImmediateVertexGLES30
{
    float position[3];
    float normal[3];
    uint8_t color[4];
    float texCoords[32][3];
};
static_assert(sizeof(ImmediateVertexGLES30) == 412, "the immediate vertex is the GL vertex layout");

class GfxDeviceGLES30 : public GfxDeviceGLES20
{
public:
    // The capabilities must be filled first (CreateGfxDeviceGLES30).
    GfxDeviceGLES30();
    ~GfxDeviceGLES30() override;

    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetViewport(const GfxRect& rect) override;
    void SetScissorRect(const GfxRect& rect) override;
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, int dim,
                    float bias) override;
    void SetTextureParams(TextureID texture, int texDim, int filter, int wrap, int anisoLevel, bool hasMipMap,
                          int colorSpace) override;
    void DeleteTexture(TextureID texture) override;
    // A program declares a uniform block: the set makes its buffer.
    void SetConstantBufferInfo(int id, int size) override;

    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples,
                                                 int depth, int dim, int colorFormat,
                                                 uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples,
                                                 int dim, int depthFormat, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                          int mipLevel, int face) override;
    void ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle) override;
    void DiscardContents(RenderSurfaceHandle& rs) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;

    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* srcData, int srcSize, int width,
                         int height, int format, int mipCount, uint32_t uploadFlags, int skipMipLevels,
                         int usageMode, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize, int mipLevel, int x,
                                int y, int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* srcData, int srcSize, int faceDataSize, int size,
                           int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* srcData, int srcSize, int width, int height,
                         int depth, int format, int mipCount, uint32_t uploadFlags) override;

    void BeginFrame() override;
    void EndFrame() override;
    void ResetDynamicResources() override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;

    VBO* CreateVBO() override;
    DynamicVBO& GetDynamicVBO() override;
    DynamicGLES3VBO& GetDynamicGLES3VBO();

    // Modes 0 triangles, 1 triangle strip, 2 quads, 3 lines; other modes collect and draw nothing.
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateEnd() override;
    size_t GetImmediateVertexCountGLES30() const { return m_Immediate.size(); }

    // Transform-feedback skinning; null when the capabilities do not allow it.
    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override;
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData, const void* skinData,
                              bool dirty) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) override;

    UniformBufferSetGLES& GetUniformBuffers() { return m_UniformBuffers; }
    int GetDefaultRTFormat() const override { return GfxDevice::GetDefaultRTFormat(); }
    int GetDefaultHDRRTFormat() const override { return GfxDevice::GetDefaultHDRRTFormat(); }

    // Helpers of the ES 3.0 parts.
    void SetBackbufferFramebufferGLES30(FramebufferGLES30* framebuffer)
    {
        m_BackbufferFramebuffer = framebuffer;
    }
    FramebufferGLES30* GetBackbufferFramebuffer() const { return m_BackbufferFramebuffer; }
    // The bound framebuffer record; null while the shell's framebuffer is bound without one.
    FramebufferGLES30* GetCurrentFramebuffer() const { return m_CurrentFramebuffer; }
    void SetCurrentFramebuffer(FramebufferGLES30* framebuffer) { m_CurrentFramebuffer = framebuffer; }
    void SelectActiveTextureUnitGLES30(int unit);
    // Made on first use.
    FramebufferCacheGLES30& GetFramebufferCacheGLES30();
    // Null until first use.
    FramebufferCacheGLES30* FindFramebufferCacheGLES30() const { return m_FramebufferCache.get(); }
    float GetTextureUnitBias(int unit) const { return unit >= 0 && unit < 32 ? m_UnitBias[unit] : 0.0f; }
    // A surface is going away: the current and back-buffer framebuffers stop using it and the cache drops
    // every framebuffer that uses it.
    void ForgetSurface(RenderSurfaceGLES30* surface);

    // Sides and level count of each uploaded 2D texture, so that sub-rectangles are checked against their
    // level.
    struct UploadedSize
    {
        int width;
        int height;
        int mipCount;
    };
    std::map<TextureID, UploadedSize>& GetUploadedSizes() { return m_UploadedSizes; }

protected:
    void UploadBuiltinMatrix(const BuiltinShaderParamIndices::MatrixParamData& param, const float* values) override;
    void UploadBuiltinVector(const BuiltinShaderParamIndices::VectorParamData& param, const float* values) override;
    UniformBufferSetGLES* GetDrawUniformBuffers() override { return &m_UniformBuffers; }
    void OnDrawProgramChosen(const GpuProgramParameters& params) override;
    void FinishDrawPreparation() override;

private:
    void BindBackbufferTarget();
    // Binds the device's current target again (a framebuffer record or the shell's back buffer).
    void RebindCurrentTarget();

    FramebufferGLES30* m_CurrentFramebuffer = nullptr;
    FramebufferGLES30* m_BackbufferFramebuffer = nullptr;
    std::unique_ptr<FramebufferCacheGLES30> m_FramebufferCache;
    float m_UnitBias[32] = {};
    std::map<TextureID, UploadedSize> m_UploadedSizes;

    UniformBufferSetGLES m_UniformBuffers;
    const GpuProgramParameters* m_DrawParams = nullptr;
    std::unique_ptr<DynamicGLES3VBO> m_DynamicVBO3;
    std::vector<ImmediateVertexGLES30> m_Immediate;
    ImmediateVertexGLES30 m_ImmediateVertex{};
    int m_ImmediateMode = 0;
    DataBufferGLES30* m_ImmediateQuadIndices = nullptr;
};

// Fills the capabilities with the ES 3.0 rule (after the shell's set-up) and makes the device; null without
// a shell or a context.
GfxDevice* CreateGfxDeviceGLES30();
// The real device when it is the ES 3.0 device, else null.
GfxDeviceGLES30* GetRealGfxDeviceGLES30();
