#pragma once
// The core library image ("mscorlib.dll"): the classes the runtime itself and
// converted code rely on. Grown as the converted code needs more.

#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorObjects.h"

namespace vantor
{
inline constexpr const char* kCoreLibraryImageName = "mscorlib.dll";
const DescribeFn* CoreLibraryClassList(size_t& count);

struct ValueType : Object
{
    VANTOR_DECLARE_CLASS(ValueType);
};

struct Enum : ValueType
{
    VANTOR_DECLARE_CLASS(Enum);
};

// System.Enum.Parse(Type, String, Boolean): the value of the enum's member (VANTOR_ENUM_VALUE) named by
// the text (surrounding white space ignored; with ignoreCase the names compare with A-Z folded to a-z),
// or the text read as a decimal integer when it starts with a digit or a sign. A null text raises
// System.ArgumentNullException; an empty text or one that names no member raises
// System.ArgumentException.
int64_t EnumParse(const Class* enumClass, const ManagedString* text, bool ignoreCase);

struct Attribute : Object
{
    VANTOR_DECLARE_CLASS(Attribute);
};

struct SystemType : Object
{
    VANTOR_DECLARE_CLASS(SystemType);
};

struct RuntimeType : SystemType
{
    VANTOR_DECLARE_CLASS(RuntimeType);
    void* _impl; // the class record
};

struct MulticastDelegate : ManagedDelegate
{
    VANTOR_DECLARE_CLASS(MulticastDelegate);
};

// System.Action: the parameterless callback.
struct Action : MulticastDelegate
{
    VANTOR_DECLARE_CLASS(Action);
};

// System.AsyncCallback: called with the IAsyncResult when an asynchronous delegate call has finished.
struct AsyncCallback : MulticastDelegate
{
    VANTOR_DECLARE_CLASS(AsyncCallback);
};

// The asynchronous call of a delegate (DelegateBeginInvoke): what runs, with which reference arguments,
// and, once `completed` is set, its result or exception.
struct AsyncResult : Object
{
    VANTOR_DECLARE_CLASS(AsyncResult);
    Ref<ManagedDelegate> asyncDelegate;
    Ref<ArrayOf<Ref<Object>>> arguments;
    Ref<AsyncCallback> callback;
    Ref<Object> asyncState;
    Ref<Object> result;
    Ref<Object> exception;
    int32_t completed;
    int32_t endInvokeCalled;
};

struct IEnumerator : Object
{
    VANTOR_DECLARE_CLASS(IEnumerator);
};

struct IDisposable : Object
{
    VANTOR_DECLARE_CLASS(IDisposable);
};

// System.Collections.IComparer: Compare(x, y) is negative when x orders before y, 0 when they tie and
// positive when x orders after y.
struct IComparer : Object
{
    VANTOR_DECLARE_CLASS(IComparer);
    int32_t Compare(Object* x, Object* y);
};

// System.Array.Sort(Array, IComparer): orders a one-dimensional array in place by the comparer's
// answers. The sort is stable (tied elements keep their order), so a run is reproducible whatever the
// comparer does with ties; elements of a value type reach the comparer boxed. A comparer that raises
// leaves the array as it was. A null array raises System.ArgumentNullException; a null comparer raises
// System.InvalidOperationException (no element class offers a default ordering here); an array that is
// not one-dimensional and zero-based raises System.ArgumentException.
void ArraySort(ManagedArray* array, IComparer* comparer);

struct Exception : Object
{
    VANTOR_DECLARE_CLASS(Exception);
    Ref<ManagedString> _message;
    Ref<Exception> _innerException;
    Ref<ManagedString> _stackTraceString;
    int32_t _HResult;
};

#define VANTOR_CORE_EXCEPTION(NAME, BASE)                                                                    \
    struct NAME : BASE                                                                                       \
    {                                                                                                        \
        VANTOR_DECLARE_CLASS(NAME);                                                                          \
    }

// The description block of such an exception class, in its namespace.
#define VANTOR_DESCRIBE_CORE_EXCEPTION(NAME, NAMESPACE, BASE)                                                \
    VANTOR_CLASS_BEGIN(NAME, NAMESPACE, #NAME, BASE, kTypePublic | kTypeSerializable)                        \
    VANTOR_CLASS_END()

VANTOR_CORE_EXCEPTION(SystemException, Exception);
VANTOR_CORE_EXCEPTION(NullReferenceException, SystemException);
VANTOR_CORE_EXCEPTION(IndexOutOfRangeException, SystemException);
VANTOR_CORE_EXCEPTION(InvalidCastException, SystemException);
VANTOR_CORE_EXCEPTION(FormatException, SystemException);
VANTOR_CORE_EXCEPTION(SecurityException, SystemException);
VANTOR_CORE_EXCEPTION(ExecutionEngineException, SystemException);
VANTOR_CORE_EXCEPTION(MissingMethodException, SystemException);
VANTOR_CORE_EXCEPTION(NotSupportedException, SystemException);
// Raised when an array cannot be allocated (the collector has no block of its size).
VANTOR_CORE_EXCEPTION(OutOfMemoryException, SystemException);
VANTOR_CORE_EXCEPTION(InvalidOperationException, SystemException);
VANTOR_CORE_EXCEPTION(KeyNotFoundException, SystemException);
VANTOR_CORE_EXCEPTION(TypeInitializationException, SystemException);

struct ArgumentException : SystemException
{
    VANTOR_DECLARE_CLASS(ArgumentException);
    Ref<ManagedString> _paramName;
};
VANTOR_CORE_EXCEPTION(ArgumentOutOfRangeException, ArgumentException);
VANTOR_CORE_EXCEPTION(ArgumentNullException, ArgumentException);

// A process-wide object held by a strong handle kept in `slot`: the object
// already published there, else `create()` published (the first thread to
// publish wins; the others' objects are dropped).
Object* SharedObjectOnce(std::atomic<uint64_t>& slot, Object* (*create)());

// FNV-1a over raw bytes: the hash of values that have no hash of their own (value structs, wide
// numbers), shared so equal bytes hash alike whether boxed or held in a typed collection.
inline int32_t HashBytes(const void* data, size_t size)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        h = (h ^ p[i]) * 16777619u;
    return static_cast<int32_t>(h);
}

// System.Object's overridable methods, dispatched through the class record.
bool ObjectEquals(Object* object, Object* other);
int32_t ObjectGetHashCode(Object* object);
ManagedString* ObjectToString(Object* object);

// Calls the implementation of a virtual or interface method that the
// object's class provides. A null object raises System.NullReferenceException;
// a method without code raises System.ExecutionEngineException.
// A class's own virtual method resolves here through the receiver's table slot; interface methods, null
// receivers and every case that raises take the general path, which gives the same answer.
const Method* ResolveForCallGeneral(Object* self, const Method* method);
inline const Method* ResolveForCall(Object* self, const Method* method)
{
    if (self != nullptr && method != nullptr && (method->flags & (kMethodVirtual | kMethodAbstract)) != 0 &&
        (method->flags & kMethodFinal) == 0 && method->slot >= 0 &&
        (method->klass->typeFlags & kTypeInterface) == 0)
    {
        const Class* k = self->klass;
        if (static_cast<uint32_t>(method->slot) < k->vtableCount)
        {
            const Method* impl = k->vtable[method->slot];
            if (impl != nullptr && impl->code != nullptr)
                return impl;
        }
    }
    return ResolveForCallGeneral(self, method);
}
// A value type's own method receives the value inside the box, as when it is invoked through its record.
template <class R, class... A> inline R CallVirtual(const Method* method, Object* self, A... args)
{
    const Method* impl = ResolveForCall(self, method);
    void* target = self;
    // Only a boxed value's class (value types are sealed) gives methods declared in a value type; the
    // receiver's class is at hand, so reference receivers skip the implementation's class.
    if (ClassIsValueType(self->klass) && ClassIsValueType(impl->klass))
        target = BoxData(self);
    return detail::CallEntry<R>(impl, target, args...);
}

[[noreturn]] void RaiseNoCode(const Method* method);
// Calls exactly this method (no virtual resolution: a base's own implementation), through its entry.
template <class R, class... A> inline R CallMethod(const Method* method, Object* self, A... args)
{
    if (!self)
        RaiseNullReference();
    if (!method || !method->code)
        RaiseNoCode(method);
    return detail::CallEntry<R>(method, self, args...);
}

// System.Text.StringBuilder.
struct StringBuilder : Object
{
    VANTOR_DECLARE_CLASS(StringBuilder);
    Ref<ArrayOf<char16_t>> _chars;
    int32_t _length;
    int32_t _maxCapacity; // 0: no limit

