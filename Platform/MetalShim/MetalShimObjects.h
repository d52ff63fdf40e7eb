#pragma once

// The objects behind the layer's handles. Private to Platform/MetalShim.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/MetalShim/MetalShim.h"

template <class H>
H MetalAdoptHandle(MetalShimObject* object)
{
    H handle;
    static_cast<MetalHandle&>(handle).m_Object = object;
    return handle;
}

template <class T>
T* MetalObjectOf(const MetalHandle& handle)
{
    return static_cast<T*>(handle.m_Object);
}

// Reports a refused message on the engine log ("MetalShim: " + text, error mode).
void MetalShimReportError(const std::string& text);
std::string MetalShimFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

struct MetalDeviceObject : MetalShimObject
{
    std::array<std::atomic<uint64_t>, static_cast<size_t>(MetalObjectKind::Count)> created{};
    mutable std::mutex checkerMutex;
    MetalSourceChecker checker;

    void CountCreation(MetalObjectKind kind)
    {
        created[static_cast<size_t>(kind)].fetch_add(1, std::memory_order_relaxed);
    }
};

// The process's device; lives for the process.
MetalDeviceObject& MetalSharedDeviceObject();

struct MetalBufferObject : MetalShimObject
{
    uint8_t* data = nullptr;
    uint64_t length = 0;
    std::string label;
    ~MetalBufferObject() override;
};

struct MetalTextureLevel
{
    uint64_t width = 0, height = 0, depth = 0; // pixels
    uint64_t blocksWide = 0, blocksHigh = 0;   // rows of blocks (of pixels for plain formats)
    uint64_t rowBytes = 0, imageBytes = 0;     // one block row, one depth plane
    std::vector<uint8_t> bytes;                // planes in order (slice, z, sample)
};

struct MetalTextureObject : MetalShimObject
{
    MetalTextureDescriptor descriptor;
    const MetalPixelFormatInfo* info = nullptr;
    uint64_t slices = 1; // 6 for cubes
    std::vector<MetalTextureLevel> levels;
    std::string label;

    uint8_t* Plane(uint64_t level, uint64_t slice, uint64_t z, uint64_t sample)
    {
        MetalTextureLevel& l = levels[level];
        return l.bytes.data() + ((slice * l.depth + z) * descriptor.sampleCount + sample) * l.imageBytes;
    }
};

struct MetalFunctionInfo
{
    std::string name;
    MetalFunctionType type = MetalFunctionType::Vertex;
    std::vector<MetalFunction::BufferArgument> buffers;
    std::vector<uint32_t> textures;
    std::vector<uint32_t> samplers;
    bool stageInput = false;
};

struct MetalFunctionObject : MetalShimObject
{
    MetalFunctionInfo info;
};

struct MetalLibraryObject : MetalShimObject
{
    std::vector<MetalFunctionInfo> functions;
};

// Parses a library text; false with the failure reason when it is refused.
uint64_t MetalVertexFormatSize(MetalVertexFormat format);

bool MetalParseLibrarySource(const std::string& source, std::vector<MetalFunctionInfo>& functions,
                             std::string& failureReason);

struct MetalRenderPipelineStateObject : MetalShimObject
{
    MetalRenderPipelineDescriptor descriptor;
};

struct MetalDepthStencilStateObject : MetalShimObject
{
    MetalDepthStencilDescriptor descriptor;
};

struct MetalSamplerStateObject : MetalShimObject
{
    MetalSamplerDescriptor descriptor;
};

struct MetalDrawableObject : MetalShimObject
{
    MetalTexture texture;
    std::atomic<uint64_t> presents{0};
};

struct MetalCommandQueueObject : MetalShimObject
{
    std::string label;
};

struct MetalEncoderObject;

struct MetalCommandBufferObject : MetalShimObject
{
    enum class CommandKind
    {
        Pass,
        Blit,
        Present,
    };
    struct Command
    {
        CommandKind kind;
        size_t index;
    };

    std::string label;
    MetalFrameLog log;
    std::vector<Command> commands;
    std::vector<MetalCommandBuffer::CompletedHandler> handlers;
    // The encoder now open (not counted; the encoder clears it when it ends or goes away).
    MetalEncoderObject* openEncoder = nullptr;
    // Set by the committing thread; read by handlers on the execution thread that wait on other buffers.
    std::atomic<bool> committed{false};

    // Guarded by the execution thread's mutex.
    MetalCommandBufferStatus status = MetalCommandBufferStatus::NotEnqueued;
    uint64_t commitIndex = ~uint64_t(0);
    MetalShimDelay delay = MetalShimDelay::None;
    bool released = false;
    bool finished = false; // executed and its handlers ran

    uint32_t NextOrder() const { return static_cast<uint32_t>(commands.size()); }
    void AddError(const std::string& text) { log.errors.push_back(text); }
};

// What both encoder kinds share: the command buffer they encode into and whether they ended.
struct MetalEncoderObject : MetalShimObject
{
    MetalCommandBuffer commandBuffer;
    bool ended = false;
    // Ends the encoder; its command buffer may then open another.
    void End();
    ~MetalEncoderObject() override;
};

struct MetalRenderCommandEncoderObject : MetalEncoderObject
{
    size_t passIndex = 0;
    MetalDrawState state;
    std::string label;
};

struct MetalBlitCommandEncoderObject : MetalEncoderObject
{
};

// Pixel arithmetic of the formats that passes and blits write (MetalPixelFormats.cpp).
// Encodes a clear value into one pixel of a colour, depth or stencil format; false for formats that
// cannot be cleared (compressed).
bool MetalEncodeClearValue(MetalPixelFormat format, const MetalClearColor& color, double depth,
                           uint32_t stencil, uint8_t* pixel);
// Averages count pixels into one; false for formats without averaging (compressed).
bool MetalAveragePixels(MetalPixelFormat format, const uint8_t* const* pixels, size_t count, uint8_t* out);
bool MetalCanAveragePixels(MetalPixelFormat format);

// Executes a committed command buffer's passes, blits and presents (MetalCommands.cpp).
void MetalExecuteCommandBuffer(MetalCommandBufferObject& buffer);
