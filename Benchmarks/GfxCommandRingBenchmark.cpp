// The threaded device's command ring between two threads: short values per second and bulk bytes per
// second, beside a plain memcpy (the copy alone, one thread) and a minimal atomic single-producer
// single-consumer queue of fixed slots (the same hand-over done the simplest lock-free way). Each ring
// run reports both sides' wait totals. Last, the main thread's cost of a serialized SetWorldMatrix +
// DrawVBO pair (goal: at most 150 ns), written by hand and through the device client itself (its worker
// thread replaying onto the null device), beside the same pair on the null device directly.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Foundation/GfxSupport/CommandRingBuffer.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
// Most rows start a reader thread, feed it from the timed loop, then send a stop mark through the
// same channel and join the thread before the totals are reported. The ring and the slot queue
// carry the same payloads, and single-threaded copies give the floor for them. The draw rows time
// a world matrix and a draw as a pair: written by hand, copied, sent through the client, or called
// directly. Where a worker drains the commands, the writer's waiting time is subtracted, leaving
// the cost to the calling thread.
const int kBatch = 1024; // items per iteration
const uint32_t kRingSize = 1 << 20;
// As large as the ring's requested size, so in the bulk rows the reader has to drain while the
// writer is still writing.
const uint32_t kBulkBytes = 1 << 20; // per iteration

// The simplest lock-free hand-over: fixed slots, one atomic index per side.
class SpscQueue
{
public:
    SpscQueue(size_t slotBytes, size_t slots)
        : m_SlotBytes(slotBytes), m_Slots(slots), m_Data(slotBytes * slots)
    {
    }
    // For one pushing thread only. The indices count items without wrapping to the slot range, so
    // head - tail is the fill level and a full queue is told apart from an empty one without a
    // spare slot.
    void Push(const void* item)
    {
        const size_t head = m_Head.load(std::memory_order_relaxed);
        // The acquire pairs with Pop's release store: a slot is overwritten only after the reader
        // has finished copying it out.
        while (head - m_Tail.load(std::memory_order_acquire) == m_Slots)
            std::this_thread::yield();
        // With 48-byte items there are 21845 slots, so item 21845 lands in slot 0 again.
        std::memcpy(&m_Data[(head % m_Slots) * m_SlotBytes], item, m_SlotBytes);
        // Stored after the copy and with release order, so a reader that sees the new head also
        // sees the item's bytes.
        m_Head.store(head + 1, std::memory_order_release);
    }
    // The mirror of Push, for one popping thread only: equal indices mean empty, and the slot is
    // given back only once its bytes are copied.
    void Pop(void* item)
    {
        const size_t tail = m_Tail.load(std::memory_order_relaxed);
        while (m_Head.load(std::memory_order_acquire) == tail)
            std::this_thread::yield();
        std::memcpy(item, &m_Data[(tail % m_Slots) * m_SlotBytes], m_SlotBytes);
        m_Tail.store(tail + 1, std::memory_order_release);
    }

private:
    size_t m_SlotBytes;
    size_t m_Slots;
    std::vector<uint8_t> m_Data;
    // Each index starts its own 64-byte block, so one side's stores do not keep taking the cache
    // line that holds the other side's index.
    alignas(64) std::atomic<size_t> m_Head{0};
    alignas(64) std::atomic<size_t> m_Tail{0};
};

