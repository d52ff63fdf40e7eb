#pragma once
// Internal calls: native functions registered under their managed names
// ("KavraEngine.Transform::INTERNAL_get_position") and resolved by the
// wrappers of converted code, which cache the function in one slot per call.

#include "Platform/Vantor/VantorTypes.h"

#include <atomic>

namespace vantor
{
// Adds or replaces the entry for exactly this name (byte-wise ordered map).
void RegisterInternalCall(const char* name, const void* function);
// The entry for the whole name; else, when the name has "(", the entry for
// the name cut just before it; else null.
const void* ResolveInternalCall(const char* name);
uint32_t GetInternalCallCount();
// Name of the entry at `index` in byte-wise order (for listings and tests).
const char* GetInternalCallName(uint32_t index);

// The cached function of one call site, null until first resolved.
struct InternalCallSlot
{
    std::atomic<const void*> function{nullptr};
};

[[noreturn]] void RaiseMissingInternalCall(const char* name);

// First use resolves the name and caches the function; a name that resolves
// to nothing raises System.MissingMethodException instead of calling null.
template <class Fn> inline Fn GetInternalCall(InternalCallSlot& slot, const char* name)
{
    const void* function = slot.function.load(std::memory_order_relaxed);
    if (function == nullptr)
    {
        function = ResolveInternalCall(name);
        if (function == nullptr)
            RaiseMissingInternalCall(name);
        slot.function.store(function, std::memory_order_relaxed);
    }
    return reinterpret_cast<Fn>(const_cast<void*>(function));
}

// Engine-object comparison with null for converted code: true for null and
// for a wrapper whose engine object is gone. Asks the engine through the
// internal call "KavraEngine.Object::CompareBaseObjectsInternal(KavraEngine.Object,KavraEngine.Object)".
bool EngineObjectIsNull(Object* object);
bool EngineObjectsEqual(Object* a, Object* b);

} // namespace vantor
