#pragma once

// The instance-ID registry's table: a direct table from instance ID to object in pages. IDs are handed out
// in runs (the run-time counter counts down by 2, the persistent manager numbers a file's objects upwards),
// so the IDs made one after the other share a page and sit next to each other in it: registering and
// looking up a run of new IDs walks memory forwards instead of probing a hash table at random.
//
// An ID is mapped to an unsigned key with its sign bit flipped (so negative IDs come first) and split
// 10 / 10 / 12 bits: the top level (in the table) points to middle levels of 1,024 page pointers, and a
// page holds the objects of 4,096 consecutive IDs. Pages and middle levels are made on first use and freed
// with their last entry (one of each kept for reuse). Every walk (ForEach) visits the entries in ascending instance-ID order.
//
// Not thread-safe: the object-registry lock guards it like the map before it.

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Memory/MemoryManager.h"

class Object;

class InstanceIDTable
{
public:
    InstanceIDTable() = default;
    ~InstanceIDTable();
    InstanceIDTable(const InstanceIDTable&) = delete;
    InstanceIDTable& operator=(const InstanceIDTable&) = delete;

    // The object under the ID, or null.
    Object* Find(int32_t instanceID) const
    {
        const uint32_t key = KeyOf(instanceID);
        const Middle* middle = m_Top[key >> kTopShift];
        if (middle == nullptr)
            return nullptr;
        const Page* page = middle->pages[(key >> kPageBits) & kMiddleMask];
        return page != nullptr ? page->objects[key & kPageMask] : nullptr;
    }

    // Enters the object (not null) under the ID when nothing is there and returns null; otherwise keeps the
    // entry and returns the object already there. Pages come from the label STL.
    Object* Insert(int32_t instanceID, Object* object)
    {
        // A run of new IDs lands in a page that is there already: no call.
        const uint32_t key = KeyOf(instanceID);
        if (Middle* middle = m_Top[key >> kTopShift])
            if (Page* page = middle->pages[(key >> kPageBits) & kMiddleMask])
                return InsertInPage(*page, key, object);
        return InsertInNewPage(instanceID, object);
    }

    // Removes the entry when it holds this object; returns whether it did.
    bool Erase(int32_t instanceID, const Object* object);

    size_t Size() const { return m_Size; }

    // Calls f(id, object) for every entry in ascending ID order. f must not change the table.
    template <class F> void ForEach(F&& f) const
    {
        for (uint32_t t = 0; t < kTopSize; ++t)
        {
            const Middle* middle = m_Top[t];
            if (middle == nullptr)
                continue;
            for (uint32_t m = 0; m < kMiddleSize; ++m)
            {
                const Page* page = middle->pages[m];
                if (page == nullptr)
                    continue;
                const uint32_t base = (t << kTopShift) | (m << kPageBits);
                uint32_t left = page->count;
                for (uint32_t i = 0; left != 0; ++i)
                {
                    if (Object* object = page->objects[i])
                    {
                        --left;
                        f(IDOf(base | i), object);
                    }
                }
            }
        }
    }

private:
    static constexpr uint32_t kPageBits = 12;
    static constexpr uint32_t kPageSize = 1u << kPageBits;
    static constexpr uint32_t kPageMask = kPageSize - 1;
    static constexpr uint32_t kMiddleBits = 10;
    static constexpr uint32_t kMiddleSize = 1u << kMiddleBits;
    static constexpr uint32_t kMiddleMask = kMiddleSize - 1;
    static constexpr uint32_t kTopShift = kPageBits + kMiddleBits;
    static constexpr uint32_t kTopSize = 1u << (32 - kTopShift);

    struct Page
    {
        uint32_t count;
        Object* objects[kPageSize];
    };
    struct Middle
    {
        uint32_t count;
        Page* pages[kMiddleSize];
    };

    // Insert where the ID's page or middle level has to be made first.
    Object* InsertInNewPage(int32_t instanceID, Object* object);
    // Insert's answer for the page that holds the key's entry.
    Object* InsertInPage(Page& page, uint32_t key, Object* object)
    {
        Object*& entry = page.objects[key & kPageMask];
        if (entry != nullptr)
            return entry;
        entry = object;
        ++page.count;
        ++m_Size;
        return nullptr;
    }

    static uint32_t KeyOf(int32_t instanceID) { return uint32_t(instanceID) ^ 0x80000000u; }
    static int32_t IDOf(uint32_t key) { return int32_t(key ^ 0x80000000u); }

    Middle* m_Top[kTopSize] = {};
    size_t m_Size = 0;
    // Emptied, all null, kept for reuse.
    Page* m_SparePage = nullptr;
    Middle* m_SpareMiddle = nullptr;
};
