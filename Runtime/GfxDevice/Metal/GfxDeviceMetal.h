#pragma once

// The Metal back end (renderer kind 16) over our Metal layer (Platform/MetalShim). It mirrors the
// engine's render state (matrices, fixed-function lighting, material, texture stages, state-object
// handles, bound textures) and turns it into Metal objects lazily: frames and render passes in
// MetalFrame.h, textures in MetalTextures.h, and here the device itself with its state-object caches
// (descriptions interned, pipeline, depth-stencil, sampler and vertex-descriptor states made once per
// key and kept until the device goes). Main thread only.
//
// Draws reach Metal through MetalVBO and DynamicMetalVBO (MetalBuffers.h), which bind their vertex streams
// and call PrepareDraw: programs (generated fixed-function ones when a stage has none), the render
// pipeline, the per-draw constants in the constant-buffer ring and the dirty encoder state.

#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "Platform/MetalShim/MetalShim.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Metal/MetalConstantBufferRing.h"
#include "Runtime/GfxDevice/Metal/MetalFrame.h"
#include "Runtime/GfxDevice/Metal/MetalTextures.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

class GpuProgram;
class GpuProgramMetal;
struct FixedFunctionStateKey;

// The engine's state objects as the Metal device keeps them: the stored description itself.
struct DeviceBlendStateMetal : DeviceBlendState
{
};
struct DeviceDepthStateMetal : DeviceDepthState
{
};
struct DeviceStencilStateMetal : DeviceStencilState
{
};
struct DeviceRasterStateMetal : DeviceRasterState
{
};

// One texture unit of the fixed-function path.
struct TextureStageMetal
{
    Matrix4x4f matrix;
    Vector4f color;
    int32_t colorCombiner;
    int32_t alphaCombiner;
    uint8_t dimension;
    uint8_t texGen;
    uint8_t identityMatrix;
    uint8_t projected;
    uint8_t needsPosition;
    uint8_t needsNormal;

    // Colour (-1, -1, -1, -1), combiners -1, dimension 0, texgen 255, identity, not projected.
    void Reset();
};

// The immediate-mode vertex as the GPU reads it (76 bytes).
struct ImmediateVertexMetal
{
    float position[3];
    float normal[3];
    uint8_t color[4]; // R, G, B, A
    float texCoords[4][3];
};
static_assert(sizeof(ImmediateVertexMetal) == 76, "the immediate vertex layout is 76 bytes");

// The render-pipeline key (zero-filled, then filled; compared byte for byte).
struct MetalPipelineKey
{
    const GpuProgram* vertexProgram;
    const GpuProgram* fragmentProgram;
    const void* vertexDescriptor;
    const DeviceBlendState* blend;
    uint64_t colorFormats[4];
    uint64_t depthFormat;
    uint64_t stencilFormat;
    int32_t fogMode;
    int32_t sampleCount;
    uint8_t depthWrite;
    uint8_t hasStencil;
};

// The depth-stencil key (zero-filled, then filled).
struct MetalDepthStencilKey
{
    const DeviceDepthState* depth;
    const DeviceStencilState* stencil;
    uint8_t projectionFlipped;
};

// A vertex descriptor made for a layout and whether it reads the constant default colour at buffer 5.
struct MetalVertexDescriptorEntry
{
    MetalVertexDescriptor descriptor;
    bool usesDefaultColor = false;
};

// The key of the immediate-mode vertex descriptors, compared as five ints in order.
struct MetalImmediateLayoutKey
{
    int32_t texCoordCount;
    int32_t sourceMask;
    int32_t texGenPositionMask;
    int32_t texGenNormalMask;
    int32_t programInputs; // the generated program's input targets; 0 for a shader's program
};

// The key of the vertex-buffer vertex descriptors: strides word (byte i = stride of stream i), then the
// bindings, the channel layout (one ChannelInfo word per vertex channel) and the two texgen masks.
struct MetalChannelLayoutKey
{
    uint32_t strides;
    uint32_t targetMask;
    uint32_t sourceMask;
    int8_t sourceForTarget[kShaderInputCount];
    uint32_t channels[kVertexSourceCount];
    int32_t texGenPositionMask;
    int32_t texGenNormalMask;
    uint32_t programInputs; // the generated program's input targets; 0 for a shader's program
};

