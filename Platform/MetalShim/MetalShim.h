#pragma once

// The Metal layer of this host: a small working stand-in for the Metal interface that the graphics
// device and the shell talk to. Classes are named by role and their methods after the messages sent, so
// the device code reads one to one with what it does.
//
// What really happens: buffers and textures are CPU memory; a render pass clears, poisons discarded
// contents (kMetalPoisonByte) and resolves multisampled colour by averaging the samples; blits copy and
// build mip maps with a box filter; command buffers execute on the layer's own thread after commit, in
// commit order, and then run their completed handlers there.
//
// What is recorded instead of executed: draws (no rasterisation, shading, blending, depth or stencil test
// touches an attachment; the render and depth-stencil states are kept, not applied; textures and samplers
// bound to a draw are not sampled). Each draw keeps a snapshot of the state it would see
// (pipeline, depth-stencil state, raster state, viewport, scissor, buffers, textures, samplers) and, at
// execution time, a copy of the bytes it would read from its vertex, constant and index buffers; its
// validation errors and those of the passes and blits go to the command buffer's frame log.
// Presents are recorded (and counted on the drawable) when their command buffer executes.
//
// Handles: every object is reached through a counted handle; copying a handle is a strong reference.
// A null handle accepts every message and answers zero, as a nil object does. Objects are made on the
// thread that encodes; a command buffer's memory effects happen on the layer's thread between commit
// and completion, so read results after waitUntilCompleted (or in a completed handler).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/MetalShim/MetalShimTypes.h"

// Reference count shared by every object of the layer.
class MetalShimObject
{
public:
    MetalShimObject() = default;
    MetalShimObject(const MetalShimObject&) = delete;
    MetalShimObject& operator=(const MetalShimObject&) = delete;
    virtual ~MetalShimObject();

    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int32_t ReferenceCount() const { return m_References.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> m_References{1};
};

// A strong reference to an object of the layer, or null.
class MetalHandle
{
public:
    MetalHandle() = default;
    MetalHandle(const MetalHandle& other);
    MetalHandle(MetalHandle&& other) noexcept;
    MetalHandle& operator=(const MetalHandle& other);
    MetalHandle& operator=(MetalHandle&& other) noexcept;
    ~MetalHandle();

    explicit operator bool() const { return m_Object != nullptr; }
    bool isNull() const { return m_Object == nullptr; }
    // Strong references held (0 for null); tests use it to prove that nothing leaks.
    int32_t shimReferenceCount() const { return m_Object ? m_Object->ReferenceCount() : 0; }
    friend bool operator==(const MetalHandle& a, const MetalHandle& b) { return a.m_Object == b.m_Object; }

protected:
    MetalShimObject* m_Object = nullptr;

    template <class H>
    friend H MetalAdoptHandle(MetalShimObject* object);
    template <class T>
    friend T* MetalObjectOf(const MetalHandle& handle);
};

class MetalDevice;
class MetalTexture;

class MetalBuffer : public MetalHandle
{
public:
    // Stable for the buffer's life, zero-filled at creation, 64-byte aligned; null for a null handle.
    void* contents() const;
    uint64_t length() const;
    void setLabel(const std::string& label);
    std::string label() const;
};

class MetalTexture : public MetalHandle
{
public:
    // Writes a region of one level of slice 0 (2D and 3D textures; for 3D, region depth 1).
    // bytesPerRow counts the bytes of one row of pixels (of blocks for compressed formats); it may be 0
    // for PVRTC formats, whose levels are written whole. Refused with an error when the region or the
    // row length does not fit.
    void replaceRegion(const MetalRegion& region, uint64_t mipmapLevel, const void* bytes, uint64_t bytesPerRow);
    // As above for one slice (cube face 0..5) and, for 3D textures, several depth planes bytesPerImage
    // apart (0 allowed when the region is one plane deep).
    void replaceRegion(const MetalRegion& region, uint64_t mipmapLevel, uint64_t slice, const void* bytes,
                       uint64_t bytesPerRow, uint64_t bytesPerImage);
    // Reads a region of slice 0; row 0 of the result is the top row of the region (origin top-left).
    void getBytes(void* bytes, uint64_t bytesPerRow, const MetalRegion& region, uint64_t mipmapLevel) const;
    void getBytes(void* bytes, uint64_t bytesPerRow, uint64_t bytesPerImage, const MetalRegion& region,
                  uint64_t mipmapLevel, uint64_t slice) const;

