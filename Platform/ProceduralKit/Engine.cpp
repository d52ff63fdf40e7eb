// The engine side: contexts, handles made from linked data, and the computation of their outputs.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Platform/ProceduralKit/PackageReader.h"
#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Platform/ProceduralKit/Pvrtc.h"

using namespace prockit;

// Computes texture outputs from linked container data, using contexts that carry the host's
// callbacks and handles that own the decoded data. substanceHandleInit unpacks a container into
// one block; the host then pushes input values and output UIDs, calls substanceHandleStart to
// compute what is queued, and collects results by UID. Start runs ComputeLinked, which renders the
// channel sources through EvaluateGraphOutput, merges them, builds the mip levels and encodes
// PVRTC where asked. A changed input shows only after the outputs that use it are pushed and
// started again. The code takes no locks, so calls on one context and its handles must not
// overlap.
struct SubstanceContext
{
    void* device = nullptr;
    SubstanceOutputCompletedCallback outputCompleted = nullptr;
    SubstanceRaiseBudgetCallback raiseBudget = nullptr;
    SubstanceMallocCallback malloc = nullptr;
    SubstanceFreeCallback free = nullptr;
    SubstanceInputImageCallback imageLock = nullptr;
    SubstanceInputImageCallback imageUnlock = nullptr;
    // Live handles made on this context. While it is not zero, the context can't be released and
    // the malloc and free callbacks can't change.
    unsigned handles = 0;
};

namespace
{
// One graph's slice of the handle's shared arrays: a first index and a count for each kind of
// item. Nodes name inputs and other nodes relative to these starts, so add firstInput or firstNode
// before indexing the handle.
struct EngineGraph
{
    uint8_t log2Width;
    uint8_t log2Height;
    uint32_t firstInput, inputCount;
    uint32_t firstNode, nodeCount;
    uint32_t firstOutput, outputCount;
    int32_t sizeInput, seedInput, timeInput; // container-wide input indices, or -1
};

// One input with its current value. value holds raw 32-bit words, read as integers or floats
// according to type. An image input leaves value alone and uses pushed, which is the host's own
// pointer, not a copy.
struct EngineInput
{
    uint32_t uid;
    uint8_t type;
    uint8_t flags;
    uint8_t imageFormat;
    const char* name;
    uint32_t value[4];
    int32_t listedIndex;               // index handed out by the handle, -1 for constants
    SubstanceTextureInputDesc* pushed; // image inputs: the descriptor pushed as the value
    SubstanceTextureInputDesc wanted;  // image inputs: what the kit asks for in the lock call
    // Equals the handle's lockStamp while this image is locked for the running evaluation, and
    // goes back to 0 at unlock.
    uint32_t lockedStamp;
};

struct Result
{
    SubstanceOutputTexture texture;
    bool ready;
};

// Without a host callback, posix_memalign supplies the memory. It needs an alignment of at least a
// pointer's size, hence the max, and a request for 0 bytes becomes 1 so that null always means
// failure on this path.
void* Allocate(SubstanceContext* context, size_t bytes, size_t alignment)
{
    if (context->malloc != nullptr)
        return context->malloc(bytes, alignment);
    void* memory = nullptr;
    return posix_memalign(&memory, std::max(alignment, sizeof(void*)), bytes == 0 ? 1 : bytes) == 0 ? memory
                                                                                                    : nullptr;
}

// Counterpart of Allocate. Null is filtered out here, so the host's free callback never sees it
// and error paths may release buffers that were never allocated.
void Release(SubstanceContext* context, void* memory)
{
    if (memory == nullptr)
        return;
    if (context->free != nullptr)
        context->free(memory);
    else
        std::free(memory);
}

// Places arrays in one block: Reserve in a first run, then Place after the block is allocated.
class Layout
{
public:
    // Rounds the offset up to T's alignment, then reserves count items: at offset 5 a uint32_t
    // array starts at 8. With no base yet it returns null and only measures. The measuring and
    // placing runs must make the same calls in the same order, or the arrays won't match the
    // block's size.
    template <typename T> T* Take(size_t count)
    {
        m_Offset = (m_Offset + alignof(T) - 1) / alignof(T) * alignof(T);
        T* at = m_Base != nullptr ? reinterpret_cast<T*>(m_Base + m_Offset) : nullptr;
        m_Offset += sizeof(T) * count;
        return at;
    }
    size_t Bytes() const { return m_Offset; }
    // Rewinds to the start of the real block for the placing run. The base must be aligned at
    // least as strictly as any type taken, because only offsets are rounded.
    void Start(uint8_t* base)
    {
        m_Base = base;
        m_Offset = 0;
    }

private:
    uint8_t* m_Base = nullptr;
    size_t m_Offset = 0;
};

bool NameIs(const char* name, const char* wanted)
{
    return std::strcmp(name, wanted) == 0;
}

// Reinterprets the bits instead of converting the number; memcpy does this without breaking the
// aliasing rules.
float AsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// Maps 0..1 to 0..255 with rounding, so 0.5 gives 128. The negated test also sends NaN to 0, which
// would otherwise reach an undefined float-to-int conversion.
uint8_t ToByte(float value)
{
    if (!(value > 0))
        return 0;
    if (value >= 1)
        return 255;
    return uint8_t(int(value * 255.0f + 0.5f));
}

// Hash of position and seed: the same three numbers give the same byte on each run, so noise needs
// no stored state and pixels can be computed in any order.
uint32_t NoiseByte(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return h & 0xFF;
}

// Number of levels down to 1x1, led by the longer side: 8x2 passes through 8, 4, 2 and 1, so it
// has 4 levels.
uint32_t FullChain(uint32_t width, uint32_t height)
{
    uint32_t levels = 1;
    for (uint32_t side = std::max(width, height); side > 1; side >>= 1)
        ++levels;
    return levels;
}
} // namespace

