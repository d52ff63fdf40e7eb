#pragma once
// Custom attributes with constructor arguments, and attribute instances.
//
// An attribute whose constructor takes arguments is described with them:
//
//   VANTOR_CLASS_BEGIN(Wheel, "Game", "Wheel", ScriptBehaviour, kTypePublic)
//   VANTOR_CLASS_ATTRIBUTE_ARGS(ComponentDependencyAttribute, vantor::AttributeTypeArgument<Rigidbody>())
//   VANTOR_CLASS_ATTRIBUTE_ARGS(ValueRangeAttribute, vantor::AttributeFloatArgument(1),
//   vantor::AttributeFloatArgument(5))
//   ...
//
// Reflection reads them back as new attribute objects, each built by its
// class's constructor of that many parameters with those values.

#include "Platform/Vantor/VantorClasses.h"

#include <iterator>

namespace vantor
{
struct ManagedArray;

enum class AttributeArgumentKind : uint8_t
{
    Null,  // a null reference
    Type,  // a System.Type
    Int32, // also read as a float for a float parameter
    Float, // also read as an int (towards zero) for an int parameter
    Boolean,
    String,
};

struct AttributeArgument
{
    AttributeArgumentKind kind;
    ClassGetter type;
    int32_t number;
    float single;
    const char* text;
};

constexpr AttributeArgument AttributeNullArgument()
{
    return {AttributeArgumentKind::Null, nullptr, 0, 0.0f, nullptr};
}
template <class T> constexpr AttributeArgument AttributeTypeArgument()
{
    return {AttributeArgumentKind::Type, &ClassOf<T>, 0, 0.0f, nullptr};
}
constexpr AttributeArgument AttributeIntArgument(int32_t value)
{
    return {AttributeArgumentKind::Int32, nullptr, value, 0.0f, nullptr};
}
constexpr AttributeArgument AttributeFloatArgument(float value)
{
    return {AttributeArgumentKind::Float, nullptr, 0, value, nullptr};
}
constexpr AttributeArgument AttributeBoolArgument(bool value)
{
    return {AttributeArgumentKind::Boolean, nullptr, value ? 1 : 0, 0.0f, nullptr};
}
constexpr AttributeArgument AttributeTextArgument(const char* text)
{
    return {AttributeArgumentKind::String, nullptr, 0, 0.0f, text};
}

// A new instance of the attribute: its constructor with as many parameters
// as recorded arguments (a recorded text alone counts as one string
// argument) runs with them; without arguments and without a parameterless
// constructor the zeroed object is returned. No fitting constructor raises
// System.MissingMethodException; the constructor's own exception propagates.
Object* CustomAttributeCreate(const CustomAttribute& attribute);

// The attributes a class carries, as new instances in declaration order:
// those whose class is `attributeClass` or derives from it (every one when
// null); `inherit` adds those of the base classes after the class's own. The
// array's element class is `attributeClass` (System.Attribute when null).
ManagedArray* ClassGetCustomAttributes(Class* klass, Class* attributeClass, bool inherit);
// Whether the class itself (or, with `inherit`, a base class) carries an
// attribute of that class or a derived one; builds no instance.
bool ClassIsDefined(const Class* klass, const Class* attributeClass, bool inherit);
} // namespace vantor

#define VANTOR_ATTRIBUTE_ARGUMENTS_(...)                                                                     \
    {                                                                                                        \
        static constexpr ::vantor::AttributeArgument vantorArguments[] = {__VA_ARGS__};                      \
        vantorBuilder.SetLastAttributeArguments(vantorArguments,                                             \
                                                static_cast<uint32_t>(std::size(vantorArguments)));          \
    }
#define VANTOR_CLASS_ATTRIBUTE_ARGS(A, ...)                                                                  \
    vantorBuilder.AddClassAttribute(&::vantor::ClassOf<A>, nullptr);                                         \
    VANTOR_ATTRIBUTE_ARGUMENTS_(__VA_ARGS__)
#define VANTOR_FIELD_ATTRIBUTE_ARGS(A, ...)                                                                  \
    vantorBuilder.AddFieldAttribute(&::vantor::ClassOf<A>, nullptr);                                         \
    VANTOR_ATTRIBUTE_ARGUMENTS_(__VA_ARGS__)
#define VANTOR_METHOD_ATTRIBUTE_ARGS(A, ...)                                                                 \
    vantorBuilder.AddMethodAttribute(&::vantor::ClassOf<A>, nullptr);                                        \
    VANTOR_ATTRIBUTE_ARGUMENTS_(__VA_ARGS__)
