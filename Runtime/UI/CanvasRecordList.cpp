/*
 * Keeps renderer slots and draw records in two parallel arrays, with each slot storing its own
 * indices into them. AddRecord appends to both, RemoveSlot detaches a slot without shifting the
 * others, and Clear empties both arrays for a new gathering.
 */
#include "Runtime/UI/CanvasRecordList.h"

namespace UI
{
CanvasRecordList::CanvasRecordList() : slots(kMemDynamicArray), records(kMemDynamicArray) {}

void CanvasRecordList::AddRecord(CanvasRecordSlot& slot)
{
    slot.slotIndex = int32_t(slots.size());
    slot.recordIndex = int32_t(records.size());
    slot.list = this;
    records.push_back(CanvasRenderRecord());
    slots.push_back(&slot);
    rebuild = 1;
    dirty = 1;
}

void CanvasRecordList::RemoveSlot(CanvasRecordSlot& slot)
{
    if (slot.list != nullptr)
    {
        CanvasRecordList& owner = *slot.list;
        // The entry becomes null and is not erased, so the indices held by other slots stay right;
        // its record remains until Clear.
        if (slot.slotIndex >= 0 && size_t(slot.slotIndex) < owner.slots.size() &&
            owner.slots[size_t(slot.slotIndex)] == &slot)
            owner.slots[size_t(slot.slotIndex)] = nullptr;
        slot.Reset();
    }
    rebuild = 1;
    dirty = 1;
}

void CanvasRecordList::Clear()
{
    for (CanvasRecordSlot* slot : slots)
        if (slot != nullptr && slot->list == this)
            slot->Reset();
    slots.clear();
    records.clear();
}

void CanvasRecordList::Release()
{
    Clear();
    slots.clear_dealloc();
    records.clear_dealloc();
}
} // namespace UI
