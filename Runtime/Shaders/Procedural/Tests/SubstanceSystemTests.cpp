// The procedural system over the real kit and its worker thread: linking and computing sample graphs checked
// by pixel, the request flow (pending, queued, done), the per-frame allowance, forgetting materials while
// the worker computes for them, the waits for a load generation, the kit's "Substance" memory and the order
// of the system's locks.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "Platform/ProceduralKit/SamplePackages.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/Memory/ScopedLabelAllocator.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Procedural/ProceduralMaterial.h"
#include "Runtime/Shaders/Procedural/ProceduralTexture.h"
#include "Runtime/Shaders/Procedural/SubstanceSystem.h"
#include "Runtime/Shaders/ShaderServices.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// The four channels in the byte order of an RGBA8 level, so At can build one from four consecutive
// bytes. The defaulted comparison is exact on every channel, alpha included.
struct UploadPixel
{
    uint8_t r, g, b, a;
    bool operator==(const UploadPixel&) const = default;
};

// Used by the test framework when an expectation on pixels fails. The channels are cast to int
// because a uint8_t would be streamed as a character.
std::ostream& operator<<(std::ostream& out, const UploadPixel& p)
{
    return out << '(' << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ')';
}

// The last content a texture received, copied out of the kit's output. An entry that was never
// uploaded to has zero sizes and no pixels.
struct Upload
{
    uint16_t width = 0, height = 0;
    Bytes pixels; // level 0, RGBA8
    // Rows follow each other without padding, four bytes a pixel: in a 4 wide image (1, 1) starts
    // at byte (1 * 4 + 1) * 4 = 20. Nothing is range checked, so the texture must have been
    // uploaded and the position must lie inside it.
    UploadPixel At(int x, int y) const
    {
        const uint8_t* p = pixels.data() + (size_t(y) * width + x) * 4;
        return UploadPixel{p[0], p[1], p[2], p[3]};
    }
};

// What the test operations see and record. Written by the main thread before the worker is woken for it,
// read by the worker under the system's locks; the gate and counters are atomic.
struct TestState
{
    // Filled by MakeMaterial before the material can be queued. PackForTest looks entries up with
    // at(), which throws for a material made in another way.
    std::map<ProceduralMaterial*, Bytes> packages;
    // Owned by the fixture, not by the materials: PackForTest adds a record even if its handle
    // could not be made, and TearDown releases them all.
    std::vector<SubstanceHandleRecord*> records;
    // References to map entries survive later insertions, so a test may hold one across
    // computations. It then sees the newest pixels, because an upload overwrites the entry in
    // place.
    std::map<ProceduralTexture*, Upload> uploads; // main thread
    int uploadCount = 0;                          // main thread
    std::vector<std::pair<ProceduralMaterial*, float>> animations;
    // Raised at the end of StartForTest, also when the kit refused the start, but not for a
    // material without a handle.
    std::atomic<int> computations{0};
    // While true, the worker is held in StartForTest before it touches the kit. A test that closes
    // it has to open it again before it waits for that computation.
    std::atomic<bool> gateClosed{false};
    // Set before the gate is looked at, so a test that closed the gate and then sees this flag
    // knows the worker is being held there.
    std::atomic<bool> insideComputation{false};
    // Makes the textures change their UID after their outputs were requested under the old one.
    std::atomic<bool> renameOutputs{false};
    // Leaves the handle with whatever budget it had before the computation, which lets a test
    // starve the kit.
    std::atomic<bool> skipBudgetActivation{false};
    // Filled once ForgetMaterial has returned. UploadForTest checks it on the same thread, so it
    // needs no lock.
    std::vector<ProceduralMaterial*> forgotten; // main thread
};
// The operations are plain function pointers with no user argument, so they reach the running
// test's state through this. It is set before the system is created and cleared after it is
// destroyed, as the worker reads it too.
TestState* g_State = nullptr;

// Materials store an input's identifier while the kit takes values by index. The search ends at
// the first index the kit refuses to describe; -1 means that the graph has no such input.
int FindInputIndex(SubstanceHandle* handle, uint32_t uid)
{
    SubstanceInputDesc desc{};
    for (unsigned index = 0; substanceHandleGetInputDesc(handle, index, &desc) == kSubstanceOk; ++index)
        if (desc.uid == uid)
            return int(index);
    return -1;
}

// Links each material alone: the package's outputs its textures name are selected; a refused package marks
// the material broken.
void PackForTest(std::vector<ProceduralMaterial*>& batch)
{
    SubstanceSystem* system = GetSubstanceSystem();
    for (ProceduralMaterial* material : batch)
    {
        // A reference into the map, so the package bytes stay in place while the linker reads
        // them.
        const Bytes& package = g_State->packages.at(material);
        SubstanceLinkerContext* context = nullptr;
        SubstanceLinkerHandle* linker = nullptr;
        substanceLinkerContextInit(&context, kSubstanceLinkerVersion, kSubstanceLinkerTarget);
        substanceLinkerHandleInit(&linker, context);
        // From here on "linked" carries the first failure forward: each later step is skipped once
        // one has failed, and the cleanup at the end still runs.
        bool linked =
            substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()) == kSubstanceOk;
        // Selection goes by the textures' current UIDs, so an output that no texture names is not
        // selected for the link.
        for (ProceduralTexture* texture : material->GetTextures())
            linked = linked && substanceLinkerHandleSelectOutputs(linker, Substance_Linker_Select_Select,
                                                                  texture->GetCurrentUID()) == kSubstanceOk;
        const void* data = nullptr;
        size_t size = 0;
        linked = linked && substanceLinkerHandleLink(linker, &data, &size) == kSubstanceOk;
        if (linked)
        {
            // Both the record and the linked data come from the kMemSubstance label, so a block
            // that is not given back shows in the byte comparison at the end of TearDown.
            void* memory = AllocateLabeled(sizeof(SubstanceHandleRecord), 32, kMemSubstance);
            auto* record = new (memory) SubstanceHandleRecord;
            // The handle is made from this copy and not from the linker's result, because the
            // linker is released at the end of this pass while the handle lives until TearDown.
            record->linkedData = AllocateLabeled(size, 32, kMemSubstance);
            std::memcpy(record->linkedData, data, size);
            record->referenceCount = 1;
            linked = substanceHandleInit(&record->handle, system->GetContext(), record->linkedData, size,
                                         nullptr) == kSubstanceOk;
            // Recorded before the outcome is looked at: if the handle could not be made, the
            // record is not given to the material, and this list is then what lets TearDown free
            // it.
            g_State->records.push_back(record);
            if (linked)
                material->SetHandleRecord(record);
        }
        // Reached for a refused push, selection, link or handle alike; the material then has no
        // handle record from this call.
        if (!linked)
            material->SetFlag(kProceduralMaterialBroken);
        // Released on the failing path as well, the linker before the context it was made from.
        substanceLinkerHandleRelease(linker);
        substanceLinkerContextRelease(context);
    }
}

