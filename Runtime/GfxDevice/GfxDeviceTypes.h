#pragma once

// The plain records, enumerations and handles that cross the graphics device interface in both
// directions. The numbers of every enumeration are fixed: stored data and shader descriptions use them.
//
// The four state descriptions are compared and hashed by their bytes (the device's state maps, the
// threaded client's records), so their padding must always be zero: value-initialise them
// (`BlendStateDesc desc{};` or through the constructors below) and never build one with `new T` or as
// an uninitialised local.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"

// 32-bit; 0 is no texture. Issued by GfxDevice::CreateTextureID.
using TextureID = uint32_t;
// What a texture ID stands for in the graphics API: a GL texture name, or a pooled texture entry.
using NativeTextureHandle = intptr_t;

enum CompareFunction
{
    kFuncDisabled = 0, // OpenGL ES back ends: always pass
    kFuncNever = 1,
    kFuncLess = 2,
    kFuncEqual = 3,
    kFuncLEqual = 4,
    kFuncGreater = 5,
    kFuncNotEqual = 6,
    kFuncGEqual = 7,
    kFuncAlways = 8,
    kFuncCount
};

enum StencilOp
{
    kStencilOpKeep = 0,
    kStencilOpZero = 1,
    kStencilOpReplace = 2,
    kStencilOpIncrSat = 3,
    kStencilOpDecrSat = 4,
    kStencilOpInvert = 5,
    kStencilOpIncrWrap = 6,
    kStencilOpDecrWrap = 7,
    kStencilOpCount
};

enum BlendMode
{
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendDstColor = 2,
    kBlendSrcColor = 3,
    kBlendOneMinusDstColor = 4,
    kBlendSrcAlpha = 5,
    kBlendOneMinusSrcColor = 6,
    kBlendDstAlpha = 7,
    kBlendOneMinusDstAlpha = 8,
    kBlendSrcAlphaSaturate = 9,
    kBlendOneMinusSrcAlpha = 10,
    kBlendCount
};

enum BlendOp
{
    kBlendOpAdd = 0,
    kBlendOpSub = 1,
    kBlendOpRevSub = 2,
    kBlendOpMin = 3,
    kBlendOpMax = 4,
    kBlendOpCount
};

enum CullMode
{
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2,
    kCullCount
};

enum GfxPrimitiveType
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
    kPrimitiveTypeCount
};

// Stages 3 to 5 exist in programs but no back end here binds them.
enum ShaderType
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderTypeCount = 6
};

enum ColorWriteMask
{
    kColorWriteA = 1,
    kColorWriteB = 2,
    kColorWriteG = 4,
    kColorWriteR = 8,
    kColorWriteAll = 15
};

enum GfxClearFlags
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7
};

enum GfxRendererKind
{
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES20Compatible = 10, // accepts the same programs as 8
    kGfxRendererOpenGLES30 = 11,
    kGfxRendererMetal = 16
};

// The state descriptions. Two descriptions are equal when their bytes are.
struct BlendStateDesc
{
    int32_t srcBlend;      // BlendMode
    int32_t dstBlend;      // BlendMode
    int32_t srcBlendAlpha; // BlendMode
    int32_t dstBlendAlpha; // BlendMode
    int32_t blendOp;       // BlendOp
    int32_t blendOpAlpha;  // BlendOp
    uint32_t renderTargetWriteMask;
    int32_t alphaTest; // CompareFunction; Disabled = no alpha test
    bool alphaToMask;

    // The shader system's default for a pass that says nothing: One/Zero, Add, all channels, no alpha test.
    static BlendStateDesc Default()
    {
        BlendStateDesc desc{};
        desc.srcBlend = desc.srcBlendAlpha = kBlendOne;
        desc.dstBlend = desc.dstBlendAlpha = kBlendZero;
        desc.renderTargetWriteMask = kColorWriteAll;
        desc.alphaTest = kFuncDisabled;
        return desc;
    }
};

struct DepthStateDesc
{
    bool depthWrite;
    int32_t depthFunc; // CompareFunction; Disabled = no depth test