// A handle's arrays all point into the single block, which is released as a whole; only result
// pixels are allocated apart from it. The struct has no destructor of its own, so copying it
// copies the pointers without sharing out ownership.
struct SubstanceHandle
{
    SubstanceContext* context = nullptr;
    void* block = nullptr;
    EngineGraph* graphs = nullptr;
    EngineInput* inputs = nullptr;
    NodeDesc* nodes = nullptr;
    OutputDesc* outputs = nullptr;
    LinkedOutputDesc* linked = nullptr;
    uint32_t* listed = nullptr; // container input index per listed index
    Result* results = nullptr;
    uint32_t* pushedOutputs = nullptr;
    bool* isPushed = nullptr;
    ContainerCounts counts;
    uint32_t listedCount = 0;
    uint32_t pushedCount = 0;
    uint32_t lockStamp = 0;
    uint64_t memoryBudget = 0;

    // Current values read as floats (ints converted).
    void Values(uint32_t input, float out[4]) const
    {
        const EngineInput& in = inputs[input];
        for (int i = 0; i < 4; ++i)
            out[i] = IsIntInputType(in.type) ? float(int32_t(in.value[i])) : AsFloat(in.value[i]);
    }

    // The size comes from the graph's "$outputsize" input if it has one, otherwise from the
    // graph's stored default. It is read afresh on each call, so a pushed size takes effect
    // without any rebuild.
    void Size(const EngineGraph& graph, uint32_t* width, uint32_t* height) const
    {
        uint32_t log2Width = graph.log2Width;
        uint32_t log2Height = graph.log2Height;
        if (graph.sizeInput >= 0)
        {
            const EngineInput& size = inputs[graph.sizeInput];
            // The input holds base-2 logarithms, not pixels: 3 means 8 pixels. Clamping keeps the
            // shifts below in range, so a pushed -2 becomes 0 and gives a side of 1.
            log2Width = uint32_t(std::clamp<int32_t>(int32_t(size.value[0]), 0, int32_t(kMaxLog2Size)));
            log2Height = uint32_t(std::clamp<int32_t>(int32_t(size.value[1]), 0, int32_t(kMaxLog2Size)));
        }
        *width = 1u << log2Width;
        *height = 1u << log2Height;
    }

    // The graph behind channel 0 sets the size of the whole output. Channels taken from other
    // graphs are rendered at this size too, whatever their own graph says.
    void LinkedSize(const LinkedOutputDesc& output, uint32_t* width, uint32_t* height) const
    {
        Size(graphs[output.channels[0].graph], width, height);
    }

    // Bytes for all the levels in the final pixel format. A mipSetting of 0 asks for the full
    // chain, and a larger number than the chain has is cut to it. A 16x16 RGBA output with
    // mipSetting 3 needs 1024 + 256 + 64 = 1344 bytes.
    size_t OutputBytes(const LinkedOutputDesc& output, uint32_t* levelsOut) const
    {
        uint32_t width, height;
        LinkedSize(output, &width, &height);
        const uint32_t full = FullChain(width, height);
        const uint32_t levels = output.mipSetting == 0 ? full : std::min<uint32_t>(output.mipSetting, full);
        size_t bytes = 0;
        for (uint32_t level = 0; level < levels; ++level)
        {
            // The shorter side of an oblong texture reaches 0 by shifting before the longer one is
            // done, so it is held at 1.
            const uint32_t w = std::max(1u, width >> level);
            const uint32_t h = std::max(1u, height >> level);
            bytes += output.pixelFormat == kSubstancePixelPVRTC4 ? PvrtcLevelBytes(w, h) : size_t(w) * h * 4;
        }
        if (levelsOut != nullptr)
            *levelsOut = levels;
        return bytes;
    }

    // Frees results nobody collected. Textures already handed out by substanceHandleGetOutput are
    // no longer marked ready and stay untouched.
    void DropResults()
    {
        for (uint32_t i = 0; i < counts.linkedOutputs; ++i)
            if (results[i].ready)
            {
                Release(context, results[i].texture.pixels);
                results[i].ready = false;
                results[i].texture.pixels = nullptr;
            }
    }

    unsigned EvaluateGraphOutput(uint32_t graphIndex, uint32_t outputIndex, uint32_t width, uint32_t height,
                                 uint8_t* rgba);
    unsigned ComputeLinked(uint32_t linkedIndex);
};

