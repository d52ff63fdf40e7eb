#pragma once

// KavraEngine.DrivenRectTracker: the record UI components keep of the rect transform values they drive.
// Nothing here keeps such a record: both operations leave everything as it is.

#include "Managed/KavraEngine/Objects/Object.h"
#include "Managed/KavraEngine/UI/RectTransform.h"

namespace kavraengine
{
struct DrivenRectTracker
{
    VANTOR_DECLARE_CLASS(DrivenRectTracker);
    uint8_t unused;

    // driver: the component that drives; drivenProperties: a bit mask of the driven values.
    void Add(Object* driver, RectTransform* rectTransform, int32_t drivenProperties);
    void Clear();
};
} // namespace kavraengine
