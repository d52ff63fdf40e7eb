#pragma once

// Persistent events: script-side events with two kinds of listeners. Persistent listeners are stored with
// the owning object (target, method name, argument mode, stored argument) and resolved by name through the
// runtime's reflection on the first invocation after creation or loading; runtime listeners are actions
// added and removed while the game runs. Invoking an event calls the persistent listeners in stored
// order, then the runtime listeners in the order of adding. Main thread only; nothing is locked.
//
// Generic instances take value types (float, int32_t, bool, Color, Vector2) or pointers to managed
// classes as type arguments. StoredArgumentCall<vantor::Object*> is the shared instance for reference
// arguments: object-argument calls instantiate it at run time for the stored argument type.

#include "Managed/KavraEngine/Behaviours/EventAction.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/Reflection.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

#include <array>
#include <tuple>
#include <utility>

namespace kavraengine
{
// KavraEngine.ISerializationCallbackReceiver: OnBeforeSerialize before the field serializer writes the
// object, OnAfterDeserialize after it has read it.
struct ISerializationCallbackReceiver : vantor::Object
{
    VANTOR_DECLARE_CLASS(ISerializationCallbackReceiver);
};

enum class PersistentCallMode : int32_t
{
    FromEvent = 0, // the listener receives the event's own arguments
    NoArgument = 1,
    ObjectArgument = 2,
    IntArgument = 3,
    FloatArgument = 4,
    StringArgument = 5,
    BoolArgument = 6,
};

// Only Disabled has an effect at run time (the call is not resolved).
enum class PersistentCallState : int32_t
{
    Disabled = 0,
    AlwaysEnabled = 1,
    EnabledAtRuntime = 2,
};
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::PersistentCallMode);
VANTOR_DECLARE_ENUM(kavraengine::PersistentCallState);

namespace kavraengine
{
struct PersistentEventBase;

// The argument set of a stored call.
struct PersistentCallArguments : vantor::Object
{
    VANTOR_DECLARE_CLASS(PersistentCallArguments);
    vantor::Ref<kavraengine::Object> m_ObjectArgument;
    // Assembly-qualified name of the type the listener's parameter is expected to have.
    vantor::Ref<vantor::ManagedString> m_ObjectArgumentAssemblyTypeName;
    int32_t m_IntArgument;
    float m_FloatArgument;
    vantor::Ref<vantor::ManagedString> m_StringArgument;
    bool m_BoolArgument;

    static PersistentCallArguments* New();
};

struct RuntimeCallBase;

// One stored listener.
struct PersistentCall : vantor::Object
{
    VANTOR_DECLARE_CLASS(PersistentCall);
    vantor::Ref<kavraengine::Object> m_Target;
    vantor::Ref<vantor::ManagedString> m_MethodName;
    PersistentCallMode m_Mode;
    vantor::Ref<PersistentCallArguments> m_Arguments;
    PersistentCallState m_CallState;

    // A fresh argument set, state EnabledAtRuntime.
    static PersistentCall* New();
    // The target is alive and the method name is neither null nor empty.
    bool IsValid();
    // The resolved runtime call, or null (no event, disabled, no method found, unknown mode).
    RuntimeCallBase* CreateRuntimeCall(PersistentEventBase* event);
    // A StoredArgumentCall instantiated for the stored argument type.
    static RuntimeCallBase* CreateObjectArgumentCall(kavraengine::Object* target, vantor::MethodInfo* method,
                                                     PersistentCallArguments* arguments);
};

// The stored listeners of one event, in stored order.
struct PersistentCallGroup : vantor::Object
{
    VANTOR_DECLARE_CLASS(PersistentCallGroup);
    vantor::Ref<vantor::List<PersistentCall*>> m_Calls;

    static PersistentCallGroup* New();
};

// A resolved listener. Virtual Invoke(object[]) and Matches(target, method) follow the object slots.
struct RuntimeCallBase : vantor::Object
{
    VANTOR_DECLARE_CLASS(RuntimeCallBase);

    void Invoke(vantor::ArrayOf<vantor::Ref<vantor::Object>>* arguments);
    bool Matches(vantor::Object* target, vantor::MethodInfo* method);

