/*
 * Turns stored listener descriptions into callable objects and runs them together with the
 * listeners added at run time. When an event fires and its dirty flag is set, its valid
 * PersistentCalls are resolved by method name against their targets, wrapped as RuntimeCallBase
 * objects and put into the event's RuntimeCallList, which then runs them. What depends on the
 * event's argument list sits behind two virtual slots, FindEventMethod and CreateCallForMethod.
 * The free functions near the end are the managed entry points, which the closing class blocks
 * register by name. After a change to stored calls, MarkPersistentCallsDirty must run before the
 * next firing to make it take effect.
 */
#include "Managed/KavraEngine/Behaviours/PersistentEvents.h"

#include <cstring>
#include <string>

#include "Managed/KavraEngine/Behaviours/Attributes.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorReflectInvoke.h"

namespace kavraengine
{
using vantor::Class;
using vantor::ManagedString;
using vantor::Method;
using vantor::MethodInfo;
using vantor::Ref;
using ObjectArray = vantor::ArrayOf<vantor::Ref<vantor::Object>>;
using CallList = vantor::List<RuntimeCallBase*>;

namespace
{
constexpr const char* kEngineAssemblySuffix =
    ", KavraEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
// Instance, public and non-public: static methods are never listeners.
constexpr int32_t kListenerBindingFlags =
    vantor::kBindingInstance | vantor::kBindingPublic | vantor::kBindingNonPublic;
// Pins the flags to the values of .NET's BindingFlags: 4 for instance, 16 for public and 32 for
// non-public add up to 52. Static would be 8 and is left out.
static_assert(kListenerBindingFlags == 52);
constexpr const char* kToStringSeparator = " ";

// Converts a managed string to a std::string. The buffer is made one byte longer than the text to
// leave room for the terminator, and pop_back then drops that byte: "Run" needs 4 bytes while
// converting and ends with size 3.
std::string Utf8(const ManagedString* text)
{
    // Null becomes the empty string, so callers such as FindValidMethod need a single test for a
    // missing name.
    if (text == nullptr)
        return std::string();
    std::string out(vantor::StringUtf8Length(text) + 1, '\0');
    vantor::StringToUtf8(text, out.data(), out.size());
    out.pop_back();
    return out;
}

bool IsNullOrEmpty(const ManagedString* text)
{
    return text == nullptr || text->length == 0;
}

// The reflection object that stands for a method record. DelegateMatches compares these objects by
// pointer, so the removal of listeners depends on one record giving the same object each time.
MethodInfo* InfoOf(const Method* method)
{
    return static_cast<MethodInfo*>(vantor::MethodGetObject(method));
}

// Virtual-method records of the abstract slots, looked up once.
const Method* BaseMethod(Class* klass, const char* name, int parameterCount)
{
    // The search stays in the declaring class, so the result is the abstract declaration itself.
    // The name and the parameter count must agree with what the class blocks at the end register,
    // for instance "Matches" with 2 parameters; a rename there has to be repeated in the slot
    // functions below.
    return vantor::FindMethod(klass, name, parameterCount, vantor::kSearchThisClassOnly);
}
const Method* RuntimeCallInvokeSlot()
{
    // A function-local static is initialised on the first call, so the lookup waits until the slot
    // is first needed and later firings reuse the record.
    static const Method* s_Method = BaseMethod(vantor::ClassOf<RuntimeCallBase>(), "Invoke", 1);
    return s_Method;
}
const Method* RuntimeCallMatchesSlot()
{
    static const Method* s_Method = BaseMethod(vantor::ClassOf<RuntimeCallBase>(), "Matches", 2);
    return s_Method;
}
const Method* FindEventMethodSlot()
{
    static const Method* s_Method = BaseMethod(vantor::ClassOf<PersistentEventBase>(), "FindEventMethod", 2);
    return s_Method;
}
const Method* CreateCallForMethodSlot()
{
    static const Method* s_Method =
        BaseMethod(vantor::ClassOf<PersistentEventBase>(), "CreateCallForMethod", 2);
    return s_Method;
}

CallList* NewCallList()
{
    return CallList::New();
}

// The converted constructors; the native New functions run them too.
void Call_ctor(PersistentCall* self, const Method*);
void Group_ctor(PersistentCallGroup* self, const Method*);
void RuntimeCall_ctor(RuntimeCall* self, vantor::Object* target, MethodInfo* method, const Method*);
void List_ctor(RuntimeCallList* self, const Method*);
void Plain_ctor(PersistentEvent* self, const Method*);
} // namespace

namespace detail
{
// Looks up the managed name of a type by family and number of type arguments. The rows are
// delegate, runtime call, event and stored-argument call; the column is the argument count,
// written after a backtick as is usual for .NET generics. Family 2 with n 3 gives
// "PersistentEvent`3". The indexes are used as they come, so family must lie in 0 to 3 and n in 0
// to 4.
const char* PersistentGenericName(int family, int n)
{
    static const char* const kNames[4][5] = {
        {"EventAction", "EventAction`1", "EventAction`2", "EventAction`3", "EventAction`4"},
        {"RuntimeCall", "RuntimeCall`1", "RuntimeCall`2", "RuntimeCall`3", "RuntimeCall`4"},
        {"PersistentEvent", "PersistentEvent`1", "PersistentEvent`2", "PersistentEvent`3",
         "PersistentEvent`4"},
        {"StoredArgumentCall", "StoredArgumentCall`1", "StoredArgumentCall`2", "StoredArgumentCall`3",
         "StoredArgumentCall`4"},
    };
    return kNames[family][n];
}

vantor::Object* ObjectArrayOfLength(int32_t length)
{
    return vantor::ArrayNew(vantor::ClassOf<vantor::Object>(), length);
}

ManagedString* AssemblyQualifiedTypeName(Class* klass)
{
    char buffer[512];
    return vantor::StringNew(vantor::ClassGetAssemblyQualifiedName(klass, buffer, sizeof(buffer)));
}
} // namespace detail

// Finds the class a stored type name stands for, trying the engine assembly first, then the name
// exactly as stored, and settling for kavraengine::Object. An unknown or empty name therefore
// gives a usable class and callers do not test for null.
Class* PersistentArgumentType(ManagedString* typeName)
{
    if (IsNullOrEmpty(typeName))
        return vantor::ClassOf<kavraengine::Object>();
    const std::string stored = Utf8(typeName);
    std::string name = stored;
    // A comma is taken as the sign that the name already carries its assembly. A bare name such as
    // "System.String" is first tried as an engine type.
    if (name.find(',') == std::string::npos)
        name += kEngineAssemblySuffix;
    if (Class* klass = vantor::TypeFromName(name.c_str()))
        return klass;
    // Second attempt for bare names that do not belong to the engine assembly: here
    // "System.String" is looked up without the suffix.
    if (Class* klass = vantor::TypeFromName(stored.c_str()))
        return klass;
    return vantor::ClassOf<kavraengine::Object>();
}

// PersistentCallArguments, PersistentCall, PersistentCallGroup

PersistentCallArguments* PersistentCallArguments::New()
{
    return vantor::New<PersistentCallArguments>();
}

PersistentCall* PersistentCall::New()
{
    PersistentCall* call = vantor::New<PersistentCall>();
    // The native path runs the same constructor as managed code, so both kinds of caller get a
    // call with an arguments object and an enabled state. The null method record is harmless
    // because Call_ctor ignores that parameter.
    Call_ctor(call, nullptr);
    return call;
}

// Tells whether the stored call has something to run. The target is tested with the engine's own
// inequality instead of a pointer comparison, so the engine decides which objects count as
// missing. Whether the method exists on the target is not tested here; that comes out in
// CreateRuntimeCall.
bool PersistentCall::IsValid()
{
    return kavraengine::Object::NotEqual(m_Target.ptr, nullptr) && !IsNullOrEmpty(m_MethodName.ptr);
}

// Builds the callable form of this stored call: the event resolves the method, then the mode picks
// the call class and the stored argument to bind. Null comes back for a null event, a disabled
// call, a method that cannot be resolved or an unknown mode, and
// PersistentCallGroup_AddValidCallsTo leaves such calls out. IsValid should have passed first,
// because resolving a method on a null target raises a null reference.
RuntimeCallBase* PersistentCall::CreateRuntimeCall(PersistentEventBase* event)
{
    if (event == nullptr || m_CallState == PersistentCallState::Disabled)
        return nullptr;
    MethodInfo* method = event->ResolvePersistentMethod(this);
    if (method == nullptr)
        return nullptr;
    kavraengine::Object* target = m_Target.ptr;
    switch (m_Mode)
    {
    // The listener takes the event's own arguments. Their types are known to the derived event
    // class, so building the call is left to its CreateCallForMethod.
    case PersistentCallMode::FromEvent:
        return event->CreateCallForMethod(target, method);
    case PersistentCallMode::NoArgument:
        // A plain RuntimeCall ignores the argument array, so a parameterless listener can hang on
        // an event that passes arguments.
        return RuntimeCall::New(target, method);
    case PersistentCallMode::ObjectArgument:
        return CreateObjectArgumentCall(target, method, m_Arguments.ptr);
    case PersistentCallMode::IntArgument:
        // The stored value is read now, when the call is built. A later edit of m_IntArgument
        // needs MarkPersistentCallsDirty before the next firing picks it up, and the same holds
        // for the other stored arguments.
        return StoredArgumentCall<int32_t>::New(target, method, m_Arguments->m_IntArgument);
    case PersistentCallMode::FloatArgument:
        return StoredArgumentCall<float>::New(target, method, m_Arguments->m_FloatArgument);
    case PersistentCallMode::StringArgument:
    {
        // Strings share the code of the reference instance, in a record that carries System.String.
        Class* callClass = vantor::InstantiateSharedClass(
            vantor::ClassOf<StoredArgumentCall<vantor::Object*>>(), vantor::ClassOf<ManagedString>());
        return StoredArgumentCall<vantor::Object*>::New(callClass, target, method,
                                                        m_Arguments->m_StringArgument.ptr);
    }
    case PersistentCallMode::BoolArgument:
        return StoredArgumentCall<bool>::New(target, method, m_Arguments->m_BoolArgument);
    }
    return nullptr;
}

// Builds a StoredArgumentCall whose type argument is known only at run time, from the stored type
// name. It picks the class record for that type, finds the constructor taking target, method and
// argument, swaps an argument of the wrong type for null, and then allocates the object and runs
// the constructor on it.
RuntimeCallBase* PersistentCall::CreateObjectArgumentCall(kavraengine::Object* target, MethodInfo* method,
                                                          PersistentCallArguments* arguments)
{
    Ref<PersistentCallArguments> stored(arguments);
    Class* argumentType = PersistentArgumentType(stored->m_ObjectArgumentAssemblyTypeName.ptr);
    // The instance for the argument type: a run-time record over the shared reference code, or one of the
    // value-type instances.
    Class* callClass = nullptr;
    // Reference types share one body of code, so a record can be made for any of them at run time.
    // For value types there are just the three instances below; with another one, such as
    // System.Double, callClass stays null and the constructor test further down raises a null
    // reference.
    if (!vantor::ClassIsValueType(argumentType))
        callClass = vantor::InstantiateSharedClass(vantor::ClassOf<StoredArgumentCall<vantor::Object*>>(),
                                                   argumentType);
    else if (argumentType == vantor::TypeTraits<int32_t>::Get())
        callClass = vantor::ClassOf<StoredArgumentCall<int32_t>>();
    else if (argumentType == vantor::TypeTraits<float>::Get())
        callClass = vantor::ClassOf<StoredArgumentCall<float>>();
    else if (argumentType == vantor::TypeTraits<bool>::Get())
        callClass = vantor::ClassOf<StoredArgumentCall<bool>>();
    // The constructor's signature in order: engine object, method, then the argument type itself.
    // The third entry varies with the instance, so it has to be the same class that was used to
    // choose callClass.
    const Class* const parameterTypes[] = {vantor::ClassOf<kavraengine::Object>(),
                                           vantor::ClassOf<MethodInfo>(), argumentType};
    const Method* constructor =
        callClass != nullptr
            ? vantor::FindMethodByTypes(callClass, ".ctor", kListenerBindingFlags, parameterTypes, 3)
            : nullptr;
    if (constructor == nullptr)
        vantor::RaiseNullReference();

    vantor::Object* argument = stored->m_ObjectArgument.ptr;
    // An argument that is not of the declared type is replaced by null, and the listener is still
    // called. If the stored type names one class and the object belongs to an unrelated one, the
    // listener receives null. The inequality test comes first so that klass is not read through a
    // null pointer.
    if (kavraengine::Object::NotEqual(stored->m_ObjectArgument.ptr, nullptr) &&
        !vantor::ClassIsSubclassOf(argument->klass, argumentType))
        argument = nullptr;
    // This allocates the object without running a constructor; one of the two branches below does
    // that.
    vantor::Object* call = vantor::ObjectNewOrThrow(callClass);
    if (vantor::ClassIsValueType(argumentType))
    {
        // The reflection call takes its arguments as an object array, filled in the order of
        // parameterTypes.
        ObjectArray* values = reinterpret_cast<ObjectArray*>(detail::ObjectArrayOfLength(3));
        values->Elements()[0] = target;
        values->Elements()[1] = method;
        values->Elements()[2] = argument;
        vantor::MethodInvokeObjects(constructor, call, values);
    }
    else
    {
        // A run-time record is not a subclass of the shared one whose constructor it runs, so the
        // constructor is entered through its invoker rather than the checked reflection call.
        void* values[] = {target, method, argument};
        constructor->invoker(constructor, call, values);
    }
    // The cast is checked: an object that is no RuntimeCallBase comes out as null, which
    // AddValidCallsTo treats like any other call that could not be built.
    return static_cast<RuntimeCallBase*>(vantor::IsInst(call, vantor::ClassOf<RuntimeCallBase>()));
}

PersistentCallGroup* PersistentCallGroup::New()
{
    PersistentCallGroup* group = vantor::New<PersistentCallGroup>();
    Group_ctor(group, nullptr);
    return group;
}

// Appends a runtime call for each stored call that is valid and can be built, in stored order,
// which becomes the order of execution. It does not empty the list first: with two stored
// listeners, a second pass over a list already filled would leave four entries. The caller must
// see to it that the persistent half is empty.
void PersistentCallGroup_AddValidCallsTo(PersistentCallGroup* self, RuntimeCallList* list,
                                         PersistentEventBase* event)
{
    Ref<vantor::List<PersistentCall*>> calls = Ref<PersistentCallGroup>(self)->m_Calls;
    for (int32_t i = 0; i < calls->Count(); ++i)
    {
        Ref<PersistentCall> call(calls->At(i));
        // This test guards the next step, since FindValidMethod raises on a null target. One
        // listener without a target is passed over and the rest are still added.
        if (!call->IsValid())
            continue;
        if (RuntimeCallBase* runtimeCall = call->CreateRuntimeCall(event))
            Ref<RuntimeCallList>(list)->AddPersistentCall(runtimeCall);
    }
}

// Runtime calls

void RuntimeCallBase::Invoke(ObjectArray* arguments)
{
    // RuntimeCallBase::Invoke is not a C++ virtual. The override is found through the object's
    // run-time class and the slot of the abstract declaration, so classes made at run time are
    // reached as well.
    vantor::CallVirtual<void>(RuntimeCallInvokeSlot(), this, arguments);
}

bool RuntimeCallBase::Matches(vantor::Object* target, MethodInfo* method)
{
    return vantor::CallVirtual<bool>(RuntimeCallMatchesSlot(), this, target, method);
}

// Raises ArgumentNullException for the first missing value; when both are null the message names
// target. Since the target is demanded before the method is looked at, constructors using this
// check refuse a null target for static methods too.
void RuntimeCallBase::CheckTargetAndMethod(vantor::Object* target, MethodInfo* method)
{
    if (target == nullptr)
        vantor::RaiseByClass(vantor::ClassOf<vantor::ArgumentNullException>(),
                             "Value cannot be null.\nParameter name: target");
    if (method == nullptr)
        vantor::RaiseByClass(vantor::ClassOf<vantor::ArgumentNullException>(),
                             "Value cannot be null.\nParameter name: method");
}

// An instance method needs a target, while a static one may run without. A null delegate, or one
// with no method, raises a null reference and does not merely answer false.
bool RuntimeCallBase::CanInvokeDelegate(vantor::ManagedDelegate* action)
{
    if (action == nullptr || action->method == nullptr)
        vantor::RaiseNullReference();
    return vantor::MethodIsStatic(action->method) || action->target != nullptr;
}

void RuntimeCallBase::CheckArgumentType(vantor::Object* argument, Class* expected)
{
    if (argument == nullptr || vantor::ClassIsSubclassOf(argument->klass, expected))
        return;
    char given[256];
    char wanted[256];
    vantor::RaiseArgumentException("Passed argument 'args[0]' is of the wrong type. Type:%s Expected:%s",
                                   vantor::ClassGetFullName(argument->klass, given, sizeof(given)),
                                   vantor::ClassGetFullName(expected, wanted, sizeof(wanted)));
}

// The count must match exactly: for a listener of two arguments, arrays of one and of three are
// both refused. A null array raises a null reference before its length is read.
void RuntimeCallBase::CheckArgumentCount(vantor::ManagedArray* arguments, int32_t count)
{
    if (arguments == nullptr)
        vantor::RaiseNullReference();
    if (arguments->Length() != static_cast<uint32_t>(count))
        vantor::RaiseArgumentException("Passed argument 'args' is invalid size. Expected size is %d", count);
}

// Both halves are compared by identity. The target is not put through the engine's inequality, so
// a listener can still be removed when the engine already regards its target as gone.
bool RuntimeCallBase::DelegateMatches(vantor::ManagedDelegate* action, vantor::Object* target,
                                      MethodInfo* method)
{
    Ref<vantor::ManagedDelegate> d(action);
    return d->target == target && InfoOf(d->method) == method;
}

// Creates the delegate a typed call will run. Without an argument class, DelegateCreate does the
// binding and its checking. With one, the fit is checked here against the run-time argument type,
// because the shared delegate's own signature says just System.Object, and the delegate is then
// made directly from the record.
vantor::ManagedDelegate* RuntimeCallBase::BindAction(Class* delegateClass, Class* argumentClass,
                                                     vantor::Object* target, MethodInfo* method)
{
    const Method* record = vantor::MethodFromObject(method);
    // For the argument class System.String, a void method taking Object fits, since a string can
    // be passed as an Object. One taking Int32 is refused because the shared code hands over a
    // reference, and one returning a value is refused as well.
    if (argumentClass == nullptr)
        return vantor::DelegateCreate(delegateClass, target, record);
    // The shared instance's delegate takes System.Object: the method must take the run-time argument.
    const bool fits = record != nullptr && record->parameterCount == 1 &&
                      record->returnType->klass == vantor::TypeTraits<void>::Get() &&
                      !vantor::ClassIsValueType(record->parameters[0]->klass) &&
                      vantor::ClassIsSubclassOf(argumentClass, record->parameters[0]->klass) &&
                      (vantor::MethodIsStatic(record) ||
                       (target != nullptr && vantor::ClassIsSubclassOf(target->klass, record->klass)));
    // A missing record also makes fits false, so this test has to stand before the next one for
    // the error to name the real cause.
    if (record == nullptr)
        vantor::RaiseByClass(vantor::ClassOf<vantor::ArgumentNullException>(),
                             "Value cannot be null.\nParameter name: method");
    if (!fits)
        vantor::RaiseArgumentException("method arguments are incompatible");
    // A static method is bound without a target, a form that CanInvokeDelegate accepts.
    return vantor::DelegateNew(delegateClass, vantor::MethodIsStatic(record) ? nullptr : target, record);
}

RuntimeCall* RuntimeCall::New(vantor::Object* target, MethodInfo* method)
{
    RuntimeCall* call = vantor::New<RuntimeCall>();
    RuntimeCall_ctor(call, target, method, nullptr);
    return call;
}

// RuntimeCallList

RuntimeCallList* RuntimeCallList::New()
{
    RuntimeCallList* list = vantor::New<RuntimeCallList>();
    List_ctor(list, nullptr);
    return list;
}

void RuntimeCallList::AddPersistentCall(RuntimeCallBase* call)
{
    m_PersistentCalls->Add(call);
}

void RuntimeCallList::AddRuntimeCall(RuntimeCallBase* call)
{
    m_RuntimeCalls->Add(call);
}

// Empties the half built from stored calls. Listeners added at run time live in a list of their
// own and survive, which matters because they could not be rebuilt from stored data.
void RuntimeCallList::ClearPersistentCalls()
{
    CallList::Clear(m_PersistentCalls.ptr, nullptr);
}

// Removes every run-time listener bound to this target and method, duplicates included. The first
// pass collects the matches, and the list is changed after all calls have answered, so an
// exception out of Matches leaves it as it was. Stored listeners are not touched.
void RuntimeCallList::RemoveRuntimeCalls(vantor::Object* target, MethodInfo* method)
{
    Ref<CallList> runtimeCalls = m_RuntimeCalls;
    CallList* matching = NewCallList();
    for (int32_t i = 0; i < runtimeCalls->Count(); ++i)
    {
        RuntimeCallBase* call = runtimeCalls->At(i);
        if (Ref<RuntimeCallBase>(call)->Matches(target, method))
            matching->Add(call);
    }
    // Going backwards keeps the indexes still to be visited valid. For A, B, A with A matching,
    // index 2 goes first and then index 0, leaving B; a forward loop would step over the entry
    // that slides into a freed place.
    for (int32_t i = runtimeCalls->Count() - 1; i >= 0; --i)
        if (CallList::IndexOf(matching, runtimeCalls->At(i), nullptr) >= 0)
            CallList::RemoveAt(runtimeCalls.ptr, i, nullptr);
}

// Runs a copy of both lists, so a listener may add or remove listeners while the event fires
// without disturbing the loop; such a change shows from the next firing on. Stored listeners are
// copied first and thus run before those added at run time, each group in the order of its list.
// The copy goes into one list kept for reuse, which must be empty on entry.
void RuntimeCallList::Invoke(ObjectArray* arguments)
{
    Ref<CallList> execute = m_ExecuteList;
    for (int32_t i = 0; i < m_PersistentCalls->Count(); ++i)
        execute->Add(m_PersistentCalls->At(i));
    for (int32_t i = 0; i < m_RuntimeCalls->Count(); ++i)
        execute->Add(m_RuntimeCalls->At(i));
    // Emptied on every exit: a listener's exception must not leave entries that would run again, before
    // the fresh ones, in the next invocation.
    struct EmptyOnExit
    {
        CallList* list;
        ~EmptyOnExit() { CallList::Clear(list, nullptr); }
    } emptyOnExit{execute.ptr};
    // The length is read again before every step: an invocation from inside a listener empties the list.
    for (int32_t i = 0; i < execute->Count(); ++i)
        Ref<RuntimeCallBase>(execute->At(i))->Invoke(arguments);
}

// PersistentEventBase

void PersistentEventBase::Construct()
{
    // Starting dirty makes the first firing build the stored calls. The call list and the group
    // must exist before other members are used, as those read them without a test.
    m_CallsDirty = true;
    m_Calls = RuntimeCallList::New();
    m_PersistentCalls = PersistentCallGroup::New();
    // The name comes from the object's run-time class, so a derived event records its own type and
    // not this base.
    m_TypeName = detail::AssemblyQualifiedTypeName(klass);
}

void PersistentEventBase::AddRuntimeCall(RuntimeCallBase* call)
{
    m_Calls->AddRuntimeCall(call);
}

void PersistentEventBase::RemoveRuntimeListener(vantor::Object* target, MethodInfo* method)
{
    m_Calls->RemoveRuntimeCalls(target, method);
}

// The rebuild must come before the run, or stored listeners would be missing from the first firing
// and stale after a change. Nothing is resolved until this point: loading an event just sets the
// flag, and the cost of finding methods falls on the first firing.
void PersistentEventBase::Invoke(ObjectArray* arguments)
{
    RebuildPersistentCallsIfDirty();
    m_Calls->Invoke(arguments);
}

// Relies on one rule: while the flag is set, the persistent half of m_Calls is empty. Construct
// begins with a new list and MarkPersistentCallsDirty clears it before setting the flag. Setting
// the flag without clearing would add the stored listeners a second time.
void PersistentEventBase::RebuildPersistentCallsIfDirty()
{
    if (!m_CallsDirty)
        return;
    PersistentCallGroup_AddValidCallsTo(m_PersistentCalls.ptr, m_Calls.ptr, this);
    // Cleared after the build, so an exception on the way leaves the event marked for another
    // attempt.
    m_CallsDirty = false;
}

// To be called after stored calls change. The old runtime calls are dropped at once and new ones
// are made at the next Invoke.
void PersistentEventBase::MarkPersistentCallsDirty()
{
    m_Calls->ClearPersistentCalls();
    m_CallsDirty = true;
}

// Loading may have replaced the stored calls, so whatever was built from the former ones is
// discarded. The type name is written afresh from the run-time class, and whatever name the data
// held is overwritten.
void PersistentEventBase::OnAfterDeserialize()
{
    MarkPersistentCallsDirty();
    m_TypeName = detail::AssemblyQualifiedTypeName(klass);
}

// Unpacks the stored call for ResolveMethod. The argument type is worked out in each mode,
// although just ObjectArgument uses it; for the others an empty type name simply gives
// kavraengine::Object.
MethodInfo* PersistentEventBase::ResolvePersistentMethod(PersistentCall* call)
{
    Ref<PersistentCall> stored(call);
    Class* argumentType = PersistentArgumentType(stored->m_Arguments->m_ObjectArgumentAssemblyTypeName.ptr);
    return ResolveMethod(stored->m_MethodName.ptr, stored->m_Target.ptr, stored->m_Mode, argumentType);
}

// Translates the listener mode into a parameter list and searches the target for a method of that
// shape. IntArgument with the name "SetScore" looks for SetScore taking one int. FromEvent is
// handed to the derived event, which knows its own parameters, and an unknown mode gives null.
MethodInfo* PersistentEventBase::ResolveMethod(ManagedString* name, kavraengine::Object* target,
                                               PersistentCallMode mode, Class* argumentType)
{
    const Class* type = nullptr;
    switch (mode)
    {
    case PersistentCallMode::FromEvent:
        return FindEventMethod(name, target);
    case PersistentCallMode::NoArgument:
        // The variable type doubles as a parameter list: its address with count 0 means no
        // parameters, and with count 1, as at the end, a list of one.
        return FindValidMethod(target, name, &type, 0);
    case PersistentCallMode::ObjectArgument:
        // A null class stands for the engine's base object, so managed callers of ResolveMethod
        // may leave the type out.
        type = argumentType != nullptr ? argumentType : vantor::ClassOf<kavraengine::Object>();
        break;
    case PersistentCallMode::IntArgument:
        type = vantor::TypeTraits<int32_t>::Get();
        break;
    case PersistentCallMode::FloatArgument:
        type = vantor::TypeTraits<float>::Get();
        break;
    case PersistentCallMode::StringArgument:
        type = vantor::ClassOf<ManagedString>();
        break;
    case PersistentCallMode::BoolArgument:
        type = vantor::TypeTraits<bool>::Get();
        break;
    default:
        return nullptr;
    }
    return FindValidMethod(target, name, &type, 1);
}

// Looks for an instance method with this name and these parameter types, from the target's own
// class upwards and stopping before System.Object, and returns the first that passes the checks.
// Null means that there is none, and the listener is then left out. When a candidate is refused,
// the walk goes on with the parent class, so a usable method further up can still be found.
MethodInfo* PersistentEventBase::FindValidMethod(vantor::Object* target, ManagedString* name,
                                                 const Class* const* types, int32_t typeCount)
{
    if (target == nullptr)
        vantor::RaiseNullReference();
    const std::string methodName = Utf8(name);
    // Stored names come from data files: constructors and class initialisers
    // (".ctor", ".cctor") would rebuild the live target on every firing.
    if (methodName.empty() || methodName[0] == '.')
        return nullptr;
    for (Class* type = target->klass; type != nullptr && type != vantor::ClassOf<vantor::Object>();
         type = type->parent)
    {
        const Method* method =
            vantor::FindMethodByTypes(type, methodName.c_str(), kListenerBindingFlags, types, typeCount);
        // An abstract method has no body to call; an open generic definition no instance to call.
        if (method == nullptr || (method->flags & (vantor::kMethodAbstract | vantor::kMethodGenericDefinition)))
            continue;
        // Parameter by parameter, both sides must be primitive or both not. If int was asked for
        // and the candidate takes System.Object, the pair is primitive against non-primitive and
        // the candidate is refused, since the typed call passes a bare int. An int against a float
        // passes this test; telling those apart is left to the lookup.
        bool agrees = true;
        for (uint16_t i = 0; agrees && i < method->parameterCount; ++i)
            agrees =
                vantor::ClassIsPrimitive(method->parameters[i]->klass) == vantor::ClassIsPrimitive(types[i]);
        if (agrees)
            return InfoOf(method);
    }
    return nullptr;
}

MethodInfo* PersistentEventBase::FindEventMethod(ManagedString* name, vantor::Object* target)
{
    // The override returns a Ref, as FindEventMethodFn declares, so the call must name that type
    // and unwrap the pointer afterwards. CreateCallForMethod below follows the same pattern.
    return vantor::CallVirtual<Ref<MethodInfo>>(FindEventMethodSlot(), this, name, target).ptr;
}

RuntimeCallBase* PersistentEventBase::CreateCallForMethod(vantor::Object* target, MethodInfo* method)
{
    return vantor::CallVirtual<Ref<RuntimeCallBase>>(CreateCallForMethodSlot(), this, target, method).ptr;
}

ManagedString* PersistentEventBase::ToString()
{
    // The object's default text, not a further override.
    static const Method* s_ObjectToString = BaseMethod(vantor::ClassOf<vantor::Object>(), "ToString", 0);
    // CallMethod runs exactly this record. Virtual dispatch would lead back to Event_ToString and
    // recurse without end.
    ManagedString* plain = vantor::CallMethod<ManagedString*>(s_ObjectToString, this);
    vantor::StringBuilder* text = vantor::StringBuilder::New();
    text->Append(plain);
    text->AppendUtf8(kToStringSeparator);
    text->Append(detail::AssemblyQualifiedTypeName(klass));
    return text->ToManagedString();
}

// PersistentEvent

PersistentEvent* PersistentEvent::New()
{
    PersistentEvent* event = vantor::New<PersistentEvent>();
    Plain_ctor(event, nullptr);
    return event;
}

// Passes the empty array made once in the constructor, so firing a plain event allocates no
// argument array.
void PersistentEvent::Invoke()
{
    PersistentEventBase::Invoke(m_InvokeArray.ptr);
}

// Converted entry points

namespace
{
// The fields keep the values New left in them, which is why PersistentCallArguments::New has no
// constructor call to make.
void Arguments_ctor(PersistentCallArguments*, const Method*) {}
Ref<kavraengine::Object> Arguments_GetObjectArgument(PersistentCallArguments* self, const Method*)
{
    return Ref<PersistentCallArguments>(self)->m_ObjectArgument;
}
Ref<ManagedString> Arguments_GetObjectArgumentTypeName(PersistentCallArguments* self, const Method*)
{
    return Ref<PersistentCallArguments>(self)->m_ObjectArgumentAssemblyTypeName;
}
int32_t Arguments_GetIntArgument(PersistentCallArguments* self, const Method*)
{
    return Ref<PersistentCallArguments>(self)->m_IntArgument;
}
float Arguments_GetFloatArgument(PersistentCallArguments* self, const Method*)
{
    return Ref<PersistentCallArguments>(self)->m_FloatArgument;
}
Ref<ManagedString> Arguments_GetStringArgument(PersistentCallArguments* self, const Method*)
{
    return Ref<PersistentCallArguments>(self)->m_StringArgument;
}
bool Arguments_GetBoolArgument(PersistentCallArguments* self, const Method*)
{
    return Ref<PersistentCallArguments>(self)->m_BoolArgument;
}

void Call_ctor(PersistentCall* self, const Method*)
{
    Ref<PersistentCall> call(self);
    // CreateRuntimeCall and ResolvePersistentMethod read through m_Arguments without a test, so a
    // new call gets its arguments object here, whatever its mode.
    call->m_Arguments = PersistentCallArguments::New();
    // A new call is enabled; with Disabled, CreateRuntimeCall would return null and the listener
    // would be skipped.
    call->m_CallState = PersistentCallState::EnabledAtRuntime;
}
Ref<kavraengine::Object> Call_GetTarget(PersistentCall* self, const Method*)
{
    return Ref<PersistentCall>(self)->m_Target;
}
Ref<ManagedString> Call_GetMethodName(PersistentCall* self, const Method*)
{
    return Ref<PersistentCall>(self)->m_MethodName;
}
PersistentCallMode Call_GetMode(PersistentCall* self, const Method*)
{
    return Ref<PersistentCall>(self)->m_Mode;
}
Ref<PersistentCallArguments> Call_GetArguments(PersistentCall* self, const Method*)
{
    return Ref<PersistentCall>(self)->m_Arguments;
}
bool Call_IsValid(PersistentCall* self, const Method*)
{
    return Ref<PersistentCall>(self)->IsValid();
}
Ref<RuntimeCallBase> Call_CreateRuntimeCall(PersistentCall* self, PersistentEventBase* event, const Method*)
{
    return Ref<PersistentCall>(self)->CreateRuntimeCall(event);
}
// The leading void* holds the place of self, which a static method does not have, and is ignored.
// CanInvokeDelegate and FindValidMethod have the same unused first parameter.
Ref<RuntimeCallBase> Call_CreateObjectArgumentCall(void*, kavraengine::Object* target, MethodInfo* method,
                                                   PersistentCallArguments* arguments, const Method*)
{
    return PersistentCall::CreateObjectArgumentCall(target, method, arguments);
}

void Group_ctor(PersistentCallGroup* self, const Method*)
{
    Ref<PersistentCallGroup>(self)->m_Calls = vantor::List<PersistentCall*>::New();
}
void Group_AddValidCallsTo(PersistentCallGroup* self, RuntimeCallList* list, PersistentEventBase* event,
                           const Method*)
{
    PersistentCallGroup_AddValidCallsTo(self, list, event);
}

void CallBase_ctor(RuntimeCallBase*, const Method*) {}
// The second constructor of the base class, for subclasses that bind a target and method. Both are
// registered as ".ctor" and differ by their parameters; the one above checks nothing.
void CallBase_ctorChecked(RuntimeCallBase*, vantor::Object* target, MethodInfo* method, const Method*)
{
    RuntimeCallBase::CheckTargetAndMethod(target, method);
}
bool CallBase_CanInvokeDelegate(void*, vantor::ManagedDelegate* action, const Method*)
{
    return RuntimeCallBase::CanInvokeDelegate(action);
}

// Binds the method to the target as an EventAction. The arguments are checked before the delegate
// is made, so a null raises an error that names the parameter. On a new object m_Delegate is null,
// and combining null with the bound delegate gives the bound delegate.
void RuntimeCall_ctor(RuntimeCall* self, vantor::Object* target, MethodInfo* method, const Method*)
{
    Ref<RuntimeCall> call(self);
    RuntimeCallBase::CheckTargetAndMethod(target, method);
    vantor::ManagedDelegate* bound =
        vantor::DelegateCreate(vantor::ClassOf<EventAction>(), target, vantor::MethodFromObject(method));
    call->m_Delegate = static_cast<EventAction*>(vantor::DelegateCombine(call->m_Delegate.ptr, bound));
}
// The argument array is ignored, as an EventAction takes nothing. If an instance method has lost
// its target the call does nothing and the remaining listeners still run.
void RuntimeCall_Invoke(RuntimeCall* self, ObjectArray*, const Method*)
{
    Ref<RuntimeCall> call(self);
    if (RuntimeCallBase::CanInvokeDelegate(call->m_Delegate.ptr))
        call->m_Delegate->Invoke();
}
bool RuntimeCall_Matches(RuntimeCall* self, vantor::Object* target, MethodInfo* method, const Method*)
{
    return RuntimeCallBase::DelegateMatches(Ref<RuntimeCall>(self)->m_Delegate.ptr, target, method);
}

// The other list operations use these three without a test, so they must be created before the
// list is handed out.
void List_ctor(RuntimeCallList* self, const Method*)
{
    Ref<RuntimeCallList> list(self);
    list->m_PersistentCalls = NewCallList();
    list->m_RuntimeCalls = NewCallList();
    list->m_ExecuteList = NewCallList();
}
void List_AddPersistentCall(RuntimeCallList* self, RuntimeCallBase* call, const Method*)
{
    Ref<RuntimeCallList>(self)->AddPersistentCall(call);
}
void List_AddRuntimeCall(RuntimeCallList* self, RuntimeCallBase* call, const Method*)
{
    Ref<RuntimeCallList>(self)->AddRuntimeCall(call);
}
void List_ClearPersistentCalls(RuntimeCallList* self, const Method*)
{
    Ref<RuntimeCallList>(self)->ClearPersistentCalls();
}
void List_RemoveRuntimeCalls(RuntimeCallList* self, vantor::Object* target, MethodInfo* method, const Method*)
{
    Ref<RuntimeCallList>(self)->RemoveRuntimeCalls(target, method);
}
void List_Invoke(RuntimeCallList* self, ObjectArray* arguments, const Method*)
{
    Ref<RuntimeCallList>(self)->Invoke(arguments);
}

void Event_ctor(PersistentEventBase* self, const Method*)
{
    Ref<PersistentEventBase>(self)->Construct();
}
void Event_AddRuntimeCall(PersistentEventBase* self, RuntimeCallBase* call, const Method*)
{
    Ref<PersistentEventBase>(self)->AddRuntimeCall(call);
}
void Event_RemoveRuntimeListener(PersistentEventBase* self, vantor::Object* target, MethodInfo* method,
                                 const Method*)
{
    Ref<PersistentEventBase>(self)->RemoveRuntimeListener(target, method);
}
void Event_Invoke(PersistentEventBase* self, ObjectArray* arguments, const Method*)
{
    Ref<PersistentEventBase>(self)->Invoke(arguments);
}
void Event_RebuildPersistentCallsIfDirty(PersistentEventBase* self, const Method*)
{
    Ref<PersistentEventBase>(self)->RebuildPersistentCallsIfDirty();
}
void Event_MarkPersistentCallsDirty(PersistentEventBase* self, const Method*)
{
    Ref<PersistentEventBase>(self)->MarkPersistentCallsDirty();
}
Ref<ManagedString> Event_ToString(PersistentEventBase* self, const Method*)
{
    return Ref<PersistentEventBase>(self)->ToString();
}
// Nothing needs preparing: the stored calls are already in the form that is saved. The method
// exists because the interface declares it.
void Event_OnBeforeSerialize(PersistentEventBase*, const Method*) {}
void Event_OnAfterDeserialize(PersistentEventBase* self, const Method*)
{
    Ref<PersistentEventBase>(self)->OnAfterDeserialize();
}
Ref<MethodInfo> Event_ResolvePersistentMethod(PersistentEventBase* self, PersistentCall* call, const Method*)
{
    return Ref<PersistentEventBase>(self)->ResolvePersistentMethod(call);
}
Ref<MethodInfo> Event_ResolveMethod(PersistentEventBase* self, ManagedString* name,
                                    kavraengine::Object* target, PersistentCallMode mode,
                                    vantor::Object* argumentType, const Method*)
{
    return Ref<PersistentEventBase>(self)->ResolveMethod(name, target, mode,
                                                         vantor::ClassFromSystemType(argumentType));
}
Ref<MethodInfo> Event_FindValidMethod(void*, vantor::Object* target, ManagedString* name,
                                      vantor::ArrayOf<vantor::Ref<vantor::Object>>* types, const Method*)
{
    // A null type array counts as an empty one and asks for a method without parameters.
    const int32_t count = types != nullptr ? types->Count() : 0;
    Class* classes[8] = {};
    // The classes go into a fixed array of eight, so the count must be checked before the loop
    // writes to it: 8 types fill it and 9 raise an argument error.
    if (count > 8)
        vantor::RaiseArgumentException("A listener takes at most 8 parameters.");
    for (int32_t i = 0; i < count; ++i)
    {
        classes[i] = vantor::ClassFromSystemType(types->Elements()[i].ptr);
        // A null entry is refused here, because the search reads each class when it compares
        // parameters.
        if (classes[i] == nullptr)
            vantor::RaiseNullReference();
    }
    return PersistentEventBase::FindValidMethod(target, name, classes, count);
}

// The empty array is made once per event and reused for each firing; it has no elements, so
// sharing it between nested firings does no harm.
void Plain_ctor(PersistentEvent* self, const Method*)
{
    Ref<PersistentEvent> event(self);
    event->m_InvokeArray = reinterpret_cast<ObjectArray*>(detail::ObjectArrayOfLength(0));
    event->Construct();
}
void Plain_Invoke(PersistentEvent* self, const Method*)
{
    Ref<PersistentEvent>(self)->Invoke();
}
Ref<MethodInfo> Plain_FindEventMethod(PersistentEvent*, ManagedString* name, vantor::Object* target,
                                      const Method*)
{
    // With a count of 0 this entry is not read; it merely gives the search a valid address to
    // receive.
    const Class* none = nullptr;
    return PersistentEventBase::FindValidMethod(target, name, &none, 0);
}
// For a plain event, FromEvent and NoArgument both look for a parameterless method and both end in
// a RuntimeCall.
Ref<RuntimeCallBase> Plain_CreateCallForMethod(PersistentEvent*, vantor::Object* target, MethodInfo* method,
                                               const Method*)
{
    return RuntimeCall::New(target, method);
}

using ReceiverFn = void (*)(ISerializationCallbackReceiver*, const Method*);
using InvokeFn = void (*)(RuntimeCallBase*, ObjectArray*, const Method*);
using MatchesFn = bool (*)(RuntimeCallBase*, vantor::Object*, MethodInfo*, const Method*);
using FindEventMethodFn = Ref<MethodInfo> (*)(PersistentEventBase*, ManagedString*, vantor::Object*,
                                              const Method*);
using CreateCallFn = Ref<RuntimeCallBase> (*)(PersistentEventBase*, vantor::Object*, MethodInfo*,
                                              const Method*);
} // namespace

using namespace vantor;
using serialization::FormerlySerializedAsAttribute;

// The blocks from here on describe the classes to the runtime. An attribute line belongs to the
// field line above it, and the strings are names that stored data and name lookups go by, so they
// cannot be changed like ordinary identifiers. Abstract methods have no body to point to and give
// a function type in its place, one of the aliases above.
VANTOR_CLASS_BEGIN(ISerializationCallbackReceiver, "KavraEngine", "ISerializationCallbackReceiver",
                   vantor::Object, kTypePublic | kTypeInterface | kTypeAbstract)
VANTOR_ABSTRACT_METHOD("OnBeforeSerialize", ReceiverFn)
VANTOR_ABSTRACT_METHOD("OnAfterDeserialize", ReceiverFn)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(PersistentCallArguments, "KavraEngine", "PersistentCallArguments", vantor::Object,
                   kTypePublic | kTypeSerializable)
VANTOR_FIELD(m_ObjectArgument, kFieldPrivate)
VANTOR_FIELD_ATTRIBUTE(SerializeField, nullptr)
VANTOR_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, "objectArgument")
VANTOR_FIELD(m_ObjectArgumentAssemblyTypeName, kFieldPrivate)
VANTOR_FIELD_ATTRIBUTE(SerializeField, nullptr)
VANTOR_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, "objectArgumentAssemblyTypeName")
VANTOR_FIELD(m_IntArgument, kFieldPrivate)
VANTOR_FIELD_ATTRIBUTE(SerializeField, nullptr)
VANTOR_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, "intArgument")
VANTOR_FIELD(m_FloatArgument, kFieldPrivate)
VANTOR_FIELD_ATTRIBUTE(SerializeField, nullptr)
VANTOR_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, "floatArgument")
VANTOR_FIELD(m_StringArgument, kFieldPrivate)
VANTOR_FIELD_ATTRIBUTE(SerializeField, nullptr)
VANTOR_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, "stringArgument")
VANTOR_FIELD(m_BoolArgument, kFieldPrivate)
VANTOR_FIELD_ATTRIBUTE(SerializeField, nullptr)
VANTOR_METHOD(".ctor", &Arguments_ctor)
VANTOR_METHOD("GetObjectArgument", &Arguments_GetObjectArgument)
VANTOR_METHOD("GetObjectArgumentTypeName", &Arguments_GetObjectArgumentTypeName)
VANTOR_METHOD("GetIntArgument", &Arguments_GetIntArgument)
VANTOR_METHOD("GetFloatArgument", &Arguments_GetFloatArgument)
VANTOR_METHOD("GetStringArgument", &Arguments_GetStringArgument)
VANTOR_METHOD("GetBoolArgument", &Arguments_GetBoolArgument)
VANTOR_CLASS_END()

} // namespace kavraengine

