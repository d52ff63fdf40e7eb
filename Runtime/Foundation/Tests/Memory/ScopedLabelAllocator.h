#pragma once

#include "Runtime/Foundation/Memory/MemoryManager.h"

// Points one label at another allocator for the duration of a test.
class ScopedLabelAllocator
{
public:
    ScopedLabelAllocator(MemoryLabel label, BaseAllocator* allocator)
        : m_Label(label), m_Previous(GetMemoryManager().SetLabelAllocator(label, allocator))
    {
    }
    ~ScopedLabelAllocator() { GetMemoryManager().SetLabelAllocator(m_Label, m_Previous); }
    ScopedLabelAllocator(const ScopedLabelAllocator&) = delete;
    ScopedLabelAllocator& operator=(const ScopedLabelAllocator&) = delete;

private:
    MemoryLabel m_Label;
    BaseAllocator* m_Previous;
};
