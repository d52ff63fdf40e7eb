// Metal vertex and index buffers on the device: the shared index ring, quads, split draws, copy sets of
// dynamic streams (never written while a frame that reads them is in flight), the dynamic VBO's chunks
// and the bad-input paths.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/Metal/MetalBuffers.h"
#include "Runtime/GfxDevice/Tests/Metal/MetalDeviceTestSupport.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
class MetalBuffers : public MetalDeviceFixture
{
protected:
    // A VBO of `vertices` positions (stream 0) and optionally a second float stream (stream 1, channel 3).
    MetalVBO* MakeVBO(uint32_t vertices, bool dynamic, bool secondStream, const std::vector<uint16_t>& indices)
    {
        auto* vbo = static_cast<MetalVBO*>(device->CreateVBO());
        if (dynamic)
        {
            vbo->SetVertexStreamMode(0, kVertexStreamModeDynamic);
            vbo->SetVertexStreamMode(1, kVertexStreamModeDynamic);
        }
        // The streams lie one after the other, not interleaved: three floats per vertex, then two
        // per vertex. Four vertices with both streams take 12 + 8 = 20 floats, or 80 bytes, and
        // stream 1 starts at byte 48.
        positions.assign(size_t(vertices) * 3u + (secondStream ? size_t(vertices) * 2u : 0u), 0.25f);
        VertexBufferData data;
        data.channels[0] = ChannelInfo{0, 0, 0, 3};
        data.streams[0] = StreamInfo{1u, 0u, 12u};
        if (secondStream)
        {
            data.channels[3] = ChannelInfo{1, 0, 0, 2};
            data.streams[1] = StreamInfo{8u, vertices * 12u, 8u};
        }
        data.data = reinterpret_cast<const uint8_t*>(positions.data());
        data.dataSize = uint32_t(positions.size() * sizeof(float));
        data.vertexCount = vertices;
        vbo->UpdateVertexData(data);
        IndexBufferData index;
        // An empty list is passed as a null pointer with count 0, which gives a VBO without index
        // data.
        index.indices = indices.empty() ? nullptr : indices.data();
        index.count = int32_t(indices.size());
        vbo->UpdateIndexData(index);
        return vbo;
    }

    VertexChannelBindings PositionBindings() const
    {
        VertexChannelBindings b;
        b.Bind(0, 1);
        return b;
    }

    // Reads the index bytes recorded with a draw back as 16-bit values, so a test sees what the
    // draw really used.
    static std::vector<uint16_t> Indices(const MetalDrawRecord& draw)
    {
        std::vector<uint16_t> out(draw.indexBytes.size() / 2);
        std::memcpy(out.data(), draw.indexBytes.data(), out.size() * 2);
        return out;
    }

    // VertexBufferData only points at its data, so the floats live here rather than in a local.
    // The next MakeVBO call overwrites them.
    std::vector<float> positions;
};

TEST_F(MetalBuffers, SharedIndexAllocationsSizeTheirFirstBufferAndCapLargeRequests)
{
    StartFrame();
    uint32_t bytes = 0;
    // 100 indices of 2 bytes need 200 bytes, yet the first buffer is made at the full 131072.
    ASSERT_NE(AllocateSharedIndices(100, bytes), nullptr);
    EXPECT_EQ(bytes, 200u);
    EXPECT_EQ(GetSharedIndexChunk().buffer.length(), 131072u);
    // 70000 indices would need 140000 bytes. The call still succeeds but grants 128000, room for
    // 64000 indices, so callers must go by the returned size and split their work.
    ASSERT_NE(AllocateSharedIndices(70000, bytes), nullptr);
    EXPECT_EQ(bytes, 128000u);
    EndFrame();
}

