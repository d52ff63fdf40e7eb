#pragma once

// The graphics device: the one interface through which render loops, cameras, meshes, textures,
// shaders, the UI, plug-in events and the shell draw. The back ends (OpenGL ES 2.0 and 3.0, Metal) and
// the threaded client implement it; the null device draws nothing (headless runs and tests).
//
// The operations are declared in one fixed order, which every implementing class keeps (the threaded
// command stream and the recorders of the tests list them in the same order). Operations without a body
// here are required of every concrete device. Nothing throws: failures come back as null handles or
// false, with an error in the log. Main thread only (or the worker thread of a threaded device).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VBO.h"

struct IndexBufferData;
struct VertexBufferData;
struct SpriteVertex;
struct GfxBatchingState;
class JobScheduler;
class Matrix4x4f;

// One sprite of a dynamic batch, as DynamicBatchSprite takes it.
struct DynamicBatchSpriteItem
{
    const Matrix4x4f* matrix; // null: the identity
    const SpriteVertex* vertices;
    const uint16_t* indices;
    uint32_t vertexCount;
    uint32_t indexCount;
    ColorRGBAf color;
};

// A 16-byte property record of a per-object property block (name ID, type, count, offset of its value
// words) and the block as the device receives it.
struct GfxPropertyRecord
{
    int32_t nameID;
    int32_t type;
    int32_t count;
    int32_t valueOffset;
};
static_assert(sizeof(GfxPropertyRecord) == 16, "property records are copied whole");

struct GfxPropertyBlockView
{
    const GfxPropertyRecord* records = nullptr;
    size_t recordCount = 0;
    const uint32_t* values = nullptr;
    size_t valueCount = 0;
};

// Per shader type: the shader system's sub-program, the device program and its parameter layout, with
// the layout of each fog mode (entries 0..3) where the program keeps one per mode.
struct GfxShaderSet
{
    static constexpr int kFogModeCount = 4;

    Surfex::SubProgram* subPrograms[kShaderTypeCount] = {};
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* params[kShaderTypeCount] = {};
    const GpuProgramParameters* fogParams[kShaderTypeCount][kFogModeCount] = {};

    // The layout a draw under fog mode uses: that mode's record, else the one layout.
    const GpuProgramParameters* ParamsFor(int type, int fogMode) const
    {
        const GpuProgramParameters* own =
            fogMode >= 0 && fogMode < kFogModeCount ? fogParams[type][fogMode] : nullptr;
        return own != nullptr ? own : params[type];
    }
};

// The tile size CreateTiledTexture reports.
struct GfxTileSize
{
    int32_t width;
    int32_t height;
};

using ComputeProgramHandle = void*;
using ComputeBufferHandle = void*;

class GfxDevice
{
public:
    GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // Lifetime and state objects.

