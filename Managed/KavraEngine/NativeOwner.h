#pragma once

// Managed classes that own a native object through their first field: the parameterless constructor makes
// it, the finaliser (run on the main thread) frees it. Script field serialization reads and fills the
// native object through that field.

#include "Platform/Vantor/VantorClasses.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace kavraengine
{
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