    // Raises System.ArgumentNullException for a null target, then for a null method.
    static void CheckTargetAndMethod(vantor::Object* target, vantor::MethodInfo* method);
    // The delegate's method is static or its target reference is not null; a null delegate, or one
    // without a method, raises System.NullReferenceException.
    static bool CanInvokeDelegate(vantor::ManagedDelegate* action);
    // Null passes; an argument that is not an instance of `expected` raises System.ArgumentException.
    static void CheckArgumentType(vantor::Object* argument, vantor::Class* expected);
    template <class T> static void CheckArgumentType(vantor::Object* argument)
    {
        CheckArgumentType(argument, vantor::TypeTraits<T>::Get());
    }
    // Raises System.ArgumentException unless the array holds `count` elements (null: null reference).
    static void CheckArgumentCount(vantor::ManagedArray* arguments, int32_t count);
    // Delegate target and method information are the given objects (reference comparisons).
    static bool DelegateMatches(vantor::ManagedDelegate* action, vantor::Object* target,
                                vantor::MethodInfo* method);
    // A delegate of `delegateClass` bound to (target, method) by the runtime's reflection. With
    // `argumentClass` set (a one-parameter action instantiated at run time for a reference type) the
    // method's parameter must accept that class instead of the delegate's own parameter class.
    static vantor::ManagedDelegate* BindAction(vantor::Class* delegateClass, vantor::Class* argumentClass,
                                               vantor::Object* target, vantor::MethodInfo* method);
};

// A parameterless listener.
struct RuntimeCall : RuntimeCallBase
{
    VANTOR_DECLARE_CLASS(RuntimeCall);
    vantor::Ref<EventAction> m_Delegate;

    static RuntimeCall* New(vantor::Object* target, vantor::MethodInfo* method);
};

// The resolved listeners of one event: persistent, runtime, and the execute list that every invocation
// reuses.
struct RuntimeCallList : vantor::Object
{
    VANTOR_DECLARE_CLASS(RuntimeCallList);
    vantor::Ref<vantor::List<RuntimeCallBase*>> m_PersistentCalls;
    vantor::Ref<vantor::List<RuntimeCallBase*>> m_RuntimeCalls;
    vantor::Ref<vantor::List<RuntimeCallBase*>> m_ExecuteList;

    static RuntimeCallList* New();
    void AddPersistentCall(RuntimeCallBase* call);
    void AddRuntimeCall(RuntimeCallBase* call);
    void ClearPersistentCalls();
    // Removes every runtime call that matches (target, method).
    void RemoveRuntimeCalls(vantor::Object* target, vantor::MethodInfo* method);
    // Runs the persistent calls, then the runtime calls, as they were when the invocation began. A
    // listener's exception ends the invocation; the execute list is emptied on every exit.
    void Invoke(vantor::ArrayOf<vantor::Ref<vantor::Object>>* arguments);
};

void PersistentCallGroup_AddValidCallsTo(PersistentCallGroup* self, RuntimeCallList* list,
                                         PersistentEventBase* event);

// The base of every persistent event. Virtual ToString, OnBeforeSerialize, OnAfterDeserialize,
// FindEventMethod (abstract) and CreateCallForMethod (abstract) follow the object slots.
struct PersistentEventBase : vantor::Object
{
    VANTOR_DECLARE_CLASS(PersistentEventBase);
    vantor::Ref<RuntimeCallList> m_Calls;
    vantor::Ref<PersistentCallGroup> m_PersistentCalls;
    vantor::Ref<vantor::ManagedString> m_TypeName;
    bool m_CallsDirty;

    // The base constructor: dirty, an empty call list and group, the type name of the runtime type.
    void Construct();
    void AddRuntimeCall(RuntimeCallBase* call);
    void RemoveRuntimeListener(vantor::Object* target, vantor::MethodInfo* method);
    void Invoke(vantor::ArrayOf<vantor::Ref<vantor::Object>>* arguments);
    void RebuildPersistentCallsIfDirty();
    void MarkPersistentCallsDirty();
    void OnAfterDeserialize();
    vantor::MethodInfo* ResolvePersistentMethod(PersistentCall* call);
    vantor::MethodInfo* ResolveMethod(vantor::ManagedString* name, kavraengine::Object* target,
                                      PersistentCallMode mode, vantor::Class* argumentType);
    // Instance methods only (flags 52), the target's class and then its bases up to System.Object; each
    // parameter's type must agree with the given type on IsPrimitive. Null when none; a null target
    // raises System.NullReferenceException.
    static vantor::MethodInfo* FindValidMethod(vantor::Object* target, vantor::ManagedString* name,
                                               const vantor::Class* const* types, int32_t typeCount);
    vantor::MethodInfo* FindEventMethod(vantor::ManagedString* name, vantor::Object* target);
    RuntimeCallBase* CreateCallForMethod(vantor::Object* target, vantor::MethodInfo* method);
    vantor::ManagedString* ToString();
};

// The parameterless event.
struct PersistentEvent : PersistentEventBase
{
    VANTOR_DECLARE_CLASS(PersistentEvent);
    vantor::Ref<vantor::ArrayOf<vantor::Ref<vantor::Object>>> m_InvokeArray;

