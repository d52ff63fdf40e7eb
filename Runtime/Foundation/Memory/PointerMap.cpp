/*
 * Records which block addresses are live, so that a pointer can be tested without reading the
 * memory it points to. An address is split in two: the upper 32 bits select a region in an
 * open-addressed hash directory, the lower 32 walk that region's tables down to one bit. Set
 * builds missing tables on the way, while Locate, shared by the calls that remove or move a
 * pointer, only follows existing ones. Leaves are freed when their count reaches zero; the tables
 * above them and the directory entries stay until destruction. Even lookups write the last-region
 * cache, so they need the owner's lock too.
 */
#include "Runtime/Foundation/Memory/PointerMap.h"

#include "Runtime/Foundation/Memory/LowLevelAllocator.h"

// Table layouts: levels 1 and 2 hold 128 child pointers and a count, level 3 holds 32 and a count, a leaf
// holds 16 bit words and a count.
static constexpr size_t kLevel12Bytes = 129 * sizeof(uintptr_t);
static constexpr size_t kLevel3Bytes = 33 * sizeof(uintptr_t);
// The extra word is the leaf's count, at most 512 (16 words of 32 bits).
static constexpr size_t kLeafBytes = 17 * sizeof(uint32_t);

static inline uint32_t HashUpper(uint32_t upper)
{
    // The multiplier is odd, so the low bits kept by the callers' mask differ whenever those of
    // upper do: with 8 entries, regions 1 and 2 start at slots 1 and 2, while 9 collides with 1
    // and probes on.
    return upper * 2654435761u;
}

PointerMap::~PointerMap()
{
    for (size_t r = 0; r < m_Capacity; ++r)
    {
        uintptr_t* l1 = m_Regions[r].root;
        if (!m_Regions[r].used || l1 == nullptr)
            continue;
        // The bound stops short of the extra last entry, which is a count and must not be followed
        // as a pointer.
        for (size_t a = 0; a < kLevel1Entries; ++a)
        {
            uintptr_t* l2 = reinterpret_cast<uintptr_t*>(l1[a]);
            if (l2 == nullptr)
                continue;
            for (size_t b = 0; b < kLevel2Entries; ++b)
            {
                uintptr_t* l3 = reinterpret_cast<uintptr_t*>(l2[b]);
                if (l3 == nullptr)
                    continue;
                for (size_t c = 0; c < kLevel3Entries; ++c)
                    LowLevelAllocator::Free(reinterpret_cast<void*>(l3[c]));
                LowLevelAllocator::Free(l3);
            }
            LowLevelAllocator::Free(l2);
        }
        LowLevelAllocator::Free(l1);
    }
    LowLevelAllocator::Free(m_Regions);
}

PointerMap::Region* PointerMap::FindRegion(uint32_t upper) const
{
    Region* last = m_LastRegion;
    if (last != nullptr && last->upper == upper)
        return last;
    if (m_Capacity == 0)
        return nullptr;
    size_t mask = m_Capacity - 1;
    // Linear probing ends because FindOrAddRegion keeps at least half of the entries unused.
    // Regions are never removed, so the first unused entry proves that upper is absent.
    for (size_t i = HashUpper(upper) & mask;; i = (i + 1) & mask)
    {
        Region& r = m_Regions[i];
        if (!r.used)
            return nullptr;
        if (r.upper == upper)
        {
            m_LastRegion = &r;
            return &r;
        }
    }
}

bool PointerMap::GrowDirectory()
{
    // Doubling from 8 keeps the capacity a power of two, which the index masks rely on.
    size_t capacity = m_Capacity == 0 ? 8 : m_Capacity * 2;
    Region* regions = static_cast<Region*>(LowLevelAllocator::Calloc(capacity, sizeof(Region)));
    if (regions == nullptr)
        return false;
    for (size_t i = 0; i < m_Capacity; ++i)
    {
        if (!m_Regions[i].used)
            continue;
        // Entries are placed afresh because their slot depends on the capacity. Only the root
        // pointer moves; the tables stay where they are.
        size_t j = HashUpper(m_Regions[i].upper) & (capacity - 1);
        while (regions[j].used)
            j = (j + 1) & (capacity - 1);
        regions[j] = m_Regions[i];
    }
    LowLevelAllocator::Free(m_Regions);
    m_Overhead += (capacity - m_Capacity) * sizeof(Region);
    m_Regions = regions;
    m_Capacity = capacity;
    // The cached pointer refers to the array just freed.
    m_LastRegion = nullptr;
    return true;
}