namespace
{
// Fills a handle's arrays from the second reading pass.
class HandleFiller : public ContainerVisitor
{
public:
    // names must have room for all the input names plus one terminating zero for each; the filler
    // advances through it without a bound check.
    explicit HandleFiller(SubstanceHandle& handle, char* names) : m_Handle(handle), m_Names(names) {}
    // Must be called before the graph's own inputs, nodes and outputs: it records the running
    // totals as the graph's starting indices and makes the graph the current one for Input.
    void Graph(const RawGraph& raw) override
    {
        EngineGraph& graph = m_Handle.graphs[m_Graph++];
        graph.log2Width = raw.log2Width;
        graph.log2Height = raw.log2Height;
        graph.firstInput = m_Input;
        graph.inputCount = raw.inputCount;
        graph.firstNode = m_Node;
        graph.nodeCount = raw.nodeCount;
        graph.firstOutput = m_Output;
        graph.outputCount = raw.outputCount;
        graph.sizeInput = graph.seedInput = graph.timeInput = -1;
        m_Current = &graph;
    }
    void Input(const RawInput& raw) override
    {
        EngineInput& input = m_Handle.inputs[m_Input];
        input = EngineInput{};
        input.uid = raw.uid;
        input.type = raw.type;
        input.flags = raw.flags;
        input.imageFormat = raw.imageFormat;
        // The raw name comes with a length, so it is copied and terminated here. The copy also
        // frees the handle from the container data, which need not outlive substanceHandleInit for
        // the names' sake.
        std::memcpy(m_Names, raw.name, raw.nameLength);
        m_Names[raw.nameLength] = 0;
        input.name = m_Names;
        m_Names += raw.nameLength + 1;
        std::memcpy(input.value, raw.value, sizeof(input.value));
        input.listedIndex = -1;
        // Constants get no listed index, so the host can neither see nor set them. If inputs 0 and
        // 2 are open and 1 is constant, listed holds 0, 2 and the host's index 1 means input 2.
        if ((raw.flags & kInputFlagConstant) == 0)
        {
            input.listedIndex = int32_t(m_Handle.listedCount);
            m_Handle.listed[m_Handle.listedCount++] = m_Input;
        }
        // Size, seed and time are recognised by both name and type, and the first match in a graph
        // wins. Constants qualify too, which lets a graph fix its own size.
        if (m_Current->sizeInput < 0 && input.type == kSubstanceInputInt2 &&
            NameIs(input.name, "$outputsize"))
            m_Current->sizeInput = int32_t(m_Input);
        if (m_Current->seedInput < 0 && input.type == kSubstanceInputInt && NameIs(input.name, "$randomseed"))
            m_Current->seedInput = int32_t(m_Input);
        if (m_Current->timeInput < 0 && input.type == kSubstanceInputFloat && NameIs(input.name, "$time"))
            m_Current->timeInput = int32_t(m_Input);
        ++m_Input;
    }
    void Node(const NodeDesc& node) override { m_Handle.nodes[m_Node++] = node; }
    void Output(const OutputDesc& output) override { m_Handle.outputs[m_Output++] = output; }
    void Linked(const LinkedOutputDesc& output) override { m_Handle.linked[m_Linked++] = output; }

private:
    SubstanceHandle& m_Handle;
    char* m_Names;
    EngineGraph* m_Current = nullptr;
    uint32_t m_Graph = 0, m_Input = 0, m_Node = 0, m_Output = 0, m_Linked = 0;
};
} // namespace