    MetalPixelFormat pixelFormat() const;
    MetalTextureType textureType() const;
    uint64_t width() const;
    uint64_t height() const;
    uint64_t depth() const;
    uint64_t sampleCount() const;
    uint64_t mipmapLevelCount() const;
    uint64_t arrayLength() const;
    void setLabel(const std::string& label);
    std::string label() const;

    // Per-sample access to level 0 of a multisample texture (regions of slice 0), which the Metal
    // messages above refuse. For tests that write only some samples before a resolve.
    void shimReplaceSample(const MetalRegion& region, uint64_t sample, const void* bytes, uint64_t bytesPerRow);
    void shimGetSample(void* bytes, uint64_t bytesPerRow, const MetalRegion& region, uint64_t sample) const;
};

class MetalFunction : public MetalHandle
{
public:
    struct BufferArgument
    {
        uint32_t index = 0;
        std::string typeName;
        uint64_t size = 0; // bytes the function reads; 0 when the type is not known to the layer
    };

    std::string name() const;
    MetalFunctionType functionType() const;
    // Buffer arguments other than the stage input, in declaration order.
    std::vector<BufferArgument> shimBufferArguments() const;
    std::vector<uint32_t> shimTextureIndices() const;
    std::vector<uint32_t> shimSamplerIndices() const;
    bool shimUsesStageInput() const;
};

class MetalLibrary : public MetalHandle
{
public:
    // Null for a name the library has no entry function of.
    MetalFunction newFunctionWithName(const std::string& name) const;
    std::vector<std::string> functionNames() const;
};

struct MetalRenderPipelineDescriptor
{
    MetalFunction vertexFunction;
    MetalFunction fragmentFunction;
    std::optional<MetalVertexDescriptor> vertexDescriptor;
    std::array<MetalRenderPipelineColorAttachmentDescriptor, kMetalMaxColorAttachments> colorAttachments;
    MetalPixelFormat depthAttachmentPixelFormat = MetalPixelFormat::Invalid;
    MetalPixelFormat stencilAttachmentPixelFormat = MetalPixelFormat::Invalid;
    uint64_t sampleCount = 1;
    std::string label;
};

class MetalRenderPipelineState : public MetalHandle
{
public:
    std::string label() const;
    // The descriptor it was made from (an empty one for a null handle).
    MetalRenderPipelineDescriptor shimDescriptor() const;
};

class MetalDepthStencilState : public MetalHandle
{
public:
    std::string label() const;
    MetalDepthStencilDescriptor shimDescriptor() const;
};

class MetalSamplerState : public MetalHandle
{
public:
    std::string label() const;
    MetalSamplerDescriptor shimDescriptor() const;
};

// A displayable texture; the shell's layer hands one out per frame.
class MetalDrawable : public MetalHandle
{
public:
    static MetalDrawable WithTexture(const MetalTexture& texture);
    MetalTexture texture() const;
    // Times a command buffer that scheduled it has executed its present.
    uint64_t shimPresentCount() const;
};

struct MetalRenderPassAttachmentDescriptor
{
    MetalTexture texture; // null = attachment unused
    uint64_t level = 0;
    uint64_t slice = 0;
    uint64_t depthPlane = 0;
    MetalLoadAction loadAction = MetalLoadAction::DontCare;
    MetalStoreAction storeAction = MetalStoreAction::DontCare;
    MetalTexture resolveTexture;
    uint64_t resolveLevel = 0;
    uint64_t resolveSlice = 0;
};

struct MetalRenderPassColorAttachmentDescriptor : MetalRenderPassAttachmentDescriptor
{
    MetalClearColor clearColor;
};

struct MetalRenderPassDepthAttachmentDescriptor : MetalRenderPassAttachmentDescriptor
{
    double clearDepth = 1.0;
};

struct MetalRenderPassStencilAttachmentDescriptor : MetalRenderPassAttachmentDescriptor
{
    uint32_t clearStencil = 0;
};

struct MetalRenderPassDescriptor
{
    std::array<MetalRenderPassColorAttachmentDescriptor, kMetalMaxColorAttachments> colorAttachments;
    MetalRenderPassDepthAttachmentDescriptor depthAttachment;
    MetalRenderPassStencilAttachmentDescriptor stencilAttachment;
};

// The frame log of a command buffer: what it was asked to do and what went wrong. Filled while
// encoding and while executing; read it once the command buffer has completed.
struct MetalBufferBinding
{
    MetalBuffer buffer;
    uint64_t offset = 0;
};

// The state a draw sees.
struct MetalDrawState
{
    MetalRenderPipelineState pipeline;
    MetalDepthStencilState depthStencil;
    uint32_t stencilReference = 0;
    MetalCullMode cullMode = MetalCullMode::None;
    MetalWinding winding = MetalWinding::Clockwise;
    float depthBias = 0.0f, depthSlopeScale = 0.0f, depthBiasClamp = 0.0f;
    MetalTriangleFillMode fillMode = MetalTriangleFillMode::Fill;
    MetalViewport viewport;
    MetalScissorRect scissor;
    std::array<MetalBufferBinding, kMetalMaxBufferBindings> vertexBuffers;
    std::array<MetalBufferBinding, kMetalMaxBufferBindings> fragmentBuffers;
    std::array<MetalTexture, kMetalMaxTextureBindings> vertexTextures;
    std::array<MetalTexture, kMetalMaxTextureBindings> fragmentTextures;
    std::array<MetalSamplerState, kMetalMaxSamplerBindings> vertexSamplers;
    std::array<MetalSamplerState, kMetalMaxSamplerBindings> fragmentSamplers;
};

// Bytes a draw read from one bound buffer, copied when the command buffer executed.
struct MetalBufferRead
{
    MetalFunctionType stage = MetalFunctionType::Vertex;
    uint32_t index = 0;
    uint64_t offset = 0; // byte offset in the buffer of bytes[0]
    std::vector<uint8_t> bytes;
};

struct MetalDrawRecord
{
    bool indexed = false;
    MetalPrimitiveType primitiveType = MetalPrimitiveType::Triangle;
    uint64_t vertexStart = 0, vertexCount = 0, instanceCount = 1;
    uint64_t indexCount = 0;
    MetalIndexType indexType = MetalIndexType::UInt16;
    MetalBuffer indexBuffer;
    uint64_t indexBufferOffset = 0;
    MetalDrawState state;