    static StringBuilder* New();
    // new StringBuilder(capacity, maxCapacity): a negative capacity, a maximum below 1 or a capacity above
    // the maximum raise System.ArgumentOutOfRangeException, and so does an append beyond the maximum
    // (which leaves the text as it was).
    static StringBuilder* New(int32_t capacity, int32_t maxCapacity);
    StringBuilder* Append(const ManagedString* text);
    StringBuilder* AppendUtf8(const char* text);
    StringBuilder* AppendChar(char16_t c);
    StringBuilder* AppendInt32(int32_t value);
    StringBuilder* AppendSingle(float value);
    ManagedString* ToManagedString() const;
    void Clear();
};

// Number formatting and parsing that ignore the process locale: "." decimal
// point, "," group separator, "-" sign, as the invariant culture does.
// Formats: null or "" or "G[n]", "R", "F[n]", "N[n]", "E[n]", and for
// integers also "D[n]", "X[n]"/"x[n]" and the zero-placeholder patterns "00", "000"... (padded like
// "D[n]"). Anything else raises System.FormatException.
ManagedString* FormatInt64(int64_t value, const char* format);
ManagedString* FormatUInt64(uint64_t value, const char* format);
ManagedString* FormatSingle(float value, const char* format);
ManagedString* FormatDouble(double value, const char* format);
// The text of a boxed number, bool or char in `format` (null: general); null for any other object.
ManagedString* BoxedPrimitiveToString(Object* value, const char* format);
// The same into a UTF-8 buffer; returns false for an unknown format.
bool FormatNumberUtf8(double value, bool isSingle, const char* format, char* buffer, size_t capacity);
bool FormatIntegerUtf8(int64_t value, bool isUnsigned, const char* format, char* buffer, size_t capacity);

// Composite formatting (System.String.Format): the items "{index[,alignment][:format]}" of `format` are
// replaced by the arguments of the object array `args`; "{{" and "}}" stand for single braces. Boxed
// numbers are formatted with the item's number format, strings are taken as they are, null is empty and
// any other object gives its ToString. A malformed item or an index outside the array raises
// System.FormatException; a null array counts as empty.
ManagedString* StringFormat(const char* format, ManagedArray* args);

// System.Runtime.InteropServices.Marshal.SizeOf of the array's element type: the unmanaged bytes of one
// element of a value type that holds no references (bool counts 4 and char 1, as the marshaller lays them
// out). Any other element type has no fixed unmanaged layout and raises System.ArgumentException; a null
// array raises System.NullReferenceException.
int32_t MarshalSizeOfArrayElement(ManagedArray* array);
} // namespace vantor