TEST_F(MetalBuffers, AQuadsDrawOfEightIndicesDrawsTwelveAndCountsFourPrimitives)
{
    MetalVBO* vbo = MakeVBO(8, false, false, {0, 1, 2, 3, 4, 5, 6, 7});
    StartFrame();
    // The counter is cleared after the frame starts, so the value checked below comes from this
    // draw alone.
    device->GetFrameStats().drawCounters[1] = 0;
    vbo->DrawVBO(PositionBindings(), 0, 8, 2, 0, 8);
    EXPECT_EQ(device->GetFrameStats().drawCounters[1], 4);
    const MetalCommandBuffer done = EndFrame();
    const MetalDrawRecord& draw = done.shimFrameLog().passes.at(0).draws.at(0);
    EXPECT_EQ(draw.indexCount, 12u);
    // Each quad a b c d becomes the triangles a b c and a c d. Two quads therefore turn 8 indices
    // into 12 and count as 4 triangles.
    EXPECT_EQ(Indices(draw), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_TRUE(draw.valid) << (done.shimFrameLog().errors.empty() ? "" : done.shimFrameLog().errors[0]);
    device->DeleteVBO(vbo);
}

// More quads or custom indices than one shared allocation takes are drawn in parts, none overrunning it.
TEST_F(MetalBuffers, LargeDrawsAreSplitIntoPartsThatFit)
{
    // 80000 indices are 20000 quads, which expand to 120000 triangle indices. That exceeds the
    // 64000 one allocation holds, so two draws are needed.
    std::vector<uint16_t> quads(80000);
    for (size_t i = 0; i < quads.size(); ++i)
        quads[i] = uint16_t(i % 4);
    MetalVBO* vbo = MakeVBO(4, false, false, quads);
    StartFrame();
    vbo->DrawVBO(PositionBindings(), 0, 80000, 2, 0, 4);
    std::vector<uint16_t> strip(70000);
    for (size_t i = 0; i < strip.size(); ++i)
        strip[i] = uint16_t(i % 4);
    // 70000 strip indices also exceed one allocation. Taking them modulo 4 keeps them inside the
    // four vertices of the VBO.
    vbo->DrawCustomIndexed(PositionBindings(), strip.data(), 70000, 1, 0, 4, 4);
    const MetalCommandBuffer done = EndFrame();
    const auto& draws = done.shimFrameLog().passes.at(0).draws;
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].indexCount + draws[1].indexCount, 120000u);
    EXPECT_LE(draws[0].indexCount, 64000u);
    // The strip's parts overlap by two indices and start at an even index.
    EXPECT_EQ(draws[2].indexCount, 63998u);
    EXPECT_EQ(draws[3].indexCount, 70000u - 63996u);
    EXPECT_EQ(draws[2].primitiveType, MetalPrimitiveType::TriangleStrip);
    device->DeleteVBO(vbo);
}

TEST_F(MetalBuffers, MapsWithoutDynamicStreamsUseSetZeroAndSetTheMappedFlag)
{
    MetalVBO* vbo = MakeVBO(4, false, false, {0, 1, 2});
    VertexStreamData out;
    ASSERT_TRUE(vbo->MapVertexStream(out, 0));
    EXPECT_EQ(vbo->GetCurrentSet(), 0);
    EXPECT_EQ(out.stride, 12u);
    EXPECT_EQ(out.vertexCount, 4u);
    EXPECT_TRUE(vbo->IsVertexStreamMapped(0));
    vbo->UnmapVertexStream(0);
    EXPECT_FALSE(vbo->IsVertexStreamMapped(0));
    EXPECT_EQ(vbo->GetCopySetCount(), 1);
    // Three 2-byte indices plus four 12-byte vertices: 6 + 48 = 54 bytes.
    EXPECT_EQ(vbo->GetRuntimeMemorySize(), 6 + 12 * 4);
    device->DeleteVBO(vbo);
}

