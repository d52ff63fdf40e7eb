#pragma once

// The native side of the script class "KavraEngine.ComputeBuffer": a typed device buffer of count
// elements of stride bytes that can be filled from memory and whose hidden counter can be copied into
// another buffer. Made with the plain engine allocator by the script binding and owned by the script
// object. Every live buffer is on one process-wide list, newest first, emptied (links cleared) when the
// process exits. Main thread only; with the threaded device the calls are recorded for the worker.

#include <cstddef>
#include <cstdint>

// Type bits that give a buffer the counter CopyCount copies.
constexpr uint32_t kComputeBufferCounterTypes = 2u | 4u;

class ComputeBuffer
{
public:
    // Links the buffer first into the list, takes a device buffer ID and creates the device buffer (no
    // device: handle 0, nothing made).
    ComputeBuffer(uint64_t count, uint64_t stride, uint32_t type);
    // Unlinks, destroys the device buffer and frees its ID.
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    // Sends stride x the whole elements that fit in min(count x stride, size) bytes (0 for stride 0).
    // Nothing for a null pointer, size 0 or no device buffer.
    void SetData(const void* data, size_t size);
    // Copies the source's hidden counter to offset bytes into the destination when both exist and have
    // device buffers and the source's type has bit value 2 or 4; otherwise nothing.
    static void CopyCount(const ComputeBuffer* source, const ComputeBuffer* destination, uint32_t offset);

    uint64_t GetCount() const { return m_Count; }
    uint64_t GetStride() const { return m_Stride; }
    uint32_t GetType() const { return m_Type; }
    // The device buffer ID; 0 without one.
    uint32_t GetHandle() const { return m_Handle; }

    // The list, newest first: the first live buffer and the next one after a buffer (null at the end).
    static ComputeBuffer* GetFirst();
    ComputeBuffer* GetNext() const { return m_Next; }
    // Clears every link and empties the list (at process exit; the buffers stay alive).
    static void ClearList();

private:
    void Unlink();

    uint64_t m_Count;
    uint64_t m_Stride;
    uint32_t m_Type;
    uint32_t m_Handle = 0;
    ComputeBuffer* m_Previous = nullptr;
    ComputeBuffer* m_Next = nullptr;
    bool m_Linked = false;
};

// The engine side of the internal calls "KavraEngine.ComputeBuffer::InitBuffer", "::DestroyBuffer",
// "::InternalSetData" and "::CopyCount"; the rendering bindings register them and keep the returned
// buffer in the script object.

// A new buffer (plain engine allocator). Negative count or stride count as 0.
ComputeBuffer* ComputeBufferInitBuffer(int count, int stride, uint32_t type);
// Deletes the buffer (null: nothing) and clears the caller's reference.
void ComputeBufferDestroyBuffer(ComputeBuffer*& buffer);
// The array's elements: length x element size bytes (negative values count as 0). Null buffer: nothing.
void ComputeBufferInternalSetData(ComputeBuffer* buffer, const void* arrayData, int length, int elementSize);
// A null destination is passed on as null (and then copies nothing).
void ComputeBufferCopyCount(ComputeBuffer* source, ComputeBuffer* destination, int destinationOffset);