    // Unlinks (never destroys) the VBOs still listed and frees the base state.
    virtual ~GfxDevice();
    // Forget every cached API state, so that the next setter of each kind reaches the API.
    virtual void InvalidateState() = 0;
    // Around code outside the device (a native plug-in callback) that issues graphics-API calls.
    virtual void BeginExternalRendering();
    virtual void EndExternalRendering();
    virtual void SetDeviceMode(int mode);
    // clearFlags: GfxClearFlags.
    virtual void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) = 0;
    // Render upside down (into a texture whose origin differs from the screen's).
    virtual void SetInvertProjectionMatrix(bool enable);
    // Equal descriptions give the same device-owned object.
    virtual DeviceBlendState* CreateBlendState(const BlendStateDesc& state) = 0;
    virtual DeviceDepthState* CreateDepthState(const DepthStateDesc& state) = 0;
    virtual DeviceStencilState* CreateStencilState(const StencilStateDesc& state) = 0;
    virtual DeviceRasterState* CreateRasterState(const RasterStateDesc& state) = 0;
    // Recording form: the alpha reference is resolved from the sheet when the recording is replayed.
    virtual void RecordSetBlendState(const DeviceBlendState* state, const Surfex::FloatValue& alphaRef,
                                     const Surfex::PropertySheet* props);
    virtual void SetBlendState(const DeviceBlendState* state, float alphaRef) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetUserBackfaceMode(bool enable) = 0;
    virtual void SetWireframe(bool wire) = 0;
    virtual bool GetWireframe() const = 0;

    // Transforms and fixed-function state. Matrices are column-major.

    // transformType: the transform type bits (0-1 normalization, 2 odd negative scale); SetWorldMatrix, then
    // SetNormalizationBackface(type & 3, bit 2).
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetViewMatrix(const Matrix4x4f& matrix) = 0;
    // OpenGL clip-space convention, as the caller computed it.
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    virtual void GetWorldViewMatrix(Matrix4x4f& outMatrix) const = 0;
    virtual const Matrix4x4f& GetWorldMatrix() const = 0;
    virtual const Matrix4x4f& GetViewMatrix() const = 0;
    virtual const Matrix4x4f& GetProjectionMatrix() const = 0;
    // Adjusted to the API's clip-space and texture conventions.
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const = 0;
    // The scale vector becomes (0, 0, 0, invScale).
    virtual void SetInverseScale(float invScale);
    virtual void SetNormalizationBackface(int mode, bool backface) = 0;
    virtual void SetFFLighting(bool on, bool separateSpecular, int colorMaterial) = 0;
    virtual void RecordSetMaterial(const Surfex::VectorValue& ambient, const Surfex::VectorValue& diffuse,
                                   const Surfex::VectorValue& specular, const Surfex::VectorValue& emissive,
                                   const Surfex::FloatValue& shininess, const Surfex::PropertySheet* props);
    // shininess 0..1.
    virtual void SetMaterial(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                             const ColorRGBAf& emissive, float shininess) = 0;
    virtual void RecordSetColor(const Surfex::VectorValue& color, const Surfex::PropertySheet* props);
    virtual void SetColor(const ColorRGBAf& color) = 0;
    virtual void SetViewport(const GfxRect& rect) = 0;
    virtual void GetViewport(GfxRect& outRect) const = 0;
    virtual void SetScissorRect(const GfxRect& rect) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual void GetScissorRect(GfxRect& outRect) const = 0;

    // Textures, programs and properties.

    // Null when the count exceeds the texture units or a stage cannot be expressed.
    virtual TextureCombinersHandle CreateTextureCombiners(int count, const ShaderCombinerStage* stages,
                                                          const Surfex::PropertySheet* props,
                                                          bool hasVertexColorOrLighting,
                                                          bool usesAddSpecular) = 0;
    // Destroys the set and nulls the handle.
    virtual void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) = 0;
    virtual void SetTextureCombiners(TextureCombinersHandle textureCombiners,
                                     const Surfex::PropertySheet* props) = 0;
    virtual void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, int dim,
                            float bias) = 0;
    virtual void SetTextureParams(TextureID texture, int texDim, int filter, int wrap, int anisoLevel,
                                  bool hasMipMap, int colorSpace) = 0;
    virtual void SetTextureTransform(int unit, int dim, int texGen, bool identity,
                                     const Matrix4x4f& matrix) = 0;
    virtual void SetTextureName(TextureID texture, const char* name) = 0;
    // Copies the block's records and value words for the following draws.
    virtual void SetMaterialProperties(const GfxPropertyBlockView& block);
    // The program kind is chosen from the text's prefix. The text is counted: its bytes need not be followed by
    // a NUL (it is read up to its first NUL, if it holds one).
    virtual GpuProgram* CreateGpuProgram(std::string_view source, GpuProgramCreateOutput& output);
    virtual void SetShadersMainThread(const GfxShaderSet& shaders, const Surfex::PropertySheet* props) = 0;
    virtual bool IsShaderActive(ShaderType type) const = 0;
    // Every back end frees the variant through GfxDevice::DestroySubProgram (the shader system's services)
    // on its own thread; the threaded client defers it to its worker.
    virtual void DestroySubProgram(Surfex::SubProgram* subprogram) = 0;
    // The variants of one program at once, in order (null entries are ignored). By default each goes through
    // DestroySubProgram, so that a back end which overrides only that one still sees every variant.
    virtual void DestroySubPrograms(Surfex::SubProgram* const* subprograms, size_t count);
    // Null is ignored.
    virtual void DestroyGpuProgram(const GpuProgram* program);
    virtual void SetConstantBufferInfo(int id, int size);
    virtual void DisableLights(int startLight) = 0;
    virtual void SetLight(int light, const GfxVertexLight& data) = 0;
    virtual void SetAmbient(const ColorRGBAf& ambient) = 0;
    virtual void RecordEnableFog(int fogMode, const Surfex::VectorValue& color,
                                 const Surfex::FloatValue& start, const Surfex::FloatValue& end,
                                 const Surfex::FloatValue& density, const Surfex::PropertySheet* props);
    virtual void EnableFog(const GfxFogParams& fog) = 0;
    virtual void DisableFog() = 0;

    // Geometry, skinning and batching.

    // Registered in the device's list.
    virtual VBO* CreateVBO() = 0;
    virtual void DeleteVBO(VBO* vbo) = 0;
    virtual DynamicVBO& GetDynamicVBO() = 0;
    virtual void BeginSkinning(int maxSkinCount);
    virtual bool SkinMesh(const SkinMeshInfo& skin, VBO* vbo);
    virtual void EndSkinning();
    virtual void BeginStaticBatching(const VertexChannelBindings& channels, GfxPrimitiveType topology);
    virtual void StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                                 uint32_t firstIndexByte, uint32_t indexCount);
    virtual void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType, int channels);
    virtual void BeginDynamicBatching(const VertexChannelBindings& channels, uint32_t channelsInVBO,
                                      size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology);
    virtual void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices,
                                  uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                                  uint32_t firstIndexByte, uint32_t indexCount);
    virtual void EndDynamicBatching(int transformType);
    virtual void DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices,
                                    uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                    const ColorRGBAf& color);
    // A run of sprites, each added as DynamicBatchSprite adds it (the same checks and messages, in item
    // order), in one call. Devices that replace DynamicBatchSprite replace this with calls of it.
    virtual void DynamicBatchSprites(const DynamicBatchSpriteItem* items, size_t count);
    // The scheduler CPU skinning runs its jobs on; null (the default) uses the engine's.
    void SetSkinningJobScheduler(JobScheduler* scheduler) { m_SkinningScheduler = scheduler; }
    // 16-bit indices the static batch's index buffer holds: a static batch adds no more.
    static uint32_t GetStaticBatchIndexCapacity() { return 49152; }
    // Work batched elsewhere: one batch of that many triangles, vertices and saved calls.
    virtual void AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls);
    // Null where skinning on the GPU is not supported.
    virtual GPUSkinningInfo* CreateGPUSkinningInfo() = 0;
    virtual void DeleteGPUSkinningInfo(GPUSkinningInfo* info) = 0;
    // The back end may queue skins and run them all when lastThisFrame is set.
    virtual void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) = 0;
    virtual void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData, const void* skinData,
                                      bool dirty) = 0;
    virtual void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) = 0;

    // Render surfaces.

    virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height,
                                                         int samples, int depth, int dim, int colorFormat,
                                                         uint32_t createFlags) = 0;
    virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height,
                                                         int samples, int dim, int depthFormat,
                                                         uint32_t createFlags) = 0;
    // Destroys the surface and nulls the handle.
    virtual void DestroyRenderSurface(RenderSurfaceHandle& rs) = 0;
    virtual void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles,
                                  RenderSurfaceHandle depthHandle, int mipLevel, int face) = 0;
    // Flags are load and store hints; the base ignores them.
    virtual void SetRenderTargetsWithFlags(int count, RenderSurfaceHandle* colorHandles,
                                           RenderSurfaceHandle depthHandle, int mipLevel, int face,
                                           uint32_t flags);
    virtual void ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle) = 0;
    virtual void DiscardContents(RenderSurfaceHandle& rs) = 0;
    virtual void ResetActiveSurfacesClearedFlag();
    virtual void ResetSurfaceClearedFlag(RenderSurfaceHandle rs);
    virtual void ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle);
    virtual RenderSurfaceHandle GetActiveRenderColorSurface(int index) = 0;
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() = 0;
    virtual RenderSurfaceHandle GetBackBufferColorSurface();
    virtual RenderSurfaceHandle GetBackBufferDepthSurface();
    virtual void SetBackBufferColorSurface(RenderSurfaceHandle color);
    virtual void SetBackBufferDepthSurface(RenderSurfaceHandle depth);
    // Both sizes in 1..the capabilities' maximum render-texture size.
    virtual bool IsRenderTargetSizeSupported(int width, int height) const;
    // new flags = (old & keepFlags) | flags.
    virtual void SetSurfaceFlags(RenderSurfaceHandle surf, uint32_t flags, uint32_t keepFlags);

    // Textures by ID.

    // A new process-unique ID; the first is 1. Any thread.
    virtual TextureID CreateTextureID();
    virtual void FreeTextureID(TextureID texture);
    virtual NativeTextureHandle ResolveNativeTexturePointer(intptr_t nativeTex);
    // Makes the ID refer to an API texture made outside the device. IDs 0xFFFFFFFE and 0xFFFFFFFF are
    // refused with an error (they are the texture-name map's reserved keys).
    virtual void RegisterNativeTexture(TextureID texture, NativeTextureHandle nativeTex);
    // Levels largest first.
    virtual void UploadTexture2D(TextureID texture, int dimension, const uint8_t* srcData, int srcSize,
                                 int width, int height, int format, int mipCount, uint32_t uploadFlags,
                                 int skipMipLevels, int usageMode, int colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize, int mipLevel,
                                        int x, int y, int width, int height, int format, int colorSpace) = 0;
    // Faces +X, -X, +Y, -Y, +Z, -Z; face k starts at k * faceDataSize.
    virtual void UploadTextureCube(TextureID texture, const uint8_t* srcData, int srcSize, int faceDataSize,
                                   int size, int format, int mipCount, uint32_t uploadFlags,
                                   int colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* srcData, int srcSize, int width,
                                 int height, int depth, int format, int mipCount, uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    virtual GfxTileSize CreateTiledTexture(TextureID texture, int p0, int p1, int p2, int p3, int p4);
    virtual void UploadTextureTile(TextureID texture, int p0, int p1, int p2, const uint8_t* data,
                                   int dataSize, int p3);

    // Frames and synchronisation.

    virtual bool IsReadyToBeginFrame() = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    // Shows the finished frame; the back ends hand the frame statistics to the shell here.
    virtual void PresentToScreen() = 0;
    // rect: which part of the back buffer to show where; null for all of it. The base presents to screen.
    virtual void PresentFrame(const GfxPresentRect* rect = nullptr);
    // False while the device is lost.
    virtual bool IsValidState() = 0;
    // Tries to recover a lost device; false when it cannot yet.
    virtual bool HandleInvalidState();
    virtual void ResetDynamicResourcesHook();
    // Blocks until the API has executed everything issued.
    virtual void FinishRendering() = 0;
    virtual uint32_t InsertCPUFence();
    virtual uint32_t GetNextCPUFence();
    virtual void WaitOnCPUFence(uint32_t fence);
    virtual void AcquireThreadOwnership();
    virtual void ReleaseThreadOwnership();

    // Immediate mode.

    // shape 0 cube, 1 sphere.
    virtual void ImmediateShape(int shape, float x, float y, float z, float size);
    virtual void ImmediateVertex(float x, float y, float z) = 0;
    virtual void ImmediateNormal(float x, float y, float z) = 0;
    virtual void ImmediateColor(float r, float g, float b, float a) = 0;
    virtual void ImmediateTexCoordAll(float x, float y, float z) = 0;
    virtual void ImmediateTexCoord(int unit, float x, float y, float z) = 0;
    virtual void ImmediateBegin(GfxPrimitiveType type) = 0;
    virtual void ImmediateEnd() = 0;

    // Read-back, draw hooks and texture-coordinate generation.

    // 32-bit RGBA pixels of the active target.
    virtual bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) = 0;
    virtual bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                               int destY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                       int width, int height) = 0;
    // Applies every pending state before a draw the device issues; immediateMode from ImmediateEnd.
    virtual void BeforeDrawCall(bool immediateMode) = 0;
    virtual void AfterDrawCall();
    virtual bool IsPositionRequiredForTexGen(int texStageIndex) const = 0;
    virtual bool IsNormalRequiredForTexGen(int texStageIndex) const = 0;
    virtual bool IsPositionRequiredForTexGenAny() const = 0;
    virtual bool IsNormalRequiredForTexGenAny() const = 0;
    virtual void ReservedSyncCall(uint64_t value);

    // Statistics, queries and plug-ins.

    virtual void ResetFrameStats();
    virtual void BeginFrameStats();
    virtual void EndFrameStats();
    virtual void SaveStats();
    virtual void RestoreStats();
    virtual void SynchronizeStats();
    virtual int GetCurrentTargetWidth() const;
    virtual int GetCurrentTargetHeight() const;
    virtual void ReservedNoOp1();
    virtual void ReservedNoOp2();
    // Re-create everything the API lost (after a lost context).
    virtual void ResetDynamicResources() = 0;
    virtual int GetDefaultRTFormat() const;
    virtual int GetDefaultHDRRTFormat() const;
    virtual void* GetNativeGfxDevice();
    virtual void* GetNativeTexturePointer(TextureID id);
    // The texture-name map's entry as 32 bits; 0 when absent (or for a reserved key).
    virtual uint32_t GetNativeTextureID(TextureID id);
    // Lets the registered native plug-ins render (through the installed dispatcher).
    virtual void IssuePluginEvent(int eventID);

    // Compute and stereo: no back end here implements them; these bodies are what runs.

    virtual uint32_t CreateComputeBufferID();
    virtual void FreeComputeBufferID(uint32_t id);
    virtual void SetComputeBufferData(uint32_t bufferHandle, const void* data, size_t size);
    virtual void GetComputeBufferData(uint32_t bufferHandle, void* dest, size_t destSize);
    virtual void CopyComputeBufferCount(uint32_t srcBuffer, uint32_t dstBuffer, uint32_t dstOffset);
    virtual void SetRandomWriteTargetTexture(int index, TextureID tid);
    virtual void SetRandomWriteTargetBuffer(int index, uint32_t bufferHandle);
    virtual void ClearRandomWriteTargets();
    // One draw whose arguments the compute buffer holds at the byte offset.
    virtual void DrawProceduralIndirect(int topology, uint32_t bufferHandle, uint32_t argsOffset);
    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize);
    virtual void DestroyComputeProgram(ComputeProgramHandle& cpHandle);
    virtual void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                              ComputeBufferHandle* outHandles);
    virtual void DestroyComputeConstantBuffers(unsigned count, ComputeBufferHandle* handles);
    virtual void CreateComputeBuffer(uint32_t id, size_t count, size_t stride, uint32_t flags);
    virtual void DestroyComputeBuffer(uint32_t handle);
    // data holds the buffers' blocks one after the other (sizes[0] bytes for buffer 0, then buffer 1's);
    // buffer i is bound at index i.
    virtual void UpdateComputeConstantBuffers(unsigned count, ComputeBufferHandle* handles, uint32_t bindMask,
                                              const uint32_t* sizes, const uint8_t* data);
    virtual void UpdateComputeResources(const ComputeResourceBindings& resources);
    virtual void DispatchComputeProgram(ComputeProgramHandle cpHandle, unsigned threadsX, unsigned threadsY,
                                        unsigned threadsZ);
    virtual void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount);
    virtual void DrawNullGeometryIndirect(GfxPrimitiveType topology, uint32_t bufferHandle,
                                          uint32_t bufferOffset);
    virtual void SetStereoTarget(int eye);
    virtual int GetStereoTarget() const;
    virtual bool SetDisplayTarget(int displayIndex);

    // Not virtual: the base state the back ends and the engine share.

    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    // Set by BeginFrame, cleared by EndFrame.
    bool IsInsideFrame() const { return m_InsideFrame; }
    bool IsRecording() const { return m_IsRecording; }
    bool IsThreadable() const { return m_IsThreadable; }
    int GetRenderer() const { return m_Renderer; }
    int GetDeviceMode() const { return m_DeviceMode; }
    bool UsesOpenGLTextureCoords() const { return m_UsesOpenGLTextureCoords; }
    bool UsesHalfTexelOffset() const { return m_UsesHalfTexelOffset; }
    // 0 no depth, 1 16-bit, 2 24-bit.
    int GetBackBufferDepthFormat() const { return m_BackBufferDepthFormat; }
    // Whether the threaded client keeps the cleared / drawn state of its surfaces (off by default, so the
    // states stay as they are).
    bool IsSurfaceTracking() const { return m_SurfaceTracking; }
    void SetSurfaceTracking(bool tracking) { m_SurfaceTracking = tracking; }

    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    const GfxDeviceStats& GetSavedStats() const { return m_SavedStats; }
    const BuiltinShaderParamIndices& GetBuiltinParamIndices(ShaderType type) const
    {
        return *m_BuiltinParamIndices[type];
    }
    // The copy of the last SetMaterialProperties block.
    const DynamicArray<GfxPropertyRecord>& GetMaterialPropertyRecords() const { return m_PropertyRecords; }
    const DynamicArray<uint32_t>& GetMaterialPropertyValues() const { return m_PropertyValues; }

    // The render textures bound as colour targets (null = back buffer); written by the texture system.
    enum
    {
        kMaxActiveRenderTextures = 4
    };
    void SetActiveRenderTextures(void* const* textures, size_t count);
    // Null outside 0..kMaxActiveRenderTextures-1.
    void* GetActiveRenderTexture(int index) const
    {
        return index >= 0 && index < kMaxActiveRenderTextures ? m_ActiveRenderTextures[index] : nullptr;
    }
    size_t GetActiveRenderTextureCount() const { return m_ActiveRenderTextureCount; }

    // Links at the front of this device's list (first out of any list it is in; already in this list at
    // that place: nothing).
    void RegisterVBO(VBO* vbo);
    // Unlinks and clears the links.
    void UnregisterVBO(VBO* vbo);
    // Every listed VBO's MarkBuffersLost (the OpenGL ES 2.0 lost-context path).
    void ForEachVBOReset();
    // Every listed VBO's Recreate, then the dynamic VBO's (the OpenGL ES 3.0 lost-context path).
    void ForEachVBOUnload();
    size_t GetVBOCount() const;

    // Light i's built-in colour, position, spot direction and attenuation from a light record, in the
    // view space of the current view matrix (built-in matrix 0).
    void SetupLightBuiltins(int light, const GfxVertexLight& data);