// Items of `size` bytes; the first word says whether the reader should stop.
void RingItems(benchmark::State& state)
{
    // Needs at least 4 bytes, since the first word is the stop mark.
    const uint32_t size = uint32_t(state.range(0));
    CommandRingBuffer ring;
    ring.Create(CommandRingBuffer::kModeThreaded, kRingSize);
    std::thread reader(
        [&]
        {
            uint64_t sum = 0;
            for (;;)
            {
                for (int i = 0; i < kBatch; ++i)
                {
                    // Size and alignment must match the writer's ClaimWrite, as nothing in the
                    // data marks where an item begins.
                    const uint8_t* item = ring.ClaimRead(size, 4);
                    uint32_t word;
                    std::memcpy(&word, item, 4);
                    // Reading the last byte and keeping the sum alive stops the compiler from
                    // dropping the read.
                    sum += item[size - 1];
                    if (word == 1)
                    {
                        ring.ReleaseReadData();
                        benchmark::DoNotOptimize(sum);
                        return;
                    }
                }
                // Space goes back once per batch, so a whole batch must fit in the ring: at most
                // 1024 x 80 = 81920 bytes of its 1 MiB.
                ring.ReleaseReadData();
            }
        });
    std::vector<uint8_t> item(size, 7);
    // The filler bytes are 7, so the first word is cleared to mean "go on".
    std::memset(item.data(), 0, 4);
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            std::memcpy(ring.ClaimWrite(size, 4), item.data(), size);
        ring.SubmitWriteData();
    }
    // On a little-endian machine this makes the first word 1. The reader returns at the first such
    // item and leaves the rest of the batch unread.
    item[0] = 1;
    for (int i = 0; i < kBatch; ++i)
        std::memcpy(ring.ClaimWrite(size, 4), item.data(), size);
    ring.SubmitWriteData();
    // Joining first means that both sides have stopped before their wait totals are read.
    reader.join();
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["writer_wait_s"] = ring.GetWriterWaitTime();
    state.counters["reader_wait_s"] = ring.GetReaderWaitTime();
}

