// One frame of a 20-label drum: the layout and fade of LabelDrum (each label placed on the circle, turned,
// its reported angle read back and its alpha set), beside a plain loop of the same trigonometry that writes
// the 20 label transforms' local position and rotation through the same managed calls, in the same
// program. Goal: within 2x and no managed bytes per frame. Run with --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true for medians.

#include <benchmark/benchmark.h>

#include <gc/gc.h>

#include <cmath>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/GameBenchmarkEngine.h"
#include "Benchmarks/ScriptingEngineStart.h"
#include "Game/GameImage.h"
#include "Game/Vehicle/Input/LabelDrums.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace
{
namespace ke = kavraengine;
constexpr int kLabels = 20;

void StartRig()
{
    gamebench::StartGameRuntime();
}

vantor::Object* AddBehaviour(GameObject& object, vantor::Class* klass)
{
    return gamebench::AddScriptBehaviour(object, klass)->GetInstance();
}

// A drum object with 20 kit labels as children, listed in the drum's labels (as its start leaves them).
struct DrumRig
{
    GameObject* holder = nullptr;
    vantor::Ref<game::LabelDrum> drum;

    DrumRig()
    {
        holder = CreateGameObjectWithComponents("Drum", "Transform", nullptr);
        drum = static_cast<game::LabelDrum*>(AddBehaviour(*holder, vantor::ClassOf<game::LabelDrum>()));
        for (int i = 0; i < kLabels; ++i)
        {
            GameObject* child = CreateGameObjectWithComponents("Label", "Transform", nullptr);
            child->GetTransform().SetParent(&holder->GetTransform());
            auto* label =
                static_cast<uikit::UILabel*>(AddBehaviour(*child, vantor::ClassOf<uikit::UILabel>()));
            drum->labels->Add(label);
        }
    }
    ~DrumRig() { DestroyGameObjectHierarchy(*holder); }
};

void BM_LabelDrumLayout(benchmark::State& state)
{
    StartRig();
    DrumRig rig;
    float angle = 0.0f;
    rig.drum->SetAngle(angle);
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        angle += 0.37f;
        rig.drum->SetAngle(angle);
    }
    state.counters["managed_bytes_per_frame"] =
        double(GC_get_total_bytes() - before) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_LabelDrumLayout);

// The peer: the same circle and the same transform writes, nothing read back and no fade.
void BM_PlainTransformLoop(benchmark::State& state)
{
    StartRig();
    DrumRig rig;
    std::vector<vantor::Ref<ke::Transform>> transforms;
    for (int i = 0; i < kLabels; ++i)
        transforms.emplace_back(rig.drum->labels->At(i)->GetTransform());
    const float radius = 120.0f;
    float angle = 0.0f;
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        angle += 0.37f;
        for (int i = 0; i < kLabels; ++i)
        {
            const float c = angle + static_cast<float>(i) * 360.0f / static_cast<float>(kLabels);
            const ke::Vector3 position{-std::cos((c + 90.0f) * 3.1415927f / 180.0f) * radius, 0.0f,
                                       std::sin((c - 90.0f) * 3.1415927f / 180.0f) * radius};
            transforms[size_t(i)]->set_localPosition(position);
            transforms[size_t(i)]->set_localEulerAngles(ke::Vector3{0.0f, c, 0.0f});
        }
        benchmark::ClobberMemory();
    }
    state.counters["managed_bytes_per_frame"] =
        double(GC_get_total_bytes() - before) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_PlainTransformLoop);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_LabelDrumLayout", "BM_PlainTransformLoop", "<= 2"})
