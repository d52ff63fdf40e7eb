// The Metal device's draw path on our Metal layer: PrepareDraw and DrawVBO of one fixed-function mesh with
// warm caches and a world matrix that changes every draw, beside a hand-written loop that makes the same
// encoder calls (constants at vertex and fragment buffer 0, the indexed draw) and copies the same constant
// bytes forward. Goal: at most 2x the hand-written loop, no engine allocation per draw after warm-up
// (counter "allocations"), and the constant bytes copied per draw reported ("constant_bytes").
//
// Both loops end a frame every kDrawsPerFrame draws and open the next frame's pass (timing paused, not
// counted), so the layer's frame logs stay small.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CountingAllocator.h"
#include "Platform/MetalShim/MetalShim.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/MetalBuffers.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
// Both loops share this value, so they split their work into frames in the same way. It is counted
// from the start of a run: after 700 draws, 188 stay in the open frame and the next run adds to
// them.
constexpr int kDrawsPerFrame = 512;

// Stands in for the application shell: it hands the graphics device a Metal device, a command
// queue and a 64 x 64 display size without a window.
class BenchmarkMetalShell : public IGfxShellServices
{
public:
    int GetSelectedRenderingAPI() override { return 4; }
    void SendFrameStats() override {}
    void GetMetalDevice(MetalDevice& out) override { out = device; }
    MetalBundle* GetMetalBundle() override { return &MetalBundle::Shared(); }
    void GetMainMetalCommandQueue(MetalCommandQueue& out) override { out = queue; }
    void InitMainDisplayRendering(int& w, int& h) override
    {
        w = 64;
        h = 64;
    }
    void StartFrameRendering() override {}
    bool OSAtLeast8_1() override { return true; }

    // Must stay declared before the queue. Members are initialised in declaration order, and the
    // queue's initialiser calls this device.
    MetalDevice device = MetalCreateSystemDefaultDevice();
    MetalCommandQueue queue = device.newCommandQueue();
};

// The 64 x 64 size has to agree with the sizes given to InitRenderSurfaceMTL in Scene, where these
// textures become the colour and depth targets.
MetalTexture NewTexture(MetalPixelFormat format)
{
    MetalTextureDescriptor d;
    d.pixelFormat = format;
    d.width = d.height = 64;
    return MetalCreateSystemDefaultDevice().newTextureWithDescriptor(d);
}

// Everything both benchmarks draw with. The shell is a member because its address is registered
// globally, so it has to live as long as the graphics device uses it.
struct Scene
{
    BenchmarkMetalShell shell;
    GfxDeviceMetal* device = nullptr;
    RenderSurfaceMetal* color = nullptr;
    RenderSurfaceMetal* depth = nullptr;
    VBO* mesh = nullptr;
    VertexChannelBindings bindings;
    int frame = 0;