void SpscItems(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    // The same 1 MiB as the ring, cut into slots: 65536 of 16 bytes, or 13107 of 80.
    SpscQueue queue(size, kRingSize / size);
    std::thread reader(
        [&]
        {
            std::vector<uint8_t> item(size);
            uint64_t sum = 0;
            for (;;)
            {
                // Unlike the ring's reader, which looks at items in place, this one copies each
                // out. Each push is also published by itself rather than once per batch.
                queue.Pop(item.data());
                sum += item[size - 1];
                if (item[0] == 1)
                {
                    benchmark::DoNotOptimize(sum);
                    return;
                }
            }
        });
    std::vector<uint8_t> item(size, 7);
    item[0] = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            queue.Push(item.data());
    }
    item[0] = 1;
    // One stop item is enough here, because items are handed over singly.
    queue.Push(item.data());
    reader.join();
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void MemcpyItems(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    std::vector<uint8_t> buffer(kRingSize);
    std::vector<uint8_t> item(size, 7);
    size_t at = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
        {
            // Starts over when the next item would run past the end, so no copy is ever split.
            if (at + size > buffer.size())
                at = 0;
            std::memcpy(&buffer[at], item.data(), size);
            at += (size + 3) & ~size_t(3);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void RingBulk(benchmark::State& state)
{
    CommandRingBuffer ring;
    ring.Create(CommandRingBuffer::kModeThreaded, kRingSize);
    std::vector<uint8_t> source(kBulkBytes, 3);
    std::atomic<bool> stop{false};
    std::thread reader(
        [&]
        {
            std::vector<uint8_t> out(kBulkBytes);
            for (;;)
            {
                // A word of 1 announces a payload and 0 ends the run, so the reader never starts a
                // bulk read that has no writer.
                const uint32_t more = ring.ReadValue<uint32_t>();
                ring.ReleaseReadData();
                if (more == 0)
                    return;
                // Length, alignment and the 4096 step are the same as in the writer's
                // WriteBulkData call.
                ring.ReadBulkData(out.data(), kBulkBytes, 4, 4096);
            }
        });
    for (auto _ : state)
    {
        ring.WriteValue<uint32_t>(1);
        ring.WriteBulkData(source.data(), kBulkBytes, 4, 4096);
    }
    ring.WriteValue<uint32_t>(0);
    ring.SubmitWriteData();
    reader.join();
    state.SetBytesProcessed(int64_t(state.iterations()) * kBulkBytes);
    state.counters["writer_wait_s"] = ring.GetWriterWaitTime();
    state.counters["reader_wait_s"] = ring.GetReaderWaitTime();
}

void SpscBulk(benchmark::State& state)
{
    SpscQueue queue(4096, kRingSize / 4096);
    std::thread reader(
        [&]
        {
            std::vector<uint8_t> out(kBulkBytes);
            uint8_t chunk[4096];
            for (;;)
            {
                for (uint32_t at = 0; at < kBulkBytes; at += 4096)
                {
                    queue.Pop(chunk);
                    // Payload bytes are all 3, so a leading 0 can only be the stop chunk. It
                    // arrives between payloads, since the writer pushes 256 chunks for each.
                    if (chunk[0] == 0)
                        return;
                    std::memcpy(&out[at], chunk, 4096);
                }
            }
        });
    std::vector<uint8_t> source(kBulkBytes, 3);
    for (auto _ : state)
    {
        for (uint32_t at = 0; at < kBulkBytes; at += 4096)
            queue.Push(&source[at]);
    }
    uint8_t stop[4096] = {};
    queue.Push(stop);
    reader.join();
    state.SetBytesProcessed(int64_t(state.iterations()) * kBulkBytes);
}

void MemcpyBulk(benchmark::State& state)
{
    std::vector<uint8_t> source(kBulkBytes, 3);
    std::vector<uint8_t> out(kBulkBytes);
    for (auto _ : state)
    {
        std::memcpy(out.data(), source.data(), kBulkBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBulkBytes);
}

// What a serializing client writes for SetWorldMatrix and a VBO draw, a worker-like reader draining it.
void SerializedWorldMatrixAndDraw(benchmark::State& state)
{
    CommandRingBuffer ring;
    ring.Create(CommandRingBuffer::kModeThreaded, 8u << 20);
    std::thread reader(
        [&]
        {
            for (;;)
            {
                const int32_t code = ReadGfxCommandCode(ring);
                if (code == kGfxCmdQuit)
                    return;
                // Used in place, as the worker does.
                benchmark::DoNotOptimize(ring.ClaimRead(64, 4));
                // The second code is read only to move past it: the writer sends the two commands
                // as a fixed pair, and quit comes only where a pair would begin.
                ReadGfxCommandCode(ring);
                benchmark::DoNotOptimize(ring.ClaimRead(sizeof(GfxCmdVBODraw), 8));
                ring.ReleaseReadData();
            }
        });
    Matrix4x4f world;
    for (int i = 0; i < 16; ++i)
        world.m_Data[i] = float(i);
    GfxCmdVBODraw draw{};
    draw.indexCount = 36;
    const auto began = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        WriteGfxCommandCode(ring, kGfxCmdSetWorldMatrix);
        WriteGfxCommandItem<kGfxCmdSetWorldMatrix, 0>(ring, world);
        WriteGfxCommandCode(ring, kGfxCmdVBODraw);
        WriteGfxCommandItem<kGfxCmdVBODraw, 0>(ring, draw);
        // One submit for each pair, so the worker is given both commands together.
        ring.SubmitWriteData();
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // What the main thread spends, less the time it slept waiting for the worker (the frame timer does
    // the same subtraction).
    const double writerWait = ring.GetWriterWaitTime();
    // Sent after the clock and the wait total are taken, so shutting down adds nothing to the
    // figure.
    WriteGfxCommandCode(ring, kGfxCmdQuit);
    ring.SubmitWriteData();
    reader.join();
    // For example, 1 s elapsed with 0.2 s of waiting over 4 million pairs gives 200 ns. The max
    // keeps a run of no iterations from dividing by zero.
    state.counters["main_thread_ns"] =
        (elapsed - writerWait) * 1e9 / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["goal_ns"] = 150;
    state.counters["writer_wait_s"] = writerWait;
}

// The same bytes copied into a plain buffer: the floor of any serialization.
void CopiedWorldMatrixAndDraw(benchmark::State& state)
{
    std::vector<uint8_t> buffer(8u << 20);
    Matrix4x4f world;
    for (int i = 0; i < 16; ++i)
        world.m_Data[i] = float(i);
    GfxCmdVBODraw draw{};
    size_t at = 0;
    for (auto _ : state)
    {
        // A pair takes 4 + 64 + 4 + 72 = 144 bytes, so a check for 160 keeps every copy inside the
        // buffer.
        if (at + 160 > buffer.size())
            at = 0;
        const int32_t codes[2] = {kGfxCmdSetWorldMatrix, kGfxCmdVBODraw};
        std::memcpy(&buffer[at], &codes[0], 4);
        std::memcpy(&buffer[at + 4], &world, 64);
        std::memcpy(&buffer[at + 68], &codes[1], 4);
        std::memcpy(&buffer[at + 72], &draw, 72);
        at += 144;
        benchmark::ClobberMemory();
    }
}
GfxDevice* MakeNullDevice()
{
    return KAVRA_NEW(NullGfxDevice, kMemGfxThread)();
}

// The pair through the client: world matrix mirrored and written, the VBO proxy's draw written; the
// worker thread replays both onto the null device.
void ClientWorldMatrixAndDraw(benchmark::State& state)
{
    // Makes the creation call below build a null device for this renderer. The factory is global
    // state, so it is reset after the client is deleted.
    SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES20, MakeNullDevice);
    GfxDeviceClient* client = static_cast<GfxDeviceClient*>(
        CreateGfxDevice(kGfxRendererOpenGLES20, kGfxCreateThreaded, kRingSize, nullptr));
    if (client == nullptr)
    {
        state.SkipWithError("no device client");
        return;
    }
    VBO* vbo = client->CreateVBO();
    const VertexChannelBindings channels;
    Matrix4x4f world;
    for (int i = 0; i < 16; ++i)
        world.m_Data[i] = float(i);
    // Clears waits from creating the device and the VBO, which the timed loop did not cause.
    client->GetCurrentQueue()->ResetWriterWaitTime();
    const auto began = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        client->SetWorldMatrix(world);
        vbo->DrawVBO(channels, 0, 36, kPrimitiveTriangles, 0, 24);
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const double writerWait = client->GetCurrentQueue()->GetWriterWaitTime();
    // Comes after both readings, so draining the commands still queued is not charged to the
    // pairs. The VBO is then deleted through the client, which must still exist.
    client->FinishRendering();
    client->DeleteVBO(vbo);
    KAVRA_DELETE(client, kMemGfxDevice);
    SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES20, nullptr);
    SetGfxThreadingMode(0);
    state.counters["main_thread_ns"] =
        (elapsed - writerWait) * 1e9 / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["goal_ns"] = 150;
    state.counters["writer_wait_s"] = writerWait;
}

// The same pair on the null device itself, on this thread.
void DirectWorldMatrixAndDraw(benchmark::State& state)
{
    // Nothing is queued and no thread waits, so the row's plain time is already the cost of the
    // pair.
    NullGfxDevice device;
    VBO* vbo = device.CreateVBO();
    const VertexChannelBindings channels;
    Matrix4x4f world;
    for (int i = 0; i < 16; ++i)
        world.m_Data[i] = float(i);
    for (auto _ : state)
    {
        device.SetWorldMatrix(world);
        vbo->DrawVBO(channels, 0, 36, kPrimitiveTriangles, 0, 24);
        benchmark::ClobberMemory();
    }
    device.DeleteVBO(vbo);
}
} // namespace