// One computation as the worker runs it: budget, input values, requested outputs, start, flush.
// Without a handle it returns false before touching any test state, so such a call is not counted.
bool StartForTest(ProceduralMaterial& material, SubstanceResults&)
{
    SubstanceSystem* system = GetSubstanceSystem();
    SubstanceHandle* handle = material.GetHandle();
    if (handle == nullptr)
        return false;
    // Must come before the gate loop; set after it, a test waiting for the flag with the gate
    // closed would never see it.
    g_State->insideComputation = true;
    while (g_State->gateClosed.load())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    // Comes before the inputs and outputs are pushed, so that the kit starts with the working
    // budget and not with the idle one that ApplyMemoryBudget may have left.
    if (!g_State->skipBudgetActivation)
        system->ActivateBudget();
    {
        // The stored values are read under the inputs lock, which is held for this loop alone and
        // released before the computation starts. The kit's work therefore does not run with it
        // held.
        SubstanceLock::AutoLock inputs(SubstanceSystem::GetInputsLock());
        for (const SubstanceInput& input : material.GetInputs())
        {
            // An input the linked graph does not have is passed over instead of failing the
            // computation.
            const int index = FindInputIndex(handle, input.internalIdentifier);
            if (index >= 0)
                substanceHandlePushSetInput(handle, kSubstancePushSetValue, unsigned(index),
                                            unsigned(input.internalType), input.value.scalar, nullptr);
        }
    }
    std::vector<uint32_t> uids;
    for (ProceduralTexture* texture : material.GetTextures())
    {
        // The system finds the texture of a finished output through this map, so the entry has to
        // be there before the handle is started.
        system->GetOutputMap()[texture->GetCurrentUID()] = texture;
        uids.push_back(texture->GetCurrentUID());
        // The map and the pushed list already hold the old UID: with 101 the output arrives as 101
        // while its texture now answers to 1101, so the two no longer match.
        if (g_State->renameOutputs)
            texture->SetCurrentUID(texture->GetCurrentUID() + 1000);
    }
    substanceHandlePushOutputs(handle, kSubstancePushOutputs, uids.data(), unsigned(uids.size()), 0);
    const bool started = substanceHandleStart(handle, 0) == kSubstanceOk;
    // Flushed before the counter and the flag change, so a test that sees the new count knows the
    // kit calls of this computation have been made.
    substanceHandleFlush(handle);
    ++g_State->computations;
    g_State->insideComputation = false;
    return started;
}

// Called when the main thread integrates a finished output. The pixels are copied, so the tests
// can look at them without depending on the lifetime of the kit's buffer.
void UploadForTest(ProceduralTexture& texture, const SubstanceOutputTexture& output)
{
    // The list is empty except in the test that races forgets with the worker, where this check
    // guards every upload that follows a forget.
    for (ProceduralMaterial* material : g_State->forgotten)
        EXPECT_NE(texture.GetSubstanceMaterial(), material)
            << "an output of a forgotten material was uploaded";
    Upload& upload = g_State->uploads[&texture];
    upload.width = output.level0Width;
    upload.height = output.level0Height;
    const uint8_t* pixels = static_cast<const uint8_t*>(output.pixels);
    // Takes the first level and nothing after it: for a 4 x 4 output that is 4 * 4 * 4 = 64 bytes.
    // The first factor is widened before multiplying, so the product is not computed in int.
    upload.pixels.assign(pixels, pixels + size_t(output.level0Width) * output.level0Height * 4);
    ++g_State->uploadCount;
}

// Records the call instead of changing the material, so tests can count how often the animated
// update ran and for which material.
void AnimateForTest(ProceduralMaterial& material, float time)
{
    g_State->animations.emplace_back(&material, time);
}

// A material of the "bricks" graph with its "mortar" input and a texture per listed output.
// The objects belong to the object model (destroyed when it stops).
struct TestMaterial
{
    // The material is a reference member, so it has to be bound here and cannot be changed later.
    explicit TestMaterial(ProceduralMaterial& made) : material(made) {}
    ProceduralMaterial& material;
    // In the order of the output list given to MakeMaterial, which is the index UploadOf takes.
    std::vector<ProceduralTexture*> textures;
};

