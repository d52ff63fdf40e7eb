/*
 * Creates, converts, compares, casts and copies the runtime's strings, arrays and boxes on top of
 * the managed allocator. UTF-8 input runs through one decoder that hands UTF-16 units to a
 * callable, so measuring, filling and comparing a string agree on how bytes become units.
 * Utf16ToUtf8 goes the other way and serves both the length query and the bounded copy. Arrays
 * take their size from the element class and need its array class first. Negative lengths, failed
 * casts and null boxes raise managed exceptions. The state shared between calls here is the handle
 * to the empty string.
 */
#include "Platform/Vantor/VantorObjects.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorInvoke.h"

#include <atomic>
#include <cstring>

namespace vantor
{
namespace
{
// Decodes one UTF-8 sequence at text[i]; an invalid or cut sequence gives
// U+FFFD and consumes one byte.
uint32_t DecodeUtf8(const unsigned char* text, size_t length, size_t& i)
{
    const unsigned char c = text[i];
    // Tests the bound before the read, so a sequence cut off by the end of the text counts as
    // invalid and nothing past the end is read. The first byte has no such test: the caller must
    // pass i < length.
    auto cont = [&](size_t k) { return i + k < length && (text[i + k] & 0xc0) == 0x80; };
    if (c < 0x80)
    {
        i += 1;
        return c;
    }
    // Lead bytes 0xc0 and 0xc1 are left out because they could only encode values below 0x80,
    // which have a one-byte form.
    if (c >= 0xc2 && c < 0xe0 && cont(1))
    {
        const uint32_t cp = ((c & 0x1fu) << 6) | (text[i + 1] & 0x3fu);
        i += 2;
        return cp;
    }
    if (c >= 0xe0 && c < 0xf0 && cont(1) && cont(2))
    {
        const uint32_t cp = ((c & 0x0fu) << 12) | ((text[i + 1] & 0x3fu) << 6) | (text[i + 2] & 0x3fu);
        // Refuses three-byte forms of values that fit in two bytes. Surrogate values pass: ED A0
        // 80 gives 0xd800, so an unpaired surrogate written by Utf16ToUtf8 reads back unchanged.
        if (cp >= 0x800)
        {
            i += 3;
            return cp;
        }
    }
    if (c >= 0xf0 && c < 0xf5 && cont(1) && cont(2) && cont(3))
    {
        const uint32_t cp = ((c & 0x07u) << 18) | ((text[i + 1] & 0x3fu) << 12) |
                            ((text[i + 2] & 0x3fu) << 6) | (text[i + 3] & 0x3fu);
        if (cp >= 0x10000 && cp <= 0x10ffff)
        {
            i += 4;
            return cp;
        }
    }
    // Only the lead byte is skipped, so a continuation byte left behind it is replaced in its
    // turn: C0 80 becomes two U+FFFD.
    i += 1;
    return 0xfffd;
}

template <class Sink> void ForEachUnit(const char* utf8, size_t byteLength, Sink sink)
{
    const unsigned char* text = reinterpret_cast<const unsigned char*>(utf8);
    size_t i = 0;
    while (i < byteLength)
    {
        const uint32_t cp = DecodeUtf8(text, byteLength, i);
        if (cp >= 0x10000)
        {
            // Splits the value into a surrogate pair, ten bits each: U+1F600 leaves 0xf600, whose
            // halves 0x3d and 0x200 give D83D DE00.
            sink(static_cast<char16_t>(0xd800 + ((cp - 0x10000) >> 10)));
            sink(static_cast<char16_t>(0xdc00 + ((cp - 0x10000) & 0x3ff)));
        }
        else
        {
            sink(static_cast<char16_t>(cp));
        }
    }
}
} // namespace

ManagedString* StringAllocate(int32_t length)
{
    if (length < 0)
        RaiseArgumentOutOfRangeException("Length cannot be less than zero.");
    // 20 bytes precede the units, and one extra unit stays zero behind them: a length of 3 takes
    // 20 + 2 * 4 = 28 bytes.
    const size_t size = 20 + 2 * (static_cast<size_t>(length) + 1);
    ManagedString* s = static_cast<ManagedString*>(AllocateSized(ClassOf<ManagedString>(), size, true));
    s->length = length;
    return s;
}

ManagedString* StringEmpty()
{
    // Holds a strong handle, so the shared string stays alive between calls. Zero means that none
    // has been published yet.
    static std::atomic<uint64_t> handle{0};
    if (uint64_t h = handle.load(std::memory_order_acquire))
        return static_cast<ManagedString*>(HandleGetTarget(h));
    ManagedString* empty = StringAllocate(0);
    uint64_t created = HandleNew(empty, kHandleStrong);
    uint64_t expected = 0;
    // Threads may race to publish. The loser finds the winner's handle in `expected`, frees its
    // own and returns the winner's string. If no handle could be made, the new string is returned
    // unshared and the next call tries again.
    if (created != 0 && !handle.compare_exchange_strong(expected, created, std::memory_order_acq_rel))
    {
        HandleFree(created);
        return static_cast<ManagedString*>(HandleGetTarget(expected));
    }
    return empty;
}

ManagedString* StringNewUtf16(const char16_t* units, int32_t length)
{
    ManagedString* s = StringAllocate(length);
    if (length > 0)
        std::memcpy(s->Chars(), units, sizeof(char16_t) * static_cast<size_t>(length));
    return s;
}

ManagedString* StringNewWithLength(const char* utf8, size_t byteLength)
{
    if (utf8 == nullptr)
        byteLength = 0;
    size_t units = 0;
    // The first pass only counts units, so the string can be allocated at its exact size; the
    // second must decode the same bytes to fill it.
    ForEachUnit(utf8, byteLength, [&](char16_t) { ++units; });
    if (units > 0x3fffffff)
        RaiseArgumentOutOfRangeException("The string is too long.");
    ManagedString* s = StringAllocate(static_cast<int32_t>(units));
    char16_t* out = s->Chars();
    ForEachUnit(utf8, byteLength, [&](char16_t u) { *out++ = u; });
    return s;
}

ManagedString* StringNew(const char* utf8)
{
    return StringNewWithLength(utf8, utf8 ? std::strlen(utf8) : 0);
}

size_t Utf16ToUtf8(const char16_t* units, int32_t length, char* out, size_t capacity)
{
    size_t n = 0;
    auto put = [&](unsigned char b)
    {
        // Bytes beyond the capacity are counted but not stored, which lets StringUtf8Length
        // measure with a null buffer and capacity 0.
        if (n < capacity)
            out[n] = static_cast<char>(b);
        ++n;
    };
    for (int32_t i = 0; i < length; ++i)
    {
        uint32_t cp = units[i];
        if (cp >= 0xd800 && cp < 0xdc00 && i + 1 < length && units[i + 1] >= 0xdc00 && units[i + 1] < 0xe000)
        {
            cp = 0x10000 + ((cp - 0xd800) << 10) + (units[i + 1] - 0xdc00u);
            ++i;
        }
        if (cp < 0x80)
            put(static_cast<unsigned char>(cp));
        else if (cp < 0x800)
        {
            put(static_cast<unsigned char>(0xc0 | (cp >> 6)));
            put(static_cast<unsigned char>(0x80 | (cp & 0x3f)));
        }
        else if (cp < 0x10000)
        {
            put(static_cast<unsigned char>(0xe0 | (cp >> 12)));
            put(static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3f)));
            put(static_cast<unsigned char>(0x80 | (cp & 0x3f)));
        }
        else
        {
            put(static_cast<unsigned char>(0xf0 | (cp >> 18)));
            put(static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3f)));
            put(static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3f)));
            put(static_cast<unsigned char>(0x80 | (cp & 0x3f)));
        }
    }
    return n;
}