// Renders one graph output into rgba, which must hold width * height * 4 bytes. For each pixel it
// runs the nodes from the graph's first up to the one the output names, then converts that node's
// colour to bytes. Later nodes can't affect the result and are skipped. Pushed images are locked
// for the whole loop and unlocked after it.
unsigned SubstanceHandle::EvaluateGraphOutput(uint32_t graphIndex, uint32_t outputIndex, uint32_t width,
                                              uint32_t height, uint8_t* rgba)
{
    const EngineGraph& graph = graphs[graphIndex];
    const uint32_t last = outputs[graph.firstOutput + outputIndex].node;
    const NodeDesc* graphNodes = nodes + graph.firstNode;
    // One RGBA colour per node, reused from pixel to pixel, so memory grows with the number of
    // nodes and not with the image. It is the only allocation here and comes before any lock, so
    // running out of memory leaves no image locked.
    float* colours = static_cast<float*>(Allocate(context, sizeof(float) * 4 * (last + 1), 16));
    if (colours == nullptr)
        return kSubstanceErrorOutOfMemory;

    // Lock every image the nodes read, once each.
    ++lockStamp;
    for (uint32_t n = 0; n <= last; ++n)
    {
        if (graphNodes[n].kind != kNodeImage)
            continue;
        const uint32_t inputIndex = graph.firstInput + graphNodes[n].parameter;
        EngineInput& input = inputs[inputIndex];
        // Two nodes may read the same image, and the stamp stops a second lock. An image with
        // nothing pushed is passed over and never stamped, so it gets no unlock either. As only
        // listed inputs can be pushed, listedIndex is never -1 at the callback.
        if (input.lockedStamp == lockStamp || input.pushed == nullptr)
            continue;
        input.lockedStamp = lockStamp;
        std::memset(&input.wanted, 0, sizeof(input.wanted));
        // The image is requested at the size being rendered, because pixels are read one to one
        // with no scaling.
        input.wanted.width = int32_t(width);
        input.wanted.height = int32_t(height);
        input.wanted.pixelFormat = input.imageFormat;
        input.wanted.mipCount = 1;
        if (context->imageLock != nullptr)
            context->imageLock(this, 0, uint32_t(input.listedIndex), input.pushed, &input.wanted);
    }

    float seed = 0, time = 0;
    if (graph.seedInput >= 0)
        seed = float(int32_t(inputs[graph.seedInput].value[0]));
    if (graph.timeInput >= 0)
        time = AsFloat(inputs[graph.timeInput].value[0]);
    // Only the fraction counts, so time colours repeat once per unit. floor keeps it in 0..1 for
    // negative times as well: both 2.75 and -0.25 give 0.75.
    const float timeFraction = time - std::floor(time);

    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            // Nodes run in index order, so a node can use only the colours of nodes before it.
            // Cases that write out themselves use continue to go to the next node; cases that only
            // set t break and reach the shared blend of a and b below.
            for (uint32_t n = 0; n <= last; ++n)
            {
                const NodeDesc& node = graphNodes[n];
                float a[4], b[4];
                // Each operand is either a constant stored in the node or the current value of a
                // graph input, which is how a pushed value reaches the picture without changing
                // the nodes.
                if (node.a.input == kNoInput)
                    std::memcpy(a, node.a.constant, sizeof(a));
                else
                    Values(graph.firstInput + node.a.input, a);
                if (node.b.input == kNoInput)
                    std::memcpy(b, node.b.constant, sizeof(b));
                else
                    Values(graph.firstInput + node.b.input, b);
                float* out = colours + n * 4;
                float t = 0;
                switch (node.kind)
                {
                case kNodeUniform:
                    std::memcpy(out, a, sizeof(a));
                    continue;
                case kNodeGradient:
                    // Samples at pixel centres, so the ends are not quite reached: across 4 pixels
                    // t runs 0.125, 0.375, 0.625, 0.875. Parameter 0 runs along x, any other along
                    // y.
                    t = node.parameter == 0 ? (float(x) + 0.5f) / float(width)
                                            : (float(y) + 0.5f) / float(height);
                    break;
                case kNodeChecker:
                {
                    // parameter is the number of cells along each side. At width 8 with 4 cells, x
                    // = 3 gives 12 / 8 = 1, the second cell. The 64-bit product can't overflow,
                    // and multiplying before dividing keeps cells even when the width is no
                    // multiple of the count.
                    const uint64_t cx = uint64_t(x) * node.parameter / width;
                    const uint64_t cy = uint64_t(y) * node.parameter / height;
                    std::memcpy(out, ((cx + cy) & 1) == 0 ? a : b, sizeof(a));
                    continue;
                }
                case kNodeNoise:
                    // One t serves all four channels, so noise blends between the two colours and
                    // doesn't vary per channel.
                    t = float(NoiseByte(x, y, uint32_t(int32_t(seed)))) / 255.0f;
                    break;
                case kNodeImage:
                {
                    const EngineInput& input = inputs[graph.firstInput + node.parameter];
                    const SubstanceTextureInputDesc* image = input.pushed;
                    out[0] = out[1] = out[2] = out[3] = 0;
                    // Checked after the lock call, since the host may fill in the descriptor
                    // there. A missing image, or one of another size or format, reads as
                    // transparent black and not as an error; the size test also keeps the pixel
                    // index inside level 0.
                    if (image == nullptr || image->image.pixels == nullptr ||
                        image->image.level0Width != width || image->image.level0Height != height ||
                        image->image.pixelFormat != input.imageFormat)
                        continue;
                    const size_t pixel = size_t(y) * width + x;
                    const uint8_t* bytes = static_cast<const uint8_t*>(image->image.pixels);
                    switch (input.imageFormat)
                    {
                    case kSubstanceImageRGBA8:
                    case kSubstanceImageRGB8:
                    {
                        const int channels = input.imageFormat == kSubstanceImageRGBA8 ? 4 : 3;
                        for (int c = 0; c < channels; ++c)
                            out[c] = float(bytes[pixel * size_t(channels) + size_t(c)]) / 255.0f;
                        if (channels == 3)
                            out[3] = 1;
                        break;
                    }
                    case kSubstanceImageAlpha8:
                        // An alpha-only image reads as white with its byte as alpha.
                        out[0] = out[1] = out[2] = 1;
                        out[3] = float(bytes[pixel]) / 255.0f;
                        break;
                    default:
                    {
                        const int channels = input.imageFormat == kSubstanceImageRGBA16 ? 4 : 3;
                        for (int c = 0; c < channels; ++c)
                        {
                            const uint8_t* at = bytes + (pixel * size_t(channels) + size_t(c)) * 2;
                            // Puts the 16-bit value together low byte first, so it depends neither
                            // on the machine's byte order nor on the pointer's alignment. Bytes
                            // 0x34, 0x12 give 0x1234, or 4660 / 65535, about 0.071.
                            out[c] = float(uint32_t(at[0]) | uint32_t(at[1]) << 8) / 65535.0f;
                        }
                        if (channels == 3)
                            out[3] = 1;
                        break;
                    }
                    }
                    continue;
                }
                case kNodeLerp:
                {
                    // The blend factor is the first component of operand a and isn't clamped here,
                    // so a value outside 0..1 extrapolates; ToByte clamps only the final colour.
                    // nodeA and nodeB must come before this node, or their slots would still hold
                    // the previous pixel's colours.
                    const float f = a[0];
                    const float* from = colours + node.nodeA * 4;
                    const float* to = colours + node.nodeB * 4;
                    for (int c = 0; c < 4; ++c)
                        out[c] = from[c] + (to[c] - from[c]) * f;
                    continue;
                }
                case kNodeTimeColour:
                    t = timeFraction;
                    break;
                default:
                    continue;
                }
                for (int c = 0; c < 4; ++c)
                    out[c] = a[c] + (b[c] - a[c]) * t;
            }
            uint8_t* pixel = rgba + (size_t(y) * width + x) * 4;
            for (int c = 0; c < 4; ++c)
                pixel[c] = ToByte(colours[last * 4 + uint32_t(c)]);
        }

    for (uint32_t n = 0; n <= last; ++n)
    {
        if (graphNodes[n].kind != kNodeImage)
            continue;
        EngineInput& input = inputs[graph.firstInput + graphNodes[n].parameter];
        if (input.lockedStamp != lockStamp)
            continue;
        // Clearing the stamp makes a second node on the same image skip the unlock, so locks and
        // unlocks stay paired.
        input.lockedStamp = 0;
        if (context->imageUnlock != nullptr)
            context->imageUnlock(this, 0, uint32_t(input.listedIndex), input.pushed, &input.wanted);
    }
    Release(context, colours);
    return kSubstanceOk;
}

