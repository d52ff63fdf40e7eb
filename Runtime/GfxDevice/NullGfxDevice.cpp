/*
 * Keeps the bookkeeping of a device without drawing: state objects, matrices, surface records, the
 * active targets and call counters. The four state creators share one look-up by description
 * bytes, so equal descriptions of a kind share an object. Surfaces go from a create call into
 * SetRenderTargets, which stores bare handles, and DestroyRenderSurface clears those handles
 * before it frees the record. The lost state set from outside decides what HandleInvalidState
 * answers.
 */
#include "Runtime/GfxDevice/NullGfxDevice.h"

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Geometry for the null device goes nowhere: no chunk is ever lent.
class NullDynamicVBO : public DynamicVBO
{
public:
    // The refusal also nulls the outputs, so a caller that ignores the result holds no stale
    // pointer. Either output address may be null.
    bool GetChunk(uint32_t, uint32_t, uint32_t, int, void** outVertices, void** outIndices) override
    {
        if (outVertices != nullptr)
            *outVertices = nullptr;
        if (outIndices != nullptr)
            *outIndices = nullptr;
        return false;
    }
    void ReleaseChunk(uint32_t, uint32_t) override {}
    void DrawChunk(uint32_t) override {}
};

// Holds nothing: uploads are dropped, draws go nowhere and no stream can be mapped.
class NullVBO : public VBO
{
public:
    void UpdateVertexData(const VertexBufferData&) override {}
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const VertexChannelBindings&, uint32_t, uint32_t, int, uint32_t, uint32_t) override {}
    void DrawCustomIndexed(const VertexChannelBindings&, const uint16_t*, uint32_t, int, uint32_t, uint32_t,
                           uint32_t) override
    {
    }
    // Refuses without writing to the stream data, so the caller must not read it after a false
    // result.
    bool MapVertexStream(VertexStreamData&, unsigned) override { return false; }
    void UnmapVertexStream(unsigned) override {}
    bool IsVertexBufferLost() const override { return false; }
    int32_t GetRuntimeMemorySize() const override { return 0; }
};

} // namespace

// The caller owns the buffer. It is not registered with a device, unlike one from
// NullGfxDevice::CreateVBO.
VBO* CreateNullVBO()
{
    return new NullVBO();
}

DynamicVBO* CreateNullDynamicVBO()
{
    return new NullDynamicVBO();
}

namespace
{
Matrix4x4f Identity()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}
} // namespace

// The matrices start as identity so that the getters and GetWorldViewMatrix give defined values
// before the first setter call.
NullGfxDevice::NullGfxDevice()
    : m_DynamicVBO(std::make_unique<NullDynamicVBO>()), m_World(Identity()), m_View(Identity()),
      m_Projection(Identity())
{
    SetRendererKind(kGfxRendererNull);
    OnCreate();
    SetThreadable(true);
}

NullGfxDevice::~NullGfxDevice() = default;

// The pointer belongs to the map and stays good for the device's life, since entries are not
// erased. Asking twice for the same blend description gives one pointer and raises
// GetStateObjectCount by 1.
template <class Desc, class State>
State* NullGfxDevice::FindOrCreateState(StateMap<State>& map, const Desc& desc)
{
    // Descriptions are value-initialised, so their padding is zero and their bytes are the key. A pass asks
    // for its states on every build: the look-up reads the bytes in place, and only a new state makes a key.
    const std::string_view key(reinterpret_cast<const char*>(&desc), sizeof(Desc));
    // The view carries its length, so the comparison covers sizeof(Desc) bytes and does not stop
    // at the first zero byte.
    auto found = map.find(key);
    if (found == map.end())
    {
        auto state = std::make_unique<State>();
        state->sourceState = desc;
        // The key must be a copy: the view points into the caller's description, which may be gone
        // after the call.
        found = map.emplace(std::string(key), std::move(state)).first;
    }
    return found->second.get();
}

DeviceBlendState* NullGfxDevice::CreateBlendState(const BlendStateDesc& state)
{
    return FindOrCreateState(m_BlendStates, state);
}

DeviceDepthState* NullGfxDevice::CreateDepthState(const DepthStateDesc& state)
{
    return FindOrCreateState(m_DepthStates, state);
}

DeviceStencilState* NullGfxDevice::CreateStencilState(const StencilStateDesc& state)
{
    return FindOrCreateState(m_StencilStates, state);
}

DeviceRasterState* NullGfxDevice::CreateRasterState(const RasterStateDesc& state)
{
    return FindOrCreateState(m_RasterStates, state);
}

// Counts distinct descriptions, not create calls: two equal blend requests and one depth request
// give 2.
size_t NullGfxDevice::GetStateObjectCount() const
{
    return m_BlendStates.size() + m_DepthStates.size() + m_StencilStates.size() + m_RasterStates.size();
}

void NullGfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_View = matrix;
    m_BuiltinParamValues.GetMatrix(kBuiltinMatView) = matrix;
}

// The member keeps the matrix as given for the getters; only the built-in copy is flipped. With
// inversion on, (1,1) = 2 and (1,3) = 0.5 become -2 and -0.5 there, while GetProjectionMatrix
// still returns 2 and 0.5.
void NullGfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_Projection = matrix;
    Matrix4x4f& builtin = m_BuiltinParamValues.GetMatrix(kBuiltinMatProjection);
    builtin = matrix;
    if (m_InvertProjectionMatrix)
    {
        builtin.Get(1, 1) = -builtin.Get(1, 1);
        builtin.Get(1, 3) = -builtin.Get(1, 3);
    }
}