    static DepthStateDesc Default()
    {
        DepthStateDesc desc{};
        desc.depthWrite = true;
        desc.depthFunc = kFuncLess;
        return desc;
    }
};

struct StencilStateDesc
{
    bool stencilEnable;
    uint8_t readMask;
    uint8_t writeMask;
    int32_t stencilFuncFront;   // CompareFunction
    int32_t stencilPassOpFront; // StencilOp
    int32_t stencilFailOpFront;
    int32_t stencilZFailOpFront;
    int32_t stencilFuncBack;
    int32_t stencilPassOpBack;
    int32_t stencilFailOpBack;
    int32_t stencilZFailOpBack;

    static StencilStateDesc Default()
    {
        StencilStateDesc desc{};
        desc.readMask = desc.writeMask = 255;
        desc.stencilFuncFront = desc.stencilFuncBack = kFuncAlways;
        return desc;
    }
};

struct RasterStateDesc
{
    int32_t cullMode; // CullMode
    float depthBias;
    float slopeScaledDepthBias;

    static RasterStateDesc Default()
    {
        RasterStateDesc desc{};
        desc.cullMode = kCullBack;
        return desc;
    }
};

static_assert(sizeof(BlendStateDesc) == 36, "the blend description's bytes are compared");
static_assert(sizeof(DepthStateDesc) == 8, "the depth description's bytes are compared");
static_assert(sizeof(StencilStateDesc) == 36, "the stencil description's bytes are compared");
static_assert(sizeof(RasterStateDesc) == 12, "the raster description's bytes are compared");

template <class Desc> inline bool StateDescBytesEqual(const Desc& a, const Desc& b)
{
    return std::memcmp(&a, &b, sizeof(Desc)) == 0;
}

// Device-owned state objects: each begins with the description it was made from; back ends derive and
// add their translated values. Made once per description and kept until the device goes.
struct DeviceBlendState
{
    BlendStateDesc sourceState;
};
struct DeviceDepthState
{
    DepthStateDesc sourceState;
};
struct DeviceStencilState
{
    StencilStateDesc sourceState;
};
struct DeviceRasterState
{
    RasterStateDesc sourceState;
};

// A render surface (colour or depth) as every back end and the shell's surface entry points share it.
// A plain record in a fixed layout: the OpenGL ES and Metal surfaces and the threaded client's records
// begin with it, and each back end frees its own records.
struct RenderSurfaceBase
{
    // The texture behind the surface (0: none), in a 64-bit field.
    uint64_t textureID = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    // At least 1.
    int32_t samples = 1;
    // Creation flags (RenderSurfaceCreateFlags).
    uint32_t flags = 0;
    // Load and store requests of the Metal back end; 0 on OpenGL ES.
    uint8_t loadRequest = 0;
    uint8_t storeRequest = 0;
    // 1 colour, 0 depth.
    uint8_t colorSurface = 1;
    // The surface belongs to a display (or is a placeholder): never destroyed by the device, always able to
    // take colour.
    uint8_t backBuffer = 0;
};
static_assert(offsetof(RenderSurfaceBase, textureID) == 0 && offsetof(RenderSurfaceBase, width) == 8 &&
                  offsetof(RenderSurfaceBase, height) == 12 && offsetof(RenderSurfaceBase, samples) == 16 &&
                  offsetof(RenderSurfaceBase, flags) == 20 && offsetof(RenderSurfaceBase, loadRequest) == 24 &&
                  offsetof(RenderSurfaceBase, storeRequest) == 25 && offsetof(RenderSurfaceBase, colorSurface) == 26 &&
                  offsetof(RenderSurfaceBase, backBuffer) == 27 && sizeof(RenderSurfaceBase) == 32,
              "the back ends' surfaces embed the shared surface record at these offsets");
static_assert(std::is_standard_layout_v<RenderSurfaceBase>, "the shared surface record is a plain record");

enum RenderSurfaceCreateFlags : uint32_t
{
    kSurfaceCreateMipmap = 2,
    kSurfaceCreateSRGB = 4,
    kSurfaceCreateShadowMap = 8,
    kSurfaceCreateNoTexture = 64,
    kSurfaceCreateAutoGenMips = 128
};
using RenderSurfaceHandle = RenderSurfaceBase*;