// Computes one linked output and stores it in results. It renders the sources its channels need,
// picks and remaps the channels into level 0, filters the smaller levels and encodes them if the
// format is PVRTC. On failure it releases its own buffers and returns before touching results, so
// an earlier uncollected texture survives.
unsigned SubstanceHandle::ComputeLinked(uint32_t linkedIndex)
{
    const LinkedOutputDesc& output = linked[linkedIndex];
    uint32_t width, height, levels;
    LinkedSize(output, &width, &height);
    const size_t bytes = OutputBytes(output, &levels);
    const size_t level0 = size_t(width) * height * 4;

    // The distinct sources of the four channels, each computed once at the output's size.
    uint8_t* sources[4] = {nullptr, nullptr, nullptr, nullptr};
    int sourceOf[4];
    int sourceCount = 0;
    unsigned error = kSubstanceOk;
    for (int c = 0; c < 4 && error == kSubstanceOk; ++c)
    {
        sourceOf[c] = -1;
        // Channels that name the same graph and output share one rendering. If red, green and blue
        // come from one output and alpha from another, sourceOf is 0, 0, 0, 1 and two sources are
        // rendered instead of four.
        for (int previous = 0; previous < c; ++previous)
            if (output.channels[previous].graph == output.channels[c].graph &&
                output.channels[previous].output == output.channels[c].output)
                sourceOf[c] = sourceOf[previous];
        if (sourceOf[c] >= 0)
            continue;
        sources[sourceCount] = static_cast<uint8_t*>(Allocate(context, level0, 16));
        if (sources[sourceCount] == nullptr)
            error = kSubstanceErrorOutOfMemory;
        else
            error = EvaluateGraphOutput(output.channels[c].graph, output.channels[c].output, width, height,
                                        sources[sourceCount]);
        // Counted even when the allocation or the evaluation failed, so the release loop below
        // covers this slot too.
        sourceOf[c] = sourceCount++;
    }

    // Every level in RGBA, level 0 shuffled from the sources, the others box-filtered from the one above.
    size_t chainBytes = 0;
    // The chain is always RGBA and is sized apart from bytes, which for PVRTC counts the smaller
    // encoded levels.
    for (uint32_t level = 0; level < levels; ++level)
        chainBytes += size_t(std::max(1u, width >> level)) * std::max(1u, height >> level) * 4;
    uint8_t* chain = nullptr;
    if (error == kSubstanceOk)
    {
        chain = static_cast<uint8_t*>(Allocate(context, chainBytes, 16));
        if (chain == nullptr)
            error = kSubstanceErrorOutOfMemory;
    }
    if (error == kSubstanceOk)
    {
        for (size_t pixel = 0; pixel < size_t(width) * height; ++pixel)
            for (int c = 0; c < 4; ++c)
            {
                const LinkedChannelDesc& channel = output.channels[c];
                const uint8_t value = sources[sourceOf[c]][pixel * 4 + channel.channel];
                // With useLevels the byte is remapped linearly into levelLow..levelHigh and then
                // clamped: with 0.25 and 0.75, byte 0 becomes 64 and byte 255 becomes 191. A low
                // above the high inverts the channel.
                chain[pixel * 4 + size_t(c)] =
                    output.useLevels != 0 ? ToByte(channel.levelLow + (channel.levelHigh - channel.levelLow) *
                                                                          (float(value) / 255.0f))
                                          : value;
            }
        uint8_t* above = chain;
        uint32_t w = width, h = height;
        for (uint32_t level = 1; level < levels; ++level)
        {
            const uint32_t nw = std::max(1u, w >> 1), nh = std::max(1u, h >> 1);
            // Levels lie back to back with no padding, so the next one starts right after this
            // level's w * h pixels.
            uint8_t* below = above + size_t(w) * h * 4;
            for (uint32_t y = 0; y < nh; ++y)
                for (uint32_t x = 0; x < nw; ++x)
                {
                    // The clamps matter once a side is down to 1: reducing 4x1 to 2x1 reads row 0
                    // twice and so averages only horizontally.
                    const uint32_t x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                    const uint32_t y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
                    for (int c = 0; c < 4; ++c)
                    {
                        const uint32_t sum = above[(size_t(y0) * w + x0) * 4 + size_t(c)] +
                                             above[(size_t(y0) * w + x1) * 4 + size_t(c)] +
                                             above[(size_t(y1) * w + x0) * 4 + size_t(c)] +
                                             above[(size_t(y1) * w + x1) * 4 + size_t(c)];
                        // Adding 2 rounds to nearest instead of down: samples 0, 0, 1, 1 sum to 2
                        // and give 1.
                        below[(size_t(y) * nw + x) * 4 + size_t(c)] = uint8_t((sum + 2) / 4);
                    }
                }
            above = below;
            w = nw;
            h = nh;
        }
    }
    for (int s = 0; s < sourceCount; ++s)
        Release(context, sources[s]);

    uint8_t* pixels = chain;
    // For RGBA the chain itself becomes the result. For PVRTC it is only the encoder's input and
    // is released once the encoded copy exists, or once that copy can't be allocated.
    if (error == kSubstanceOk && output.pixelFormat == kSubstancePixelPVRTC4)
    {
        pixels = static_cast<uint8_t*>(Allocate(context, bytes, 16));
        if (pixels == nullptr)
            error = kSubstanceErrorOutOfMemory;
        else
        {
            // Two offsets because the levels shrink differently: from steps by RGBA bytes, to by
            // encoded bytes.
            size_t from = 0, to = 0;
            for (uint32_t level = 0; level < levels; ++level)
            {
                const uint32_t w = std::max(1u, width >> level), h = std::max(1u, height >> level);
                EncodePvrtc4(chain + from, w, h, pixels + to);
                from += size_t(w) * h * 4;
                to += PvrtcLevelBytes(w, h);
            }
        }
        Release(context, chain);
    }
    if (error != kSubstanceOk)
    {
        if (pixels != nullptr && pixels != chain)
            Release(context, pixels);
        else if (output.pixelFormat != kSubstancePixelPVRTC4)
            Release(context, chain);
        return error;
    }

    Result& result = results[linkedIndex];
    // A texture computed earlier and never collected is replaced, and would leak without this
    // release.
    if (result.ready)
        Release(context, result.texture.pixels);
    result.texture = SubstanceOutputTexture{
        pixels, uint16_t(width), uint16_t(height), output.pixelFormat, 0, uint8_t(levels), 0};
    result.ready = true;
    return kSubstanceOk;
}