// Kinds of the records of a material property block (SetMaterialProperties): a float or vector (count 1
// or 4 value words), a matrix (16 words) or a texture (its ID in the first word).
enum GfxPropertyKind
{
    kGfxPropertyVector = 0,
    kGfxPropertyMatrix = 1,
    kGfxPropertyTexture = 2
};

class GfxDeviceMetal : public GfxThreadableDevice
{
public:
    // The capabilities must be filled first (InitMetalCaps).
    explicit GfxDeviceMetal(const MetalDevice& device);
    ~GfxDeviceMetal() override;

    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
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
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetWorldViewMatrix(Matrix4x4f& outMatrix) const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_View; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_DeviceProjection; }
    void SetNormalizationBackface(int mode, bool backface) override;
    void SetFFLighting(bool on, bool separateSpecular, int colorMaterial) override;
    void SetMaterial(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                     const ColorRGBAf& emissive, float shininess) override;
    void SetColor(const ColorRGBAf& color) override;
    void SetViewport(const GfxRect& rect) override { MetalSetViewport(rect); }
    void GetViewport(GfxRect& outRect) const override { outRect = MetalGetViewport(); }
    void SetScissorRect(const GfxRect& rect) override { MetalSetScissorRect(rect); }
    void DisableScissor() override { MetalDisableScissor(); }
    bool IsScissorEnabled() const override { return false; }
    void GetScissorRect(GfxRect& outRect) const override { outRect = MetalGetScissorRect(); }

    TextureCombinersHandle CreateTextureCombiners(int count, const ShaderCombinerStage* stages,
                                                  const Surfex::PropertySheet* props, bool hasVertexColorOrLighting,
                                                  bool usesAddSpecular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    void SetTextureCombiners(TextureCombinersHandle textureCombiners, const Surfex::PropertySheet* props) override;
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, int dim,
                    float bias) override;
    void SetTextureParams(TextureID texture, int texDim, int filter, int wrap, int anisoLevel, bool hasMipMap,
                          int colorSpace) override;
    void SetTextureTransform(int unit, int dim, int texGen, bool identity, const Matrix4x4f& matrix) override;
    void SetTextureName(TextureID texture, const char* name) override;
    bool IsShaderActive(ShaderType type) const override;
    void DestroySubProgram(Surfex::SubProgram* subprogram) override;
    void DestroySubPrograms(Surfex::SubProgram* const* subprograms, size_t count) override;
    void SetConstantBufferInfo(int, int) override {}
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

    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth,
                                                 int dim, int colorFormat, uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, int dim,
                                                 int depthFormat, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                          int mipLevel, int face) override;
    void ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle) override;
    void DiscardContents(RenderSurfaceHandle& rs) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle) override {}
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    void SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) override {}
    int GetCurrentTargetWidth() const override;
    int GetCurrentTargetHeight() const override;

    NativeTextureHandle ResolveNativeTexturePointer(intptr_t nativeTex) override;
    void RegisterNativeTexture(TextureID texture, NativeTextureHandle nativeTex) override;
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* srcData, int srcSize, int width, int height,
                         int format, int mipCount, uint32_t uploadFlags, int skipMipLevels, int usageMode,
                         int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize, int mipLevel, int x, int y,
                                int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* srcData, int srcSize, int faceDataSize, int size,
                           int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* srcData, int srcSize, int width, int height, int depth,
                         int format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;

    bool IsReadyToBeginFrame() override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentToScreen() override;
    bool IsValidState() override { return true; }
    void FinishRendering() override {}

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
    void ResetDynamicResources() override {}
    void* GetNativeGfxDevice() override;
    void* GetNativeTexturePointer(TextureID id) override;
    bool SetDisplayTarget(int) override { return false; }
    int GetStereoTarget() const override { return 0; }

    void OnDeviceCreated(bool) override {}
    bool IsCombineModeSupported(unsigned) override { return true; }
    void SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners, const BuiltinTextureBinding* textures,
                                       const Vector4f* texColors) override;
    void SetShadersThreadable(GpuProgram* programs[kShaderTypeCount],
                              const GpuProgramParameters* params[kShaderTypeCount],
                              const uint8_t* paramsBuffer[kShaderTypeCount]) override;
    void CreateShaderFogVariant(GpuProgram*[kShaderTypeCount], int) override {}
    void RegisterNativeTextureThreadable(TextureID texture, NativeTextureHandle nativeTex) override;
    // Takes the Metal texture away from the ID (the Metal-only counterpart of RegisterNativeTexture).
    void UnregisterNativeTexture(TextureID texture);

    // State caches.

    // Null (cached too, reported once) when the pipeline cannot be made.
    MetalRenderPipelineState GetPipelineState(const MetalPipelineKey& key);
    MetalDepthStencilState GetDepthStencilState(const MetalDepthStencilKey& key);
    MetalSamplerState GetSamplerState(const MetalSamplerKey& key);
    const MetalVertexDescriptorEntry& GetVertexDescriptorForChannels(const VertexChannelBindings& bindings,
                                                                     const ChannelInfo* channels, uint32_t strides);
    const MetalVertexDescriptorEntry& GetVertexDescriptorForDefaultChannels(const VertexChannelBindings& bindings,
                                                                            uint32_t channelMask);
    // programInputs: the targets the generated fixed-function program reads (GetFixedFunctionInputs), which
    // then number the attributes; 0 for a shader's program.
    const MetalVertexDescriptorEntry& GetImmediateVertexDescriptor(int texCoordCount, uint32_t sourceMask,
                                                                   uint32_t programInputs = 0);
    // The input targets of the fixed-function program the next draw with these bindings uses; 0 while a
    // shader's program pair is set.
    uint32_t GetFixedFunctionInputs(const VertexChannelBindings& bindings) const;
    // The pipeline key of the current state for the given programs and vertex descriptor.
    MetalPipelineKey BuildPipelineKey(const GpuProgram* vertex, const GpuProgram* fragment,
                                      const MetalVertexDescriptorEntry* descriptor) const;
    // Applies the dirty depth-stencil and raster state and binds the fog record to the open encoder (what a
    // draw does after its pipeline is set); the fog record only for a fog mode of 1 or more.
    void ApplyEncoderState() { ApplyEncoderState(m_FogMode); }
    void ApplyEncoderState(int fogMode);

    // Draw preparation. False when the draw must be skipped (no vertex descriptor, a program or pipeline
    // that could not be made, a constant layout that does not fit).
    bool PrepareDraw(const MetalVertexDescriptorEntry* entry, const VertexChannelBindings& bindings);
    // Vertex buffer index stream + 1, sent only when buffer or offset changed.
    void SetVertexStream(const MetalBuffer& buffer, uint64_t offset, int stream);
    // The constant (1, 1, 1, 1) colour at vertex buffer index 5.
    void BindDefaultColorStream();
    void BuildFixedFunctionKey(FixedFunctionStateKey& key, const VertexChannelBindings& bindings) const;
    void ApplyQueuedProperties(GpuProgram* program, const GpuProgramParameters* params, int stage);
    // The current block's constants of a stage and the bytes reserved for them (null, 0 when none).
    uint8_t* GetStageConstants(int stage, int32_t& outBytes);
    MetalConstantBufferRing& GetConstantRing() { return m_ConstantRing; }
    const VertexChannelBindings& GetChannelBindings() const { return m_Bindings; }
    // Draws skipped because a generated program did not compile.
    int GetSkippedFixedFunctionDraws() const { return m_SkippedFixedFunctionDraws; }

    // Texture binding: false when the ID is not registered.
    bool BindMetalTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture);

    // For the frame code, the shell's entry points and tests.
    // A new index starts the frame's rings (constants, streamed vertices and indices).
    void SetFrameIndex(int frameIndex);
    int GetFrameIndex() const { return m_FrameIndex; }
    const DeviceBlendState* GetBlendState() const { return m_Blend; }
    const DeviceDepthState* GetDepthState() const { return m_Depth; }
    const DeviceStencilState* GetStencilState() const { return m_Stencil; }
    const DeviceRasterState* GetRasterStateHandle() const { return m_Raster; }
    bool IsRasterDirty() const { return m_RasterDirty; }
    bool IsDepthStencilDirty() const { return m_DepthStencilDirty; }
    int GetStencilRef() const { return m_StencilRef; }
    const TextureStageMetal& GetTextureStage(int unit) const { return m_Stages[unit]; }
    int GetTextureUnitCount() const { return m_TextureUnitCount; }
    int GetLightCount() const { return m_LightCount; }
    int GetFogMode() const { return m_FogMode; }
    const MetalBuffer& GetFogBuffer() const { return m_FogBuffer; }
    uint64_t GetFogOffset() const { return m_FogOffset; }
    const MetalBuffer& GetDefaultColorBuffer() const { return m_DefaultColorBuffer; }
    const std::vector<ImmediateVertexMetal>& GetPendingImmediateVertices() const { return m_Immediate; }
    const ImmediateVertexMetal& GetCurrentImmediateVertex() const { return m_CurrentVertex; }
    bool HasImmediateColor() const { return m_ImmediateColorSet; }
    float GetShininess() const { return m_Shininess; }
    const ColorRGBAf& GetMaterialAmbient() const { return m_MaterialAmbient; }
    const ColorRGBAf& GetMaterialSpecular() const { return m_MaterialSpecular; }
    const ColorRGBAf& GetMaterialEmission() const { return m_MaterialEmission; }
    const DeviceDepthState* GetDefaultDepthState() const { return m_DefaultDepth; }
    size_t GetPipelineCacheSize() const { return m_Pipelines.size(); }
    size_t GetDepthStencilCacheSize() const { return m_DepthStencils.size(); }
    size_t GetSamplerCacheSize() const { return m_Samplers.size(); }
    TextureID GetBoundTexture(ShaderType stage, int unit) const;
    const GpuProgram* GetActiveProgram(ShaderType stage) const { return m_Programs[stage]; }