    Scene()
    {
        // The shell is registered before InitializeGfxDevice so that the set-up can ask it for the
        // device and queue.
        SetGfxShellServices(&shell);
        {
            // The inner scope ends the log capture right after initialisation, so later messages
            // are not captured.
            ScopedLogCapture quiet;
            InitializeGfxDevice();
        }
        device = GetRealGfxDeviceMetal();
        color = InitRenderSurfaceMTL(nullptr, true, 0, 64, 64, 1, true, 0);
        color->texture = NewTexture(MetalPixelFormat::BGRA8Unorm);
        depth = InitRenderSurfaceMTL(nullptr, false, 0, 64, 64, 1, true, 0);
        depth->texture = NewTexture(MetalPixelFormat::Depth32Float);
        mesh = device->CreateVBO();
        // A quad of two triangles, (0,1,2) and (2,1,3), that share the edge 1-2. Static storage
        // keeps both pointers valid after the constructor returns.
        static const float positions[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
        static const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        VertexBufferData data;
        data.channels[0] = ChannelInfo{0, 0, 0, 3};
        // 4 vertices with a 12-byte stride make 48 bytes, which is sizeof(positions).
        data.streams[0] = StreamInfo{1u, 0u, 12u};
        data.data = reinterpret_cast<const uint8_t*>(positions);
        data.dataSize = sizeof(positions);
        data.vertexCount = 4;
        mesh->UpdateVertexData(data);
        IndexBufferData index;
        index.indices = indices;
        index.count = 6;
        mesh->UpdateIndexData(index);
        bindings.Bind(0, 1);
        Matrix4x4f view;
        view.SetIdentity();
        // Moves the scene 5 units down the negative z axis of view space.
        view.Get(2, 3) = -5.0f;
        device->SetViewMatrix(view);
        // Comes last because opening a frame passes both surfaces on, and their textures must be
        // set by then.
        StartFrame();
    }

    // The number goes up first, so the first frame is 1. The same number is handed back through
    // MetalFrameCompleted when its command buffer finishes.
    void StartFrame()
    {
        ++frame;
        MetalStartFrame(color, depth, frame);
        device->BeginFrame();
    }

    // Closes the current frame, waits for it and opens the next one, so a caller gets the scene
    // back with a frame begun. The render pass is not opened here; both loops call
    // MetalEnsureRenderPass themselves.
    void EndFrame()
    {
        device->EndFrame();
        device->PresentToScreen();
        MetalCommandBuffer buffer = MetalTakeCommandBuffer();
        // The handler captures this copy by value. Reading the member instead could give the next
        // number, since StartFrame advances it.
        const int index = frame;
        // Metal requires completion handlers to be added before the commit.
        buffer.addCompletedHandler([index](MetalCommandBuffer) { MetalFrameCompleted(index); });
        buffer.commit();
        buffer.waitUntilCompleted();
        StartFrame();
    }
};

// Created on first use and kept until the process ends, so no destructor runs at exit. Both
// benchmarks share it, and a run starts in whatever frame the previous one left open.
Scene& GetScene()
{
    static Scene* scene = new Scene();
    return *scene;
}

// Shifts the mesh along x by 0 to 2.55 and repeats after 256 draws: draw 300 gives 300 & 255 = 44,
// so 0.44. Consecutive draws never get the same matrix, so the constants really change.
Matrix4x4f World(int i)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 3) = float(i & 255) * 0.01f;
    return m;
}

