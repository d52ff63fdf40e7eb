/*
 * Describes the tracker to the runtime as a value type with one private field; the table lists no
 * methods.
 */
#include "Managed/KavraEngine/UI/DrivenRectTracker.h"

namespace kavraengine
{
void DrivenRectTracker::Add(Object*, RectTransform*, int32_t) {}

void DrivenRectTracker::Clear() {}

VANTOR_CLASS_BEGIN(DrivenRectTracker, "KavraEngine", "DrivenRectTracker", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(unused, vantor::kFieldPrivate)
VANTOR_CLASS_END()
} // namespace kavraengine