// apiVersion must equal kSubstanceEngineVersion exactly. *context is written only on success, so a
// failed call leaves the caller's variable as it was.
unsigned substanceContextInit(SubstanceContext** context, void* device, unsigned apiVersion, unsigned)
{
    if (context == nullptr)
        return kSubstanceErrorNullArgument;
    if (apiVersion != kSubstanceEngineVersion)
        return kSubstanceErrorBadVersion;
    SubstanceContext* created = new (std::nothrow) SubstanceContext;
    if (created == nullptr)
        return kSubstanceErrorOutOfMemory;
    created->device = device;
    *context = created;
    return kSubstanceOk;
}

// Refused while handles exist, since they reach their callbacks and memory functions through the
// context. The context itself comes from new, not the malloc callback, hence the plain delete.
unsigned substanceContextRelease(SubstanceContext* context)
{
    if (context == nullptr)
        return kSubstanceErrorNullArgument;
    if (context->handles != 0)
        return kSubstanceErrorHandlesAlive;
    delete context;
    return kSubstanceOk;
}

// The callback is cast to the type its kind implies, with no way to check it, so the host must
// pass a function of the matching signature. Null removes a callback; for malloc and free that
// brings back the system's functions.
unsigned substanceContextSetCallback(SubstanceContext* context, unsigned kind, SubstanceCallback callback)
{
    if (context == nullptr)
        return kSubstanceErrorNullArgument;
    switch (kind)
    {
    case kSubstanceCallbackOutputCompleted:
        context->outputCompleted = reinterpret_cast<SubstanceOutputCompletedCallback>(callback);
        return kSubstanceOk;
    case kSubstanceCallbackRaiseMemoryBudget:
        context->raiseBudget = reinterpret_cast<SubstanceRaiseBudgetCallback>(callback);
        return kSubstanceOk;
    case kSubstanceCallbackMalloc:
    case kSubstanceCallbackFree:
        // Memory must go back where it came from: the pair changes only while no handle holds any.
        if (context->handles != 0)
            return kSubstanceErrorHandlesAlive;
        if (kind == kSubstanceCallbackMalloc)
            context->malloc = reinterpret_cast<SubstanceMallocCallback>(callback);
        else
            context->free = reinterpret_cast<SubstanceFreeCallback>(callback);
        return kSubstanceOk;
    case kSubstanceCallbackInputImageLock:
        context->imageLock = reinterpret_cast<SubstanceInputImageCallback>(callback);
        return kSubstanceOk;
    case kSubstanceCallbackInputImageUnlock:
        context->imageUnlock = reinterpret_cast<SubstanceInputImageCallback>(callback);
        return kSubstanceOk;
    default:
        return kSubstanceErrorBadCallbackKind;
    }
}

void* substanceContextGetDevice(const SubstanceContext* context)
{
    return context != nullptr ? context->device : nullptr;
}

// Builds a handle in two stages: one read of the container checks it and counts its items, then a
// second fills the arrays. A size of 0 means the data's header gives the length. *handleOut and
// the context's count change only once everything has succeeded.
unsigned substanceHandleInit(SubstanceHandle** handleOut, SubstanceContext* context, const void* data,
                             size_t size, void*)
{
    if (handleOut == nullptr || context == nullptr || data == nullptr)
        return kSubstanceErrorNullArgument;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (size == 0)
    {
        // The data carries its size: trust the header's (the caller vouches for the block).
        if (std::memcmp(bytes, kSignature, 4) != 0)
            return kSubstanceErrorBadSignature;
        uint32_t total = 0;
        PeekContainerSize(bytes, kHeaderBytes, &total);
        if (total < kHeaderBytes)
            return kSubstanceErrorTruncated;
        size = total;
    }
    else
    {
        uint32_t total = 0;
        // Only a block longer than its header declares is refused here; anything else goes on to
        // ReadContainer.
        if (PeekContainerSize(bytes, size, &total) && std::memcmp(bytes, kSignature, 4) == 0 && total < size)
            return kSubstanceErrorSizeMismatch;
    }
    ContainerCounts counts;
    unsigned error = ReadContainer(bytes, size, kKindLinked, &counts, nullptr, nullptr);
    if (error != kSubstanceOk)
        return error;

    // Filled on the stack and copied to the heap at the end, so a failed read has only the block
    // to release.
    SubstanceHandle probe;
    Layout layout;
    // Pass 0 measures, allocates and rewinds; pass 1 takes the same arrays again, now with real
    // addresses, and reads into them. Any new array has to be taken inside this loop to get its
    // room.
    for (int pass = 0; pass < 2; ++pass)
    {
        probe.graphs = layout.Take<EngineGraph>(counts.graphs);
        probe.inputs = layout.Take<EngineInput>(counts.inputs);
        probe.nodes = layout.Take<NodeDesc>(counts.nodes);
        probe.outputs = layout.Take<OutputDesc>(counts.outputs);
        probe.linked = layout.Take<LinkedOutputDesc>(counts.linkedOutputs);
        probe.listed = layout.Take<uint32_t>(counts.inputs);
        probe.results = layout.Take<Result>(counts.linkedOutputs);
        probe.pushedOutputs = layout.Take<uint32_t>(counts.linkedOutputs);
        probe.isPushed = layout.Take<bool>(counts.linkedOutputs);
        uint32_t* scratch = layout.Take<uint32_t>(ScratchWords(counts));
        // The extra counts.inputs characters are the terminating zeros, one per name.
        char* names = layout.Take<char>(counts.nameBytes + counts.inputs);
        if (pass == 0)
        {
            probe.block = Allocate(context, layout.Bytes(), 32);
            if (probe.block == nullptr)
                return kSubstanceErrorOutOfMemory;
            // The zeroes matter: results start as not ready and isPushed as false without any
            // further setup.
            std::memset(probe.block, 0, layout.Bytes());
            layout.Start(static_cast<uint8_t*>(probe.block));
            continue;
        }
        probe.context = context;
        probe.counts = counts;
        HandleFiller filler(probe, names);
        error = ReadContainer(bytes, size, kKindLinked, &counts, &filler, scratch);
    }
    if (error != kSubstanceOk)
    {
        Release(context, probe.block);
        return error;
    }
    SubstanceHandle* handle = static_cast<SubstanceHandle*>(Allocate(context, sizeof(SubstanceHandle), 16));
    if (handle == nullptr)
    {
        Release(context, probe.block);
        return kSubstanceErrorOutOfMemory;
    }
    // A member-by-member copy is enough, because the pointers refer to the block and not to the
    // probe.
    new (handle) SubstanceHandle(probe);
    ++context->handles;
    *handleOut = handle;
    return kSubstanceOk;
}