protected:
    // Frees variants through the shader system's services in one call, as DestroySubProgram does one: for the
    // back ends whose DestroySubProgram does nothing else.
    static void FreeSubPrograms(Surfex::SubProgram* const* subprograms, size_t count);
    // The common initialisation every back end runs in its constructor (and again after its own set-up):
    // statistics cleared, flags off, the built-in index pointers at the empty record, an empty VBO list,
    // the texture-name map set up.
    void OnCreate();
    // Back ends mark themselves.
    void SetRendererKind(int kind) { m_Renderer = kind; }
    void SetThreadable(bool threadable) { m_IsThreadable = threadable; }
    void SetRecording(bool recording) { m_IsRecording = recording; }

    BuiltinShaderParamValues m_BuiltinParamValues;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame = false;
    bool m_IsRecording = false;
    bool m_IsThreadable = false;
    void* m_ActiveRenderTextures[kMaxActiveRenderTextures] = {};
    size_t m_ActiveRenderTextureCount = 0;
    const BuiltinShaderParamIndices* m_BuiltinParamIndices[kShaderTypeCount] = {};
    BuiltinShaderParamIndices m_EmptyBuiltinParamIndices;
    DynamicArray<GfxPropertyRecord> m_PropertyRecords;
    DynamicArray<uint32_t> m_PropertyValues;
    bool m_InvertProjectionMatrix = false;
    int m_Renderer = kGfxRendererNull;
    bool m_UsesOpenGLTextureCoords = false;
    bool m_UsesHalfTexelOffset = false;
    int m_DeviceMode = 0;
    int m_BackBufferDepthFormat = 0;
    bool m_SurfaceTracking = false;
    RenderSurfaceHandle m_BackBufferColor = nullptr;
    RenderSurfaceHandle m_BackBufferDepth = nullptr;
    // Head of the circular list of live VBOs; a bare link, never a VBO.
    VBOListElement* m_VBOList = nullptr;

