/*
 * Accepts the player's rendering calls with no GPU behind them. An override drops its arguments,
 * gives a fixed answer, stores a value for a getter, or makes an object. State objects stay owned
 * by the device, whereas surfaces, combiners and VBOs are the caller's until they go back through
 * the matching delete call. One lost-state value steers both IsValidState and HandleInvalidState.
 */
#pragma once

// The renderer-kind-4 device: draws nothing. Headless runs and tests use it. State objects come from
// description-keyed maps (equal descriptions give one object), matrices and simple state are stored
// and read back, surfaces are plain records, read-backs answer false. It counts what the player asks of
// it, and tests can make it lost, recoverable or not. Its present hands the frame statistics to the
// shell like every back end's.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Runtime/Foundation/GfxSupport/VertexChannels.h"
#include "Runtime/GfxDevice/GfxDevice.h"

// The null device's surface: the shared record and what it was made with.
struct NullRenderSurface : RenderSurfaceBase
{
    // Taken from the caller for colour surfaces; depth surfaces keep 1.
    int32_t depth = 1; // slices of a 3D surface
    // The default is replaced by the create call's dimension in MakeSurfaceRecord.
    int32_t dimension = 2;
    int32_t format = 0; // render-texture format (colour) or depth format
};

// Draw-free buffers for devices whose own buffers are not built: the null device's.
VBO* CreateNullVBO();
DynamicVBO* CreateNullDynamicVBO();

// Owns its state objects and its dynamic buffer through unique_ptr members, so it cannot be
// copied. Pointers to them must not be deleted by callers or used after the device is gone.
class NullGfxDevice : public GfxThreadableDevice
{
public:
    // The state changes in two places: SetLostState puts in any value, and HandleInvalidState
    // makes a single move, from recoverable to valid.
    enum LostState
    {
        kDeviceValid = 0,
        // HandleInvalidState restores it.
        kDeviceLostRecoverable,
        // HandleInvalidState fails.
        kDeviceLostForever,
        // HandleInvalidState reports success, but the device stays invalid.
        kDeviceLostFalseRecovery,
    };

    NullGfxDevice();
    ~NullGfxDevice() override;

    // Counts the request and forgets nothing: matrices, viewport, scissor and active targets keep
    // their values.
    void InvalidateState() override { ++m_InvalidateCount; }
    // Begin and End may nest: two Begins and one End leave 1. There is no clamp at zero, so an End
    // without its Begin shows as -1.
    void BeginExternalRendering() override { ++m_ExternalRenderingDepth; }
    void EndExternalRendering() override { --m_ExternalRenderingDepth; }
    void Clear(uint32_t, const ColorRGBAf&, float, int) override {}
    // Repeated requests are cheap and return the same pointer for the same description. There is
    // no matching delete, because the device keeps the object until its own end.
    DeviceBlendState* CreateBlendState(const BlendStateDesc& state) override;
    DeviceDepthState* CreateDepthState(const DepthStateDesc& state) override;
    DeviceStencilState* CreateStencilState(const StencilStateDesc& state) override;
    DeviceRasterState* CreateRasterState(const RasterStateDesc& state) override;
    void SetBlendState(const DeviceBlendState*, float) override {}
    void SetRasterState(const DeviceRasterState*) override {}
    void SetDepthState(const DeviceDepthState*) override {}
    void SetStencilState(const DeviceStencilState*, int) override {}
    void SetSRGBWrite(bool) override {}
    // A fixed answer: SetSRGBWrite drops its argument, so code that saves and restores this
    // setting gets false whatever was set before.
    bool GetSRGBWrite() override { return false; }
    void SetUserBackfaceMode(bool) override {}
    void SetWireframe(bool wire) override { m_Wireframe = wire; }
    bool GetWireframe() const override { return m_Wireframe; }

