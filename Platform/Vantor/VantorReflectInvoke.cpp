/*
 * Calls a method by name on a class, with arguments given as a managed array of objects. Choose
 * walks the class and its bases and scores each candidate with Fit, where fewer conversions win.
 * TypeInvokeMember then resolves the override for the target, turns each argument into the slot
 * form its parameter needs, and invokes. Widens decides which numeric conversions Fit accepts, and
 * Widen carries them out, so the two must stay in step. Values for by-reference parameters travel
 * through temporary storage and return to the argument array only after a call without an
 * exception.
 */
#include "Platform/Vantor/VantorReflectInvoke.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Platform/Vantor/VantorObjects.h"

#include <cctype>
#include <cstring>

namespace vantor
{
namespace
{
// Converted methods take a handful of parameters; reflection past this many is refused as missing.
constexpr uint32_t kMaxReflectedParameters = 16;

bool NamesEqual(const char* a, const char* b, bool ignoreCase)
{
    if (!ignoreCase)
        return std::strcmp(a, b) == 0;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF. The loop stops at the shorter name, so the final comparison is true only when both
    // have ended: "run" does not equal "Runner".
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

bool IsInteger(uint8_t e)
{
    return e == kElementI1 || e == kElementU1 || e == kElementI2 || e == kElementU2 || e == kElementI4 ||
           e == kElementU4 || e == kElementI8 || e == kElementU8 || e == kElementChar;
}

// The runtime's implicit numeric widenings.
bool Widens(uint8_t from, uint8_t to)
{
    // An equal type is mostly absent here because Fit accepts it earlier by class. Char widens to
    // U2, but U2 does not widen to Char.
    switch (from)
    {
    case kElementU1:
        return to == kElementChar || to == kElementU2 || to == kElementI2 || to == kElementU4 ||
               to == kElementI4 || to == kElementU8 || to == kElementI8 || to == kElementR4 ||
               to == kElementR8;
    case kElementI1:
        return to == kElementI2 || to == kElementI4 || to == kElementI8 || to == kElementR4 ||
               to == kElementR8;
    case kElementI2:
        return to == kElementI4 || to == kElementI8 || to == kElementR4 || to == kElementR8;
    case kElementU2:
    case kElementChar:
        return to == kElementU2 || to == kElementU4 || to == kElementI4 || to == kElementU8 ||
               to == kElementI8 || to == kElementR4 || to == kElementR8;
    case kElementI4:
        return to == kElementI8 || to == kElementR4 || to == kElementR8;
    case kElementU4:
        return to == kElementU8 || to == kElementI8 || to == kElementR4 || to == kElementR8;
    // Accepted although digits can be lost: 16777217 becomes 16777216 as a float.
    case kElementI8:
    case kElementU8:
        return to == kElementR4 || to == kElementR8;
    case kElementR4:
        return to == kElementR8;
    default:
        return false;
    }
}

// 0: fits as it is, 1: fits through a conversion, -1: does not fit.
// A by-reference parameter takes null or its own class (a subclass for
// references), never a conversion: its value is written back as it is.
int Fit(Object* argument, const Type* parameter)
{
    const Class* parameterClass = parameter->klass;
    if (parameter->byRef)
    {
        if (argument == nullptr)
            return 0;
        // The class must match exactly, since the boxed value is later copied out as that very
        // class.
        if (ClassIsValueType(parameterClass))
            return argument->klass == parameterClass ? 0 : -1;
        return ClassIsSubclassOf(argument->klass, parameterClass) ? 0 : -1;
    }
    // Null for a value type stands for its default value and counts as a conversion. Between
    // overloads taking an object and an int, null therefore picks the object one, 0 against 1.
    if (argument == nullptr)
        return ClassIsValueType(parameterClass) ? 1 : 0;
    const Class* argumentClass = argument->klass;
    if (ClassIsSubclassOf(argumentClass, parameterClass))
        return 0;
    // From here on only a numeric widening can help, and that needs a value type on both sides.
    if (!ClassIsValueType(argumentClass) || !ClassIsValueType(parameterClass))
        return -1;
    return Widens(argumentClass->byValue.elementType, parameter->elementType) ? 1 : -1;
}

int64_t ReadInteger(const void* data, uint8_t e)
{
    switch (e)
    {
    case kElementI1:
        return *static_cast<const int8_t*>(data);
    case kElementU1:
        return *static_cast<const uint8_t*>(data);
    case kElementI2:
        return *static_cast<const int16_t*>(data);
    case kElementU2:
    case kElementChar:
        return *static_cast<const uint16_t*>(data);
    case kElementI4:
        return *static_cast<const int32_t*>(data);
    case kElementU4:
        return *static_cast<const uint32_t*>(data);
    // Covers both eight-byte types. A U8 value above the signed maximum comes back negative, which
    // is why Widen reads it again for floating-point targets.
    default:
        return *static_cast<const int64_t*>(data);
    }
}

// Storage for one converted argument. Its members share one address, so the slot can point at the
// union whatever type the callee reads, provided Widen wrote the member of that type.
union Converted
{
    int16_t i2;
    uint16_t u2;
    int32_t i4;
    uint32_t u4;
    int64_t i8;
    uint64_t u8;
    float r4;
    double r8;
};

// The widened value of a boxed number, written as the parameter type takes it.
void* Widen(Object* box, uint8_t to, Converted& out)
{
    const uint8_t from = box->klass->byValue.elementType;
    // Unboxing as the box's own class cannot fail the class check; it just yields the address of
    // the value.
    const void* data = Unbox(box, box->klass);
    if (IsInteger(from))
    {
        const int64_t value = ReadInteger(data, from);
        // Keeps large U8 values positive on the way to a float or double: with all 64 bits set,
        // `value` is -1 while this is about 1.8e19.
        const uint64_t unsignedValue = from == kElementU8 ? *static_cast<const uint64_t*>(data) : 0;
        switch (to)
        {
        case kElementI2:
            out.i2 = static_cast<int16_t>(value);
            break;
        case kElementU2:
        case kElementChar:
            out.u2 = static_cast<uint16_t>(value);
            break;
        case kElementI4:
            out.i4 = static_cast<int32_t>(value);
            break;
        case kElementU4:
            out.u4 = static_cast<uint32_t>(value);
            break;
        case kElementI8:
            out.i8 = value;
            break;
        case kElementU8:
            out.u8 = static_cast<uint64_t>(value);
            break;
        case kElementR4:
            out.r4 = from == kElementU8 ? static_cast<float>(unsignedValue) : static_cast<float>(value);
            break;
        default:
            out.r8 = from == kElementU8 ? static_cast<double>(unsignedValue) : static_cast<double>(value);
            break;
        }
    }
    else
    {
        // Widens lets R4 through as the one non-integer source, and only to R8, so neither type
        // needs a test here.
        out.r8 = static_cast<double>(*static_cast<const float*>(data));
    }
    return &out;
}

// Best candidate so far; a null method means that nothing matched.
struct Choice
{
    const Method* method = nullptr;
    int conversions = 0;
};

Choice Choose(const Class* klass, const char* name, uint32_t flags, ManagedArray* arguments)
{
    const uint32_t count = ArrayGetLength(arguments);
    const bool ignoreCase = (flags & kBindingIgnoreCase) != 0;
    Choice best;
    // Goes from the class towards its bases, and ties keep the method found first. A base method
    // still wins with fewer conversions: for a boxed int, a base overload taking int (0) beats a
    // derived one taking long (1).
    for (const Class* k = klass; k; k = (flags & kBindingDeclaredOnly) ? nullptr : k->parent)
    {
        for (uint32_t i = 0; i < k->methodCount; ++i)
        {
            const Method* m = k->methods[i];
            // The count must match exactly, as optional parameters are not filled in. Names
            // starting with a dot, such as constructors, cannot be called this way.
            if (m->parameterCount != count || (m->flags & kMethodGenericDefinition) ||
                !NamesEqual(m->name, name, ignoreCase) || m->name[0] == '.')
                continue;
            const bool isStatic = (m->flags & kMethodStatic) != 0;
            if (!(flags & (isStatic ? kBindingStatic : kBindingInstance)))
                continue;
            int conversions = 0;
            for (uint32_t p = 0; p < count && conversions >= 0; ++p)
            {
                const int fit = Fit(ArrayGetReference(arguments, static_cast<int32_t>(p)), m->parameters[p]);
                // A single misfit turns the total to -1, which ends the loop and rules the method
                // out.
                conversions = fit < 0 ? -1 : conversions + fit;
            }
            if (conversions < 0)
                continue;
            // A base-class method that a derived one overrides was seen already as the override.
            if (best.method == nullptr || conversions < best.conversions)
                best = {m, conversions};
        }
    }
    return best;
}
} // namespace

Object* TypeInvokeMember(Class* klass, const ManagedString* name, uint32_t bindingFlags, Object* target,
                         ManagedArray* arguments)
{
    if (name == nullptr)
        RaiseByClass(ClassOf<ArgumentNullException>(), "Value cannot be null.\nParameter name: name");
    if (!(bindingFlags & kBindingInvokeMethod))
        RaiseArgumentException("The binding flags ask for no method invocation.");
    if (klass == nullptr)
        RaiseNullReferenceException("Object reference not set to an instance of an object");
    char text[512];
    StringToUtf8(name, text, sizeof(text));
    // A null argument array counts as zero arguments. The limit also protects the fixed slot
    // arrays below, because a chosen method has exactly as many parameters as there are arguments.
    Choice choice = ArrayGetLength(arguments) <= kMaxReflectedParameters
                        ? Choose(klass, text, bindingFlags, arguments)
                        : Choice();
    if (choice.method == nullptr)
    {
        char className[256];
        RaiseByClass(ClassOf<MissingMethodException>(), "Method '%s.%s' not found.",
                     ClassGetFullName(klass, className, sizeof(className)), text);
    }
    const Method* method = choice.method;
    if (!(method->flags & kMethodStatic))
    {
        if (target == nullptr)
            RaiseNullReferenceException("Non-static method requires a target.");
        // The choice was made on `klass`, but the target may be of a derived class with its own
        // override.
        method = ResolveVirtualMethod(target, method);
    }
    else
    {
        target = nullptr;
    }
    // What a slot holds depends on the parameter: the reference itself for a reference type, the
    // address of the value for a value type, and the address of the reference for a by-reference
    // one.
    void* slots[kMaxReflectedParameters] = {};
    // Zeroed: a slot left unconverted is the default value a null argument stands for.
    Converted converted[kMaxReflectedParameters] = {};
    // By-reference parameters: a fresh box per value, an element of this managed
    // array per reference (where the collector sees what the callee stores); both
    // go back into `arguments` after the call.
    Ref<ArrayOf<Ref<Object>>> byRefSlots;
    for (uint32_t p = 0; p < method->parameterCount; ++p)
    {
        Object* argument = ArrayGetReference(arguments, static_cast<int32_t>(p));
        const Type* parameter = method->parameters[p];
        if (parameter->byRef)
        {
            // The result will be stored back into this array, so its element class must accept the
            // parameter's class. Testing now raises the error before the callee runs.
            const Class* element = arguments->klass->elementClass;
            if (element && !ClassIsSubclassOf(parameter->klass, element))
                RaiseArgumentException("Object of type '%s' cannot be stored in the argument array.",
                                       parameter->klass->name);
            // Made only when the first by-reference parameter appears, and as long as the
            // parameter list, so that index p is the same in both arrays.
            if (!byRefSlots.ptr)
                byRefSlots = ArrayOf<Ref<Object>>::New(method->parameterCount);
            if (!ClassIsValueType(parameter->klass))
            {
                byRefSlots->Elements()[p] = argument;
                slots[p] = &byRefSlots->Elements()[p].ptr;
            }
            else
            {
                // The value is copied into a new box, so the callee's writes leave the caller's
                // box alone. Null starts from a zeroed instance.
                Object* box = argument ? BoxValue(parameter->klass, Unbox(argument, parameter->klass))
                                       : ObjectNewOrThrow(parameter->klass);
                byRefSlots->Elements()[p] = box;
                slots[p] = Unbox(box, parameter->klass);
            }
        }
        else if (!ClassIsValueType(parameter->klass))
            slots[p] = argument;
        else if (argument == nullptr)
            slots[p] = ClassGetValueSize(parameter->klass) <= static_cast<int32_t>(sizeof(Converted))
                           ? &converted[p]
                           : Unbox(ObjectNewOrThrow(parameter->klass), parameter->klass);
        else if (argument->klass == parameter->klass || ClassIsSubclassOf(argument->klass, parameter->klass))
            slots[p] = Unbox(argument, argument->klass);
        else
            slots[p] = Widen(argument, parameter->elementType, converted[p]);
    }
    Object* exception = nullptr;
    Object* result = RuntimeInvoke(method, target, slots, &exception);
    // Raising here skips the write-back, so after a failed call the argument array still holds
    // what the caller put in.
    if (exception != nullptr)
        Raise(exception);
    // Without by-reference parameters the loop ends at once, and a null argument array is never
    // touched.
    for (uint32_t p = 0; byRefSlots.ptr && p < method->parameterCount; ++p)
        if (method->parameters[p]->byRef)
            ArraySetReference(arguments, static_cast<int32_t>(p), byRefSlots->Elements()[p].ptr);
    return result;
}
} // namespace vantor
