/*
 * Records rendering state for Metal and passes it on to the encoder, the frame helpers and the
 * programs. CreateGfxDeviceMetal fills the capabilities and then builds the device, whose setters
 * store matrices, materials, lights and state objects, write shader-visible values into the
 * built-in parameters and raise dirty flags for state that lives on an encoder. When an encoder
 * opens, a callback into ForgetEncoderState drops what was remembered about the previous one.
 * Target switches, presents and read-backs go further and call InvalidateState, after which
 * programs, states and texture stages are set again before drawing. Projection is set before view
 * and view before world, because SetViewMatrix multiplies by the current projection and resets the
 * world matrix.
 */
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Math/Half.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Metal/MetalBuffers.h"
#include "Runtime/GfxDevice/Metal/MetalPrograms.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/TexEnvServices.h"

namespace
{
// The fog ring holds 32768 / 32 = 1024 records. A record fills 24 bytes of its 32-byte slot: four
// floats, then four halves. m_FogOffset therefore stays a multiple of 32, and dividing it by 32
// gives the index into m_FogRecordFrames.
constexpr uint64_t kFogBufferBytes = 32768;
constexpr uint64_t kFogRecordBytes = 32;
// Past this many pending vertices ImmediateVertex flushes at the next primitive boundary. The test
// is "greater than", so quads flush at 2044 vertices (511 quads) and triangles at 2046 (682
// triangles).
constexpr int kMaxImmediatePending = 2043;

Matrix4x4f Identity()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

// The name is looked up on each call, and a name that FindBuiltinVector does not know is ignored
// without a message. A misspelt name therefore shows up only as a value that does not reach the
// shaders. SetBuiltinMatrix behaves the same way.
void SetBuiltinVector(BuiltinShaderParamValues& values, const char* name, const Vector4f& value)
{
    int index = 0;
    if (FindBuiltinVector(name, index))
        values.GetVector(index) = value;
}

void SetBuiltinMatrix(BuiltinShaderParamValues& values, const char* name, const Matrix4x4f& value)
{
    int index = 0;
    if (FindBuiltinMatrix(name, index))
        values.GetMatrix(index) = value;
}

Vector4f ToVector(const ColorRGBAf& c)
{
    return Vector4f(c.r, c.g, c.b, c.a);
}

// The position of a name is the index callers pass to GetMetalDescriptorClass, so the order here
// has to match the index constants. The array takes its size from the count: an extra name does
// not compile, while a missing one leaves a null pointer at the end for LoadMetalClasses to trip
// over.
const char* const kMetalClassNames[kMetalDescriptorClassCount] = {
    "MTLDepthStencilDescriptor",
    "MTLStencilDescriptor",
    "MTLRenderPipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor",
    "MTLRenderPassDescriptor",
    "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor",
    "MTLRenderPassDepthAttachmentDescriptor",
    "MTLRenderPassStencilAttachmentDescriptor",
    "MTLSamplerDescriptor",
    "MTLVertexDescriptor",
    "MTLVertexAttributeDescriptor",
    "MTLVertexBufferLayoutDescriptor",
    "MTLTextureDescriptor",
};
// Shared by the whole process and refilled by LoadMetalClasses each time a device is constructed.
// An entry whose class was not found stays an empty object.
MetalClass s_MetalClasses[kMetalDescriptorClassCount];

// A texture-combiner set: the stage count, the stage descriptions (owned by the caller, which keeps them
// while the set lives) and, per unit, a texgen mode that replaces the environment's (15 = none).
struct TextureCombinersMetal : TextureCombinersBase
{
    // May be null while stageCount is positive. SetTextureCombiners then resolves each unit with a
    // null texture environment, and SetTextureCombinersThreadable gives each unit the pass-through
    // combiner.
    const ShaderCombinerStage* stages = nullptr;
    uint8_t texGenOverride[8] = {15, 15, 15, 15, 15, 15, 15, 15};
};
} // namespace

// The matrix and its flag are kept in step: identityMatrix is 1 exactly because the matrix is set
// to identity here. Position and normal needs are cleared too, so a caller resetting stages also
// clears the device's two per-unit texgen masks, as InvalidateState does.
void TextureStageMetal::Reset()
{
    matrix = Identity();
    color = Vector4f(-1.0f, -1.0f, -1.0f, -1.0f);
    colorCombiner = -1;
    alphaCombiner = -1;
    dimension = 0;
    texGen = 255;
    identityMatrix = 1;
    projected = 0;
    needsPosition = 0;
    needsNormal = 0;
}

void InitMetalCaps(const MetalDevice& device)
{
    PrintfConsole("Initializing Metal device caps\n");
    // The capabilities are one global object, so values left by an earlier device are wiped before
    // the Metal ones go in. Later code in the device reads them back, for example maxTextureSize
    // in UploadTexture2D and maxTexUnits in SetTextureCombinersThreadable.
    ResetGraphicsCaps();
    GfxDeviceCaps& caps = GetGraphicsCaps();
    caps.rendererString = device.name();
    caps.vendorString = "Apple";
    caps.versionString = "Metal";
    caps.displayVersionString = "Metal";
    caps.driverVersionString = "Metal";
    caps.shaderLevel = 30;
    caps.maxLights = 8;
    caps.maxAnisoLevel = 16;
    caps.maxTexImageUnits = 16;
    caps.maxTexUnits = 16;
    caps.maxTexCoords = 8;
    caps.maxTextureSize = 4096;
    caps.maxCubeMapSize = 4096;
    caps.maxRenderTextureSize = 4096;
    caps.maxMRTs = 4;
    caps.hasAnisoFilter = true;
    caps.hasMipLevelBias = true;
    caps.hasMipMaxLevel = true;
    caps.npotSupport = 2;
    caps.npotRenderTextureSupport = 2;
    caps.hasMultiSample = true;
    caps.hasMultiSampleRTT = true;
    caps.maxSamples = 4;
    caps.hasBlendMinMax = true;
    caps.has3DTexture = true;
    caps.hasRenderToTexture = true;
    caps.hasRenderToCubemap = true;
    caps.hasRenderTargetStencil = true;
    caps.hasStencilInDepthTexture = true;
    caps.hasTwoSidedStencil = true;
    caps.hasNativeDepthTexture = true;
    caps.hasStencilWithDepthTextures = true;
    caps.hasNativeShadowMap = true;
    caps.hasSRGBReadWrite = true;
    caps.has16BitFloatVertex = true;
    // Support starts as false for the entire table and is then switched on by format number. A
    // format added to the enumeration stays unsupported until it is listed below; 10, 11 and 12,
    // for example, are off because the list goes from 9 to 13.
    for (int format = 0; format < kTextureFormatCount; ++format)
        caps.supportsTextureFormat[format] = false;
    for (TextureFormat format : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 13u, 14u, 17u})
        caps.supportsTextureFormat[format] = true;
    for (int format = 30; format <= 33; ++format)
        caps.supportsTextureFormat[format] = true;
    for (int format = 41; format <= 47; ++format)
        caps.supportsTextureFormat[format] = true;
    // Gives true for 0 to 6, 8 and 11 to 19, and false for 7, 9, 10 and anything from 20 up.
    for (int format = 0; format < kRenderTextureFormatCount; ++format)
        caps.supportsRenderTextureFormat[format] = format <= 6 || format == 8 || (format >= 11 && format <= 19);
}