void BM_PrepareDrawAndDrawVBO(benchmark::State& state)
{
    Scene& scene = GetScene();
    // Warm-up: programs, pipeline, descriptor and constant layout exist before timing.
    for (int i = 0; i < 4; ++i)
    {
        scene.device->SetWorldMatrix(World(i));
        scene.mesh->DrawVBO(scene.bindings, 0, 6, 0, 0, 4);
    }
    MemoryManager& memory = GetMemoryManager();
    // Wraps the current allocator and is installed after the warm-up, so first-use allocations are
    // not counted. It lives on the stack, which is why the previous allocator must be back in
    // place before the function returns.
    CountingAllocator counting(*memory.GetAllocator(kMemNewDelete));
    BaseAllocator* previous = memory.SetLabelAllocator(kMemNewDelete, &counting);
    // The ring's total keeps growing across runs, so the result is the difference from this
    // starting value.
    const uint64_t copiedBefore = scene.device->GetConstantRing().GetCopiedBytes();
    int draws = 0;
    for (auto _ : state)
    {
        scene.device->SetWorldMatrix(World(draws));
        scene.mesh->DrawVBO(scene.bindings, 0, 6, 0, 0, 4);
        if (++draws % kDrawsPerFrame == 0)
        {
            state.PauseTiming();
            // The counting allocator is taken out while the frame closes and the next pass opens,
            // then put back before timing resumes. Without the swap, per-frame allocations would
            // be spread over the draws.
            memory.SetLabelAllocator(kMemNewDelete, previous);
            scene.EndFrame();
            // Opening the frame's pass is per-frame work (counted apart): "allocations" is per draw.
            MetalEnsureRenderPass();
            memory.SetLabelAllocator(kMemNewDelete, &counting);
            state.ResumeTiming();
        }
    }
    memory.SetLabelAllocator(kMemNewDelete, previous);
    // kAvgIterations divides the total by the iterations, and one iteration is one draw.
    state.counters["allocations"] = benchmark::Counter(double(counting.count.load()), benchmark::Counter::kAvgIterations);
    state.counters["constant_bytes"] =
        benchmark::Counter(double(scene.device->GetConstantRing().GetCopiedBytes() - copiedBefore),
                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PrepareDrawAndDrawVBO);

// The same encoder calls and constant bytes, written by hand: the matrices into the block, the block
// copied forward, both stages bound, the indexed draw.
void BM_HandWrittenDraws(benchmark::State& state)
{
    Scene& scene = GetScene();
    MetalDevice device = scene.shell.device;
    // 1424 + 144 = 1568 is 24.5 x 64, so it rounds up to 25 x 64 = 1600. Block offsets therefore
    // stay multiples of 64.
    constexpr uint64_t kBlock = 1600; // 1424 + 144 rounded to 64
    MetalBuffer constants = device.newBufferWithLength(0x80000, kMetalResourceOptionsDefault);
    // Sized like the scene's mesh: 4 vertices of 12 bytes, and 6 indices of 2 bytes.
    MetalBuffer vertices = device.newBufferWithLength(48, kMetalResourceOptionsDefault);
    MetalBuffer indices = device.newBufferWithLength(12, kMetalResourceOptionsDefault);
    // Both matrices are read once before the loop, since only the world matrix changes between
    // draws.
    const Matrix4x4f projection = scene.device->GetDeviceProjectionMatrix();
    const Matrix4x4f view = scene.device->GetViewMatrix();
    uint64_t offset = 0;
    uint64_t copied = 0;
    int draws = 0;
    // The encoder is null when no render pass is open; the branch below opens one and asks again.
    MetalRenderCommandEncoder encoder = MetalGetRenderEncoder();
    if (!encoder)
    {
        MetalEnsureRenderPass();
        encoder = MetalGetRenderEncoder();
    }
    // Slot 1 holds the vertices and slot 0 the constants. A binding belongs to its encoder, so
    // this call is repeated after each frame change.
    encoder.setVertexBuffer(vertices, 0, 1);
    MemoryManager& memory = GetMemoryManager();
    CountingAllocator counting(*memory.GetAllocator(kMemNewDelete));
    BaseAllocator* previous = memory.SetLabelAllocator(kMemNewDelete, &counting);
    for (auto _ : state)
    {
        // The pointer is taken before the offset moves, because the copy below still reads this
        // block after a wrap.
        uint8_t* block = static_cast<uint8_t*>(constants.contents()) + offset;
        Matrix4x4f mv;
        Matrix4x4f mvp;
        MultiplyMatrices4x4(view, World(draws), mv);
        MultiplyMatrices4x4(projection, mv, mvp);
        // Rewrites just the first 128 bytes; the rest of the block arrives through the copy from
        // the previous draw.
        std::memcpy(block, mvp.GetPtr(), 64);
        std::memcpy(block + 64, mv.GetPtr(), 64);
        // Both stages are bound at the current offset before it advances, so the draw reads the
        // block just written.
        encoder.setVertexBuffer(constants, offset, 0);
        encoder.setFragmentBuffer(constants, offset + 1424, 0);
        // The next block must fit whole. At offset 521,600 the test gives 524,800, above 524,288,
        // so the offset returns to 0 and the copy lands at 1,600. After a wrap the first block is
        // therefore passed over.
        if (offset + 2 * kBlock > 0x80000)
            offset = 0;
        std::memcpy(static_cast<uint8_t*>(constants.contents()) + offset + kBlock, block, kBlock);
        offset += kBlock;
        // Counts the block copied forward, not the 128 matrix bytes, so "constant_bytes" comes out
        // at 1600 per draw.
        copied += kBlock;
        encoder.drawIndexedPrimitives(MetalPrimitiveType::Triangle, 6, MetalIndexType::UInt16, indices, 0);
        if (++draws % kDrawsPerFrame == 0)
        {
            state.PauseTiming();
            memory.SetLabelAllocator(kMemNewDelete, previous);
            scene.EndFrame();
            MetalEnsureRenderPass();
            // The old encoder ended with its frame, so the new pass's encoder has to be fetched
            // and its vertex buffer bound again.
            encoder = MetalGetRenderEncoder();
            encoder.setVertexBuffer(vertices, 0, 1);
            memory.SetLabelAllocator(kMemNewDelete, &counting);
            state.ResumeTiming();
        }
    }
    memory.SetLabelAllocator(kMemNewDelete, previous);
    state.counters["allocations"] = benchmark::Counter(double(counting.count.load()), benchmark::Counter::kAvgIterations);
    state.counters["constant_bytes"] = benchmark::Counter(double(copied), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HandWrittenDraws);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_PrepareDrawAndDrawVBO", "BM_HandWrittenDraws", "<= 2"})