// Worked out on each call from a copy of the view matrix, so it follows the latest setters and
// leaves m_View alone. The product depends on the order of its factors.
void NullGfxDevice::GetWorldViewMatrix(Matrix4x4f& outMatrix) const
{
    outMatrix = m_View;
    outMatrix.MultiplyInPlace(m_World);
}

TextureCombinersHandle NullGfxDevice::CreateTextureCombiners(int count, const ShaderCombinerStage*,
                                                             const Surfex::PropertySheet*, bool, bool)
{
    // Zero stages are accepted and the limit is inclusive: with maxTexUnits at 8, a count of 8
    // works and 9 gives null.
    if (count < 0 || count > GetGraphicsCaps().maxTexUnits)
        return nullptr;
    TextureCombinersBase* combiners = new TextureCombinersBase();
    combiners->stageCount = count;
    return combiners;
}

// Nulls the caller's handle, so a second call with the same variable does nothing. Other copies of
// the handle are left dangling.
void NullGfxDevice::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    delete textureCombiners;
    textureCombiners = nullptr;
}

VBO* NullGfxDevice::CreateVBO()
{
    VBO* vbo = new NullVBO();
    RegisterVBO(vbo);
    return vbo;
}

void NullGfxDevice::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    // Unregistering comes first, while the pointer still refers to a live buffer.
    UnregisterVBO(vbo);
    delete vbo;
}

namespace
{
// Surfaces of the null device are plain records of what they were made with.
NullRenderSurface* MakeSurfaceRecord(TextureID textureID, int width, int height, int samples, int dim,
                                     int format, uint32_t createFlags, bool colour)
{
    // Depth is not a parameter here and keeps its default of 1; CreateRenderColorSurface
    // overwrites it afterwards.
    NullRenderSurface* surface = new NullRenderSurface();
    surface->textureID = textureID;
    surface->width = uint32_t(width);
    surface->height = uint32_t(height);
    surface->samples = samples;
    surface->dimension = dim;
    surface->format = format;
    surface->flags = createFlags;
    surface->colorSurface = colour ? 1 : 0;
    return surface;
}
} // namespace

RenderSurfaceHandle NullGfxDevice::CreateRenderColorSurface(TextureID textureID, int width, int height,
                                                            int samples, int depth, int dim, int colorFormat,
                                                            uint32_t createFlags)
{
    NullRenderSurface* surface =
        MakeSurfaceRecord(textureID, width, height, samples, dim, colorFormat, createFlags, true);
    surface->depth = depth;
    return surface;
}

RenderSurfaceHandle NullGfxDevice::CreateRenderDepthSurface(TextureID textureID, int width, int height,
                                                            int samples, int dim, int depthFormat,
                                                            uint32_t createFlags)
{
    return MakeSurfaceRecord(textureID, width, height, samples, dim, depthFormat, createFlags, false);
}

void NullGfxDevice::DestroyRenderSurface(RenderSurfaceHandle& rs)
{
    if (rs == nullptr)
        return;
    // The loop runs over every slot because one surface may be bound in several; a slot left set
    // would point at freed memory.
    for (RenderSurfaceHandle& active : m_ActiveColor)
        if (active == rs)
            active = nullptr;
    if (m_ActiveDepth == rs)
        m_ActiveDepth = nullptr;
    if (m_BackBufferColor == rs)
        m_BackBufferColor = nullptr;
    if (m_BackBufferDepth == rs)
        m_BackBufferDepth = nullptr;
    // The cast restores the type that MakeSurfaceRecord allocated, so the handle must come from
    // this device's create calls.
    delete static_cast<NullRenderSurface*>(rs);
    rs = nullptr;
}

void NullGfxDevice::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles,
                                     RenderSurfaceHandle depthHandle, int, int)
{
    // Writes every slot, so targets of an earlier call do not linger: a count of 1 sets slot 0 and
    // nulls the rest. Handles beyond kMaxActiveRenderTextures are ignored, and a null array clears
    // all slots.
    for (int i = 0; i < kMaxActiveRenderTextures; ++i)
        m_ActiveColor[i] = i < count && colorHandles != nullptr ? colorHandles[i] : nullptr;
    m_ActiveDepth = depthHandle;
    ++m_Stats.renderTargetChanges;
}

RenderSurfaceHandle NullGfxDevice::GetActiveRenderColorSurface(int index)
{
    return index >= 0 && index < kMaxActiveRenderTextures ? m_ActiveColor[index] : nullptr;
}

// Counts the attempt before looking at the state, so calls on a valid device count too. From the
// recoverable state the first call restores the device and a second finds it valid: both return
// true and the count is 2.
bool NullGfxDevice::HandleInvalidState()
{
    ++m_RecoveryAttemptCount;
    switch (m_LostState)
    {
    case kDeviceValid:
        return true;
    case kDeviceLostRecoverable:
        m_LostState = kDeviceValid;
        return true;
    case kDeviceLostFalseRecovery:
        return true;
    case kDeviceLostForever:
        break;
    }
    return false;
}

void NullGfxDevice::BeginFrame()
{
    ++m_BeginFrameCount;
    m_InsideFrame = true;
}

void NullGfxDevice::EndFrame()
{
    ++m_EndFrameCount;
    m_InsideFrame = false;
}

void NullGfxDevice::PresentToScreen()
{
    ++m_PresentCount;
    // The shell may be absent; the present has been counted by then either way.
    if (IGfxShellServices* shell = GetGfxShellServices())
        shell->SendFrameStats();
}

void NullGfxDevice::ResetFrameStats()
{
    ++m_StatsResetCount;
    GfxDevice::ResetFrameStats();
}
