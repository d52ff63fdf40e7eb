/*
 * Calls managed methods through the runtime and keeps their exceptions away from the engine
 * caller. Each invoke variant that goes ahead ends in InvokeWith, which clears the exception slot,
 * makes the call and, on a raise, stores the exception, logs it if asked and returns null. The
 * name lookups narrow down step by step to one search that accepts any parameter count, so
 * matching the arguments to the method found is left to Check or FitToMethod.
 */
#include "Runtime/Scripting/ScriptingInvocation.h"

#include <cstring>

#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingRecord.h"

void InvocationArguments::ReportTooManyArguments()
{
    ErrorFormat("A scripting invocation takes at most %d arguments", kMaxArguments);
}

ScriptingStringPtr InvocationArguments::AddString(const char* utf8)
{
    // Room is checked before the managed string is made, so a refused argument allocates nothing
    // and the caller gets null.
    if (!Reserve())
        return nullptr;
    ScriptingStringPtr string = ScriptingStringNew(utf8);
    // A reference goes in as the object pointer itself, while a scalar goes in as the address of
    // its slot in m_Scalars.
    m_Arguments[m_Count] = string;
    m_Kinds[m_Count++] = kString;
    return string;
}

void InvocationArguments::FitToMethod(ScriptingMethod method)
{
    const int parameterCount = ScriptingMethodGetParamCount(method);
    // With 3 arguments and a one-parameter method the count becomes 1. Too few arguments are left
    // as they are, so Check still fails for them.
    if (parameterCount < m_Count)
        m_Count = parameterCount;
}

ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeWith(void** arguments, ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    // The runtime directly: this is the per-frame path of every script callback.
    ScriptingObjectPtr result = method.method != nullptr
                                    ? vantor::RuntimeInvoke(method.method, object, arguments, exception)
                                    : nullptr;
    if (*exception == nullptr)
        return result;
    // A later successful call does not reset this, so only *exception tells whether the current
    // call raised.
    lastException = *exception;
    if (logException)
        LogManagedException(*exception, objectInstanceIDContextForException, "");
    return nullptr;
}

ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke(ScriptingExceptionPtr* exception)
{
    return InvokeWith(nullptr, exception);
}

// Only the caller's copy is dropped: InvokeWith still fills lastException and logs. Invoke is
// virtual, so a ScriptingInvocation passes its arguments from here too.
ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeDiscardException()
{
    ScriptingExceptionPtr exception = nullptr;
    return Invoke(&exception);
}

ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeIfArgumentsMatch()
{
    if (!Check())
        return nullptr;
    ScriptingExceptionPtr exception = nullptr;
    return Invoke(&exception);
}

bool ScriptingInvocationNoArgs::InvokeForBoolean()
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = Invoke(&exception);
    if (exception != nullptr || result == nullptr)
        return false;
    // The exact class test keeps the read below from taking the bytes of some other returned
    // object for a bool.
    if (result->klass != vantor::TypeTraits<bool>::Get())
        return false;
    return *reinterpret_cast<const bool*>(reinterpret_cast<const char*>(result) +
                                          sizeof(vantor::ManagedObjectHeader));
}

ScriptingInvocation::ScriptingInvocation(const char* assemblyName, const char* nameSpace,
                                         const char* className, const char* methodName)
    : ScriptingInvocationNoArgs(FindScriptingMethodByNames(assemblyName, nameSpace, className, methodName))
{
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
    : ScriptingInvocationNoArgs(ScriptingFindMethod(klass, methodName, -1, 0))
{
}

ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* exception)
{
    // Scalar entries point into this object's own storage, so it must stay in place until the call
    // returns.
    return InvokeWith(arguments.GetArguments(), exception);
}

ScriptingObjectPtr ScriptingInvocation::Invoke()
{
    ScriptingExceptionPtr exception = nullptr;
    return Invoke(&exception);
}

bool ScriptingInvocation::Check() const
{
    return ScriptingInvocationNoArgs::Check() && arguments.GetCount() == ScriptingMethodGetParamCount(method);
}

ScriptingMethod FindScriptingMethodByNames(const char* assemblyName, const char* nameSpace,
                                           const char* className, const char* methodName)
{
    return FindScriptingMethodWithFlags(assemblyName, nameSpace, className, methodName, 0);
}

ScriptingMethod FindScriptingMethodWithFlags(const char* assemblyName, const char* nameSpace,
                                             const char* className, const char* methodName, uint32_t flags)
{
    return FindScriptingMethodInHierarchy(FindScriptingClass(assemblyName, nameSpace, className), methodName,
                                          flags);
}

ScriptingMethod FindScriptingMethodInHierarchy(ScriptingClassPtr klass, const char* methodName,
                                               uint32_t flags)
{
    // FindScriptingMethodWithFlags passes its class lookup straight in, so a class that was not
    // found ends here.
    if (klass == nullptr)
        return kNullScriptingMethod;
    // ScriptingFindMethod continues in the base classes itself unless flag 8 is set.
    return ScriptingFindMethod(klass, methodName, -1, flags);
}

void ScriptingClassCollectMethods(ScriptingClassPtr klass, std::vector<ScriptingMethod>& out, uint32_t flags)
{
    // Nothing is deduplicated: an override and the base method it replaces can both be appended,
    // the derived one first.
    for (ScriptingClassPtr k = klass; k != nullptr; k = k->parent)
    {
        for (uint32_t i = 0; i < k->methodCount; ++i)
        {
            const vantor::Method* m = k->methods[i];
            if (MethodPassesSearchFlags(flags, !vantor::MethodIsStatic(m), m->parameterCount))
                out.push_back(ScriptingMethod{m, 0});
        }
        if (flags & kMethodSearchThisClassOnly)
            break;
    }
}
