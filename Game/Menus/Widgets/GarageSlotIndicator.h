#pragma once

// The main screen's row of garage slot dots: one dot per slot of the garage capacity at start, a dot
// filled for each owned car and the dot of the car on show pulsing through its colour tween. The counts
// may be set before the row starts; the row is built with the counts stored then.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct GarageSlotDot : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(GarageSlotDot);
    vantor::Ref<uikit::UIWidget> filledMark;
    vantor::Ref<uikit::TweenColor> pulseTween;
    bool isFilled;
    bool isCurrent;

    void SetFilled(bool flag);
    // Current: the pulse enabled from white and played forward; otherwise reset, white and disabled.
    void SetCurrent(bool flag);
    bool IsFilled() const { return isFilled; }
    bool IsCurrent() const { return isCurrent; }
};

struct GarageSlotIndicator : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(GarageSlotIndicator);
    using DotList = vantor::List<vantor::Ref<GarageSlotDot>>;
    vantor::Ref<uikit::UIGrid> dotGrid;
    vantor::Ref<DotList> dots;
    int32_t filledCount;
    int32_t currentIndex;

    void Construct();
    // A missing dot prefab (or one without a dot) builds no further dots and writes one error line.
    void Start();
    void SetFilledCount(int32_t count);
    void SetCurrent(int32_t index);
    void Refresh();
};
} // namespace game