    // Filled at execution.
    bool executed = false;
    bool valid = false; // executed without a validation error
    std::vector<MetalBufferRead> reads;
    std::vector<uint8_t> indexBytes;

    // The read of a stage's buffer slot; null when the draw read nothing there.
    const MetalBufferRead* read(MetalFunctionType stage, uint32_t index) const;
};

struct MetalPassAttachmentRecord
{
    bool used = false;
    MetalTexture texture;
    uint64_t level = 0, slice = 0, depthPlane = 0;
    MetalLoadAction loadAction = MetalLoadAction::DontCare;
    MetalStoreAction storeAction = MetalStoreAction::DontCare;
    MetalTexture resolveTexture;
    uint64_t resolveLevel = 0, resolveSlice = 0;
    MetalClearColor clearColor;
    double clearDepth = 1.0;
    uint32_t clearStencil = 0;
};

struct MetalPassRecord
{
    uint32_t order = 0; // position among the command buffer's passes, blits and presents
    std::array<MetalPassAttachmentRecord, kMetalMaxColorAttachments> colorAttachments;
    MetalPassAttachmentRecord depthAttachment;
    MetalPassAttachmentRecord stencilAttachment;
    uint64_t width = 0, height = 0; // of the attachments at their level
    uint64_t sampleCount = 1;
    std::vector<MetalDrawRecord> draws;
};

struct MetalBlitRecord
{
    enum class Kind
    {
        CopyTexture,
        GenerateMipmaps,
    };
    uint32_t order = 0;
    Kind kind = Kind::CopyTexture;
    MetalTexture source;
    uint64_t sourceSlice = 0, sourceLevel = 0;
    MetalOrigin sourceOrigin;
    MetalSize sourceSize;
    MetalTexture destination; // null for GenerateMipmaps
    uint64_t destinationSlice = 0, destinationLevel = 0;
    MetalOrigin destinationOrigin;
};

struct MetalPresentRecord
{
    uint32_t order = 0;
    MetalDrawable drawable;
};

struct MetalFrameLog
{
    std::vector<MetalPassRecord> passes;
    std::vector<MetalBlitRecord> blits;
    std::vector<MetalPresentRecord> presents;
    std::vector<std::string> errors;
};

class MetalRenderCommandEncoder : public MetalHandle
{
public:
    void setRenderPipelineState(const MetalRenderPipelineState& state);
    void setDepthStencilState(const MetalDepthStencilState& state);
    void setStencilReferenceValue(uint32_t value);
    void setCullMode(MetalCullMode mode);
    void setFrontFacingWinding(MetalWinding winding);
    void setDepthBias(float depthBias, float slopeScale, float clamp);
    void setTriangleFillMode(MetalTriangleFillMode mode);
    void setViewport(const MetalViewport& viewport);
    void setScissorRect(const MetalScissorRect& rect);
    void setVertexBuffer(const MetalBuffer& buffer, uint64_t offset, uint64_t index);
    void setFragmentBuffer(const MetalBuffer& buffer, uint64_t offset, uint64_t index);
    void setVertexTexture(const MetalTexture& texture, uint64_t index);
    void setFragmentTexture(const MetalTexture& texture, uint64_t index);
    void setVertexSamplerState(const MetalSamplerState& sampler, uint64_t index);
    void setFragmentSamplerState(const MetalSamplerState& sampler, uint64_t index);
    void drawPrimitives(MetalPrimitiveType type, uint64_t vertexStart, uint64_t vertexCount,
                        uint64_t instanceCount = 1);
    void drawIndexedPrimitives(MetalPrimitiveType type, uint64_t indexCount, MetalIndexType indexType,
                               const MetalBuffer& indexBuffer, uint64_t indexBufferOffset);
    void endEncoding();
    void setLabel(const std::string& label);
};

class MetalBlitCommandEncoder : public MetalHandle
{
public:
    // Same pixel format and sample count 1 on both sides; regions inside both textures.
    void copyFromTexture(const MetalTexture& source, uint64_t sourceSlice, uint64_t sourceLevel,
                         const MetalOrigin& sourceOrigin, const MetalSize& sourceSize,
                         const MetalTexture& destination, uint64_t destinationSlice, uint64_t destinationLevel,
                         const MetalOrigin& destinationOrigin);
    // Every level below 0 from the one above it, 2x2 (2x2x2 for 3D) box filter, every slice.
    void generateMipmapsForTexture(const MetalTexture& texture);
    void endEncoding();
};

class MetalCommandBuffer : public MetalHandle
{
public:
    using CompletedHandler = std::function<void(MetalCommandBuffer)>;

