/*
 * Wraps a device buffer in an object that sits on an intrusive doubly linked list while it lives.
 * The constructor links first and then asks the device, and the destructor undoes both; without a
 * device the object still exists with handle 0, which the upload and counter copy test before
 * doing work. The free functions at the end turn the script side's signed integers into the
 * unsigned values used here.
 */
#include "Runtime/Shaders/Compute/ComputeBuffer.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
// Plain data: still readable by buffers that outlive the clean-up below.
ComputeBuffer* s_FirstBuffer = nullptr;

struct ListClearedAtExit
{
    ~ListClearedAtExit() { ComputeBuffer::ClearList(); }
};
ListClearedAtExit s_ClearAtExit;

GfxDevice* Device()
{
    return IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
}
} // namespace

ComputeBuffer::ComputeBuffer(uint64_t count, uint64_t stride, uint32_t type)
    : m_Count(count), m_Stride(stride), m_Type(type)
{
    // New buffers go in at the head, so creating A, then B gives the list B, A. The list has no
    // lock.
    m_Next = s_FirstBuffer;
    if (m_Next != nullptr)
        m_Next->m_Previous = this;
    s_FirstBuffer = this;
    m_Linked = true;
    if (GfxDevice* device = Device())
    {
        m_Handle = device->CreateComputeBufferID();
        device->CreateComputeBuffer(m_Handle, size_t(count), size_t(stride), type);
    }
}

ComputeBuffer::~ComputeBuffer()
{
    Unlink();
    // The device is looked up afresh, since it may be gone by now; then the handle is just zeroed.
    if (GfxDevice* device = Device(); device != nullptr && m_Handle != 0)
    {
        device->DestroyComputeBuffer(m_Handle);
        device->FreeComputeBufferID(m_Handle);
    }
    m_Handle = 0;
}

void ComputeBuffer::Unlink()
{
    // Needed for buffers that ClearList has detached: their m_Previous is null, so they would pass
    // for the head below and overwrite s_FirstBuffer, losing buffers linked since.
    if (!m_Linked)
        return;
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        s_FirstBuffer = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    m_Previous = nullptr;
    m_Next = nullptr;
    m_Linked = false;
}

ComputeBuffer* ComputeBuffer::GetFirst()
{
    return s_FirstBuffer;
}

void ComputeBuffer::ClearList()
{
    ComputeBuffer* buffer = s_FirstBuffer;
    s_FirstBuffer = nullptr;
    while (buffer != nullptr)
    {
        // The successor is read before the links are cleared, otherwise the walk would end after
        // one buffer.
        ComputeBuffer* next = buffer->m_Next;
        buffer->m_Previous = nullptr;
        buffer->m_Next = nullptr;
        buffer->m_Linked = false;
        buffer = next;
    }
}

void ComputeBuffer::SetData(const void* data, size_t size)
{
    if (data == nullptr || size == 0 || m_Handle == 0)
        return;
    GfxDevice* device = Device();
    if (device == nullptr)
        return;
    uint64_t capacity = 0;
    // A capacity past 64 bits holds any size.
    if (__builtin_mul_overflow(m_Count, m_Stride, &capacity))
        capacity = UINT64_MAX;
    const uint64_t fitting = capacity < uint64_t(size) ? capacity : uint64_t(size);
    // Rounds down to whole elements: 10 elements of stride 16 hold 160 bytes, so 100 bytes offered
    // become 100 / 16 * 16 = 96. The stride test prevents a division by zero.
    const uint64_t bytes = m_Stride != 0 ? fitting / m_Stride * m_Stride : 0;
    device->SetComputeBufferData(m_Handle, data, size_t(bytes));
}

void ComputeBuffer::CopyCount(const ComputeBuffer* source, const ComputeBuffer* destination, uint32_t offset)
{
    if (source == nullptr || destination == nullptr || source->m_Handle == 0 || destination->m_Handle == 0)
        return;
    if ((source->m_Type & kComputeBufferCounterTypes) == 0)
        return;
    if (GfxDevice* device = Device())
        device->CopyComputeBufferCount(source->m_Handle, destination->m_Handle, offset);
}

ComputeBuffer* ComputeBufferInitBuffer(int count, int stride, uint32_t type)
{
    // Negative values are clamped before the cast, because -1 as uint64_t would become the largest
    // possible count.
    return KAVRA_NEW(ComputeBuffer, kMemDefault)(uint64_t(count > 0 ? count : 0),
                                                 uint64_t(stride > 0 ? stride : 0), type);
}

void ComputeBufferDestroyBuffer(ComputeBuffer*& buffer)
{
    if (buffer != nullptr)
        KAVRA_DELETE(buffer, kMemDefault);
    buffer = nullptr;
}

void ComputeBufferInternalSetData(ComputeBuffer* buffer, const void* arrayData, int length, int elementSize)
{
    if (buffer == nullptr)
        return;
    const uint64_t count = length > 0 ? uint64_t(length) : 0;
    const uint64_t size = elementSize > 0 ? uint64_t(elementSize) : 0;
    // Multiplied in 64 bits, where the product of two non-negative ints cannot overflow.
    buffer->SetData(arrayData, size_t(count * size));
}

void ComputeBufferCopyCount(ComputeBuffer* source, ComputeBuffer* destination, int destinationOffset)
{
    ComputeBuffer::CopyCount(source, destination, uint32_t(destinationOffset));
}
