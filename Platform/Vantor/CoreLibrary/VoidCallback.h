#pragma once
// System.VoidCallback`1: the class library's callback with one argument and no result. Invoke runs the
// chain oldest member first; BeginInvoke runs it on a pool thread (a value-type argument travels boxed)
// and EndInvoke waits for it, raising again what the call raised.

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace vantor
{
struct VoidCallbackDefinition : Object
{
    VANTOR_DECLARE_CLASS(VoidCallbackDefinition);
};

template <class T> struct VoidCallback : MulticastDelegate
{
    VANTOR_DECLARE_GENERIC_CLASS(VoidCallback, VoidCallbackDefinition);

    // A new callback bound to (target, method).
    static VoidCallback* New(Object* target, const Method* method)
    {
        return static_cast<VoidCallback*>(DelegateNew(ClassOf<VoidCallback>(), target, method));
    }
    // A null callback raises System.NullReferenceException.
    static void InvokeOn(VoidCallback* callback, T value) { DelegateInvoke<void, T>(callback, value); }

    static void ctor(VoidCallback* self, Object* target, void* method, const Method*)
    {
        DelegateInitialize(Ref<VoidCallback>(self).ptr, target, static_cast<const Method*>(method));
    }
    static void Invoke_(VoidCallback* self, T value, const Method*) { InvokeOn(Ref<VoidCallback>(self).ptr, value); }
    static AsyncResult* BeginInvoke_(VoidCallback* self, T value, AsyncCallback* callback, Object* state,
                                     const Method*)
    {
        Object* argument;
        if constexpr (TypeTraits<T>::kKind == TypeKind::Reference)
            argument = reinterpret_cast<Object*>(RawPtr(value));
        else
            argument = Box(value);
        Object* const arguments[] = {argument};
        return DelegateBeginInvoke(Ref<VoidCallback>(self).ptr, arguments, 1, callback, state);
    }
    static void EndInvoke_(VoidCallback*, AsyncResult* result, const Method*) { DelegateEndInvoke(result); }
};

VANTOR_GENERIC_CLASS_BEGIN(VoidCallback, "System", "VoidCallback`1", MulticastDelegate, kTypePublic | kTypeSealed)
VANTOR_METHOD(".ctor", &Self::ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &Self::Invoke_)
VANTOR_VIRTUAL_METHOD("BeginInvoke", &Self::BeginInvoke_)
VANTOR_VIRTUAL_METHOD("EndInvoke", &Self::EndInvoke_)
VANTOR_CLASS_END()
} // namespace vantor