// Returns null when there is no shell or the shell supplies no Metal device, so the caller has to
// check. Otherwise the caller receives a newly allocated device. The capabilities are filled
// before the constructor runs, so no method of the object can see them empty.
GfxDevice* CreateGfxDeviceMetal()
{
    IGfxShellServices* shell = GetGfxShellServices();
    int width = 0;
    int height = 0;
    MetalDevice device;
    if (shell != nullptr)
    {
        shell->InitMainDisplayRendering(width, height);
        shell->GetMetalDevice(device);
    }
    PrintfConsole("Init: screen size %ix%i\n", width, height);
    // Runs before the device check, so the window rectangle is set even when creation then fails;
    // without a shell it is 0 by 0.
    if (IGfxRenderingServices* rendering = GetGfxRenderingServices())
        rendering->SetWindowRect(0.0f, 0.0f, float(width), float(height));
    if (!device)
        return nullptr;
    InitMetalCaps(device);
    return new GfxDeviceMetal(device);
}

// Gives null unless the active device is the Metal one. The renderer kind is compared first and
// the cast is checked as well, so a device that reports Metal but has another type also yields
// null instead of a wrong pointer.
GfxDeviceMetal* GetRealGfxDeviceMetal()
{
    if (!IsGfxDevicePresent())
        return nullptr;
    GfxDevice& device = GetRealGfxDevice();
    return device.GetRenderer() == kGfxRendererMetal ? dynamic_cast<GfxDeviceMetal*>(&device) : nullptr;
}

// A missing shell, bundle or class does not stop start-up. Each class that cannot be found logs
// its own error and leaves an empty entry, so without a bundle there is one error per name.
void LoadMetalClasses()
{
    IGfxShellServices* shell = GetGfxShellServices();
    MetalBundle* bundle = shell != nullptr ? shell->GetMetalBundle() : nullptr;
    for (int i = 0; i < kMetalDescriptorClassCount; ++i)
    {
        s_MetalClasses[i] = bundle != nullptr ? bundle->classNamed(kMetalClassNames[i]) : MetalClass();
        if (!s_MetalClasses[i])
            ErrorString(FormatString("Metal: class %s was not found in the Metal framework", kMetalClassNames[i]));
    }
}

// An index outside the table returns a reference to a static empty object, so the result can be
// tested like an entry whose class was not found. The reference stays valid for the life of the
// process.
const MetalClass& GetMetalDescriptorClass(int index)
{
    static const MetalClass none;
    return index >= 0 && index < kMetalDescriptorClassCount ? s_MetalClasses[index] : none;
}

GfxDeviceMetal::GfxDeviceMetal(const MetalDevice& device) : m_Device(device)
{
    m_World = m_View = m_Projection = m_DeviceProjection = m_WorldView = Identity();
    for (TextureStageMetal& stage : m_Stages)
        stage.Reset();
    m_Bindings.Init();
    MetalSetFrameDevice(device);
    LoadMetalClasses();
    m_BackBufferColor = MetalGetBackBufferColor();
    m_BackBufferDepth = MetalGetBackBufferDepth();
    // The callback keeps a raw pointer to this object, as does the frame-completed callback
    // further down. The destructor withdraws both before it releases anything.
    MetalSetEncoderOpenedCallback(&GfxDeviceMetal::OnEncoderOpened, this);
    OnCreate();
    // Has to come before InvalidateState, which copies m_DefaultDepth into m_Depth. In the other
    // order the device would start with whatever m_DefaultDepth held before, and draws would lack
    // the default depth state.
    m_DefaultDepth = CreateDepthState(DepthStateDesc::Default());
    InvalidateState();
    ResetFrameStats();
    SetRendererKind(kGfxRendererMetal);
    m_UsesOpenGLTextureCoords = false;
    m_UsesHalfTexelOffset = false;
    SetThreadable(true);
    m_DeviceMode = -1;
    m_BackBufferDepthFormat = 2;
    m_NormalizationMode = -1;
    m_NormalizationBackface = m_UserBackface = m_Wireframe = false;

    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_DefaultColorBuffer = m_Device.newBufferWithBytes(ones, sizeof(ones), kMetalResourceOptionsDefault);
    m_FogBuffer = m_Device.newBufferWithLength(kFogBufferBytes, kMetalResourceOptionsDefault);
    m_FogBuffer.setLabel("FogConstantBuffer");
    m_FogOffset = 0;
    // Guarantees that the first EnableFog writes a record. The first two cached values are density
    // * 1.2011224 and density * 1.442695, which cannot both be -1, so no fog setting compares
    // equal to this filling.
    std::fill(std::begin(m_FogCache), std::end(m_FogCache), -1.0f);
    // One entry per fog record: the frame that last wrote it, or -1 when the record has not been
    // written in the current buffer.
    m_FogRecordFrames.assign(kFogBufferBytes / kFogRecordBytes, -1);

    m_ConstantRing.SetDevice(device);
    m_ConstantRing.BeginFrame(0);
    MetalSetFrameCompletedCallback(&GfxDeviceMetal::OnFrameCompleted, this);
    SelectSharedIndexChunk(m_FrameIndex);
    SetGpuProgramMaker(kGpuProgramFamilyMetal, MakeGpuProgramMetal);
}

// Callbacks go first, because a call arriving during teardown would reach a half-destroyed object.
// The dynamic buffer and the cached pipelines, samplers and layouts are dropped next, then the
// texture table, and the shared frame state is reset last.
GfxDeviceMetal::~GfxDeviceMetal()
{
    MetalSetEncoderOpenedCallback(nullptr, nullptr);
    MetalSetFrameCompletedCallback(nullptr, nullptr);
    m_ConstantRing.Release();
    ReleaseSharedIndexRing();
    // The back-buffer surfaces belong to the frame code, not to this object. The base-class
    // pointers are cleared only while they still point at those shared surfaces; a pointer to
    // something else is left alone.
    if (GfxDevice::m_BackBufferColor == MetalGetBackBufferColor())
        GfxDevice::m_BackBufferColor = nullptr;
    if (GfxDevice::m_BackBufferDepth == MetalGetBackBufferDepth())
        GfxDevice::m_BackBufferDepth = nullptr;
    m_DynamicVBO.reset();
    m_Pipelines.clear();
    m_DepthStencils.clear();
    m_Samplers.clear();
    m_ChannelLayouts.clear();
    m_ImmediateLayouts.clear();
    MetalReleaseAllTextures();
    MetalResetFrameState();
}

// The user pointer is the device given at registration, so a static function can serve as the
// callback and forward to the member.
void GfxDeviceMetal::OnEncoderOpened(void* user)
{
    static_cast<GfxDeviceMetal*>(user)->ForgetEncoderState();
}

// A new encoder has none of the previous one's state: everything set on an encoder is set again.
void GfxDeviceMetal::ForgetEncoderState()
{
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
    m_CurrentPipeline = MetalRenderPipelineState();
    for (int i = 0; i < 4; ++i)
    {
        m_StreamBuffers[i] = MetalBuffer();
        // Real offsets are not negative, so -1 cannot equal one, and the next stream comparison is
        // bound to see a change. TextureID(-1) plays the same part for the bound textures below:
        // SetTexture compares against it and binds again.
        m_StreamOffsets[i] = -1;
    }
    for (auto& stage : m_BoundTextures)
        stage.fill(TextureID(-1));
}