// The cast is unchecked and relies on the class ID belonging to T. The classes must be registered
// first, which SetUp does.
template <class T> T& MakeObject()
{
    return *static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

// Each test gets a fresh system with its own worker, and the operations above in place of the real
// ones. The test body plays the main thread: it queues, wakes and integrates, while the worker
// calls PackForTest and StartForTest.
class SubstanceSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        objectmodeltest::StartObjectModel();
        RegisterAllClasses();
        RegisterShaderClasses();
        RunClassRegisterCallbacks();
        InitializeManagerContext();
        DestroySubstanceSystem(); // made with the start-up's steps; these tests bring their own
        g_State = &m_State;
        // Taken between two systems, after the start-up's one is gone and before the test's own
        // exists, so neither is part of the baseline.
        m_SubstanceBytes = GetMemoryManager().GetAllocatedBytes(kMemSubstance);
        SubstanceMaterialHooks operations;
        operations.packSubstances = &PackForTest;
        operations.startComputation = &StartForTest;
        operations.uploadOutput = &UploadForTest;
        operations.updateAnimation = &AnimateForTest;
        // Installed while no system exists, so the new worker never runs with another set. A test
        // that changes the operations destroys and recreates the system around the change.
        SetSubstanceMaterialHooks(&operations);
        CreateSubstanceSystem();
        m_System = GetSubstanceSystem();
    }

    void TearDown() override
    {
        for (auto& material : m_Materials)
        {
            // Forgetting comes first: it waits for a running computation of this material, so the
            // worker is done with the handle before it is released below. For a material the test
            // has already forgotten it does nothing.
            m_System->ForgetMaterial(&material->material);
            material->material.SetHandleRecord(nullptr); // the records are the test's
        }
        // The materials release their handles before the context goes.
        for (SubstanceHandleRecord* record : m_State.records)
        {
            // Null if the kit refused to make the handle; the record and its data still have to be
            // freed.
            if (record->handle != nullptr)
            {
                EXPECT_EQ(substanceHandleRelease(record->handle), kSubstanceOk);
            }
            FreeLabeled(record->linkedData, kMemSubstance);
            FreeLabeled(record, kMemSubstance);
        }
        // The operations are removed after this, when the worker that could call them is gone.
        DestroySubstanceSystem();
        SetSubstanceMaterialHooks(nullptr);
        // Frees the wrappers only. The materials and textures they refer to go with the object
        // model on the next step.
        m_Materials.clear();
        objectmodeltest::StopObjectModel();
        // Compared after the object model has stopped, so that memory held by the materials or by
        // the system is given back by then and a remaining difference is a leak.
        EXPECT_EQ(GetMemoryManager().GetAllocatedBytes(kMemSubstance), m_SubstanceBytes);
        g_State = nullptr;
    }

    // The wrapper is held by pointer, so the returned reference stays valid while more materials
    // are made. The material belongs to the load generation current at this call, so call it after
    // raising the generation if a wait is to cover it.
    TestMaterial& MakeMaterial(std::vector<uint32_t> outputs = {101}, Bytes package = {})
    {
        auto made = std::make_unique<TestMaterial>(MakeObject<ProceduralMaterial>());
        made->material.SetLoadingBehavior(kProceduralLoadingGenerate);
        SubstanceInput mortar;
        mortar.name = "mortar";
        mortar.internalType = kSubstanceInputFloat4;
        // The identifier FindInputIndex searches for in the linked graph.
        mortar.internalIdentifier = 3;
        const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
        // The tests watch scalar[2], the blue component: it is 0.5 as stored here and becomes 1
        // once the blue value (0, 0, 1, 1) is applied.
        std::memcpy(mortar.value.scalar, grey, sizeof grey);
        made->material.GetInputs().push_back(mortar);
        for (uint32_t uid : outputs)
        {
            made->textures.push_back(&MakeObject<ProceduralTexture>());
            made->textures.back()->AttachMaterial(&made->material);
            // The output's UID fills both halves of the 64-bit value: 101 becomes
            // 0x0000006500000065.
            made->textures.back()->SetSubstanceTextureUID((uint64_t(uid) << 32) | uid);
            made->material.GetTextures().push_back(made->textures.back());
        }
        made->material.SetLoadGeneration(m_System->GetLoadGeneration());
        // Has to be in place before the material is queued, since the worker looks it up while
        // linking. An empty argument selects the sample package.
        m_State.packages[&made->material] =
            package.empty() ? prockit::samples::BricksAndGlowPackage() : package;
        m_Materials.push_back(std::move(made));
        return *m_Materials.back();
    }

    // Wakes the worker without integrating until nothing is linked, queued or being computed.
    void RunWorkerWithoutIntegrating()
    {
        for (;;)
        {
            // Finished requests are not part of the condition, so this can return with outputs
            // waiting to be integrated; tests that need them check the done count themselves. With
            // the gate closed and a request taken it would not return.
            const SubstanceSystemCounts counts = m_System->GetCounts();
            if (counts.linkQueue == 0 && counts.queue == 0 && !counts.current)
                return;
            // Repeated on every pass, because a request queued after the worker's last steps waits
            // for another wake-up.
            m_System->WakeWorker();
            Thread::Sleep(0.001);
        }
    }

    // Until the worker has finished the steps of the last wake-up: nothing queued from now on is taken
    // before the next one.
    void WaitForWorkerToSleep()
    {
        while (m_System->IsWakeOutstanding())
            Thread::Sleep(0.001);
    }

    // For a texture that got no output this adds an empty entry and returns it, so check the size
    // or the pixels before calling At.
    const Upload& UploadOf(TestMaterial& material, size_t texture = 0)
    {
        return m_State.uploads[material.textures[texture]];
    }

    static SubstanceValue Float4(float x, float y, float z, float w)
    {
        SubstanceValue value;
        value.scalar[0] = x;
        value.scalar[1] = y;
        value.scalar[2] = z;
        value.scalar[3] = w;
        return value;
    }

    // Part of the fixture, so no test sees the records or switches of another.
    TestState m_State;
    // Not owned. A test that recreates the system has to fetch it again, since the old pointer
    // then refers to a destroyed object.
    SubstanceSystem* m_System = nullptr;
    std::vector<std::unique_ptr<TestMaterial>> m_Materials;
    int64_t m_SubstanceBytes = 0;
};

constexpr UploadPixel kUploadRed{255, 0, 0, 255};
constexpr UploadPixel kUploadBlue{0, 0, 255, 255};

TEST_F(SubstanceSystemTest, TheWorkerIsNamedAndRunsAtTheLowestPriority)
{
    ASSERT_NE(m_System, nullptr);
    EXPECT_STREQ(m_System->GetThread().GetName(), "KavraSubstanceThread");
    EXPECT_TRUE(m_System->GetThread().IsRunning());
    EXPECT_EQ(m_System->GetThread().GetPriority(), kLowPriority);
    EXPECT_EQ(m_System->GetProcessorUsageMode(), 1);
    EXPECT_NE(m_System->GetContext(), nullptr);
    // Destroying and creating within one test shows that the system can be restarted, and leaves
    // TearDown a live one to destroy.
    DestroySubstanceSystem();
    EXPECT_EQ(GetSubstanceSystem(), nullptr);
    CreateSubstanceSystem();
    m_System = GetSubstanceSystem();
    EXPECT_NE(m_System, nullptr);
}

