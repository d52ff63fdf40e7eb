// The callbacks of KavraEngine.ComputeBuffer: the engine buffer behind the managed object's one field,
// from its constructor to its release step.

#include <cstdint>

#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Shaders/Compute/ComputeBuffer.h"

namespace
{
// The engine buffer in the managed object's field; null for a null object or a released buffer.
ComputeBuffer* NativeBuffer(ScriptingObjectPtr self)
{
    return static_cast<ComputeBuffer*>(ScriptingObjectGetTrackedRecord(self));
}
} // namespace

// A buffer of count elements of stride bytes each; its size must be 1 byte to 2^31 - 1 bytes. Anything
// else raises System.ArgumentException and makes nothing (the field stays zero).
void ComputeBuffer_InitBuffer(ScriptingObjectPtr self, int32_t count, int32_t stride, int32_t type)
{
    if (self == nullptr)
        RaiseNullWrapperArgument();
    if (count <= 0)
        RaiseArgumentException("Attempting to create a zero length compute buffer");
    if (stride <= 0)
        RaiseArgumentException("Attempting to create a compute buffer with a stride of %d bytes", stride);
    if (int64_t(count) * int64_t(stride) > INT32_MAX)
        RaiseArgumentException("Attempting to create a compute buffer of %d elements of %d bytes: more than "
                               "2147483647 bytes",
                               count, stride);
    ScriptingObjectSetTrackedRecord(self, ComputeBufferInitBuffer(count, stride, uint32_t(type)));
}

// Frees the engine buffer; the managed side zeroes its field afterwards, so a second release frees nothing.
void ComputeBuffer_DestroyBuffer(ScriptingObjectPtr self)
{
    ComputeBuffer* buffer = NativeBuffer(self);
    if (buffer != nullptr)
        ComputeBufferDestroyBuffer(buffer);
}

// The array's bytes (length x elementSize, sized in 64 bits), cut to the buffer's size in whole strides.
void ComputeBuffer_InternalSetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int32_t elementSize)
{
    ComputeBuffer* buffer = NativeBuffer(self);
    if (buffer == nullptr)
        RaiseNullReferenceException("GetRef");
    const int length = data != nullptr ? int(ScriptingArrayGetLength(data)) : 0;
    if (length <= 0 || elementSize <= 0)
        return;
    ComputeBufferInternalSetData(buffer, ScriptingArrayElementAddress(data, 0, elementSize), length, elementSize);
}

// Nothing for a missing buffer on either side.
void ComputeBuffer_CopyCount(ScriptingObjectPtr source, ScriptingObjectPtr destination, int32_t destinationOffset)
{
    ComputeBufferCopyCount(NativeBuffer(source), NativeBuffer(destination), destinationOffset);
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/ComputeBufferBindings.def"
#undef KAVRA_BINDING
