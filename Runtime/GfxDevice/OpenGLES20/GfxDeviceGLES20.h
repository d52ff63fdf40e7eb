#pragma once

// The OpenGL ES 2.0 back end (renderer kind 8): state objects made once per description, setters that
// reach GL only when the cached value changes, matrices and the fixed-function records, clears, the
// frame and present, device loss, texture upload and render surfaces (RenderSurfaceGLES20.h). Runs on
// the thread that owns the context (the main thread at start-up).

#include <map>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"
#include "Runtime/GfxDevice/OpenGLES20/RenderSurfaceGLES20.h"

struct DeviceBlendStateGLES : DeviceBlendState
{
    GLenum srcFactor, dstFactor, srcFactorAlpha, dstFactorAlpha, blendOp, blendOpAlpha;
};
struct DeviceDepthStateGLES : DeviceDepthState
{
    GLenum depthFunc;
};
struct DeviceStencilStateGLES : DeviceStencilState
{
    GLenum funcFront, failFront, zFailFront, passFront;
    GLenum funcBack, failBack, zFailBack, passBack;
};
struct DeviceRasterStateGLES : DeviceRasterState
{
};

class DynamicGLES2VBO;
class UniformBufferSetGLES;

// One texture unit as GL has it (the bound name, -1 unknown, and target) and as the fixed-function path
// reads it: texture matrix, environment colour, combiner words, dimension, texgen mode and its needs.
struct TextureUnitStateGLES
{
    Matrix4x4f textureMatrix = Matrix4x4f::Identity();
    ColorRGBAf envColor{-1.0f, -1.0f, -1.0f, -1.0f};
    float bias = 1000000.0f;
    int64_t boundName = -1;
    GLenum target = 0;
    int32_t colorCombiner = -1; // packed combiner words (CombinerState.h); -1 after reset
    int32_t alphaCombiner = -1;
    int dimension = 0;          // 2 2D, 4 cube
    int texGen = -1;            // 0 none, 1 sphere, 2 object linear, 3 eye linear, 4 cube reflect, 5 cube normal
    bool identityMatrix = true;
    bool projected = false;
    bool needsPositions = false;
    bool needsNormals = false;

    void Reset();
    // Stores the mode; modes 2 and 3 need positions, 1, 4 and 5 normals.
    void SetTexGen(int mode);
};

// One vertex of immediate mode, also its GL layout (124 bytes): position, normal, colour bytes RGBA and
// three texture coordinates for each of units 0-7.
struct ImmediateVertexGLES
{
    float position[3];
    float normal[3];
    uint8_t color[4];
    float texCoords[8][3];
};
static_assert(sizeof(ImmediateVertexGLES) == 124, "the immediate vertex is the GL vertex layout");

// What the device caches of GL; InvalidateState puts every field into a state no real value matches.
struct DeviceStateGLES
{
    Matrix4x4f world;
    Matrix4x4f projection;
    Matrix4x4f worldView;
    uint32_t matrixDirty = 7;
    TextureUnitStateGLES units[32];

    const DeviceBlendStateGLES* blend = nullptr;
    const DeviceDepthStateGLES* depth = nullptr;
    const DeviceStencilStateGLES* stencil = nullptr;
    const DeviceRasterStateGLES* raster = nullptr;
    int stencilRef = -1;
    int colorWriteMask = -1;
    int blendEnabled = -1;
    int64_t srcBlend = -1, dstBlend = -1, srcBlendAlpha = -1, dstBlendAlpha = -1;
    int64_t blendOp = -1, blendOpAlpha = -1;
    // Depth as GL has it (the test, the function, the write mask); -1 unknown.
    int depthTest = -1;
    int64_t depthFunc = -1;
    int depthWrite = -1;
    int cullMode = -1;
    float slopeScaledDepthBias = -1000.0f, depthBias = -1000.0f;
    uint8_t alphaFunc = 255;
    float alphaRef = -1.0f;
    int scissorEnabled = -1;
    GfxRect scissor;
    GfxRect viewport;
    int activeTextureUnit = -1;
    int unitsInUse = 0;
    uint32_t texGenNeedsPosition = 0, texGenNeedsNormal = 0;
    bool objectBackface = false, userBackface = false;
    int normalization = -1;
    bool lighting = false, separateSpecular = false;
    uint8_t colorMaterial = 255;
    ColorRGBAf matDiffuse, matAmbient, matSpecular, matEmission;
    float shininess = 0.0f;
    ColorRGBAf color{-1.0f, -1.0f, -1.0f, -1.0f};
    ColorRGBAf ambient;
    int lightTypes[kMaxSupportedVertexLights] = {1, 1, 1, 1, 1, 1, 1, 1};
    int lightCount = 0;
    bool meshHasVertexColors = true;
    int primitiveType = 0;
    const GpuProgram* program = nullptr;
    // The installed GLSL program's layout and its copied parameter values (fixed function: none).
    const GpuProgramParameters* programParams = nullptr;
    // Buffer objects bound to the two buffer targets; -1 unknown.
    int64_t arrayBuffer = -1;
    int64_t elementBuffer = -1;
    // The GL program in use as UseProgramGLES last set it; -1 unknown. Paths that call glUseProgram
    // themselves set it to -1 (or to their program).
    int64_t currentProgram = -1;
};