TEST_F(SubstanceSystemTest, AQueuedMaterialIsLinkedComputedAndUploadedByPixel)
{
    TestMaterial& bricks = MakeMaterial({101, 102});
    m_System->QueueMaterial(&bricks.material);
    EXPECT_TRUE(bricks.material.HasFlag(kProceduralMaterialGenerationRequested));
    EXPECT_EQ(m_System->GetCounts().linkQueue, 1u);

    float progress = -1;
    SubstanceProgress record;
    record.target = &progress;
    // No update is called in this test, yet the uploads are there afterwards: on the main thread
    // the wait integrates finished outputs itself.
    m_System->WaitForGeneration(&record);

    EXPECT_TRUE(m_System->IsIdle());
    EXPECT_NE(bricks.material.GetHandleRecord(), nullptr);
    EXPECT_FALSE(
        bricks.material.HasFlag(kProceduralMaterialLastOfLinkBatch)); // cleared after its computation
    // One material was in the link queue when the wait began, so the total is 1. A wait that finds
    // nothing to link leaves it at 0.
    EXPECT_EQ(record.total, 1.0f);
    EXPECT_EQ(progress, 1.0f);
    const Upload& diffuse = UploadOf(bricks, 0);
    ASSERT_EQ(diffuse.width, 4);
    ASSERT_EQ(diffuse.height, 4);
    // A checker of two-pixel cells, red and the mortar grey.
    const UploadPixel a = diffuse.At(0, 0), b = diffuse.At(2, 0);
    // The inequality acts as an exclusive or: exactly one of the two neighbouring cells is red.
    // Which one is left open, so the check does not depend on where the checker starts.
    EXPECT_TRUE((a == kUploadRed) != (b == kUploadRed)) << a << ' ' << b;
    // (1, 1) lies in the same two-pixel cell as (0, 0), and (2, 2) in the cell diagonal to it,
    // which has the same colour.
    EXPECT_EQ(diffuse.At(1, 1), a);
    EXPECT_EQ(diffuse.At(2, 2), a);
    const Upload& mask = UploadOf(bricks, 1);
    ASSERT_EQ(mask.width, 4);
    EXPECT_LT(mask.At(0, 0).r, mask.At(0, 3).r); // black at the bottom, white at the top
}

TEST_F(SubstanceSystemTest, AValueRecordedBeforeARebuildIsAppliedAndOneNotRebuiltIsDropped)
{
    TestMaterial& bricks = MakeMaterial();
    m_System->QueueMaterial(&bricks.material);
    m_System->WaitForGeneration(nullptr);
    const Upload& diffuse = UploadOf(bricks);
    // Finds a mortar cell from the first result: if (0, 0) is red the mortar starts at x = 2,
    // otherwise at 0. The later check for blue reads this column.
    const int mortarX = diffuse.At(0, 0) == kUploadRed ? 2 : 0;

    // Recorded, not rebuilt: the next update drops it and the stored value stays grey.
    m_System->SetPendingInputValue(&bricks.material, "mortar", Float4(0, 0, 1, 1));
    EXPECT_EQ(m_System->GetCounts().pending, 1u);
    m_System->Update(false);
    EXPECT_EQ(m_System->GetCounts().pending, 0u);
    // The dropped value never reached the material: blue is still the 0.5 it was made with.
    EXPECT_EQ(bricks.material.GetInputs()[0].value.scalar[2], 0.5f);

    // Recorded, then rebuilt: the pending request moves to the queue and the worker applies it.
    WaitForWorkerToSleep();
    m_System->SetPendingInputValue(&bricks.material, "mortar", Float4(0, 0, 1, 1));
    m_System->QueueMaterial(&bricks.material);
    // The exact counts can be asserted because the worker was seen to finish its last wake-up
    // before the request was queued. Without that wait it could have taken the request already and
    // the queue would read 0.
    const SubstanceSystemCounts counts = m_System->GetCounts();
    EXPECT_EQ(counts.pending, 0u);
    EXPECT_EQ(counts.queue, 1u);
    m_System->WaitForGeneration(nullptr);
    EXPECT_EQ(UploadOf(bricks).At(mortarX, 0), kUploadBlue);
    EXPECT_EQ(bricks.material.GetInputs()[0].value.scalar[2], 1.0f);
}

TEST_F(SubstanceSystemTest, TwoRebuildsBeforeTheWorkerRunsQueueOneRequest)
{
    TestMaterial& bricks = MakeMaterial();
    m_System->QueueMaterial(&bricks.material);
    m_System->WaitForGeneration(nullptr);
    WaitForWorkerToSleep();
    // The first generation has been computed by now, so the difference to this count belongs to
    // the requests below.
    const int computed = m_State.computations;

    m_System->QueueMaterial(&bricks.material);
    m_System->QueueMaterial(&bricks.material);
    // A value recorded while the request waits joins it.
    m_System->SetPendingInputValue(&bricks.material, "mortar", Float4(0, 0, 1, 1));
    // One request and nothing pending: the second rebuild found the first still waiting, and the
    // value was added to that request instead of starting a pending one.
    EXPECT_EQ(m_System->GetCounts().queue, 1u);
    EXPECT_EQ(m_System->GetCounts().pending, 0u);
    m_System->WaitForGeneration(nullptr);
    // One computation served both rebuilds and used the value recorded after them.
    EXPECT_EQ(m_State.computations, computed + 1);
    EXPECT_EQ(bricks.material.GetInputs()[0].value.scalar[2], 1.0f);
}

TEST_F(SubstanceSystemTest, OneUpdateIntegratesFortyOneOfAHundredFinishedRequests)
{
    for (int i = 0; i < 100; ++i)
        m_System->QueueMaterial(&MakeMaterial().material);
    m_System->WaitForGeneration(nullptr);
    ASSERT_EQ(m_State.uploadCount, 100);
    // All 100 linked in one batch: the last of them carried the batch mark until its computation.
    for (auto& made : m_Materials)
        EXPECT_FALSE(made->material.HasFlag(kProceduralMaterialLastOfLinkBatch));

    for (auto& made : m_Materials)
        m_System->QueueMaterial(&made->material);
    // Lets the finished requests pile up, so that the updates below meet all 100 at once and their
    // allowance shows.
    RunWorkerWithoutIntegrating();
    EXPECT_EQ(m_System->GetCounts().done, 100u);
    m_System->Update(false);
    EXPECT_EQ(m_State.uploadCount, 100 + 41);
    EXPECT_EQ(m_System->GetCounts().done, 59u);
    // The next two updates finish the rest: 41 of the remaining 59, then the last 18.
    m_System->Update(false);
    m_System->Update(false);
    EXPECT_EQ(m_State.uploadCount, 200);
    EXPECT_TRUE(m_System->IsIdle());
}