// The enum blocks stand at global scope and spell out their types in full, which is why the
// namespace is closed before them and opened again after.
VANTOR_ENUM_BEGIN(kavraengine::PersistentCallMode, "KavraEngine", "PersistentCallMode")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(kavraengine::PersistentCallState, "KavraEngine", "PersistentCallState")
VANTOR_CLASS_END()

namespace kavraengine
{
using namespace vantor;
using serialization::FormerlySerializedAsAttribute;

// The remaining blocks follow the same pattern. In PersistentEventBase, m_Calls and m_CallsDirty
// are marked as not serialized, since the built calls can be made again from m_PersistentCalls.
// The abstract names "Invoke", "Matches", "FindEventMethod" and "CreateCallForMethod" are the ones
// the slot functions search for, and the overrides in RuntimeCall and PersistentEvent are
// registered under the same names.
VANTOR_CLASS_BEGIN(PersistentCall, "KavraEngine", "PersistentCall", vantor::Object,
                   kTypePublic | kTypeSerializable)
VANTOR_FIELD(m_Target, kFieldPrivate)
VANTOR_FIELD_ATTRIBUTE(SerializeField, nullptr)
VANTOR_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, "instance")
VANTOR_FIELD(m_MethodName, kFieldPrivate)
VANTOR_FIELD_ATTRIBUTE(SerializeField, nullptr)
VANTOR_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, "methodName")
VANTOR_FIELD(m_Mode, kFieldPrivate)
VANTOR_FIELD_ATTRIBUTE(SerializeField, nullptr)
VANTOR_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, "mode")
VANTOR_FIELD(m_Arguments, kFieldPrivate)
VANTOR_FIELD_ATTRIBUTE(SerializeField, nullptr)
VANTOR_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, "arguments")
VANTOR_FIELD(m_CallState, kFieldPrivate)
VANTOR_FIELD_ATTRIBUTE(SerializeField, nullptr)
VANTOR_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, "m_Enabled")
VANTOR_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, "enabled")
VANTOR_METHOD(".ctor", &Call_ctor)
VANTOR_METHOD("GetTarget", &Call_GetTarget)
VANTOR_METHOD("GetMethodName", &Call_GetMethodName)
VANTOR_METHOD("GetMode", &Call_GetMode)
VANTOR_METHOD("GetArguments", &Call_GetArguments)
VANTOR_METHOD("IsValid", &Call_IsValid)
VANTOR_METHOD("CreateRuntimeCall", &Call_CreateRuntimeCall)
VANTOR_STATIC_METHOD("CreateObjectArgumentCall", &Call_CreateObjectArgumentCall)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(PersistentCallGroup, "KavraEngine", "PersistentCallGroup", vantor::Object,
                   kTypePublic | kTypeSerializable)