// Real time, because the calling thread's CPU time would leave out the periods it sleeps while the
// other side catches up.
BENCHMARK(RingItems)->Arg(16)->Arg(32)->Arg(48)->Arg(80)->UseRealTime();
BENCHMARK(SpscItems)->Arg(16)->Arg(32)->Arg(48)->Arg(80)->UseRealTime();
BENCHMARK(MemcpyItems)->Arg(16)->Arg(32)->Arg(48)->Arg(80)->UseRealTime();
BENCHMARK(RingBulk)->UseRealTime();
BENCHMARK(SpscBulk)->UseRealTime();
BENCHMARK(MemcpyBulk)->UseRealTime();
BENCHMARK(SerializedWorldMatrixAndDraw)->UseRealTime();
BENCHMARK(CopiedWorldMatrixAndDraw)->UseRealTime();
BENCHMARK(ClientWorldMatrixAndDraw)->UseRealTime();
BENCHMARK(DirectWorldMatrixAndDraw)->UseRealTime();

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"RingItems", "SpscItems"}, {"RingItems", "MemcpyItems"},
                                 {"RingBulk", "SpscBulk"}, {"RingBulk", "MemcpyBulk"},
                                 {"SerializedWorldMatrixAndDraw", "CopiedWorldMatrixAndDraw"},
                                 {"ClientWorldMatrixAndDraw", "DirectWorldMatrixAndDraw"})