TEST_F(SubstanceSystemTest, TheAnimatedUpdateRunsUnlessWaitingOrDiscarding)
{
    TestMaterial& animated = MakeMaterial();
    TestMaterial& still = MakeMaterial();
    animated.material.SetFlag(kProceduralMaterialAnimated);
    m_System->RegisterAnimatedMaterial(&animated.material);
    // Registered twice on purpose; the single animation call after the next update shows that it
    // is listed once.
    m_System->RegisterAnimatedMaterial(&animated.material);
    m_System->RegisterAnimatedMaterial(&still.material); // not animated: refused

    m_System->Update(false); // idle: only the animated update
    ASSERT_EQ(m_State.animations.size(), 1u);
    EXPECT_EQ(m_State.animations[0].first, &animated.material);
    EXPECT_TRUE(m_System->IsIdle());

    // An update that discards requests skips the animated materials, so the count stays at 1.
    m_System->Update(true);
    EXPECT_EQ(m_State.animations.size(), 1u);

    // Forgetting takes it off the animated list.
    m_System->ForgetMaterial(&animated.material);
    EXPECT_TRUE(animated.material.HasFlag(kProceduralMaterialForgotten));
    m_System->Update(false);
    EXPECT_EQ(m_State.animations.size(), 1u);
}

TEST_F(SubstanceSystemTest, ADiscardingUpdateDropsQueuedRequests)
{
    TestMaterial& bricks = MakeMaterial();
    m_System->QueueMaterial(&bricks.material);
    m_System->WaitForGeneration(nullptr);
    const int uploads = m_State.uploadCount;
    // Closed before queueing, so that a request the worker takes cannot finish ahead of the
    // discard.
    m_State.gateClosed = true; // whatever the worker takes stays current
    m_System->QueueMaterial(&bricks.material);
    m_System->Update(true);
    // Has to be opened before the loop below, which waits until nothing is being computed.
    m_State.gateClosed = false;
    RunWorkerWithoutIntegrating();
    m_System->Update(false);
    const SubstanceSystemCounts counts = m_System->GetCounts();
    EXPECT_EQ(counts.queue, 0u);
    EXPECT_EQ(counts.done, 0u);
    // The worker may have taken the request before the discard; it is then computed and uploaded.
    EXPECT_LE(m_State.uploadCount, uploads + 1);
}

TEST_F(SubstanceSystemTest, WaitingForAGenerationWithNothingToLinkWritesOne)
{
    TestMaterial& bricks = MakeMaterial();
    m_System->QueueMaterial(&bricks.material);
    m_System->WaitForGeneration(nullptr);
    m_System->QueueMaterial(&bricks.material); // linked: a request, nothing in the link queue
    float progress = -1;
    SubstanceProgress record;
    record.target = &progress;
    // A scale other than 1 makes the case visible: with nothing to link the progress is written as
    // a plain 1, not as 0.5.
    record.scale = 0.5f;
    m_System->WaitForGeneration(&record);
    EXPECT_EQ(record.total, 0.0f);
    EXPECT_EQ(progress, 1.0f);

    // Materials of an earlier generation are not waited for.
    m_System->IncreaseLoadGeneration();
    // Holds the computation back, so the request is still outstanding when the generation is asked
    // about and "done" cannot come from it having finished.
    m_State.gateClosed = true;
    m_System->QueueMaterial(&bricks.material);
    m_System->Update(false);
    EXPECT_TRUE(m_System->IsGenerationDone());
    // Opened before the test ends, because TearDown forgets the material and that waits for a
    // computation in progress.
    m_State.gateClosed = false;
}

TEST_F(SubstanceSystemTest, BrokenMaterialsAreNeverQueuedOrLinked)
{
    TestMaterial& broken = MakeMaterial();
    // All three ways in are tried. None leaves a request behind, and the value is not stored in
    // the material either.
    broken.material.SetFlag(kProceduralMaterialBroken);
    m_System->QueueMaterial(&broken.material);
    m_System->QueueForLinking(&broken.material);
    m_System->SetPendingInputValue(&broken.material, "mortar", Float4(0, 0, 1, 1));
    EXPECT_TRUE(m_System->IsIdle());
    EXPECT_EQ(broken.material.GetInputs()[0].value.scalar[2], 0.5f);

    // A package the kit refuses (cut short) breaks the material at linking; its texture gets nothing.
    Bytes cut = prockit::samples::BricksAndGlowPackage();
    cut.resize(cut.size() / 2);
    TestMaterial& truncated = MakeMaterial({101}, cut);
    m_System->QueueMaterial(&truncated.material);
    m_System->WaitForGeneration(nullptr);
    // PackForTest set the flag when one of its linker steps was refused, and the wait still ends,
    // so a failed link does not hold up a load.
    EXPECT_TRUE(truncated.material.IsBroken());
    EXPECT_EQ(m_State.uploadCount, 0);
    EXPECT_TRUE(m_System->IsIdle());
}

TEST_F(SubstanceSystemTest, AnUnlinkedMaterialTakesValuesDirectly)
{
    TestMaterial& bricks = MakeMaterial();
    // The material has no handle yet, so nothing can be computing with its inputs and the value is
    // stored at once, without a pending request.
    m_System->SetPendingInputValue(&bricks.material, "mortar", Float4(0, 0, 1, 1));
    EXPECT_EQ(bricks.material.GetInputs()[0].value.scalar[2], 1.0f);
    EXPECT_TRUE(m_System->IsIdle());
    // Queued for linking twice: once in the link queue.
    m_System->QueueForLinking(&bricks.material);
    m_System->QueueForLinking(&bricks.material);
    EXPECT_EQ(m_System->GetCounts().linkQueue, 1u);
    // Not asked for a generation (bit 6 clear, behaviour 0): linked but not computed.
    m_System->WaitForGeneration(nullptr);
    // QueueForLinking does not request a generation the way QueueMaterial does, so the material
    // ends up with a handle while no computation is counted.
    EXPECT_NE(bricks.material.GetHandleRecord(), nullptr);
    EXPECT_EQ(m_State.computations, 0);
}

TEST_F(SubstanceSystemTest, AnOutputWhoseTextureMovedOnIsReportedAndNotUploaded)
{
    TestMaterial& bricks = MakeMaterial();
    m_System->QueueMaterial(&bricks.material);
    m_System->WaitForGeneration(nullptr);
    const int uploads = m_State.uploadCount;
    ScopedLogCapture log;
    // During the next computation the texture goes from UID 101 to 1101 after the output was
    // requested, so the output comes back as 101, which is 65 in hexadecimal as the message prints
    // it.
    m_State.renameOutputs = true;
    m_System->QueueMaterial(&bricks.material);
    m_System->WaitForGeneration(nullptr);
    m_State.renameOutputs = false;
    EXPECT_NE(log.All().find("Received Substance output 00000065 with no associated texture"),
              std::string::npos)
        << log.All();
    EXPECT_EQ(m_State.uploadCount, uploads);
}

