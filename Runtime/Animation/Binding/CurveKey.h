#pragma once

// The distinct animated properties of a legacy Animation component's clips. Every curve of every clip
// names a transform path, a component class, an attribute and, for scripts, the script; equal names
// become one CurveKey with an index, so that every clip's curve writes through the one CurveTarget bound
// for its key. Main thread only.

#include <cstddef>
#include <cstdint>
#include <sparsehash/dense_hash_set>
#include <vector>

#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Foundation/Memory/SparseHashAllocator.h"

class Object;

struct CurveKey
{
    EngineString path; // below the root; empty names the root
    int classID = -1;
    EngineString attribute;
    Object* script = nullptr;
    uint32_t hash = 0; // ComputeHash; 0 and 1 mark the set's empty and deleted slots
    int index = 0;     // position in the set, given at first insertion

    CurveKey() = default;
    CurveKey(const char* path, int classID, const char* attribute, Object* script = nullptr);

    // Fills hash from the path and the attribute (the class ID is not hashed).
    void ComputeHash();
    // ELF hash of the path, XOR 4, XOR the ELF hash of the attribute; results below 2 become 2. Clips cache
    // it in their curve records.
    static uint32_t ComputeHash(const char* path, const char* attribute);
    // The classic ELF hash over the text's bytes taken as signed chars; 0 for the empty text.
    static uint32_t ElfHash(const char* text);

    bool operator==(const CurveKey& other) const
    {
        return hash == other.hash && classID == other.classID && script == other.script && path == other.path &&
               attribute == other.attribute;
    }
};

template <class T> using CurveKeySetAllocator = SparseHashAllocator<T, kMemTempAlloc>;

// The keys in insertion order (index i at position i) and a dense hash set of their positions hashed by
// the keys' cached hashes: the table's slots are 4 bytes, so a set sized for 1024 keys costs little to
// make, and walking the set visits the keys in index order.
class CurveKeySet
{
public:
    using Keys = std::vector<CurveKey, CurveKeySetAllocator<CurveKey>>;
    using const_iterator = Keys::const_iterator;

    static constexpr size_t kInitialKeys = 1024;

    CurveKeySet();
    CurveKeySet(const CurveKeySet&) = delete;
    CurveKeySet& operator=(const CurveKeySet&) = delete;

    // The key's index: the one it was given when first inserted, or, for a new key, the number of keys
    // the set held before. A key whose hash was not computed (below 2) is hashed first.
    int Insert(const CurveKey& key);
    size_t size() const { return m_Keys.size(); }
    bool empty() const { return m_Keys.empty(); }
    void clear();
    const_iterator begin() const { return m_Keys.begin(); }
    const_iterator end() const { return m_Keys.end(); }

    // The table's hash of a key: its cached hash.
    struct KeyHash
    {
        size_t operator()(const CurveKey& key) const { return key.hash; }
    };

private:
    static constexpr uint32_t kEmptySlot = 0xFFFFFFFFu;
    static constexpr uint32_t kDeletedSlot = 0xFFFFFFFEu;
    struct SlotHash
    {
        const Keys* keys;
        size_t operator()(uint32_t slot) const { return (*keys)[slot].hash; }
    };
    struct SlotEqual
    {
        const Keys* keys;
        bool operator()(uint32_t a, uint32_t b) const
        {
            if (a == b)
                return true;
            if (a >= kDeletedSlot || b >= kDeletedSlot)
                return false;
            return (*keys)[a] == (*keys)[b];
        }
    };

    Keys m_Keys;
    google::dense_hash_set<uint32_t, SlotHash, SlotEqual, CurveKeySetAllocator<uint32_t>> m_Slots;
};
