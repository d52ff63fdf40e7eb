// Display lists of the threaded device: recording through the client, patched values refreshed from the
// global sheet at each call, fog and shader-stage mirrors after a call, failed and refused recordings,
// and the patch table's own rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Tests/MapPropertySheet.h"
#include "Runtime/GfxDevice/Tests/PatternSkinning.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"

namespace
{
// The colours the device was given, in order.
class ColorDevice : public GfxDeviceRecorder
{
public:
    void SetColor(const ColorRGBAf& color) override
    {
        // Stored by value, so each entry keeps the colour of its own replay even when the list's
        // patched data is rewritten by a later call.
        colors.push_back(color);
        GfxDeviceRecorder::SetColor(color);
    }
    // Only the number of uploads matters to these tests: the pixels are not kept and the base
    // recorder is not told.
    void UploadTexture2D(TextureID, int, const uint8_t*, int, int, int, int, int, uint32_t, int, int, int) override
    {
        ++uploads;
    }
    // The bytes are copied during the call, because a later replay may rewrite the same buffer. A
    // call without vertex parameters or without a vertex buffer adds no entry, so the vector's
    // size counts just the calls that had both.
    void SetShadersThreadable(GpuProgram* [kShaderTypeCount], const GpuProgramParameters* params[kShaderTypeCount],
                              const uint8_t* buffers[kShaderTypeCount]) override
    {
        // The vertex stage's buffer, as many bytes as its layout takes.
        if (params[kShaderVertex] != nullptr && buffers[kShaderVertex] != nullptr)
            shaderBuffers.emplace_back(buffers[kShaderVertex],
                                       buffers[kShaderVertex] + params[kShaderVertex]->GetBufferSize());
    }
    std::vector<ColorRGBAf> colors;
    std::vector<std::vector<uint8_t>> shaderBuffers;
    int uploads = 0;
};

// The device made last by the factory. The tests read through it but do not own it, and it must
// not be used once the client has been deleted.
ColorDevice* s_ColorDevice = nullptr;
// Each CreateGfxDevice that goes through this factory overwrites s_ColorDevice, so a test that
// creates two clients in turn sees the newer device.
GfxDevice* MakeColorDevice()
{
    s_ColorDevice = KAVRA_NEW(ColorDevice, kMemGfxThread)();
    return s_ColorDevice;
}

// The test's sheets stand for the shader system's.
class MapSheetServices : public IGfxPropertySheetServices
{
public:
    const IShaderPropertySheet* GetGlobalSheet() override { return global; }
    const IShaderPropertySheet* AsShaderPropertySheet(const Surfex::PropertySheet* sheet) override
    {
        // Undoes the cast made in Opaque(), so the only pointers that may arrive here are ones
        // that function made from a MapPropertySheet.
        return reinterpret_cast<const MapPropertySheet*>(sheet);
    }
    // Not owned. The fixture points it at its own sheet in SetUp, and it is null before that.
    const MapPropertySheet* global = nullptr;
};

// The client's interface takes the shader system's sheet type. The result is only a disguised
// address: it must go back through AsShaderPropertySheet and never be read as a real
// Surfex::PropertySheet.
const Surfex::PropertySheet* Opaque(const MapPropertySheet& sheet)
{
    return reinterpret_cast<const Surfex::PropertySheet*>(&sheet);
}

// The value-initialised literal part stays zero, so a non-zero result in a test can only have come
// from the property called name.
Surfex::VectorValue NamedVector(ShaderPropertyNameID name)
{
    Surfex::VectorValue value{};
    value.nameID = name;
    return value;
}

// The name -1 marks a constant: no property is looked up, and v itself is what the device gets at
// each replay.
Surfex::FloatValue Literal(float v)
{
    return Surfex::FloatValue{v, -1};
}

// Holds the sheets, the services and the client for one test. The factory and the services are
// process-wide settings, so SetUp installs them and TearDown must take them out again, or the next
// test would inherit pointers into a dead fixture.
class ThreadedDisplayListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to be in place before Create(), which asks CreateGfxDevice for this same renderer
        // and would otherwise not get the recording device.
        SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES20, MakeColorDevice);
        // The tests put no values into the material itself. They all go into the global sheet,
        // which is linked here.
        material.global = &global;
        services.global = &global;
        SetGfxPropertySheetServices(&services);
    }
    void TearDown() override
    {
        // The client goes first, while the services and sheets it may still use are in place. A
        // test that deletes the client itself sets the pointer to null, which keeps this from
        // deleting it twice.
        if (client != nullptr)
            KAVRA_DELETE(client, kMemGfxDevice);
        SetGfxPropertySheetServices(nullptr);
        SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES20, nullptr);
        // The next test starts from mode 0, whatever flags this one created its device with.
        SetGfxThreadingMode(0);
        s_ColorDevice = nullptr;
    }
    // The fixture owns the client and the reference is only borrowed. A test that calls this twice
    // must delete the first client before the second call, since the pointer is overwritten.
    GfxDeviceClient& Create(uint32_t flags)
    {
        ScopedLogCapture quiet;
        client = static_cast<GfxDeviceClient*>(CreateGfxDevice(kGfxRendererOpenGLES20, flags, 0, nullptr));
        EXPECT_NE(client, nullptr);
        return *client;
    }
    // A list that sets the colour from the global property 77.
    GfxDisplayList* RecordColorList(GfxDeviceClient& c)
    {
        // EndRecording also runs the commands once, so after this helper the device has already
        // been given one colour. The caller holds a reference to the returned list and has to
        // Release() it.
        EXPECT_TRUE(c.BeginRecording());
        c.RecordSetColor(NamedVector(77), Opaque(material));
        GfxDisplayList* list = nullptr;
        EXPECT_TRUE(c.EndRecording(&list));
        return list;
    }

    // The sheet that patches are refreshed from. A test changes it between calls to see which
    // moment's value reaches the device.
    MapPropertySheet global;
    MapPropertySheet material;
    MapSheetServices services;
    GfxDeviceClient* client = nullptr;
};
} // namespace