// The order matters: the results array lives in the block, so its pixels go first, and the context
// pointer is saved because the handle's own memory is gone before the count drops.
unsigned substanceHandleRelease(SubstanceHandle* handle)
{
    if (handle == nullptr)
        return kSubstanceErrorNullArgument;
    SubstanceContext* context = handle->context;
    handle->DropResults();
    Release(context, handle->block);
    handle->~SubstanceHandle();
    Release(context, handle);
    --context->handles;
    return kSubstanceOk;
}

SubstanceContext* substanceHandleGetContext(const SubstanceHandle* handle)
{
    return handle != nullptr ? handle->context : nullptr;
}

// index counts only the inputs that aren't constant. The name handed back points into the handle's
// block and is valid until the handle is released.
unsigned substanceHandleGetInputDesc(SubstanceHandle* handle, unsigned index, SubstanceInputDesc* desc)
{
    if (handle == nullptr || desc == nullptr)
        return kSubstanceErrorNullArgument;
    if (index >= handle->listedCount)
        return kSubstanceErrorIndexOutOfRange;
    const uint32_t at = handle->listed[index];
    const EngineInput& input = handle->inputs[at];
    uint32_t graph = 0;
    // Finds the last graph whose first input is not past this one. With starts 0, 3, 3, 7 and
    // input 3 it stops at graph 2, stepping over graph 1, which has no inputs.
    while (graph + 1 < handle->counts.graphs && handle->graphs[graph + 1].firstInput <= at)
        ++graph;
    *desc = SubstanceInputDesc{input.uid, input.type, input.name, graph};
    return kSubstanceOk;
}

// Sets an input for later computations and starts nothing. The type must match the input's own,
// and a hint goes through the same flag, index and type checks before it is ignored.
unsigned substanceHandlePushSetInput(SubstanceHandle* handle, unsigned flags, unsigned index, unsigned type,
                                     const void* value, void*)
{
    if (handle == nullptr)
        return kSubstanceErrorNullArgument;
    if (flags != kSubstancePushSetValue && flags != kSubstancePushInputHint)
        return kSubstanceErrorBadFlags;
    if (index >= handle->listedCount)
        return kSubstanceErrorIndexOutOfRange;
    EngineInput& input = handle->inputs[handle->listed[index]];
    if (type != input.type)
        return kSubstanceErrorTypeMismatch;
    if (flags == kSubstancePushInputHint)
        return kSubstanceOk; // the kit computes on demand: a hint changes nothing
    if (value == nullptr)
        return kSubstanceErrorNullArgument;
    // An image is kept by pointer, so the descriptor must stay alive and in place for as long as
    // outputs that read it may be computed. Other types are copied as four 32-bit words whatever
    // their width, so value must point to 16 readable bytes even for a single float.
    if (input.type == kSubstanceInputImage)
        input.pushed = static_cast<SubstanceTextureInputDesc*>(const_cast<void*>(value));
    else
        std::memcpy(input.value, value, sizeof(input.value));
    return kSubstanceOk;
}

// Queues outputs for substanceHandleStart in the order of uids.
unsigned substanceHandlePushOutputs(SubstanceHandle* handle, unsigned flags, const uint32_t* uids,
                                    unsigned count, uintptr_t)
{
    if (handle == nullptr || (uids == nullptr && count != 0))
        return kSubstanceErrorNullArgument;
    if (flags != kSubstancePushOutputs && flags != kSubstancePushOutputsHint)
        return kSubstanceErrorBadFlags;
    // All or nothing: every UID is checked before any is pushed.
    for (unsigned i = 0; i < count; ++i)
    {
        bool found = false;
        for (uint32_t o = 0; o < handle->counts.linkedOutputs && !found; ++o)
            found = handle->linked[o].uid == uids[i];
        if (!found)
            return kSubstanceErrorUnknownUID;
    }
    if (flags == kSubstancePushOutputsHint)
        return kSubstanceOk;
    for (unsigned i = 0; i < count; ++i)
        for (uint32_t o = 0; o < handle->counts.linkedOutputs; ++o)
            if (handle->linked[o].uid == uids[i] && !handle->isPushed[o])
            {
                handle->isPushed[o] = true;
                handle->pushedOutputs[handle->pushedCount++] = o;
            }
    return kSubstanceOk;
}

