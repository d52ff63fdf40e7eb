#pragma once

// Calls into managed methods: a stack object naming method, target, up to ten typed arguments, the
// instance ID blamed in logs and whether an exception is logged. Managed exceptions never escape: they
// are stored, optionally logged once, and the result is null.

#include <cstring>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"

class InvocationArguments
{
public:
    enum Kind : int32_t
    {
        kBoolean = 0,
        kInt = 1,
        kFloat = 2,
        kString = 3,
        kObject = 4,
        kStruct = 5, // address of value data
        kArray = 6,
    };
    static constexpr int kMaxArguments = 10;

    InvocationArguments() { Clear(); }
    // Inline: the block is set up on every engine-to-script call.
    void Clear()
    {
        std::memset(m_Scalars, 0, sizeof(m_Scalars));
        std::memset(m_Arguments, 0, sizeof(m_Arguments));
        std::memset(m_Kinds, 0, sizeof(m_Kinds));
        m_Count = 0;
    }

    // An eleventh argument is refused with an error and not added.
    void AddBoolean(bool value) { AddScalar(value ? 1 : 0, kBoolean); }
    void AddInt(int32_t value) { AddScalar(value, kInt); }
    void AddFloat(float value)
    {
        int32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        AddScalar(bits, kFloat);
    }
    ScriptingStringPtr AddString(const char* utf8);
    void AddObject(ScriptingObjectPtr object) { AddPointer(object, kObject); }
    void AddStruct(void* data) { AddPointer(data, kStruct); }
    void AddArray(ScriptingArrayPtr array) { AddPointer(array, kArray); }

    int GetCount() const { return m_Count; }
    Kind GetKind(int index) const { return static_cast<Kind>(m_Kinds[index]); }
    void** GetArguments() { return m_Arguments; }
    // Drops the arguments the method has no parameters for.
    void FitToMethod(ScriptingMethod method);

private:
    bool Reserve()
    {
        if (m_Count < kMaxArguments)
            return true;
        ReportTooManyArguments();
        return false;
    }
    static void ReportTooManyArguments();
    void AddScalar(int32_t bits, Kind kind)
    {
        if (!Reserve())
            return;
        m_Scalars[m_Count] = bits;
        m_Arguments[m_Count] = &m_Scalars[m_Count];
        m_Kinds[m_Count++] = kind;
    }
    void AddPointer(void* pointer, Kind kind)
    {
        if (!Reserve())
            return;
        m_Arguments[m_Count] = pointer;
        m_Kinds[m_Count++] = kind;
    }

    int32_t m_Scalars[kMaxArguments];
    void* m_Arguments[kMaxArguments];
    int32_t m_Kinds[kMaxArguments];
    int32_t m_Count;
};

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs() = default;
    explicit ScriptingInvocationNoArgs(ScriptingMethod method) : method(method) {}
    virtual ~ScriptingInvocationNoArgs() = default;

    // Clears *exception, calls, stores and (by logException) logs an exception; null result then.
    virtual ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception);
    virtual bool Check() const { return true; }

    ScriptingObjectPtr InvokeDiscardException();
    // Nothing is called when Check fails.
    ScriptingObjectPtr InvokeIfArgumentsMatch();
    // True when the call raised nothing and returned a boxed true.
    bool InvokeForBoolean();

    ScriptingMethod method = {nullptr, 0};
    ScriptingObjectPtr object = nullptr;
    int objectInstanceIDContextForException = 0;
    bool logException = true;
    ScriptingExceptionPtr lastException = nullptr;

protected:
    ScriptingObjectPtr InvokeWith(void** arguments, ScriptingExceptionPtr* exception);
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation() = default;
    explicit ScriptingInvocation(ScriptingMethod method) : ScriptingInvocationNoArgs(method) {}
    // The method of that name with any parameter count; the null method when the class or method is missing.
    ScriptingInvocation(const char* assemblyName, const char* nameSpace, const char* className,
                        const char* methodName);
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);

    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception) override;
    // Also true only when the argument count equals the method's parameter count.
    bool Check() const override;
    ScriptingObjectPtr Invoke();

    InvocationArguments arguments;
};

ScriptingMethod FindScriptingMethodByNames(const char* assemblyName, const char* nameSpace,
                                           const char* className, const char* methodName);
ScriptingMethod FindScriptingMethodWithFlags(const char* assemblyName, const char* nameSpace,
                                             const char* className, const char* methodName, uint32_t flags);
// The null method for a null class; else the search with any parameter count, then the base classes
// unless kMethodSearchThisClassOnly.
ScriptingMethod FindScriptingMethodInHierarchy(ScriptingClassPtr klass, const char* methodName,
                                               uint32_t flags);
// Appends every declared method passing the flags, the class's own first, then each base class unless
// kMethodSearchThisClassOnly.
void ScriptingClassCollectMethods(ScriptingClassPtr klass, std::vector<ScriptingMethod>& out, uint32_t flags);