VANTOR_FIELD(m_Calls, kFieldPrivate)
VANTOR_FIELD_ATTRIBUTE(SerializeField, nullptr)
VANTOR_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, "m_Listeners")
VANTOR_METHOD(".ctor", &Group_ctor)
VANTOR_METHOD("AddValidCallsTo", &Group_AddValidCallsTo)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RuntimeCallBase, "KavraEngine", "RuntimeCallBase", vantor::Object,
                   kTypePublic | kTypeAbstract)
VANTOR_METHOD(".ctor", &CallBase_ctor)
VANTOR_METHOD(".ctor", &CallBase_ctorChecked)
VANTOR_ABSTRACT_METHOD("Invoke", InvokeFn)
VANTOR_ABSTRACT_METHOD("Matches", MatchesFn)
VANTOR_STATIC_METHOD("CanInvokeDelegate", &CallBase_CanInvokeDelegate)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RuntimeCall, "KavraEngine", "RuntimeCall", RuntimeCallBase, kTypePublic)
VANTOR_FIELD(m_Delegate, kFieldPrivate)
VANTOR_METHOD(".ctor", &RuntimeCall_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &RuntimeCall_Invoke)
VANTOR_VIRTUAL_METHOD("Matches", &RuntimeCall_Matches)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RuntimeCallList, "KavraEngine", "RuntimeCallList", vantor::Object, kTypePublic)
VANTOR_FIELD(m_PersistentCalls, kFieldPrivate)
VANTOR_FIELD(m_RuntimeCalls, kFieldPrivate)
VANTOR_FIELD(m_ExecuteList, kFieldPrivate)
VANTOR_METHOD(".ctor", &List_ctor)
VANTOR_METHOD("AddPersistentCall", &List_AddPersistentCall)
VANTOR_METHOD("AddRuntimeCall", &List_AddRuntimeCall)
VANTOR_METHOD("ClearPersistentCalls", &List_ClearPersistentCalls)
VANTOR_METHOD("RemoveRuntimeCalls", &List_RemoveRuntimeCalls)
VANTOR_METHOD("Invoke", &List_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(PersistentEventBase, "KavraEngine", "PersistentEventBase", vantor::Object,
                   kTypePublic | kTypeAbstract | kTypeSerializable)
VANTOR_FIELD(m_Calls, kFieldPrivate | kFieldNotSerialized)
VANTOR_FIELD(m_PersistentCalls, kFieldPrivate)
VANTOR_FIELD_ATTRIBUTE(SerializeField, nullptr)
VANTOR_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, "m_PersistentListeners")
VANTOR_FIELD(m_TypeName, kFieldPrivate)
VANTOR_FIELD_ATTRIBUTE(SerializeField, nullptr)
VANTOR_FIELD(m_CallsDirty, kFieldPrivate | kFieldNotSerialized)
VANTOR_INTERFACE(ISerializationCallbackReceiver)
VANTOR_METHOD(".ctor", &Event_ctor)
VANTOR_VIRTUAL_METHOD("ToString", &Event_ToString)
VANTOR_VIRTUAL_METHOD("OnBeforeSerialize", &Event_OnBeforeSerialize)
VANTOR_VIRTUAL_METHOD("OnAfterDeserialize", &Event_OnAfterDeserialize)
VANTOR_ABSTRACT_METHOD("FindEventMethod", FindEventMethodFn)
VANTOR_ABSTRACT_METHOD("CreateCallForMethod", CreateCallFn)
VANTOR_METHOD("AddRuntimeCall", &Event_AddRuntimeCall)
VANTOR_METHOD("RemoveRuntimeListener", &Event_RemoveRuntimeListener)
VANTOR_METHOD("Invoke", &Event_Invoke)
VANTOR_METHOD("RebuildPersistentCallsIfDirty", &Event_RebuildPersistentCallsIfDirty)
VANTOR_METHOD("MarkPersistentCallsDirty", &Event_MarkPersistentCallsDirty)
VANTOR_METHOD("ResolvePersistentMethod", &Event_ResolvePersistentMethod)
VANTOR_METHOD("ResolveMethod", &Event_ResolveMethod)
VANTOR_STATIC_METHOD("FindValidMethod", &Event_FindValidMethod)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(PersistentEvent, "KavraEngine", "PersistentEvent", PersistentEventBase,
                   kTypePublic | kTypeSerializable)
VANTOR_FIELD(m_InvokeArray, kFieldPrivate)
VANTOR_METHOD(".ctor", &Plain_ctor)
VANTOR_METHOD("Invoke", &Plain_Invoke)
VANTOR_VIRTUAL_METHOD("FindEventMethod", &Plain_FindEventMethod)
VANTOR_VIRTUAL_METHOD("CreateCallForMethod", &Plain_CreateCallForMethod)
VANTOR_CLASS_END()

} // namespace kavraengine
