#pragma once

// The engine's names for the script runtime's things. The object model's opaque ScriptingObject and
// ScriptingClass are Vantor's object and class records; ToScripting/ToVantor below are the one place
// where the two spellings meet.

#include <cstdint>

#include "Platform/Vantor/VantorTypes.h"

struct ScriptingObject;
struct ScriptingClass;

typedef vantor::Object* ScriptingObjectPtr;
typedef vantor::Class* ScriptingClassPtr;
typedef vantor::ManagedString* ScriptingStringPtr;
typedef vantor::ManagedArray* ScriptingArrayPtr;
typedef const vantor::Field* ScriptingFieldPtr;
typedef const vantor::Type* ScriptingTypePtr;
typedef const vantor::Image* ScriptingImagePtr;
typedef vantor::Object* ScriptingExceptionPtr;
namespace vantor
{
struct Domain;
}
typedef vantor::Domain* ScriptingDomainPtr;

inline ScriptingObjectPtr ToVantor(ScriptingObject* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}
inline ScriptingObject* ToScripting(ScriptingObjectPtr object)
{
    return reinterpret_cast<ScriptingObject*>(object);
}
inline ScriptingClassPtr ToVantor(ScriptingClass* klass)
{
    return reinterpret_cast<ScriptingClassPtr>(klass);
}
inline ScriptingClass* ToScripting(ScriptingClassPtr klass)
{
    return reinterpret_cast<ScriptingClass*>(klass);
}

// A method reference passed by value: the runtime's record and one flag byte that the stores of methods
// carry unchanged. Every look-up here gives flag 0.
struct ScriptingMethod
{
    const vantor::Method* method;
    uint8_t flag;

    bool IsNull() const { return method == nullptr; }
    explicit operator bool() const { return method != nullptr; }
    friend bool operator==(const ScriptingMethod& a, const ScriptingMethod& b)
    {
        return a.method == b.method && a.flag == b.flag;
    }
};

extern const ScriptingMethod kNullScriptingMethod;

// Bits 1, 2 and 4 are tested only when at least one of them is set.
enum MethodSearchFlags : uint32_t
{
    kMethodSearchInstanceOnly = 1,
    kMethodSearchStaticOnly = 2,
    kMethodSearchNoParameters = 4,
    kMethodSearchThisClassOnly = 8,
};

inline bool MethodSearchFlagsTestAny(uint32_t flags)
{
    return (flags & 7u) != 0;
}
// Bit 2 rejects instance methods, bit 1 static ones, bit 4 methods with parameters.
inline bool MethodPassesSearchFlags(uint32_t flags, bool isInstance, int parameterCount)
{
    if (!MethodSearchFlagsTestAny(flags))
        return true;
    if ((flags & kMethodSearchStaticOnly) && isInstance)
        return false;
    if ((flags & kMethodSearchInstanceOnly) && !isInstance)
        return false;
    if ((flags & kMethodSearchNoParameters) && parameterCount > 0)
        return false;
    return true;
}
