/*
 * Runs the kit against callbacks that record what it does, and builds the small linked graphs that
 * tests feed to it. Graph descriptions go through LinkAll to become linked bytes, MakeHandle turns
 * those into a handle, and Compute runs the handle and returns copied pixels. During a run the
 * callbacks find the current host through a static pointer and update its counters, its set of
 * live allocations and its map of taken outputs. Mismatches surface as gtest failures, with leaked
 * memory reported when the host is destroyed.
 */
#include "Platform/ProceduralKit/Tests/KitTestSupport.h"

namespace kittest
{
Host* Host::s_Current = nullptr;

namespace
{
void* OnMalloc(size_t bytes, size_t alignment)
{
    Host* host = Host::Current();
    // The limit counts successes since the host was built, not since failAfter was set. With
    // failAfter at 2, two allocations succeed and the third returns null; to fail the next one
    // mid-test, set it to the current value of allocations.
    if (host->failAllocations || (host->failAfter >= 0 && host->allocations >= host->failAfter))
        return nullptr;
    // A power of two shares no bits with the number below it: 16 & 15 is 0, while 24 & 23 is 16
    // and fails the test.
    EXPECT_EQ(alignment & (alignment - 1), 0u);
    void* memory = nullptr;
    // posix_memalign rejects alignments below the pointer size, so smaller ones are raised to it.
    // A zero-byte request becomes one byte, so that it still yields a distinct pointer to track in
    // live.
    if (posix_memalign(&memory, alignment < sizeof(void*) ? sizeof(void*) : alignment,
                       bytes == 0 ? 1 : bytes) != 0)
        return nullptr;
    ++host->allocations;
    host->live.insert(memory);
    return memory;
}

void OnFree(void* memory)
{
    Host* host = Host::Current();
    // A double free, a foreign pointer or null erases nothing, so the count is 0 and the test
    // fails.
    EXPECT_EQ(host->live.erase(memory), 1u) << "freed memory the callback did not hand out";
    std::free(memory);
}

void OnCompleted(SubstanceHandle* handle, unsigned outputIndex)
{
    Host* host = Host::Current();
    SubstanceOutputDesc desc;
    ASSERT_EQ(substanceHandleGetOutputDesc(handle, outputIndex, &desc), kSubstanceOk);
    // Recorded before the takeOutputs check, so completion order can be tested even when the
    // outputs stay with the handle.
    host->completed.push_back(desc.uid);
    if (!host->takeOutputs)
        return;
    SubstanceOutputTexture texture;
    ASSERT_EQ(substanceHandleGetOutput(handle, kSubstanceOutputByUID, desc.uid, 1, &texture), kSubstanceOk);
    EXPECT_EQ(host->live.count(texture.pixels), 1u) << "output pixels not from the allocation callback";
    // From here the host owns the pixels, and FreeTaken must give them back.
    host->taken[desc.uid] = texture;
}

void OnRaise(SubstanceHandle*)
{
    ++Host::Current()->raises;
}

void OnLock(SubstanceHandle*, uintptr_t, unsigned index, SubstanceTextureInputDesc* pushed,
            const SubstanceTextureInputDesc* wanted)
{
    Host* host = Host::Current();
    if (host->onLock)
        host->onLock(index, pushed, wanted);
}

void OnUnlock(SubstanceHandle*, uintptr_t, unsigned index, SubstanceTextureInputDesc*,
              const SubstanceTextureInputDesc*)
{
    Host::Current()->unlocked.push_back(index);
}
} // namespace

Host::Host()
{
    // Set before any kit call, because the callbacks reach the host only through this pointer.
    s_Current = this;
    EXPECT_EQ(substanceContextInit(&context, this, kSubstanceEngineVersion, 0), kSubstanceOk);
    // The engine's order: 5, 6, 9, 10, 3, 2.
    EXPECT_EQ(substanceContextSetCallback(context, kSubstanceCallbackMalloc, SubstanceCallbackOf(&OnMalloc)),
              0u);
    EXPECT_EQ(substanceContextSetCallback(context, kSubstanceCallbackFree, SubstanceCallbackOf(&OnFree)), 0u);
    EXPECT_EQ(
        substanceContextSetCallback(context, kSubstanceCallbackInputImageLock, SubstanceCallbackOf(&OnLock)),
        0u);
    EXPECT_EQ(substanceContextSetCallback(context, kSubstanceCallbackInputImageUnlock,
                                          SubstanceCallbackOf(&OnUnlock)),
              0u);
    EXPECT_EQ(substanceContextSetCallback(context, kSubstanceCallbackRaiseMemoryBudget,
                                          SubstanceCallbackOf(&OnRaise)),
              0u);
    EXPECT_EQ(substanceContextSetCallback(context, kSubstanceCallbackOutputCompleted,
                                          SubstanceCallbackOf(&OnCompleted)),
              0u);
}

Host::~Host()
{
    // Teardown order matters: taken pixels and handles go before the context, live is checked once
    // everything has been released, and s_Current is cleared last because OnFree still needs it.
    FreeTaken();
    for (SubstanceHandle* handle : m_Handles)
        EXPECT_EQ(substanceHandleRelease(handle), kSubstanceOk);
    EXPECT_EQ(substanceContextRelease(context), kSubstanceOk);
    EXPECT_TRUE(live.empty()) << live.size() << " kit allocations still live";
    s_Current = nullptr;
}

void Host::FreeTaken()
{
    for (auto& [uid, texture] : taken)
        OnFree(texture.pixels);
    taken.clear();
}

SubstanceHandle* Host::MakeHandle(const Bytes& linked)
{
    SubstanceHandle* handle = nullptr;
    EXPECT_EQ(substanceHandleInit(&handle, context, linked.data(), linked.size(), nullptr), kSubstanceOk);
    // A failed init is already recorded as a test failure; the null is returned but kept out of
    // the list the destructor releases.
    if (handle != nullptr)
        m_Handles.push_back(handle);
    return handle;
}

std::map<uint32_t, Computed> Host::Compute(SubstanceHandle* handle, const std::vector<uint32_t>& uids,
                                           unsigned* startResult)
{
    // Drops the previous run's outputs and completion list, so the result holds this run only.
    // Maps returned earlier stay valid because they own copies of their pixels.
    FreeTaken();
    completed.clear();
    EXPECT_EQ(
        substanceHandlePushOutputs(handle, kSubstancePushOutputs, uids.data(), unsigned(uids.size()), 0),
        kSubstanceOk);
    const unsigned started = substanceHandleStart(handle, 0);
    // A caller that passes startResult judges the start status itself, which lets a test expect a
    // failure; otherwise anything but OK fails the test. The flush must succeed in both cases.
    if (startResult != nullptr)
        *startResult = started;
    else
        EXPECT_EQ(started, kSubstanceOk);
    EXPECT_EQ(substanceHandleFlush(handle), kSubstanceOk);
    std::map<uint32_t, Computed> result;
    for (auto& [uid, texture] : taken)
    {
        Computed& computed = result[uid];
        computed.head = texture;
        uint32_t width = texture.level0Width, height = texture.level0Height;
        size_t bytes = 0;
        for (uint32_t level = 0; level < texture.mipCount; ++level)
        {
            // Adds up the whole mip chain, clamping each side to 1. A 16x4 texture with three
            // levels of four-byte pixels takes 256 + 64 + 16 = 336 bytes. PVRTC4 uses half a byte
            // per pixel with sides of at least 8, so a 4x4 level still takes 32 bytes.
            const uint32_t w = std::max(1u, width >> level), h = std::max(1u, height >> level);
            bytes += texture.pixelFormat == kSubstancePixelPVRTC4
                         ? size_t(std::max(w, 8u)) * std::max(h, 8u) / 2
                         : size_t(w) * h * 4;
        }
        const uint8_t* pixels = static_cast<const uint8_t*>(texture.pixels);
        computed.pixels.assign(pixels, pixels + bytes);
    }
    return result;
}

Bytes LinkAll(const std::vector<GraphDesc>& graphs)
{
    const Bytes package = WritePackage(graphs);
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    EXPECT_EQ(substanceLinkerContextInit(&context, kSubstanceLinkerVersion, kSubstanceLinkerTarget),
              kSubstanceOk);
    EXPECT_EQ(substanceLinkerHandleInit(&linker, context), kSubstanceOk);
    EXPECT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()), kSubstanceOk);
    for (const GraphDesc& graph : graphs)
        for (const OutputDesc& output : graph.outputs)
            EXPECT_EQ(substanceLinkerHandleSelectOutputs(linker, Substance_Linker_Select_Select, output.uid),
                      kSubstanceOk);
    const void* data = nullptr;
    size_t size = 0;
    Bytes linked;
    EXPECT_EQ(substanceLinkerHandleLink(linker, &data, &size), kSubstanceOk);
    // Copied before the linker handle is released, so the result does not depend on its lifetime.
    // If the link yields no data, the returned bytes are empty.
    if (data != nullptr)
        linked.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    EXPECT_EQ(substanceLinkerHandleRelease(linker), kSubstanceOk);
    EXPECT_EQ(substanceLinkerContextRelease(context), kSubstanceOk);
    return linked;
}