size_t StringUtf8Length(const ManagedString* s)
{
    return s ? Utf16ToUtf8(s->Chars(), s->length, nullptr, 0) : 0;
}

const char* StringToUtf8(const ManagedString* s, char* buffer, size_t capacity)
{
    if (capacity == 0)
        return buffer;
    size_t n = s ? Utf16ToUtf8(s->Chars(), s->length, buffer, capacity - 1) : 0;
    if (n > capacity - 1)
    {
        n = capacity - 1;
        // Do not leave half a character at the cut.
        size_t start = n;
        // Steps back over continuation bytes to the last lead byte and drops that character if its
        // bytes are incomplete. With capacity 3, E2 82 AC is cut to E2 82; the lead needs 3 bytes
        // but has 2, so n becomes 0.
        while (start > 0 && (static_cast<unsigned char>(buffer[start - 1]) & 0xc0) == 0x80)
            --start;
        if (start > 0)
        {
            const unsigned char lead = static_cast<unsigned char>(buffer[start - 1]);
            const size_t need = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
            if (n - (start - 1) < need)
                n = start - 1;
        }
    }
    buffer[n] = 0;
    return buffer;
}

bool StringEquals(const ManagedString* a, const ManagedString* b)
{
    if (a == b)
        return true;
    if (!a || !b || a->length != b->length)
        return false;
    return std::memcmp(a->Chars(), b->Chars(), sizeof(char16_t) * static_cast<size_t>(a->length)) == 0;
}

bool StringEqualsUtf8(const ManagedString* a, const char* utf8)
{
    if (!a || !utf8)
        return !a && !utf8;
    const size_t length = std::strlen(utf8);
    int32_t index = 0;
    bool equal = true;
    ForEachUnit(utf8, length,
                [&](char16_t u)
                {
                    // Decoding goes on after a mismatch, so the index test must come first to keep
                    // the read inside the string. Index counts the units of the whole text, which
                    // exposes a length difference at the end.
                    if (index >= a->length || a->Chars()[index] != u)
                        equal = false;
                    ++index;
                });
    return equal && index == a->length;
}