// Forgets programs, state objects, texture stages and any immediate vertices not yet drawn, so an
// immediate batch has to be ended before a call that leads here. Matrices, material, lights and
// fog values are kept. With the vertex program null, the texgen queries treat the device as
// running fixed-function vertices until SetShadersThreadable supplies programs again.
void GfxDeviceMetal::InvalidateState()
{
    m_Immediate.clear();
    m_CurrentVertex = ImmediateVertexMetal{};
    m_ImmediateColorSet = false;
    m_Blend = nullptr;
    m_Raster = nullptr;
    // Until a depth state is set, draws use the shader system's default (write on, Less).
    m_Depth = m_DefaultDepth;
    m_Stencil = nullptr;
    m_StencilRef = -1;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        m_Programs[stage] = nullptr;
        m_Params[stage] = nullptr;
    }
    ForgetEncoderState();
    m_TextureUnitCount = 0;
    for (TextureStageMetal& stage : m_Stages)
        stage.Reset();
    m_TexGenNeedsPosition = 0;
    m_TexGenNeedsNormal = 0;
}

void GfxDeviceMetal::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    MetalClear(clearFlags, color, depth, stencil);
}

// The base call comes first because it stores the new flag, which SetProjectionMatrix then reads.
// The unadjusted matrix kept in m_Projection is passed in again, so toggling the flag twice
// returns to the same device projection instead of stacking two adjustments.
void GfxDeviceMetal::SetInvertProjectionMatrix(bool enable)
{
    if (m_InvertProjectionMatrix == enable)
        return;
    GfxDevice::SetInvertProjectionMatrix(enable);
    SetProjectionMatrix(m_Projection);
    // The winding and the stencil faces depend on it.
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
}

// Equal descriptions share one map entry and so one address. The raster, depth and stencil setters
// rely on this when they compare pointers to skip redundant work. The entries belong to the
// device: callers keep the pointer but do not delete it. The three Create methods below work the
// same way.
DeviceBlendState* GfxDeviceMetal::CreateBlendState(const BlendStateDesc& state)
{
    auto it = m_BlendStates.find(state);
    if (it == m_BlendStates.end())
    {
        DeviceBlendStateMetal stored;
        stored.sourceState = state;
        it = m_BlendStates.emplace(state, stored).first;
    }
    return &it->second;
}

DeviceDepthState* GfxDeviceMetal::CreateDepthState(const DepthStateDesc& state)
{
    auto it = m_DepthStates.find(state);
    if (it == m_DepthStates.end())
    {
        DeviceDepthStateMetal stored;
        stored.sourceState = state;
        it = m_DepthStates.emplace(state, stored).first;
    }
    return &it->second;
}

DeviceStencilState* GfxDeviceMetal::CreateStencilState(const StencilStateDesc& state)
{
    auto it = m_StencilStates.find(state);
    if (it == m_StencilStates.end())
    {
        DeviceStencilStateMetal stored;
        stored.sourceState = state;
        it = m_StencilStates.emplace(state, stored).first;
    }
    return &it->second;
}

DeviceRasterState* GfxDeviceMetal::CreateRasterState(const RasterStateDesc& state)
{
    auto it = m_RasterStates.find(state);
    if (it == m_RasterStates.end())
    {
        DeviceRasterStateMetal stored;
        stored.sourceState = state;
        it = m_RasterStates.emplace(state, stored).first;
    }
    return &it->second;
}

// Only records the state and raises no dirty flag: in Metal, blending is part of the render
// pipeline state and is not set on the encoder. The alpha reference goes into all four components,
// so a shader can read it from any of them.
void GfxDeviceMetal::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    m_Blend = state;
    SetBuiltinVector(m_BuiltinParamValues, "_glesAlphaTestReference", Vector4f(alphaRef, alphaRef, alphaRef, alphaRef));
}

void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state)
{
    if (m_Raster == state)
        return;
    m_Raster = state;
    m_RasterDirty = true;
}

// Null selects the default depth state, so m_Depth does not become null through this call. The
// replacement is made before the comparison, which lets a repeated null count as no change.
void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state)
{
    if (state == nullptr)
        state = m_DefaultDepth;
    if (m_Depth == state)
        return;
    m_Depth = state;
    m_DepthStencilDirty = true;
}

// The reference value is compared along with the state object. The same stencil state with a new
// reference still has to reach the encoder, so a change in either one marks the depth-stencil
// state dirty.
void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (m_Stencil == state && m_StencilRef == stencilRef)
        return;
    m_Stencil = state;
    m_StencilRef = stencilRef;
    m_DepthStencilDirty = true;
}

void GfxDeviceMetal::SetUserBackfaceMode(bool enable)
{
    if (m_UserBackface == enable)
        return;
    m_UserBackface = enable;
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetWireframe(bool wire)
{
    if (m_Wireframe == wire)
        return;
    m_Wireframe = wire;
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_World = matrix;
    m_WorldViewDirty = true;
}

// Computes view-projection from the device projection current at this moment, so the projection
// has to be set first. It also resets the world matrix to identity, which means a world matrix set
// before the view is lost and has to be set afterwards.
void GfxDeviceMetal::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_View = matrix;
    SetBuiltinMatrix(m_BuiltinParamValues, "kavra_MatrixV", matrix);
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(m_DeviceProjection, matrix, viewProjection);
    SetBuiltinMatrix(m_BuiltinParamValues, "kavra_MatrixVP", viewProjection);
    m_World = Identity();
    m_WorldViewDirty = true;
}

// Two copies are kept: m_Projection as the caller gave it, for reapplying when the inversion flag
// changes, and m_DeviceProjection with the adjustment for the device. Shaders get the adjusted
// one. The combined view-projection value is not touched here; SetViewMatrix builds it.
void GfxDeviceMetal::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_Projection = matrix;
    m_DeviceProjection = matrix;
    AdjustProjectionForDevice(m_DeviceProjection, false, m_InvertProjectionMatrix);
    SetBuiltinMatrix(m_BuiltinParamValues, "glstate_matrix_projection", m_DeviceProjection);
}

// World-view is computed lazily: the world and view setters only mark it dirty, and the product is
// made when somebody asks. Several world changes between two reads then cost one multiplication.
// Reading m_WorldView directly, without this call first, can give a stale matrix.
void GfxDeviceMetal::RecomputeWorldView() const
{
    if (!m_WorldViewDirty)
        return;
    MultiplyMatrices4x4(m_View, m_World, m_WorldView);
    m_WorldViewDirty = false;
}

void GfxDeviceMetal::GetWorldViewMatrix(Matrix4x4f& outMatrix) const
{
    RecomputeWorldView();
    outMatrix = m_WorldView;
}

// Only the backface part affects rasterisation, so a change of mode alone is stored without
// marking the raster state dirty.
void GfxDeviceMetal::SetNormalizationBackface(int mode, bool backface)
{
    m_NormalizationMode = mode;
    if (m_NormalizationBackface != backface)
    {
        m_NormalizationBackface = backface;
        m_RasterDirty = true;
    }
}

void GfxDeviceMetal::SetFFLighting(bool on, bool separateSpecular, int colorMaterial)
{
    m_Lighting = on;
    m_SeparateSpecular = separateSpecular;
    m_ColorMaterial = colorMaterial;
}

// Diffuse keeps its alpha, while ambient, specular and emission get alpha 1 whatever the caller
// passed. Shininess is clamped to 0..1 and scaled to 0..128: 0.5 becomes 64, and both 1 and 3
// become 128.
void GfxDeviceMetal::SetMaterial(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                                 const ColorRGBAf& emissive, float shininess)
{
    m_MaterialAmbient = ColorRGBAf(ambient.r, ambient.g, ambient.b, 1.0f);
    m_MaterialDiffuse = diffuse;
    m_MaterialSpecular = ColorRGBAf(specular.r, specular.g, specular.b, 1.0f);
    m_MaterialEmission = ColorRGBAf(emissive.r, emissive.g, emissive.b, 1.0f);
    // NaN reads as 0.
    m_Shininess = (shininess > 0.0f ? std::min(shininess, 1.0f) : 0.0f) * 128.0f;
}