TEST_F(ThreadedDisplayListTest, AListReplaysGlobalValuesAsTheyAreAtEachCall)
{
    GfxDeviceClient& c = Create(0);
    global.vectors[77] = Vector4f(0.25f, 0.5f, 0.75f, 1.0f);
    GfxDisplayList* list = RecordColorList(c);
    ASSERT_NE(list, nullptr);
    // Changed after EndRecording, so the first colour must still be the old one, with blue 0.75,
    // while the first Call() gives red 1.
    global.vectors[77] = Vector4f(1.0f, 0.0f, 0.0f, 1.0f);
    list->Call();
    global.vectors[77] = Vector4f(0.0f, 1.0f, 0.0f, 0.5f);
    list->Call();
    // Once at EndRecording, then one per call, each with the value of its time.
    ASSERT_EQ(s_ColorDevice->colors.size(), 3u);
    EXPECT_EQ(s_ColorDevice->colors[0].b, 0.75f);
    EXPECT_EQ(s_ColorDevice->colors[1].r, 1.0f);
    EXPECT_EQ(s_ColorDevice->colors[2].a, 0.5f);
    list->Release();
}

// The main thread overwrites the property right after each Call() without waiting, so a value read
// late by the worker would show up as a repeated or skipped step in the colours.
TEST_F(ThreadedDisplayListTest, TheWorkerThreadPatchesTheListInQueueOrder)
{
    GfxDeviceClient& c = Create(kGfxCreateThreaded);
    global.vectors[77] = Vector4f(0.1f, 0.0f, 0.0f, 1.0f);
    GfxDisplayList* list = RecordColorList(c);
    ASSERT_NE(list, nullptr);
    // EndRecording has sent 0.1, and the four calls send 0.2 to 0.5, which makes five colours
    // where entry i is 0.1 times i + 1.
    for (int i = 2; i <= 5; ++i)
    {
        global.vectors[77] = Vector4f(0.1f * float(i), 0.0f, 0.0f, 1.0f);
        list->Call();
    }
    list->Release(); // the queued calls keep it until their returns
    // The worker fills the colours vector from its own thread, so it may be read only after this
    // wait.
    c.FinishRendering();
    ASSERT_EQ(s_ColorDevice->colors.size(), 5u);
    // Exact float comparison works here because both sides compute the same product from the same
    // operands.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s_ColorDevice->colors[size_t(i)].r, 0.1f * float(i + 1));
}

