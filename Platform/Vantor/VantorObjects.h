#pragma once
// Strings, arrays, boxing, type tests and casts.

#include "Platform/Vantor/VantorClasses.h"

#include <cstddef>
#include <cstdint>

namespace vantor
{
// Strings. UTF-8 input is decoded leniently: an invalid byte becomes U+FFFD.
ManagedString* StringNew(const char* utf8);
ManagedString* StringNewWithLength(const char* utf8, size_t byteLength); // embedded NULs kept
ManagedString* StringNewUtf16(const char16_t* units, int32_t length);
// A zero-filled string of `length` units, to be filled by the caller.
ManagedString* StringAllocate(int32_t length);
ManagedString* StringEmpty();
inline int32_t StringLength(const ManagedString* s)
{
    return s ? s->length : 0;
}
// UTF-8 bytes of a UTF-16 run: a surrogate pair becomes one four-byte
// sequence, an unpaired surrogate a three-byte sequence of its own. Writes at
// most `capacity` bytes (no terminator); returns the full byte count.
size_t Utf16ToUtf8(const char16_t* units, int32_t length, char* out, size_t capacity);
// Bytes needed for the UTF-8 form of a string (without terminator).
size_t StringUtf8Length(const ManagedString* s);
// UTF-8 into `buffer` with a terminator, cut at capacity - 1 on a character
// boundary; null gives the empty text. Returns buffer.
const char* StringToUtf8(const ManagedString* s, char* buffer, size_t capacity);
bool StringEquals(const ManagedString* a, const ManagedString* b);
bool StringEqualsUtf8(const ManagedString* a, const char* utf8);
// The core library's string hash (stable across runs).
int32_t StringHash(const ManagedString* s);

// Arrays: zero-filled; a negative length raises System.ArgumentOutOfRangeException.
ManagedArray* ArrayNew(Class* elementClass, int32_t length);
inline uint32_t ArrayGetLength(const ManagedArray* a)
{
    return a ? a->Length() : 0;
}
// Element size of an array class (8 for references).
int32_t ArrayClassGetElementSize(const Class* arrayClass);
// Start of the element area + index x element size; no bounds test.
inline char* ArrayElementAddress(ManagedArray* a, int32_t index, int32_t elementSize)
{
    return a->Data() + static_cast<int64_t>(index) * elementSize;
}
inline Object* ArrayGetReference(ManagedArray* a, int32_t index)
{
    return reinterpret_cast<Object**>(a->Data())[index];
}
inline void ArraySetReference(ManagedArray* a, int32_t index, Object* value)
{
    reinterpret_cast<Object**>(a->Data())[index] = value;
}

// Boxing: a new object of the value class holding a copy of the value.
Object* BoxValue(Class* valueClass, const void* value);
template <class T> inline Object* Box(const T& value)
{
    return BoxValue(TypeTraits<T>::Get(), &value);
}
// The value inside a box, found without a class check: for callers that already know the class.
inline void* BoxData(Object* box)
{
    return reinterpret_cast<char*>(box) + sizeof(ManagedObjectHeader);
}
inline const void* BoxData(const Object* box)
{
    return reinterpret_cast<const char*>(box) + sizeof(ManagedObjectHeader);
}
// Address of the value inside a box of exactly that class (an enum box also
// unboxes as its underlying type and back); anything else raises
// System.InvalidCastException, null raises System.NullReferenceException.
void* Unbox(Object* box, const Class* valueClass);
template <class T> inline T UnboxAs(Object* box)
{
    return *static_cast<T*>(Unbox(box, TypeTraits<T>::Get()));
}

// Type test: the object when it is an instance of the class, else null.
Object* IsInst(Object* object, const Class* klass);
// Checked cast: null stays null, an instance passes, anything else raises
// System.InvalidCastException "Unable to cast object of type '%s' to type '%s'.".
Object* CastClass(Object* object, const Class* klass);
template <class T> inline T* As(Object* object)
{
    return static_cast<T*>(IsInst(object, ClassOf<T>()));
}
template <class T> inline T* Cast(Object* object)
{
    return static_cast<T*>(CastClass(object, ClassOf<T>()));
}
template <class T> inline T* As(const Ref<Object>& object)
{
    return As<T>(object.ptr);
}
template <class T> inline T* Cast(const Ref<Object>& object)
{
    return Cast<T>(object.ptr);
}

// Allocates and zeroes an instance (class initialiser run first; its
// exception propagates as System.TypeInitializationException). Runs no
// instance constructor.
Object* ObjectNewOrThrow(Class* klass);
template <class T> inline T* New()
{
    return static_cast<T*>(ObjectNewOrThrow(ClassOf<T>()));
}
// Shallow copy (MemberwiseClone).
Object* ObjectClone(Object* object);

} // namespace vantor