// Two dynamic streams are written and drawn from one copy set; while the GPU holds frames back, a set a
// pending frame reads is never written again: every draw reads what was written for it.
TEST_F(MetalBuffers, DynamicStreamsShareASetAndPendingFramesKeepTheirData)
{
    MetalVBO* vbo = MakeVBO(4, true, true, {0, 1, 2});
    EXPECT_EQ(vbo->GetCopySetCount(), 3);
    // The size counts one copy set, not three: 6 index bytes plus four vertices of 12 + 8 bytes,
    // 86 in all.
    EXPECT_EQ(vbo->GetRuntimeMemorySize(), 6 + 20 * 4);
    VertexChannelBindings bindings = PositionBindings();
    bindings.Bind(3, 5);
    // No frame completes until the release below. Five frames against three copy sets mean that
    // the later frames find the sets still in use by pending ones.
    MetalShimTesting::SetCompletionDelay([](const MetalCommandBuffer&) { return MetalShimDelay::HoldQueue; });
    std::vector<MetalCommandBuffer> frames;
    for (int i = 0; i < 5; ++i)
    {
        StartFrame();
        SampleTextureUnits(1); // the generated program reads the coordinates
        VertexStreamData first;
        VertexStreamData second;
        ASSERT_TRUE(vbo->MapVertexStream(first, 0));
        // The first map of a frame settles the set. Mapping the second stream must stay in it,
        // because one draw reads both streams.
        const int set = vbo->GetCurrentSet();
        ASSERT_TRUE(vbo->MapVertexStream(second, 1));
        EXPECT_EQ(vbo->GetCurrentSet(), set);
        // Fills the whole of each stream, 4 x 12 and 4 x 8 bytes, with a value that differs per
        // frame and per stream, so that stale or mixed-up data shows in the first byte.
        std::memset(first.buffer, 0x10 + i, 48);
        std::memset(second.buffer, 0x40 + i, 32);
        vbo->DrawVBO(bindings, 0, 3, 0, 0, 4);
        // Waiting here would block, since the queue is held; the command buffers are kept and
        // examined after the release.
        frames.push_back(EndFrame(false));
    }
    EXPECT_EQ(MetalShimTesting::HeldCount(), 5u);
    MetalShimTesting::SetCompletionDelay(nullptr);
    MetalShimTesting::ReleaseDelayed();
    for (int i = 0; i < 5; ++i)
    {
        frames[size_t(i)].waitUntilCompleted();
        const MetalDrawRecord& draw = frames[size_t(i)].shimFrameLog().passes.at(0).draws.at(0);
        // Stream 0 is read from vertex buffer slot 1 and stream 1 from slot 2.
        const MetalBufferRead* positionsRead = draw.read(MetalFunctionType::Vertex, 1);
        const MetalBufferRead* uvRead = draw.read(MetalFunctionType::Vertex, 2);
        ASSERT_NE(positionsRead, nullptr);
        ASSERT_NE(uvRead, nullptr);
        ASSERT_FALSE(positionsRead->bytes.empty());
        ASSERT_FALSE(uvRead->bytes.empty());
        // A set rewritten while its frame was pending would show a later frame's value here, for
        // example 0x13 instead of 0x10 for frame 0.
        EXPECT_EQ(positionsRead->bytes[0], uint8_t(0x10 + i)) << "frame " << i;
        EXPECT_EQ(uvRead->bytes[0], uint8_t(0x40 + i)) << "frame " << i;
    }
    device->DeleteVBO(vbo);
}

TEST_F(MetalBuffers, NullBuffersAreReportedAndSkipped)
{
    ScopedLogCapture capture;
    MetalVBO* vbo = MakeVBO(4, false, false, {});
    StartFrame();
    VertexStreamData out;
    // Only stream 0 was given data, so stream 3 has no buffer to map.
    EXPECT_FALSE(vbo->MapVertexStream(out, 3));
    EXPECT_TRUE(AnyLineContains(capture, "metal: attempt to map null vertex buffer"));
    // No index data: silent.
    const size_t before = capture.Texts().size();
    vbo->DrawVBO(PositionBindings(), 0, 3, 0, 0, 4);
    EXPECT_EQ(capture.Texts().size(), before);

    auto* empty = static_cast<MetalVBO*>(device->CreateVBO());
    IndexBufferData index;
    const uint16_t three[3] = {0, 1, 2};
    index.indices = three;
    index.count = 3;
    // This VBO has indices but no vertices, the reverse of the one above, and here the draw is
    // reported.
    empty->UpdateIndexData(index);
    empty->DrawVBO(PositionBindings(), 0, 3, 0, 0, 4);
    EXPECT_TRUE(AnyLineContains(capture, "metal: VB or IB is null"));
    // A custom draw brings its own indices, so only the vertex buffer can be missing and the
    // message differs.
    empty->DrawCustomIndexed(PositionBindings(), three, 3, 0, 0, 3, 3);
    EXPECT_TRUE(AnyLineContains(capture, "metal: VB is null"));
    const MetalCommandBuffer done = EndFrame();
    // Either no pass was opened or the first one holds no draw; both mean that the refused draws
    // encoded nothing.
    EXPECT_TRUE(done.shimFrameLog().passes.empty() || done.shimFrameLog().passes[0].draws.empty());
    device->DeleteVBO(vbo);
    device->DeleteVBO(empty);
}

