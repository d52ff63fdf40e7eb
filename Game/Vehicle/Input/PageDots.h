#pragma once

// Two menu elements on the UI kit: PageDots, a centred row of dot sprites under a swipe carousel with the
// current page's dot marked, and ClassBadge, a list element that shows a car class as a coloured swatch and
// its name.

#include <cstdint>

#include "Game/Data/GameModes.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct PageDots : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(PageDots);
    float spacing;
    int32_t current;
    int32_t count;

    void Construct();
    // Adds a row of n dots (earlier dots stay; `current` is kept).
    void Build(int32_t n);
    void Previous();
    void Next();
    // No range test: an index outside the dots marks none.
    void SetCurrent(int32_t index);
    void Refresh();
};

struct ClassBadge : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ClassBadge);
    vantor::Ref<uikit::UIWidget> swatch;
    vantor::Ref<uikit::UILabel> label;
    vantor::Ref<CarClass> carClass;

    CarClass* GetCarClass() { return carClass.Get(); }
    // A null class raises the null-reference exception.
    void SetCarClass(CarClass* value);
};
} // namespace game