void GfxDeviceMetal::SetColor(const ColorRGBAf& color)
{
    SetBuiltinVector(m_BuiltinParamValues, "_glesFFColor", ToVector(color));
}

// A negative count yields null, which the two setters ignore and which DeleteTextureCombiners can
// delete without effect. Zero stages is a valid set that turns every texture unit off. The stage
// array is referenced, not copied, so it has to outlive the handle.
TextureCombinersHandle GfxDeviceMetal::CreateTextureCombiners(int count, const ShaderCombinerStage* stages,
                                                              const Surfex::PropertySheet*, bool, bool)
{
    if (count < 0)
        return nullptr;
    auto* combiners = new TextureCombinersMetal();
    combiners->stageCount = count;
    combiners->stages = stages;
    return combiners;
}

void GfxDeviceMetal::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    delete static_cast<TextureCombinersMetal*>(textureCombiners);
    textureCombiners = nullptr;
}

// Resolves everything that depends on the property sheet into plain arrays, then hands them to the
// threadable version, which needs neither the sheet nor the services. A null handle leaves the
// current combiners as they are.
void GfxDeviceMetal::SetTextureCombiners(TextureCombinersHandle textureCombiners, const Surfex::PropertySheet* props)
{
    if (textureCombiners == nullptr)
        return;
    // Each stage's texture, its matrix and constant colour come from the shader system's texture
    // environments; without them (or past the stages) a stage gets the default binding.
    const auto* combiners = static_cast<const TextureCombinersMetal*>(textureCombiners);
    const ITexEnvServices* services = GetTexEnvServices();
    const int count = std::clamp(int(combiners->stageCount), 0, 8);
    BuiltinTextureBinding textures[8];
    Vector4f colors[8];
    // All eight slots are filled, including those past the stage count, so the arrays hold no
    // uninitialised entry. With three stages, units 0 to 2 are resolved through the services and
    // units 3 to 7 keep the default binding and a zero colour.
    for (int unit = 0; unit < 8; ++unit)
    {
        textures[unit].SetDefault();
        colors[unit] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        const void* texEnv = unit < count && combiners->stages != nullptr ? combiners->stages[unit].texEnv : nullptr;
        if (services != nullptr && unit < count)
        {
            ResolvedTextureBinding resolved;
            services->ResolveTexEnv(texEnv, unit, props, resolved);
            textures[unit].textureID = resolved.textureID;
            textures[unit].dimension = resolved.GetDimension();
            textures[unit].texGen = resolved.GetTexGen();
            textures[unit].mipBias = resolved.mipBias;
            textures[unit].identityMatrix = resolved.IsIdentityMatrix();
            textures[unit].textureMatrix = resolved.matrix;
            colors[unit] = services->GetTexEnvConstantColor(texEnv, props);
        }
        if (combiners->texGenOverride[unit] != 15)
            textures[unit].texGen = combiners->texGenOverride[unit];
    }
    SetTextureCombinersThreadable(textureCombiners, textures, colors);
}

void GfxDeviceMetal::SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners,
                                                   const BuiltinTextureBinding* textures, const Vector4f* texColors)
{
    if (textureCombiners == nullptr)
        return;
    const int maxUnits = GetGraphicsCaps().maxTexUnits > 0 ? GetGraphicsCaps().maxTexUnits : 8;
    const auto* combiners = static_cast<const TextureCombinersMetal*>(textureCombiners);
    // The smallest of stage count, capability and 8 wins. With the 16 units reported by
    // InitMetalCaps, a set of 10 stages is cut to 8, which is also the size of the per-unit arrays
    // and of the texgen loops.
    const int count = std::clamp(std::min({combiners->stageCount, maxUnits, 8}), 0, 8);
    m_TextureUnitCount = count;
    for (int unit = 0; unit < count; ++unit)
    {
        // Without stage descriptions a unit passes the previous stage on unscaled.
        constexpr uint32_t kPassPrevious = 1u << 24;
        const ShaderCombinerStage* stage = combiners->stages != nullptr ? &combiners->stages[unit] : nullptr;
        m_Stages[unit].colorCombiner = int32_t(stage != nullptr ? stage->colorCombiner : kPassPrevious);
        m_Stages[unit].alphaCombiner = int32_t(stage != nullptr ? stage->alphaCombiner : kPassPrevious);
        if (textures != nullptr)
        {
            const BuiltinTextureBinding& t = textures[unit];
            // The binding reaches the encoder at once if one is open, while matrix, texgen and
            // combiner words are only stored in m_Stages for a later draw. Texture and sampler use
            // the same index here.
            SetTexture(kShaderFragment, unit, unit, t.textureID, t.dimension, t.mipBias);
            SetTextureTransform(unit, t.dimension, t.texGen, t.identityMatrix, t.textureMatrix);
            m_Stages[unit].dimension = uint8_t(t.dimension);
        }
        if (texColors != nullptr)
            m_Stages[unit].color = texColors[unit];
    }
    // Units that the new set does not use lose their texgen bits. Going from four stages to two,
    // for example, clears bits 2 to 7; otherwise a normal needed by old unit 3 would still be
    // reported by IsNormalRequiredForTexGenAny.
    for (int unit = count; unit < 8; ++unit)
    {
        m_TexGenNeedsPosition &= ~(1u << unit);
        m_TexGenNeedsNormal &= ~(1u << unit);
    }
}

// Skips the bind when this unit already holds the texture. The ID is remembered only after
// BindMetalTexture succeeds, so an unknown texture or a closed encoder leads to a new attempt next
// time. Stage or unit values outside the cache are ignored.
void GfxDeviceMetal::SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, int, float)
{
    if (shaderType < 0 || shaderType >= kShaderTypeCount || unit < 0 || unit >= 32)
        return;
    if (m_BoundTextures[shaderType][unit] == texture)
        return;
    if (BindMetalTexture(shaderType, unit, samplerUnit, texture))
        m_BoundTextures[shaderType][unit] = texture;
}

bool GfxDeviceMetal::BindMetalTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture)
{
    const MetalTextureEntry* entry = GetMetalTextureEntry(texture);
    if (entry == nullptr)
        return false;
    const MetalSamplerState sampler = GetSamplerState(entry->sampler);
    MetalRenderCommandEncoder encoder = MetalGetRenderEncoder();
    // Without an open encoder there is nothing to bind to: not remembered, so the next SetTexture binds.
    if (!encoder || unit < 0 || uint32_t(unit) >= kMetalMaxTextureBindings || samplerUnit < 0 ||
        uint32_t(samplerUnit) >= kMetalMaxSamplerBindings)
        return false;
    if (stage == kShaderFragment)
    {
        encoder.setFragmentTexture(entry->texture, uint64_t(unit));
        encoder.setFragmentSamplerState(sampler, uint64_t(samplerUnit));
    }
    else if (stage == kShaderVertex)
    {
        encoder.setVertexTexture(entry->texture, uint64_t(unit));
        encoder.setVertexSamplerState(sampler, uint64_t(samplerUnit));
    }
    return true;
}

TextureID GfxDeviceMetal::GetBoundTexture(ShaderType stage, int unit) const
{
    return stage >= 0 && stage < kShaderTypeCount && unit >= 0 && unit < 32 ? m_BoundTextures[stage][unit]
                                                                              : TextureID(-1);
}

void GfxDeviceMetal::SetTextureParams(TextureID texture, int, int filter, int wrap, int anisoLevel, bool hasMipMap,
                                      int)
{
    SetMetalTextureParams(texture, filter, wrap, anisoLevel, hasMipMap);
}