int32_t StringHash(const ManagedString* s)
{
    if (!s)
        return 0;
    // 31-multiplier hash over the units, computed unsigned so it wraps.
    uint32_t h = 0;
    for (int32_t i = 0; i < s->length; ++i)
        h = h * 31u + s->Chars()[i];
    return static_cast<int32_t>(h);
}

int32_t ArrayClassGetElementSize(const Class* arrayClass)
{
    return arrayClass && arrayClass->elementClass ? arrayClass->elementClass->valueSize : 0;
}

namespace
{
ManagedArray* ArrayOfClass(Class* elementClass, Class* arrayClass, int32_t length)
{
    const int32_t elementSize = elementClass->valueSize > 0 ? elementClass->valueSize : 8;
    const size_t size = sizeof(ManagedArray) + static_cast<size_t>(length) * static_cast<size_t>(elementSize);
    // The allocator is told that the block is pointer-free only when the array class carries
    // neither reference flag.
    const bool pointerFree = (arrayClass->runtimeFlags & (kClassHasReferences | kClassOpaqueReferences)) == 0;
    ManagedArray* array = TryAllocateArray(arrayClass, size, pointerFree, static_cast<uint64_t>(length));
    if (array == nullptr)
        RaiseByClass(ClassOf<OutOfMemoryException>(), "Out of memory making an array of %d elements.",
                     length);
    return array;
}

// The first array of an element class makes its array class (kept out of line, so the common path needs
// no frame of its own).
[[gnu::noinline]] ManagedArray* ArrayNewMakingClass(Class* elementClass, int32_t length)
{
    return ArrayOfClass(elementClass, GetArrayClass(elementClass), length);
}
} // namespace

ManagedArray* ArrayNew(Class* elementClass, int32_t length)
{
    // Must precede the size computation, where a negative length would turn into a huge unsigned
    // one.
    if (length < 0)
        RaiseArgumentOutOfRangeException("Arithmetic operation resulted in an overflow.");
    Class* arrayClass = elementClass->arrayClass.load(std::memory_order_acquire);
    if (arrayClass == nullptr)
        return ArrayNewMakingClass(elementClass, length);
    return ArrayOfClass(elementClass, arrayClass, length);
}

Object* BoxValue(Class* valueClass, const void* value)
{
    // For a reference class, `value` points at a reference, and that same object is returned
    // without a new box.
    if (!ClassIsValueType(valueClass))
        return *static_cast<Object* const*>(value);
    EnsureClassInitialized(valueClass);
    Object* box = AllocateObject(valueClass);
    const int32_t size = valueClass->valueSize;
    if (size > 0)
        std::memcpy(BoxData(box), value, static_cast<size_t>(size));
    return box;
}

void* Unbox(Object* box, const Class* valueClass)
{
    if (!box)
        RaiseNullReference();
    const Class* k = box->klass;
    // An enum and its underlying class match in both directions, but two different enums over the
    // same underlying class do not.
    const bool same = k == valueClass || ((k->runtimeFlags & kClassEnum) && k->elementClass == valueClass) ||
                      ((valueClass->runtimeFlags & kClassEnum) && valueClass->elementClass == k);
    if (!same)
        RaiseInvalidCastException(k, valueClass);
    // Points into the box itself, so a write through it changes the boxed value.
    return BoxData(box);
}

Object* IsInst(Object* object, const Class* klass)
{
    return object && ClassIsSubclassOf(object->klass, klass) ? object : nullptr;
}

Object* CastClass(Object* object, const Class* klass)
{
    if (!object || ClassIsSubclassOf(object->klass, klass))
        return object;
    RaiseInvalidCastException(object->klass, klass);
}

Object* ObjectNewOrThrow(Class* klass)
{
    EnsureClassInitialized(klass);
    return AllocateObject(klass);
}

Object* ObjectClone(Object* object)
{
    if (!object)
        RaiseNullReference();
    Class* k = object->klass;
    size_t size = k->instanceSize;
    if (k == ClassOf<ManagedString>())
        size = 20 + 2 * (static_cast<size_t>(static_cast<ManagedString*>(object)->length) + 1);
    else if (ClassIsArray(k))
        size = sizeof(ManagedArray) + static_cast<size_t>(static_cast<ManagedArray*>(object)->Length()) *
                                          static_cast<size_t>(k->elementClass->valueSize);
    const bool pointerFree = (k->runtimeFlags & (kClassHasReferences | kClassOpaqueReferences)) == 0;
    Object* copy = ClassIsArray(k) || k == ClassOf<ManagedString>() ? AllocateSized(k, size, pointerFree)
                                                                    : AllocateObject(k);
    // The copy starts behind the header, so the new object keeps the one its allocation gave it.
    // References are copied as they are, and both objects then share their targets.
    std::memcpy(reinterpret_cast<char*>(copy) + sizeof(ManagedObjectHeader),
                reinterpret_cast<char*>(object) + sizeof(ManagedObjectHeader),
                size - sizeof(ManagedObjectHeader));
    return copy;
}

} // namespace vantor
