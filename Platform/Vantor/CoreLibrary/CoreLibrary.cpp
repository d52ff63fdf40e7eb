/*
 * Implements the root classes of the managed runtime (objects, boxed values, enums, strings,
 * arrays, delegates, exceptions and string builders) and describes them to it by name. Each class
 * pairs native functions with a record that binds them to managed method names. Native callers
 * enter through helpers such as ObjectEquals or ObjectToString, which make a virtual call on the
 * root method so that a derived class's version answers. CoreLibraryClassList hands out the table
 * of describe functions, which starts with Object and ValueType and also takes in classes from the
 * included headers. The primitive class slots stay null until the describe functions of the
 * primitives have run, so CorePrimitiveClass gives a useful answer only after that.
 */
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/CoreLibrary/Regex.h"

#include "Platform/Vantor/CoreLibrary/AppDomain.h"
#include "Platform/Vantor/CoreLibrary/Random.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/DateTime.h"
#include "Platform/Vantor/CoreLibrary/Convert.h"
#include "Platform/Vantor/CoreLibrary/Cryptography.h"
#include "Platform/Vantor/CoreLibrary/Encoding.h"
#include "Platform/Vantor/CoreLibrary/Hashtable.h"
#include "Platform/Vantor/CoreLibrary/IO.h"
#include "Platform/Vantor/CoreLibrary/Reflection.h"
#include "Platform/Vantor/CoreLibrary/VoidCallback.h"
#include "Platform/Vantor/VantorCoroutine.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorStackTrace.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vantor
{
namespace
{
// Indexed by ElementType code. DescribePrimitive passes the address of a slot to the class
// builder, and CorePrimitiveClass reads it back; codes without a row in kPrimitives keep a null
// slot.
Class* g_Primitives[0x20];

// One row of the primitive table, from which DescribePrimitive makes a whole class record.
struct PrimitiveInfo
{
    // Also the index into g_Primitives, so it has to stay below 0x20.
    ElementType code;
    // Without the namespace; DescribePrimitive supplies "System".
    const char* name;
    // Bytes of the bare value, not of its box; Void has none.
    uint32_t size;
};

// The position of a row matters: DescribePrimitive takes it as its template argument and
// kCoreClasses refers to the rows by number. The native integers are 8 bytes wide, so the table
// holds for 64-bit targets.
constexpr PrimitiveInfo kPrimitives[] = {
    {kElementVoid, "Void", 0}, {kElementBoolean, "Boolean", 1}, {kElementChar, "Char", 2},
    {kElementI1, "SByte", 1},  {kElementU1, "Byte", 1},         {kElementI2, "Int16", 2},
    {kElementU2, "UInt16", 2}, {kElementI4, "Int32", 4},        {kElementU4, "UInt32", 4},
    {kElementI8, "Int64", 8},  {kElementU8, "UInt64", 8},       {kElementR4, "Single", 4},
    {kElementR8, "Double", 8}, {kElementI, "IntPtr", 8},        {kElementU, "UIntPtr", 8},
};

// The row number is a template argument because a describe function receives just the builder;
// each instantiation is therefore a separate function that knows its own row.
template <size_t Index> void DescribePrimitive(ClassBuilder& b)
{
    const PrimitiveInfo& p = kPrimitives[Index];
    // The last argument grows with the value: Int32 passes 16 + 4 = 20, Double 16 + 8 = 24.
    b.BeginRecord(&g_Primitives[p.code], "System", p.name, &ClassOf<ValueType>,
                  kTypePublic | kTypeSealed | kTypeSerializable, true, 16 + p.size);
    // Records the code in the class itself, so code that holds just the class can tell primitives
    // apart, as MarshalSizeOfArrayElement does for Boolean and Char.
    b.SetElementType(p.code);
}
} // namespace

Class* CorePrimitiveClass(ElementType code)
{
    // The bound equals the length of g_Primitives. Null comes back both for a code beyond the
    // table and for one whose class has not been described.
    return code < 0x20 ? g_Primitives[code] : nullptr;
}

Class* CoreEnumBaseClass()
{
    return ClassOf<Enum>();
}

namespace
{
// The blanks EnumParse trims: space and U+0009 to U+000D. This is a smaller set than IsWhiteSpace
// accepts, so a no-break space stays part of the text.
bool IsParseSpace(char16_t unit)
{
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
}

// Compares a zero-terminated member name with a counted run of UTF-16 units that has no
// terminator. Both must end together: "Read" matches neither "Rea" nor "Reads".
bool NameMatches(const char* name, const char16_t* text, int32_t length, bool ignoreCase)
{
    for (int32_t i = 0; i < length; ++i, ++name)
    {
        // The name ran out while text remains. Testing this first also keeps the loop from reading
        // past the terminator.
        if (*name == '\0')
            return false;
        // Going through unsigned char keeps a byte of 0x80 or above from being sign-extended to
        // 0xFF80 and up where char is signed.
        char16_t a = static_cast<unsigned char>(*name);
        char16_t b = text[i];
        if (ignoreCase)
        {
            a = detail::FoldOrdinalIgnoreCase(a);
            b = detail::FoldOrdinalIgnoreCase(b);
        }
        if (a != b)
            return false;
    }
    // All of the text matched, but it may be just the beginning of a longer name; the names are
    // equal only if this one ends here too.
    return *name == '\0';
}

// Reads the constant of one enum member from its static storage. Callers have to skip fields whose
// staticAddress is null, as both loops over the fields do.
int64_t ReadEnumField(const Class* enumClass, const Field& field)
{
    // The width is that of the underlying integer type; an enum without a recorded one counts as a
    // 4-byte integer.
    const int32_t size = enumClass->elementClass != nullptr ? enumClass->elementClass->valueSize : 4;
    const char* p = static_cast<const char*>(field.staticAddress);
    // Each width widens with its sign. Enum_ToString reads the boxed value in the same way, so the
    // two can be compared as int64_t: a one-byte 0xFF is -1 on both sides.
    switch (size)
    {
    case 1:
        return *reinterpret_cast<const int8_t*>(p);
    case 2:
        return *reinterpret_cast<const int16_t*>(p);
    case 8:
        return *reinterpret_cast<const int64_t*>(p);
    default:
        return *reinterpret_cast<const int32_t*>(p);
    }
}
} // namespace

namespace
{
// A boxed enum's text: the name of its member of that value, else the number; an enum that declares no
// members keeps the object's text (its class name).
Ref<ManagedString> Enum_ToString(Object* self, const Method*)
{
    const Class* klass = Ref<Object>(self)->klass;
    // The same width rule as in ReadEnumField; the two have to agree, or a value would not find
    // its own member.
    const int32_t size = klass->elementClass != nullptr ? klass->elementClass->valueSize : 4;
    int64_t value = 0;
    const void* data = BoxData(self);
    switch (size)
    {
    case 1:
        value = *static_cast<const int8_t*>(data);
        break;
    case 2:
        value = *static_cast<const int16_t*>(data);
        break;
    case 8:
        value = *static_cast<const int64_t*>(data);
        break;
    default:
        value = *static_cast<const int32_t*>(data);
        break;
    }
    bool hasMembers = false;
    // Fields are tried in record order, so when several members share a value the first one gives
    // the name.
    for (uint32_t f = 0; f < klass->fieldCount; ++f)
    {
        const Field& field = klass->fields[f];
        // Passes over fields that are not constants, such as the instance field that holds an
        // enum's value, and constants without storage to read.
        if ((field.flags & kFieldLiteral) == 0 || field.staticAddress == nullptr)
            continue;
        // Set before the comparison: an enum that has members but none of this value must print
        // the number, not the class name.
        hasMembers = true;
        if (ReadEnumField(klass, field) == value)
            return StringNew(field.name);
    }
    if (!hasMembers)
    {
        char name[512];
        return StringNew(ClassGetFullName(klass, name, sizeof(name)));
    }
    return FormatInt64(value, nullptr);
}
} // namespace

// Turns text into an enum's value, given either as a whole number or as one member name. Blanks
// around it are ignored. Null, blank text, and text that is neither a number nor a member name
// raise exceptions; there is no failure result to test for.
int64_t EnumParse(const Class* enumClass, const ManagedString* text, bool ignoreCase)
{
    if (text == nullptr)
        RaiseByClass(ClassOf<ArgumentNullException>(), "Value cannot be null.\nParameter name: value");
    const char16_t* units = text->Chars();
    int32_t begin = 0;
    int32_t end = text->length;
    while (begin < end && IsParseSpace(units[begin]))
        ++begin;
    while (end > begin && IsParseSpace(units[end - 1]))
        --end;
    // Empty text and text made of blanks both end up here, which also makes the read of
    // units[begin] below valid.
    if (begin == end)
        RaiseArgumentException("Must specify valid information for parsing in the string.");
    const char16_t first = units[begin];
    // A member name cannot begin with a digit or a sign, so the first unit settles which form the
    // text has and names are not tried for numbers. The result need not belong to a declared
    // member: "7" gives 7 even if no member has that value.
    if ((first >= u'0' && first <= u'9') || first == u'-' || first == u'+')
    {
        // Steps over a sign. For " -5 " the trimmed text is "-5", the loop starts at the 5,
        // magnitude becomes 5 and the result is -5.
        int32_t i = begin + (first == u'-' || first == u'+' ? 1 : 0);
        uint64_t magnitude = 0;
        bool digits = false;
        for (; i < end && units[i] >= u'0' && units[i] <= u'9'; ++i, digits = true)
        {
            magnitude = magnitude * 10u + uint64_t(units[i] - u'0');
            if (magnitude > uint64_t(INT64_MAX))
                break;
        }
        // Requires at least one digit and nothing after the digits. A lone "+" fails the first
        // condition and "12a" the second; both drop to the error at the end.
        if (digits && i == end)
            return first == u'-' ? -int64_t(magnitude) : int64_t(magnitude);
    }
    else
    {
        for (uint32_t f = 0; f < enumClass->fieldCount; ++f)
        {
            const Field& field = enumClass->fields[f];
            if ((field.flags & kFieldLiteral) == 0 || field.staticAddress == nullptr)
                continue;
            if (NameMatches(field.name, units + begin, end - begin, ignoreCase))
                return ReadEnumField(enumClass, field);
        }
    }
    char name[256];
    // One byte of the buffer is held back for the terminator, since the length is all the
    // conversion reports.
    const size_t length = Utf16ToUtf8(units + begin, end - begin, name, sizeof(name) - 1);
    // The clamp keeps the terminator inside the buffer whatever length came back, so long input
    // can at worst shorten the message.
    name[std::min(length, sizeof(name) - 1)] = '\0';
    // The user's text goes in as an argument, not as the format, so a percent sign in it has no
    // effect. This call does not return, which is why no return statement follows.
    RaiseArgumentException("Requested value '%s' was not found.", name);
}

// Finds the method body to run for this object. The result is never null and has code, so a caller
// can jump to it directly; the other outcomes raise.
const Method* ResolveForCallGeneral(Object* self, const Method* method)
{
    // Has to come before the lookup, which works from the object's class.
    if (!self)
        RaiseNullReference();
    const Method* impl = ResolveVirtualMethod(self, method);
    // Names the override that lacks code if one was found, otherwise the method that was asked
    // for.
    if (!impl || !impl->code)
        RaiseNoCode(impl ? impl : method);
    return impl;
}

// System.Object
namespace
{
void Object_ctor(Object*, const Method*) {}
// Identity is the default; ValueType, String and Delegate replace it with a comparison of content.
bool Object_Equals(Object* self, Object* other, const Method*)
{
    return self == other;
}
void Object_Finalize(Object*, const Method*) {}
int32_t Object_GetHashCode(Object* self, const Method*)
{
    // The heap never moves objects, so the address is a stable identity.
    const uint64_t v = reinterpret_cast<uintptr_t>(self) >> 4;
    // Folds the upper half into the lower so that the high address bits still count. Address
    // 0x700012345670 shifted by 4 is 0x70001234567, and 0x01234567 ^ 0x700 gives 0x01234267.
    return static_cast<int32_t>(static_cast<uint32_t>(v ^ (v >> 32)));
}
Ref<ManagedString> Object_ToString(Object* self, const Method*)
{
    // The sealed primitive classes have no record of their own for ToString; a boxed number reads as its
    // value.
    if (ManagedString* text = BoxedPrimitiveToString(self, nullptr))
        return text;
    char name[512];
    // For an object that is not a boxed primitive and whose class has no ToString of its own, the
    // text is the full class name.
    return StringNew(ClassGetFullName(Ref<Object>(self)->klass, name, sizeof(name)));
}
Object* Object_GetType(Object* self, const Method*)
{
    return ClassGetSystemType(Ref<Object>(self)->klass);
}
Object* Object_MemberwiseClone(Object* self, const Method*)
{
    return ObjectClone(self);
}
} // namespace

// Returns one object per slot, creating it on first use without a lock. Several threads may run
// create at the same time, so it must tolerate that and its results must be interchangeable: one
// wins the slot and the others are dropped. Zero in the slot means that nothing has been published
// yet.
Object* SharedObjectOnce(std::atomic<uint64_t>& slot, Object* (*create)())
{
    // The acquire load pairs with the release half of the exchange below, so a thread that sees
    // the handle also sees what was written before it was published.
    if (uint64_t h = slot.load(std::memory_order_acquire))
        return HandleGetTarget(h);
    Object* object = create();
    // The strong handle keeps the object alive for as long as the slot holds it; the slot stores
    // the handle, not the pointer.
    const uint64_t created = HandleNew(object, kHandleStrong);
    if (created == 0)
        return object; // not shared this time; a later call tries again
    uint64_t expected = 0;
    // Succeeds only while the slot is still zero. On failure the exchange writes the winner's
    // handle into expected, which is why no second load is needed.
    if (!slot.compare_exchange_strong(expected, created, std::memory_order_acq_rel))
    {
        // The losing handle has to be freed, or it would keep the surplus object alive for good.
        HandleFree(created);
        return HandleGetTarget(expected);
    }
    return object;
}

// Two nulls are equal, and a null never equals an object, so an override of Equals is called only
// with two distinct, non-null objects. An object therefore equals itself without its class being
// asked.
bool ObjectEquals(Object* object, Object* other)
{
    if (object == other)
        return true;
    if (!object || !other)
        return false;
    // Object_Equals serves as the name of the virtual slot here; the body that runs is the one the
    // object's class supplies.
    return CallVirtual<bool>(MethodOf<&Object_Equals>(), object, other);
}

// Goes through the same dispatch as ObjectEquals. A class that replaces Equals must replace
// GetHashCode to match, or equal keys would land in different places in a table.
int32_t ObjectGetHashCode(Object* object)
{
    return CallVirtual<int32_t>(MethodOf<&Object_GetHashCode>(), object);
}

ManagedString* ObjectToString(Object* object)
{
    return CallVirtual<Ref<ManagedString>>(MethodOf<&Object_ToString>(), object).ptr;
}

VANTOR_ROOT_CLASS_BEGIN(Object, "System", "Object", kTypePublic | kTypeSerializable)
VANTOR_METHOD(".ctor", &Object_ctor)
VANTOR_VIRTUAL_METHOD("Equals", &Object_Equals)
VANTOR_VIRTUAL_METHOD("Finalize", &Object_Finalize)
VANTOR_VIRTUAL_METHOD("GetHashCode", &Object_GetHashCode)
VANTOR_VIRTUAL_METHOD("ToString", &Object_ToString)
VANTOR_METHOD("GetType", &Object_GetType)
VANTOR_METHOD("MemberwiseClone", &Object_MemberwiseClone)
VANTOR_CLASS_END()

// Boxed values compare and hash by their bytes (references inside compare
// by identity), so boxes work as keys of untyped tables.
namespace
{
// Both boxes must be of exactly the same class, so a boxed Int32 1 does not equal a boxed Int64 1,
// nor an enum whose value is 1.
bool ValueType_Equals(Object* self, Object* other, const Method*)
{
    Ref<Object> box(self);
    if (!other || other->klass != box->klass)
        return false;
    const int32_t size = ClassGetValueSize(box->klass);
    // Values without any bytes are equal as soon as their classes match. Otherwise the raw bytes
    // decide, so boxed 0.0 and -0.0 differ.
    return size <= 0 || std::memcmp(BoxData(box.ptr), BoxData(other), static_cast<size_t>(size)) == 0;
}
// Covers the same bytes that ValueType_Equals compares, so equal boxes hash alike. The class is
// not mixed in: equal bytes in boxes of different classes give the same hash, which costs a
// collision at most.
int32_t ValueType_GetHashCode(Object* self, const Method*)
{
    Ref<Object> box(self);
    const int32_t size = ClassGetValueSize(box->klass);
    return HashBytes(BoxData(box.ptr), size > 0 ? static_cast<size_t>(size) : 0);
}
} // namespace

VANTOR_CLASS_BEGIN(ValueType, "System", "ValueType", Object, kTypePublic | kTypeAbstract | kTypeSerializable)
VANTOR_VIRTUAL_METHOD("Equals", &ValueType_Equals)
VANTOR_VIRTUAL_METHOD("GetHashCode", &ValueType_GetHashCode)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Enum, "System", "Enum", ValueType, kTypePublic | kTypeAbstract | kTypeSerializable)
VANTOR_VIRTUAL_METHOD("ToString", &Enum_ToString)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Attribute, "System", "Attribute", Object, kTypePublic | kTypeAbstract | kTypeSerializable)
VANTOR_METHOD(".ctor", &Object_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SystemType, "System", "Type", Object, kTypePublic | kTypeAbstract | kTypeSerializable)
VANTOR_METHOD("GetMethod", &Type_GetMethod)
VANTOR_METHOD("GetMethod", &Type_GetMethodByName)
VANTOR_METHOD("GetField", &Type_GetField)
VANTOR_METHOD("GetConstructor", &Type_GetConstructor)
VANTOR_METHOD("get_BaseType", &Type_get_BaseType)
VANTOR_METHOD("get_IsPrimitive", &Type_get_IsPrimitive)
VANTOR_METHOD("get_IsValueType", &Type_get_IsValueType)
VANTOR_METHOD("IsAssignableFrom", &Type_IsAssignableFrom)
VANTOR_METHOD("IsInstanceOfType", &Type_IsInstanceOfType)
VANTOR_METHOD("get_Name", &Type_get_Name)
VANTOR_METHOD("get_Namespace", &Type_get_Namespace)
VANTOR_METHOD("get_FullName", &Type_get_FullName)
VANTOR_METHOD("get_AssemblyQualifiedName", &Type_get_AssemblyQualifiedName)
VANTOR_STATIC_METHOD("GetType", &Type_GetType)
VANTOR_CLASS_END()