    void SetWorldMatrix(const Matrix4x4f& matrix) override { m_World = matrix; }
    // Also writes the built-in view matrix in m_BuiltinParamValues, so member and built-in value
    // change together. SetWorldMatrix stores just the member.
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetWorldViewMatrix(Matrix4x4f& outMatrix) const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_View; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    // Gives the same matrix as GetProjectionMatrix, without the flip; the flipped form exists only
    // as the built-in projection value.
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_Projection; }
    void SetNormalizationBackface(int mode, bool backface) override
    {
        m_NormalizationMode = mode;
        m_Backface = backface;
    }
    void SetFFLighting(bool, bool, int) override {}
    void SetMaterial(const ColorRGBAf&, const ColorRGBAf&, const ColorRGBAf&, const ColorRGBAf&,
                     float) override
    {
    }
    void SetColor(const ColorRGBAf&) override {}
    void SetViewport(const GfxRect& rect) override { m_Viewport = rect; }
    void GetViewport(GfxRect& outRect) const override { outRect = m_Viewport; }
    // Setting a rectangle also switches the scissor on. DisableScissor clears the flag alone, so
    // GetScissorRect still returns the last rectangle while the scissor is off.
    void SetScissorRect(const GfxRect& rect) override
    {
        m_ScissorRect = rect;
        m_ScissorEnabled = true;
    }
    void DisableScissor() override { m_ScissorEnabled = false; }
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    void GetScissorRect(GfxRect& outRect) const override { outRect = m_ScissorRect; }

    // Records the stage count and ignores the stages and properties. Null means the count was out
    // of range.
    TextureCombinersHandle CreateTextureCombiners(int count, const ShaderCombinerStage*,
                                                  const Surfex::PropertySheet*, bool, bool) override;
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    void SetTextureCombiners(TextureCombinersHandle, const Surfex::PropertySheet*) override {}
    void SetTexture(ShaderType, int, int, TextureID, int, float) override {}
    void SetTextureParams(TextureID, int, int, int, int, bool, int) override {}
    void SetTextureTransform(int, int, int, bool, const Matrix4x4f&) override {}
    void SetTextureName(TextureID, const char*) override {}
    bool IsShaderActive(ShaderType) const override { return false; }
    void DestroySubProgram(Surfex::SubProgram* subprogram) override { GfxDevice::DestroySubProgram(subprogram); }
    // All at once. A device made on this one that does more per variant in DestroySubProgram overrides this
    // too (as the recorder does).
    void DestroySubPrograms(Surfex::SubProgram* const* subprograms, size_t count) override
    {
        FreeSubPrograms(subprograms, count);
    }
    void DisableLights(int) override {}
    // Not dropped like the material and ambient calls: the light's data goes on to
    // SetupLightBuiltins.
    void SetLight(int light, const GfxVertexLight& data) override { SetupLightBuiltins(light, data); }
    void SetAmbient(const ColorRGBAf&) override {}
    void EnableFog(const GfxFogParams&) override {}
    void DisableFog() override {}

    VBO* CreateVBO() override;
    // Null is ignored. The buffer must come from CreateVBO, which registered it with this device.
    void DeleteVBO(VBO* vbo) override;
    // The constructor makes the buffer and nothing replaces it, so the reference holds for the
    // device's life. Its GetChunk refuses every request, and callers must be ready to skip their
    // geometry.
    DynamicVBO& GetDynamicVBO() override { return *m_DynamicVBO; }
    // Null tells the caller that there is no GPU skinning object; the skinning calls below ignore
    // whatever they are given.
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
    // Takes the handle by reference to null it, and first removes the surface from the active and
    // back-buffer slots. Deleting a bound surface by any other route would leave those slots
    // pointing at freed memory.
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override;
    // Stores the handles without taking ownership. Mip level and face are ignored, and every call
    // counts as a target change, even with the targets already set.
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                          int mipLevel, int face) override;
    void ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) override {}
    void DiscardContents(RenderSurfaceHandle&) override {}
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return m_ActiveDepth; }

    // The pixels are not read and the texture ID is not recorded, so uploads leave no trace in
    // this device.
    void UploadTexture2D(TextureID, int, const uint8_t*, int, int, int, int, int, uint32_t, int, int,
                         int) override
    {
    }
    void UploadTextureSubData2D(TextureID, const uint8_t*, int, int, int, int, int, int, int, int) override {}
    void UploadTextureCube(TextureID, const uint8_t*, int, int, int, int, int, uint32_t, int) override {}
    void UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, int, uint32_t) override {}
    void DeleteTexture(TextureID) override {}

    // The answer does not depend on the lost state; callers learn of a lost device from
    // IsValidState.
    bool IsReadyToBeginFrame() override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    // Counts the present and hands the frame statistics to the shell.
    void PresentToScreen() override;
    // True in one state only. After a false recovery HandleInvalidState has returned true and this
    // still returns false, so a caller that retries until the device is valid would not finish.
    bool IsValidState() override { return m_LostState == kDeviceValid; }
    bool HandleInvalidState() override;
    void FinishRendering() override { ++m_FinishCount; }

    void ImmediateVertex(float, float, float) override {}
    void ImmediateNormal(float, float, float) override {}
    void ImmediateColor(float, float, float, float) override {}
    void ImmediateTexCoordAll(float, float, float) override {}
    void ImmediateTexCoord(int, float, float, float) override {}
    void ImmediateBegin(GfxPrimitiveType) override {}
    void ImmediateEnd() override {}

    // Fails without touching the buffer, so its contents are whatever the caller put there.
    bool CaptureScreenshot(int, int, int, int, uint8_t*) override { return false; }
    bool ReadbackImage(ImageReference&, int, int, int, int, int, int) override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int, int, int, int) override {}
    void BeforeDrawCall(bool) override {}
    bool IsPositionRequiredForTexGen(int) const override { return false; }
    bool IsNormalRequiredForTexGen(int) const override { return false; }
    bool IsPositionRequiredForTexGenAny() const override { return false; }
    bool IsNormalRequiredForTexGenAny() const override { return false; }

    void ResetFrameStats() override;
    void ResetDynamicResources() override {}

    void OnDeviceCreated(bool) override {}
    // Accepts every mode, so no combiner is turned down here for its mode; CreateTextureCombiners
    // refuses by stage count alone.
    bool IsCombineModeSupported(unsigned) override { return true; }
    void SetTextureCombinersThreadable(TextureCombinersHandle, const BuiltinTextureBinding*,
                                       const Vector4f*) override
    {
    }
    void SetShadersThreadable(GpuProgram* [kShaderTypeCount], const GpuProgramParameters* [kShaderTypeCount],
                              const uint8_t* [kShaderTypeCount]) override
    {
    }
    void CreateShaderFogVariant(GpuProgram* [kShaderTypeCount], int) override {}
    void RegisterNativeTextureThreadable(TextureID, NativeTextureHandle) override {}

    // Test controls and counters.
    void SetLostState(LostState state) { m_LostState = state; }
    // Tells apart the lost states, which IsValidState reports alike as false.
    LostState GetLostState() const { return m_LostState; }

    // Begin and end are counted separately and not checked against each other; after complete
    // frames the two counts are equal, and a frame still open leaves this one 1 ahead.
    int GetBeginFrameCount() const { return m_BeginFrameCount; }
    int GetEndFrameCount() const { return m_EndFrameCount; }
    int GetPresentCount() const { return m_PresentCount; }
    int GetStatsResetCount() const { return m_StatsResetCount; }
    int GetInvalidateCount() const { return m_InvalidateCount; }
    int GetFinishCount() const { return m_FinishCount; }
    int GetRecoveryAttemptCount() const { return m_RecoveryAttemptCount; }
    int GetExternalRenderingDepth() const { return m_ExternalRenderingDepth; }
    int GetNormalizationMode() const { return m_NormalizationMode; }
    bool GetBackface() const { return m_Backface; }
    // The sum over the four maps. It does not fall during the device's life, since no state object
    // is removed earlier.
    size_t GetStateObjectCount() const;

