/*
 * Walks the managed object graph from static fields or given roots and reports the reachable
 * objects of a filter class in batches. LivenessBegin creates the state and stops the world, the
 * two walk functions can then be called repeatedly on that state, and LivenessEnd must close it to
 * deliver the last partial batch and restart the world. The walks share one visited set, so an
 * object is reported once however many roots lead to it. ReleaseStaticReferences uses the same
 * enumeration of static fields but clears them.
 */
#include "Platform/Vantor/VantorLiveness.h"

#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorInternal.h"

#include "Runtime/Foundation/Containers/DynamicArray.h"

#include <new>

namespace vantor
{
// State of one walk, from LivenessBegin to LivenessEnd. It lives in runtime memory, outside the
// collected heap it examines.
struct LivenessState
{
    Class* filter = nullptr;
    // At least 1; a batch is handed over as soon as it holds this many objects.
    int batchSize = 1;
    LivenessReportCallback report = nullptr;
    void* userData = nullptr;
    LivenessWorldCallback startWorld = nullptr;
    DynamicArray<Object*> batch{kMemManagedRuntime};
    DynamicArray<const void*> stack{kMemManagedRuntime}; // objects still to scan
    // Open-addressing set of visited objects and raw blocks.
    const void** visited = nullptr;
    // Zero or a power of two, because slots are chosen with the mask capacity - 1.
    size_t capacity = 0;
    size_t count = 0;
};

namespace
{
size_t HashAddress(const void* p)
{
    // Dropping the low four bits gives a block's address and its +1 key from ScanOpaqueBlock the
    // same first slot; Visit tells them apart by comparing the full value.
    uint64_t v = reinterpret_cast<uintptr_t>(p) >> 4;
    v *= 0x9e3779b97f4a7c15ull;
    // The mask keeps only low bits, so higher bits of the product are folded into them.
    return static_cast<size_t>(v ^ (v >> 29));
}

// True when newly added.
bool Visit(LivenessState& s, const void* p)
{
    // Keeps the table at most half full, so every probe loop meets an empty slot and ends. With
    // 4096 slots, 2048 entries fit; the next call computes 2049 * 2 = 4098 and doubles the table
    // to 8192. The first call allocates it.
    if ((s.count + 1) * 2 > s.capacity)
    {
        const size_t newCapacity = s.capacity ? s.capacity * 2 : 4096;
        // The zero fill matters: a null slot means empty.
        const void** table = static_cast<const void**>(detail::RuntimeAlloc(sizeof(void*) * newCapacity));
        for (size_t i = 0; i < s.capacity; ++i)
        {
            if (const void* q = s.visited[i])
            {
                // Positions depend on the mask, so each entry is placed anew. The old entries are
                // distinct, so no equality check is needed.
                size_t h = HashAddress(q) & (newCapacity - 1);
                while (table[h])
                    h = (h + 1) & (newCapacity - 1);
                table[h] = q;
            }
        }
        detail::RuntimeFree(s.visited);
        s.visited = table;
        s.capacity = newCapacity;
    }
    size_t h = HashAddress(p) & (s.capacity - 1);
    while (s.visited[h])
    {
        if (s.visited[h] == p)
            return false;
        h = (h + 1) & (s.capacity - 1);
    }
    s.visited[h] = p;
    ++s.count;
    return true;
}

void Flush(LivenessState& s)
{
    if (s.batch.size() && s.report)
        s.report(s.batch.data(), static_cast<int>(s.batch.size()), s.userData);
    s.batch.clear();
}

void Push(LivenessState& s, Object* object)
{
    // Objects are marked when pushed, not when scanned, so cycles end and no object is on the
    // stack twice.
    if (!object || !Visit(s, object))
        return;
    if (s.filter && ClassIsSubclassOf(object->klass, s.filter))
    {
        s.batch.push_back(object);
        if (static_cast<int>(s.batch.size()) >= s.batchSize)
            Flush(s);
    }
    // Objects that do not match the filter are scanned too, since they may lead to ones that do.
    // With a null filter nothing is reported.
    s.stack.push_back(object);
}

// A word that is the start of a collected block headed by a known class record.
void PushIfObject(LivenessState& s, void* word)
{
    if (!word)
        return;
    // GC_base gives the start of the collected block holding an address, or null outside the heap,
    // so interior pointers and plain numbers are refused here.
    void* base = GC_base(word);
    if (base != word)
        return;
    Object* candidate = static_cast<Object*>(base);
    // The size is checked first so that the class word read next lies inside the block.
    if (GC_size(base) >= sizeof(ManagedObjectHeader) && IsClassRecord(candidate->klass))
        Push(s, candidate);
}

// Searches a collected block without a class record word by word. Objects found go on the stack
// for Drain; further raw blocks are scanned at once by recursion, which the visited set keeps from
// looping.
void ScanOpaqueBlock(LivenessState& s, const void* block)
{
    void* base = GC_base(const_cast<void*>(block));
    if (!base || !Visit(s, static_cast<char*>(base) + 1)) // +1: distinct key for the raw block
        return;
    const size_t words = GC_size(base) / sizeof(void*);
    void* const* p = static_cast<void* const*>(base);
    for (size_t i = 0; i < words; ++i)
    {
        PushIfObject(s, p[i]);
        // Only a pointer to the very start of a block is followed from here.
        if (p[i] && GC_base(p[i]) == p[i] && !IsClassRecord(*static_cast<void**>(p[i])))
            ScanOpaqueBlock(s, p[i]);
    }
}

void ScanValue(LivenessState& s, const Class* valueClass, const char* data)
{
    // Reference offsets count from the start of a boxed object, but this data has no 16-byte
    // header: a reference at offset 24 is read at data + 8.
    for (uint32_t i = 0; i < valueClass->referenceCount; ++i)
        Push(s, *reinterpret_cast<Object* const*>(data + valueClass->referenceOffsets[i] - 16));
}

// Scans until the stack is empty. Using an explicit stack keeps long chains of objects from
// deepening the native call stack.
void Drain(LivenessState& s)
{
    while (s.stack.size())
    {
        Object* object = static_cast<Object*>(const_cast<void*>(s.stack.back()));
        s.stack.pop_back();
        const Class* k = object->klass;
        const char* base = reinterpret_cast<const char*>(object);
        if (k->runtimeFlags & kClassArray)
        {
            // Arrays are scanned by their elements alone: references directly, structs through
            // ScanValue at steps of valueSize. Elements that hold no references are skipped
            // altogether.
            const ManagedArray* a = static_cast<const ManagedArray*>(object);
            const Class* element = k->elementClass;
            const uint32_t n = a->Length();
            if (!ClassIsValueType(element))
            {
                for (uint32_t i = 0; i < n; ++i)
                    Push(s, reinterpret_cast<Object* const*>(a->Data())[i]);
            }
            else if (element->referenceCount)
            {
                for (uint32_t i = 0; i < n; ++i)
                    ScanValue(s, element, a->Data() + static_cast<size_t>(i) * element->valueSize);
            }
            continue;
        }
        for (uint32_t i = 0; i < k->referenceCount; ++i)
            Push(s, *reinterpret_cast<Object* const*>(base + k->referenceOffsets[i]));
        if (k->runtimeFlags & kClassOpaqueReferences)
        {
            // Pointers the record cannot describe: every word past the header.
            void* const* words = reinterpret_cast<void* const*>(base);
            // Starts at 2 to pass the two header words: a 40-byte instance has five words, of
            // which 2 to 4 are tested. References already pushed above are refused by Visit.
            for (size_t i = 2; i < k->instanceSize / sizeof(void*); ++i)
            {
                if (!words[i])
                    continue;
                void* wordBase = GC_base(words[i]);
                // The start of a known object is pushed as such. Any other address inside the
                // collected heap, interior pointers included, has its whole block scanned raw, and
                // words outside the heap are ignored.
                if (wordBase == words[i] && IsClassRecord(*static_cast<void**>(wordBase)))
                    PushIfObject(s, words[i]);
                else if (wordBase)
                    ScanOpaqueBlock(s, words[i]);
            }
        }
    }
}
} // namespace

LivenessState* LivenessBegin(Class* filter, int maxCount, LivenessReportCallback report, void* userData,
                             LivenessWorldCallback stopWorld, LivenessWorldCallback startWorld)
{
    LivenessState* s = new (detail::RuntimeAlloc(sizeof(LivenessState))) LivenessState();
    s->filter = filter;
    s->batchSize = maxCount > 0 ? maxCount : 1;
    s->report = report;
    s->userData = userData;
    s->startWorld = startWorld;
    // Stopped last, once the state is allocated and filled in.
    if (stopWorld)
        stopWorld();
    return s;
}

namespace
{
// Each class-wide field of every loaded class that holds a value of its own (not a by-reference one), under
// the class registry's lock.
template <class Visit> void ForEachStaticField(Visit&& visit)
{
    for (uint32_t img = 0; img < GetImageCount(); ++img)
    {
        const Image* image = GetImage(img);
        const uint32_t classCount = ImageGetClassCount(image);
        for (uint32_t c = 0; c < classCount; ++c)
        {
            const Class* k = ImageGetClass(image, c);
            for (uint32_t f = 0; f < k->fieldCount; ++f)
            {
                const Field& field = k->fields[f];
                // Fields without storage have no address to read, and a by-reference field holds
                // an address rather than an object.
                if ((field.flags & kFieldStatic) && field.staticAddress && !field.type->byRef)
                    visit(field);
            }
        }
    }
}
} // namespace

void LivenessFromStatics(LivenessState* s)
{
    if (!s)
        return;
    LockClassRegistry();
    ForEachStaticField(
        [s](const Field& field)
        {
            // A static struct is stored without an object header, which is the layout ScanValue
            // expects.
            const Class* type = field.type->klass;
            if (!ClassIsValueType(type))
                Push(*s, *static_cast<Object* const*>(field.staticAddress));
            else if (type->referenceCount)
                ScanValue(*s, type, static_cast<const char*>(field.staticAddress));
        });
    // Finishes the scan before the lock is released, so the stack is empty again for the next
    // walk.
    Drain(*s);
    UnlockClassRegistry();
}

void ReleaseStaticReferences()
{
    LockClassRegistry();
    ForEachStaticField(
        [](const Field& field)
        {
            // References held inside static structs are left as they are.
            if (!ClassIsValueType(field.type->klass))
                *static_cast<Object**>(field.staticAddress) = nullptr;
        });
    UnlockClassRegistry();
}

void LivenessFromRoot(LivenessState* s, Object* root)
{
    if (!s || !root)
        return;
    LockClassRegistry();
    // A root that an earlier walk on this state already reached adds nothing.
    Push(*s, root);
    Drain(*s);
    UnlockClassRegistry();
}

void LivenessEnd(LivenessState* s)
{
    if (!s)
        return;
    // The last batch is usually not full, so it is delivered here, while the world is still
    // stopped.
    Flush(*s);
    // Copied out because the state is freed before the world is restarted.
    LivenessWorldCallback startWorld = s->startWorld;
    detail::RuntimeFree(s->visited);
    // The state was built by placement new, so its destructor is run by hand before the memory is
    // returned.
    s->~LivenessState();
    detail::RuntimeFree(s);
    if (startWorld)
        startWorld();
}

} // namespace vantor