TEST_F(ThreadedDisplayListTest, ListsReplayInlineWithoutAWorkerThread)
{
    GfxDeviceClient& c = Create(kGfxCreateThreaded | kGfxCreateNoWorkerThread);
    // Threading was asked for, but with no worker thread and no external reader set the client
    // does not serialize, and commands run on the calling thread.
    EXPECT_FALSE(c.IsSerializing());
    global.vectors[77] = Vector4f(0.5f, 0.5f, 0.5f, 1.0f);
    GfxDisplayList* list = RecordColorList(c);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(s_ColorDevice->colors.size(), 1u); // replayed inside EndRecording, on this thread
    // The inline replay counts as a nested call while it runs. The depth has to be back at zero
    // afterwards.
    EXPECT_EQ(c.GetWorker()->GetCallDepth(), 0);
    list->Release();
}

TEST_F(ThreadedDisplayListTest, ACallOfAListWithoutPatchesWritesTheCodeAndThePointerOnly)
{
    GfxDeviceClient& c = Create(kGfxCreateThreaded);
    ASSERT_TRUE(c.BeginRecording());
    // This command takes no property values, so the list has nothing to patch and its call needs
    // no refreshed data in the ring.
    c.DisableScissor();
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(c.EndRecording(&list));
    c.FinishRendering();
    CommandRingBuffer& ring = *c.GetCurrentQueue();
    // The writer's position is compared before and after a single call, so the difference is what
    // that call put into the ring, alignment padding included.
    const uint32_t before = ring.GetWriter()->position;
    list->Call();
    const uint32_t after = ring.GetWriter()->position;
    // 4 bytes of code, then the 8-aligned pointer.
    EXPECT_LE(after - before, 16u);
    // Both bounds follow from where the code lands. If it starts on a multiple of 8, there are 4
    // bytes of code, 4 of padding and 8 of pointer, 16 in all. If it starts 4 past one, the
    // pointer follows at once and the sum is 12.
    EXPECT_GE(after - before, 12u);
    c.FinishRendering();
    list->Release();
}

TEST_F(ThreadedDisplayListTest, ARecordingWithAnUploadRunsOnceAndGivesNoList)
{
    GfxDeviceClient& c = Create(0);
    ScopedLogCapture log;
    ASSERT_TRUE(c.BeginRecording());
    const uint8_t pixels[4] = {1, 2, 3, 4};
    c.UploadTexture2D(3, 2, pixels, 4, 1, 1, 4, 1, 0, 0, 0, 0);
    // A deliberately wrong non-null value, never dereferenced. It proves that a failed
    // EndRecording writes null itself and doesn't just leave the argument alone.
    GfxDisplayList* list = reinterpret_cast<GfxDisplayList*>(&c);
    EXPECT_FALSE(c.EndRecording(&list));
    EXPECT_EQ(list, nullptr);
    // The commands are still executed once although no list can be kept, so the caller does not
    // lose the upload.
    EXPECT_EQ(s_ColorDevice->uploads, 1);
    // Failure also closes the recording, so a new one could begin.
    EXPECT_FALSE(c.IsRecording());
}

TEST_F(ThreadedDisplayListTest, RecordingsDoNotNestAndListsAreNotCalledWhileRecording)
{
    GfxDeviceClient& c = Create(0);
    global.vectors[77] = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    GfxDisplayList* list = RecordColorList(c);
    ASSERT_NE(list, nullptr);
    ScopedLogCapture log;
    ASSERT_TRUE(c.BeginRecording());
    // The refused second begin must leave the first recording open. The successful EndRecording
    // below depends on that.
    EXPECT_FALSE(c.BeginRecording());
    list->Call(); // refused: nothing recorded
    EXPECT_NE(log.All().find("cannot be called while another one is recorded"), std::string::npos);
    GfxDisplayList* outer = nullptr;
    ASSERT_TRUE(c.EndRecording(&outer));
    // The single colour is from the first list's own EndRecording. Had the nested call been
    // recorded, replaying the outer list would have added a second.
    EXPECT_EQ(s_ColorDevice->colors.size(), 1u);
    outer->Call();
    // The outer list is valid but empty, so calling it changes nothing on the device.
    EXPECT_EQ(s_ColorDevice->colors.size(), 1u);
    outer->Release();
    list->Release();
}

