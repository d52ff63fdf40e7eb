#pragma once

// Base of objects shared between the main thread and the graphics worker (property sheets, shader
// records): a 32-bit reference count that starts at 1 and is changed atomically with full barriers. The
// release that brings it to 0 destroys the object and frees its storage under the object's memory label,
// so objects of this kind are made with KAVRA_NEW (same label) and never deleted directly.

#include <atomic>
#include <cstdint>

#include "Runtime/Foundation/Memory/MemoryManager.h"

class ThreadSharedObject
{
public:
    explicit ThreadSharedObject(MemoryLabel label) : m_Label(label) {}
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    // Destroys the object when the count reaches 0.
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
            DeleteObjectLabeled(this, m_Label);
    }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_seq_cst); }
    MemoryLabel GetMemoryLabel() const { return m_Label; }

protected:
    virtual ~ThreadSharedObject() = default;
    template <class T> friend void DeleteObjectLabeled(T* ptr, MemoryLabel label);

private:
    std::atomic<int32_t> m_RefCount{1};
    MemoryLabel m_Label;
};
