#pragma once

// The pool every run-time buffer object of the ES 3.0 device comes from. A user takes a buffer with
// AcquireBuffer and gives it back with Release, never deleting it: a buffer the GPU may still read (drawn
// in this frame or the previous one) waits in the in-flight list until two frame advances have passed, then
// joins the free list of its binding kind, where the next request of that kind and a similar size finds it.
// Buffers left undrawn are deleted by the pruning pass every tenth frame, big ones sooner. GL context thread
// only; no lock.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"

enum DataBufferBinding : int32_t
{
    kDataBufferVertexStatic = 0,
    kDataBufferVertexDynamic = 1,
    kDataBufferTransformFeedback = 2,
    kDataBufferIndexStatic = 3,
    kDataBufferIndexDynamic = 4,
    kDataBufferUniformStatic = 5,
    kDataBufferUniformDynamic = 6,
    kDataBufferBindingCount = 7
};

class BufferManagerGLES30;

class DataBufferGLES30
{
public:
    // One GL name, no storage yet. A binding outside the table is reported and gets GL_COPY_WRITE_BUFFER
    // with GL_DYNAMIC_DRAW.
    DataBufferGLES30(BufferManagerGLES30* manager, int32_t size, int32_t binding);
    // Deletes the name (and its tracking entry) unless it was forgotten (0).
    ~DataBufferGLES30();
    DataBufferGLES30(const DataBufferGLES30&) = delete;
    DataBufferGLES30& operator=(const DataBufferGLES30&) = delete;

    // Drawn in this frame or the previous one (wrapping frame arithmetic).
    bool IsInUse() const;
    // Hands the buffer back to its pool; the caller must not touch it afterwards.
    void Release();
    void Allocate(int32_t size) { AllocateWithData(size, nullptr); }
    void AllocateWithData(int32_t size, const void* data);
    // Storage of at least size bytes (the content stays when it is big enough already).
    void EnsureAllocated(int32_t size);
    void RecordAllocation(int32_t size);
    // Writes [offset, offset + size); a range outside the storage is refused with an error.
    void Upload(int32_t offset, int32_t size, const void* data);
    void RecordUpdate();
    // Null when GL refuses the mapping or the range lies outside the storage.
    void* Map(int32_t offset, int32_t size, GLbitfield access);
    void FlushMappedRange(int32_t offset, int32_t size);
    void Unmap();
    void RecordRender();

    GLuint GetName() const { return m_Name; }
    int32_t GetSize() const { return m_Size; }
    int32_t GetBinding() const { return m_Binding; }
    GLenum GetTarget() const { return m_Target; }
    GLenum GetUsage() const { return m_Usage; }
    bool IsAllocated() const { return m_Allocated; }
    uint32_t GetAllocationFrame() const { return m_AllocationFrame; }
    uint32_t GetLastUpdateFrame() const { return m_LastUpdateFrame; }
    uint32_t GetLastRenderFrame() const { return m_LastRenderFrame; }
    // For a lost context: the name is already invalid and is dropped without a GL call (its tracking
    // entry goes with it: the next context hands the same names out again).
    void ForgetName();
    // Tests script the frame stamps.
    void SetLastRenderFrame(uint32_t frame) { m_LastRenderFrame = frame; }

private:
    BufferManagerGLES30* m_Manager;
    GLuint m_Name = 0;
    int32_t m_Size;
    int32_t m_Binding;
    GLenum m_Target;
    GLenum m_Usage;
    bool m_Allocated = false;
    uint32_t m_AllocationFrame = 0;
    uint32_t m_LastUpdateFrame = 0;
    uint32_t m_LastRenderFrame = 0;
};

class BufferManagerGLES30
{
public:
    BufferManagerGLES30() = default;
    // Deletes the buffers it holds (the process-wide pool is never destroyed; tests make their own).
    ~BufferManagerGLES30();
    BufferManagerGLES30(const BufferManagerGLES30&) = delete;
    BufferManagerGLES30& operator=(const BufferManagerGLES30&) = delete;

    // A free buffer of the binding whose size is at least size and below twice it, else a new one. A
    // negative size is reported and treated as 0. A request above the size limit is reported and refused:
    // null, with no GL call (callers compute their sizes in 64 bits and pass them here unconverted).
    DataBufferGLES30* AcquireBuffer(int64_t size, int32_t binding);
    // The largest buffer the pool hands out. ES 3.0 has no query for it: by default it is the most the
    // 32-bit size of a buffer record holds. Tests lower it to drive the refusal with small buffers.
    int32_t GetMaxBufferSize() const { return m_MaxBufferSize; }
    void SetMaxBufferSize(int32_t bytes) { m_MaxBufferSize = bytes; }
    void ReleaseBuffer(DataBufferGLES30* buffer);
    // End of a frame: counter + 1, finished in-flight buffers become free, and every tenth frame the free
    // lists are pruned.
    void AdvanceFrame();
    void UpdateAvailableBuffers();
    void PruneFreeBuffers();
    // The context was lost: every pooled buffer is freed without deleting its (invalid) name.
    void InvalidateAll();

    uint32_t GetFrameCounter() const { return m_FrameCounter; }
    // Tests script the counter.
    void SetFrameCounter(uint32_t frame) { m_FrameCounter = frame; }
    size_t GetInFlightCount() const { return m_InFlight.size(); }
    size_t GetFreeCount(int32_t binding) const;
    size_t GetFreeCount() const;
    // Buffers made and deleted by the pool since start (for the reuse figures).
    uint64_t GetCreatedCount() const { return m_Created; }
    uint64_t GetAcquireCount() const { return m_Acquired; }
    void NoteCreated() { ++m_Created; }

private:
    uint32_t m_FrameCounter = 0;
    std::vector<DataBufferGLES30*> m_InFlight;
    std::multimap<int32_t, DataBufferGLES30*> m_Free[kDataBufferBindingCount];
    uint64_t m_Created = 0;
    uint64_t m_Acquired = 0;
    int32_t m_MaxBufferSize = INT32_MAX;
};

// The process-wide pool, made on first use and never destroyed.
BufferManagerGLES30& GetBufferManagerGLES30();
