/*
 * Checks the math value types as script code meets them: boxed, compared, hashed, printed, held in
 * managed arrays, and raising managed exceptions. Values go through vantor::Box and then the
 * object-level calls ObjectEquals, ObjectGetHashCode and ObjectToString, so the methods bound to
 * each boxed class are tested as well as the C++ ones called directly. Refused calls run inside
 * Catch, which hands back the class name and message of the exception raised. The tests share the
 * ManagedMathTest fixture but no values, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "Managed/KavraEngine/Math/Bounds.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Color32.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Math/Plane.h"
#include "Managed/KavraEngine/Math/Ray.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Managed/KavraEngine/Math/TrackedNativeReference.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Math/Vector4.h"
#include "Managed/KavraEngine/Tests/MathTestSupport.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

// The using-declarations of the managed types stay in this file: code after it may mean others by these names.
namespace mathruntimetest
{
namespace
{
namespace math = kavraengine::math;
using enginetest::Catch;
using kavraengine::Bounds;
using kavraengine::Color;
using kavraengine::Color32;
using kavraengine::Mathf;
using kavraengine::Plane;
using kavraengine::Ray;
using kavraengine::Rect;
using kavraengine::TrackedNativeReference;
using kavraengine::Vector2;
using kavraengine::Vector3;
using kavraengine::Vector4;
using mathtest::kNaN;
using mathtest::ManagedMathTest;
using mathtest::Utf8;

using ManagedMathRuntime = ManagedMathTest;

TEST_F(ManagedMathRuntime, BoxedEqualityIsExactAndTypeStrict)
{
    // The NaN sits in the middle so that a plain == on the floats would make even two boxes of the
    // same value unequal.
    const Vector3 v{1.0f, kNaN, 3.0f};
    vantor::Object* a = vantor::Box(v);
    vantor::Object* b = vantor::Box(v);
    // Through the object's virtual Equals: NaN equals NaN, a Vector4 with the same start does not.
    EXPECT_TRUE(vantor::ObjectEquals(a, b));
    EXPECT_FALSE(vantor::ObjectEquals(a, vantor::Box(Vector4{1.0f, kNaN, 3.0f, 0.0f})));
    // Only z differs here, which shows that a NaN matching in y does not end the comparison early.
    EXPECT_FALSE(vantor::ObjectEquals(a, vantor::Box(Vector3{1.0f, kNaN, 3.5f})));
    EXPECT_FALSE(v.Equals(nullptr));
    // Zero and minus zero have different bits but must be equal, so a bytewise comparison could
    // not replace the component-wise one.
    EXPECT_TRUE(
        vantor::ObjectEquals(vantor::Box(Vector3{0.0f, 0.0f, 0.0f}), vantor::Box(Vector3{-0.0f, 0, 0})));

    // Rect has two equalities that disagree on NaN: the boxed one accepts it as equal to itself,
    // while EqualsExact follows the float == and does not.
    const Rect withNaN{kNaN, 0.0f, 1.0f, 1.0f};
    EXPECT_TRUE(vantor::ObjectEquals(vantor::Box(withNaN), vantor::Box(withNaN)));
    EXPECT_FALSE(Rect::EqualsExact(withNaN, withNaN));
    // Both values hold the floats 1, 2, 3, 4, so the class alone makes them unequal.
    EXPECT_FALSE(vantor::ObjectEquals(vantor::Box(Rect{1, 2, 3, 4}), vantor::Box(Color{1, 2, 3, 4})));
    EXPECT_TRUE(vantor::ObjectEquals(vantor::Box(Color::Yellow()), vantor::Box(Color::Yellow())));
    EXPECT_FALSE(
        vantor::ObjectEquals(vantor::Box(Color::Yellow()), vantor::Box(Vector4{1, 0.92156863f, 0, 1})));
    EXPECT_TRUE(vantor::ObjectEquals(vantor::Box(Vector2{kNaN, 1.0f}), vantor::Box(Vector2{kNaN, 1.0f})));
    EXPECT_TRUE(
        vantor::ObjectEquals(vantor::Box(Vector4{1, 2, 3, kNaN}), vantor::Box(Vector4{1, 2, 3, kNaN})));

    // Make takes a centre and a full size, so the extents start as (1, 1, 1). Changing only
    // extents.z leaves the centres equal and shows that the extents count too.
    const Bounds box = Bounds::Make({1, 2, 3}, {2, 2, 2});
    Bounds other = box;
    other.m_Extents.z = 5.0f;
    EXPECT_TRUE(vantor::ObjectEquals(vantor::Box(box), vantor::Box(box)));
    EXPECT_FALSE(vantor::ObjectEquals(vantor::Box(box), vantor::Box(other)));
}

TEST_F(ManagedMathRuntime, BoxedHashesUseTheTypesRule)
{
    // The value fits x ^ (y << 2) ^ (z >> 2) on the float bits: 0x3F800000 ^ 0 ^ 0x10100000 =
    // 0x2F900000, where the shift pushes the only set bit of 2.0 out of the word.
    EXPECT_EQ(static_cast<uint32_t>(vantor::ObjectGetHashCode(vantor::Box(Vector3{1, 2, 3}))), 0x2F900000u);
    // Rect mixes its fields in another order, x ^ (width << 2) ^ (y >> 2) ^ (height >> 1):
    // 0x3F800000 ^ 0x01000000 ^ 0x10000000 ^ 0x20400000 = 0x0EC00000.
    EXPECT_EQ(static_cast<uint32_t>(vantor::ObjectGetHashCode(vantor::Box(Rect{1, 2, 3, 4}))), 0x0EC00000u);
    EXPECT_EQ(vantor::ObjectGetHashCode(vantor::Box(Color::Red())), Color::Red().GetHashCode());
    EXPECT_EQ(vantor::ObjectGetHashCode(vantor::Box(Vector2{1, 2})), (Vector2{1, 2}.GetHashCode()));
    const Bounds box = Bounds::Make({1, 2, 3}, {2, 2, 2});
    // The centre's hash 0x2F900000 combined with the extents' hash 0xCE600000 shifted left by 2,
    // which is 0x39800000 in 32 bits, gives 0x16100000.
    EXPECT_EQ(static_cast<uint32_t>(vantor::ObjectGetHashCode(vantor::Box(box))), 0x16100000u);
}

TEST_F(ManagedMathRuntime, TextForms)
{
    struct Case
    {
        vantor::Object* boxed;
        const char* text;
    };
    // Some rows also pin what the factories store: a size of (2, 4, 6) prints as extents (1, 2,
    // 3), and a ray direction of length 2 prints with length 1. The last row fixes that NaN prints
    // by name, large values print without an exponent, and minus zero loses its sign.
    const Case cases[] = {
        {vantor::Box(Vector2{1.0f, -2.26f}), "(1.0, -2.3)"},
        {vantor::Box(Vector3{1.0f, 2.5f, -3.04f}), "(1.0, 2.5, -3.0)"},
        {vantor::Box(Vector4{0.0f, 1.0f, 2.0f, 3.0f}), "(0.0, 1.0, 2.0, 3.0)"},
        {vantor::Box(Rect{1.0f, 2.0f, 3.5f, 4.126f}), "(x:1.00, y:2.00, width:3.50, height:4.13)"},
        {vantor::Box(Color::Yellow()), "RGBA(1.000, 0.922, 0.016, 1.000)"},
        {vantor::Box(Color32{255, 0, 127, 9}), "RGBA(255, 0, 127, 9)"},
        {vantor::Box(Bounds::Make({1, 2, 3}, {2, 4, 6})),
         "Center: (1.0, 2.0, 3.0), Extents: (1.0, 2.0, 3.0)"},
        {vantor::Box(Ray::Make({0, 1, 0}, {0, 0, 2})), "Origin: (0.0, 1.0, 0.0), Dir: (0.0, 0.0, 1.0)"},
        {vantor::Box(Vector3{kNaN, 1e9f, -0.0f}), "(NaN, 1000000000.0, 0.0)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(vantor::ObjectToString(c.boxed)), c.text);
    // The number-format forms format each component first and keep the field order.
    const Vector3 v{1.0f, 2.5f, -3.125f};
    EXPECT_EQ(Utf8(v.ToString(vantor::StringNew("F3"))), "(1.000, 2.500, -3.125)");
    EXPECT_EQ(Utf8(Bounds::Make({1.0f, 2.6f, -3.125f}, {2, 2, 2}).ToString(vantor::StringNew("F0"))),
              "Center: (1, 3, -3), Extents: (1, 1, 1)");
    // "Q" is no numeric format, so the error of formatting a component must reach the caller of
    // the vector's ToString.
    EXPECT_EQ(Catch([&] { v.ToString(vantor::StringNew("Q")); }).className, "FormatException");
}

TEST_F(ManagedMathRuntime, IndexAccessorsRaiseBeforeTouchingTheValue)
{
    Vector2 v2{1.0f, 2.0f};
    Vector3 v3{1.0f, 2.0f, 3.0f};
    Vector4 v4{1.0f, 2.0f, 3.0f, 4.0f};
    struct Case
    {
        std::function<void()> access;
        const char* message;
    };
    // Each type is tried below zero and at its component count or beyond. The lambdas hold the
    // vectors by reference, so a setter that wrote before checking would change the values
    // compared at the end.
    const Case cases[] = {
        {[&] { v2.GetComponentByIndex(2); }, "Invalid Vector2 index!"},
        {[&] { v2.SetComponentByIndex(-1, 9.0f); }, "Invalid Vector2 index!"},
        {[&] { v3.GetComponentByIndex(-1); }, "Invalid Vector3 index!"},
        {[&] { v3.SetComponentByIndex(3, 9.0f); }, "Invalid Vector3 index!"},
        {[&] { v4.GetComponentByIndex(4); }, "Invalid Vector4 index!"},
        {[&] { v4.SetComponentByIndex(std::numeric_limits<int32_t>::min(), 9.0f); },
         "Invalid Vector4 index!"},
    };
    for (const Case& c : cases)
    {
        const enginetest::Raised raised = Catch(c.access);
        EXPECT_EQ(raised.className, "IndexOutOfRangeException");
        EXPECT_EQ(raised.message, c.message);
    }
    // The refused setters all passed 9.0; finding the initial values here proves that the index is
    // checked before any write.
    EXPECT_TRUE(Vector2::ApproxEquals(v2, {1.0f, 2.0f}));
    EXPECT_TRUE(Vector3::ApproxEquals(v3, {1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(v4.w, 4.0f);
}

TEST_F(ManagedMathRuntime, ArraysOfValueClasses)
{
    struct Case
    {
        vantor::Class* klass;
        int32_t size;
    };
    // The sizes are the packed C++ ones, such as two Vector3 of 12 bytes for Bounds and four
    // single bytes for Color32.
    const Case cases[] = {
        {vantor::ClassOf<Vector2>(), 8}, {vantor::ClassOf<Vector3>(), 12}, {vantor::ClassOf<Vector4>(), 16},
        {vantor::ClassOf<Rect>(), 16},   {vantor::ClassOf<Bounds>(), 24},  {vantor::ClassOf<Ray>(), 24},
        {vantor::ClassOf<Plane>(), 16},  {vantor::ClassOf<Color>(), 16},   {vantor::ClassOf<Color32>(), 4}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(vantor::ClassGetValueSize(c.klass), c.size) << c.klass->name;
        vantor::ManagedArray* array = vantor::ArrayNew(c.klass, 3);
        // Array elements lie inline with no header or padding, so the element size must equal the
        // value size; otherwise the typed Elements() pointer would step wrongly.
        EXPECT_EQ(vantor::ArrayClassGetElementSize(array->klass), c.size) << c.klass->name;
    }
    auto* points = vantor::ArrayOf<Vector3>::New(2);
    (*points)[1] = Vector3{4.0f, 5.0f, 6.0f};
    EXPECT_EQ(points->Elements()[1].z, 6.0f);
    EXPECT_EQ(Catch([&] { (*points)[2]; }).className, "IndexOutOfRangeException");
    auto* colours = vantor::ArrayOf<Color32>::New(2);
    (*colours)[1] = Color32{1, 2, 3, 4};
    // Byte 7 is the last byte of element 1: 1 * 4 + 3, its fourth channel.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(colours->Elements())[7], 4);
    // A field of a value-class type sits where the C++ struct puts it.
    const vantor::Field* extents = vantor::FindField(vantor::ClassOf<Bounds>(), "m_Extents");
    ASSERT_NE(extents, nullptr);
    // The offset of 28 exceeds the 24 bytes of the value itself, because it counts from the start
    // of the boxed object: 16 bytes ahead of the value, then the 12 of the centre.
    EXPECT_EQ(extents->offset, 16 + 12);
}

TEST_F(ManagedMathRuntime, MinAndMaxOfFloatArrays)
{
    // The cast gives the null a type, so that the array overload is the one called.
    EXPECT_EQ(Catch([] { Mathf::Min(static_cast<vantor::ManagedArray*>(nullptr)); }).className,
              "NullReferenceException");
    EXPECT_EQ(Catch([] { Mathf::Max(static_cast<vantor::ManagedArray*>(nullptr)); }).className,
              "NullReferenceException");
    // An empty array is no error, unlike a null one: both functions answer 0.
    auto* empty = vantor::ArrayOf<float>::New(0);
    EXPECT_EQ(Mathf::Min(empty), 0.0f);
    EXPECT_EQ(Mathf::Max(empty), 0.0f);
    auto* values = vantor::ArrayOf<float>::New(4);
    const float contents[] = {kNaN, 3.0f, -1.0f, 7.0f};
    for (int i = 0; i < 4; ++i)
        (*values)[i] = contents[i];
    // A leading NaN is replaced only by strictly smaller (larger) elements, which never compare true.
    EXPECT_TRUE(std::isnan(Mathf::Min(values)));
    (*values)[0] = 2.0f;
    // With 2 in front the scan works normally: 3 does not replace 2, -1 does, and 7 does not
    // replace -1.
    EXPECT_EQ(Mathf::Min(values), -1.0f);
    EXPECT_EQ(Mathf::Max(values), 7.0f);
}

TEST_F(ManagedMathRuntime, TrackedReferencesCompareTheirPointers)
{
    // These two integers only supply distinct addresses; their contents are never used.
    int first = 0;
    int second = 0;
    auto make = [](void* pointer)
    {
        auto* handle = vantor::New<TrackedNativeReference>();
        handle->m_Ptr = pointer;
        return handle;
    };
    TrackedNativeReference* a = make(&first);
    TrackedNativeReference* b = make(&first);
    TrackedNativeReference* c = make(&second);
    TrackedNativeReference* empty = make(nullptr);
    EXPECT_TRUE(TrackedNativeReference::EqualsExact(a, b));
    EXPECT_FALSE(TrackedNativeReference::EqualsExact(a, c));
    EXPECT_TRUE(TrackedNativeReference::EqualsExact(nullptr, nullptr));
    // A handle that holds a null pointer equals a null reference, whichever side it is on.
    EXPECT_TRUE(TrackedNativeReference::EqualsExact(nullptr, empty));
    EXPECT_TRUE(TrackedNativeReference::EqualsExact(empty, nullptr));
    EXPECT_FALSE(TrackedNativeReference::EqualsExact(a, nullptr));
    EXPECT_TRUE(TrackedNativeReference::NotEqualsExact(nullptr, a));
    // Through the virtual Equals: another class counts as null, so it equals only an empty handle.
    EXPECT_TRUE(vantor::ObjectEquals(a, b));
    EXPECT_FALSE(vantor::ObjectEquals(a, vantor::StringNew("x")));
    EXPECT_TRUE(empty->Equals(vantor::StringNew("x")));
    // The hash is the low 32 bits of the address, so on a 64-bit platform two different pointers
    // may share one.
    EXPECT_EQ(vantor::ObjectGetHashCode(a),
              static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&first))));
}

TEST_F(ManagedMathRuntime, CompositeFormatting)
{
    vantor::Object* args[] = {vantor::Box(1.5f), vantor::StringNew("text"), nullptr,
                              vantor::Box(int32_t{-42})};
    // The width pads to six characters, on the left when positive and on the right when negative.
    // The null argument prints as nothing, D4 counts digits without the sign, and doubled braces
    // come out single.
    EXPECT_EQ(Utf8(math::FormatObjects("{0:F2}|{1,6}|{1,-6}|{2}|{3:D4}|{{x}}", args, 4)),
              "1.50|  text|text  ||-0042|{x}");
    struct Bad
    {
        const char* format;
        const char* message;
    };
    // There are four arguments, so index 4 is the first one out of range and has its own message.
    // The other rows are malformed text: an unclosed item, a stray brace, an index that is no
    // number and a missing width.
    const Bad bad[] = {
        {"{4}",
         "Index (zero based) must be greater than or equal to zero and less than the size of the argument "
         "list."},
        {"{0", "Input string was not in a correct format."},
        {"}", "Input string was not in a correct format."},
        {"{x}", "Input string was not in a correct format."},
        {"{0,}", "Input string was not in a correct format."},
    };
    for (const Bad& b : bad)
    {
        const enginetest::Raised raised = Catch([&] { math::FormatObjects(b.format, args, 4); });
        EXPECT_EQ(raised.className, "FormatException") << b.format;
        EXPECT_EQ(raised.message, b.message) << b.format;
    }
}
} // namespace
} // namespace mathruntimetest
