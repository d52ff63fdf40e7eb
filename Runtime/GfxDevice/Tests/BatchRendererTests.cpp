#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
// Shared by Render and the batch routines, so single and batched draws appear in the order in
// which they happened.
std::vector<std::string> g_Log;

class TestRenderer : public IBatchableRenderer
{
public:
    TestRenderer(std::string name, int type, int mode = 0) : m_Name(std::move(name)), m_Type(type), m_Mode(mode) {}
    int GetRendererType() const override { return m_Type; }
    int GetParticleRenderMode() const override { return m_Mode; }
    void Render(int subMesh, const VertexChannelBindings&) override
    {
        g_Log.push_back("render " + m_Name + " " + std::to_string(subMesh));
    }
    const std::string& Name() const { return m_Name; }

private:
    std::string m_Name;
    int m_Type;
    int m_Mode;
};

// The cast to TestRenderer holds because these tests add no other kind of renderer.
void RecordBatch(const char* kind, const BatchInstance* instances, size_t count)
{
    std::string line = std::string("batch ") + kind;
    for (size_t i = 0; i < count; ++i)
        line += " " + static_cast<TestRenderer*>(instances[i].renderer)->Name();
    g_Log.push_back(line);
}

struct BatchRendererTest : ::testing::Test
{
    GfxDeviceRecorder device;
    VertexChannelBindings withPosition;
    VertexChannelBindings otherPosition;
    VertexChannelBindings noPosition;
    Matrix4x4f world = Matrix4x4f::Identity();

    void SetUp() override
    {
        g_Log.clear();
        withPosition.Bind(0, 1);
        // Also has position, but binds one channel more than withPosition, so both can batch yet
        // not with each other.
        otherPosition.Bind(0, 1);
        otherPosition.Bind(1, 3);
        // Leaves channel 0 unbound, which keeps a renderer out of batches.
        noPosition.Bind(3, 5);
        SetGfxDevice(&device);
        RegisterRendererBatchRoutine(kBatchRendererMesh, [](const BatchInstance* i, size_t n,
                                                            const VertexChannelBindings&) { RecordBatch("mesh", i, n); });
        RegisterRendererBatchRoutine(kBatchRendererSprite, [](const BatchInstance* i, size_t n,
                                                              const VertexChannelBindings&) { RecordBatch("sprite", i, n); });
        RegisterRendererBatchRoutine(kBatchRendererParticleSystem,
                                     [](const BatchInstance* i, size_t n, const VertexChannelBindings&) {
                                         RecordBatch("particles", i, n);
                                     });
    }
    void TearDown() override
    {
        // Routines and device are set through global functions and would outlast the test; the
        // device is a fixture member, so the global pointer must be cleared before it is
        // destroyed.
        for (int type : {kBatchRendererMesh, kBatchRendererSprite, kBatchRendererParticleSystem})
            RegisterRendererBatchRoutine(type, nullptr);
        SetGfxDevice(nullptr);
    }
};
} // namespace

TEST_F(BatchRendererTest, FlushesOnAChannelOrTypeChange)
{
    TestRenderer a("a", 1), b("b", 1), c("c", 1), d("d", 1), s("s", 4), t("t", 4);
    BatchRenderer batch;
    batch.Add(&a, 0, &withPosition, world, 0);
    batch.Add(&b, 1, &withPosition, world, 0);
    batch.Add(&c, 0, &otherPosition, world, 0); // channel change
    batch.Add(&d, 0, &otherPosition, world, 0);
    batch.Add(&s, 0, &otherPosition, world, 0); // type change
    batch.Add(&t, 0, &otherPosition, world, 0);
    batch.Flush();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"batch mesh a b", "batch mesh c d", "batch sprite s t"}));
    EXPECT_EQ(batch.GetPendingCount(), 0u);
}

TEST_F(BatchRendererTest, ASinglePendingRecordIsDrawnUnbatched)
{
    TestRenderer a("a", 1);
    BatchRenderer batch;
    Matrix4x4f moved = world;
    moved.SetPosition(Vector3f(1, 2, 3));
    batch.Add(&a, 2, &withPosition, moved, 4);
    EXPECT_TRUE(g_Log.empty());
    // Dropping earlier calls makes the world matrix set by Flush the first entry, index 0.
    device.ClearCalls();
    batch.Flush();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"render a 2"}));
    // The matrix is listed column by column, so the position 1 2 3 stands in elements 12 to 14.
    // The final 4 is the value given to Add.
    EXPECT_EQ(device.GetCalls()[0], "SetWorldMatrixAndType([1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1], 4)");
}

TEST_F(BatchRendererTest, RenderersThatCannotJoinAreDrawnAtOnce)
{
    // q and r differ in render mode (0 and 1) and still share a batch; only the mesh mode of p
    // rules it out. Type 2 has no routine registered by the fixture.
    TestRenderer meshMode("p", 8, kParticleRenderModeMesh), billboards("q", 8, 0), r("r", 8, 1), other("o", 2),
        noPos("n", 1);
    BatchRenderer batch;
    batch.Add(&meshMode, 0, &withPosition, world, 0);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"render p 0"}));
    batch.Add(&billboards, 0, &withPosition, world, 0);
    batch.Add(&r, 0, &withPosition, world, 0);
    EXPECT_EQ(batch.GetPendingCount(), 2u);
    batch.Add(&other, 0, &withPosition, world, 0); // unknown type: flush, then drawn at once
    batch.Add(&noPos, 0, &noPosition, world, 0);   // no position channel
    batch.Flush();
    // The pending q and r come out before o, so drawing a renderer at once does not overtake those
    // added earlier.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"render p 0", "batch particles q r", "render o 0", "render n 0"}));
}
