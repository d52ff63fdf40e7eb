#pragma once

// Map of live block addresses: one bit per 16-byte granule. Each 4 GiB region of the address space (same
// upper 32 bits) has a four-level table over the lower 32 bits: level 1 indexed by address bits 25-31
// (128 entries), level 2 by bits 18-24 (128), level 3 by bits 13-17 (32), and leaves of 16 32-bit words
// indexed by bits 9-12, the bit by bits 4-8. Every table keeps one more entry counting the live pointers
// below it. Regions are found through a directory that grows as new regions appear, so blocks anywhere in
// the 64-bit address space are tracked. Not thread safe: the owner locks.

#include <cstddef>
#include <cstdint>

class PointerMap
{
public:
    PointerMap() = default;
    ~PointerMap();
    PointerMap(const PointerMap&) = delete;
    PointerMap& operator=(const PointerMap&) = delete;

    // False only when a table could not be allocated (the pointer is then not entered).
    bool Set(const void* ptr);
    void Clear(const void* ptr);
    bool Test(const void* ptr) const;

    // Around a block's move: Detach clears the bit of a live pointer but keeps it counted, so its tables
    // stay; Reattach sets the bit again (cannot fail); Release drops the count of a detached pointer.
    void Detach(const void* ptr);
    void Reattach(const void* ptr);
    void Release(const void* ptr);

    // Bytes of tables and directory currently held.
    size_t GetOverhead() const { return m_Overhead; }
    size_t GetRegionCount() const { return m_RegionCount; }
    size_t GetLeafCount() const { return m_LeafCount; }

    static constexpr size_t kLevel1Entries = 128;
    static constexpr size_t kLevel2Entries = 128;
    static constexpr size_t kLevel3Entries = 32;
    static constexpr size_t kLeafWords = 16;

private:
    struct Region
    {
        uint32_t upper;
        uint32_t used;
        uintptr_t* root;
    };

    Region* FindRegion(uint32_t upper) const;
    Region* FindOrAddRegion(uint32_t upper);
    bool GrowDirectory();
    // The leaf word of ptr and the tables above it; null when there is none.
    uint32_t* Locate(const void* ptr, uintptr_t** l1, uintptr_t** l2, uintptr_t** l3, size_t& c, size_t& w,
                     uint32_t& bit) const;
    void DropCount(uintptr_t* l1, uintptr_t* l2, uintptr_t* l3, size_t c);

    Region* m_Regions = nullptr;
    size_t m_Capacity = 0; // power of two
    size_t m_RegionCount = 0;
    size_t m_Overhead = 0;
    size_t m_LeafCount = 0;
    mutable Region* m_LastRegion = nullptr;
};
