/*
 * Growable list and hash map templates that native code and managed callers use alike. The static
 * methods take the object as an explicit self and form the managed surface, published by the
 * registration blocks below each class; they check arguments, change the fields and raise the
 * version. Both containers start without arrays and allocate on the first insertion. The
 * dictionary keeps entries in parallel arrays tied together by one entry index, and its lookups
 * and changes depend on the hash and equality helpers in detail.
 */
#pragma once
// Generic collections of the core library: List`1 and Dictionary`2. Each
// instantiation is a class of its own, built on first use from the
// description blocks below; the engine reads a list's fields directly (items
// array second declared field, 32-bit count after it, version after that).

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorException.h"

#include <cstring>
#include <type_traits>

namespace vantor
{
// The generic type definitions ("List`1", "Dictionary`2").
struct ListDefinition : Object
{
    VANTOR_DECLARE_CLASS(ListDefinition);
};
struct DictionaryDefinition : Object
{
    VANTOR_DECLARE_CLASS(DictionaryDefinition);
};

namespace detail
{
template <class T> inline int32_t ElementHash(const T& value)
{
    // References go to the object's own hash, and enums and integers of up to 32 bits are their
    // own hash. A 64-bit enum keeps only its low 32 bits here, which can cause collisions but no
    // wrong match, since ElementEquals still compares the full value.
    if constexpr (TypeTraits<T>::kKind == TypeKind::Reference)
        return ObjectGetHashCode(reinterpret_cast<Object*>(RawPtr(value)));
    else if constexpr (std::is_enum_v<T>)
        return static_cast<int32_t>(static_cast<std::underlying_type_t<T>>(value));
    else if constexpr (std::is_integral_v<T> && sizeof(T) <= 4)
        return static_cast<int32_t>(value);
    else
    {
        // Other values hash their bytes (64-bit numbers, floats, value structs).
        return HashBytes(&value, sizeof(T));
    }
}

template <class T> inline bool ElementEquals(const T& a, const T& b)
{
    // NaN is made equal to NaN, unlike the plain operator, so IndexOf can find a NaN stored in a
    // list. Value structs are compared as raw bytes, without calling a comparison of their own.
    if constexpr (TypeTraits<T>::kKind == TypeKind::Reference)
        return ObjectEquals(reinterpret_cast<Object*>(RawPtr(a)), reinterpret_cast<Object*>(RawPtr(b)));
    else if constexpr (std::is_floating_point_v<T>)
        return a == b || (a != a && b != b);
    else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
        return a == b;
    else
        return std::memcmp(&a, &b, sizeof(T)) == 0;
}
// StringComparer.OrdinalIgnoreCase: UTF-16 units compared after folding A-Z to a-z (invariant ASCII
// folding: the same answer under every locale); the hash folds the same way.
inline char16_t FoldOrdinalIgnoreCase(char16_t unit)
{
    // Example: 'K' is 0x4B, and adding 0x20 gives 0x6B, 'k'. Units outside A-Z come back
    // unchanged, accented letters included.
    return unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
}
inline int32_t StringHashIgnoreCase(const ManagedString* s)
{
    // Unsigned arithmetic lets long strings wrap around, where signed overflow would be undefined.
    // "Ab" and "ab" both give 97 * 31 + 98 = 3105. The string must not be null; HashOf checks that
    // before it calls here.
    uint32_t h = 0;
    for (int32_t i = 0; i < s->length; ++i)
        h = h * 31u + FoldOrdinalIgnoreCase(s->Chars()[i]);
    return static_cast<int32_t>(h);
}
// Two nulls are equal and a null differs from a string. Folding replaces one unit with one unit,
// so strings of different lengths can be rejected before their text is read.
inline bool StringEqualsIgnoreCase(const ManagedString* a, const ManagedString* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr || a->length != b->length)
        return false;
    for (int32_t i = 0; i < a->length; ++i)
        if (FoldOrdinalIgnoreCase(a->Chars()[i]) != FoldOrdinalIgnoreCase(b->Chars()[i]))
            return false;
    return true;
}
} // namespace detail

