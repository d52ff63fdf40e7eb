/*
 * Turns calls on a graphics device into an ordered list of text lines that a test can compare. An
 * overridden operation hands its name and arguments to the private Record template, which adds one
 * line to m_Calls; the result the caller sees is the one the null device gives. GetCalls exposes
 * the list, GetCallText joins it into one string and ClearCalls empties it. That list is the only
 * state this class adds to its base, and it grows until it is cleared. The class holds no lock for
 * it, so recording and reading belong on one thread or must be ordered by the caller.
 */
#pragma once

// A null device that records every operation it receives, with its arguments, as one text line each
// ("SetViewport((0, 0, 640, 480))"), then behaves as the null device. Tests of the device layer and of
// the rendering and texture code check call order and arguments through it. Pointers are shown only
// as "null" or "ptr" so that lines do not depend on addresses; records the recorder cannot show are
// "{...}".
//
// The overrides follow the operation order of GfxDevice.h: keep them in step when operations change.

#include <string>
#include <vector>

#include "Runtime/GfxDevice/NullGfxDevice.h"

// Calls are dispatched virtually, so an inherited body that calls another device operation on this
// object lands in the override here, and one outside call can then leave more than one line. A
// class derived from this one that overrides an operation again must call the version here if the
// line is still wanted.
class GfxDeviceRecorder : public NullGfxDevice
{
public:
    // Returns the live list, not a snapshot. A later recorded call shows up in it and may move its
    // storage, which invalidates iterators and references to single lines. Copy the vector to
    // compare two moments.
    const std::vector<std::string>& GetCalls() const { return m_Calls; }
    // Drops the lines only; device state set earlier stays as it was. A test can therefore set up
    // its state, clear, run the code it checks and then read just the lines of that code.
    void ClearCalls() { m_Calls.clear(); }
    // The recorded lines, each ended by "\n".
    std::string GetCallText() const;