// Texgen modes 2 and 3 need the vertex position, and modes 1, 4 and 5 the normal; other modes need
// neither. The answer is kept twice, in the stage and as a bit in a device-wide mask, and both are
// updated together. For unit 2 the bit is 4, so the "any" queries only have to compare a mask with
// zero.
void GfxDeviceMetal::SetTextureTransform(int unit, int dim, int texGen, bool identity, const Matrix4x4f& matrix)
{
    if (unit < 0 || unit >= 8)
        return;
    TextureStageMetal& stage = m_Stages[unit];
    stage.texGen = uint8_t(texGen);
    stage.needsPosition = texGen == 2 || texGen == 3;
    stage.needsNormal = texGen == 1 || texGen == 4 || texGen == 5;
    stage.matrix = identity ? Identity() : matrix;
    stage.identityMatrix = identity ? 1 : 0;
    // A matrix is affine when Get(3, 0..3) is 0, 0, 0, 1, in which case the last coordinate stays
    // 1 and no divide is needed. A row of 0, 0, 1, 0 makes a 2D texture projected. The comparison
    // is exact, so a value of 0.9999 in the last place also counts as projective.
    const bool affine = matrix.Get(3, 0) == 0.0f && matrix.Get(3, 1) == 0.0f && matrix.Get(3, 2) == 0.0f &&
                        matrix.Get(3, 3) == 1.0f;
    stage.projected = dim == 2 && !identity && !affine;
    const uint32_t bit = 1u << unit;
    m_TexGenNeedsPosition = stage.needsPosition ? (m_TexGenNeedsPosition | bit) : (m_TexGenNeedsPosition & ~bit);
    m_TexGenNeedsNormal = stage.needsNormal ? (m_TexGenNeedsNormal | bit) : (m_TexGenNeedsNormal & ~bit);
}

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    if (MetalTextureEntry* entry = GetMetalTextureEntry(texture))
        entry->texture.setLabel(name != nullptr ? name : "");
}

bool GfxDeviceMetal::IsShaderActive(ShaderType type) const
{
    return type >= 0 && type < kShaderTypeCount && m_Programs[type] != nullptr;
}

void GfxDeviceMetal::DestroySubProgram(Surfex::SubProgram* subprogram)
{
    GfxDevice::DestroySubProgram(subprogram);
}

void GfxDeviceMetal::DestroySubPrograms(Surfex::SubProgram* const* subprograms, size_t count)
{
    FreeSubPrograms(subprograms, count);
}

// Lights from startLight up become black with the fixed position (0, 0, 1, 0), so a shader that
// still loops over them adds nothing. With startLight 3, lights 0 to 2 keep their values and 3 to
// 7 are blanked. Values outside 0..8 are clamped: a negative one blanks all eight, and 8 or more
// blanks none.
void GfxDeviceMetal::DisableLights(int startLight)
{
    const int first = std::clamp(startLight, 0, 8);
    m_LightCount = first;
    for (int light = first; light < 8; ++light)
    {
        m_BuiltinParamValues.GetVector(kBuiltinVecLightColor0 + light) = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        m_BuiltinParamValues.GetVector(kBuiltinVecLightPosition0 + light) = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
    }
}

void GfxDeviceMetal::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light >= 8)
        return;
    m_LightTypes[light] = data.type;
    SetupLightBuiltins(light, data);
}

void GfxDeviceMetal::SetAmbient(const ColorRGBAf& ambient)
{
    SetBuiltinVector(m_BuiltinParamValues, "glstate_lightmodel_ambient", ToVector(ambient));
}

// The shader parameters are updated on each call, but the constant buffer gets a new record only
// when the eight values differ from the last ones written. Until then m_FogOffset keeps pointing
// at the record that already holds them.
void GfxDeviceMetal::EnableFog(const GfxFogParams& fog)
{
    m_FogMode = fog.mode;
    SetBuiltinVector(m_BuiltinParamValues, "_glesFogColor", fog.color);
    float z = 0.0f;
    float w = 0.0f;
    const float range = fog.end - fog.start;
    // Sets up linear fog as a scale and an offset, so that distance * z + w runs from 1 at the
    // start to 0 at the end. With start 10 and end 60 the range is 50, z is -0.02 and w is 1.2:
    // distance 10 gives 1 and distance 60 gives 0. For a range close to zero both stay 0, which
    // avoids the division.
    if (fog.mode == 1 && std::fabs(range) > 0.0001f)
    {
        z = -1.0f / range;
        w = fog.end / range;
    }
    const float x = fog.density * 1.2011224f;
    const float y = fog.density * 1.442695f;
    SetBuiltinVector(m_BuiltinParamValues, "_glesFogParams", Vector4f(x, y, z, w));
    const float values[8] = {x, y, z, w, fog.color.x, fog.color.y, fog.color.z, fog.color.w};
    if (std::equal(std::begin(values), std::end(values), std::begin(m_FogCache)))
        return;
    std::copy(std::begin(values), std::end(values), std::begin(m_FogCache));
    // Moves on before writing, because the current record may belong to a draw already encoded.
    // The first record written is number 1, and after number 1023 the offset wraps to 0.
    m_FogOffset = (m_FogOffset + kFogRecordBytes) % kFogBufferBytes;
    const size_t record = size_t(m_FogOffset / kFogRecordBytes);
    if (m_FogRecordFrames[record] != -1 && MetalIsFrameInFlight(m_FogRecordFrames[record]))
    {
        // The GPU may still read this record: the ring goes on in a fresh buffer (in-flight command buffers
        // keep the old one alive).
        m_FogBuffer = m_Device.newBufferWithLength(kFogBufferBytes, kMetalResourceOptionsDefault);
        m_FogBuffer.setLabel("FogConstantBuffer");
        // Nothing in the new buffer has been written, so no record can be in flight. The offset is
        // left as it is, and the ring continues from the same position in the new buffer.
        std::fill(m_FogRecordFrames.begin(), m_FogRecordFrames.end(), -1);
    }
    m_FogRecordFrames[record] = m_FrameIndex;
    uint8_t* out = static_cast<uint8_t*>(m_FogBuffer.contents());
    if (out == nullptr)
        return;
    // The parameters keep full float precision in bytes 0 to 15. The colour follows as four halves
    // in bytes 16 to 23, so code that reads the record needs a float4 followed by a half4.
    std::memcpy(out + m_FogOffset, values, 16);
    uint16_t halves[4];
    FloatToHalfArray(GetFloatToHalfTables(), values + 4, halves, 4);
    std::memcpy(out + m_FogOffset + 16, halves, 8);
}

// Zeroes the shader parameters only. The ring and its cached values stay, so enabling the same fog
// again finds its record still current and writes nothing to the buffer.
void GfxDeviceMetal::DisableFog()
{
    m_FogMode = 0;
    SetBuiltinVector(m_BuiltinParamValues, "_glesFogParams", Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}

VBO* GfxDeviceMetal::CreateVBO()
{
    VBO* vbo = new MetalVBO(*this);
    RegisterVBO(vbo);
    return vbo;
}

void GfxDeviceMetal::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    UnregisterVBO(vbo);
    delete vbo;
}

// Created on first use and kept until the destructor. The object is always a DynamicMetalVBO, and
// the cast in DrawImmediate depends on that.
DynamicVBO& GfxDeviceMetal::GetDynamicVBO()
{
    if (!m_DynamicVBO)
        m_DynamicVBO = std::make_unique<DynamicMetalVBO>(*this, 0x100000u, 0x10000u);
    return *m_DynamicVBO;
}

// Render surfaces.