    // Null (with an error in the frame log) while another encoder of this buffer is open or after commit.
    MetalRenderCommandEncoder renderCommandEncoderWithDescriptor(const MetalRenderPassDescriptor& descriptor);
    MetalBlitCommandEncoder blitCommandEncoder();
    void presentDrawable(const MetalDrawable& drawable);
    // Runs on the layer's thread after the buffer executed, in the order added. Only before commit.
    void addCompletedHandler(CompletedHandler handler);
    // Hands the buffer to the layer's thread; a second commit is refused.
    void commit();
    // Returns once the buffer executed and its handlers ran; at once when it was never committed, and at
    // once with an error when called from a completed handler for a buffer not finished yet (the handler
    // runs on the thread that would finish it).
    void waitUntilCompleted();
    MetalCommandBufferStatus status() const;
    void setLabel(const std::string& label);
    std::string label() const;

    // Number of commits before this one across the process; ~0 while not committed.
    uint64_t shimCommitIndex() const;
    // Read after completion.
    const MetalFrameLog& shimFrameLog() const;
};

class MetalCommandQueue : public MetalHandle
{
public:
    MetalCommandBuffer commandBuffer();
    void setLabel(const std::string& label);
    std::string label() const;
};

enum class MetalObjectKind : uint32_t
{
    Buffer,
    Texture,
    Library,
    Function,
    RenderPipelineState,
    DepthStencilState,
    SamplerState,
    CommandQueue,
    CommandBuffer,
    RenderCommandEncoder,
    BlitCommandEncoder,
    Count,
};

// Light library texts may be handed on to a fuller checker (installed per device): false refuses the
// text with the reason given.
using MetalSourceChecker = std::function<bool(const std::string& source, std::string& failureReason)>;

class MetalDevice : public MetalHandle
{
public:
    std::string name() const;
    MetalCommandQueue newCommandQueue();
    // Zero-filled memory; length 0 and lengths above 1 GiB are refused (null, error logged).
    MetalBuffer newBufferWithLength(uint64_t length, MetalResourceOptions options);
    MetalBuffer newBufferWithBytes(const void* bytes, uint64_t length, MetalResourceOptions options);
    // Null with an error logged for an invalid descriptor (size 0 or above the limits, unknown pixel
    // format, more levels than the size allows, sample count or type the format cannot have).
    MetalTexture newTextureWithDescriptor(const MetalTextureDescriptor& descriptor);
    // Finds the "vertex T NAME(" and "fragment T NAME(" entry functions of the text; null with the error
    // texts filled for a text without functions, with unbalanced braces or unterminated.
    // Options are not used (pass null).
    MetalLibrary newLibraryWithSource(const std::string& source, const void* options, MetalError* error);
    // Checks both functions, the attachment formats and a layout for every attribute buffer.
    MetalRenderPipelineState newRenderPipelineStateWithDescriptor(const MetalRenderPipelineDescriptor& descriptor,
                                                                  MetalError* error);
    MetalDepthStencilState newDepthStencilStateWithDescriptor(const MetalDepthStencilDescriptor& descriptor);
    MetalSamplerState newSamplerStateWithDescriptor(const MetalSamplerDescriptor& descriptor);

