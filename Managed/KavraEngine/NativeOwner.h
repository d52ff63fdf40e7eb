#pragma once

// Managed classes that own a native object through their first field: the parameterless constructor makes
// it, the finaliser (run on the main thread) frees it. Script field serialization reads and fills the
// native object through that field.

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace kavraengine
{
inline void RunBaseFinalizer(vantor::Object* self)
{
    vantor::CallMethod<void>(vantor::FindMethod(vantor::ClassOf<vantor::Object>(), "Finalize", 0), self);
}

// A finaliser's native clean-up, then the base finaliser, which runs also when the clean-up raised (the
// exception is raised again after it).
template <class Cleanup> void FinalizeThenBase(vantor::Object* self, Cleanup&& cleanup)
{
    try
    {
        cleanup();
    }
    catch (const vantor::ManagedException&)
    {
        RunBaseFinalizer(self);
        throw;
    }
    RunBaseFinalizer(self);
}

// Managed is the managed class, Native its native type.
template <class Managed, class Native> struct NativeOwner
{
    static void Construct(Managed* self, const vantor::Method*)
    {
        if (self->m_Ptr == nullptr)
            self->m_Ptr = KAVRA_NEW(Native, kMemScriptingNativeRuntime)();
    }
    static void Finalize(Managed* self, const vantor::Method*)
    {
        Native* native = static_cast<Native*>(self->m_Ptr);
        self->m_Ptr = nullptr;
        KAVRA_DELETE(native, kMemScriptingNativeRuntime);
    }
};
} // namespace kavraengine

// The class record: the native pointer, the constructor and the finaliser.
#define KAVRA_NATIVE_OWNER_CLASS(T, NATIVE, FLAGS)                                                           \
    VANTOR_CLASS_BEGIN(T, "KavraEngine", #T, vantor::Object, vantor::kTypePublic | (FLAGS))                  \
    VANTOR_FIELD(m_Ptr, vantor::kFieldPrivate)                                                               \
    VANTOR_METHOD(".ctor", (&::kavraengine::NativeOwner<T, NATIVE>::Construct))                              \
    VANTOR_VIRTUAL_METHOD("Finalize", (&::kavraengine::NativeOwner<T, NATIVE>::Finalize))                    \
    VANTOR_CLASS_END()