TEST_F(ThreadedDisplayListTest, WaitingOperationsAreRefusedWhileRecording)
{
    GfxDeviceClient& c = Create(kGfxCreateThreaded);
    ScopedLogCapture log;
    ASSERT_TRUE(c.BeginRecording());
    uint8_t pixels[4] = {};
    EXPECT_FALSE(c.CaptureScreenshot(0, 0, 1, 1, pixels));
    c.FinishRendering(); // would wait for a reply the worker never sends
    GfxDisplayList* list = nullptr;
    // One refused command spoils the whole recording: there is no list, even though the refusal
    // itself was already reported.
    EXPECT_FALSE(c.EndRecording(&list));
    EXPECT_EQ(list, nullptr);
    EXPECT_NE(log.All().find("CaptureScreenshot waits for the device and cannot be recorded"), std::string::npos);
}

TEST_F(ThreadedDisplayListTest, SkinsAreRefusedWhileRecordingAndTheirJobMemoryFreed)
{
    ScopedPatternSkinning skinning;
    GfxDeviceClient& c = Create(kGfxCreateThreaded);
    VBO* vbo = c.CreateVBO();
    ScopedLogCapture log;
    ASSERT_TRUE(c.BeginRecording());
    const float source[3] = {1, 2, 3};
    SkinMeshInfo info;
    info.source = source;
    info.count = 3;
    // The begin and end of the skinning batch are still paired around the refused skin, as they
    // would be outside a recording.
    c.BeginSkinning(1);
    EXPECT_FALSE(c.SkinMesh(info, vbo));
    c.EndSkinning();
    GfxDisplayList* list = nullptr;
    EXPECT_FALSE(c.EndRecording(&list));
    EXPECT_EQ(list, nullptr);
    EXPECT_NE(log.All().find("a skin cannot be recorded into a display list"), std::string::npos);
    // Lets the worker catch up before the skinning counters are read.
    c.FinishRendering();
    // The one block of job memory has been given back although the skin was refused, and no job is
    // counted as running.
    EXPECT_EQ(skinning.services.released.load(), 1);
    EXPECT_EQ(skinning.services.jobs.load(), 0);
    c.DeleteVBO(vbo);
}

TEST_F(ThreadedDisplayListTest, FogMirrorsFollowTheLastFogCommandOfTheList)
{
    GfxDeviceClient& c = Create(0);
    GfxFogParams fog{};
    fog.mode = 2;
    fog.density = 0.5f;

    ASSERT_TRUE(c.BeginRecording());
    c.EnableFog(fog);
    // Two fog commands in one list: the mirror must take the later one, so calling this list ends
    // in mode 0, not 2.
    c.DisableFog();
    GfxDisplayList* disabling = nullptr;
    ASSERT_TRUE(c.EndRecording(&disabling));

    ASSERT_TRUE(c.BeginRecording());
    // The value while recording. It is changed to 0.75 before the call, so a mirror showing 0.125
    // would mean a stale patch.
    global.floats[91] = 0.125f;
    Surfex::VectorValue color{};
    color.nameID = -1;
    // Only the density names a property, 91. The colour's name is -1 and the two distances are
    // literals, so they replay as recorded.
    c.RecordEnableFog(3, color, Literal(1.0f), Literal(9.0f), Surfex::FloatValue{0.0f, 91}, Opaque(material));
    GfxDisplayList* enabling = nullptr;
    ASSERT_TRUE(c.EndRecording(&enabling));

    ASSERT_TRUE(c.BeginRecording());
    c.DisableScissor();
    GfxDisplayList* fogless = nullptr;
    ASSERT_TRUE(c.EndRecording(&fogless));

    // Puts the mirror into mode 2 first, so that the mode 0 seen after the next call is the list's
    // doing and not the starting state.
    c.EnableFog(fog);
    disabling->Call();
    EXPECT_EQ(c.GetFogMirror().mode, 0);
    global.floats[91] = 0.75f;
    enabling->Call();
    EXPECT_EQ(c.GetFogMirror().mode, 3);
    EXPECT_EQ(c.GetFogMirror().end, 9.0f);
    EXPECT_EQ(c.GetFogMirror().density, 0.75f); // refreshed from the global sheet
    // A list without fog commands must leave the mirror as the previous list set it.
    fogless->Call();
    EXPECT_EQ(c.GetFogMirror().mode, 3);
    disabling->Release();
    enabling->Release();
    fogless->Release();
}