    // Runs the constructor.
    static PersistentEvent* New();
    void Invoke();
};

// The class of a stored type name: with the engine's assembly appended when the name carries no assembly
// part, else as stored, else KavraEngine.Object. Never raises.
vantor::Class* PersistentArgumentType(vantor::ManagedString* typeName);

namespace detail
{
// Generic type definitions, listed in the image: Family 0 EventAction`N, 1 RuntimeCall`N,
// 2 PersistentEvent`N, 3 StoredArgumentCall`1.
template <int Family, int N> struct PersistentGenericDefinition : vantor::Object
{
    VANTOR_DECLARE_CLASS(PersistentGenericDefinition);
};
const char* PersistentGenericName(int family, int n);
template <int Family, int N>
void PersistentGenericDefinition<Family, N>::VantorDescribe(vantor::ClassBuilder& vantorBuilder)
{
    vantorBuilder.Begin<PersistentGenericDefinition>("KavraEngine", PersistentGenericName(Family, N),
                                                     &vantor::ClassOf<vantor::Object>,
                                                     vantor::kTypePublic | vantor::kTypeAbstract);
    vantorBuilder.SetRuntimeFlags(vantor::kClassGenericDefinition);
}

template <class T> inline vantor::Object* ToObject(const T& value)
{
    if constexpr (vantor::TypeTraits<T>::kKind == vantor::TypeKind::Reference)
        return reinterpret_cast<vantor::Object*>(vantor::RawPtr(value));
    else
        return vantor::Box(value);
}
// A checked element back in its parameter type: references are cast (already checked), value types
// unboxed (another box raises System.InvalidCastException, null System.NullReferenceException).
template <class T> inline T FromObject(vantor::Object* object)
{
    if constexpr (vantor::TypeTraits<T>::kKind == vantor::TypeKind::Reference)
        return static_cast<T>(static_cast<void*>(object));
    else
        return vantor::UnboxAs<T>(object);
}
// The class each parameter position is checked against: the record's run-time argument for a
// one-parameter instance shared by reference types, else the static type argument.
template <class... A> inline std::array<vantor::Class*, sizeof...(A)> ParameterClasses(vantor::Object* self)
{
    std::array<vantor::Class*, sizeof...(A)> classes{vantor::TypeTraits<A>::Get()...};
    if constexpr (sizeof...(A) == 1)
        if (self->klass->genericArgument != nullptr)
            classes[0] = self->klass->genericArgument;
    return classes;
}
vantor::Object* ObjectArrayOfLength(int32_t length);
vantor::ManagedString* AssemblyQualifiedTypeName(vantor::Class* klass);
} // namespace detail

// KavraEngine.EventAction`N: an action returning nothing.
template <class... A> struct EventActionOf : vantor::MulticastDelegate
{
    using VantorDefinition = detail::PersistentGenericDefinition<0, sizeof...(A)>;
    VANTOR_DECLARE_GENERIC_CLASS(EventActionOf, VantorDefinition);

    void Invoke(A... values) { vantor::DelegateInvoke<void, A...>(this, values...); }
    static void ctor(EventActionOf* self, vantor::Object* target, void* method, const vantor::Method*)
    {
        vantor::DelegateInitialize(vantor::Ref<EventActionOf>(self).ptr, target,
                                   static_cast<const vantor::Method*>(method));
    }
    static void Invoke_(EventActionOf* self, A... values, const vantor::Method*)
    {
        vantor::Ref<EventActionOf>(self)->Invoke(values...);
    }
    // Value-type arguments travel boxed to the pool thread.
    static vantor::AsyncResult* BeginInvoke_(EventActionOf* self, A... values,
                                             vantor::AsyncCallback* callback, vantor::Object* state,
                                             const vantor::Method*)
    {
        vantor::Object* const arguments[] = {detail::ToObject(values)..., nullptr};
        return vantor::DelegateBeginInvoke(vantor::Ref<EventActionOf>(self).ptr, arguments, sizeof...(A),
                                           callback, state);
    }
    static void EndInvoke_(EventActionOf*, vantor::AsyncResult* result, const vantor::Method*)
    {
        vantor::DelegateEndInvoke(result);
    }
};

template <class... A> void EventActionOf<A...>::VantorDescribe(vantor::ClassBuilder& vantorBuilder)
{
    using Self = EventActionOf<A...>;
    vantorBuilder.Begin<Self>("KavraEngine", detail::PersistentGenericName(0, sizeof...(A)),
                              &vantor::ClassOf<vantor::MulticastDelegate>,
                              vantor::kTypePublic | vantor::kTypeSealed);
    VANTOR_METHOD(".ctor", &Self::ctor)
    VANTOR_VIRTUAL_METHOD("Invoke", &Self::Invoke_)
    VANTOR_VIRTUAL_METHOD("BeginInvoke", &Self::BeginInvoke_)
    VANTOR_VIRTUAL_METHOD("EndInvoke", &Self::EndInvoke_)
}

// KavraEngine.RuntimeCall`N: a listener with N parameters.
template <class... A> struct RuntimeCallOf : RuntimeCallBase
{
    using VantorDefinition = detail::PersistentGenericDefinition<1, sizeof...(A)>;
    VANTOR_DECLARE_GENERIC_CLASS(RuntimeCallOf, VantorDefinition);
    static constexpr int32_t kCount = static_cast<int32_t>(sizeof...(A));
    vantor::Ref<EventActionOf<A...>> m_Delegate;

    static RuntimeCallOf* New(vantor::Object* target, vantor::MethodInfo* method)
    {
        RuntimeCallOf* call = vantor::New<RuntimeCallOf>();
        ctor(call, target, method, nullptr);
        return call;
    }
    static RuntimeCallOf* New(EventActionOf<A...>* action)
    {
        RuntimeCallOf* call = vantor::New<RuntimeCallOf>();
        ctorAction(call, action, nullptr);
        return call;
    }

    static void ctor(RuntimeCallOf* self, vantor::Object* target, vantor::MethodInfo* method,
                     const vantor::Method*)
    {
        vantor::Ref<RuntimeCallOf> call(self);
        CheckTargetAndMethod(target, method);
        vantor::Class* argumentClass = nullptr;
        if constexpr (sizeof...(A) == 1)
        {
            vantor::Class* own = call->klass->genericArgument;
            if (own != nullptr && own != vantor::TypeTraits<A...>::Get())
                argumentClass = own;
        }
        vantor::ManagedDelegate* bound =
            BindAction(vantor::ClassOf<EventActionOf<A...>>(), argumentClass, target, method);
        call->m_Delegate =
            static_cast<EventActionOf<A...>*>(vantor::DelegateCombine(call->m_Delegate.ptr, bound));
    }
    static void ctorAction(RuntimeCallOf* self, EventActionOf<A...>* action, const vantor::Method*)
    {
        vantor::Ref<RuntimeCallOf>(self)->m_Delegate = action;
    }
    static void Invoke_(RuntimeCallOf* self, vantor::ArrayOf<vantor::Ref<vantor::Object>>* arguments,
                        const vantor::Method*)
    {
        vantor::Ref<RuntimeCallOf> call(self);
        CheckArgumentCount(arguments, kCount);
        const auto classes = detail::ParameterClasses<A...>(self);
        vantor::Object** elements = reinterpret_cast<vantor::Object**>(arguments->Elements());
        for (int32_t i = 0; i < kCount; ++i)
            CheckArgumentType(elements[i], classes[static_cast<size_t>(i)]);
        if (!CanInvokeDelegate(call->m_Delegate.ptr))
            return;
        CallWith(call->m_Delegate.ptr, elements, std::index_sequence_for<A...>());
    }
    static bool Matches_(RuntimeCallOf* self, vantor::Object* target, vantor::MethodInfo* method,
                         const vantor::Method*)
    {
        return DelegateMatches(vantor::Ref<RuntimeCallOf>(self)->m_Delegate.ptr, target, method);
    }

private:
    template <size_t... I>
    static void CallWith(EventActionOf<A...>* action, vantor::Object** elements, std::index_sequence<I...>)
    {
        // Converted left to right, so the first wrongly boxed value is the one reported.
        std::tuple<A...> values{detail::FromObject<A>(elements[I])...};
        action->Invoke(std::get<I>(values)...);
    }
};

template <class... A> void RuntimeCallOf<A...>::VantorDescribe(vantor::ClassBuilder& vantorBuilder)
{
    using Self = RuntimeCallOf<A...>;
    vantorBuilder.Begin<Self>("KavraEngine", detail::PersistentGenericName(1, sizeof...(A)),
                              &vantor::ClassOf<RuntimeCallBase>, vantor::kTypePublic);
    if constexpr (sizeof...(A) == 1)
        vantorBuilder.SetGenericArgument(&vantor::TypeTraits<A...>::Get);
    VANTOR_FIELD(m_Delegate, vantor::kFieldPrivate)
    VANTOR_METHOD(".ctor", &Self::ctor)
    if constexpr (sizeof...(A) == 1)
        VANTOR_METHOD(".ctor", &Self::ctorAction)
    VANTOR_VIRTUAL_METHOD("Invoke", &Self::Invoke_)
    VANTOR_VIRTUAL_METHOD("Matches", &Self::Matches_)
}

// KavraEngine.StoredArgumentCall`1: a one-parameter listener that always receives its stored argument.
template <class T> struct StoredArgumentCall : RuntimeCallOf<T>
{
    using VantorDefinition = detail::PersistentGenericDefinition<3, 1>;
    VANTOR_DECLARE_GENERIC_CLASS(StoredArgumentCall, VantorDefinition);
    vantor::Ref<vantor::ArrayOf<vantor::Ref<vantor::Object>>> m_Arg;

    static StoredArgumentCall* New(vantor::Object* target, vantor::MethodInfo* method, T argument)
    {
        StoredArgumentCall* call = vantor::New<StoredArgumentCall>();
        ctor(call, target, method, argument, nullptr);
        return call;
    }
    // An instance of `callClass` (this instance or one made from it by vantor::InstantiateSharedClass).
    static StoredArgumentCall* New(vantor::Class* callClass, vantor::Object* target,
                                   vantor::MethodInfo* method, T argument)
    {
        StoredArgumentCall* call = static_cast<StoredArgumentCall*>(vantor::ObjectNewOrThrow(callClass));
        ctor(call, target, method, argument, nullptr);
        return call;
    }

    static void ctor(StoredArgumentCall* self, vantor::Object* target, vantor::MethodInfo* method, T argument,
                     const vantor::Method*)
    {
        vantor::Ref<StoredArgumentCall> call(self);
        call->m_Arg =
            reinterpret_cast<vantor::ArrayOf<vantor::Ref<vantor::Object>>*>(detail::ObjectArrayOfLength(1));
        RuntimeCallOf<T>::ctor(self, target, method, nullptr);
        call->m_Arg->Elements()[0] = detail::ToObject(argument);
    }
    static void Invoke_(StoredArgumentCall* self, vantor::ArrayOf<vantor::Ref<vantor::Object>>*,
                        const vantor::Method*)
    {
        RuntimeCallOf<T>::Invoke_(self, vantor::Ref<StoredArgumentCall>(self)->m_Arg.ptr, nullptr);
    }
};

template <class T> void StoredArgumentCall<T>::VantorDescribe(vantor::ClassBuilder& vantorBuilder)
{
    using Self = StoredArgumentCall<T>;
    vantorBuilder.Begin<Self>("KavraEngine", detail::PersistentGenericName(3, 1),
                              &vantor::ClassOf<RuntimeCallOf<T>>, vantor::kTypePublic);
    vantorBuilder.SetGenericArgument(&vantor::TypeTraits<T>::Get);
    VANTOR_FIELD(m_Arg, vantor::kFieldPrivate)
    VANTOR_METHOD(".ctor", &Self::ctor)
    VANTOR_VIRTUAL_METHOD("Invoke", &Self::Invoke_)
}

// KavraEngine.PersistentEvent`N: an event whose listeners receive N values.
template <class... A> struct PersistentEventOf : PersistentEventBase
{
    using VantorDefinition = detail::PersistentGenericDefinition<2, sizeof...(A)>;
    VANTOR_DECLARE_GENERIC_CLASS(PersistentEventOf, VantorDefinition);
    vantor::Ref<vantor::ArrayOf<vantor::Ref<vantor::Object>>> m_InvokeArray;

    static PersistentEventOf* New()
    {
        PersistentEventOf* event = vantor::New<PersistentEventOf>();
        ctor(event, nullptr);
        return event;
    }

    void AddListener(EventActionOf<A...>* action) { AddRuntimeCall(CreateCallForAction(action)); }
    void RemoveListener(EventActionOf<A...>* action)
    {
        vantor::Ref<EventActionOf<A...>> a(action);
        RemoveRuntimeListener(a->target,
                              static_cast<vantor::MethodInfo*>(vantor::MethodGetObject(a->method)));
    }
    static RuntimeCallBase* CreateCallForAction(EventActionOf<A...>* action)
    {
        return RuntimeCallOf<A...>::New(action);
    }
    // Stores the values (value types boxed) in the shared invoke array, then invokes.
    void Invoke(A... values)
    {
        vantor::Ref<vantor::ArrayOf<vantor::Ref<vantor::Object>>> array = m_InvokeArray;
        size_t i = 0;
        ((array->Elements()[i++] = detail::ToObject(values)), ...);
        PersistentEventBase::Invoke(array.ptr);
    }

    static void ctor(PersistentEventOf* self, const vantor::Method*)
    {
        vantor::Ref<PersistentEventOf> event(self);
        event->m_InvokeArray = reinterpret_cast<vantor::ArrayOf<vantor::Ref<vantor::Object>>*>(
            detail::ObjectArrayOfLength(static_cast<int32_t>(sizeof...(A))));
        event->Construct();
    }
    static void AddListener_(PersistentEventOf* self, EventActionOf<A...>* action, const vantor::Method*)
    {
        vantor::Ref<PersistentEventOf>(self)->AddListener(action);
    }
    static void RemoveListener_(PersistentEventOf* self, EventActionOf<A...>* action, const vantor::Method*)
    {
        vantor::Ref<PersistentEventOf>(self)->RemoveListener(action);
    }
    static vantor::Ref<RuntimeCallBase> CreateCallForAction_(void*, EventActionOf<A...>* action,
                                                             const vantor::Method*)
    {
        return CreateCallForAction(action);
    }
    static void Invoke_(PersistentEventOf* self, A... values, const vantor::Method*)
    {
        vantor::Ref<PersistentEventOf>(self)->Invoke(values...);
    }
    static vantor::Ref<vantor::MethodInfo> FindEventMethod_(PersistentEventOf*, vantor::ManagedString* name,
                                                            vantor::Object* target, const vantor::Method*)
    {
        const vantor::Class* const types[] = {vantor::TypeTraits<A>::Get()..., nullptr};
        return FindValidMethod(target, name, types, static_cast<int32_t>(sizeof...(A)));
    }
    static vantor::Ref<RuntimeCallBase> CreateCallForMethod_(PersistentEventOf*, vantor::Object* target,
                                                             vantor::MethodInfo* method,
                                                             const vantor::Method*)
    {
        return RuntimeCallOf<A...>::New(target, method);
    }
};

template <class... A> void PersistentEventOf<A...>::VantorDescribe(vantor::ClassBuilder& vantorBuilder)
{
    using Self = PersistentEventOf<A...>;
    vantorBuilder.Begin<Self>("KavraEngine", detail::PersistentGenericName(2, sizeof...(A)),
                              &vantor::ClassOf<PersistentEventBase>,
                              vantor::kTypePublic | vantor::kTypeSerializable);
    VANTOR_FIELD(m_InvokeArray, vantor::kFieldPrivate)
    VANTOR_METHOD(".ctor", &Self::ctor)
    if constexpr (sizeof...(A) == 1)
    {
        VANTOR_METHOD("AddListener", &Self::AddListener_)
        VANTOR_METHOD("RemoveListener", &Self::RemoveListener_)
        VANTOR_STATIC_METHOD("CreateCallForAction", &Self::CreateCallForAction_)
    }
    if constexpr (sizeof...(A) <= 2)
        VANTOR_METHOD("Invoke", &Self::Invoke_)
    VANTOR_VIRTUAL_METHOD("FindEventMethod", &Self::FindEventMethod_)
    VANTOR_VIRTUAL_METHOD("CreateCallForMethod", &Self::CreateCallForMethod_)
}
} // namespace kavraengine