private:
    void InitVBOList();
    void ReleaseVBOList();

    // Static and dynamic batching state, made on the first batch; the static index buffer stays until
    // the device is destroyed.
    GfxBatchingState* m_Batching = nullptr;
    JobScheduler* m_SkinningScheduler = nullptr;
    GfxBatchingState& GetBatching();
    static void ReleaseBatchingState(GfxBatchingState* state);
};

// A real back end that the worker thread of a threaded device can drive.
class GfxThreadableDevice : public GfxDevice
{
public:
    // Logs "Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead" and binds
    // nothing.
    void SetShadersMainThread(const GfxShaderSet& shaders, const Surfex::PropertySheet* props) override;

    // Once after creation, on the thread that will use the device.
    virtual void OnDeviceCreated(bool callingFromRenderThread) = 0;
    virtual bool IsCombineModeSupported(unsigned combiner) = 0;
    // SetTextureCombiners with the property lookups already done by the caller's thread.
    virtual void SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners,
                                               const BuiltinTextureBinding* textures,
                                               const Vector4f* texColors) = 0;
    // SetShadersMainThread with the parameter values already resolved into one buffer per type.
    virtual void SetShadersThreadable(GpuProgram* programs[kShaderTypeCount],
                                      const GpuProgramParameters* params[kShaderTypeCount],
                                      const uint8_t* paramsBuffer[kShaderTypeCount]) = 0;
    virtual void CreateShaderFogVariant(GpuProgram* programs[kShaderTypeCount], int fogMode) = 0;
    // The part of RegisterNativeTexture that must run on the device's thread.
    virtual void RegisterNativeTextureThreadable(TextureID texture, NativeTextureHandle nativeTex) = 0;
};