namespace
{
// Names the class that this type object stands for, held in _impl, and not RuntimeType itself.
Ref<ManagedString> RuntimeType_ToString(RuntimeType* self, const Method*)
{
    char name[512];
    return StringNew(
        ClassGetFullName(static_cast<Class*>(Ref<RuntimeType>(self)->_impl), name, sizeof(name)));
}
} // namespace

VANTOR_CLASS_BEGIN(RuntimeType, "System", "RuntimeType", SystemType, kTypeSealed | kTypeSerializable)
VANTOR_FIELD(_impl, kFieldPrivate)
VANTOR_VIRTUAL_METHOD("ToString", &RuntimeType_ToString)
VANTOR_CLASS_END()

// System.String
namespace
{
bool String_Equals(ManagedString* self, Object* other, const Method*)
{
    // Comparing the class pointer is enough because String is sealed. It also has to precede the
    // cast, since other may be any object.
    return other && other->klass == ClassOf<ManagedString>() &&
           StringEquals(Ref<ManagedString>(self).ptr, static_cast<ManagedString*>(other));
}
int32_t String_GetHashCode(ManagedString* self, const Method*)
{
    return StringHash(Ref<ManagedString>(self).ptr);
}
Ref<ManagedString> String_ToString(ManagedString* self, const Method*)
{
    return self;
}
int32_t String_get_Length(ManagedString* self, const Method*)
{
    return Ref<ManagedString>(self)->length;
}
char16_t String_get_Chars(ManagedString* self, int32_t index, const Method*)
{
    Ref<ManagedString> s(self);
    // The unsigned comparison covers both ends of the range: index -1 becomes 4294967295 and fails
    // just as an index equal to the length does.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(s->length))
        RaiseIndexOutOfRange();
    return s->Chars()[index];
}
// Static managed methods take an unused pointer where others take self. Native code may call this
// directly with null for it and for the trailing method, as Exception_ToString does.
Ref<ManagedString> String_Concat(void*, ManagedString* a, ManagedString* b, const Method*)
{
    const int32_t la = StringLength(a);
    const int32_t lb = StringLength(b);
    if (la == 0 && lb == 0)
        return StringEmpty();
    ManagedString* s = StringAllocate(la + lb);
    // An argument of length zero is not dereferenced, here or for the second part.
    if (la)
        std::memcpy(s->Chars(), a->Chars(), sizeof(char16_t) * static_cast<size_t>(la));
    // The second part starts la units in, right behind the first. For "ab" and "cde" that is unit
    // 2 of 5.
    if (lb)
        std::memcpy(s->Chars() + la, b->Chars(), sizeof(char16_t) * static_cast<size_t>(lb));
    return s;
}
bool String_op_Equality(void*, ManagedString* a, ManagedString* b, const Method*)
{
    return StringEquals(a, b);
}
bool String_IsNullOrEmpty(void*, ManagedString* s, const Method*)
{
    return StringLength(s) == 0;
}
} // namespace