// Computes the queued outputs in order, on the calling thread, and reports each through
// outputCompleted before going on to the next. mode must be 0.
unsigned substanceHandleStart(SubstanceHandle* handle, unsigned mode)
{
    if (handle == nullptr)
        return kSubstanceErrorNullArgument;
    if (mode != 0)
        return kSubstanceErrorBadMode;
    // A budget of 0 means none was set, so nothing is estimated.
    if (handle->memoryBudget != 0 && handle->pushedCount != 0)
    {
        // Output buffers, the RGBA chain and up to four sources per output: over the budget, the host hears
        // of it once and the computation goes ahead.
        uint64_t need = 0;
        for (uint32_t i = 0; i < handle->pushedCount; ++i)
        {
            const LinkedOutputDesc& output = handle->linked[handle->pushedOutputs[i]];
            uint32_t width, height;
            handle->LinkedSize(output, &width, &height);
            // Level 0 is counted six times: four for the sources and two for the chain, which
            // stays under twice level 0 even for a strip one pixel high. A 256x256 output counts
            // 262144 * 6 = 1572864 bytes plus its final buffer.
            need += handle->OutputBytes(output, nullptr) + uint64_t(width) * height * 4 * 6;
        }
        if (need > handle->memoryBudget && handle->context->raiseBudget != nullptr)
            handle->context->raiseBudget(handle);
    }
    unsigned error = kSubstanceOk;
    // Outputs pushed from inside a callback wait for the next start.
    const uint32_t count = handle->pushedCount;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t o = handle->pushedOutputs[i];
        handle->isPushed[o] = false;
        const unsigned computed = handle->ComputeLinked(o);
        if (computed != kSubstanceOk)
        {
            // The first error is the one returned, but the remaining outputs are still computed. A
            // failed output gets no callback.
            if (error == kSubstanceOk)
                error = computed;
            continue;
        }
        // The callback gets the linked output's index, while substanceHandleGetOutput wants its
        // UID.
        if (handle->context->outputCompleted != nullptr)
            handle->context->outputCompleted(handle, o);
    }
    std::memmove(handle->pushedOutputs, handle->pushedOutputs + count,
                 sizeof(uint32_t) * (handle->pushedCount - count));
    handle->pushedCount -= count;
    return error;
}

// Empties the queue and frees uncollected results. Pushed input values and images stay as they
// are.
unsigned substanceHandleFlush(SubstanceHandle* handle)
{
    if (handle == nullptr)
        return kSubstanceErrorNullArgument;
    for (uint32_t i = 0; i < handle->pushedCount; ++i)
        handle->isPushed[handle->pushedOutputs[i]] = false;
    handle->pushedCount = 0;
    handle->DropResults();
    return kSubstanceOk;
}

// Only the memory budget is kept; processorUsage is checked but not stored. The check comes first,
// so a refused call leaves the old budget in force.
unsigned substanceHandleSetResources(SubstanceHandle* handle, unsigned, const SubstanceResourceBudget* budget,
                                     void*, unsigned)
{
    if (handle == nullptr || budget == nullptr)
        return kSubstanceErrorNullArgument;
    for (uint8_t usage : budget->processorUsage)
        if (usage != 0 && usage != 1 && usage != 9)
            return kSubstanceErrorCorrupt;
    handle->memoryBudget = budget->memoryBudget;
    return kSubstanceOk;
}

// The size reflects the inputs as they are now, so it can differ from a texture computed before
// the last push. mipSetting is given as stored, where 0 stands for the full chain.
unsigned substanceHandleGetOutputDesc(SubstanceHandle* handle, unsigned outputIndex,
                                      SubstanceOutputDesc* desc)
{
    if (handle == nullptr || desc == nullptr)
        return kSubstanceErrorNullArgument;
    if (outputIndex >= handle->counts.linkedOutputs)
        return kSubstanceErrorIndexOutOfRange;
    const LinkedOutputDesc& output = handle->linked[outputIndex];
    uint32_t width, height;
    handle->LinkedSize(output, &width, &height);
    *desc = SubstanceOutputDesc{output.uid, output.pixelFormat, output.mipSetting, width, height};
    return kSubstanceOk;
}

// Hands over one finished texture by UID; mode and count accept a single value each. An output
// that exists but has no result waiting gives kSubstanceErrorNoResult, unlike an unknown UID.
unsigned substanceHandleGetOutput(SubstanceHandle* handle, unsigned mode, uint32_t uid, unsigned count,
                                  SubstanceOutputTexture* output)
{
    if (handle == nullptr || output == nullptr)
        return kSubstanceErrorNullArgument;
    if (mode != kSubstanceOutputByUID || count != 1)
        return kSubstanceErrorBadMode;
    for (uint32_t o = 0; o < handle->counts.linkedOutputs; ++o)
    {
        if (handle->linked[o].uid != uid)
            continue;
        Result& result = handle->results[o];
        if (!result.ready)
            return kSubstanceErrorNoResult;
        *output = result.texture;
        // Ownership of the pixels passes to the caller here: the handle forgets them and won't
        // free them. A second call fails until the output is computed again.
        result.ready = false;
        result.texture.pixels = nullptr;
        return kSubstanceOk;
    }
    return kSubstanceErrorUnknownUID;
}
