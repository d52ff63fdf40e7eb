// The engine's touch layer per frame with 1, 5 and 10 fingers, each moved 4 times between frame steps:
// the four touch callbacks, the frame step and the mouse emulation (goal: under 2 us per frame at 10
// fingers; the tables are fixed, so nothing is allocated per touch or per frame). Peer in the same
// program: the same bookkeeping (find or insert per touch, accumulate, copy the frame, average the
// positions) in an std::unordered_map keyed by the touch's address. Also: scripts' loop over every touch
// with GetTouchByIndex, each call walking the frame table from the start, beside a plain copy loop.

#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CLibraryAllocator.h"
#include "Platform/Host/TouchSource.h"
#include "Platform/Host/View.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Player/Input/InputEventQueue.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"
#include "Runtime/iOS/TouchInput.h"

namespace
{
constexpr int kMovesPerFrame = 4;

InputManager* StartEngineInput()
{
    static InputManager* s_Input = nullptr;
    if (s_Input != nullptr)
        return s_Input;
    SetMainThreadID();
    InitializeCommonStringTable();
    InitializeEventManager();
    InitializeObjectRegistry();
    RegisterFrameServiceClasses();
    RegisterTimeAndInputClasses();
    RunClassRegisterCallbacks();
    RunClassInitializeCallbacks();
    InitializeManagerContext();
    s_Input = static_cast<InputManager*>(
        Object::CreateByClassID(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kInputManager, s_Input);
    if (GetInputEventQueue() == nullptr)
        CreateInputEventQueue();
    InitScreenManager();
    SetScreenStateSize(750, 1334, 1);
    SetRenderingSize(750, 1334);
    return s_Input;
}

struct Fingers
{
    explicit Fingers(int count) : view(CGRect{0.0, 0.0, 375.0, 667.0})
    {
        for (int i = 0; i < count; ++i)
        {
            auto touch = std::make_unique<HostTouch>();
            touch->view = &view;
            touch->location = touch->previousLocation = HostPoint{10.0 + 30.0 * i, 300.0};
            touch->tapCount = 1;
            pointers.push_back(touch.get());
            touches.push_back(std::move(touch));
        }
    }

    // Every finger one point further right.
    void Move(int phase)
    {
        time += 1.0 / 240.0;
        for (HostTouch* touch : pointers)
        {
            touch->previousLocation = touch->location;
            touch->location.x += 1.0;
            touch->timestamp = time;
            touch->phase = phase;
        }
    }

    View view;
    std::vector<std::unique_ptr<HostTouch>> touches;
    std::vector<HostTouch*> pointers;
    double time = 1.0;
};

void BM_EngineTouchFrame(benchmark::State& state)
{
    StartEngineInput();
    InitTouchInput();
    Fingers fingers(int(state.range(0)));
    fingers.Move(0);
    ProcessTouchEvent(fingers.pointers, fingers.pointers);
    StepTouchFrame();
    for (auto _ : state)
    {
        for (int move = 0; move < kMovesPerFrame; ++move)
        {
            fingers.Move(1);
            ProcessTouchEvent(fingers.pointers, fingers.pointers);
        }
        StepTouchFrame();
        // The GUI pass drains the queue every frame.
        GetInputEventQueue()->Clear();
    }
    benchmark::DoNotOptimize(GetTouchCount());
    ResetTouchTable();
}
BENCHMARK(BM_EngineTouchFrame)->Arg(1)->Arg(5)->Arg(10);

// The peer: the same bookkeeping keyed by address in a hash map.
struct MapTouch
{
    TouchSlot slot;
};

void BM_UnorderedMapTouchFrame(benchmark::State& state)
{
    Fingers fingers(int(state.range(0)));
    // The peer's table and frame live on the C library's heap, as in a program of its own.
    std::unordered_map<const void*, MapTouch, std::hash<const void*>, std::equal_to<const void*>,
                       CLibraryAllocator<std::pair<const void* const, MapTouch>>>
        live;
    std::vector<TouchRecord, CLibraryAllocator<TouchRecord>> frame;
    float sink = 0.0f;
    const float scaleX = 750.0f / 375.0f;
    const float scaleY = 1334.0f / 667.0f;
    for (auto _ : state)
    {
        for (int move = 0; move < kMovesPerFrame; ++move)
        {
            fingers.Move(1);
            for (const HostTouch* touch : fingers.pointers)
            {
                TouchSlot& slot = live[touch].slot;
                float x = float(touch->location.x) * scaleX;
                float y = 1334.0f - float(touch->location.y) * scaleY;
                slot.deltaPosition[0] += x - float(touch->previousLocation.x) * scaleX;
                slot.deltaPosition[1] += y - (1334.0f - float(touch->previousLocation.y) * scaleY);
                slot.position[0] = x;
                slot.position[1] = y;
                slot.deltaTime += float(touch->timestamp - slot.lastTimestamp);
                slot.lastTimestamp = touch->timestamp;
                slot.phase = touch->phase;
                slot.tapCount = touch->tapCount;
            }
        }
        frame.clear();
        float mean[2] = {0.0f, 0.0f};
        for (auto& [identity, entry] : live)
        {
            TouchRecord record;
            std::memcpy(&record, &entry.slot, sizeof(record));
            frame.push_back(record);
            mean[0] += record.position[0];
            mean[1] += record.position[1];
            entry.slot.deltaPosition[0] = entry.slot.deltaPosition[1] = 0.0f;
        }
        sink += mean[0] / float(frame.size()) + mean[1];
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_UnorderedMapTouchFrame)->Arg(1)->Arg(5)->Arg(10);

void BM_GetTouchByIndexLoop(benchmark::State& state)
{
    StartEngineInput();
    InitTouchInput();
    Fingers fingers(int(state.range(0)));
    fingers.Move(0);
    ProcessTouchEvent(fingers.pointers, fingers.pointers);
    StepTouchFrame();
    float sink = 0.0f;
    for (auto _ : state)
    {
        unsigned count = GetTouchCount();
        for (unsigned i = 0; i < count; ++i)
        {
            TouchRecord touch;
            if (GetTouchByIndex(i, touch))
                sink += touch.position[0];
        }
    }
    benchmark::DoNotOptimize(sink);
    ResetTouchTable();
}
BENCHMARK(BM_GetTouchByIndexLoop)->Arg(1)->Arg(10)->Arg(128);

void BM_PlainTouchCopyLoop(benchmark::State& state)
{
    std::vector<TouchRecord, CLibraryAllocator<TouchRecord>> frame(size_t(state.range(0)));
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i].position[0] = float(i);
    float sink = 0.0f;
    for (auto _ : state)
    {
        for (const TouchRecord& record : frame)
        {
            TouchRecord touch = record;
            benchmark::DoNotOptimize(touch);
            sink += touch.position[0];
        }
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_PlainTouchCopyLoop)->Arg(1)->Arg(10)->Arg(128);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_EngineTouchFrame", "BM_UnorderedMapTouchFrame"},
                                 {"BM_GetTouchByIndexLoop", "BM_PlainTouchCopyLoop"})