    // Objects of a kind this device has made so far.
    uint64_t shimCreationCount(MetalObjectKind kind) const;
    // Null checker = light parse only.
    void shimSetSourceChecker(MetalSourceChecker checker);
};

// The one device of the process (the host has one GPU); made on first call.
MetalDevice MetalCreateSystemDefaultDevice();

// A class found by name in the framework bundle; null for a name the layer does not have.
class MetalClass
{
public:
    MetalClass() = default;
    explicit MetalClass(const char* name) : m_Name(name) {}
    explicit operator bool() const { return m_Name != nullptr; }
    const char* name() const { return m_Name ? m_Name : ""; }
    friend bool operator==(const MetalClass& a, const MetalClass& b) { return a.m_Name == b.m_Name; }

private:
    const char* m_Name = nullptr;
};

// The framework bundle the shell loads at run time; it answers the descriptor and state classes that the
// device looks up.
class MetalBundle
{
public:
    static MetalBundle& Shared();
    MetalClass classNamed(const std::string& name) const;
};

// Sizes of pixel formats. Block-compressed formats are opaque blocks: blockWidth x blockHeight pixels
// in bytesPerBlock bytes, levels at least minBlocksWide x minBlocksHigh blocks (PVRTC).
struct MetalPixelFormatInfo
{
    MetalPixelFormat format;
    const char* name;
    uint32_t bytesPerBlock;
    uint32_t blockWidth, blockHeight;
    uint32_t minBlocksWide, minBlocksHigh;
    bool compressed, depth, stencil, renderable;
};

// Null for a format the layer does not have.
const MetalPixelFormatInfo* MetalGetPixelFormatInfo(MetalPixelFormat format);

// Test hooks of the layer's execution thread.
enum class MetalShimDelay
{
    None,
    HoldQueue,     // the buffer and every one committed after it wait (a slow GPU)
    LetLaterPass,  // only this buffer waits; later ones execute and complete before it
};

struct MetalShimTesting
{
    // Asked at each commit (on the committing thread); null = never delay.
    static void SetCompletionDelay(std::function<MetalShimDelay(const MetalCommandBuffer&)> delay);
    // Lets every held buffer execute, in commit order.
    static void ReleaseDelayed();
    // Buffers committed and held back, not yet released.
    static size_t HeldCount();
};