PointerMap::Region* PointerMap::FindOrAddRegion(uint32_t upper)
{
    if (Region* r = FindRegion(upper))
        return r;
    // Grows before the directory would be more than half full: 8 entries take four regions, and
    // the fifth (5 * 2 > 8) doubles them to 16.
    if ((m_RegionCount + 1) * 2 > m_Capacity && !GrowDirectory())
        return nullptr;
    size_t mask = m_Capacity - 1;
    size_t i = HashUpper(upper) & mask;
    while (m_Regions[i].used)
        i = (i + 1) & mask;
    m_Regions[i].upper = upper;
    m_Regions[i].used = 1;
    m_Regions[i].root = nullptr;
    ++m_RegionCount;
    m_LastRegion = &m_Regions[i];
    return &m_Regions[i];
}

static inline void Split(uintptr_t address, size_t& a, size_t& b, size_t& c, size_t& w, uint32_t& bit)
{
    // The lowest four bits are dropped, so all addresses within a granule share a bit. For low
    // bits 0x12345670: a = 9, b = 13, c = 2, w = 11 and bit = 1 << 7. One leaf spans 8 KiB.
    uint32_t low = static_cast<uint32_t>(address);
    a = (low >> 25) & 127;
    b = (low >> 18) & 127;
    c = (low >> 13) & 31;
    w = (low >> 9) & 15;
    bit = 1u << ((low >> 4) & 31);
}

bool PointerMap::Set(const void* ptr)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    Region* region = FindOrAddRegion(static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32));
    if (region == nullptr)
        return false;
    size_t a, b, c, w;
    uint32_t bit;
    Split(address, a, b, c, w, bit);

    // A table is linked in as soon as it is allocated, so when a deeper allocation fails, the ones
    // already made stay reachable and a later call reuses them. Counts change only once the whole
    // path exists.
    if (region->root == nullptr)
    {
        region->root = static_cast<uintptr_t*>(LowLevelAllocator::Calloc(1, kLevel12Bytes));
        if (region->root == nullptr)
            return false;
        m_Overhead += kLevel12Bytes;
    }
    uintptr_t* l1 = region->root;
    uintptr_t* l2 = reinterpret_cast<uintptr_t*>(l1[a]);
    if (l2 == nullptr)
    {
        l2 = static_cast<uintptr_t*>(LowLevelAllocator::Calloc(1, kLevel12Bytes));
        if (l2 == nullptr)
            return false;
        m_Overhead += kLevel12Bytes;
        l1[a] = reinterpret_cast<uintptr_t>(l2);
    }
    uintptr_t* l3 = reinterpret_cast<uintptr_t*>(l2[b]);
    if (l3 == nullptr)
    {
        l3 = static_cast<uintptr_t*>(LowLevelAllocator::Calloc(1, kLevel3Bytes));
        if (l3 == nullptr)
            return false;
        m_Overhead += kLevel3Bytes;
        l2[b] = reinterpret_cast<uintptr_t>(l3);
    }
    uint32_t* leaf = reinterpret_cast<uint32_t*>(l3[c]);
    if (leaf == nullptr)
    {
        leaf = static_cast<uint32_t*>(LowLevelAllocator::Calloc(1, kLeafBytes));
        if (leaf == nullptr)
            return false;
        m_Overhead += kLeafBytes;
        ++m_LeafCount;
        l3[c] = reinterpret_cast<uintptr_t>(leaf);
    }
    // Entering a pointer twice must not count it twice, as a single Clear removes it.
    if (leaf[w] & bit)
        return true;
    leaf[w] |= bit;
    ++leaf[kLeafWords];
    ++l3[kLevel3Entries];
    ++l2[kLevel2Entries];
    ++l1[kLevel1Entries];
    return true;
}

