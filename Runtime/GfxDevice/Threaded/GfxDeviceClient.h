#pragma once

// The threaded device client: the GfxDevice the main thread talks to when a real back end sits behind
// it. Each operation either passes straight through to the real device (not serializing) or is written
// as a command into the current ring in the format of GfxCommandStream.h (serializing). The state the
// engine reads back (matrices, viewport, scissor, fog, lights, wireframe, sRGB write, active surfaces,
// texture-generation needs, statistics) is mirrored here, so queries never reach the real device.
//
// Threaded, a worker (GfxDeviceWorker) owns the real device on its own thread and replays the main ring;
// the operations that must wait for it (FinishRendering, the context hand-over, the read-backs, GPU
// programs, destruction) wait on its reply semaphore. Without a worker thread (flag 16, or a thread that
// could not start) the client passes every call through and the worker only replays display lists.
// Main thread only.

#include <cstdint>

#include "Runtime/Foundation/GfxSupport/CommandRingBuffer.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxClientRecords.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"

class GfxDeviceWorker;
class ThreadedDynamicVBO;

// Creates a device. flags: GfxCreateGfxDeviceFlags (1 threaded, 2 handed on to the back end, 4 the real
// back end itself and no client, 8 remote, 16 no worker thread). ringSize 0 means 8 MiB; callerMemory
// (threaded only) holds the main ring. Null when the back end could not be made.
GfxDevice* CreateGfxDevice(int rendererKind, uint32_t flags, uint32_t ringSize, void* callerMemory);

class GfxDeviceClient : public GfxDevice
{
public:
    static const uint32_t kDefaultRingSize = 0x800000;

    // Waits for the reply to `code` in place of the worker (a test reader that drains the ring).
    using ReplyWaiter = void (*)(void* userData, GfxDeviceClient& client, int32_t code);
    // While installed, clients created threaded without a worker thread (flag 16) serialize into their ring
    // for this reader instead of passing calls through. For tests of the stream; null removes it.
    static void SetExternalReaderForTests(ReplyWaiter waiter, void* userData);

    GfxDeviceClient(bool threaded, bool remote, uint32_t ringSize, void* callerMemory);
    // Whether the client was asked to serve a reader on the other side of a connection (refused today).
    bool IsRemote() const { return m_Remote; }
    ~GfxDeviceClient() override;

    // The back end calls pass to (null in remote mode); the client then owns it.
    void SetRealDevice(GfxDevice* realDevice);
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    // The worker that owns the real device (null in remote mode).
    GfxDeviceWorker* GetWorker() const { return m_Worker; }
    // Makes the real device through the worker (a thread when startThread); null when it could not be made.
    // A thread that could not start leaves the client passing calls through.
    GfxDevice* CreateRealDeviceThroughWorker(int rendererKind, bool startThread, bool deviceFlag);
    bool IsThreaded() const { return m_Threaded; }
    bool IsSerializing() const { return m_Serializing; }
    // The ring commands are written into now (null when it could not be set up): the main ring, or the
    // recording ring while a display list is recorded.
    CommandRingBuffer* GetCurrentQueue() const { return m_CurrentQueue; }
    // The context of the main ring, or of the recording while one is made.
    DisplayListContext& GetCurrentContext() { return *m_CurrentContext; }

    // Display lists: between BeginRecording and EndRecording every call is written into the recording
    // ring (and executed once, when EndRecording calls the new list). Recordings do not nest: a second
    // BeginRecording is refused. EndRecording outputs the list (the caller's reference), or null and false
    // when a command that cannot be replayed was recorded.
    bool BeginRecording();
    bool EndRecording(GfxDisplayList** outList);
    void RecordSetBlendState(const DeviceBlendState* state, const Surfex::FloatValue& alphaRef,
                             const Surfex::PropertySheet* props) override;
    void RecordSetMaterial(const Surfex::VectorValue& ambient, const Surfex::VectorValue& diffuse,
                           const Surfex::VectorValue& specular, const Surfex::VectorValue& emissive,
                           const Surfex::FloatValue& shininess, const Surfex::PropertySheet* props) override;
    void RecordSetColor(const Surfex::VectorValue& color, const Surfex::PropertySheet* props) override;
    void RecordEnableFog(int fogMode, const Surfex::VectorValue& color, const Surfex::FloatValue& start,
                         const Surfex::FloatValue& end, const Surfex::FloatValue& density,
                         const Surfex::PropertySheet* props) override;
    bool HasRing() const { return m_RingReady; }
    void SetReplyWaiter(ReplyWaiter waiter, void* userData)
    {
        m_ReplyWaiter = waiter;
        m_ReplyUserData = userData;
    }
    uint32_t GetMatrixDirty() const { return m_MatrixDirty; }
    const GfxFogParams& GetFogMirror() const { return m_Fog; }
    int GetPresentCounter() const { return m_PresentCounter; }
    bool IsPresentPending() const { return m_PresentPending; }
    const ClientDeviceStateRecords& GetStateRecords() const { return m_StateRecords; }

