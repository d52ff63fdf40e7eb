/*
 * Supplies the values that callers fill in and the layer's objects keep. A caller
 * default-constructs a descriptor and changes the fields it needs, so the defaults decide what an
 * untouched field means: no blending, no stencil test, no depth writes, unused vertex attributes.
 * Nothing here validates a value; the limits are constants for other code to apply. Some of those
 * limits also size the arrays in MetalVertexDescriptor, so loops over attributes and layouts must
 * use the same constants.
 */
#pragma once

// Plain values of the Metal layer: enumerations with the numeric values the graphics device stores and
// compares (pixel formats, actions, functions, factors), geometry records and the descriptors, which are
// plain records filled by the caller and copied by the object made from them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The values have gaps and are not listed in numeric order (R16Float is 25 but follows RG8Unorm,
// 30), so they suit neither array indexes nor range loops. Where a format has an _sRGB partner, it
// is the linear value plus one, but adding one blindly is wrong: B5G6R5Unorm (40) plus one is
// A1BGR5Unorm.
enum class MetalPixelFormat : uint32_t
{
    Invalid = 0,
    A8Unorm = 1,
    R8Unorm = 10,
    R8Unorm_sRGB = 11,
    R16Unorm = 20,
    RG8Unorm = 30,
    R16Float = 25,
    B5G6R5Unorm = 40,
    A1BGR5Unorm = 41,
    ABGR4Unorm = 42,
    R32Sint = 53,
    R32Float = 55,
    RG16Float = 65,
    RGBA8Unorm = 70,
    RGBA8Unorm_sRGB = 71,
    BGRA8Unorm = 80,
    BGRA8Unorm_sRGB = 81,
    RGB10A2Unorm = 90,
    RG11B10Float = 92,
    RG32Sint = 103,
    RG32Float = 105,
    RGBA16Float = 115,
    RGBA32Sint = 123,
    RGBA32Float = 125,
    // Formats from here through ETC2_RGB8A1_sRGB are block-compressed. Their storage is counted in
    // rows of blocks, not pixels, and they can be neither cleared nor averaged.
    PVRTC_RGB_2BPP = 160,
    PVRTC_RGB_2BPP_sRGB = 161,
    PVRTC_RGB_4BPP = 162,
    PVRTC_RGB_4BPP_sRGB = 163,
    PVRTC_RGBA_2BPP = 164,
    PVRTC_RGBA_2BPP_sRGB = 165,
    PVRTC_RGBA_4BPP = 166,
    PVRTC_RGBA_4BPP_sRGB = 167,
    EAC_R11Unorm = 170,
    EAC_R11Snorm = 172,
    EAC_RG11Unorm = 174,
    EAC_RG11Snorm = 176,
    EAC_RGBA8 = 178,
    EAC_RGBA8_sRGB = 179,
    ETC2_RGB8 = 180,
    ETC2_RGB8_sRGB = 181,
    ETC2_RGB8A1 = 182,
    ETC2_RGB8A1_sRGB = 183,
    // Depth and stencil are separate formats with no combined one, so a pass that needs both uses
    // two textures.
    Depth32Float = 252,
    Stencil8 = 253,
};

enum class MetalTextureType : uint32_t
{
    Type1D = 0,
    Type1DArray = 1,
    Type2D = 2,
    Type2DArray = 3,
    Type2DMultisample = 4,
    TypeCube = 5,
    TypeCubeArray = 6,
    Type3D = 7,
};

// A zeroed value is DontCare, not Load, so keeping earlier contents must be asked for explicitly.
enum class MetalLoadAction : uint32_t { DontCare = 0, Load = 1, Clear = 2 };
enum class MetalStoreAction : uint32_t { DontCare = 0, Store = 1, MultisampleResolve = 2 };