std::vector<uint32_t> OutputUIDs(SubstanceHandle* handle)
{
    std::vector<uint32_t> uids;
    SubstanceOutputDesc desc;
    // The output count is not asked for: the first index that does not return OK ends the list.
    for (unsigned i = 0; substanceHandleGetOutputDesc(handle, i, &desc) == kSubstanceOk; ++i)
        uids.push_back(desc.uid);
    return uids;
}

NodeDesc Uniform(float r, float g, float b, float a)
{
    NodeDesc node;
    node.kind = kNodeUniform;
    node.a = Operand::Constant(r, g, b, a);
    return node;
}

NodeDesc TwoColour(uint8_t kind, Operand a, Operand b, uint32_t parameter)
{
    NodeDesc node;
    node.kind = kind;
    node.a = a;
    node.b = b;
    node.parameter = parameter;
    return node;
}

// The vectors are taken by value and moved into the graph, so callers can pass temporaries without
// an extra copy.
GraphDesc Graph(const char* name, uint8_t log2Width, uint8_t log2Height, std::vector<NodeDesc> nodes,
                std::vector<OutputDesc> outputs, std::vector<InputDesc> inputs)
{
    GraphDesc graph;
    graph.name = name;
    graph.log2Width = log2Width;
    graph.log2Height = log2Height;
    graph.nodes = std::move(nodes);
    graph.outputs = std::move(outputs);
    graph.inputs = std::move(inputs);
    return graph;
}
} // namespace kittest