TEST_F(MetalBuffers, OddIndexOffsetsAndShortStreamsAreRefusedOrPadded)
{
    ScopedLogCapture capture;
    MetalVBO* vbo = MakeVBO(4, false, false, {0, 1, 2, 2, 1, 3});
    StartFrame();
    // An odd offset is refused because the indices are 16-bit values.
    vbo->DrawVBO(PositionBindings(), 1, 3, 0, 0, 4);
    // Six indices starting at offset 6 run past the end of a buffer that holds six in total.
    vbo->DrawVBO(PositionBindings(), 6, 6, 0, 0, 4);
    EXPECT_TRUE(AnyLineContains(capture, "do not lie in the"));

    // Data for 2 of 4 vertices: the rest of the stream is zero, nothing is read past the data.
    std::vector<float> shortData(6, 1.0f);
    VertexBufferData data;
    data.channels[0] = ChannelInfo{0, 0, 0, 3};
    data.streams[0] = StreamInfo{1u, 0u, 12u};
    data.data = reinterpret_cast<const uint8_t*>(shortData.data());
    data.dataSize = 24;
    data.vertexCount = 4;
    vbo->UpdateVertexData(data);
    // Four vertices of 12 bytes need 48 bytes, and dataSize offers 24.
    EXPECT_TRUE(AnyLineContains(capture, "metal: vertex stream 0 holds 24 of the 48 bytes"));
    const MetalBuffer& buffer = vbo->GetVertexBuffer(0, 0);
    ASSERT_EQ(buffer.length(), 48u);
    const float* stored = static_cast<const float*>(buffer.contents());
    // Element 5 is the last float supplied and element 6 the first one padded, so the two checks
    // sit on either side of the boundary.
    EXPECT_EQ(stored[5], 1.0f);
    EXPECT_EQ(stored[6], 0.0f);
    EndFrame();
    device->DeleteVBO(vbo);
}

TEST_F(MetalBuffers, DynamicChunksDrawByKind)
{
    StartFrame();
    DynamicVBO& dynamic = device->GetDynamicVBO();
    auto& metal = static_cast<DynamicMetalVBO&>(dynamic);
    void* vertices = nullptr;
    void* indices = nullptr;
    // Taken before the request, because the capacity check is relative to what the ring had
    // already handed out.
    const uint64_t usedBefore = metal.GetVertexRing().current->used;
    ASSERT_TRUE(dynamic.GetChunk(1u, 0, 0, 0, &vertices, &indices));
    // Although zero vertices were requested, the ring must have room for eight of 12 bytes, 96
    // bytes beyond the earlier use. The three vertices released below fit in that.
    EXPECT_GE(metal.GetVertexRing().current->capacity, usedBefore + 8u * 12u);
    // Vertices but no indices for indexed triangles: nothing to draw.
    dynamic.ReleaseChunk(3, 0);
    dynamic.DrawChunk(1u);
    // Quads draw through the shared quad indices.
    ASSERT_TRUE(dynamic.GetChunk(1u, 8, 0, 2, &vertices, &indices));
    std::memset(vertices, 0, 8 * 12);
    dynamic.ReleaseChunk(8, 0);
    dynamic.DrawChunk(1u);
    // 196560 bytes are 98280 indices, or 16380 quads. They address 65520 vertices, which 16-bit
    // indices can still reach.
    EXPECT_EQ(metal.GetQuadIndexBuffer().length(), 196560u);
    const MetalCommandBuffer done = EndFrame();
    const auto& draws = done.shimFrameLog().passes.at(0).draws;
    // The single draw is the quads; the triangle chunk without indices left none.
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].indexCount, 12u);
    // These are the triangles 0 1 2 and 0 2 3 of each quad, each rotated by one or two places, so
    // the winding is the same as for a VBO's quads.
    EXPECT_EQ(Indices(draws[0]), (std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));
}