private:
    // State objects by the bytes of their description; looked up by a view of them (no key made).
    template <class State> using StateMap = std::map<std::string, std::unique_ptr<State>, std::less<>>;
    // The body is in the .cpp file, so the template can be used only there; the four create
    // functions are its way in from outside.
    template <class Desc, class State>
    State* FindOrCreateState(StateMap<State>& map, const Desc& desc);

    // One map per kind, because the key holds bytes and no type: in a shared map a blend and a
    // depth description with equal bytes would collide.
    StateMap<DeviceBlendState> m_BlendStates;
    StateMap<DeviceDepthState> m_DepthStates;
    StateMap<DeviceStencilState> m_StencilStates;
    StateMap<DeviceRasterState> m_RasterStates;
    std::unique_ptr<DynamicVBO> m_DynamicVBO;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    // As the caller gave it, before any flip of the built-in copy.
    Matrix4x4f m_Projection;
    GfxRect m_Viewport;
    GfxRect m_ScissorRect;
    // Kept apart from the rectangle so that the scissor can be switched off without losing it.
    bool m_ScissorEnabled = false;
    bool m_Wireframe = false;
    int m_NormalizationMode = 0;
    bool m_Backface = false;
    // Borrowed handles; null means that nothing is bound in that slot. DestroyRenderSurface and
    // SetRenderTargets keep them from outliving their surfaces.
    RenderSurfaceHandle m_ActiveColor[kMaxActiveRenderTextures] = {};
    RenderSurfaceHandle m_ActiveDepth = nullptr;

    // A new device starts valid; losing it takes a call to SetLostState.
    LostState m_LostState = kDeviceValid;
    // The counters run for the device's whole life and ResetFrameStats does not clear them. A test
    // that starts in mid-run should compare differences: 5 before and 7 after means two frames
    // begun.
    int m_BeginFrameCount = 0;
    int m_EndFrameCount = 0;
    int m_PresentCount = 0;
    int m_StatsResetCount = 0;
    int m_InvalidateCount = 0;
    int m_FinishCount = 0;
    // Calls of HandleInvalidState, successful or not.
    int m_RecoveryAttemptCount = 0;
    int m_ExternalRenderingDepth = 0;
};
