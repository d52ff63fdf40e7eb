#pragma once

// What every internal-call callback does with its arguments and results: engine-object wrappers to
// native objects (cached pointer first, then the instance ID), managed strings to UTF-8 held for the
// call, native objects and lists back to wrappers and arrays, and the formatted exceptions a callback
// raises. Callbacks take bools as 32-bit integers (any nonzero value is true) and return 0 or 1.

#include <cstdint>
#include <string>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// A bool as it crosses an internal call.
typedef int32_t ScriptingBool;
inline ScriptingBool ToScriptingBool(bool value)
{
    return value ? 1 : 0;
}

// The object the instance ID resolves to (which may load it) when its class derives from classID.
Object* NativeObjectOfClassFromInstanceID(int instanceID, int classID);
[[noreturn]] void RaiseNullWrapperArgument();

// The native object behind a wrapper when its class derives from classID, else null: null for a null
// wrapper or ID 0; the cached pointer when it is set; otherwise the object the instance ID resolves to,
// unless the wrapper was linked in an earlier object registry (its ID may name an unrelated object now).
// The class is tested on both paths, so a wrapper that names an object of another class never reaches a
// callback as the wrong type. Inline: every callback takes this path for its receiver.
inline Object* WrapperToNativeObjectOfClass(ScriptingObjectPtr wrapper, int classID)
{
    if (wrapper == nullptr)
        return nullptr;
    const auto* layout = static_cast<const vantor::EngineObjectLayout*>(wrapper);
    if (layout->instanceID == 0)
        return nullptr;
    Object* object = static_cast<Object*>(layout->cachedPtr);
    if (object == nullptr)
        return Object::IsEarlierRegistryGeneration(layout->registryGeneration)
                   ? nullptr
                   : NativeObjectOfClassFromInstanceID(layout->instanceID, classID);
    return Object::IsDerivedFromClassID(object->GetCachedClassID(), classID) ? object : nullptr;
}
// The same, raising System.NullReferenceException with an empty message instead of giving null.
inline Object* WrapperToNativeObjectOfClassOrThrow(ScriptingObjectPtr wrapper, int classID)
{
    Object* object = WrapperToNativeObjectOfClass(wrapper, classID);
    if (object == nullptr)
        RaiseNullWrapperArgument();
    return object;
}

template <class T> T* WrapperToNativeObject(ScriptingObjectPtr wrapper)
{
    return static_cast<T*>(WrapperToNativeObjectOfClass(wrapper, T::kClassID));
}
template <class T> T* WrapperToNativeObjectOrThrow(ScriptingObjectPtr wrapper)
{
    return static_cast<T*>(WrapperToNativeObjectOfClassOrThrow(wrapper, T::kClassID));
}

// A callback that only needs the ID: 0 for a null wrapper or one linked in an earlier object registry,
// else the wrapper's ID.
int WrapperInstanceIDArgument(ScriptingObjectPtr wrapper);

// A managed string argument as UTF-8, owned by the callback's frame: released on every exit, including
// a managed exception unwinding through the callback. Null reads as the empty text; IsNull tells the
// callbacks that pass a missing name apart.
class ScriptStringArg
{
public:
    explicit ScriptStringArg(ScriptingStringPtr string);
    const std::string& AsUtf8() const { return m_Text; }
    std::string ToUtf8() const { return m_Text; }
    const char* CStr() const { return m_Text.c_str(); }
    bool IsNull() const { return m_IsNull; }

private:
    std::string m_Text;
    bool m_IsNull;
};

// A new array of arrayLength elements of elementClass whose element i is the wrapper of objects[i]
// (count of them); elements past count stay null. Null when the array cannot be made (logged).
ScriptingArrayPtr ScriptingArrayFromObjects(ScriptingClassPtr elementClass, Object* const* objects, int count,
                                            int arrayLength);

// A 12-byte record of a native list that crosses to scripts as an object with two reference fields
// (the lightmap records: two texture instance IDs and a word these routines leave 0).
struct ScriptingReferencePairRecord
{
    int32_t first = 0;
    int32_t second = 0;
    int32_t reserved = 0;
};
static_assert(sizeof(ScriptingReferencePairRecord) == 12);
// The two reference fields of a record's managed object, in field order.
using ScriptingReferencePair = ScriptingObjectPtr[2];
typedef void (*RecordToReferencePair)(const ScriptingReferencePairRecord& record, ScriptingReferencePair& fields);
typedef void (*ReferencePairToRecord)(const ScriptingReferencePair& fields, ScriptingReferencePairRecord& record);

// A new array of klass with a new object per record (its constructor not run) whose first two
// instance fields, both references, the converter fills. Null when the array cannot be made.
ScriptingArrayPtr ScriptingArrayFromRecordList(const DynamicArray<ScriptingReferencePairRecord>& records,
                                               ScriptingClassPtr klass, RecordToReferencePair convert);
// The list emptied; a null array leaves it empty. Otherwise resized to the array's length with zeroed
// records and record i written from element i's two reference fields in order: the first null element
// raises System.NullReferenceException "Element %d is null" (the index in decimal) and leaves the list
// partly filled, for the caller to drop.
void RecordListFromScriptingArray(ScriptingArrayPtr array, DynamicArray<ScriptingReferencePairRecord>& list,
                                  ReferencePairToRecord convert);

// The exceptions of the callbacks; none returns. Messages are formatted into a 5120-byte buffer, so
// longer texts are cut (on a UTF-8 character boundary).
[[noreturn]] void ScriptingRaiseKavraException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A class of the core library by namespace and name ("System", "ArgumentException").
[[noreturn]] void ScriptingRaiseFormattedException(const char* nameSpace, const char* name,
                                                   const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The method filter of look-ups by name. Flag 1: instance methods only; 2: static only; 4: no parameters
// only; 8 (base classes not searched) is the search's own business.
inline bool MethodMatchesSearchFilter(uint32_t flags, bool isInstance, int parameterCount)
{
    if (((flags & kMethodSearchStaticOnly) != 0 && isInstance) ||
        ((flags & kMethodSearchInstanceOnly) != 0 && !isInstance))
        return false;
    return (flags & kMethodSearchNoParameters) == 0 || parameterCount == 0;
}
inline bool MethodSearchFilterIsSet(uint32_t flags)
{
    return (flags & (kMethodSearchInstanceOnly | kMethodSearchStaticOnly | kMethodSearchNoParameters)) != 0;
}

// Out-of-line forwarders for callers elsewhere.
int ScriptingMethodGetParameterCountThunk(ScriptingMethod method);
// Null past the last parameter.
ScriptingTypePtr ScriptingMethodGetParameterTypeThunk(ScriptingMethod method, int index);
ScriptingClassPtr ScriptingObjectGetClassThunk(ScriptingObjectPtr object);
// Null for null.
ScriptingClassPtr ScriptingClassFromSystemTypeThunk(ScriptingObjectPtr systemType);