TEST_F(SubstanceSystemTest, TheKitRaisesTheWorkingLevelUpToThree)
{
    TestMaterial& bricks = MakeMaterial();
    m_System->QueueMaterial(&bricks.material);
    m_System->WaitForGeneration(nullptr);
    EXPECT_EQ(bricks.material.GetWorkingBudgetLevel(), 0); // 64 MiB is plenty for 4 x 4

    // With the idle budget (1 byte) left on the handle the kit asks for more at each start: one level a
    // time, never past 3.
    m_State.skipBudgetActivation = true;
    // The fourth round repeats 3: the kit asks again and the level stays where it is.
    for (int expected : {1, 2, 3, 3})
    {
        // Puts the idle budget back on the handle before each start; with the activation skipped
        // in StartForTest, the computation then runs into it.
        m_System->ApplyMemoryBudget(&bricks.material, false, false);
        m_System->QueueMaterial(&bricks.material);
        m_System->WaitForGeneration(nullptr);
        EXPECT_EQ(bricks.material.GetWorkingBudgetLevel(), expected);
    }
    m_State.skipBudgetActivation = false;
    // One upload from the first generation and one from each of the four rounds.
    EXPECT_EQ(m_State.uploadCount, 5); // the computations went on
}

TEST_F(SubstanceSystemTest, RebuildsForgetsAndALoadingThreadRaceWithTheWorker)
{
    // The linked materials are rebuilt and forgotten by the main thread while the loaded ones go
    // through their first linking on behalf of the loading thread.
    constexpr int kLinked = 12;
    constexpr int kLoaded = 8;
    std::vector<TestMaterial*> linked, loaded;
    for (int i = 0; i < kLinked; ++i)
    {
        linked.push_back(&MakeMaterial({101, 102}));
        m_System->QueueMaterial(&linked.back()->material);
    }
    m_System->WaitForGeneration(nullptr);
    for (int i = 0; i < kLoaded; ++i)
    {
        loaded.push_back(&MakeMaterial());
        // Set by hand because the loader uses QueueForLinking, which on its own would link these
        // materials without computing them.
        loaded.back()->material.SetFlag(kProceduralMaterialGenerationRequested);
    }
    // Raised after the first twelve were made, so they stay in the earlier generation and the
    // loader's wait covers just the eight moved to the new one below.
    m_System->IncreaseLoadGeneration();
    for (TestMaterial* made : loaded)
        made->material.SetLoadGeneration(m_System->GetLoadGeneration());

    // The loading thread queues its materials for linking and waits for its generation, counting progress.
    // The main thread keeps running frames (which wake the worker and integrate) until the wait ends.
    float progress = 0;
    std::atomic<bool> loadDone{false};
    std::thread loader(
        [&]
        {
            SubstanceProgress record;
            record.target = &progress;
            for (TestMaterial* made : loaded)
                m_System->QueueForLinking(&made->material);
            m_System->WaitForGeneration(&record);
            loadDone = true;
        });
    // At least 300 frames, and more until the loader is done: its wait depends on the updates made
    // here, so leaving the loop earlier could block the join below forever.
    for (int frame = 0; frame < 300 || !loadDone; ++frame)
    {
        TestMaterial& made = *linked[frame % kLinked];
        if (!made.material.HasFlag(kProceduralMaterialForgotten))
        {
            // Blue alternates between 0 and 1 from frame to frame. In every third frame no rebuild
            // follows, so those values exercise the path where an update drops a pending value.
            m_System->SetPendingInputValue(&made.material, "mortar", Float4(0, 0, float(frame % 2), 1));
            if (frame % 3 != 0)
                m_System->QueueMaterial(&made.material);
        }
        // Fires at frames 39, 79, 119 and so on, forgetting materials 0, 1, 2 in turn: seven
        // within the first 300 frames. In a long run the index wraps round to materials already
        // forgotten, which does nothing.
        if (frame % 40 == 39)
        {
            TestMaterial& gone = *linked[(frame / 40) % kLinked];
            m_System->ForgetMaterial(&gone.material);
            // Added after the forget has returned. From then on an upload for this material is an
            // error, which UploadForTest reports.
            m_State.forgotten.push_back(&gone.material);
        }
        m_System->Update(false);
    }
    loader.join();
    // Written at each poll; a wait whose generation was done at its first check writes nothing.
    EXPECT_TRUE(progress == 1.0f || progress == 0.0f) << progress;
    for (TestMaterial* made : loaded)
        EXPECT_NE(made->material.GetHandleRecord(), nullptr);
    m_System->IncreaseLoadGeneration(); // a generation nobody belongs to
    // Drains what the frames left behind, so that the uploads checked next have all been
    // integrated.
    while (!m_System->IsIdle())
        m_System->Update(false);
    for (TestMaterial* made : loaded)
        EXPECT_FALSE(UploadOf(*made).pixels.empty());
}

// Stands for memory that has run out: every request gets null, and as it never hands out a block
// it has none to free or recognise.
class FailingSubstanceAllocator : public BaseAllocator
{
public:
    FailingSubstanceAllocator() : BaseAllocator("FAILING") {}
    void* Allocate(size_t, size_t) override { return nullptr; }
    void Deallocate(void*) override {}
    bool Contains(const void*) override { return false; }
};

TEST_F(SubstanceSystemTest, AKitAllocationThatFailsIsReportedAndTheTextureKeepsItsContent)
{
    TestMaterial& bricks = MakeMaterial();
    m_System->QueueMaterial(&bricks.material);
    m_System->WaitForGeneration(nullptr);
    // A copy and not a reference: an upload would overwrite the entry, and the comparison below
    // would then compare it with itself.
    const Upload before = UploadOf(bricks);
    ScopedLogCapture log;
    {
        FailingSubstanceAllocator failing;
        // Declared after the allocator, so it is undone before the allocator is destroyed. The
        // wait is inside the block to make the whole computation run while allocations fail.
        ScopedLabelAllocator swap(kMemSubstance, &failing);
        m_System->SetPendingInputValue(&bricks.material, "mortar", Float4(0, 0, 1, 1));
        m_System->QueueMaterial(&bricks.material);
        m_System->WaitForGeneration(nullptr);
    }
    EXPECT_NE(log.All().find("Could not allocate memory in OnMalloc (SubstanceSystem)"), std::string::npos)
        << log.All();
    // Still the single upload of the first generation; the failed computation produced none, and
    // its request was finished all the same.
    EXPECT_EQ(m_State.uploadCount, 1);
    EXPECT_EQ(UploadOf(bricks).pixels, before.pixels);
    EXPECT_TRUE(m_System->IsIdle());
}