VANTOR_CLASS_BEGIN(ManagedString, "System", "String", Object, kTypePublic | kTypeSealed | kTypeSerializable)
vantorBuilder.SetElementType(kElementString);
// The records name the two fields of the native struct, the unit count and the first character.
VANTOR_FIELD(length, kFieldPrivate)
VANTOR_FIELD(firstChar, kFieldPrivate)
VANTOR_VIRTUAL_METHOD("Equals", &String_Equals)
VANTOR_VIRTUAL_METHOD("GetHashCode", &String_GetHashCode)
VANTOR_VIRTUAL_METHOD("ToString", &String_ToString)
VANTOR_METHOD("get_Length", &String_get_Length)
VANTOR_METHOD("get_Chars", &String_get_Chars)
VANTOR_STATIC_METHOD("Concat", &String_Concat)
VANTOR_STATIC_METHOD("op_Equality", &String_op_Equality)
VANTOR_STATIC_METHOD("IsNullOrEmpty", &String_IsNullOrEmpty)
VANTOR_CLASS_END()

namespace
{
int32_t Array_get_Length(ManagedArray* self, const Method*)
{
    return static_cast<int32_t>(Ref<ManagedArray>(self)->Length());
}
} // namespace

int32_t IComparer::Compare(Object* x, Object* y)
{
    // The interface method is looked up by name and parameter count once, on the first call, and
    // kept for later ones. The call then goes through the comparer's own class.
    static const Method* s_Compare = FindMethod(ClassOf<IComparer>(), "Compare", 2);
    return CallVirtual<int32_t>(s_Compare, this, x, y);
}

