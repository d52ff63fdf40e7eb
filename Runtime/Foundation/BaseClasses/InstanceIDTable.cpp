/*
 * Makes and releases the levels of the paged table, the less frequent side of the inline lookups
 * and inserts. An insert creates the absent middle level and page, then hands over to
 * InsertInPage; an erase works from the entry upwards and uses the count in each block to tell
 * when it is empty. One spare of each kind is reused first, which relies on an emptied block being
 * all zero.
 */
#include "Runtime/Foundation/BaseClasses/InstanceIDTable.h"

#include <cstring>

namespace
{
template <class T> void Release(T* block, T*& spare)
{
    if (spare == nullptr)
        spare = block;
    else
        FreeLabeled(block, kMemSTL);
}

template <class T> T* MakeZeroed()
{
    void* memory = AllocateLabeled(sizeof(T), alignof(T) < 16 ? 16 : alignof(T), kMemSTL);
    // Zero bytes mean a count of 0 and null pointers, the state an emptied block is also in, so
    // new and spare blocks are interchangeable.
    std::memset(memory, 0, sizeof(T));
    return static_cast<T*>(memory);
}
} // namespace

InstanceIDTable::~InstanceIDTable()
{
    // The spares are not reachable from m_Top, so the walk below would not free them.
    if (m_SparePage != nullptr)
        FreeLabeled(m_SparePage, kMemSTL);
    if (m_SpareMiddle != nullptr)
        FreeLabeled(m_SpareMiddle, kMemSTL);
    for (Middle*& middle : m_Top)
    {
        if (middle == nullptr)
            continue;
        for (Page* page : middle->pages)
            if (page != nullptr)
                FreeLabeled(page, kMemSTL);
        FreeLabeled(middle, kMemSTL);
        middle = nullptr;
    }
    m_Size = 0;
}

Object* InstanceIDTable::InsertInNewPage(int32_t instanceID, Object* object)
{
    const uint32_t key = KeyOf(instanceID);
    // For ID 2 the key is 0x80000002: top index 512, middle index 0, entry 2. For ID -2 it is
    // 0x7FFFFFFE: top index 511, middle index 1023, entry 4094.
    Middle*& middle = m_Top[key >> kTopShift];
    if (middle == nullptr)
    {
        middle = m_SpareMiddle != nullptr ? m_SpareMiddle : MakeZeroed<Middle>();
        m_SpareMiddle = nullptr;
    }
    Page*& page = middle->pages[(key >> kPageBits) & kMiddleMask];
    if (page == nullptr)
    {
        page = m_SparePage != nullptr ? m_SparePage : MakeZeroed<Page>();
        m_SparePage = nullptr;
        ++middle->count;
    }
    return InsertInPage(*page, key, object);
}

bool InstanceIDTable::Erase(int32_t instanceID, const Object* object)
{
    const uint32_t key = KeyOf(instanceID);
    Middle*& middle = m_Top[key >> kTopShift];
    if (middle == nullptr)
        return false;
    Page*& page = middle->pages[(key >> kPageBits) & kMiddleMask];
    if (page == nullptr)
        return false;
    Object*& entry = page->objects[key & kPageMask];
    if (entry == nullptr || entry != object)
        return false;
    entry = nullptr;
    --m_Size;
    if (--page->count == 0)
    {
        // An empty page or middle level holds only nulls: one of each is kept for the next one made, so an
        // object made and destroyed over and over at a page's edge does not make and free a page each time.
        Release(page, m_SparePage);
        // This reference points into the middle level, so it is nulled before that level can be
        // freed or kept as an all-null spare.
        page = nullptr;
        if (--middle->count == 0)
        {
            Release(middle, m_SpareMiddle);
            middle = nullptr;
        }
    }
    return true;
}