class GfxDeviceGLES20 : public GfxThreadableDevice
{
public:
    // Reads nothing from GL but the system framebuffer; the capabilities must be filled first.
    GfxDeviceGLES20();
    ~GfxDeviceGLES20() override;

    void InvalidateState() override;
    void BeginExternalRendering() override;
    void EndExternalRendering() override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool) override {}
    DeviceBlendState* CreateBlendState(const BlendStateDesc& state) override;
    DeviceDepthState* CreateDepthState(const DepthStateDesc& state) override;
    DeviceStencilState* CreateStencilState(const StencilStateDesc& state) override;
    DeviceRasterState* CreateRasterState(const RasterStateDesc& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetUserBackfaceMode(bool enable) override;
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetWorldViewMatrix(Matrix4x4f& outMatrix) const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_State.world; }
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override { return m_State.projection; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_State.projection; }
    void SetNormalizationBackface(int mode, bool backface) override;
    void SetFFLighting(bool on, bool separateSpecular, int colorMaterial) override;
    void SetMaterial(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                     const ColorRGBAf& emissive, float shininess) override;
    void SetColor(const ColorRGBAf& color) override;
    void SetViewport(const GfxRect& rect) override;
    void GetViewport(GfxRect& outRect) const override { outRect = m_State.viewport; }
    void SetScissorRect(const GfxRect& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_State.scissorEnabled == 1; }
    void GetScissorRect(GfxRect& outRect) const override { outRect = m_State.scissor; }

    TextureCombinersHandle CreateTextureCombiners(int count, const ShaderCombinerStage* stages,
                                                  const Surfex::PropertySheet* props,
                                                  bool hasVertexColorOrLighting,
                                                  bool usesAddSpecular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    void SetTextureCombiners(TextureCombinersHandle textureCombiners, const Surfex::PropertySheet* props) override;
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, int dim,
                    float bias) override;
    void SetTextureParams(TextureID texture, int texDim, int filter, int wrap, int anisoLevel, bool hasMipMap,
                          int colorSpace) override;
    void SetTextureTransform(int unit, int dim, int texGen, bool identity, const Matrix4x4f& matrix) override;
    void SetTextureName(TextureID, const char*) override {}
    bool IsShaderActive(ShaderType) const override { return m_State.program != nullptr; }
    void DestroySubProgram(Surfex::SubProgram* subprogram) override;
    void DestroySubPrograms(Surfex::SubProgram* const* subprograms, size_t count) override;
    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const ColorRGBAf& ambient) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }
    void DeleteGPUSkinningInfo(GPUSkinningInfo*) override {}
    void SkinOnGPU(GPUSkinningInfo*, bool) override {}
    void UpdateSkinSourceData(GPUSkinningInfo*, const void*, const void*, bool) override {}
    void UpdateSkinBonePoses(GPUSkinningInfo*, int, const Matrix4x4f*) override {}

    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples,
                                                 int depth, int dim, int colorFormat,
                                                 uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples,
                                                 int dim, int depthFormat, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                          int mipLevel, int face) override;
    void ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle) override;
    void DiscardContents(RenderSurfaceHandle& rs) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    void SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) override {}

    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* srcData, int srcSize, int width,
                         int height, int format, int mipCount, uint32_t uploadFlags, int skipMipLevels,
                         int usageMode, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize, int mipLevel, int x,
                                int y, int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* srcData, int srcSize, int faceDataSize, int size,
                           int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* srcData, int srcSize, int width, int height,
                         int depth, int format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;

    bool IsReadyToBeginFrame() override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentToScreen() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void FinishRendering() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    // Modes 0 triangles, 1 triangle strip, 2 quads, 3 lines; any other mode is reported and collects
    // nothing. Batches are drawn at a complete primitive once more than 2043 vertices are collected (a strip
    // goes on from its last two vertices).
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;

    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void BeforeDrawCall(bool immediateMode) override;
    bool IsPositionRequiredForTexGen(int unit) const override;
    bool IsNormalRequiredForTexGen(int unit) const override;
    bool IsPositionRequiredForTexGenAny() const override;
    bool IsNormalRequiredForTexGenAny() const override;
    void ResetDynamicResources() override;
    int GetDefaultRTFormat() const override;
    int GetDefaultHDRRTFormat() const override;
    void* GetNativeTexturePointer(TextureID id) override;

    void OnDeviceCreated(bool) override {}
    bool IsCombineModeSupported(unsigned) override { return true; }
    void SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners, const BuiltinTextureBinding* textures,
                                       const Vector4f* texColors) override;
    void SetShadersThreadable(GpuProgram* programs[kShaderTypeCount],
                              const GpuProgramParameters* params[kShaderTypeCount],
                              const uint8_t* paramsBuffer[kShaderTypeCount]) override;
    void CreateShaderFogVariant(GpuProgram* programs[kShaderTypeCount], int fogMode) override;
    void RegisterNativeTextureThreadable(TextureID, NativeTextureHandle) override {}

    // For the render-target layer and tests.
    DeviceStateGLES& GetState() { return m_State; }
    RenderTargetsGLES2& GetRenderTargets() { return *m_Targets; }
    // Forget the current blend object (the colour mask is re-evaluated for a new target).
    void ForgetBlendState() { m_State.blend = nullptr; }
    // Binds a texture name on unit 0 as the target (through the unit records).
    void BindTextureUnit0(GLenum target, GLuint name);
    bool HasFinishedThisFrame() const { return m_FinishedThisFrame; }
    // The fixed-function programs (GLSL ES 1.00 texts) of this device.
    FixedFunctionProgramCache& GetFixedFunctionPrograms() { return *m_FFPrograms; }

    // The device's streaming buffer (made on first use).
    DynamicGLES2VBO& GetDynamicGLES2VBO();
    // Binds buffer objects to GL_ARRAY_BUFFER and GL_ELEMENT_ARRAY_BUFFER unless they are bound already; -1
    // leaves a target as it is.
    void BindBuffersGLES(int64_t arrayBuffer, int64_t elementBuffer);
    // A buffer name is deleted: a target that held it is unknown now, and so are attribute pointers into it.
    void ForgetBufferBinding(GLuint name);
    // Both targets were bound outside BindBuffersGLES.
    void ForgetBufferBindings() { m_State.arrayBuffer = m_State.elementBuffer = -1; }
    void SetDrawPrimitiveType(int type) { m_State.primitiveType = type; }
    void SetMeshHasVertexColors(bool has) { m_State.meshHasVertexColors = has; }
    // One draw call: its primitives, vertices and the nanoseconds the call took.
    void AddDrawStats(int primitives, int vertices, uint64_t nanoseconds);
    // Immediate-mode vertices collected since the last ImmediateBegin or flush.
    size_t GetImmediateVertexCount() const { return m_ImmediateVertices.size(); }

