#pragma once

// The frame-rate label: a measuring coroutine that, every `interval` seconds of game time, shows the
// frames per real second since its last reading (rounded half to even) followed by the suffix.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct FpsDisplay : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(FpsDisplay);

    float interval; // [s]
    vantor::Ref<uikit::UILabel> label;
    int32_t fps;

    void Construct();
    void Start();
    int32_t GetFps() { return fps; }
    void SetFps(int32_t value) { fps = value; }
};

// The measuring loop as an enumerator the engine steps: each step waits `interval` seconds; Reset raises
// System.NotSupportedException.
struct FpsMeasureIterator : vantor::Object
{
    VANTOR_DECLARE_CLASS(FpsMeasureIterator);

    vantor::Ref<FpsDisplay> owner;
    vantor::Ref<vantor::Object> current;
    int32_t state; // 0 before the first reading
    int32_t startFrame;
    float startTime;

    static FpsMeasureIterator* New(FpsDisplay* owner);
    bool MoveNext();
    vantor::Object* GetCurrent() { return current.Get(); }
    void Reset();
};
} // namespace game