    // The override keyword makes the compiler reject a declaration whose parameters or constness
    // no longer match the base. It does not report an operation newly added to the base with a
    // body of its own: that one would run the inherited code and leave no line until it is
    // declared here as well.
    void InvalidateState() override;
    void BeginExternalRendering() override;
    void EndExternalRendering() override;
    void SetDeviceMode(int mode) override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
    // The state objects come back as raw pointers, and a pointer appears in a line only as "ptr".
    // Two different blend states passed to SetBlendState with the same alphaRef therefore give
    // identical lines; a test that must tell them apart has to compare the pointers itself.
    DeviceBlendState* CreateBlendState(const BlendStateDesc& state) override;
    DeviceDepthState* CreateDepthState(const DepthStateDesc& state) override;
    DeviceStencilState* CreateStencilState(const StencilStateDesc& state) override;
    DeviceRasterState* CreateRasterState(const RasterStateDesc& state) override;
    // Here "Record" is part of the device operation's own name and has nothing to do with the
    // private Record template below. This form takes alphaRef as a Surfex value together with a
    // property sheet, while SetBlendState takes a plain float. They are separate operations with
    // separate names, so an expected line must use the name of the one that was called.
    void RecordSetBlendState(const DeviceBlendState* state, const Surfex::FloatValue& alphaRef,
                             const Surfex::PropertySheet* props) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetUserBackfaceMode(bool enable) override;
    void SetWireframe(bool wire) override;
    // Reading state adds to the list too: SetWireframe followed by GetWireframe makes two calls
    // and two lines. A test that queries the device between the steps it checks must expect those
    // extra lines, or take its copy of the list first.
    bool GetWireframe() const override;
    void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType) override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetWorldViewMatrix(Matrix4x4f& outMatrix) const override;
    // Returns a reference, not a copy, so the matrix behind it may change when the device's state
    // does. Copy it to compare the values before and after a call.
    const Matrix4x4f& GetWorldMatrix() const override;
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override;
    const Matrix4x4f& GetDeviceProjectionMatrix() const override;
    void SetInverseScale(float invScale) override;
    void SetNormalizationBackface(int mode, bool backface) override;
    void SetFFLighting(bool on, bool separateSpecular, int colorMaterial) override;
    void RecordSetMaterial(const Surfex::VectorValue& ambient, const Surfex::VectorValue& diffuse,
                           const Surfex::VectorValue& specular, const Surfex::VectorValue& emissive,
                           const Surfex::FloatValue& shininess, const Surfex::PropertySheet* props) override;
    // The four colours share one type, so swapped arguments still compile. Only their position in
    // the line tells them apart: ambient, diffuse, specular, emissive, then shininess.
    void SetMaterial(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                     const ColorRGBAf& emissive, float shininess) override;
    void RecordSetColor(const Surfex::VectorValue& color, const Surfex::PropertySheet* props) override;
    void SetColor(const ColorRGBAf& color) override;
    void SetViewport(const GfxRect& rect) override;
    void GetViewport(GfxRect& outRect) const override;
    void SetScissorRect(const GfxRect& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override;
    void GetScissorRect(GfxRect& outRect) const override;
    TextureCombinersHandle CreateTextureCombiners(int count, const ShaderCombinerStage* stages,
                                                  const Surfex::PropertySheet* props,
                                                  bool hasVertexColorOrLighting,
                                                  bool usesAddSpecular) override;
    // The handle is passed by non-const reference, so an implementation can change the caller's
    // variable. DestroyRenderSurface and DestroyComputeProgram work the same way, whereas
    // FreeTextureID takes its ID by value and cannot alter the caller's copy.
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    void SetTextureCombiners(TextureCombinersHandle textureCombiners,
                             const Surfex::PropertySheet* props) override;
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, int dim,
                    float bias) override;
    // The run of neighbouring int parameters converts freely, so a caller that swaps filter and
    // wrap gets no compile error. Keep the recorded order equal to the parameter order, because a
    // reader of the line has only the position to go by.
    void SetTextureParams(TextureID texture, int texDim, int filter, int wrap, int anisoLevel, bool hasMipMap,
                          int colorSpace) override;
    void SetTextureTransform(int unit, int dim, int texGen, bool identity, const Matrix4x4f& matrix) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetMaterialProperties(const GfxPropertyBlockView& block) override;
    // The source is a view into the caller's memory and need not end in a null character, so its
    // length must come from the view. Recorded lines are std::string objects with their own
    // storage and stay valid after the source is gone.
    GpuProgram* CreateGpuProgram(std::string_view source, GpuProgramCreateOutput& output) override;
    void SetShadersMainThread(const GfxShaderSet& shaders, const Surfex::PropertySheet* props) override;
    bool IsShaderActive(ShaderType type) const override;
    // Batches arrive here as well: destroying three variants through DestroySubPrograms gives
    // three lines with this name. A derived device that overrides just this operation thus sees
    // single and batched destruction alike.
    void DestroySubProgram(Surfex::SubProgram* subprogram) override;
    // One by one through DestroySubProgram: each variant is recorded (and seen by devices made on this one).
    void DestroySubPrograms(Surfex::SubProgram* const* subprograms, size_t count) override;
    void DestroyGpuProgram(const GpuProgram* program) override;
    void SetConstantBufferInfo(int id, int size) override;
    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const ColorRGBAf& ambient) override;
    void RecordEnableFog(int fogMode, const Surfex::VectorValue& color, const Surfex::FloatValue& start,
                         const Surfex::FloatValue& end, const Surfex::FloatValue& density,
                         const Surfex::PropertySheet* props) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;
    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;
    void BeginSkinning(int maxSkinCount) override;
    bool SkinMesh(const SkinMeshInfo& skin, VBO* vbo) override;
    void EndSkinning() override;
    void BeginStaticBatching(const VertexChannelBindings& channels, GfxPrimitiveType topology) override;
    // The start of the index range is given in bytes but its length in indices. With 16-bit
    // indices, a range that begins at index 6 has firstIndexByte 12.
    void StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                         uint32_t firstIndexByte, uint32_t indexCount) override;
    void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType, int channels) override;
    void BeginDynamicBatching(const VertexChannelBindings& channels, uint32_t channelsInVBO,
                              size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology) override;
    void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                          uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte,
                          uint32_t indexCount) override;
    void EndDynamicBatching(int transformType) override;
    // The indices are 16-bit, so one call can address vertices 0 to 65535 at most, although
    // vertexCount itself is 32 bits wide.
    void DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices, uint32_t vertexCount,
                            const uint16_t* indices, uint32_t indexCount, const ColorRGBAf& color) override;
    void DynamicBatchSprites(const DynamicBatchSpriteItem* items, size_t count) override;
    void AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls) override;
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
    // The colour handles come as a bare pointer, so count is the only statement of how many there
    // are, and the array must hold at least that many.
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                          int mipLevel, int face) override;
    void SetRenderTargetsWithFlags(int count, RenderSurfaceHandle* colorHandles,
                                   RenderSurfaceHandle depthHandle, int mipLevel, int face,
                                   uint32_t flags) override;
    void ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle) override;
    void DiscardContents(RenderSurfaceHandle& rs) override;
    void ResetActiveSurfacesClearedFlag() override;
    void ResetSurfaceClearedFlag(RenderSurfaceHandle rs) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    RenderSurfaceHandle GetBackBufferColorSurface() override;
    RenderSurfaceHandle GetBackBufferDepthSurface() override;
    void SetBackBufferColorSurface(RenderSurfaceHandle color) override;
    void SetBackBufferDepthSurface(RenderSurfaceHandle depth) override;
    bool IsRenderTargetSizeSupported(int width, int height) const override;
    void SetSurfaceFlags(RenderSurfaceHandle surf, uint32_t flags, uint32_t keepFlags) override;
    TextureID CreateTextureID() override;
    void FreeTextureID(TextureID texture) override;
    NativeTextureHandle ResolveNativeTexturePointer(intptr_t nativeTex) override;
    void RegisterNativeTexture(TextureID texture, NativeTextureHandle nativeTex) override;
    // The pixel data is a pointer, so its bytes do not appear in the line; sizes, format and flags
    // do. A test of the pixels themselves needs another way to look at them. Width and height are
    // told apart by position: an upload of 640 by 480 shows 640 first.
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
    GfxTileSize CreateTiledTexture(TextureID texture, int p0, int p1, int p2, int p3, int p4) override;
    void UploadTextureTile(TextureID texture, int p0, int p1, int p2, const uint8_t* data, int dataSize,
                           int p3) override;
    bool IsReadyToBeginFrame() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentToScreen() override;
    // A default argument is taken from the static type used in the call, not from the override
    // that runs. A call through a base pointer uses the base's default, so keep the two equal.
    // Called with no rectangle, the operation is recorded with "null" as its argument.
    void PresentFrame(const GfxPresentRect* rect = nullptr) override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void ResetDynamicResourcesHook() override;
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void ImmediateShape(int shape, float x, float y, float z, float size) override;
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
    void AfterDrawCall() override;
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
    int GetCurrentTargetWidth() const override;
    int GetCurrentTargetHeight() const override;
    void ReservedNoOp1() override;
    void ReservedNoOp2() override;
    void ResetDynamicResources() override;
    int GetDefaultRTFormat() const override;
    int GetDefaultHDRRTFormat() const override;
    void* GetNativeGfxDevice() override;
    void* GetNativeTexturePointer(TextureID id) override;
    uint32_t GetNativeTextureID(TextureID id) override;
    void IssuePluginEvent(int eventID) override;
    uint32_t CreateComputeBufferID() override;
    void FreeComputeBufferID(uint32_t id) override;
    void SetComputeBufferData(uint32_t bufferHandle, const void* data, size_t size) override;
    void GetComputeBufferData(uint32_t bufferHandle, void* dest, size_t destSize) override;
    void CopyComputeBufferCount(uint32_t srcBuffer, uint32_t dstBuffer, uint32_t dstOffset) override;
    void SetRandomWriteTargetTexture(int index, TextureID tid) override;
    void SetRandomWriteTargetBuffer(int index, uint32_t bufferHandle) override;
    void ClearRandomWriteTargets() override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) override;
    void DestroyComputeProgram(ComputeProgramHandle& cpHandle) override;
    // Two parallel arrays share one count: sizes is read and outHandles is there to be written, so
    // both need room for count elements.
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                      ComputeBufferHandle* outHandles) override;
    void DestroyComputeConstantBuffers(unsigned count, ComputeBufferHandle* handles) override;
    void CreateComputeBuffer(uint32_t id, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(uint32_t handle) override;
    void UpdateComputeConstantBuffers(unsigned count, ComputeBufferHandle* handles, uint32_t bindMask,
                                      const uint32_t* sizes, const uint8_t* data) override;
    void UpdateComputeResources(const ComputeResourceBindings& resources) override;
    void DispatchComputeProgram(ComputeProgramHandle cpHandle, unsigned threadsX, unsigned threadsY,
                                unsigned threadsZ) override;
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, uint32_t bufferHandle,
                                  uint32_t bufferOffset) override;
    void SetStereoTarget(int eye) override;
    int GetStereoTarget() const override;
    bool SetDisplayTarget(int displayIndex) override;
    void OnDeviceCreated(bool callingFromRenderThread) override;
    bool IsCombineModeSupported(unsigned combiner) override;
    void SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners,
                                       const BuiltinTextureBinding* textures,
                                       const Vector4f* texColors) override;
    // Array parameters like these are really pointers, so the compiler does not check the bound
    // and sizeof would give the size of a pointer. Callers must pass arrays of kShaderTypeCount
    // entries, and the entries of programs can be replaced through the parameter.
    void SetShadersThreadable(GpuProgram* programs[kShaderTypeCount],
                              const GpuProgramParameters* params[kShaderTypeCount],
                              const uint8_t* paramsBuffer[kShaderTypeCount]) override;
    void CreateShaderFogVariant(GpuProgram* programs[kShaderTypeCount], int fogMode) override;
    void RegisterNativeTextureThreadable(TextureID texture, NativeTextureHandle nativeTex) override;

private:
    // Const so that the const queries can call it, which in turn is why m_Calls is mutable. The
    // pack may be empty, as for operations without parameters, and arguments are bound by
    // reference without copying. In SetViewport((0, 0, 640, 480)) the outer parentheses enclose
    // the argument list and the inner ones the single rectangle. The template is only declared
    // here, so its definition must be visible wherever a call instantiates it.
    template <class... Args> void Record(const char* name, const Args&... args) const;

    // Mutable: the const queries are recorded too.
    mutable std::vector<std::string> m_Calls;
};