// Sorts the array in place by the comparer. The arguments are checked before the length, so a null
// comparer raises even for an empty array. The order is worked out on indices first, and the
// elements move only at the end.
void ArraySort(ManagedArray* array, IComparer* comparer)
{
    if (array == nullptr)
        RaiseByClass(ClassOf<ArgumentNullException>(), "Value cannot be null.\nParameter name: array");
    Ref<ManagedArray> items(array);
    Ref<IComparer> order(comparer);
    // A bounds record marks an array that is not a plain zero-based vector; the index arithmetic
    // below fits just the plain form.
    if (items->bounds != nullptr)
        RaiseArgumentException("Only single dimension arrays are supported here.");
    if (comparer == nullptr)
        RaiseByClass(ClassOf<InvalidOperationException>(), "Failed to compare two elements in the array.");
    const int32_t count = static_cast<int32_t>(items->Length());
    // With fewer than two elements there is nothing to order and the comparer is not called.
    if (count < 2)
        return;

    Class* elementClass = items->klass->elementClass;
    // The comparer takes objects, so value elements need a box for each comparison, while
    // references can be passed as they are.
    const bool boxed = ClassIsValueType(elementClass);
    const int32_t elementSize = ArrayClassGetElementSize(items->klass);
    const auto element = [&](int32_t index) -> Object* {
        if (!boxed)
            return ArrayGetReference(items.ptr, index);
        return BoxValue(elementClass, ArrayElementAddress(items.ptr, index, elementSize));
    };
    // True when element a orders strictly after element b. The merge passes the left element as a
    // and takes the right one on true, so ties keep their original order.
    const auto before = [&](int32_t a, int32_t b) {
        Ref<Object> x(element(a));
        Ref<Object> y(element(b));
        return order->Compare(x.ptr, y.ptr) > 0;
    };

    // A bottom-up merge sort of element indices: stable, and bounded whatever the comparer answers. The
    // array itself is only rewritten once every comparison has returned.
    std::vector<int32_t> from(static_cast<size_t>(count));
    // Each pass reads runs from one vector and writes the merged runs to the other, because
    // merging within one would overwrite indices not yet read.
    std::vector<int32_t> to(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        from[static_cast<size_t>(i)] = i;
    // Runs of length width are already sorted when a pass begins. For the values 3, 1, 2 the
    // indices start as 0, 1, 2; width 1 gives 1, 0, 2 and width 2 gives 1, 2, 0, which reads the
    // values as 1, 2, 3.
    for (size_t width = 1; width < from.size(); width *= 2)
    {
        for (size_t start = 0; start < from.size(); start += 2 * width)
        {
            // The limits are clamped because the last pair of runs may be short or lack its right
            // half. With 5 elements and width 2, the pair at 4 has middle and end both 5 and is
            // simply copied.
            const size_t middle = std::min(start + width, from.size());
            const size_t end = std::min(start + 2 * width, from.size());
            size_t left = start;
            size_t right = middle;
            size_t out = start;
            while (left < middle && right < end)
            {
                // The right element goes first only when the left one orders strictly after it.
                if (before(from[left], from[right]))
                    to[out++] = from[right++];
                else
                    to[out++] = from[left++];
            }
            // At most one of these two loops does anything: whichever run is left over is already
            // in order and goes behind the merged part.
            while (left < middle)
                to[out++] = from[left++];
            while (right < end)
                to[out++] = from[right++];
        }
        // After the swap the newest order is in from again, so the result is there whatever the
        // number of passes.
        from.swap(to);
    }

    // The elements are gathered in a second array because from[i] may name a place that an
    // in-place copy would already have overwritten.
    Ref<ManagedArray> sorted(ArrayNew(elementClass, count));
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(ArrayElementAddress(sorted.ptr, i, elementSize),
                    ArrayElementAddress(items.ptr, from[static_cast<size_t>(i)], elementSize),
                    static_cast<size_t>(elementSize));
    // Both factors are widened before the multiplication, so the byte count of a large array does
    // not overflow 32 bits.
    std::memcpy(items->Data(), sorted->Data(), static_cast<size_t>(count) * static_cast<size_t>(elementSize));
}

namespace
{
void Array_Sort(void*, ManagedArray* array, IComparer* comparer, const Method*)
{
    ArraySort(array, comparer);
}
} // namespace

VANTOR_CLASS_BEGIN(ManagedArray, "System", "Array", Object, kTypePublic | kTypeAbstract | kTypeSerializable)
VANTOR_METHOD("get_Length", &Array_get_Length)
VANTOR_STATIC_METHOD("Sort", &Array_Sort)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(IComparer, "System.Collections", "IComparer", Object,
                   kTypePublic | kTypeInterface | kTypeAbstract)
VANTOR_ABSTRACT_METHOD("Compare", int32_t (*)(IComparer*, Object*, Object*, const Method*))
VANTOR_CLASS_END()

// System.Delegate and friends
namespace
{
Ref<ManagedDelegate> Delegate_Combine(void*, ManagedDelegate* a, ManagedDelegate* b, const Method*)
{
    return DelegateCombine(a, b);
}
Ref<ManagedDelegate> Delegate_Remove(void*, ManagedDelegate* source, ManagedDelegate* value, const Method*)
{
    return DelegateRemove(source, value);
}
bool Delegate_Equals(ManagedDelegate* self, Object* other, const Method*)
{
    // The class test has to come before the cast. Any kind of delegate passes it, and
    // DelegateEquals decides the rest.
    return other && ClassIsSubclassOf(other->klass, ClassOf<ManagedDelegate>()) &&
           DelegateEquals(Ref<ManagedDelegate>(self).ptr, static_cast<ManagedDelegate*>(other));
}
int32_t Delegate_GetHashCode(ManagedDelegate* self, const Method*)
{
    // Hashes just the method pointer, so delegates to the same method on different targets share a
    // hash and are told apart by Equals.
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(Ref<ManagedDelegate>(self)->method) >> 3);
}
void Action_ctor(Action* self, Object* target, void* method, const Method*)
{
    // The untyped method argument has to be a Method record, not the address of code; the cast
    // does not check it.
    DelegateInitialize(Ref<Action>(self).ptr, target, static_cast<const Method*>(method));
}
void Action_Invoke(Action* self, const Method*)
{
    DelegateInvoke<void>(self);
}
} // namespace