// The values work as bits: Less is 1, Equal is 2, Greater is 4. LessEqual is 1 + 2 = 3, NotEqual
// is 1 + 4 = 5 and Always is 7. The incoming value is the left operand, the stored one the right.
enum class MetalCompareFunction : uint32_t
{
    Never = 0,
    Less = 1,
    Equal = 2,
    LessEqual = 3,
    Greater = 4,
    NotEqual = 5,
    GreaterEqual = 6,
    Always = 7,
};

// Clamp and wrap differ only at the ends of the 8-bit range: from 255, IncrementClamp stays at 255
// while IncrementWrap gives 0; from 0, DecrementClamp stays at 0 while DecrementWrap gives 255.
enum class MetalStencilOperation : uint32_t
{
    Keep = 0,
    Zero = 1,
    Replace = 2,
    IncrementClamp = 3,
    DecrementClamp = 4,
    Invert = 5,
    IncrementWrap = 6,
    DecrementWrap = 7,
};

enum class MetalBlendFactor : uint32_t
{
    Zero = 0,
    One = 1,
    SourceColor = 2,
    OneMinusSourceColor = 3,
    SourceAlpha = 4,
    OneMinusSourceAlpha = 5,
    DestinationColor = 6,
    OneMinusDestinationColor = 7,
    DestinationAlpha = 8,
    OneMinusDestinationAlpha = 9,
    // For colour this is min(source alpha, 1 - destination alpha), for alpha it is 1. Source alpha
    // 0.75 over destination alpha 0.75 gives 0.25.
    SourceAlphaSaturated = 10,
    BlendColor = 11,
    OneMinusBlendColor = 12,
    BlendAlpha = 13,
    OneMinusBlendAlpha = 14,
};

// Subtract is source minus destination, ReverseSubtract the opposite. Min and Max ignore the blend
// factors.
enum class MetalBlendOperation : uint32_t { Add = 0, Subtract = 1, ReverseSubtract = 2, Min = 3, Max = 4 };

// Bits of a colour write mask.
enum MetalColorWriteMask : uint32_t
{
    kMetalColorWriteMaskNone = 0,
    // Alpha is the lowest bit and red the highest, so a mask built in red-first bit order must be
    // reversed. Red and green together are 8 + 4 = 12.
    kMetalColorWriteMaskAlpha = 1,
    kMetalColorWriteMaskBlue = 2,
    kMetalColorWriteMaskGreen = 4,
    kMetalColorWriteMaskRed = 8,
    kMetalColorWriteMaskAll = 15,
};

enum class MetalPrimitiveType : uint32_t { Point = 0, Line = 1, LineStrip = 2, Triangle = 3, TriangleStrip = 4 };

enum class MetalVertexFormat : uint32_t
{
    Invalid = 0,
    UChar2 = 1,
    UChar3 = 2,
    UChar4 = 3,
    UChar2Normalized = 7,
    UChar3Normalized = 8,
    UChar4Normalized = 9,
    Half2 = 25,
    Half3 = 26,
    Half4 = 27,
    Float = 28,
    Float2 = 29,
    Float3 = 30,
    Float4 = 31,
};

enum class MetalVertexStepFunction : uint32_t { Constant = 0, PerVertex = 1, PerInstance = 2 };
enum class MetalCullMode : uint32_t { None = 0, Front = 1, Back = 2 };
enum class MetalWinding : uint32_t { Clockwise = 0, CounterClockwise = 1 };
enum class MetalTriangleFillMode : uint32_t { Fill = 0, Lines = 1 };
enum class MetalIndexType : uint32_t { UInt16 = 0, UInt32 = 1 };
enum class MetalSamplerMinMagFilter : uint32_t { Nearest = 0, Linear = 1 };
enum class MetalSamplerMipFilter : uint32_t { NotMipmapped = 0, Nearest = 1, Linear = 2 };

// For a coordinate of 1.25, Repeat samples at 0.25, MirrorRepeat at 0.75 and ClampToEdge at the
// edge texel. MirrorClampToEdge mirrors once around zero and then clamps, so -0.25 samples at
// 0.25.
enum class MetalSamplerAddressMode : uint32_t
{
    ClampToEdge = 0,
    MirrorClampToEdge = 1,
    Repeat = 2,
    MirrorRepeat = 3,
    ClampToZero = 4,
};