// A chunk whose frame is still running gets a new buffer when its turn comes again; a completed one is
// reused from its start.
TEST_F(MetalBuffers, RingChunksAreReplacedOnlyWhileTheirFrameRuns)
{
    StartFrame();
    auto& dynamic = static_cast<DynamicMetalVBO&>(device->GetDynamicVBO());
    EndFrame();
    // Frames use chunk number frame modulo 3, so frame 1 used chunk 1. The copied handle serves to
    // recognise the buffer when frame 4 returns to it.
    const MetalBuffer completed = dynamic.GetVertexRing().chunks[1].buffer;
    MetalShimTesting::SetCompletionDelay([](const MetalCommandBuffer&) { return MetalShimDelay::HoldQueue; });
    StartFrame(); // 2
    EndFrame(false);
    StartFrame(); // 3
    EndFrame(false);
    StartFrame(); // 4: chunk 1 again, frame 1 complete
    EXPECT_TRUE(dynamic.GetVertexRing().chunks[1].buffer == completed);
    EXPECT_EQ(dynamic.GetVertexRing().chunks[1].used, 0u);
    EndFrame(false);
    StartFrame(); // 5: chunk 2 was frame 2, still held
    // Zero capacity marks the chunk as having no usable space. The old buffer stays in place until
    // the first request of the frame replaces it.
    EXPECT_EQ(dynamic.GetVertexRing().chunks[2].capacity, 0u);
    void* vertices = nullptr;
    void* indices = nullptr;
    // Must be taken before GetChunk, which swaps the buffer.
    const MetalBuffer held = dynamic.GetVertexRing().chunks[2].buffer;
    dynamic.GetChunk(1u, 4, 0, 1, &vertices, &indices);
    EXPECT_FALSE(dynamic.GetVertexRing().chunks[2].buffer == held);
    dynamic.ReleaseChunk(0, 0);
    // The hold has to end before the last EndFrame, which waits for its command buffer.
    MetalShimTesting::SetCompletionDelay(nullptr);
    MetalShimTesting::ReleaseDelayed();
    EndFrame();
}

TEST_F(MetalBuffers, BuffersAreUpdatedInPlaceWhenTheLengthMatches)
{
    MetalVBO* vbo = MakeVBO(4, false, false, {0, 1, 2});
    const MetalBuffer first = vbo->GetVertexBuffer(0, 0);
    const MetalBuffer firstIndices = vbo->GetIndexBuffer();
    positions.assign(12, 0.75f);
    VertexBufferData data;
    data.channels[0] = ChannelInfo{0, 0, 0, 3};
    data.streams[0] = StreamInfo{1u, 0u, 12u};
    data.data = reinterpret_cast<const uint8_t*>(positions.data());
    data.dataSize = 48;
    data.vertexCount = 4;
    vbo->UpdateVertexData(data);
    // Four vertices again make 48 bytes, so the same buffer is kept and the new values are visible
    // through the handle taken earlier.
    EXPECT_TRUE(vbo->GetVertexBuffer(0, 0) == first);
    EXPECT_EQ(static_cast<const float*>(first.contents())[0], 0.75f);
    // Three vertices need 36 bytes. The length differs, so a new buffer is made even though the
    // data still offers 48.
    data.vertexCount = 3;
    vbo->UpdateVertexData(data);
    EXPECT_FALSE(vbo->GetVertexBuffer(0, 0) == first);
    EXPECT_EQ(vbo->GetVertexBuffer(0, 0).length(), 36u);
    const uint16_t indices[3] = {2, 1, 0};
    IndexBufferData index;
    index.indices = indices;
    index.count = 3;
    vbo->UpdateIndexData(index);
    EXPECT_TRUE(vbo->GetIndexBuffer() == firstIndices);
    EXPECT_EQ(static_cast<const uint16_t*>(firstIndices.contents())[0], 2u);
    device->DeleteVBO(vbo);
}
} // namespace