// Turns an OpenGL-convention projection into the device's: nothing when the device uses OpenGL clip
// space; otherwise row 1 negated when invertY, then every column's z becomes 0.5 z + 0.5 w.
void AdjustProjectionForDevice(Matrix4x4f& matrix, bool usesOpenGLClipSpace, bool invertY);

// A colour as the batches' vertices carry it: R, G, B, A bytes from low to high, each rounded from
// [0, 1] (NaN and below 0 give 0).
uint32_t PackBatchColor(const ColorRGBAf& color);

// Why this machine's GPU cannot run the engine's graphics; empty when it can. Every GPU the back ends
// here start on is supported: always empty. Callable before any device exists.
EngineString GetGPUUnsupportedReason();

// The device the main thread talks to (a real back end, or the threaded client). Only valid while
// IsGfxDevicePresent is true.
GfxDevice& GetGfxDevice();
bool IsGfxDevicePresent();
// Null uninstalls. Not owned.
void SetGfxDevice(GfxDevice* device);
// The real back end when a threaded client sits in front of it, else the main device. Only valid while
// IsGfxDevicePresent is true.
GfxDevice& GetRealGfxDevice();
// Records the calling thread as the one that may issue graphics-API calls.
void SetRealGfxDevice(GfxDevice* device);
// Whether device is the one SetRealGfxDevice installed.
bool IsInstalledRealGfxDevice(const GfxDevice* device);
void SetRealGfxDeviceThreadOwnership();
// Destroys the real device behind a threaded client (it was made with the GfxThread label); nothing
// when there is none.
void DestroyRealGfxDevice();
// 0 no threaded client, 1 client with a worker thread, 2 client without one.
void SetGfxThreadingMode(int mode);
int GetGfxThreadingMode();
