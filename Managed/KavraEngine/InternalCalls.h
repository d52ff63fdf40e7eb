#pragma once

// The internal calls of the managed engine API: one cached slot per line of InternalCalls.def, shared by
// every member that reaches the call. Members call through ICall<...>: after the first call that is one
// load, one test and one indirect call (to the callback's thunk in the canonical call form, which takes
// the values of the slot's declared type).

#include <cstddef>
#include <cstdint>

#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Application/RenderBuffer.h"
#include "Managed/KavraEngine/Application/TouchScreenKeyboard_InternalConstructorHelperArguments.h"
#include "Managed/KavraEngine/GUI/Internal_DrawArguments.h"
#include "Managed/KavraEngine/Math/Bounds.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Keyframe.h"
#include "Managed/KavraEngine/Math/Matrix4x4.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Math/Ray.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Math/Vector4.h"
#include "Managed/KavraEngine/Physics/RaycastHit.h"
#include "Managed/KavraEngine/Physics/RaycastHit2D.h"
#include "Managed/KavraEngine/Text/CharacterInfo.h"
#include "Platform/Vantor/VantorInternalCalls.h"
#include "Platform/Vantor/VantorTypes.h"

namespace kavraengine::icall
{
#define KAVRA_ICALL(ID, TYPE, NAME, OWNER)                                                                   \
    using ID##_Fn = TYPE;                                                                                    \
    extern vantor::InternalCallSlot ID;                                                                      \
    inline vantor::InternalCall<ID##_Fn> Get_##ID()                                                          \
    {                                                                                                        \
        return vantor::GetInternalCall<ID##_Fn>(ID, NAME);                                                   \
    }
#include "Managed/KavraEngine/InternalCalls.def"
#undef KAVRA_ICALL

// A bool crosses as 32 bits: passed as 0 or 1, read from the lowest bit.
inline int32_t BoolArg(bool value)
{
    return value ? 1 : 0;
}
inline bool BoolResult(uint32_t value)
{
    return (value & 1u) != 0;
}

struct SlotRow
{
    const char* slot;
    const char* name;  // full name with parameter list
    const char* owner; // "main", or the subsystem whose bindings register it
    const char* abi;
    vantor::InternalCallSlot* cache;
};
// Every line of InternalCalls.def in order.
const SlotRow* GetSlotTable(size_t& count);
} // namespace kavraengine::icall