enum class MetalFunctionType : uint32_t { Vertex = 1, Fragment = 2 };

enum class MetalCommandBufferStatus : uint32_t
{
    NotEnqueued = 0,
    Enqueued = 1,
    Committed = 2,
    Scheduled = 3,
    Completed = 4,
    // Error is numerically above Completed, so a test such as "at least Completed" also accepts a
    // failed buffer.
    Error = 5,
};

// Resource options: 0 is shared CPU/GPU memory with the default cache mode, the only kind this layer has.
using MetalResourceOptions = uint64_t;
constexpr MetalResourceOptions kMetalResourceOptionsDefault = 0;

// Binding slots per stage.
constexpr uint32_t kMetalMaxBufferBindings = 31;
constexpr uint32_t kMetalMaxTextureBindings = 31;
constexpr uint32_t kMetalMaxSamplerBindings = 16;
constexpr uint32_t kMetalMaxColorAttachments = 4;
constexpr uint32_t kMetalMaxVertexAttributes = 31;
// Largest texture edge (pixels) and 3D depth.
constexpr uint64_t kMetalMaxTextureSize = 16384;
constexpr uint64_t kMetalMaxTextureDepth = 2048;
// The byte that DontCare load and store actions write into an attachment.
constexpr uint8_t kMetalPoisonByte = 0xDB;

struct MetalOrigin
{
    uint64_t x = 0, y = 0, z = 0;
};

struct MetalSize
{
    uint64_t width = 0, height = 0, depth = 0;
};

// Covers origin up to but not including origin plus size. The fields are unsigned, so origin plus
// size can wrap; a bounds check is sounder as a subtraction from the limit.
struct MetalRegion
{
    MetalOrigin origin;
    MetalSize size;

    static MetalRegion Make2D(uint64_t x, uint64_t y, uint64_t width, uint64_t height)
    {
        // Depth must be 1, since a depth of 0 would make the region empty. Make2D(8, 0, 16, 4)
        // covers columns 8 to 23 of one plane, 64 pixels.
        return MetalRegion{{x, y, 0}, {width, height, 1}};
    }
    static MetalRegion Make3D(uint64_t x, uint64_t y, uint64_t z, uint64_t width, uint64_t height, uint64_t depth)
    {
        return MetalRegion{{x, y, z}, {width, height, depth}};
    }
};

struct MetalClearColor
{
    double red = 0.0, green = 0.0, blue = 0.0, alpha = 1.0;
};

struct MetalViewport
{
    double originX = 0.0, originY = 0.0, width = 0.0, height = 0.0, znear = 0.0, zfar = 1.0;
};

struct MetalScissorRect
{
    uint64_t x = 0, y = 0, width = 0, height = 0;
};

// What a failed creation answers beside its null result.
struct MetalError
{
    int code = 0;
    std::string localizedDescription;
    std::string localizedFailureReason;
};

struct MetalTextureDescriptor
{
    MetalTextureType textureType = MetalTextureType::Type2D;
    MetalPixelFormat pixelFormat = MetalPixelFormat::RGBA8Unorm;
    uint64_t width = 1, height = 1, depth = 1;
    // 1 means the base level alone. A full chain halves the larger edge down to 1, so 256x64 has 9
    // levels.
    uint64_t mipmapLevelCount = 1;
    uint64_t sampleCount = 1;
    uint64_t arrayLength = 1;
    uint64_t usage = 0; // read, write and render target alike; not checked

    // A 2D descriptor; mipmapped gives the full chain down to 1x1.
    static MetalTextureDescriptor texture2DDescriptorWithPixelFormat(MetalPixelFormat format, uint64_t width,
                                                                     uint64_t height, bool mipmapped);
};

