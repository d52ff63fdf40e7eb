/*
 * Turns the attribute records stored on classes into managed attribute objects, and answers
 * whether a class carries a given attribute. CustomAttributeCreate picks a constructor by argument
 * count, passes the recorded arguments through ConvertArgument one by one and then invokes it.
 * ClassGetCustomAttributes calls it for the records that Matches accepts, while ClassIsDefined
 * applies the same filter without creating objects. An argument count or kind that does not fit
 * surfaces as MissingMethodException.
 */
#include "Platform/Vantor/VantorAttributes.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Platform/Vantor/VantorObjects.h"

#include <cmath>

namespace vantor
{
namespace
{
// Attribute constructors take a handful of arguments at most.
constexpr uint32_t kMaxAttributeArguments = 8;

// Holds one converted value-type argument. The slot array points into it, so it must stay alive
// until the invoke returns; reference arguments bypass it and put the object pointer in the slot.
union ArgumentValue
{
    int32_t number;
    float single;
    bool flag;
};

// The value of one argument as the parameter takes it; false when it cannot.
bool ConvertArgument(const AttributeArgument& argument, const Type* parameter, ArgumentValue& storage,
                     void*& slot)
{
    const Class* parameterClass = parameter->klass;
    const bool isValue = ClassIsValueType(parameterClass);
    switch (argument.kind)
    {
    case AttributeArgumentKind::Null:
        slot = nullptr;
        return !isValue;
    case AttributeArgumentKind::Type:
        slot = ClassGetSystemType(argument.type ? argument.type() : nullptr);
        return !isValue;
    case AttributeArgumentKind::String:
        slot = argument.text ? StringNew(argument.text) : nullptr;
        return !isValue;
    case AttributeArgumentKind::Boolean:
    case AttributeArgumentKind::Int32:
    case AttributeArgumentKind::Float:
        break;
    }
    const bool isFloat = argument.kind == AttributeArgumentKind::Float;
    // A double holds any int32 exactly, so one variable serves the float and bool targets: the int
    // 3 becomes 3.0f, and a non-zero number becomes true.
    const double value =
        isFloat ? static_cast<double>(argument.single) : static_cast<double>(argument.number);
    switch (parameter->elementType)
    {
    case kElementR4:
        storage.single = static_cast<float>(value);
        break;
    case kElementI4:
        // Ints are taken straight from the record; floats are cut towards zero, so 2.9 gives 2 and
        // -2.9 gives -2.
        storage.number = isFloat ? static_cast<int32_t>(std::trunc(argument.single)) : argument.number;
        break;
    case kElementBoolean:
        storage.flag = value != 0.0;
        break;
    default:
        // Value types other than float, int and bool have no conversion, so the caller reports
        // that no constructor fits.
        if (isValue)
            return false;
        // An object parameter takes the number boxed.
        if (argument.kind == AttributeArgumentKind::Boolean)
            slot = Box(argument.number != 0);
        else if (isFloat)
            slot = Box(argument.single);
        else
            slot = Box(argument.number);
        return true;
    }
    slot = &storage;
    return true;
}

bool Matches(const CustomAttribute& attribute, const Class* attributeClass)
{
    return attributeClass == nullptr || ClassIsSubclassOf(attribute.klass, attributeClass);
}
} // namespace

Object* CustomAttributeCreate(const CustomAttribute& attribute)
{
    Class* klass = attribute.klass;
    AttributeArgument textArgument = AttributeTextArgument(attribute.text);
    const AttributeArgument* arguments = attribute.arguments;
    uint32_t count = attribute.argumentCount;
    // The text becomes the sole argument when no explicit list was recorded; with a list present
    // it is ignored.
    if (count == 0 && attribute.text != nullptr)
    {
        arguments = &textArgument;
        count = 1;
    }
    char name[256];
    // Checked before anything is indexed, because storage and slots have room for eight entries.
    if (count > kMaxAttributeArguments)
        RaiseByClass(ClassOf<MissingMethodException>(), "Constructor on type '%s' not found.",
                     ClassGetFullName(klass, name, sizeof(name)));
    Object* instance = ObjectNewOrThrow(klass);
    // The search stays in this class, so a base class's .ctor with the same count cannot be
    // picked.
    const Method* constructor =
        FindMethod(klass, ".ctor", static_cast<int>(count), kSearchInstanceOnly | kSearchThisClassOnly);
    if (constructor == nullptr)
    {
        if (count == 0)
            return instance;
        RaiseByClass(ClassOf<MissingMethodException>(), "Constructor on type '%s' not found.",
                     ClassGetFullName(klass, name, sizeof(name)));
    }
    ArgumentValue storage[kMaxAttributeArguments] = {};
    void* slots[kMaxAttributeArguments] = {};
    for (uint32_t i = 0; i < count; ++i)
        if (!ConvertArgument(arguments[i], constructor->parameters[i], storage[i], slots[i]))
            RaiseByClass(ClassOf<MissingMethodException>(), "Constructor on type '%s' not found.",
                         ClassGetFullName(klass, name, sizeof(name)));
    Object* exception = nullptr;
    RuntimeInvoke(constructor, instance, slots, &exception);
    if (exception != nullptr)
        Raise(exception);
    return instance;
}

ManagedArray* ClassGetCustomAttributes(Class* klass, Class* attributeClass, bool inherit)
{
    Class* elementClass = attributeClass ? attributeClass : ClassOf<Attribute>();
    uint32_t count = 0;
    for (const Class* k = klass; k; k = inherit ? k->parent : nullptr)
        for (uint32_t i = 0; i < k->attributeCount; ++i)
            count += Matches(k->attributes[i], attributeClass) ? 1u : 0u;
    // The first pass sized the array; the second walks the same records in the same order with the
    // same filter, so index ends at count. An exception from an attribute's constructor leaves the
    // function and abandons the partly filled array.
    Ref<ManagedArray> array(ArrayNew(elementClass, static_cast<int32_t>(count)));
    int32_t index = 0;
    for (const Class* k = klass; k; k = inherit ? k->parent : nullptr)
        for (uint32_t i = 0; i < k->attributeCount; ++i)
            if (Matches(k->attributes[i], attributeClass))
                ArraySetReference(array.ptr, index++, CustomAttributeCreate(k->attributes[i]));
    return array.ptr;
}

// A null attributeClass matches any attribute, as in ClassGetCustomAttributes.
bool ClassIsDefined(const Class* klass, const Class* attributeClass, bool inherit)
{
    for (const Class* k = klass; k; k = inherit ? k->parent : nullptr)
        for (uint32_t i = 0; i < k->attributeCount; ++i)
            if (Matches(k->attributes[i], attributeClass))
                return true;
    return false;
}
} // namespace vantor