protected:
    // For the ES 3.0 device, which keeps no ES 2.0 render targets.
    explicit GfxDeviceGLES20(bool es3Device);

    // Clears the buffers of the current target named by clearFlags, opening the write masks the clear needs
    // and forgetting the state objects it changes. The blend object is forgotten when the colour mask had to
    // change, or on every colour clear with alwaysForgetBlend; with skipEmptyClear, no flags make no GL call.
    void ClearBuffersGLES(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil, bool alwaysForgetBlend,
                          bool skipEmptyClear);

    // Draw-preparation steps the ES 3.0 device replaces: where a built-in matrix goes (rows 3: the normal
    // matrix, else 4x4), the layout of the program a draw uses (once it is current), and the last step
    // before the draw call.
    virtual void UploadBuiltinMatrix(const BuiltinShaderParamIndices::MatrixParamData& param, const float* values);
    virtual void UploadBuiltinVector(const BuiltinShaderParamIndices::VectorParamData& param, const float* values);
    // Where values of uniform-block members go; null on this device (no uniform blocks).
    virtual UniformBufferSetGLES* GetDrawUniformBuffers() { return nullptr; }
    virtual void OnDrawProgramChosen(const GpuProgramParameters&) {}
    // A lost context: the fixed-function programs and the fog variants' built-in locations are dropped.
    void ForgetDrawProgramsGLES();
    virtual void FinishDrawPreparation() {}