    // Writes a data block after an upload command: bulk when longer than half the ring and not recording,
    // else inline.
    bool WriteBufferData(const void* data, uint32_t length);
    // Fog unknown (mode and parameters -1), as after InvalidateState.
    void ClearFogMirror();
    // After a display list ended with DisableFog: fog mode 0.
    void DisableFogMirror() { m_Fog.mode = 0; }
    void SetFogMirror(const GfxFogParams& fog);
    // Makes the fog variant of a program set: on the worker (the main ring, waiting for it) when threaded,
    // else on the real device.
    void CreateProgramVariant(GpuProgram* programs[kShaderTypeCount], int fogMode);
    // The six shader-stage flags a display list left active.
    void SetShaderActiveMirror(const bool active[kShaderTypeCount]);

    void InvalidateState() override;
    void BeginExternalRendering() override {}
    void EndExternalRendering() override {}
    void SetDeviceMode(int mode) override;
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
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetWorldViewMatrix(Matrix4x4f& outMatrix) const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_WorldMatrix; }
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override { return m_ProjectionMatrix; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override;
    // The view-projection mirror (device projection x view).
    const Matrix4x4f& GetViewProjectionMatrix() const { return m_ViewProjection; }
    void SetInverseScale(float invScale) override;
    void SetNormalizationBackface(int mode, bool backface) override;
    void SetFFLighting(bool on, bool separateSpecular, int colorMaterial) override;
    void SetMaterial(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                     const ColorRGBAf& emissive, float shininess) override;
    void SetColor(const ColorRGBAf& color) override;
    void SetViewport(const GfxRect& rect) override;
    void GetViewport(GfxRect& outRect) const override { outRect = m_Viewport; }
    void SetScissorRect(const GfxRect& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled == 1; }
    void GetScissorRect(GfxRect& outRect) const override { outRect = m_ScissorRect; }
    TextureCombinersHandle CreateTextureCombiners(int count, const ShaderCombinerStage* stages,
                                                  const Surfex::PropertySheet* props,
                                                  bool hasVertexColorOrLighting,
                                                  bool usesAddSpecular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    void SetTextureCombiners(TextureCombinersHandle textureCombiners,
                             const Surfex::PropertySheet* props) override;
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, int dim,
                    float bias) override;
    void SetTextureParams(TextureID texture, int texDim, int filter, int wrap, int anisoLevel, bool hasMipMap,
                          int colorSpace) override;
    void SetTextureTransform(int unit, int dim, int texGen, bool identity, const Matrix4x4f& matrix) override;
    void SetTextureName(TextureID texture, const char* name) override;
    GpuProgram* CreateGpuProgram(std::string_view source, GpuProgramCreateOutput& output) override;
    void SetShadersMainThread(const GfxShaderSet& shaders, const Surfex::PropertySheet* props) override;
    bool IsShaderActive(ShaderType type) const override;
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
    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override;
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData, const void* skinData,
                              bool dirty) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) override;
    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples,
                                                 int depth, int dim, int colorFormat,
                                                 uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples,
                                                 int dim, int depthFormat, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                          int mipLevel, int face) override;
    void SetRenderTargetsWithFlags(int count, RenderSurfaceHandle* colorHandles,
                                   RenderSurfaceHandle depthHandle, int mipLevel, int face,
                                   uint32_t flags) override;
    void ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle) override;
    void DiscardContents(RenderSurfaceHandle& rs) override;
    void ResetActiveSurfacesClearedFlag() override;
    void ResetSurfaceClearedFlag(RenderSurfaceHandle rs) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return m_ActiveDepthSurface; }
    bool IsRenderTargetSizeSupported(int width, int height) const override;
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
    bool IsReadyToBeginFrame() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentToScreen() override { Present(nullptr, true); }
    void PresentFrame(const GfxPresentRect* rect = nullptr) override { Present(rect, false); }
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void ResetDynamicResourcesHook() override;
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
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
    bool IsPositionRequiredForTexGen(int texStageIndex) const override;
    bool IsNormalRequiredForTexGen(int texStageIndex) const override;
    bool IsPositionRequiredForTexGenAny() const override;
    bool IsNormalRequiredForTexGenAny() const override;
    void ReservedSyncCall(uint64_t value) override;
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveStats() override;
    void RestoreStats() override;
    void SynchronizeStats() override;
    void ResetDynamicResources() override {}
    void IssuePluginEvent(int eventID) override;

    // Operations with base bodies that the client forwards or records.
    void SetMaterialProperties(const GfxPropertyBlockView& block) override;
    void SetConstantBufferInfo(int id, int size) override;
    void BeginSkinning(int maxSkinCount) override;
    bool SkinMesh(const SkinMeshInfo& skin, VBO* vbo) override;
    void EndSkinning() override;
    void BeginStaticBatching(const VertexChannelBindings& channels, GfxPrimitiveType topology) override;
    void StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                         uint32_t firstIndexByte, uint32_t indexCount) override;
    void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType, int channels) override;
    void BeginDynamicBatching(const VertexChannelBindings& channels, uint32_t channelsInVBO,
                              size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology) override;
    void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                          uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte,
                          uint32_t indexCount) override;
    void EndDynamicBatching(int transformType) override;
    void DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices, uint32_t vertexCount,
                            const uint16_t* indices, uint32_t indexCount, const ColorRGBAf& color) override;
    void DynamicBatchSprites(const DynamicBatchSpriteItem* items, size_t count) override;
    void AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle) override;
    void SetSurfaceFlags(RenderSurfaceHandle surf, uint32_t flags, uint32_t keepFlags) override;
    NativeTextureHandle ResolveNativeTexturePointer(intptr_t nativeTex) override;
    void RegisterNativeTexture(TextureID texture, NativeTextureHandle nativeTex) override;
    GfxTileSize CreateTiledTexture(TextureID texture, int p0, int p1, int p2, int p3, int p4) override;
    void UploadTextureTile(TextureID texture, int p0, int p1, int p2, const uint8_t* data, int dataSize,
                           int p3) override;
    int GetDefaultRTFormat() const override;
    int GetDefaultHDRRTFormat() const override;
    void* GetNativeGfxDevice() override;
    void* GetNativeTexturePointer(TextureID id) override;
    uint32_t GetNativeTextureID(TextureID id) override;
    void SetStereoTarget(int eye) override;
    // Compute: programs and constant buffers are the client's cells (ClientComputeProgramCell,
    // ClientComputeConstantBufferCell); the worker stores the real handles into them.
    void SetComputeBufferData(uint32_t bufferHandle, const void* data, size_t size) override;
    void GetComputeBufferData(uint32_t bufferHandle, void* dest, size_t destSize) override;
    void CopyComputeBufferCount(uint32_t srcBuffer, uint32_t dstBuffer, uint32_t dstOffset) override;
    void SetRandomWriteTargetTexture(int index, TextureID tid) override;
    void SetRandomWriteTargetBuffer(int index, uint32_t bufferHandle) override;
    void ClearRandomWriteTargets() override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) override;
    void DestroyComputeProgram(ComputeProgramHandle& cpHandle) override;
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                      ComputeBufferHandle* outHandles) override;
    void DestroyComputeConstantBuffers(unsigned count, ComputeBufferHandle* handles) override;
    void CreateComputeBuffer(uint32_t id, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(uint32_t handle) override;
    void DispatchComputeProgram(ComputeProgramHandle cpHandle, unsigned threadsX, unsigned threadsY,
                                unsigned threadsZ) override;
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, uint32_t bufferHandle,
                                  uint32_t bufferOffset) override;
    void UpdateComputeConstantBuffers(unsigned count, ComputeBufferHandle* handles, uint32_t bindMask,
                                      const uint32_t* sizes, const uint8_t* data) override;
    void UpdateComputeResources(const ComputeResourceBindings& resources) override;
    bool SetDisplayTarget(int displayIndex) override;

