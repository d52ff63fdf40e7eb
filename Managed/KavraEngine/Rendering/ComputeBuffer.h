#pragma once

// KavraEngine.ComputeBuffer: a device buffer of count elements of stride bytes, owned through the one
// field of the managed object from the constructor to the release step (Dispose, Release, or the
// finaliser of a buffer never released).

#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
// Type bits: raw (byte-addressed), append and counter (both with the hidden counter CopyCount copies),
// and draw-indirect arguments.
enum class ComputeBufferType : int32_t
{
    Default = 0,
    Raw = 1,
    Append = 2,
    Counter = 4,
    DrawIndirect = 256,
};

struct ComputeBuffer : vantor::Object
{
    VANTOR_DECLARE_CLASS(ComputeBuffer);

    // The engine buffer; null when there is none (before InitBuffer and after the release step).
    void* m_Ptr;

    // A count of 0 or less, a stride of 0 or less, or more than 2^31 - 1 bytes in all raise
    // System.ArgumentException and leave the object without a buffer.
    void Construct(int32_t count, int32_t stride, ComputeBufferType type);
    // The release step and no finaliser; a second call frees nothing.
    void Dispose();
    void Release();
    // The array's elements as bytes (its element type's unmanaged size each), cut to the buffer. A null
    // array raises System.NullReferenceException, an array of references System.ArgumentException, a
    // released buffer System.NullReferenceException "GetRef".
    void SetData(vantor::ManagedArray* data);
    // The source's hidden counter, written at the offset into the destination; nothing for missing
    // buffers or a source without a counter.
    static void CopyCount(ComputeBuffer* src, ComputeBuffer* dst, int32_t dstOffset);

    static void InitBuffer(ComputeBuffer* buf, int32_t count, int32_t stride, ComputeBufferType type);
    static void DestroyBuffer(ComputeBuffer* buf);
    void InternalSetData(vantor::ManagedArray* data, int32_t elemSize);

    // Frees the engine buffer and zeroes the field.
    void ReleaseStep();
};
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::ComputeBufferType);
