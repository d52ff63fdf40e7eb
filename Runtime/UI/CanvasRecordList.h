#pragma once

// A canvas's record list: the draw records of the canvas renderers that belong to it (and one placeholder
// per nested canvas with something to draw), the renderers' slots pointing into it, the canvas matrix the
// renderers build their record matrices from, and the flags that ask for a re-batch (rebuild) and for a
// new gathering (dirty). Main thread only.

#include <cstdint>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/UI/CanvasBatching.h"

namespace UI
{
struct CanvasRecordList;

// Where one of a renderer's records lives; (null, -1, -1, -1) when in no list.
struct CanvasRecordSlot
{
    CanvasRecordList* list = nullptr;
    int32_t recordIndex = -1;
    int32_t slotIndex = -1;
    int32_t absoluteDepth = -1;

    bool IsInList() const { return list != nullptr; }
    void Reset() { *this = CanvasRecordSlot(); }
};

struct CanvasRecordList
{
    CanvasRecordList();

    // The slot points at a new default record appended to this list; rebuild and dirty set.
    void AddRecord(CanvasRecordSlot& slot);
    // The slot leaves its own list (its entry there becomes null); this list's flags are set either way.
    void RemoveSlot(CanvasRecordSlot& slot);
    // Slots still pointing here are reset; both arrays emptied, their storage kept.
    void Clear();
    // Clear, then both arrays' storage freed.
    void Release();
    // The record of a slot of this list.
    CanvasRenderRecord& RecordOf(const CanvasRecordSlot& slot) { return records[size_t(slot.recordIndex)]; }

    Matrix4x4f canvasMatrix = Matrix4x4f::Identity();
    DynamicArray<CanvasRecordSlot*> slots;
    DynamicArray<CanvasRenderRecord> records;
    uint8_t rebuild = 1;
    uint8_t dirty = 1;
};
} // namespace UI