// A texture-combiner set of the fixed-function path; made and owned by the back end.
struct TextureCombinersBase
{
    int32_t stageCount = 0;
    virtual ~TextureCombinersBase() = default;
};
using TextureCombinersHandle = TextureCombinersBase*;

// A rectangle in pixels: x, y, width, height.
struct GfxRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// One fixed-function light as the callers hand it over (64 bytes). The fourth floats of position and
// spot direction are not read.
struct GfxVertexLight
{
    Vector4f position;
    Vector4f spotDirection;
    Vector4f color;
    float range;
    float quadAtten;
    float spotAngle; // degrees; 0 or less: not a spot light
    int32_t type;    // 1 directional
};
static_assert(sizeof(GfxVertexLight) == 64, "the light record crosses the threaded stream whole");

enum
{
    kGfxLightDirectional = 1,
    kMaxSupportedVertexLights = 8
};

// The fog block (32 bytes): mode 0 off, 1 linear, 2 exponential, 3 exponential squared.
struct GfxFogParams
{
    int32_t mode;
    Vector4f color;
    float start;
    float end;
    float density;
};
static_assert(sizeof(GfxFogParams) == 32, "the fog block crosses the threaded stream whole");

// The optional rectangle of PresentFrame (40 bytes): which part of the back buffer to show where.
struct GfxPresentRect
{
    int32_t sourceRect[4];
    int32_t destRect[4];
    uint32_t flags;
    int32_t reserved;
};
static_assert(sizeof(GfxPresentRect) == 40, "the present record crosses the threaded stream whole");

// A texture binding of the property system, as its texture lookups deliver it and as the device keeps
// its built-in textures: the texture, its dimension (5 for the default binding, which has no API target),
// how it is sampled and its texture matrix.
struct BuiltinTextureBinding
{
    TextureID textureID;
    int32_t dimension;
    Matrix4x4f textureMatrix;
    // Texture-coordinate generation mode (0 none; 4 bits).
    int32_t texGen;
    float mipBias;
    // The matrix is the identity: the texture transform can be skipped.
    bool identityMatrix;
    // The property holding the texture's texel size (its "_TexelSize" vector), or -1.
    int32_t texelSizeName;

    // No texture, dimension 5, identity matrix, no texture-coordinate generation, bias 0, no texel size.
    void SetDefault();
};

// A texture binding resolved into a parameter buffer (88 bytes): what ApplyTextureBinding hands to the
// device. flags: bits 0-3 the dimension, bits 4-7 the texture-coordinate generation mode, bit 8 the
// identity-matrix flag. The first 24 bytes are the binding, the matrix follows.
struct ResolvedTextureBinding
{
    TextureID textureID;
    uint32_t flags;
    float mipBias;
    uint32_t reserved[3];
    Matrix4x4f matrix;

    int GetDimension() const { return int(flags & 15u); }
    int GetTexGen() const { return int((flags >> 4) & 15u); }
    bool IsIdentityMatrix() const { return ((flags >> 8) & 1u) != 0; }
    // Bytes 0-23 and the matrix from the property system's binding.
    void Resolve(const BuiltinTextureBinding& binding);
};
static_assert(sizeof(ResolvedTextureBinding) == 88, "resolved bindings are packed into parameter buffers");

// The values the built-in shader parameters read, indexed like the built-in names.
struct BuiltinShaderParamValues
{
    Vector4f vectors[kBuiltinVectorCount];
    Matrix4x4f matrices[kBuiltinMatrixCount];
    // The per-draw vector kavra_Scale: w the inverse uniform scale, z the level-of-detail fade.
    Vector4f scale;

    // Zero, except the eight light positions (1, 0, 0, 0).
    void Reset();

    Vector4f& GetVector(int index) { return vectors[index]; }
    const Vector4f& GetVector(int index) const { return vectors[index]; }
    Matrix4x4f& GetMatrix(int index) { return matrices[index]; }
    const Matrix4x4f& GetMatrix(int index) const { return matrices[index]; }
};