VANTOR_CLASS_BEGIN(ManagedDelegate, "System", "Delegate", Object,
                   kTypePublic | kTypeAbstract | kTypeSerializable)
VANTOR_FIELD(methodCode, kFieldPrivate)
VANTOR_FIELD(target, kFieldPrivate)
VANTOR_FIELD(previous, kFieldPrivate)
VANTOR_STATIC_METHOD("Combine", &Delegate_Combine)
VANTOR_STATIC_METHOD("Remove", &Delegate_Remove)
VANTOR_VIRTUAL_METHOD("Equals", &Delegate_Equals)
VANTOR_VIRTUAL_METHOD("GetHashCode", &Delegate_GetHashCode)
VANTOR_STATIC_METHOD("CreateDelegate", &Delegate_CreateDelegate)
VANTOR_METHOD("get_Method", &Delegate_get_Method)
VANTOR_METHOD("get_Target", &Delegate_get_Target)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(MulticastDelegate, "System", "MulticastDelegate", ManagedDelegate,
                   kTypePublic | kTypeAbstract | kTypeSerializable)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Action, "System", "Action", MulticastDelegate, kTypePublic | kTypeSealed)
VANTOR_METHOD(".ctor", &Action_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &Action_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(AsyncCallback, "System", "AsyncCallback", MulticastDelegate, kTypePublic | kTypeSealed)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(AsyncResult, "System.Runtime.Remoting.Messaging", "AsyncResult", Object, kTypePublic)
VANTOR_FIELD(asyncDelegate, kFieldPrivate)
VANTOR_FIELD(arguments, kFieldPrivate)
VANTOR_FIELD(callback, kFieldPrivate)
VANTOR_FIELD(asyncState, kFieldPrivate)
VANTOR_FIELD(result, kFieldPrivate)
VANTOR_FIELD(exception, kFieldPrivate)
VANTOR_FIELD(completed, kFieldPrivate)
VANTOR_FIELD(endInvokeCalled, kFieldPrivate)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(IEnumerator, "System.Collections", "IEnumerator", Object,
                   kTypePublic | kTypeInterface | kTypeAbstract)
VANTOR_ABSTRACT_METHOD("MoveNext", bool (*)(IEnumerator*, const Method*))
VANTOR_ABSTRACT_METHOD("get_Current", Ref<Object> (*)(IEnumerator*, const Method*))
VANTOR_ABSTRACT_METHOD("Reset", void (*)(IEnumerator*, const Method*))
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(IDisposable, "System", "IDisposable", Object, kTypePublic | kTypeInterface | kTypeAbstract)
VANTOR_ABSTRACT_METHOD("Dispose", void (*)(IDisposable*, const Method*))
VANTOR_CLASS_END()

// Coroutine enumerators
namespace
{
bool CoroutineEnumerator_MoveNext(CoroutineEnumerator* self, const Method*)
{
    return CoroutineMoveNext(self);
}
Ref<Object> CoroutineEnumerator_get_Current(CoroutineEnumerator* self, const Method*)
{
    return CoroutineGetCurrent(self);
}
void CoroutineEnumerator_Reset(CoroutineEnumerator*, const Method*)
{
    // Raises whatever state the enumerator is in; iterating again takes a new enumerator.
    RaiseByClass(ClassOf<NotSupportedException>(), "Specified method is not supported.");
}
// Abandons the iterator: later steps report the end. Its frame goes with the enumerator.
void CoroutineEnumerator_Dispose(CoroutineEnumerator* self, const Method*)
{
    // Only sets the flag and does not touch the frame, so a second Dispose changes nothing.
    Ref<CoroutineEnumerator>(self)->finished = 1;
}
} // namespace

VANTOR_CLASS_BEGIN(CoroutineEnumerator, "Vantor", "CoroutineEnumerator", Object, kTypeSealed)
vantorBuilder.SetRuntimeFlags(kClassOpaqueReferences);
// The methods below carry the names the two interfaces declare: MoveNext, get_Current and Reset
// for IEnumerator, Dispose for IDisposable.
VANTOR_INTERFACE(IEnumerator)
VANTOR_INTERFACE(IDisposable)
VANTOR_FIELD(frame, kFieldPrivate)
VANTOR_FIELD(finished, kFieldPrivate)
VANTOR_FIELD(running, kFieldPrivate)
VANTOR_VIRTUAL_METHOD("MoveNext", &CoroutineEnumerator_MoveNext)
VANTOR_VIRTUAL_METHOD("get_Current", &CoroutineEnumerator_get_Current)
VANTOR_VIRTUAL_METHOD("Reset", &CoroutineEnumerator_Reset)
VANTOR_VIRTUAL_METHOD("Dispose", &CoroutineEnumerator_Dispose)
VANTOR_CLASS_END()

// Exceptions
namespace
{
void Exception_ctor(Exception*, const Method*) {}
void Exception_ctorMessage(Exception* self, ManagedString* message, const Method*)
{
    Ref<Exception>(self)->_message = message;
}
Ref<ManagedString> Exception_get_Message(Exception* self, const Method*)
{
    // Returns the field as it stands; no default text is made up for an exception that was given
    // no message.
    return Ref<Exception>(self)->_message;
}
// Gives the class name, followed by ": " and the message if there is one, as in
// "System.FormatException: bad input". The inner exception and the stack trace are not part of the
// text.
Ref<ManagedString> Exception_ToString(Exception* self, const Method*)
{
    Ref<Exception> e(self);
    char name[512];
    ClassGetFullName(e->klass, name, sizeof(name));
    ManagedString* text = StringNew(name);
    // Without a message the class name stands alone, with no trailing colon.
    if (StringLength(e->_message.ptr))
        text = String_Concat(nullptr, String_Concat(nullptr, text, StringNew(": "), nullptr).ptr,
                             e->_message.ptr, nullptr)
                   .ptr;
    return text;
}
// The parameter name is kept in its own field and not added to the message. The argument errors
// raised natively in this code write "Parameter name: ..." into the message text themselves.
void ArgumentException_ctorParam(ArgumentException* self, ManagedString* message, ManagedString* paramName,
                                 const Method*)
{
    Ref<ArgumentException> e(self);
    e->_message = message;
    e->_paramName = paramName;
}
} // namespace

VANTOR_CLASS_BEGIN(Exception, "System", "Exception", Object, kTypePublic | kTypeSerializable)
VANTOR_FIELD(_message, kFieldPrivate)
VANTOR_FIELD(_innerException, kFieldPrivate)
VANTOR_FIELD(_stackTraceString, kFieldPrivate)
VANTOR_FIELD(_HResult, kFieldPrivate)
VANTOR_METHOD(".ctor", &Exception_ctor)
VANTOR_METHOD(".ctor", &Exception_ctorMessage)
VANTOR_VIRTUAL_METHOD("get_Message", &Exception_get_Message)
VANTOR_VIRTUAL_METHOD("ToString", &Exception_ToString)
VANTOR_CLASS_END()

VANTOR_DESCRIBE_CORE_EXCEPTION(SystemException, "System", Exception)
VANTOR_DESCRIBE_CORE_EXCEPTION(NullReferenceException, "System", SystemException)
VANTOR_DESCRIBE_CORE_EXCEPTION(IndexOutOfRangeException, "System", SystemException)
VANTOR_DESCRIBE_CORE_EXCEPTION(InvalidCastException, "System", SystemException)
VANTOR_DESCRIBE_CORE_EXCEPTION(FormatException, "System", SystemException)
VANTOR_DESCRIBE_CORE_EXCEPTION(SecurityException, "System.Security", SystemException)
VANTOR_DESCRIBE_CORE_EXCEPTION(ExecutionEngineException, "System", SystemException)
VANTOR_DESCRIBE_CORE_EXCEPTION(MissingMethodException, "System", SystemException)
VANTOR_DESCRIBE_CORE_EXCEPTION(NotSupportedException, "System", SystemException)
VANTOR_DESCRIBE_CORE_EXCEPTION(OutOfMemoryException, "System", SystemException)
VANTOR_DESCRIBE_CORE_EXCEPTION(InvalidOperationException, "System", SystemException)
VANTOR_DESCRIBE_CORE_EXCEPTION(KeyNotFoundException, "System.Collections.Generic", SystemException)
VANTOR_DESCRIBE_CORE_EXCEPTION(TypeInitializationException, "System", SystemException)
VANTOR_DESCRIBE_CORE_EXCEPTION(ArgumentOutOfRangeException, "System", ArgumentException)
VANTOR_DESCRIBE_CORE_EXCEPTION(ArgumentNullException, "System", ArgumentException)

VANTOR_CLASS_BEGIN(ArgumentException, "System", "ArgumentException", SystemException,
                   kTypePublic | kTypeSerializable)
VANTOR_FIELD(_paramName, kFieldPrivate)
VANTOR_METHOD(".ctor", &ArgumentException_ctorParam)
VANTOR_CLASS_END()

// System.Text.StringBuilder
StringBuilder* StringBuilder::New()
{
    // The qualification is needed: inside the class, a plain New would find the member functions
    // of that name and hide the template that allocates.
    return vantor::New<StringBuilder>();
}

namespace
{
// Shared by both append paths so that they report the limit in the same way.
[[noreturn]] void RaiseBeyondMaximumCapacity()
{
    RaiseByClass(ClassOf<ArgumentOutOfRangeException>(),
                 "Specified argument was out of the range of valid values.\nParameter name: requiredLength");
}
} // namespace

// Creates a builder with a hard limit on its length. Unlike the plain New, it may reserve the
// buffer at once.
StringBuilder* StringBuilder::New(int32_t capacity, int32_t maxCapacity)
{
    // A limit below 1 is refused, as the append methods read a _maxCapacity of zero as no limit at
    // all.
    if (capacity < 0 || maxCapacity < 1 || capacity > maxCapacity)
        RaiseByClass(ClassOf<ArgumentOutOfRangeException>(),
                     "Capacity exceeds maximum capacity.\nParameter name: capacity");
    Ref<StringBuilder> builder = vantor::New<StringBuilder>();
    builder->_maxCapacity = maxCapacity;
    // With capacity 0 the builder starts without a buffer, and AppendChar makes the first one when
    // it is needed.
    if (capacity > 0)
        builder->_chars = ArrayOf<char16_t>::New(capacity);
    return builder.Get();
}

// Adds one unit and grows the buffer when it is full. It returns the builder itself so that calls
// can be chained.
StringBuilder* StringBuilder::AppendChar(char16_t c)
{
    const int32_t capacity = _chars ? _chars->Count() : 0;
    // Checked before any growth, so a refused append leaves the text and the buffer as they were.
    if (_maxCapacity > 0 && _length >= _maxCapacity)
        RaiseBeyondMaximumCapacity();
    if (_length == capacity)
    {
        // The first buffer holds 16 units, and doubling from then on keeps the average cost of an
        // append constant.
        int32_t grownCapacity = capacity ? capacity * 2 : 16;
        // Growth stops at the limit: with a limit of 20, a full buffer of 16 grows to 20, not 32.
        // There is still room for this unit because _length is known to be below the limit.
        if (_maxCapacity > 0 && grownCapacity > _maxCapacity)
            grownCapacity = _maxCapacity;
        ArrayOf<char16_t>* grown = ArrayOf<char16_t>::New(grownCapacity);
        if (_length)
            std::memcpy(grown->Elements(), _chars->Elements(),
                        sizeof(char16_t) * static_cast<size_t>(_length));
        // Replaced only after the old units have been copied; _length stays valid for the new
        // buffer.
        _chars = grown;
    }
    _chars->Elements()[_length++] = c;
    return this;
}

StringBuilder* StringBuilder::Append(const ManagedString* text)
{
    // Tests the whole text up front, so a text that does not fit raises without leaving its first
    // part behind. Subtracting on the right avoids a sum that could overflow.
    if (_maxCapacity > 0 && StringLength(text) > _maxCapacity - _length)
        RaiseBeyondMaximumCapacity();
    for (int32_t i = 0; i < StringLength(text); ++i)
        AppendChar(text->Chars()[i]);
    return this;
}

StringBuilder* StringBuilder::AppendUtf8(const char* text)
{
    return Append(StringNew(text));
}

StringBuilder* StringBuilder::AppendInt32(int32_t value)
{
    return Append(FormatInt64(value, nullptr));
}

StringBuilder* StringBuilder::AppendSingle(float value)
{
    return Append(FormatSingle(value, nullptr));
}

// The length is tested first because _chars may still be null when nothing has been appended.
ManagedString* StringBuilder::ToManagedString() const
{
    return _length ? StringNewUtf16(_chars->Elements(), _length) : StringEmpty();
}

void StringBuilder::Clear()
{
    // The buffer and the limit are kept, so a builder that is filled again does not have to grow
    // from 16 units once more.
    _length = 0;
}

namespace
{
void StringBuilder_ctor(StringBuilder*, const Method*) {}
Ref<StringBuilder> StringBuilder_Append(StringBuilder* self, ManagedString* text, const Method*)
{
    return Ref<StringBuilder>(self)->Append(text);
}
Ref<StringBuilder> StringBuilder_AppendChar(StringBuilder* self, char16_t c, const Method*)
{
    return Ref<StringBuilder>(self)->AppendChar(c);
}
Ref<ManagedString> StringBuilder_ToString(StringBuilder* self, const Method*)
{
    return Ref<StringBuilder>(self)->ToManagedString();
}
int32_t StringBuilder_get_Length(StringBuilder* self, const Method*)
{
    return Ref<StringBuilder>(self)->_length;
}
} // namespace

VANTOR_CLASS_BEGIN(StringBuilder, "System.Text", "StringBuilder", Object,
                   kTypePublic | kTypeSealed | kTypeSerializable)
VANTOR_FIELD(_chars, kFieldPrivate)
VANTOR_FIELD(_length, kFieldPrivate)
VANTOR_FIELD(_maxCapacity, kFieldPrivate)
VANTOR_METHOD(".ctor", &StringBuilder_ctor)
VANTOR_METHOD("Append", &StringBuilder_Append)
VANTOR_METHOD("Append", &StringBuilder_AppendChar)
VANTOR_VIRTUAL_METHOD("ToString", &StringBuilder_ToString)
VANTOR_METHOD("get_Length", &StringBuilder_get_Length)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ListDefinition, "System.Collections.Generic", "List`1", Object,
                   kTypePublic | kTypeSerializable)