template <class T> struct List : Object
{
    VANTOR_DECLARE_GENERIC_CLASS(List, ListDefinition);
    static inline int32_t DefaultCapacity = 4;
    // Null until the first Add. Slots from _size up to the array's length are spare capacity and
    // hold no elements.
    Ref<ArrayOf<T>> _items;
    int32_t _size;
    // Raised by each method that changes the list, replacing an element included, so a reader can
    // notice a change between two steps.
    int32_t _version;

    static List* New() { return vantor::New<List>(); }

    // Nothing to set up: a null array with size zero is already a valid empty list. This relies on
    // the object being created with zeroed fields.
    static void ctor(List*, const Method*) {}
    static int32_t get_Count(List* self, const Method*) { return Ref<List>(self)->_size; }
    static T get_Item(List* self, int32_t index, const Method*)
    {
        Ref<List> list(self);
        // The unsigned comparison covers both ends at once: -1 becomes 4294967295 and fails like
        // an index that is too large. It also guards the next access, because an empty list may
        // have no array.
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(list->_size))
            RaiseArgumentOutOfRangeException(
                "Index was out of range. Must be non-negative and less than the size of the collection.");
        return list->_items->Elements()[index];
    }
    static void set_Item(List* self, int32_t index, T value, const Method*)
    {
        Ref<List> list(self);
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(list->_size))
            RaiseArgumentOutOfRangeException(
                "Index was out of range. Must be non-negative and less than the size of the collection.");
        list->_items->Elements()[index] = value;
        ++list->_version;
    }
    static void Add(List* self, T value, const Method*)
    {
        Ref<List> list(self);
        const int32_t capacity = list->_items ? list->_items->Count() : 0;
        if (list->_size == capacity)
        {
            // The capacity goes 0, 4, 8, 16 and so on, so a long run of Add calls copies each
            // element only a few times on average.
            ArrayOf<T>* grown = ArrayOf<T>::New(capacity == 0 ? DefaultCapacity : capacity * 2);
            // A first allocation has nothing to copy and _items is still null, so the test on the
            // size must come before the old array is read.
            if (list->_size)
                std::memcpy(grown->Elements(), list->_items->Elements(),
                            sizeof(T) * static_cast<size_t>(list->_size));
            list->_items = grown;
        }
        list->_items->Elements()[list->_size++] = value;
        ++list->_version;
    }
    static void RemoveAt(List* self, int32_t index, const Method*)
    {
        Ref<List> list(self);
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(list->_size))
            RaiseArgumentOutOfRangeException(
                "Index was out of range. Must be non-negative and less than the size of the collection.");
        T* items = list->_items->Elements();
        // Moves the later elements down one place, which keeps their order; the cost grows with
        // the distance from the end.
        for (int32_t i = index; i + 1 < list->_size; ++i)
            items[i] = items[i + 1];
        --list->_size;
        // The last element now exists twice, or was itself the removed one. Zeroing the slot past
        // the new end keeps a stale reference from holding its object alive.
        std::memset(static_cast<void*>(items + list->_size), 0, sizeof(T));
        ++list->_version;
    }
    static int32_t IndexOf(List* self, T value, const Method*)
    {
        Ref<List> list(self);
        for (int32_t i = 0; i < list->_size; ++i)
            if (detail::ElementEquals(list->_items->Elements()[i], value))
                return i;
        return -1;
    }
    static void Clear(List* self, const Method*)
    {
        Ref<List> list(self);
        // A list that was never filled has no array to zero. The array itself stays, so refilling
        // the list needs no new allocation up to the old capacity.
        if (list->_size)
            std::memset(static_cast<void*>(list->_items->Elements()), 0,
                        sizeof(T) * static_cast<size_t>(list->_size));
        list->_size = 0;
        ++list->_version;
    }

    // Conveniences for native callers.
    int32_t Count() const { return _size; }
    void Add(T value) { Add(this, value, nullptr); }
    T At(int32_t index) { return get_Item(this, index, nullptr); }
};

// The order of the field entries matters to the engine's direct reads: DefaultCapacity comes
// first, which makes _items the second declared field, followed by size and version. The cast on
// Add picks the static overload over the native convenience of the same name.
VANTOR_GENERIC_CLASS_BEGIN(List, "System.Collections.Generic", "List`1", Object,
                           kTypePublic | kTypeSerializable)