private:
    static void OnEncoderOpened(void* user);
    void ForgetEncoderState();
    void UploadImmediateFlush();
    static void OnFrameCompleted(void* user, int frameIndex);
    bool PrepareFixedFunction(const VertexChannelBindings& bindings);
    void ReserveConstantLayout();
    void WriteBuiltins(int stage, const GpuProgramParameters& params);
    void DrawImmediate();
    void RecomputeWorldView() const;

    MetalDevice m_Device;

    template <class Key> struct BytesLess
    {
        bool operator()(const Key& a, const Key& b) const { return std::memcmp(&a, &b, sizeof(Key)) < 0; }
    };
    std::map<BlendStateDesc, DeviceBlendStateMetal, BytesLess<BlendStateDesc>> m_BlendStates;
    std::map<DepthStateDesc, DeviceDepthStateMetal, BytesLess<DepthStateDesc>> m_DepthStates;
    std::map<StencilStateDesc, DeviceStencilStateMetal, BytesLess<StencilStateDesc>> m_StencilStates;
    std::map<RasterStateDesc, DeviceRasterStateMetal, BytesLess<RasterStateDesc>> m_RasterStates;
    std::map<MetalPipelineKey, MetalRenderPipelineState, BytesLess<MetalPipelineKey>> m_Pipelines;
    std::map<MetalDepthStencilKey, MetalDepthStencilState, BytesLess<MetalDepthStencilKey>> m_DepthStencils;
    std::map<MetalSamplerKey, MetalSamplerState, BytesLess<MetalSamplerKey>> m_Samplers;
    struct ChannelLayoutLess
    {
        bool operator()(const MetalChannelLayoutKey& a, const MetalChannelLayoutKey& b) const;
    };
    struct ImmediateLayoutLess
    {
        bool operator()(const MetalImmediateLayoutKey& a, const MetalImmediateLayoutKey& b) const;
    };
    std::map<MetalChannelLayoutKey, std::unique_ptr<MetalVertexDescriptorEntry>, ChannelLayoutLess> m_ChannelLayouts;
    std::map<MetalImmediateLayoutKey, std::unique_ptr<MetalVertexDescriptorEntry>, ImmediateLayoutLess>
        m_ImmediateLayouts;

    // Current state-object handles; the depth handle is the shader system's default (write, Less) until
    // one is set.
    const DeviceBlendState* m_Blend = nullptr;
    const DeviceRasterState* m_Raster = nullptr;
    const DeviceDepthState* m_Depth = nullptr;
    const DeviceStencilState* m_Stencil = nullptr;
    const DeviceDepthState* m_DefaultDepth = nullptr;
    bool m_RasterDirty = true;
    bool m_DepthStencilDirty = true;
    int m_StencilRef = -1;

    std::array<MetalBuffer, 4> m_StreamBuffers;
    std::array<int64_t, 4> m_StreamOffsets{};
    std::array<std::array<TextureID, 32>, kShaderTypeCount> m_BoundTextures{};
    GpuProgram* m_Programs[kShaderTypeCount] = {};
    const GpuProgramParameters* m_Params[kShaderTypeCount] = {};
    MetalRenderPipelineState m_CurrentPipeline;
    // Programs of the current block layout; the layout is made again when they change.
    const GpuProgram* m_LayoutPrograms[kShaderTypeCount] = {};
    // The programs and layouts the current draw uses (the set ones, or the generated fixed-function pair).
    GpuProgram* m_DrawPrograms[kShaderTypeCount] = {};
    const GpuProgramParameters* m_DrawParams[kShaderTypeCount] = {};
    int32_t m_StageConstantBytes[kShaderTypeCount] = {};
    bool m_LayoutValid = false;
    bool m_FixedFunctionProgramsSet = false;
    int m_SkippedFixedFunctionDraws = 0;
    MetalConstantBufferRing m_ConstantRing;
    std::unique_ptr<DynamicVBO> m_DynamicVBO;

    std::vector<ImmediateVertexMetal> m_Immediate;
    ImmediateVertexMetal m_CurrentVertex{};
    GfxPrimitiveType m_ImmediateMode = kPrimitiveTriangles;
    bool m_ImmediateColorSet = false;
    VertexChannelBindings m_Bindings;

    MetalBuffer m_DefaultColorBuffer;
    MetalBuffer m_FogBuffer;
    uint64_t m_FogOffset = 0;
    float m_FogCache[8];
    // Frame that last wrote each 32-byte fog record: a record is written again only once its frame has
    // completed on the GPU; until then the ring moves to a fresh buffer.
    std::vector<int32_t> m_FogRecordFrames;
    int m_FogMode = 0;

    int m_FrameIndex = 0;
    int m_AnnouncedFrameIndex = -1;

    int m_NormalizationMode = -1;
    bool m_NormalizationBackface = false;
    bool m_UserBackface = false;
    bool m_Wireframe = false;

    TextureStageMetal m_Stages[8];
    int m_TextureUnitCount = 0;
    uint32_t m_TexGenNeedsPosition = 0;
    uint32_t m_TexGenNeedsNormal = 0;

    ColorRGBAf m_MaterialAmbient, m_MaterialDiffuse, m_MaterialSpecular, m_MaterialEmission;
    float m_Shininess = 0.0f;
    int m_LightTypes[8] = {};
    int m_LightCount = 0;
    int m_ColorMaterial = 0;
    bool m_Lighting = false;
    bool m_SeparateSpecular = false;

    Matrix4x4f m_World, m_View, m_Projection, m_DeviceProjection;
    mutable Matrix4x4f m_WorldView;
    mutable bool m_WorldViewDirty = true;
};

// The Metal descriptor classes, looked up by name in the shell's framework bundle when the device is made
// (the framework is loaded at run time); an error names each class the bundle lacks.
enum
{
    kMetalDescriptorClassCount = 14
};
void LoadMetalClasses();
// Null outside 0..13 or when the class was not found.
const MetalClass& GetMetalDescriptorClass(int index);

// Fills the capability record for Metal ("Initializing Metal device caps").
void InitMetalCaps(const MetalDevice& device);
// The Metal back end for the shell's Metal device; null (nothing made) without one.
GfxDevice* CreateGfxDeviceMetal();
// The real device when it is the Metal device, else null.
GfxDeviceMetal* GetRealGfxDeviceMetal();
