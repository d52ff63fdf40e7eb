/*
 * Wraps a native compute buffer in a managed object that holds it from construction until release.
 * Construct asks the engine to create the buffer, and Dispose, Release and the finaliser all go
 * through ReleaseStep, which destroys it and clears m_Ptr. Dispose also cancels finalisation, so
 * an object released by hand is not released again by the runtime. The free functions near the end
 * adapt these methods to the signatures that are registered.
 */
#include "Managed/KavraEngine/Rendering/ComputeBuffer.h"

#include <exception>

#include "Managed/KavraEngine/InternalCalls.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorHeap.h"

namespace kavraengine
{
using vantor::Method;

void ComputeBuffer::Construct(int32_t count, int32_t stride, ComputeBufferType type)
{
    m_Ptr = nullptr;
    InitBuffer(this, count, stride, type);
}

void ComputeBuffer::ReleaseStep()
{
    // Destroying comes first because the native call receives the wrapper, not the pointer;
    // clearing m_Ptr earlier would hand it an object that no longer names its buffer.
    DestroyBuffer(this);
    m_Ptr = nullptr;
}

void ComputeBuffer::Dispose()
{
    ReleaseStep();
    // Reached only if the release did not throw; otherwise finalisation is not cancelled here.
    vantor::SuppressFinalize(this);
}

void ComputeBuffer::Release()
{
    Dispose();
}

void ComputeBuffer::SetData(vantor::ManagedArray* data)
{
    // The element size comes from the array itself, so an array of floats sends 4.
    InternalSetData(data, vantor::MarshalSizeOfArrayElement(data));
}

void ComputeBuffer::CopyCount(ComputeBuffer* src, ComputeBuffer* dst, int32_t dstOffset)
{
    icall::Get_ComputeBuffer_CopyCount()(src, dst, dstOffset);
}

void ComputeBuffer::InitBuffer(ComputeBuffer* buf, int32_t count, int32_t stride, ComputeBufferType type)
{
    icall::Get_ComputeBuffer_InitBuffer()(buf, count, stride, static_cast<int32_t>(type));
}

void ComputeBuffer::DestroyBuffer(ComputeBuffer* buf)
{
    icall::Get_ComputeBuffer_DestroyBuffer()(buf);
}

void ComputeBuffer::InternalSetData(vantor::ManagedArray* data, int32_t elemSize)
{
    icall::Get_ComputeBuffer_InternalSetData()(this, data, elemSize);
}

namespace
{
void ComputeBuffer_ctor(ComputeBuffer* self, int32_t count, int32_t stride, ComputeBufferType type, const Method*)
{
    vantor::Ref<ComputeBuffer>(self)->Construct(count, stride, type);
}
void ComputeBuffer_Dispose(ComputeBuffer* self, const Method*)
{
    vantor::Ref<ComputeBuffer>(self)->Dispose();
}
void ComputeBuffer_Release(ComputeBuffer* self, const Method*)
{
    vantor::Ref<ComputeBuffer>(self)->Release();
}
// The release step, then System.Object's finaliser (which does nothing); an exception of the release
// step leaves after it, through the runtime's finaliser call, which logs it.
void ComputeBuffer_Finalize(ComputeBuffer* self, const Method*)
{
    // Stays empty when nothing is thrown, and an empty exception_ptr tests false below.
    std::exception_ptr raised;
    try
    {
        self->ReleaseStep();
    }
    catch (...)
    {
        raised = std::current_exception();
    }
    if (raised)
        std::rethrow_exception(raised);
}
} // namespace

// Finalize is entered as virtual because it overrides the one of System.Object.
VANTOR_CLASS_BEGIN(ComputeBuffer, "KavraEngine", "ComputeBuffer", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_Ptr, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &ComputeBuffer_ctor)
VANTOR_METHOD("Dispose", &ComputeBuffer_Dispose)
VANTOR_METHOD("Release", &ComputeBuffer_Release)
VANTOR_VIRTUAL_METHOD("Finalize", &ComputeBuffer_Finalize)
VANTOR_CLASS_END()
} // namespace kavraengine

VANTOR_ENUM_BEGIN(kavraengine::ComputeBufferType, "KavraEngine", "ComputeBufferType")
VANTOR_CLASS_END()