VANTOR_STATIC_FIELD(DefaultCapacity, kFieldPrivate | kFieldLiteral)
VANTOR_FIELD(_items, kFieldPrivate)
VANTOR_FIELD(_size, kFieldPrivate)
VANTOR_FIELD(_version, kFieldPrivate)
VANTOR_METHOD(".ctor", &Self::ctor)
VANTOR_METHOD("get_Count", &Self::get_Count)
VANTOR_METHOD("get_Item", &Self::get_Item)
VANTOR_METHOD("set_Item", &Self::set_Item)
VANTOR_METHOD("Add", static_cast<void (*)(Self*, VantorArg, const Method*)>(&Self::Add))
VANTOR_METHOD("RemoveAt", &Self::RemoveAt)
VANTOR_METHOD("IndexOf", &Self::IndexOf)
VANTOR_METHOD("Clear", &Self::Clear)
VANTOR_CLASS_END()

// Hash map with separate chaining through index arrays; every array is a
// managed array, so the collector sees keys and values. A dictionary of string
// keys made by NewOrdinalIgnoreCase compares its keys with the ordinal
// ignore-case comparer (the constructor taking StringComparer.OrdinalIgnoreCase).
template <class K, class V> struct Dictionary : Object
{
    VANTOR_DECLARE_GENERIC_CLASS(Dictionary, DictionaryDefinition);
    // Storing index + 1 makes a freshly zeroed array mean "all buckets empty", with no fill step.
    // Null until the first insertion and again after Clear.
    Ref<ArrayOf<int32_t>> _buckets; // entry index + 1, 0 = empty
    // Serves two lists: for a used entry it links the bucket's chain, for a free entry it links
    // the free list.
    Ref<ArrayOf<int32_t>> _next;    // entry index + 1 of the next in the chain
    Ref<ArrayOf<int32_t>> _hashes;  // -1 marks a free entry
    Ref<ArrayOf<K>> _keys;
    Ref<ArrayOf<V>> _values;
    int32_t _count;    // entries used, free ones included
    int32_t _freeList; // entry index + 1
    int32_t _freeCount;
    int32_t _version;
    int32_t _ignoreCase; // 1: the ordinal ignore-case string comparer

    // Raw and Ref string keys both count, so either form can use the ignore-case comparer.
    static constexpr bool kStringKeys =
        std::is_same_v<K, ManagedString*> || std::is_same_v<K, Ref<ManagedString>>;

    static Dictionary* New() { return vantor::New<Dictionary>(); }
    static Dictionary* NewOrdinalIgnoreCase()
    {
        static_assert(kStringKeys, "the ordinal ignore-case comparer compares strings");
        Dictionary* d = New();
        // Must be set before the first key goes in: stored hashes depend on the comparer, and
        // switching later would leave existing keys in the wrong buckets.
        d->_ignoreCase = 1;
        return d;
    }

    int32_t HashOf(const K& key) const
    {
        if constexpr (TypeTraits<K>::kKind == TypeKind::Reference)
        {
            // Lookups, insertions and removals all hash the key first, so a null key raises even
            // when the dictionary is empty.
            if (RawPtr(key) == nullptr)
                RaiseByClass(ClassOf<ArgumentNullException>(), "Value cannot be null.\nParameter name: key");
        }
        if constexpr (kStringKeys)
            if (_ignoreCase != 0)
                return detail::StringHashIgnoreCase(RawPtr(key)) & 0x7fffffff;
        // Clearing the sign bit keeps real hashes apart from the -1 that marks a free entry, and
        // keeps the remainder usable as an index. A raw hash of -1 becomes 2147483647, which lands
        // in bucket 1 of 7.
        return detail::ElementHash(key) & 0x7fffffff;
    }
    bool KeysEqual(const K& a, const K& b) const
    {
        if constexpr (kStringKeys)
            if (_ignoreCase != 0)
                return detail::StringEqualsIgnoreCase(RawPtr(a), RawPtr(b));
        return detail::ElementEquals(a, b);
    }

    int32_t FindEntry(const K& key)
    {
        const int32_t hash = HashOf(key);
        if (!_buckets)
            return -1;
        // Subtracting 1 turns the stored 0 into -1, which ends the walk for an empty bucket and at
        // the end of a chain alike. The stored hash is compared first, so most unequal keys are
        // passed over without a full comparison.
        for (int32_t i = _buckets->Elements()[hash % _buckets->Count()] - 1; i >= 0;
             i = _next->Elements()[i] - 1)
            if (_hashes->Elements()[i] == hash && KeysEqual(_keys->Elements()[i], key))
                return i;
        return -1;
    }

    // Calls fn(value) for every entry in entry order (the order of the value enumeration).
    template <class Fn> void ForEachValue(Fn&& fn)
    {
        Ref<Dictionary> keep(this);
        // The check runs after each call of fn, the last one included. Replacing an existing value
        // raises the version too, so fn may not even do that.
        const int32_t version = _version;
        for (int32_t i = 0; i < _count; ++i)
        {
            if (_hashes->Elements()[i] < 0)
                continue;
            fn(_values->Elements()[i]);
            if (_version != version)
                RaiseByClass(ClassOf<InvalidOperationException>(),
                             "Collection was modified; enumeration operation may not execute.");
        }
    }

    void Resize(int32_t size)
    {
        // All five arrays are allocated before any field changes, so the old table is intact if an
        // allocation raises.
        ArrayOf<int32_t>* buckets = ArrayOf<int32_t>::New(size);
        ArrayOf<int32_t>* next = ArrayOf<int32_t>::New(size);
        ArrayOf<int32_t>* hashes = ArrayOf<int32_t>::New(size);
        ArrayOf<K>* keys = ArrayOf<K>::New(size);
        ArrayOf<V>* values = ArrayOf<V>::New(size);
        for (int32_t i = 0; i < _count; ++i)
        {
            // Entries keep their index and only the chains are rebuilt. Links of free entries are
            // not carried over, so this may run only when the free list is empty, which Insert
            // ensures by using free entries first.
            hashes->Elements()[i] = _hashes->Elements()[i];
            keys->Elements()[i] = _keys->Elements()[i];
            values->Elements()[i] = _values->Elements()[i];
            if (hashes->Elements()[i] >= 0)
            {
                // An entry with hash 10 moves from bucket 3 of 7 to bucket 10 of 15.
                const int32_t b = hashes->Elements()[i] % size;
                next->Elements()[i] = buckets->Elements()[b];
                buckets->Elements()[b] = i + 1;
            }
        }
        _buckets = buckets;
        _next = next;
        _hashes = hashes;
        _keys = keys;
        _values = values;
    }

    void Insert(const K& key, const V& value, bool add)
    {
        // Searching before a slot is taken means a duplicate or null key raises with the table
        // unchanged.
        const int32_t found = FindEntry(key);
        if (found >= 0)
        {
            if (add)
                RaiseArgumentException("An item with the same key has already been added.");
            _values->Elements()[found] = value;
            ++_version;
            return;
        }
        const int32_t hash = HashOf(key);
        int32_t index;
        // Freed entries are reused before the table grows. The entry's _next is the free-list link
        // at this point, so it must be read before the chain link overwrites it below.
        if (_freeCount > 0)
        {
            index = _freeList - 1;
            _freeList = _next->Elements()[index];
            --_freeCount;
        }
        else
        {
            // Sizes run 7, 15, 31, 63. Buckets and entries have the same count, so a full entry
            // array is also the moment to spread the chains.
            if (!_buckets || _count == _buckets->Count())
                Resize(_buckets ? _buckets->Count() * 2 + 1 : 7);
            index = _count++;
        }
        // Computed only now because Resize may have changed the bucket count.
        const int32_t b = hash % _buckets->Count();
        _hashes->Elements()[index] = hash;
        _keys->Elements()[index] = key;
        _values->Elements()[index] = value;
        // The new entry goes in at the head of its chain, so the old head must be saved in _next
        // before the bucket is overwritten.
        _next->Elements()[index] = _buckets->Elements()[b];
        _buckets->Elements()[b] = index + 1;
        ++_version;
    }

    static void ctor(Dictionary*, const Method*) {}
    static int32_t get_Count(Dictionary* self, const Method*)
    {
        Ref<Dictionary> d(self);
        return d->_count - d->_freeCount;
    }
    static void Add(Dictionary* self, K key, V value, const Method*)
    {
        Ref<Dictionary>(self)->Insert(key, value, true);
    }
    static void set_Item(Dictionary* self, K key, V value, const Method*)
    {
        Ref<Dictionary>(self)->Insert(key, value, false);
    }
    static V get_Item(Dictionary* self, K key, const Method*)
    {
        Ref<Dictionary> d(self);
        const int32_t i = d->FindEntry(key);
        if (i < 0)
            RaiseByClass(ClassOf<KeyNotFoundException>(), "The given key was not present in the dictionary.");
        return d->_values->Elements()[i];
    }
    static bool TryGetValue(Dictionary* self, K key, V* value, const Method*)
    {
        Ref<Dictionary> d(self);
        const int32_t i = d->FindEntry(key);
        if (i < 0)
        {
            // A miss still writes the output, as zero or null, so the caller does not read an old
            // value.
            std::memset(static_cast<void*>(value), 0, sizeof(V));
            return false;
        }
        *value = d->_values->Elements()[i];
        return true;
    }
    static bool ContainsKey(Dictionary* self, K key, const Method*)
    {
        return Ref<Dictionary>(self)->FindEntry(key) >= 0;
    }
    static bool Remove(Dictionary* self, K key, const Method*)
    {
        Ref<Dictionary> d(self);
        // Walks the chain itself instead of calling FindEntry, because unlinking needs the entry
        // before the match.
        const int32_t hash = d->HashOf(key);
        if (!d->_buckets)
            return false;
        const int32_t b = hash % d->_buckets->Count();
        int32_t previous = -1;
        for (int32_t i = d->_buckets->Elements()[b] - 1; i >= 0;
             previous = i, i = d->_next->Elements()[i] - 1)
        {
            if (d->_hashes->Elements()[i] != hash || !d->KeysEqual(d->_keys->Elements()[i], key))
                continue;
            // No previous entry means the match is the head, so the bucket itself is redirected.
            // This must happen before _next is reused for the free list, or the rest of the chain
            // would be lost.
            if (previous < 0)
                d->_buckets->Elements()[b] = d->_next->Elements()[i];
            else
                d->_next->Elements()[previous] = d->_next->Elements()[i];
            d->_hashes->Elements()[i] = -1;
            // Zeroed so that a free entry does not keep its old key or value object alive.
            std::memset(static_cast<void*>(&d->_keys->Elements()[i]), 0, sizeof(K));
            std::memset(static_cast<void*>(&d->_values->Elements()[i]), 0, sizeof(V));
            // The free list works as a stack. Removing entry 2 and then entry 5 leaves _freeList
            // at 6 and _next[5] at 3, so the next insertions take 5 and then 2.
            d->_next->Elements()[i] = d->_freeList;
            d->_freeList = i + 1;
            ++d->_freeCount;
            ++d->_version;
            return true;
        }
        return false;
    }
    static void Clear(Dictionary* self, const Method*)
    {
        Ref<Dictionary> d(self);
        // Unlike the list, the dictionary drops its arrays, so the next insertion starts again at
        // 7 entries. The comparer choice is left as it was.
        d->_buckets = nullptr;
        d->_next = nullptr;
        d->_hashes = nullptr;
        d->_keys = nullptr;
        d->_values = nullptr;
        d->_count = d->_freeList = d->_freeCount = 0;
        ++d->_version;
    }
};

