/*
 * Keeps one process-wide table from managed call names to native functions, sorted by name so that
 * registration and lookup share one binary search. Converted code reaches it through
 * GetInternalCall, which caches what ResolveInternalCall finds in the call site's slot, so a warm
 * call no longer takes the table's mutex. The comparison helpers at the end go through such a slot
 * themselves.
 */
#include "Platform/Vantor/VantorInternalCalls.h"

#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorInternal.h"

#include "Runtime/Foundation/Containers/DynamicArray.h"

#include <cstring>
#include <mutex>

namespace vantor
{
namespace
{
struct Entry
{
    // The table's own copy from RuntimeStrdup, which lives as long as the process;
    // GetInternalCallName can therefore return it after the lock is released.
    const char* name;
    size_t length;
    const void* function;
};

struct Table
{
    std::mutex mutex;
    DynamicArray<Entry> entries{kMemManagedRuntime}; // sorted byte-wise by name
};

std::atomic<uint64_t> s_LookupCount{0};

Table& GetTable()
{
    // Built once in runtime memory and never destroyed, so calls made during static destruction
    // still find a valid table.
    static Table* table = new (detail::RuntimeAlloc(sizeof(Table))) Table();
    return *table;
}

// The lengths are explicit so that a key can be the front part of a longer text. When the common
// bytes match, the shorter name sorts first: "A::F" comes before "A::F(".
int Compare(const char* a, size_t aLength, const char* b, size_t bLength)
{
    const int c = std::memcmp(a, b, aLength < bLength ? aLength : bLength);
    if (c != 0)
        return c;
    return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

// Index of the first entry not below the key.
size_t LowerBound(const Table& t, const char* name, size_t length)
{
    size_t lo = 0;
    size_t hi = t.entries.size();
    while (lo < hi)
    {
        const size_t mid = (lo + hi) / 2;
        if (Compare(t.entries[mid].name, t.entries[mid].length, name, length) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

const void* Find(const Table& t, const char* name, size_t length)
{
    const size_t i = LowerBound(t, name, length);
    if (i < t.entries.size() && Compare(t.entries[i].name, t.entries[i].length, name, length) == 0)
        return t.entries[i].function;
    return nullptr;
}
} // namespace

void RegisterInternalCall(const char* name, const void* function)
{
    if (!name)
        return;
    Table& t = GetTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    const size_t length = std::strlen(name);
    const size_t i = LowerBound(t, name, length);
    if (i < t.entries.size() && Compare(t.entries[i].name, t.entries[i].length, name, length) == 0)
    {
        // Slots that already cached the old function keep calling it; only later lookups get the
        // new one.
        t.entries[i].function = function;
        return;
    }
    // Opens a gap by shifting the tail from its end: adding b to a, c gives i = 1, so c moves to
    // index 2 and b takes index 1.
    t.entries.push_back({});
    for (size_t k = t.entries.size() - 1; k > i; --k)
        t.entries[k] = t.entries[k - 1];
    t.entries[i] = {detail::RuntimeStrdup(name), length, function};
}

const void* ResolveInternalCall(const char* name)
{
    s_LookupCount.fetch_add(1, std::memory_order_relaxed);
    if (!name)
        return nullptr;
    Table& t = GetTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (const void* f = Find(t, name, std::strlen(name)))
        return f;
    // The whole name was tried first, so an entry registered with its parameter list wins over the
    // bare name.
    const char* paren = std::strchr(name, '(');
    if (!paren)
        return nullptr;
    return Find(t, name, static_cast<size_t>(paren - name));
}

uint64_t GetInternalCallLookupCount()
{
    return s_LookupCount.load(std::memory_order_relaxed);
}

uint32_t GetInternalCallCount()
{
    Table& t = GetTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    return static_cast<uint32_t>(t.entries.size());
}

const char* GetInternalCallName(uint32_t index)
{
    Table& t = GetTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    return index < t.entries.size() ? t.entries[index].name : nullptr;
}

void RaiseMissingInternalCall(const char* name)
{
    RaiseMissingMethodException(name);
}

namespace
{
InternalCallSlot g_CompareBaseObjects;
constexpr const char* kCompareBaseObjectsName =
    "KavraEngine.Object::CompareBaseObjectsInternal(KavraEngine.Object,KavraEngine.Object)";
} // namespace

bool EngineObjectsEqual(Object* a, Object* b)
{
    using Fn = uint32_t (*)(Object*, Object*);
    // A returned bool is read from its lowest bit.
    return (GetInternalCall<Fn>(g_CompareBaseObjects, kCompareBaseObjectsName)(a, b) & 1u) != 0;
}

bool EngineObjectIsNull(Object* object)
{
    // A plain null is answered without calling the engine.
    if (!object)
        return true;
    return EngineObjectsEqual(object, nullptr);
}

} // namespace vantor
