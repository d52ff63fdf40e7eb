/*
 * Holds the state and default behaviour that graphics back ends build on. The constructor resets
 * the built-in shader values, then OnCreate clears counters and flags, points the parameter index
 * tables at an empty one, and sets up the VBO list and the texture name map. Light and projection
 * setters write into m_BuiltinParamValues, and lights are transformed by the view matrix found
 * there, so that matrix has to be set first. VBOs are tracked in a ring that does not own them.
 * Many operations here do nothing or return a neutral value, and the recording calls just report
 * an error.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include <atomic>
#include <cmath>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureGLNameMap.h"
#include "Runtime/Foundation/GfxSupport/VertexChannels.h"

namespace
{
// Process-wide ID counters: the only base state shared between threads, changed by atomic adds with a
// full barrier. The first ID handed out is 1.
std::atomic<uint32_t> s_TextureIDCounter{0};
// Counts apart from the texture counter, so a compute buffer and a texture can carry the same
// number.
std::atomic<uint32_t> s_ComputeBufferIDCounter{0};

const char kNoRecordingError[] = "GfxDevice does not support recording";
} // namespace

// identityMatrix has to agree with textureMatrix: Resolve copies the flag as it stands and does
// not inspect the matrix.
void BuiltinTextureBinding::SetDefault()
{
    textureID = 0;
    dimension = 5;
    textureMatrix.SetIdentity();
    texGen = 0;
    mipBias = 0.0f;
    identityMatrix = true;
    texelSizeName = -1;
}

// Packs the small fields into one word: bits 0-3 hold the dimension, bits 4-7 texGen and bit 8 the
// identity flag. A binding fresh from SetDefault (dimension 5, texGen 0, identity) gives 0x105.
// Values above 15 lose their high bits to the masks.
void ResolvedTextureBinding::Resolve(const BuiltinTextureBinding& binding)
{
    textureID = binding.textureID;
    flags = (uint32_t(binding.dimension) & 15u) | ((uint32_t(binding.texGen) & 15u) << 4) |
            (binding.identityMatrix ? 0x100u : 0u);
    mipBias = binding.mipBias;
    reserved[0] = reserved[1] = reserved[2] = 0;
    matrix = binding.textureMatrix;
}

// The light positions are written after the general clearing, which would otherwise overwrite
// them. Their w of 0 marks a direction instead of a point, the same convention SetupLightBuiltins
// follows.
void BuiltinShaderParamValues::Reset()
{
    for (Vector4f& v : vectors)
        v = Vector4f();
    for (Matrix4x4f& m : matrices)
        for (float& f : m.m_Data)
            f = 0.0f;
    for (int i = 0; i < kMaxSupportedVertexLights; ++i)
        vectors[kBuiltinVecLightPosition0 + i] = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
    scale = Vector4f();
}

namespace
{
const void* s_BuiltinTextureBindings[kBuiltinTextureCount] = {};
}

// Replaces the whole table: slots from count onwards become null, and a null array clears every
// slot. The pointers are stored as they are, so what they point to must live as long as the table
// can be read.
void SetBuiltinTextureBindingTable(const void* const* bindings, int count)
{
    for (int slot = 0; slot < kBuiltinTextureCount; ++slot)
        s_BuiltinTextureBindings[slot] = bindings != nullptr && slot < count ? bindings[slot] : nullptr;
}

// A slot out of range gives null, the same answer as an empty slot.
const void* GetBuiltinTextureBinding(int slot)
{
    return slot >= 0 && slot < kBuiltinTextureCount ? s_BuiltinTextureBindings[slot] : nullptr;
}

// The name is looked up among the per-draw matrices, and the position found selects the entry to
// fill. An unknown or null name returns false and changes nothing, so the caller can treat the
// parameter as an ordinary one. rows and cols are narrowed to 16 bits.
bool BuiltinShaderParamIndices::SetMatrix(const char* name, int index, int rows, int cols, int cbID)
{
    int i = -1;
    if (name == nullptr || !FindBuiltinPerDrawMatrix(name, i))
        return false;
    mat[i].gpuIndex = index;
    mat[i].rows = uint16_t(rows);
    mat[i].cols = uint16_t(cols);
    mat[i].cbID = cbID;
    return true;
}

// The vector counterpart of SetMatrix, with the same answer for unknown and null names.
bool BuiltinShaderParamIndices::SetVector(const char* name, int index, int dim, int cbID)
{
    int i = -1;
    if (name == nullptr || !FindBuiltinPerDrawVector(name, i))
        return false;
    vec[i].gpuIndex = index;
    vec[i].dim = uint16_t(dim);
    vec[i].cbID = cbID;
    return true;
}

// A negative gpuIndex marks an entry the program does not use; index 0 counts as used.
bool BuiltinShaderParamIndices::IsEmpty() const
{
    for (const MatrixParamData& m : mat)
        if (m.gpuIndex >= 0)
            return false;
    for (const VectorParamData& v : vec)
        if (v.gpuIndex >= 0)
            return false;
    return true;
}

// The call to OnCreate runs this class's own version even when a derived device is being built, as
// calls from a constructor do.
GfxDevice::GfxDevice() : m_PropertyRecords(kMemDynamicArray), m_PropertyValues(kMemDynamicArray)
{
    m_BuiltinParamValues.Reset();
    OnCreate();
}

void GfxDevice::OnCreate()
{
    m_Stats.ClearCounters();
    m_SavedStats.ClearCounters();
    m_InsideFrame = false;
    m_IsRecording = false;
    m_IsThreadable = false;
    m_InvertProjectionMatrix = false;
    m_BackBufferDepthFormat = 0;
    for (void*& texture : m_ActiveRenderTextures)
        texture = nullptr;
    m_ActiveRenderTextureCount = 0;
    // Pointing at an empty table rather than at null lets readers follow the pointer without a
    // check.
    for (const BuiltinShaderParamIndices*& indices : m_BuiltinParamIndices)
        indices = &m_EmptyBuiltinParamIndices;
    InitVBOList();
    InitTextureGLNameMap();
}

// The VBO list goes last. VBOs still in it are unlinked, so those that outlive the device keep no
// links into the freed list head.
GfxDevice::~GfxDevice()
{
    ReleaseBatchingState(m_Batching);
    m_Batching = nullptr;
    ReleaseVBOList();
}

void GfxDevice::InitVBOList()
{
    // Run again by the back ends after their set-up: the VBOs of the old list are let go, not destroyed.
    ReleaseVBOList();
    // The head is a sentinel linked to itself, which is how an empty ring looks. Inserting and
    // removing therefore need no special case for the first or last element.
    m_VBOList = KAVRA_NEW(VBOListElement, kMemGfxDevice)();
    m_VBOList->prev = m_VBOList;
    m_VBOList->next = m_VBOList;
}

void GfxDevice::ReleaseVBOList()
{
    if (m_VBOList == nullptr)
        return;
    // The VBOs belong to their meshes; they only leave the list.
    while (m_VBOList->next != m_VBOList)
        m_VBOList->next->RemoveFromList();
    KAVRA_DELETE(m_VBOList, kMemGfxDevice);
    m_VBOList = nullptr;
}

// Puts the VBO at the front of the ring. One that is already elsewhere in a list is unlinked
// first, so it moves and is not entered twice.
void GfxDevice::RegisterVBO(VBO* vbo)
{
    if (vbo == nullptr || m_VBOList == nullptr)
        return;
    if (vbo->prev == m_VBOList)
        return; // already at the front of this list
    vbo->RemoveFromList();
    vbo->next = m_VBOList->next;
    vbo->prev = m_VBOList;
    // The old front has to be linked back before the head's next is overwritten, since that
    // pointer is the way to reach it.
    m_VBOList->next->prev = vbo;
    m_VBOList->next = vbo;
}

void GfxDevice::UnregisterVBO(VBO* vbo)
{
    if (vbo != nullptr)
        vbo->RemoveFromList();
}

// Walks the ring until it returns to the head, which is a bare list element and must not be cast
// to VBO. The list has to exist; the head is not checked for null.
void GfxDevice::ForEachVBOReset()
{
    for (VBOListElement* e = m_VBOList->next; e != m_VBOList;)
    {
        // Read before the call, so the walk goes on even if the current element leaves the list
        // during it.
        VBOListElement* next = e->next;
        static_cast<VBO*>(e)->MarkBuffersLost();
        e = next;
    }
}

// Same walk as ForEachVBOReset, but each VBO is recreated, and the dynamic VBO is handled
// afterwards through its own accessor.
void GfxDevice::ForEachVBOUnload()
{
    for (VBOListElement* e = m_VBOList->next; e != m_VBOList;)
    {
        VBOListElement* next = e->next;
        static_cast<VBO*>(e)->Recreate();
        e = next;
    }
    GetDynamicVBO().Recreate();
}

// Counts by walking the ring, so the cost grows with the number of VBOs.
size_t GfxDevice::GetVBOCount() const
{
    size_t count = 0;
    for (const VBOListElement* e = m_VBOList->next; e != m_VBOList; e = e->next)
        ++count;
    return count;
}

// Too long a list is reported and cut to the limit instead of being refused.
void GfxDevice::SetActiveRenderTextures(void* const* textures, size_t count)
{
    if (count > kMaxActiveRenderTextures)
    {
        ErrorString(FormatString("Too many active render textures: %zu (at most %d)", count,
                                 int(kMaxActiveRenderTextures)));
        count = kMaxActiveRenderTextures;
    }
    // Runs over the full array, so no pointer from an earlier, longer list stays behind.
    for (size_t i = 0; i < kMaxActiveRenderTextures; ++i)
        m_ActiveRenderTextures[i] = i < count && textures != nullptr ? textures[i] : nullptr;
    m_ActiveRenderTextureCount = count;
}

// Fills the four built-in vectors of one light (colour, position, spot direction, attenuation) in
// view space. The view matrix is read at the time of the call, so a later change of view does not
// reach lights that were set before it.
void GfxDevice::SetupLightBuiltins(int light, const GfxVertexLight& data)
{
    if (light < 0 || light >= kMaxSupportedVertexLights)
    {
        ErrorString(FormatString("Light index %d is outside the %d built-in lights", light,
                                 int(kMaxSupportedVertexLights)));
        return;
    }
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    const Matrix4x4f& view = values.GetMatrix(kBuiltinMatView);

    values.GetVector(kBuiltinVecLightColor0 + light) = data.color;

    const Vector3f position = data.position.xyz();
    // A directional light stores its negated direction with w = 0. The other types store a
    // view-space point with w = 1, so the same vector serves both kinds and w tells them apart.
    if (data.type == kGfxLightDirectional)
    {
        const Vector3f toLight = view.MultiplyVector3(position);
        values.GetVector(kBuiltinVecLightPosition0 + light) =
            Vector4f(-toLight.x, -toLight.y, -toLight.z, 0.0f);
    }
    else
        values.GetVector(kBuiltinVecLightPosition0 + light) = Vector4f(view.MultiplyPoint3(position), 1.0f);

    const float rangeSquared = data.range * data.range;
    // A positive spotAngle, not the light type, selects the cone values.
    if (data.spotAngle > 0.0f)
    {
        const Vector3f dir = view.MultiplyVector3(data.spotDirection.xyz());
        values.GetVector(kBuiltinVecSpotDirection0 + light) = Vector4f(-dir.x, -dir.y, -dir.z, 0.0f);
        // Converts the full cone angle from degrees to radians; half of it is the outer edge and a
        // quarter the inner one. For 60 degrees, cosOuter is cos 30 = 0.866, cosInner is cos 15 =
        // 0.966, and inverse is about 10.01. With these, (c - cosOuter) * inverse runs from 0 at
        // the outer edge to 1 at the inner one.
        const float radians = data.spotAngle / 360.0f * 2.0f * 3.1415927f;
        const float cosOuter = std::cos(radians * 0.5f);
        const float cosInner = std::cos(radians * 0.25f);
        const float difference = cosInner - cosOuter;
        // Very small angles can round both cosines to the same value; 1 then stands in for the
        // division by zero.
        const float inverse = difference != 0.0f ? 1.0f / difference : 1.0f;
        values.GetVector(kBuiltinVecLightAtten0 + light) =
            Vector4f(cosOuter, inverse, data.quadAtten, rangeSquared);
    }
    else
    {
        // Without a cone the direction is a fixed unit vector, and the cutoff cosine of -1
        // excludes no direction.
        values.GetVector(kBuiltinVecSpotDirection0 + light) = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
        values.GetVector(kBuiltinVecLightAtten0 + light) =
            Vector4f(-1.0f, 1.0f, data.quadAtten, rangeSquared);
    }
}

// Converts a projection from OpenGL clip space in place. It must be applied once per matrix,
// because a second pass would squeeze the depth again. With OpenGL clip space the matrix stays
// untouched, and invertY has no effect.
void AdjustProjectionForDevice(Matrix4x4f& matrix, bool usesOpenGLClipSpace, bool invertY)
{
    if (usesOpenGLClipSpace)
        return;
    // Negating the whole of row 1 negates the clip-space y of whatever is projected.
    if (invertY)
        for (int column = 0; column < 4; ++column)
            matrix.Get(1, column) = -matrix.Get(1, column);
    // Depth range -1..1 to 0..1.
    for (int column = 0; column < 4; ++column)
        matrix.Get(2, column) = 0.5f * matrix.Get(2, column) + 0.5f * matrix.Get(3, column);
}

// Base bodies, in table order.

void GfxDevice::BeginExternalRendering()
{
    // State is invalidated on both sides of the external rendering: here before it starts and
    // again in EndExternalRendering.
    InvalidateState();
}

void GfxDevice::EndExternalRendering()
{
    InvalidateState();
}

void GfxDevice::SetDeviceMode(int mode)
{
    m_DeviceMode = mode;
}

void GfxDevice::SetInvertProjectionMatrix(bool enable)
{
    // The projection is flipped by negating what is stored, so a repeated call with the same value
    // would undo the flip if it got past this test.
    if (enable == m_InvertProjectionMatrix)
        return;
    m_InvertProjectionMatrix = enable;
    // The sign in x is kept in step with the flip, so shader values and projection matrix agree.
    m_BuiltinParamValues.GetVector(kBuiltinVecProjectionParams).x = enable ? -1.0f : 1.0f;
    Matrix4x4f& projection = m_BuiltinParamValues.GetMatrix(kBuiltinMatProjection);
    projection.Get(1, 1) = -projection.Get(1, 1);
    projection.Get(1, 3) = -projection.Get(1, 3);
}

void GfxDevice::RecordSetBlendState(const DeviceBlendState*, const Surfex::FloatValue&,
                                    const Surfex::PropertySheet*)
{
    ErrorString(kNoRecordingError);
}

// The type is split into its two parts: 5, for example, gives normalisation mode 1 and a mirrored
// winding, while 1 gives the same mode without mirroring.
void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType)
{
    SetWorldMatrix(matrix);
    // Bits 0-1: how normals are renormalised; bit 2: odd negative scale (mirrored winding).
    SetNormalizationBackface(transformType & 3, ((transformType >> 2) & 1) != 0);
}

// The value travels in w, and x, y and z are overwritten with 0.
void GfxDevice::SetInverseScale(float invScale)
{
    m_BuiltinParamValues.scale = Vector4f(0.0f, 0.0f, 0.0f, invScale);
}

void GfxDevice::RecordSetMaterial(const Surfex::VectorValue&, const Surfex::VectorValue&,
                                  const Surfex::VectorValue&, const Surfex::VectorValue&,
                                  const Surfex::FloatValue&, const Surfex::PropertySheet*)
{
    ErrorString(kNoRecordingError);
}

void GfxDevice::RecordSetColor(const Surfex::VectorValue&, const Surfex::PropertySheet*)
{
    ErrorString(kNoRecordingError);
}

// Replaces the previous properties, never merges with them. Both arrays are copied into the
// device's own, so the caller's arrays need not outlive the call, and a block with null pointers
// leaves the device without properties.
void GfxDevice::SetMaterialProperties(const GfxPropertyBlockView& block)
{
    m_PropertyRecords.clear();
    m_PropertyValues.clear();
    if (block.records != nullptr)
        m_PropertyRecords.assign(block.records, block.records + block.recordCount);
    if (block.values != nullptr)
        m_PropertyValues.assign(block.values, block.values + block.valueCount);
}

GpuProgram* GfxDevice::CreateGpuProgram(std::string_view source, GpuProgramCreateOutput& output)
{
    return CreateGpuProgramFromSource(source, output);
}

// Deletion is delegated to the shader program services. While none are installed, nothing is
// deleted.
void GfxDevice::DestroySubProgram(Surfex::SubProgram* subprogram)
{
    if (subprogram == nullptr)
        return;
    if (IGfxShaderProgramServices* services = GetGfxShaderProgramServices())
        services->DeleteSubProgram(subprogram);
}

// Goes one by one through DestroySubProgram, which skips null entries.
void GfxDevice::DestroySubPrograms(Surfex::SubProgram* const* subprograms, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        DestroySubProgram(subprograms[i]);
}

// Hands the whole array to the services in one call, so null entries are passed on and not
// filtered out as in DestroySubPrograms.
void GfxDevice::FreeSubPrograms(Surfex::SubProgram* const* subprograms, size_t count)
{
    if (count == 0)
        return;
    if (IGfxShaderProgramServices* services = GetGfxShaderProgramServices())
        services->DeleteSubPrograms(subprograms, count);
}

// A null program is allowed, as delete ignores it.
void GfxDevice::DestroyGpuProgram(const GpuProgram* program)
{
    delete program;
}

void GfxDevice::SetConstantBufferInfo(int, int) {}

void GfxDevice::RecordEnableFog(int, const Surfex::VectorValue&, const Surfex::FloatValue&,
                                const Surfex::FloatValue&, const Surfex::FloatValue&,
                                const Surfex::PropertySheet*)
{
    ErrorString(kNoRecordingError);
}


void GfxDevice::AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls)
{
    m_Stats.AddBatchingStats(batchedTris, batchedVerts, batchedCalls);
}

// The flags are dropped here and the call becomes a plain SetRenderTargets.
void GfxDevice::SetRenderTargetsWithFlags(int count, RenderSurfaceHandle* colorHandles,
                                          RenderSurfaceHandle depthHandle, int mipLevel, int face, uint32_t)
{
    SetRenderTargets(count, colorHandles, depthHandle, mipLevel, face);
}

void GfxDevice::ResetActiveSurfacesClearedFlag() {}
void GfxDevice::ResetSurfaceClearedFlag(RenderSurfaceHandle) {}
void GfxDevice::ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle) {}

RenderSurfaceHandle GfxDevice::GetBackBufferColorSurface()
{
    return m_BackBufferColor;
}

RenderSurfaceHandle GfxDevice::GetBackBufferDepthSurface()
{
    return m_BackBufferDepth;
}

void GfxDevice::SetBackBufferColorSurface(RenderSurfaceHandle color)
{
    m_BackBufferColor = color;
}

void GfxDevice::SetBackBufferDepthSurface(RenderSurfaceHandle depth)
{
    m_BackBufferDepth = depth;
}

bool GfxDevice::IsRenderTargetSizeSupported(int width, int height) const
{
    // A surface needs at least one pixel in each direction.
    const int maxSize = GetGraphicsCaps().maxRenderTextureSize;
    // The limit itself is still accepted.
    return width > 0 && height > 0 && width <= maxSize && height <= maxSize;
}

void GfxDevice::SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) {}

TextureID GfxDevice::CreateTextureID()
{
    // fetch_add returns the value before the addition, so adding 1 gives each caller the number it
    // has just claimed, even when threads ask at the same time. ID 0 is not handed out until the
    // 32-bit counter wraps.
    return s_TextureIDCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
}

// Nothing goes back to the counter, so freeing a texture ID does not make its number available
// again.
void GfxDevice::FreeTextureID(TextureID) {}

// The native pointer value is itself the handle here, so it is returned unchanged.
NativeTextureHandle GfxDevice::ResolveNativeTexturePointer(intptr_t nativeTex)
{
    return nativeTex;
}

void GfxDevice::RegisterNativeTexture(TextureID texture, NativeTextureHandle nativeTex)
{
    // Reserved keys are turned away before the map is touched.
    if (!IsValidTextureGLNameKey(texture))
    {
        ErrorString(FormatString(
            "RegisterNativeTexture: texture ID 0x%08X is reserved and cannot name a texture", texture));
        return;
    }
    // Registering the same ID again replaces the earlier name. GetNativeTextureID reads from this
    // map.
    GetTextureGLNameMap()[texture] = nativeTex;
}

GfxTileSize GfxDevice::CreateTiledTexture(TextureID, int, int, int, int, int)
{
    return GfxTileSize{1, 1};
}

void GfxDevice::UploadTextureTile(TextureID, int, int, int, const uint8_t*, int, int) {}

// The rectangle is ignored and the whole frame is presented.
void GfxDevice::PresentFrame(const GfxPresentRect*)
{
    PresentToScreen();
}

bool GfxDevice::HandleInvalidState()
{
    return true;
}

void GfxDevice::ResetDynamicResourcesHook() {}

// The CPU fences form a consistent set of stubs: inserting and asking for the next one both give
// 0, and waiting returns at once.
uint32_t GfxDevice::InsertCPUFence()
{
    return 0;
}

uint32_t GfxDevice::GetNextCPUFence()
{
    return 0;
}

void GfxDevice::WaitOnCPUFence(uint32_t) {}
void GfxDevice::AcquireThreadOwnership() {}
void GfxDevice::ReleaseThreadOwnership() {}

namespace
{
// Corner directions of a regular dodecahedron of circumradius 1, four rings of five from top to
// bottom, to three decimals.
const float kDodecahedronCorners[20][3] = {
    {0.607f, 0.0f, 0.795f},     {0.188f, 0.577f, 0.795f},   {-0.491f, 0.357f, 0.795f},
    {-0.491f, -0.357f, 0.795f}, {0.188f, -0.577f, 0.795f},  {0.982f, 0.0f, 0.188f},
    {0.304f, 0.934f, 0.188f},   {-0.795f, 0.577f, 0.188f},  {-0.795f, -0.577f, 0.188f},
    {0.304f, -0.934f, 0.188f},  {0.795f, 0.577f, -0.188f},  {-0.304f, 0.934f, -0.188f},
    {-0.982f, 0.0f, -0.188f},   {-0.304f, -0.934f, -0.188f}, {0.795f, -0.577f, -0.188f},
    {0.491f, 0.357f, -0.795f},  {-0.188f, 0.577f, -0.795f}, {-0.607f, 0.0f, -0.795f},
    {-0.188f, -0.577f, -0.795f}, {0.491f, -0.357f, -0.795f},
};

// The twelve pentagons as corner indices, each in order around its rim; the first is the top ring.
const int kDodecahedronFaces[12][5] = {
    {0, 1, 2, 3, 4},     {0, 5, 10, 6, 1},    {1, 6, 11, 7, 2},    {2, 7, 12, 8, 3},
    {3, 8, 13, 9, 4},    {4, 9, 14, 5, 0},    {15, 10, 5, 14, 19}, {16, 11, 6, 10, 15},
    {17, 12, 7, 11, 16}, {18, 13, 8, 12, 17}, {19, 14, 9, 13, 18}, {19, 18, 17, 16, 15},
};

// Ratio of the dodecahedron's circumradius to its inradius.
const float kDodecahedronCircumPerInradius = 1.258408f;
} // namespace

// The built-in cube (kind 0) and sphere (kind 1, a dodecahedron whose inscribed sphere has radius
// size), drawn through the immediate-mode operations with whatever state is current.
void GfxDevice::ImmediateShape(int shape, float x, float y, float z, float size)
{
    // Here size is half the edge length: a cube at x = 0 with size 1 spans -1 to 1.
    if (shape == 0)
    {
        const float x0 = x - size, x1 = x + size;
        const float y0 = y - size, y1 = y + size;
        const float z0 = z - size, z1 = z + size;
        ImmediateBegin(kPrimitiveQuads);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        // Six quads of four corners. Each runs counter-clockwise seen from outside in right-handed
        // axes, and this order has to be kept for back-face culling to treat the sides alike.
        const float corners[24][3] = {
            // back (z-)
            {x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0},
            // front (z+)
            {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1},
            // left (x-)
            {x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1},
            // right (x+)
            {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1},
            // bottom (y-)
            {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1},
            // top (y+)
            {x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1},
        };
        for (const auto& c : corners)
            ImmediateVertex(c[0], c[1], c[2]);
        ImmediateEnd();
    }
    else if (shape == 1)
    {
        // The table's corners lie at distance 1 from the centre, so the scale is enlarged until
        // the faces, not the corners, reach size. For size 1 the corners lie at about 1.258 and
        // the face centres at 1.
        const float r = size * kDodecahedronCircumPerInradius;
        ImmediateBegin(kPrimitiveTriangles);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const auto& face : kDodecahedronFaces)
        {
            // Three triangles fanned from the face's first corner.
            for (int t = 1; t <= 3; ++t)
            {
                // For t = 1, 2, 3 this takes rim positions (0,1,2), (0,2,3) and (0,3,4), which
                // keeps the winding of the face table. Twelve faces give 36 triangles, or 108
                // vertices.
                const int corners[3] = {face[0], face[t], face[t + 1]};
                for (int c : corners)
                {
                    const float* d = kDodecahedronCorners[c];
                    ImmediateVertex(x + r * d[0], y + r * d[1], z + r * d[2]);
                }
            }
        }
        ImmediateEnd();
    }
    else
    {
        // Tested before ImmediateBegin, so an unknown kind leaves no open primitive behind.
        LogEngineMessage("Unknown ImmediateShape", 0, "", __LINE__, kLogFatal, 0);
    }
}

void GfxDevice::AfterDrawCall() {}
void GfxDevice::ReservedSyncCall(uint64_t) {}

void GfxDevice::ResetFrameStats()
{
    m_Stats.ClearCounters();
}

void GfxDevice::BeginFrameStats()
{
    m_Stats.BeginFrameTiming();
}

void GfxDevice::EndFrameStats()
{
    m_Stats.EndFrameTiming();
}

// Saves the draw and main-thread groups so that RestoreStats can drop what is counted in between.
// There is a single saved copy: a second save before the restore overwrites the first, so the
// pairs cannot be nested.
void GfxDevice::SaveStats()
{
    m_SavedStats.CopyDrawGroup(m_Stats);
    m_SavedStats.CopyMainThreadGroup(m_Stats);
}

// Counters outside the two copied groups keep what they gathered since SaveStats.
void GfxDevice::RestoreStats()
{
    m_Stats.CopyDrawGroup(m_SavedStats);
    m_Stats.CopyMainThreadGroup(m_SavedStats);
}

void GfxDevice::SynchronizeStats() {}

// The base tracks no target size, so 0 means unknown and not an empty target.
int GfxDevice::GetCurrentTargetWidth() const
{
    return 0;
}

int GfxDevice::GetCurrentTargetHeight() const
{
    return 0;
}

void GfxDevice::ReservedNoOp1() {}
void GfxDevice::ReservedNoOp2() {}

int GfxDevice::GetDefaultRTFormat() const
{
    return 0;
}

int GfxDevice::GetDefaultHDRRTFormat() const
{
    return 2;
}

void* GfxDevice::GetNativeGfxDevice()
{
    return nullptr;
}

void* GfxDevice::GetNativeTexturePointer(TextureID)
{
    return nullptr;
}

// Gives the name stored by RegisterNativeTexture, cut to 32 bits, or 0 when there is none.
uint32_t GfxDevice::GetNativeTextureID(TextureID id)
{
    if (!IsValidTextureGLNameKey(id))
    {
        ErrorString(
            FormatString("GetNativeTextureID: texture ID 0x%08X is reserved and names no texture", id));
        return 0;
    }
    const TextureGLNameMap& map = GetTextureGLNameMap();
    // find is used because operator[] would add an entry for each unknown ID that is asked about.
    TextureGLNameMap::const_iterator it = map.find(id);
    return it != map.end() ? uint32_t(it->second) : 0u;
}

// The event is dropped when no plugin services are installed.
void GfxDevice::IssuePluginEvent(int eventID)
{
    if (IGfxPluginEventServices* services = GetGfxPluginEventServices())
        services->DispatchPluginRenderEvent(eventID);
}

// Numbers compute buffers the way CreateTextureID numbers textures, starting at 1.
uint32_t GfxDevice::CreateComputeBufferID()
{
    return s_ComputeBufferIDCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
}

void GfxDevice::FreeComputeBufferID(uint32_t) {}
void GfxDevice::SetComputeBufferData(uint32_t, const void*, size_t) {}
// The destination is not written, so the caller's memory keeps its previous contents.
void GfxDevice::GetComputeBufferData(uint32_t, void*, size_t) {}
void GfxDevice::CopyComputeBufferCount(uint32_t, uint32_t, uint32_t) {}
void GfxDevice::SetRandomWriteTargetTexture(int, TextureID) {}
void GfxDevice::SetRandomWriteTargetBuffer(int, uint32_t) {}
void GfxDevice::ClearRandomWriteTargets() {}
void GfxDevice::DrawProceduralIndirect(int, uint32_t, uint32_t) {}

// The code bytes are not looked at; null is the answer for whatever input.
ComputeProgramHandle GfxDevice::CreateComputeProgram(const uint8_t*, size_t)
{
    return nullptr;
}

void GfxDevice::DestroyComputeProgram(ComputeProgramHandle&) {}
// The output handles are left as the caller had them, so they must not be read as newly created
// buffers.
void GfxDevice::CreateComputeConstantBuffers(unsigned, const uint32_t*, ComputeBufferHandle*) {}
void GfxDevice::DestroyComputeConstantBuffers(unsigned, ComputeBufferHandle*) {}
void GfxDevice::CreateComputeBuffer(uint32_t, size_t, size_t, uint32_t) {}
void GfxDevice::DestroyComputeBuffer(uint32_t) {}
void GfxDevice::UpdateComputeConstantBuffers(unsigned, ComputeBufferHandle*, uint32_t, const uint32_t*,
                                             const uint8_t*)
{
}
void GfxDevice::UpdateComputeResources(const ComputeResourceBindings&) {}
void GfxDevice::DispatchComputeProgram(ComputeProgramHandle, unsigned, unsigned, unsigned) {}
void GfxDevice::DrawNullGeometry(GfxPrimitiveType, int, int) {}
void GfxDevice::DrawNullGeometryIndirect(GfxPrimitiveType, uint32_t, uint32_t) {}
void GfxDevice::SetStereoTarget(int) {}

int GfxDevice::GetStereoTarget() const
{
    return 0;
}

// False tells the caller that the display was not switched.
bool GfxDevice::SetDisplayTarget(int)
{
    return false;
}

// Reports the misuse and returns without setting shaders.
void GfxThreadableDevice::SetShadersMainThread(const GfxShaderSet&, const Surfex::PropertySheet*)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

EngineString GetGPUUnsupportedReason()
{
    return EngineString();
}