TEST_F(SubstanceSystemTest, ForgettingAMaterialMidComputationWaitsAndUploadsNothingOfIt)
{
    TestMaterial& bricks = MakeMaterial();
    TestMaterial& other = MakeMaterial();
    m_System->QueueMaterial(&bricks.material);
    m_System->QueueMaterial(&other.material);
    m_System->WaitForGeneration(nullptr);
    const int uploads = m_State.uploadCount;

    m_State.gateClosed = true;
    // Queued ahead of the other one, as the test relies on this material being the one held at the
    // gate.
    m_System->QueueMaterial(&bricks.material);
    m_System->QueueMaterial(&other.material);
    m_System->SetPendingInputValue(&other.material, "mortar", Float4(0, 0, 1, 1));
    m_System->Update(false);
    // Forgetting before the worker has entered the computation would just drop a queued request
    // and not test the wait.
    while (!m_State.insideComputation)
        Thread::Sleep(0.001);
    std::atomic<bool> forgotten{false};
    std::thread opener(
        [&]
        {
            // Gives the forget time to return too early, which the next check would catch. The
            // gate is opened from this thread because the main one is blocked in ForgetMaterial.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            EXPECT_FALSE(forgotten.load()); // still blocked on the computation
            m_State.gateClosed = false;
        });
    m_System->ForgetMaterial(&bricks.material);
    forgotten = true;
    opener.join();
    EXPECT_TRUE(bricks.material.HasFlag(kProceduralMaterialForgotten));
    m_System->WaitForGeneration(nullptr);
    m_System->Update(false);
    // Only the other material's output arrives.
    EXPECT_EQ(m_State.uploadCount, uploads + 1);
    // The position of the mortar is derived from the result itself: column 2 if (0, 0) is red,
    // otherwise column 0.
    EXPECT_EQ(UploadOf(other).At(UploadOf(other).At(0, 0) == kUploadRed ? 2 : 0, 0), kUploadBlue);
    // Forgetting twice does nothing.
    m_System->ForgetMaterial(&bricks.material);
}

TEST_F(SubstanceSystemTest, ForgettingAnArchiveDropsTheRequestsOfItsMaterials)
{
    int archiveA = 0, archiveB = 0; // stand-ins: the system only compares archive pointers
    auto* a = reinterpret_cast<SubstanceArchive*>(&archiveA);
    auto* b = reinterpret_cast<SubstanceArchive*>(&archiveB);
    TestMaterial& first = MakeMaterial();
    TestMaterial& second = MakeMaterial();
    TestMaterial& third = MakeMaterial();
    first.material.SetArchive(a);
    second.material.SetArchive(a);
    third.material.SetArchive(b);
    for (TestMaterial* made : {&first, &second, &third})
        m_System->QueueForLinking(&made->material);
    // Drops the two link requests of archive a and leaves the one of b. The materials are not
    // marked as forgotten, so they can be queued again below.
    m_System->ForgetArchive(a);
    EXPECT_EQ(m_System->GetCounts().linkQueue, 1u);
    EXPECT_FALSE(first.material.HasFlag(kProceduralMaterialForgotten));

    m_System->WaitForGeneration(nullptr); // links the third
    // With the flag set, the two that still have to be linked are computed after their linking;
    // the third has its handle already and is queued directly.
    for (TestMaterial* made : {&first, &second, &third})
        made->material.SetFlag(kProceduralMaterialGenerationRequested);
    m_System->QueueForLinking(&first.material);
    m_System->QueueForLinking(&second.material);
    m_System->QueueMaterial(&third.material);
    RunWorkerWithoutIntegrating();
    EXPECT_EQ(m_System->GetCounts().done, 3u);
    // Requests that are finished but not integrated are dropped too: three were done, and the
    // third material's remains.
    m_System->ForgetArchive(a);
    EXPECT_EQ(m_System->GetCounts().done, 1u);
    m_System->Update(false);
    EXPECT_EQ(m_State.uploadCount, 1); // the third only
}

TEST_F(SubstanceSystemTest, WithoutOperationsQueuedMaterialsAreMarkedBroken)
{
    // The system is destroyed before the operations are taken away, so no worker is running when
    // they change. The material is made afterwards because it reads the load generation from the
    // new system.
    DestroySubstanceSystem();
    SetSubstanceMaterialHooks(nullptr);
    CreateSubstanceSystem();
    m_System = GetSubstanceSystem();
    TestMaterial& bricks = MakeMaterial();
    m_System->QueueMaterial(&bricks.material);
    m_System->WaitForGeneration(nullptr);
    // Nothing can link the material without operations. Marking it broken lets the wait end
    // instead of waiting for a handle that would never come.
    EXPECT_TRUE(bricks.material.IsBroken());
    EXPECT_TRUE(m_System->IsIdle());
}

TEST_F(SubstanceSystemTest, TheShaderServicesRunTheSystemsUpdate)
{
    TestMaterial& bricks = MakeMaterial();
    m_System->QueueMaterial(&bricks.material);
    RunWorkerWithoutIntegrating();
    // The helper does not look at the done count, so the finished request is waited for here;
    // otherwise the update could find nothing to integrate.
    while (m_System->GetCounts().done == 0)
    {
        m_System->WakeWorker();
        Thread::Sleep(0.001);
    }
    GetShaderLayerServices().UpdateProceduralMaterials();
    EXPECT_EQ(m_State.uploadCount, 1);
    EXPECT_TRUE(m_System->IsIdle());
}

