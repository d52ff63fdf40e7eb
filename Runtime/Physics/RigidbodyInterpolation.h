#pragma once

// The physics manager's list of interpolated bodies: one record per body in the main scene whose
// interpolation is on, holding the pose of the step before the last one and whether the body was placed
// directly since the last step (the next interpolation pass then leaves it alone). Records unlink
// themselves; a list that goes first detaches its records. Main thread only.

#include <cstdint>

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class Rigidbody;
class RigidbodyInterpolationList;

struct RigidbodyInterpolationRecord
{
    RigidbodyInterpolationRecord* prev = nullptr;
    RigidbodyInterpolationRecord* next = nullptr;
    RigidbodyInterpolationList* list = nullptr;
    Vector3f previousPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf previousRotation = Quaternionf::identity();
    Rigidbody* body = nullptr;
    uint32_t teleported = 1;
};

class RigidbodyInterpolationList
{
public:
    RigidbodyInterpolationList() = default;
    ~RigidbodyInterpolationList() { Clear(); }
    RigidbodyInterpolationList(const RigidbodyInterpolationList&) = delete;
    RigidbodyInterpolationList& operator=(const RigidbodyInterpolationList&) = delete;

    void PushFront(RigidbodyInterpolationRecord& record)
    {
        Unlink(record);
        record.next = m_First;
        if (m_First != nullptr)
            m_First->prev = &record;
        m_First = &record;
        record.list = this;
    }
    static void Unlink(RigidbodyInterpolationRecord& record)
    {
        if (record.list == nullptr)
            return;
        if (record.prev != nullptr)
            record.prev->next = record.next;
        else
            record.list->m_First = record.next;
        if (record.next != nullptr)
            record.next->prev = record.prev;
        record.prev = record.next = nullptr;
        record.list = nullptr;
    }
    // Detaches every record (they stay with their bodies).
    void Clear()
    {
        while (m_First != nullptr)
            Unlink(*m_First);
    }
    RigidbodyInterpolationRecord* First() const { return m_First; }
    size_t Count() const
    {
        size_t count = 0;
        for (const RigidbodyInterpolationRecord* record = m_First; record != nullptr; record = record->next)
            ++count;
        return count;
    }

private:
    RigidbodyInterpolationRecord* m_First = nullptr;
};