RenderSurfaceHandle GfxDeviceMetal::CreateRenderColorSurface(TextureID textureID, int width, int height, int samples,
                                                             int, int dim, int colorFormat, uint32_t createFlags)
{
    return CreateRenderColorSurfaceMTL(colorFormat, textureID, dim, createFlags, width, height, samples);
}

RenderSurfaceHandle GfxDeviceMetal::CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples,
                                                             int dim, int depthFormat, uint32_t createFlags)
{
    return CreateRenderDepthSurfaceMTL(depthFormat, textureID, dim, createFlags, width, height, samples);
}

// Null and back-buffer surfaces are left alone, and for a back buffer the caller's handle stays
// set. Otherwise the texture is deleted first, since its ID is read from the surface, and the
// handle is cleared once the surface is gone.
void GfxDeviceMetal::DestroyRenderSurface(RenderSurfaceHandle& rs)
{
    auto* surface = static_cast<RenderSurfaceMetal*>(rs);
    if (surface == nullptr || surface->backBuffer != 0)
        return;
    if (surface->textureID != 0)
        DeleteMetalTexture(TextureID(surface->textureID));
    DestroyRenderSurfaceMTL(surface);
    rs = nullptr;
}

// The count is clamped to 1..4, so a count of 0 still reads the first handle if there is an array.
// Without an array all colours are null. Setting the targets that are already active returns early
// and keeps all state, but a real change drops it, so programs and states are set after the
// targets and not before.
void GfxDeviceMetal::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                                      int mipLevel, int face)
{
    RenderSurfaceMetal* colors[4] = {};
    const int n = std::clamp(count, 1, 4);
    for (int i = 0; i < n && colorHandles != nullptr; ++i)
        colors[i] = static_cast<RenderSurfaceMetal*>(colorHandles[i]);
    const MetalTargetSet set =
        MakeMetalTargetSet(n, colors, static_cast<RenderSurfaceMetal*>(depthHandle), mipLevel, face);
    if (MetalTargetSetsEqual(set, MetalGetActiveTargets()))
        return;
    ++m_Stats.renderTargetChanges;
    InvalidateState();
    MetalSetActiveTargets(set);
}

void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle)
{
    auto* source = static_cast<RenderSurfaceMetal*>(srcHandle);
    auto* destination = static_cast<RenderSurfaceMetal*>(dstHandle);
    if (source == nullptr || destination == nullptr)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    if (source->colorSurface == 0 || destination->colorSurface == 0)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    // The pass's store action resolved the samples already: the destination takes the resolved texture.
    destination->texture = source->secondTexture;
    if (destination->textureID != 0)
        RegisterMetalTexture(TextureID(destination->textureID), destination->texture);
}

void GfxDeviceMetal::DiscardContents(RenderSurfaceHandle& rs)
{
    if (rs != nullptr)
        rs->loadRequest = 2;
}

RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderColorSurface(int index)
{
    return index >= 0 && index < 4 ? MetalGetActiveTargets().colors[index] : nullptr;
}

RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderDepthSurface()
{
    return MetalGetActiveTargets().depth;
}

int GfxDeviceMetal::GetCurrentTargetWidth() const
{
    const RenderSurfaceMetal* color = MetalGetActiveTargets().colors[0];
    return color != nullptr ? int(color->width) : 0;
}

int GfxDeviceMetal::GetCurrentTargetHeight() const
{
    const RenderSurfaceMetal* color = MetalGetActiveTargets().colors[0];
    return color != nullptr ? int(color->height) : 0;
}

// Textures.

NativeTextureHandle GfxDeviceMetal::ResolveNativeTexturePointer(intptr_t nativeTex)
{
    const auto* texture = reinterpret_cast<const MetalTexture*>(nativeTex);
    return texture != nullptr ? reinterpret_cast<NativeTextureHandle>(NewMetalTextureEntry(*texture)) : 0;
}

void GfxDeviceMetal::RegisterNativeTexture(TextureID texture, NativeTextureHandle nativeTex)
{
    RegisterNativeTextureThreadable(texture, nativeTex);
}

void GfxDeviceMetal::RegisterNativeTextureThreadable(TextureID texture, NativeTextureHandle nativeTex)
{
    const auto* entry = reinterpret_cast<const MetalTextureEntry*>(nativeTex);
    RegisterMetalTexture(texture, entry != nullptr ? entry->texture : MetalTexture());
}

void GfxDeviceMetal::UnregisterNativeTexture(TextureID texture)
{
    UnregisterMetalTexture(texture);
}

// Points into the table entry, so the result is usable only as long as the entry exists. Null
// means that the ID has no entry.
void* GfxDeviceMetal::GetNativeTexturePointer(TextureID id)
{
    MetalTextureEntry* entry = GetMetalTextureEntry(id);
    return entry != nullptr ? &entry->texture : nullptr;
}

void* GfxDeviceMetal::GetNativeGfxDevice()
{
    return &m_Device;
}

void GfxDeviceMetal::UploadTexture2D(TextureID texture, int, const uint8_t* srcData, int srcSize, int width,
                                     int height, int format, int mipCount, uint32_t, int skipMipLevels, int,
                                     int colorSpace)
{
    if (width <= 0 || height <= 0 || srcSize < 0)
        return;
    const TextureFormat textureFormat = TextureFormat(format);
    mipCount = std::max(mipCount, 1);
    const uint8_t* data = srcData;
    size_t size = size_t(srcSize);
    // Steps past the largest remaining level. The byte count is limited to what is left, so data
    // shorter than its stated levels moves the pointer to its end and the size to 0 without
    // wrapping below zero. A 64x16 level is followed by 32x8, and no side drops below 1.
    const auto dropLevel = [&] {
        const uint64_t bytes = CalculateImageSize64(width, height, textureFormat);
        data = data != nullptr ? data + std::min<uint64_t>(bytes, size) : nullptr;
        size -= size_t(std::min<uint64_t>(bytes, size));
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        --mipCount;
    };
    // At least one level has to remain, and the quality setting may not shrink a side below 8. For
    // 64x16 with a skip of 2, the height would be 16 >> 2 = 4, so the skip falls to 1 and the
    // upload starts at 32x8.
    int skip = std::clamp(skipMipLevels, 0, mipCount - 1);
    while (skip > 0 && ((width >> skip) < 8 || (height >> skip) < 8))
        --skip;
    for (int i = 0; i < skip; ++i)
        dropLevel();
    const int maxSize = GetGraphicsCaps().maxTextureSize > 0 ? GetGraphicsCaps().maxTextureSize : 4096;
    // Textures beyond the size limit lose their top levels until they fit: 8192x8192 with mips
    // starts at 4096x4096. With a single level there is nothing to drop, and the one-texel
    // placeholder below is uploaded instead, so the ID still refers to a texture.
    while ((width > maxSize || height > maxSize) && mipCount > 1)
        dropLevel();
    if (width > maxSize || height > maxSize || GetMetalPixelFormat(textureFormat, colorSpace) == MetalPixelFormat::Invalid)
    {
        if (width <= maxSize && height <= maxSize)
            ErrorString(FormatString("Metal: texture format %i cannot be uploaded; a 1x1 texture takes its place", format));
        // Alpha 255, red 128, green 128, blue 255.
        static const uint8_t kOversize[4] = {0xFF, 0x80, 0x80, 0xFF};
        UploadTexture2DMetal(texture, kOversize, sizeof(kOversize), 1, 1, kTexFormatARGB32, 1, 0);
        return;
    }
    UploadTexture2DMetal(texture, data, size, width, height, textureFormat, mipCount, colorSpace);
}

