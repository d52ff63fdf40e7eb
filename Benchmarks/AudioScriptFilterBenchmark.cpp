// One script filter block (1024 frames, stereo) through the custom filter's read callback, whose
// behaviour's "OnAudioFilterRead" does nothing, beside the plain copy of the same floats into a managed
// array and back. Both run on a thread of their own, as the mixer's callbacks do, so the filter's side
// pays the thread's attach and detach around every block. Goal: the filter within 2x.
//
// The work runs in batches of 64 blocks on that thread; each batch's time is measured there. The same
// block on the main thread (no attach) shows the managed call apart from the attach and detach.

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/ScriptStandInClasses.h"
#include "Benchmarks/ScriptingEngineStart.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace
{
using benchstandin::BehaviourClass;
using benchstandin::ComponentClass;
using benchstandin::EngineObject;
using benchstandin::ScriptBehaviourClass;
struct PassThrough : ScriptBehaviourClass
{
    VANTOR_DECLARE_CLASS(PassThrough);
};

// Leaves the samples as they came, which is why the block must come out equal to its input. The
// noinline attribute and DoNotOptimize keep the call and its argument real although the body has
// no effect.
[[gnu::noinline]] void OnAudioFilterRead(void*, vantor::ArrayOf<float>* data, int32_t, const vantor::Method*)
{
    benchmark::DoNotOptimize(data);
}
} // namespace

// Scene finds the class by this namespace and name, so the strings here and in its
// ScriptingClassFromName call have to match.
VANTOR_CLASS_BEGIN(PassThrough, "Bench", "PassThrough", ScriptBehaviourClass, vantor::kTypePublic)
VANTOR_METHOD("OnAudioFilterRead", &OnAudioFilterRead)
VANTOR_CLASS_END()

namespace
{
constexpr unsigned kFrames = 1024;
constexpr int kChannels = 2;
// One job runs this many blocks, which spreads the cost of entering the job and reading the clock.
// Times are therefore per batch of 64, while SetItemsProcessed multiplies by it so that the item
// rate counts single blocks.
constexpr int kBatch = 64;

const vantor::DescribeFn kBenchImage[] = {
    &EngineObject::VantorDescribe, &ComponentClass::VantorDescribe, &BehaviourClass::VantorDescribe,
    &ScriptBehaviourClass::VantorDescribe, &PassThrough::VantorDescribe};

// A thread that runs one job at a time for the caller and times it.
class Worker
{
public:
    Worker() : m_Thread([this] { Loop(); }) {}
    // The flag is set under the mutex, so the worker cannot miss it between testing its condition
    // and going to sleep. The join then keeps the mutex and condition variables alive until Loop
    // has returned.
    ~Worker()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
        }
        m_Wake.notify_all();
        m_Thread.join();
    }
    // Seconds the job took on the worker.
    double Run(const std::function<void()>& job)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // Only the address is stored. That is enough because Run does not return before the job is
        // done, but it also means one caller at a time: a second one would overwrite the pending
        // job.
        m_Job = &job;
        // Must be cleared before the wait; left true from the last job, it would make Run return
        // at once with the old time.
        m_Done = false;
        m_Wake.notify_all();
        // Waiting gives up the mutex, which lets the worker wake and take the job.
        m_Finished.wait(lock, [this] { return m_Done; });
        return m_Seconds;
    }

private:
    // Holds the mutex at all times except while a job runs, so the job pointer, the flags and the
    // seconds are only touched under it.
    void Loop()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            m_Wake.wait(lock, [this] { return m_Quit || m_Job != nullptr; });
            if (m_Quit)
                return;
            const std::function<void()>* job = m_Job;
            // Taken off before the job runs, or the next wait would find it still set and run it
            // again.
            m_Job = nullptr;
            lock.unlock();
            const auto start = std::chrono::steady_clock::now();
            (*job)();
            // Read before the lock is taken back, so waiting for the mutex does not count as job
            // time.
            const auto end = std::chrono::steady_clock::now();
            lock.lock();
            m_Seconds = std::chrono::duration<double>(end - start).count();
            m_Done = true;
            m_Finished.notify_all();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Finished;
    const std::function<void()>* m_Job = nullptr;
    bool m_Done = false;
    bool m_Quit = false;
    double m_Seconds = 0.0;
    // Declared last on purpose: members are initialised in order of declaration, and Loop uses the
    // mutex, the condition variables and the flags as soon as the thread starts.
    std::thread m_Thread;
};

struct Scene
{
    AudioManager* manager = nullptr;
    AudioKit::DSP* dsp = nullptr;
    std::vector<float> in = std::vector<float>(kFrames * kChannels, 0.25f);
    // Starts at zero, unlike in, so that a 0.25 found here shows that a block was written.
    std::vector<float> out = std::vector<float>(kFrames * kChannels, 0.0f);
    ScriptingArrayPtr array = nullptr;
    Worker worker;