vantorBuilder.SetRuntimeFlags(kClassGenericDefinition);
// The record describes the open generic type, with one type parameter according to the `1 in its
// name, and lists no fields or methods.
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(VoidCallbackDefinition, "System", "VoidCallback`1", MulticastDelegate, kTypePublic | kTypeSealed)
vantorBuilder.SetRuntimeFlags(kClassGenericDefinition);
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(DictionaryDefinition, "System.Collections.Generic", "Dictionary`2", Object,
                   kTypePublic | kTypeSerializable)
vantorBuilder.SetRuntimeFlags(kClassGenericDefinition);
// As for List`1, but with two type parameters, for key and value.
VANTOR_CLASS_END()

namespace
{
// Expands the row numbers into an array of function pointers, one DescribePrimitive instantiation
// for each, so that primitives can stand in kCoreClasses next to ordinary classes.
template <size_t... I> constexpr auto PrimitiveList(std::index_sequence<I...>)
{
    return std::array<DescribeFn, sizeof...(I)>{&DescribePrimitive<I>...};
}
// The sequence length comes from the table itself, so this array grows with kPrimitives.
constexpr auto kPrimitiveList =
    PrimitiveList(std::make_index_sequence<sizeof(kPrimitives) / sizeof(kPrimitives[0])>());

// The core library's registration list: System.Object first, then the
// classes in the order the metadata file lists them.
constexpr DescribeFn kCoreClasses[] = {
    &Object::VantorDescribe,
    &ValueType::VantorDescribe,
    kPrimitiveList[0],
    kPrimitiveList[1],
    kPrimitiveList[2],
    kPrimitiveList[3],
    kPrimitiveList[4],
    kPrimitiveList[5],
    kPrimitiveList[6],
    kPrimitiveList[7],
    kPrimitiveList[8],
    kPrimitiveList[9],
    kPrimitiveList[10],
    kPrimitiveList[11],
    kPrimitiveList[12],
    kPrimitiveList[13],
    kPrimitiveList[14],
    &Enum::VantorDescribe,
    &ManagedString::VantorDescribe,
    &ManagedArray::VantorDescribe,
    &SystemType::VantorDescribe,
    &RuntimeType::VantorDescribe,
    &Attribute::VantorDescribe,
    &ManagedDelegate::VantorDescribe,
    &MulticastDelegate::VantorDescribe,
    &Action::VantorDescribe,
    &AsyncCallback::VantorDescribe,
    &AsyncResult::VantorDescribe,
    &IEnumerator::VantorDescribe,
    &IDisposable::VantorDescribe,
    &IComparer::VantorDescribe,
    &CoroutineEnumerator::VantorDescribe,
    &Exception::VantorDescribe,
    &SystemException::VantorDescribe,
    &NullReferenceException::VantorDescribe,
    &IndexOutOfRangeException::VantorDescribe,
    &InvalidCastException::VantorDescribe,
    &ArgumentException::VantorDescribe,
    &ArgumentOutOfRangeException::VantorDescribe,
    &ArgumentNullException::VantorDescribe,
    &FormatException::VantorDescribe,
    &SecurityException::VantorDescribe,
    &ExecutionEngineException::VantorDescribe,
    &MissingMethodException::VantorDescribe,
    &NotSupportedException::VantorDescribe,
    &OutOfMemoryException::VantorDescribe,
    &InvalidOperationException::VantorDescribe,
    &KeyNotFoundException::VantorDescribe,
    &TypeInitializationException::VantorDescribe,
    &StringBuilder::VantorDescribe,
    &TimeoutException::VantorDescribe,
    &RegexMatchTimeoutException::VantorDescribe,
    &Regex::VantorDescribe,
    &ListDefinition::VantorDescribe,
    &DictionaryDefinition::VantorDescribe,
    &VoidCallbackDefinition::VantorDescribe,
    &MemberInfo::VantorDescribe,
    &MethodBase::VantorDescribe,
    &MethodInfo::VantorDescribe,
    &FieldInfo::VantorDescribe,
    &ConstructorInfo::VantorDescribe,
    &ParameterInfo::VantorDescribe,
    &Binder::VantorDescribe,
    &ParameterModifier::VantorDescribe,
    &TargetException::VantorDescribe,
    &TargetParameterCountException::VantorDescribe,
    &StackFrame::VantorDescribe,
    &StackTrace::VantorDescribe,
    &Encoding::VantorDescribe,
    &UTF8Encoding::VantorDescribe,
    &ASCIIEncoding::VantorDescribe,
    &DictionaryEntry::VantorDescribe,
    &IDictionaryEnumerator::VantorDescribe,
    &Hashtable::VantorDescribe,
    &HashtableEnumerator::VantorDescribe,
    &UnhandledExceptionEventArgs::VantorDescribe,
    &UnhandledExceptionEventHandler::VantorDescribe,
    &AppDomain::VantorDescribe,
    &Random::VantorDescribe,
    &Guid::VantorDescribe,
    &Convert::VantorDescribe,
    &IOException::VantorDescribe,
    &EndOfStreamException::VantorDescribe,
    &FileNotFoundException::VantorDescribe,
    &DirectoryNotFoundException::VantorDescribe,
    &UnauthorizedAccessException::VantorDescribe,
    &ObjectDisposedException::VantorDescribe,
    &EnumSlot<FileMode>::VantorDescribe,
    &EnumSlot<FileAccess>::VantorDescribe,
    &Stream::VantorDescribe,
    &MemoryStream::VantorDescribe,
    &FileStream::VantorDescribe,
    &BinaryWriter::VantorDescribe,
    &BinaryReader::VantorDescribe,
    &Directory::VantorDescribe,
    &Path::VantorDescribe,
    &StreamReader::VantorDescribe,
    &StreamWriter::VantorDescribe,
    &EnumSlot<SpecialFolder>::VantorDescribe,
    &Environment::VantorDescribe,
    &ArithmeticException::VantorDescribe,
    &OverflowException::VantorDescribe,
    &DivideByZeroException::VantorDescribe,
    &TimeSpan::VantorDescribe,
    &DateTime::VantorDescribe,
    &MD5::VantorDescribe,
};
// kCoreClasses writes out the primitive entries 0 to 14 by hand. Without this check, a row added
// to kPrimitives would compile but its class would be left out of the registration; whoever adds
// one must extend the list and this number together.
static_assert(sizeof(kPrimitives) / sizeof(kPrimitives[0]) == 15);
} // namespace