void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize, int mipLevel,
                                            int x, int y, int width, int height, int format, int)
{
    // A negative size is passed on as 0; converted straight to size_t it would become an enormous
    // length. The cube and 3D uploads return early for the same reason.
    UploadTextureSubData2DMetal(texture, srcData, size_t(std::max(srcSize, 0)), mipLevel, x, y, width, height,
                                TextureFormat(format));
}

void GfxDeviceMetal::UploadTextureCube(TextureID texture, const uint8_t* srcData, int srcSize, int faceDataSize,
                                       int size, int format, int mipCount, uint32_t, int colorSpace)
{
    if (faceDataSize < 0 || srcSize < 0)
        return;
    UploadTextureCubeMetal(texture, srcData, size_t(srcSize), size_t(faceDataSize), size, TextureFormat(format),
                           mipCount, colorSpace);
}

void GfxDeviceMetal::UploadTexture3D(TextureID texture, const uint8_t* srcData, int srcSize, int width, int height,
                                     int depth, int format, int mipCount, uint32_t)
{
    if (srcSize < 0)
        return;
    UploadTexture3DMetal(texture, srcData, size_t(srcSize), width, height, depth, TextureFormat(format), mipCount);
}

void GfxDeviceMetal::DeleteTexture(TextureID texture)
{
    DeleteMetalTexture(texture);
    // Removes the ID from the bind cache of each stage. If the ID is reused for a new texture,
    // SetTexture would otherwise see it as already bound and leave the deleted texture on the
    // encoder.
    for (auto& stage : m_BoundTextures)
        for (TextureID& bound : stage)
            if (bound == texture)
                bound = TextureID(-1);
}

// Frames.

void GfxDeviceMetal::BeginFrame()
{
    // The shell hears about a frame once, however many times BeginFrame runs while m_FrameIndex
    // keeps its value. The command buffer is requested on each call.
    if (m_FrameIndex != m_AnnouncedFrameIndex)
    {
        if (IGfxShellServices* shell = GetGfxShellServices())
            shell->StartFrameRendering();
        m_AnnouncedFrameIndex = m_FrameIndex;
    }
    m_InsideFrame = true;
    MetalBeginCommandBuffer();
}

void GfxDeviceMetal::EndFrame()
{
    m_InsideFrame = false;
}

void GfxDeviceMetal::PresentToScreen()
{
    MetalEndRenderPass();
    if (IGfxShellServices* shell = GetGfxShellServices())
        shell->SendFrameStats();
    InvalidateState();
}

// Immediate mode.

void GfxDeviceMetal::ImmediateBegin(GfxPrimitiveType type)
{
    m_ImmediateMode = type;
    m_Immediate.clear();
    m_ImmediateColorSet = false;
}

// Takes a copy of the current normal, colour and texture coordinates, so those have to be set
// before the vertex they belong to. They stay in force for later vertices until changed. The
// vertex is 76 bytes: 12 for position, 12 for normal, 4 for colour and 4 * 12 for the texture
// coordinates.
void GfxDeviceMetal::ImmediateVertex(float x, float y, float z)
{
    const size_t pending = m_Immediate.size();
    const size_t primitive = m_ImmediateMode == kPrimitiveTriangles ? 3 : 4;
    if (pending > size_t(kMaxImmediatePending) && pending % primitive == 0)
    {
        // ImmediateBegin clears the colour flag, but to the caller the split batch is still one
        // batch, so the flag is carried over to the second part.
        const bool colorSet = m_ImmediateColorSet;
        ImmediateEnd();
        ImmediateBegin(m_ImmediateMode);
        m_ImmediateColorSet = colorSet;
    }
    ImmediateVertexMetal vertex = m_CurrentVertex;
    vertex.position[0] = x;
    vertex.position[1] = y;
    vertex.position[2] = z;
    m_Immediate.push_back(vertex);
}

void GfxDeviceMetal::ImmediateNormal(float x, float y, float z)
{
    m_CurrentVertex.normal[0] = x;
    m_CurrentVertex.normal[1] = y;
    m_CurrentVertex.normal[2] = z;
}

void GfxDeviceMetal::ImmediateColor(float r, float g, float b, float a)
{
    const ColorRGBA32 c = ColorRGBAf(r, g, b, a).ToColorRGBA32();
    m_CurrentVertex.color[0] = c.r;
    m_CurrentVertex.color[1] = c.g;
    m_CurrentVertex.color[2] = c.b;
    m_CurrentVertex.color[3] = c.a;
    m_ImmediateColorSet = true;
}

void GfxDeviceMetal::ImmediateTexCoordAll(float x, float y, float z)
{
    for (auto& uv : m_CurrentVertex.texCoords)
    {
        uv[0] = x;
        uv[1] = y;
        uv[2] = z;
    }
}

void GfxDeviceMetal::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (unit < 0 || unit > 3)
    {
        ErrorString(FormatString("Invalid unit for GL texcoord (got %i but only 0..%i valid)", unit, 3));
        return;
    }
    m_CurrentVertex.texCoords[unit][0] = x;
    m_CurrentVertex.texCoords[unit][1] = y;
    m_CurrentVertex.texCoords[unit][2] = z;
}

// An empty batch draws nothing. Without a vertex program the bindings are rebuilt here for the
// fixed-function layout; with one, those in place since SetShadersThreadable are used. The
// vertices are cleared after the draw, so a second call does nothing.
void GfxDeviceMetal::ImmediateEnd()
{
    if (m_Immediate.empty())
        return;
    if (m_Programs[kShaderVertex] == nullptr)
    {
        m_Bindings.Init();
        m_Bindings.Bind(0, 1);
    }
    DrawImmediate();
    m_Immediate.clear();
}

// Immediate batches stream through the dynamic buffer (76-byte vertices, quads through its quad indices).
void GfxDeviceMetal::DrawImmediate()
{
    int topology = 0;
    switch (m_ImmediateMode)
    {
    case kPrimitiveTriangleStrip:
        topology = 1;
        break;
    case kPrimitiveQuads:
        topology = 2;
        break;
    case kPrimitiveLines:
        topology = 3;
        break;
    // Triangles and modes without a case of their own are drawn as a triangle list.
    default:
        topology = 0;
        break;
    }
    auto& dynamic = static_cast<DynamicMetalVBO&>(GetDynamicVBO());
    dynamic.DrawImmediate(topology, m_Programs[kShaderVertex] == nullptr ? m_TextureUnitCount : 0, m_Bindings, uint32_t(m_Immediate.size()), m_Immediate.data());
}

// Read-back.

bool GfxDeviceMetal::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    MetalReadback readback;
    const bool read = ReadbackActiveTarget(MetalGetBackBufferColor(), left, bottom, width, height, readback);
    bool ok = false;
    if (read && rgba32 != nullptr)
    {
        const ImageReference destination(width, height, width * 4, kTexFormatRGBA32, rgba32);
        IGfxImageServices* images = GetGfxImageServices();
        if (images != nullptr)
        {
            images->FlipImageY(readback.image);
            ok = images->BlitImage(destination, readback.image);
        }
        if (!ok)
            ErrorString("Metal: the screenshot could not be converted to RGBA");
    }
    // Runs whether or not the read-back worked: a command buffer and a pending pass are set up
    // again, and all remembered state is dropped. The caller has to set its state again before it
    // draws.
    MetalBeginCommandBuffer();
    MetalSetPassPending();
    InvalidateState();
    return ok;
}