uint32_t* PointerMap::Locate(const void* ptr, uintptr_t** l1, uintptr_t** l2, uintptr_t** l3, size_t& c,
                             size_t& w, uint32_t& bit) const
{
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    Region* region = FindRegion(static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32));
    // A region can lack a root when allocating its first table failed.
    if (region == nullptr || region->root == nullptr)
        return nullptr;
    size_t a, b;
    Split(address, a, b, c, w, bit);
    *l1 = region->root;
    *l2 = reinterpret_cast<uintptr_t*>((*l1)[a]);
    if (*l2 == nullptr)
        return nullptr;
    *l3 = reinterpret_cast<uintptr_t*>((*l2)[b]);
    if (*l3 == nullptr)
        return nullptr;
    return reinterpret_cast<uint32_t*>((*l3)[c]);
}

void PointerMap::DropCount(uintptr_t* l1, uintptr_t* l2, uintptr_t* l3, size_t c)
{
    uint32_t* leaf = reinterpret_cast<uint32_t*>(l3[c]);
    --l3[kLevel3Entries];
    --l2[kLevel2Entries];
    --l1[kLevel1Entries];
    if (--leaf[kLeafWords] == 0)
    {
        LowLevelAllocator::Free(leaf);
        // The entry must be zeroed with the free, so that later walks see no leaf and Set
        // allocates a new one.
        l3[c] = 0;
        m_Overhead -= kLeafBytes;
        --m_LeafCount;
    }
}

void PointerMap::Clear(const void* ptr)
{
    uintptr_t *l1, *l2, *l3;
    size_t c, w;
    uint32_t bit;
    uint32_t* leaf = Locate(ptr, &l1, &l2, &l3, c, w, bit);
    // Without the bit test, clearing an absent pointer would take away another pointer's count and
    // could free a leaf still in use.
    if (leaf == nullptr || (leaf[w] & bit) == 0)
        return;
    leaf[w] &= ~bit;
    DropCount(l1, l2, l3, c);
}

void PointerMap::Detach(const void* ptr)
{
    uintptr_t *l1, *l2, *l3;
    size_t c, w;
    uint32_t bit;
    // If this was the leaf's only pointer, the leaf remains with count 1 and no bit set, which is
    // why Reattach needs no allocation.
    if (uint32_t* leaf = Locate(ptr, &l1, &l2, &l3, c, w, bit))
        leaf[w] &= ~bit;
}

void PointerMap::Reattach(const void* ptr)
{
    uintptr_t *l1, *l2, *l3;
    size_t c, w;
    uint32_t bit;
    // The count is left alone because Detach never lowered it; this is valid only for a detached
    // pointer.
    if (uint32_t* leaf = Locate(ptr, &l1, &l2, &l3, c, w, bit))
        leaf[w] |= bit;
}

void PointerMap::Release(const void* ptr)
{
    uintptr_t *l1, *l2, *l3;
    size_t c, w;
    uint32_t bit;
    // The bit is already clear here, so it cannot guard against a repeated call as in Clear: each
    // Detach is to be followed by one Reattach or one Release.
    if (Locate(ptr, &l1, &l2, &l3, c, w, bit) != nullptr)
        DropCount(l1, l2, l3, c);
}

bool PointerMap::Test(const void* ptr) const
{
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    // Split ignores these bits, so without this check a pointer into the first 16 bytes of a live
    // block would pass as the block itself.
    if ((address & 15) != 0)
        return false;
    const Region* region = FindRegion(static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32));
    if (region == nullptr || region->root == nullptr)
        return false;
    size_t a, b, c, w;
    uint32_t bit;
    Split(address, a, b, c, w, bit);
    const uintptr_t* l2 = reinterpret_cast<const uintptr_t*>(region->root[a]);
    if (l2 == nullptr)
        return false;
    const uintptr_t* l3 = reinterpret_cast<const uintptr_t*>(l2[b]);
    if (l3 == nullptr)
        return false;
    const uint32_t* leaf = reinterpret_cast<const uint32_t*>(l3[c]);
    return leaf != nullptr && (leaf[w] & bit) != 0;
}