VANTOR_GENERIC2_CLASS_BEGIN(Dictionary, "System.Collections.Generic", "Dictionary`2", Object,
                            kTypePublic | kTypeSerializable)
VANTOR_FIELD(_buckets, kFieldPrivate)
VANTOR_FIELD(_next, kFieldPrivate)
VANTOR_FIELD(_hashes, kFieldPrivate)
VANTOR_FIELD(_keys, kFieldPrivate)
VANTOR_FIELD(_values, kFieldPrivate)
VANTOR_FIELD(_count, kFieldPrivate)
VANTOR_FIELD(_freeList, kFieldPrivate)
VANTOR_FIELD(_freeCount, kFieldPrivate)
VANTOR_FIELD(_version, kFieldPrivate)
VANTOR_FIELD(_ignoreCase, kFieldPrivate)
VANTOR_METHOD(".ctor", &Self::ctor)
VANTOR_METHOD("get_Count", &Self::get_Count)
VANTOR_METHOD("Add", &Self::Add)
VANTOR_METHOD("set_Item", &Self::set_Item)
VANTOR_METHOD("get_Item", &Self::get_Item)
VANTOR_METHOD("TryGetValue", &Self::TryGetValue)
VANTOR_METHOD("ContainsKey", &Self::ContainsKey)
VANTOR_METHOD("Remove", &Self::Remove)
VANTOR_METHOD("Clear", &Self::Clear)
VANTOR_CLASS_END()

} // namespace vantor