// The built-in texture bindings: the shader system owns one binding per built-in texture slot and hands the
// device one opaque pointer per slot (null outside the shader system's start-up and shutdown). The device
// passes them back to the shader layer's look-ups; it never reads through them.
void SetBuiltinTextureBindingTable(const void* const* bindings, int count);
const void* GetBuiltinTextureBinding(int slot);

// Indices of the built-in vectors and matrices the base device writes.
enum
{
    kBuiltinVecLightColor0 = 0,
    kBuiltinVecLightPosition0 = 8,
    kBuiltinVecSpotDirection0 = 16,
    kBuiltinVecLightAtten0 = 24,
    kBuiltinVecProjectionParams = 36,
    kBuiltinMatView = 0,
    kBuiltinMatProjection = 1
};

// Where a program takes the per-draw matrices and the per-draw vector (one record per program and an
// empty one in the device). Location -1: the program does not use it.
struct BuiltinShaderParamIndices
{
    struct MatrixParamData
    {
        int32_t gpuIndex = -1;
        uint16_t rows = 0;
        uint16_t cols = 0;
        int32_t cbID = -1;
    };
    struct VectorParamData
    {
        int32_t gpuIndex = -1;
        uint16_t dim = 0;
        int32_t cbID = -1;
    };

    MatrixParamData mat[kBuiltinPerDrawMatrixCount];
    VectorParamData vec[kBuiltinPerDrawVectorCount];

    // True (and the entry filled) only for a per-draw matrix name.
    bool SetMatrix(const char* name, int index, int rows, int cols, int cbID);
    // True (and the entry filled) only for the per-draw vector name.
    bool SetVector(const char* name, int index, int dim, int cbID);
    bool IsEmpty() const;
};

// Triangles an index or vertex count n makes in a topology: Triangles n/3, TriangleStrip n-2,
// Quads (n/4)*2, Lines n/2, LineStrip n-1, Points n, any other 0. Counts below the first primitive
// give 0, never a negative count.
int GetPrimitiveCount(int elementCount, int topology);

// The resources a compute dispatch reads and writes, in four groups of at most 16 bindings each: textures
// (resource, bind point), samplers (bind point), buffers (resource, bind point) and random-write buffers
// (resource, counter resource, bind point). Resources are the back end's 64-bit names; entries past each
// count are 0.
struct ComputeResourceBindings
{
    static constexpr int kMaxBindings = 16;
    int32_t textureCount = 0;
    uint64_t textures[kMaxBindings] = {};
    int32_t textureBindPoints[kMaxBindings] = {};
    int32_t samplerCount = 0;
    uint32_t samplerBindPoints[kMaxBindings] = {};
    int32_t bufferCount = 0;
    uint64_t buffers[kMaxBindings] = {};
    int32_t bufferBindPoints[kMaxBindings] = {};
    int32_t writeBufferCount = 0;
    uint64_t writeBuffers[kMaxBindings] = {};
    uint64_t writeBufferCounters[kMaxBindings] = {};
    int32_t writeBufferBindPoints[kMaxBindings] = {};
    bool operator==(const ComputeResourceBindings&) const = default;
};

// Types later parts of the device layer and its neighbours define; the interface passes them through.
class GpuProgram;
class GpuProgramParameters;
struct GpuProgramCreateOutput;
class VertexChannelBindings;
class VBO;
class DynamicVBO;
struct GPUSkinningInfo;
struct SkinMeshInfo;
struct ChannelInfo;
struct ImageReference;
struct ShaderCombinerStage;
struct RendererPropertyBlock;
namespace Surfex
{
class PropertySheet;
class SubProgram;

// A shader state value as the shader system hands it to the recording forms: a literal, or (name ID not
// -1) a reference to the material property whose value replaces it.
struct FloatValue
{
    float val;
    int32_t nameID;
};

// A colour or vector state value: four components, each a FloatValue, or (name ID not -1) the whole
// vector taken from one property.
struct VectorValue
{
    FloatValue components[4];
    int32_t nameID;
};
} // namespace Surfex