bool GfxDeviceMetal::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                   int destY)
{
    // The set is a copy, but its pointers lead to the live surfaces, so the requests changed below
    // apply to the real targets when their pass ends and is opened again.
    const MetalTargetSet active = MetalGetActiveTargets();
    if (active.colors[0] != nullptr)
        active.colors[0]->loadRequest = active.colors[0]->storeRequest = 0;
    if (active.depth != nullptr)
        active.depth->loadRequest = active.depth->storeRequest = 0;
    MetalReadback readback;
    bool ok = false;
    if (ReadbackActiveTarget(active.colors[0], left, bottom, width, height, readback))
    {
        const ImageReference destination = ImageReference::ClipImage(image, destX, destY, width, height);
        IGfxImageServices* images = GetGfxImageServices();
        // The clipped rectangle shows whether the request fits: 64 pixels at destX 32 in an image
        // 80 wide leave only 48, which is reported and not copied. The later error check leaves
        // this case out, so one failure logs one message.
        if (destination.GetWidth() != width || destination.GetHeight() != height)
            ErrorString("Metal: ReadbackImage: the rectangle does not fit the image");
        else if (images != nullptr)
        {
            images->FlipImageY(readback.image);
            ok = images->BlitImage(destination, readback.image);
        }
        if (!ok && destination.GetWidth() == width && destination.GetHeight() == height)
            ErrorString("Metal: ReadbackImage: the pixels could not be converted into the image's format");
    }
    MetalSetPassPending();
    MetalBeginCommandBuffer();
    InvalidateState();
    return ok;
}

void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width,
                                           int height)
{
    auto* destinationSurface = static_cast<RenderSurfaceMetal*>(color);
    if (destinationSurface == nullptr || !destinationSurface->texture)
        return;
    // A grab right after a target switch or a present still has something to copy: open the pass first.
    MetalEnsureRenderPass();
    const MetalTargetSet active = MetalGetActiveTargets();
    RenderSurfaceMetal* sourceSurface = active.colors[0];
    if (sourceSurface == nullptr)
        return;
    // A multisampled target keeps its resolved pixels in secondTexture, and those are the ones to
    // copy. Other surfaces have no second texture and are read directly.
    const MetalTexture& source = sourceSurface->secondTexture ? sourceSurface->secondTexture : sourceSurface->texture;
    MetalTexture destination = destinationSurface->texture;
    // Negative values are ruled out before the casts, since as unsigned numbers they would turn
    // huge. The sums are made in 64 bits, so a large x plus a large width cannot overflow an int
    // and slip past the comparison.
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || uint64_t(x) + uint64_t(width) > source.width() ||
        uint64_t(y) + uint64_t(height) > source.height() || uint64_t(width) > destination.width() ||
        uint64_t(height) > destination.height())
    {
        ErrorString(FormatString("Metal: grab rectangle (%i, %i, %i, %i) does not fit the render targets", x, y, width,
                                 height));
        return;
    }
    if (source.pixelFormat() == destination.pixelFormat())
    {
        if (active.colors[0] != nullptr)
            active.colors[0]->loadRequest = active.colors[0]->storeRequest = 0;
        if (active.depth != nullptr)
            active.depth->loadRequest = active.depth->storeRequest = 0;
        // A Metal command buffer allows one open encoder at a time, so the render pass is given up
        // before the blit encoder is made, and the blit is ended before a new pass can start.
        MetalSetPassPending();
        MetalCommandBuffer commandBuffer = MetalGetCommandBuffer();
        MetalBlitCommandEncoder blit = commandBuffer.blitCommandEncoder();
        blit.copyFromTexture(source, 0, 0, MetalOrigin{uint64_t(x), uint64_t(y), 0},
                             MetalSize{uint64_t(width), uint64_t(height), 1}, destination, 0, 0, MetalOrigin{0, 0, 0});
        blit.endEncoding();
    }
    else
    {
        // A blit cannot convert between these formats, so the pixels go through the CPU as RGBA
        // half. replaceRegion copies bytes without converting them, so this path serves
        // destinations whose texels are RGBA half. The extra padding in the vector is room that
        // the image code may touch past the last row.
        MetalReadback readback;
        if (ReadbackActiveTarget(sourceSurface, x, y, width, height, readback))
        {
            const int rowBytes = TextureFormatRowBytes(width, kTexFormatRGBAHalf);
            std::vector<uint8_t> half(size_t(rowBytes) * size_t(height) + size_t(ImageAllocationPadding()));
            const ImageReference converted(width, height, rowBytes, kTexFormatRGBAHalf, half.data());
            IGfxImageServices* images = GetGfxImageServices();
            if (images != nullptr && images->BlitImage(converted, readback.image))
                destination.replaceRegion(MetalRegion::Make2D(0, 0, uint64_t(width), uint64_t(height)), 0, 0,
                                          half.data(), uint64_t(rowBytes), uint64_t(rowBytes) * uint64_t(height));
            else
                ErrorString("Metal: the grabbed pixels could not be converted to RGBA half");
        }
        MetalBeginCommandBuffer();
    }
    MetalSetPassPending();
    InvalidateState();
}

// Texgen inputs matter only while no vertex program is set, because a vertex program makes its own
// texture coordinates. Units at or above the active count report false even if their stage still
// holds an old texgen mode.
bool GfxDeviceMetal::IsPositionRequiredForTexGen(int unit) const
{
    return unit >= 0 && unit < m_TextureUnitCount && unit < 8 && m_Programs[kShaderVertex] == nullptr &&
           m_Stages[unit].needsPosition != 0;
}

bool GfxDeviceMetal::IsNormalRequiredForTexGen(int unit) const
{
    return unit >= 0 && unit < m_TextureUnitCount && unit < 8 && m_Programs[kShaderVertex] == nullptr &&
           m_Stages[unit].needsNormal != 0;
}

bool GfxDeviceMetal::IsPositionRequiredForTexGenAny() const
{
    return m_TexGenNeedsPosition != 0 && m_Programs[kShaderVertex] == nullptr;
}

bool GfxDeviceMetal::IsNormalRequiredForTexGenAny() const
{
    return m_TexGenNeedsNormal != 0 && m_Programs[kShaderVertex] == nullptr;
}

// Installs the programs and parameters for all stages; a null array clears them. The pass is
// opened first, so texture binds that follow find an encoder. Unless both vertex and fragment
// programs are present, the method stops after recording, and no constants are reserved or
// applied.
void GfxDeviceMetal::SetShadersThreadable(GpuProgram* programs[kShaderTypeCount],
                                          const GpuProgramParameters* params[kShaderTypeCount],
                                          const uint8_t* paramsBuffer[kShaderTypeCount])
{
    m_Bindings.Init();
    MetalEnsureRenderPass();
    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
    {
        m_Programs[stage] = programs != nullptr ? programs[stage] : nullptr;
        m_Params[stage] = params != nullptr ? params[stage] : nullptr;
    }
    // A new block laid out for these programs receives their values.
    const bool complete = m_Programs[kShaderVertex] != nullptr && m_Programs[kShaderFragment] != nullptr;
    if (!complete)
        return;
    // The draw copies have to be in place before ReserveConstantLayout, which lays out the block
    // for them. Applying the programs comes last, as their values go into that new block; if the
    // layout is not valid, nothing is applied.
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        m_DrawPrograms[stage] = m_Programs[stage];
        m_DrawParams[stage] = m_Params[stage];
    }
    ReserveConstantLayout();
    if (!m_LayoutValid)
        return;
    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
        if (m_Programs[stage] != nullptr && m_Params[stage] != nullptr)
            m_Programs[stage]->ApplyGpuProgram(*m_Params[stage],
                                               paramsBuffer != nullptr ? paramsBuffer[stage] : nullptr);
}