// A level load through the shader services: its start raises the load generation; its end, on the loading
// thread, returns only after the main thread has integrated the outputs of that generation's materials.
TEST_F(SubstanceSystemTest, AServicesLoadEndsOnlyOnceItsMaterialsOutputsAreIntegrated)
{
    IShaderServices& shaders = GetShaderLayerServices();
    const int before = m_System->GetLoadGeneration();
    shaders.BeginProceduralLoad();
    EXPECT_EQ(m_System->GetLoadGeneration(), before + 1);
    // Made after the load began, so it takes the raised generation and the end of the load waits
    // for it.
    TestMaterial& bricks = MakeMaterial();
    m_System->QueueMaterial(&bricks.material);

    std::atomic<bool> finished{false};
    std::thread loading(
        [&]
        {
            shaders.FinishProceduralLoad();
            finished = true;
        });
    // Computed but not integrated: the load is still waiting.
    RunWorkerWithoutIntegrating();
    while (m_System->GetCounts().done == 0)
    {
        m_System->WakeWorker();
        Thread::Sleep(0.001);
    }
    // Time for the loading thread to return too early if it did not wait for the integration.
    Thread::Sleep(0.02);
    EXPECT_FALSE(finished);
    EXPECT_EQ(m_State.uploadCount, 0);
    // The main thread's frames integrate while the loading thread waits.
    while (!finished)
    {
        shaders.UpdateProceduralMaterials();
        Thread::Sleep(0.001);
    }
    loading.join();
    EXPECT_EQ(m_State.uploadCount, 1);
    EXPECT_TRUE(m_System->IsIdle());
}

// A load waiting on the loading thread for its procedural outputs needs the main thread's update: the
// main thread's idle wait ends when the wait begins and when the worker finishes an output, not at the end
// of the wait's interval.
TEST_F(SubstanceSystemTest, ALoadWaitingForItsOutputsWakesTheMainThreadsIdleWait)
{
    PersistentManager& persistent = CreatePersistentManager();
    WakeSignal& wake = persistent.GetMainThreadWake();
    // Uses up a signal that is already set, so that the long wait below can be ended only by a new
    // one.
    wake.WaitFor(0); // a latch left from the manager's start
    IShaderServices& shaders = GetShaderLayerServices();
    shaders.BeginProceduralLoad();
    TestMaterial& bricks = MakeMaterial();
    m_System->QueueMaterial(&bricks.material);

    std::atomic<bool> finished{false};
    std::thread loading(
        [&]
        {
            shaders.FinishProceduralLoad();
            finished = true;
        });
    // Woken by the wait's start (a long interval: a timeout would fail the expectation).
    EXPECT_TRUE(wake.WaitFor(30.0));
    // Then by the finished output, computed by the worker while the main thread sleeps.
    RunWorkerWithoutIntegrating();
    while (m_System->GetCounts().done == 0)
    {
        m_System->WakeWorker();
        Thread::Sleep(0.001);
    }
    // A zero timeout succeeds just if the signal is already set: the worker raised it while this
    // thread was not waiting on it.
    EXPECT_TRUE(wake.WaitFor(0));
    EXPECT_FALSE(finished);
    while (!finished)
    {
        shaders.UpdateProceduralMaterials();
        Thread::Sleep(0.001);
    }
    loading.join();
    EXPECT_EQ(m_State.uploadCount, 1);
    // After the join, so that no load is still waiting and signalling when the manager that owns
    // the signal goes.
    ReleasePersistentManager();
}

// The lock order, checked on this thread alone.
std::vector<std::pair<SubstanceLockRank, SubstanceLockRank>> g_Violations;
// The handler is a plain function pointer, hence the global list. It records and returns, so the
// lock is still taken and the case can go on to release both.
void RecordViolation(SubstanceLockRank held, SubstanceLockRank taking)
{
    g_Violations.emplace_back(held, taking);
}

TEST(SubstanceLockOrder, OnlyTheGivenNestingsPass)
{
    // Without the check no violation is ever reported, and the cases that expect one would fail.
    if (!SubstanceLockOrderIsChecked())
    {
        GTEST_SKIP() << "the order is checked in debug builds";
    }
    struct Case
    {
        SubstanceLockRank outer, inner;
        bool allowed;
    };
    // Direction matters: the queue lock may be taken inside the pending lock, but not the other
    // way round. The done lock passes with the queue lock in neither order, and a lock passes
    // inside itself.
    const Case cases[] = {
        {kSubstanceLockInputs, kSubstanceLockQueue, true},
        {kSubstanceLockInputs, kSubstanceLockPending, true},
        {kSubstanceLockInputs, kSubstanceLockLinkQueue, true},
        {kSubstanceLockAnimated, kSubstanceLockLinking, true},
        {kSubstanceLockLinking, kSubstanceLockLinkQueue, true},
        {kSubstanceLockLinking, kSubstanceLockPending, true},
        {kSubstanceLockPending, kSubstanceLockQueue, true},
        {kSubstanceLockQueue, kSubstanceLockCurrent, true},
        {kSubstanceLockQueue, kSubstanceLockQueue, true},
        {kSubstanceLockDone, kSubstanceLockDone, true},
        {kSubstanceLockQueue, kSubstanceLockInputs, false},
        {kSubstanceLockLinking, kSubstanceLockAnimated, false},
        {kSubstanceLockCurrent, kSubstanceLockQueue, false},
        {kSubstanceLockQueue, kSubstanceLockPending, false},
        {kSubstanceLockDone, kSubstanceLockQueue, false},
        {kSubstanceLockQueue, kSubstanceLockDone, false},
        {kSubstanceLockBudget, kSubstanceLockCurrent, false},
        {kSubstanceLockInputs, kSubstanceLockBudget, false},
    };
    // The handler is shared by the whole process, so the previous one is kept and put back after
    // the last case.
    const SubstanceLockOrderViolationHandler previous =
        SetSubstanceLockOrderViolationHandler(&RecordViolation);
    for (const Case& c : cases)
    {
        g_Violations.clear();
        SubstanceLock outer(c.outer), inner(c.inner);
        // For equal ranks the same lock object is taken twice, which tests re-entry by one thread
        // and not two different locks of one rank.
        SubstanceLock& second = c.outer == c.inner ? outer : inner;
        {
            SubstanceLock::AutoLock first(outer);
            SubstanceLock::AutoLock then(second);
        }
        EXPECT_EQ(g_Violations.empty(), c.allowed)
            << SubstanceLockName(c.outer) << " then " << SubstanceLockName(c.inner);
        // Reading the first entry needs one to exist; if none was recorded, the expectation above
        // has already failed.
        if (!c.allowed && !g_Violations.empty())
        {
            EXPECT_EQ(g_Violations[0].second, c.inner);
        }
    }
    SetSubstanceLockOrderViolationHandler(previous);
}
} // namespace