private:
    bool PassThrough() const { return !m_Serializing && m_RealDevice != nullptr; }
    // Operations that wait for the worker cannot be recorded: their result would be written into memory
    // that is gone when the list runs. Logs, marks the recording failed and answers true while recording.
    bool RefuseWhileRecording(const char* operation);
    // The patches of the current recording (null outside one), for the value writers.
    GfxPatchInfo* RecordingPatches() { return IsRecording() ? &m_CurrentContext->patches : nullptr; }
    // Logs once per operation that its command form is not written by this client yet.
    // PresentFrame and PresentToScreen; toScreen picks the real device's operation when passing through.
    void Present(const GfxPresentRect* rect, bool toScreen);
    template <int32_t Code, class... T> void Command(const T&... items);
    void WriteComputeConstantBuffers(unsigned count, ComputeBufferHandle* handles, uint32_t bindMask,
                                     const uint32_t* sizes, const uint8_t* data);
    void WaitForReply(int32_t code);
    void SetTexGenBits(int unit, int texGen);
    void ApplyRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle);
    void ResetBackBufferStates();
    bool Tracking() const { return IsSurfaceTracking(); }
    static ClientDeviceRenderSurface* Record(RenderSurfaceHandle handle)
    {
        return static_cast<ClientDeviceRenderSurface*>(handle);
    }
    RenderSurfaceHandle RealColor(RenderSurfaceHandle record) const;
    RenderSurfaceHandle RealDepth(RenderSurfaceHandle record) const;

    GfxDevice* m_RealDevice = nullptr;
    GfxDeviceWorker* m_Worker = nullptr;
    ThreadedDynamicVBO* m_DynamicVBO = nullptr;
    bool m_Threaded = false;
    bool m_Remote = false;
    bool m_Serializing = false;
    bool m_RingReady = false;
    CommandRingBuffer m_MainRing;
    CommandRingBuffer* m_CurrentQueue = nullptr;
    ReplyWaiter m_ReplyWaiter = nullptr;
    void* m_ReplyUserData = nullptr;
    ClientDeviceStateRecords m_StateRecords;

    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ViewMatrix;
    Matrix4x4f m_ProjectionMatrix;
    Matrix4x4f m_DeviceProjection;
    Matrix4x4f m_ViewProjection;
    mutable Matrix4x4f m_WorldViewMatrix;
    mutable uint32_t m_MatrixDirty = 7;
    GfxRect m_Viewport;
    GfxRect m_ScissorRect;
    int32_t m_ScissorEnabled = -1;
    RenderSurfaceHandle m_ActiveColorSurfaces[4] = {};
    RenderSurfaceHandle m_ActiveDepthSurface = nullptr;
    ClientDeviceRenderSurface* m_BackBufferColorRecord = nullptr;
    ClientDeviceRenderSurface* m_BackBufferDepthRecord = nullptr;
    uint32_t m_FenceCounter = 0;
    int32_t m_ContextAcquireDepth = 0;
    int32_t m_PresentCounter = 0;
    bool m_PresentPending = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    uint32_t m_TexGenNeedsPosition = 0;
    uint32_t m_TexGenNeedsNormal = 0;
    // Element 0 goes with the main ring, element 1 records display lists (its own growable ring).
    DisplayListContext m_Contexts[2];
    DisplayListContext* m_CurrentContext = &m_Contexts[0];
    int32_t m_RecordDepth = 0;
    GfxFogParams m_Fog{};
    ColorRGBAf m_Ambient{0.0f, 0.0f, 0.0f, 0.0f};
    float m_InverseScale = 1.0f;
};