    Scene()
    {
        vantor::RegisterImage("AudioFilterBench.dll", kBenchImage);
        AudioKit::HostAudioChoice choice;
        choice.output = AudioKit::HostOutput::kCaptureVirtual;
        AudioKit::SetHostAudioBackend(choice);
        // The callback registers the audio module alone, after a reset, and then the classes of
        // the registered modules.
        StartScriptingEngine(
            []
            {
                ResetEngineModules();
                RegisterAudioModule();
                RegisterAllModuleClasses();
            });
        ScriptingImagePtr image = ScriptingFindAssemblyImage("AudioFilterBench");
        ScriptingImagePtr corlib = ScriptingFindAssemblyImage("mscorlib");
        // The record is filled by hand with the classes this scene uses. The float array class is
        // derived from System.Single with rank 1.
        ScriptManagerRecord& record = GetScriptManagerRecord();
        record.images = {image};
        record.commonClasses.engineObject = ScriptingClassFromName(image, "KavraEngine", "Object");
        record.commonClasses.scriptBehaviour =
            ScriptingClassFromName(image, "KavraEngine", "ScriptBehaviour");
        record.commonClasses.floatSingle = ScriptingClassFromName(corlib, "System", "Single");
        record.commonClasses.floatSingleArray =
            ScriptingClassGetArrayClass(record.commonClasses.floatSingle, 1);
        record.commonClasses.int_32 = ScriptingClassFromName(corlib, "System", "Int32");
        manager = static_cast<AudioManager*>(CreateManagerFromCode(ClassID::AudioManager));
        SetManagerPtrInContext(ManagerContext::kAudioManager, manager);
        manager->OnAfterLoad(0);

        GameObject* gameObject = CreateGameObjectWithComponents("Filter", nullptr);
        auto* behaviour = static_cast<ScriptBehaviour*>(
            Object::CreateByClassID(ClassID::ScriptBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->SetScriptByClass(ScriptingClassFromName(image, "Bench", "PassThrough"));
        gameObject->AttachComponent(*behaviour);
        behaviour->SetAudioFilterBypass(false);
        dsp = static_cast<AudioKit::DSP*>(behaviour->GetAudioFilterDSP());
        // Sized like one block, 1024 * 2 = 2048 floats of 4 bytes, so the plain copy moves exactly
        // as many bytes as the filter is given.
        array = ScriptingArrayNew(record.commonClasses.floatSingle, 4, int(kFrames) * kChannels);
    }
};

Scene& GetScene()
{
    static Scene s_Scene;
    return s_Scene;
}

void BM_ScriptFilterBlock(benchmark::State& state)
{
    Scene& scene = GetScene();
    // Without a filter there would be nothing to time, so the run ends with an error instead of a
    // meaningless figure.
    if (scene.dsp == nullptr || AudioCustomFilter::FromDSP(scene.dsp) == nullptr)
    {
        state.SkipWithError("the behaviour got no script filter");
        return;
    }
    const std::function<void()> batch = [&]
    {
        for (int i = 0; i < kBatch; ++i)
            AudioCustomFilter::ReadCallback(scene.dsp, scene.in.data(), scene.out.data(), kFrames, kChannels);
    };
    for (auto _ : state)
        state.SetIterationTime(scene.worker.Run(batch));
    if (scene.out[0] != 0.25f)
        state.SkipWithError("the filter did not write the block back");
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// The same block on the main thread, which needs no attach: what the managed call alone adds.
void BM_ScriptFilterBlockOnTheMainThread(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i)
            AudioCustomFilter::ReadCallback(scene.dsp, scene.in.data(), scene.out.data(), kFrames, kChannels);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_PlainManagedArrayCopy(benchmark::State& state)
{
    Scene& scene = GetScene();
    const size_t bytes = scene.in.size() * sizeof(float);
    const std::function<void()> batch = [&]
    {
        for (int i = 0; i < kBatch; ++i)
        {
            std::memcpy(ScriptingArrayElementAddress(scene.array, 0, 4), scene.in.data(), bytes);
            // Makes the compiler treat the array as read and changed, so it cannot skip the first
            // copy and go straight from in to out. Each direction moves 2048 * 4 = 8192 bytes.
            benchmark::ClobberMemory();
            std::memcpy(scene.out.data(), ScriptingArrayElementAddress(scene.array, 0, 4), bytes);
        }
    };
    for (auto _ : state)
        state.SetIterationTime(scene.worker.Run(batch));
    state.SetItemsProcessed(state.iterations() * kBatch);
}
} // namespace

// Manual time is required for the values given to SetIterationTime to count. Without it the
// library would use the main thread's own clock, which in the worker's benchmarks mostly covers
// waiting. Registering the three twice in turn gives each a second run at a later moment.
BENCHMARK(BM_ScriptFilterBlock)->UseManualTime();
BENCHMARK(BM_PlainManagedArrayCopy)->UseManualTime();
BENCHMARK(BM_ScriptFilterBlockOnTheMainThread)->UseManualTime();
BENCHMARK(BM_ScriptFilterBlock)->UseManualTime();
BENCHMARK(BM_PlainManagedArrayCopy)->UseManualTime();
BENCHMARK(BM_ScriptFilterBlockOnTheMainThread)->UseManualTime();

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_ScriptFilterBlock", "BM_PlainManagedArrayCopy", "<= 2"},
                                 {"BM_ScriptFilterBlockOnTheMainThread", "BM_PlainManagedArrayCopy"});