TEST_F(ThreadedDisplayListTest, FogExtractionStopsAtTheEndOfTheFogValues)
{
    DisplayListContext context;
    std::vector<uint8_t> bytes(100, 0);
    // The fog values take 32 bytes, here 40 to 71. The density, 28 bytes in, sits at 68 and is
    // kept. The patch at 72 is the first past the end, and the one at 39 lies just before the
    // start.
    context.fogParamsOffset = 40;
    context.patches.AddFloatPatch(5, nullptr, 40 + 28); // the density: inside
    context.patches.AddFloatPatch(6, nullptr, 40 + 32); // the next bytes: outside
    context.patches.AddVectorPatch(7, nullptr, 39);     // before: outside
    ThreadedDisplayList* list = KAVRA_NEW(ThreadedDisplayList, kMemGfxThread)(bytes.data(), 100, context, nullptr);
    EXPECT_EQ(list->GetFogOffset(), 0);
    EXPECT_EQ(list->GetFogState().data.size(), 32u);
    ASSERT_EQ(list->GetFogState().patches.GetFloatPatches().size(), 1u);
    // Offsets are rebased to the extracted block, so 68 in the recorded data becomes 28 here.
    EXPECT_EQ(list->GetFogState().patches.GetFloatPatches()[0].offset, 28u);
    EXPECT_TRUE(list->GetFogState().patches.GetVectorPatches().empty());
    // Extraction copies the fog patch and leaves the recorded table whole, since a full replay
    // still needs both float patches.
    EXPECT_EQ(list->GetRecorded().patches.GetFloatPatches().size(), 2u);
    list->Release();
}

TEST_F(ThreadedDisplayListTest, AMatrixMissingFromTheGlobalSheetOrTooShortReplaysTheIdentity)
{
    PatchTable table;
    // A 4-byte element count followed by 16 floats. The 0xEE filling makes sure that an identity
    // found later was written by ApplyPatches and was not there before.
    table.data.resize(4 + 64, 0xEE);
    const int32_t count = 16;
    std::memcpy(table.data.data(), &count, 4);
    table.patches.AddMatrixPatch(55, nullptr, 4);
    // Twelve floats are too few for a 4x4 matrix. Copying 64 bytes from them would read past the
    // end of the array.
    global.arrays[55] = std::vector<float>(12, 3.0f);
    ThreadedDisplayList::ApplyPatches(table);
    Matrix4x4f replayed;
    std::memcpy(replayed.GetPtr(), table.data.data() + 4, 64);
    Matrix4x4f identity;
    identity.SetIdentity();
    EXPECT_EQ(std::memcmp(replayed.GetPtr(), identity.GetPtr(), 64), 0);

    global.arrays[55] = std::vector<float>(16, 2.0f);
    ThreadedDisplayList::ApplyPatches(table);
    std::memcpy(replayed.GetPtr(), table.data.data() + 4, 64);
    // Element 5 is on the diagonal, where the identity has 1, so a 2 shows that the full-length
    // array has replaced it.
    EXPECT_EQ(replayed[5], 2.0f);
}

TEST_F(ThreadedDisplayListTest, ACombinedProgramMarksTheVertexAndFragmentStagesOnly)
{
    GfxDeviceClient& c = Create(0);
    struct CombinedProgram : GpuProgram
    {
        CombinedProgram() { m_ProgramType = 6; }
        void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
    } program;
    GfxShaderSet shaders;
    // Only the vertex slot is filled, yet the fragment stage is expected to be active too, because
    // one program of this type serves both.
    shaders.programs[kShaderVertex] = &program;
    c.SetShadersMainThread(shaders, nullptr);
    for (int type = 0; type < kShaderTypeCount; ++type)
        EXPECT_EQ(c.IsShaderActive(ShaderType(type)), type == kShaderVertex || type == kShaderFragment) << type;
}