// One of the three operations applies per sample: the first if the stencil test fails, the second
// if it passes but depth fails, the third if both pass. The read mask is applied to both the
// reference and the stored value before comparing: with 0x0F, 0x13 equals 0x23.
struct MetalStencilDescriptor
{
    MetalCompareFunction stencilCompareFunction = MetalCompareFunction::Always;
    MetalStencilOperation stencilFailureOperation = MetalStencilOperation::Keep;
    MetalStencilOperation depthFailureOperation = MetalStencilOperation::Keep;
    MetalStencilOperation depthStencilPassOperation = MetalStencilOperation::Keep;
    uint32_t readMask = 0xFF;
    uint32_t writeMask = 0xFF;
};

struct MetalDepthStencilDescriptor
{
    // With Always and writes off, depth neither rejects nor changes anything.
    MetalCompareFunction depthCompareFunction = MetalCompareFunction::Always;
    bool depthWriteEnabled = false;
    // Absent = the face has no stencil test.
    std::optional<MetalStencilDescriptor> frontFaceStencil;
    // Independent of the front face: filling in only one leaves the other untested.
    std::optional<MetalStencilDescriptor> backFaceStencil;
    std::string label;
};

struct MetalSamplerDescriptor
{
    MetalSamplerMinMagFilter minFilter = MetalSamplerMinMagFilter::Nearest;
    MetalSamplerMinMagFilter magFilter = MetalSamplerMinMagFilter::Nearest;
    MetalSamplerMipFilter mipFilter = MetalSamplerMipFilter::NotMipmapped;
    uint64_t maxAnisotropy = 1; // [Limit: 1..16]
    MetalSamplerAddressMode sAddressMode = MetalSamplerAddressMode::ClampToEdge;
    MetalSamplerAddressMode tAddressMode = MetalSamplerAddressMode::ClampToEdge;
    MetalSamplerAddressMode rAddressMode = MetalSamplerAddressMode::ClampToEdge;
    std::string label;
};

// An attribute is read at offset + stride * element, with the stride taken from
// layouts[bufferIndex]. Offset 12 and stride 20 put element 3 at byte 72.
struct MetalVertexAttributeDescriptor
{
    MetalVertexFormat format = MetalVertexFormat::Invalid; // Invalid = attribute unused
    uint64_t offset = 0;
    uint64_t bufferIndex = 0;
};

struct MetalVertexBufferLayoutDescriptor
{
    uint64_t stride = 0; // 0 = no layout for that buffer
    MetalVertexStepFunction stepFunction = MetalVertexStepFunction::PerVertex;
    // For PerInstance, the number of instances that share one element: at 2, instances 0 and 1
    // read element 0, and 2 and 3 read element 1.
    uint64_t stepRate = 1;
};

struct MetalVertexDescriptor
{
    std::array<MetalVertexAttributeDescriptor, kMetalMaxVertexAttributes> attributes;
    std::array<MetalVertexBufferLayoutDescriptor, kMetalMaxBufferBindings> layouts;
};

struct MetalRenderPipelineColorAttachmentDescriptor
{
    MetalPixelFormat pixelFormat = MetalPixelFormat::Invalid;
    bool blendingEnabled = false;
    // One and Zero with Add give source * 1 + destination * 0, so enabling blending without
    // setting factors still overwrites the target.
    MetalBlendFactor sourceRGBBlendFactor = MetalBlendFactor::One;
    MetalBlendFactor destinationRGBBlendFactor = MetalBlendFactor::Zero;
    MetalBlendOperation rgbBlendOperation = MetalBlendOperation::Add;
    MetalBlendFactor sourceAlphaBlendFactor = MetalBlendFactor::One;
    MetalBlendFactor destinationAlphaBlendFactor = MetalBlendFactor::Zero;
    MetalBlendOperation alphaBlendOperation = MetalBlendOperation::Add;
    uint32_t writeMask = kMetalColorWriteMaskAll;
};