private:
    void ApplyFrontFace();
    void ApplyDepth(bool test, GLenum func, bool write);
    void FinishBeforeTextureUpdate(TextureID texture);
    void UploadTextureLevels(TextureID texture, GLenum target, const uint8_t* srcData, int srcSize, int width,
                             int height, int format, int mipCount, int skipMipLevels, int colorSpace,
                             bool cube, int face, size_t& trackedBytes, bool& stop);

    DeviceStateGLES m_State;
    std::unique_ptr<RenderTargetsGLES2> m_Targets;
    GfxFogParams m_Fog{};
    template <class Desc> struct DescLess
    {
        bool operator()(const Desc& a, const Desc& b) const { return std::memcmp(&a, &b, sizeof(Desc)) < 0; }
    };
    std::map<BlendStateDesc, DeviceBlendStateGLES, DescLess<BlendStateDesc>> m_BlendStates;
    std::map<DepthStateDesc, DeviceDepthStateGLES, DescLess<DepthStateDesc>> m_DepthStates;
    std::map<StencilStateDesc, DeviceStencilStateGLES, DescLess<StencilStateDesc>> m_StencilStates;
    std::map<RasterStateDesc, DeviceRasterStateGLES, DescLess<RasterStateDesc>> m_RasterStates;
    std::unique_ptr<DynamicVBO> m_DynamicVBO;
    std::unique_ptr<FixedFunctionProgramCache> m_FFPrograms;
    bool m_FinishedThisFrame = false;
    // Sides and level count of each uploaded 2D texture, so that sub-rectangles are checked against
    // their level.
    struct UploadedSizeGLES
    {
        int width;
        int height;
        int mipCount;
    };
    std::map<TextureID, UploadedSizeGLES> m_UploadedSizes;
    int m_MatView = 0, m_MatProjection = 1, m_MatViewProjection = 2;

    // Draw preparation.
    // Makes the fixed-function program of the current state current; its per-draw locations, or null.
    const BuiltinShaderParamIndices* ApplyFixedFunctionProgram();
    void UploadPerObjectBuiltins(const BuiltinShaderParamIndices& indices);
    void UploadTextureMatrices(const BuiltinShaderParamIndices& indices);
    void ApplyPropertyBlock();
    const BuiltinShaderParamIndices& GetFogVariantBuiltins(GLuint program);
    std::vector<uint8_t> m_ProgramValues;
    std::map<GLuint, BuiltinShaderParamIndices> m_FogVariantBuiltins;
    int m_BuiltinFFColor = -1, m_BuiltinEnvColor0 = -1, m_BuiltinMaterial0 = -1, m_BuiltinAlphaRef = -1;
    int m_BuiltinFogColor = -1, m_BuiltinFogParams = -1;

    // Immediate mode.
    void FlushImmediate(bool keepStripTail);
    std::vector<ImmediateVertexGLES> m_ImmediateVertices;
    ImmediateVertexGLES m_ImmediateTemplate{};
    // -1 outside ImmediateBegin / ImmediateEnd.
    int m_ImmediateMode = -1;
    GLuint m_ImmediateQuadIndexBuffer = 0;
};

// Fills the capabilities for the current ES 2.0 context (through the shell's set-up) and makes the
// device; null without a shell or a context.
GfxDevice* CreateGfxDeviceGLES20();

// The ES 2.0 shell paths (the shell's surface entry points for API codes 1 and 2), on the real device.
RenderSurfaceGLES2* CreateColorSurfaceGLES2(RenderSurfaceGLES2* surface, GLuint texture, GLuint renderbuffer,
                                            int width, int height, bool use32bit, int samples,
                                            bool backBuffer);
RenderSurfaceGLES2* CreateDepthSurfaceGLES2(RenderSurfaceGLES2* surface, GLuint texture, GLuint renderbuffer,
                                            int width, int height, bool use24bit, int samples,
                                            bool backBuffer);
// Frees the record only (the shell owns the GL objects).
void DestroySurfaceRecordGLES2(RenderSurfaceGLES2* surface);
void RegisterSurfaceFramebufferGLES2(RenderSurfaceGLES2* color, RenderSurfaceGLES2* depth,
                                     GLuint framebuffer);
void SetSurfaceAsRenderTargetGLES2(RenderSurfaceGLES2* color, RenderSurfaceGLES2* depth);
void SetBackbufferSurfacesGLES2(RenderSurfaceGLES2* color, RenderSurfaceGLES2* depth);
// The real device when it is the ES 2.0 device, else null.
GfxDeviceGLES20* GetRealGfxDeviceGLES20();