// Gives the unmanaged size of one element, not of the whole array. The answer depends on the
// array's class alone, so an empty array works too.
int32_t MarshalSizeOfArrayElement(ManagedArray* array)
{
    if (array == nullptr)
        RaiseNullReference();
    const Class* element = array->klass->elementClass;
    // Only value types that hold no references have a fixed unmanaged layout here; arrays of
    // strings or other objects raise. The message has to cope with a missing element class, hence
    // the empty strings.
    if (element == nullptr || (element->runtimeFlags & kClassValueType) == 0 ||
        (element->runtimeFlags & (kClassHasReferences | kClassOpaqueReferences)) != 0)
        RaiseByClass(ClassOf<ArgumentException>(),
                     "Type %s%s%s cannot be marshaled as an unmanaged structure; no meaningful size or offset can "
                     "be computed.",
                     element != nullptr ? element->nameSpace : "", element != nullptr ? "." : "",
                     element != nullptr ? element->name : "");
    // Two primitives differ in size between the managed and the unmanaged side: Boolean takes 1
    // byte here but 4 as a Windows BOOL, and Char takes 2 here but 1 as an ANSI character. An
    // Int32 element gives its own 4.
    switch (element->byValue.elementType)
    {
    case kElementBoolean:
        return 4;
    case kElementChar:
        return 1;
    default:
        return element->valueSize;
    }
}

// Returns a constant table that lives as long as the program, with its length in count; the caller
// does not own it and must not free it.
const DescribeFn* CoreLibraryClassList(size_t& count)
{
    count = sizeof(kCoreClasses) / sizeof(kCoreClasses[0]);
    return kCoreClasses;
}

} // namespace vantor