TEST_F(ThreadedDisplayListTest, RecordedShaderParametersAreRefreshedFromTheGlobalSheetAtEachCall)
{
    // The same expectations hold for direct execution and for the worker thread, so both modes run
    // through one body.
    for (uint32_t flags : {0u, uint32_t(kGfxCreateThreaded)})
    {
        GfxDeviceClient& c = Create(flags);
        GpuProgramParameters params;
        params.AddVectorParam(0, 0, 4, "_ListTint", -1, nullptr);
        params.AddMatrixParam(1, 0, "_ListMatrix", 4, 4, -1, nullptr);
        params.MakeReady();
        ASSERT_EQ(params.GetValueParams().size(), 2u);
        struct VertexProgram : GpuProgram
        {
            VertexProgram() { m_ProgramType = 6; }
            void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
        } program;
        GfxShaderSet shaders;
        shaders.programs[kShaderVertex] = &program;
        shaders.params[kShaderVertex] = &params;
        ShaderPropertyNameID tint = -1;
        ShaderPropertyNameID matrix = -1;
        // The property IDs belong to the names and are not known in advance. The parameters are
        // told apart by shape: the vector has one row, the matrix four.
        for (const GpuProgramParameters::ValueParameter& p : params.GetValueParams())
            (p.rows == 1 ? tint : matrix) = p.nameID;
        global.vectors[tint] = Vector4f(1.0f, 2.0f, 3.0f, 4.0f);
        global.arrays[matrix] = std::vector<float>(16, 5.0f);

        ASSERT_TRUE(c.BeginRecording());
        c.SetShadersMainThread(shaders, Opaque(material));
        GfxDisplayList* list = nullptr;
        ASSERT_TRUE(c.EndRecording(&list));
        // Changed in place: a recorded source stays valid while its property lives.
        global.vectors[tint] = Vector4f(6.0f, 7.0f, 8.0f, 9.0f);
        // Filling in place keeps the array's storage where it is. Assigning a new vector could
        // move it and leave the recorded source pointer dangling.
        std::fill(global.arrays[matrix].begin(), global.arrays[matrix].end(), 10.0f);
        list->Call();
        c.FinishRendering();
        // One buffer from EndRecording and one from the call.
        ASSERT_EQ(s_ColorDevice->shaderBuffers.size(), 2u) << flags;
        // The layout's values in name order; find each value by its contents.
        auto contains = [](const std::vector<uint8_t>& bytes, const void* value, size_t size) {
            // Written as a sum so that a buffer shorter than the value ends the loop at once;
            // subtracting the sizes would wrap around.
            for (size_t at = 0; at + size <= bytes.size(); ++at)
                if (std::memcmp(bytes.data() + at, value, size) == 0)
                    return true;
            return false;
        };
        const Vector4f first(1.0f, 2.0f, 3.0f, 4.0f);
        const Vector4f second(6.0f, 7.0f, 8.0f, 9.0f);
        const std::vector<float> tens(16, 10.0f);
        EXPECT_TRUE(contains(s_ColorDevice->shaderBuffers[0], &first, sizeof(first))) << flags;
        EXPECT_TRUE(contains(s_ColorDevice->shaderBuffers[1], &second, sizeof(second))) << flags;
        EXPECT_TRUE(contains(s_ColorDevice->shaderBuffers[1], tens.data(), 64)) << flags;
        EXPECT_TRUE(c.IsShaderActive(kShaderVertex));
        list->Release();
        // Each pass needs its own client, and Create() overwrites the pointer. Clearing it also
        // keeps TearDown from deleting the client again.
        KAVRA_DELETE(client, kMemGfxDevice);
        client = nullptr;
        // The second pass must not find values that the first one left behind.
        global.vectors.clear();
        global.arrays.clear();
    }
}
