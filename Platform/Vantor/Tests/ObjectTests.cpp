/*
 * Covers the basic object services of the runtime: strings, arrays, null checks, boxing, casts and
 * cloning. Valid input is checked by value, while bad input is run inside CatchManaged, which
 * hands back the raised exception so that its class, and at times its message, can be compared.
 * The out-of-memory test changes the collector's heap limit for the whole process and therefore
 * has to lift it again.
 */
#include "Platform/Vantor/Tests/VantorTestSupport.h"

#include <cstring>
#include <gc/gc.h>

namespace vtest
{
namespace
{
class ObjectTest : public VantorTest
{
};

TEST_F(ObjectTest, StringsConvertBetweenUtf8AndUtf16)
{
    struct Case
    {
        const char* utf8;
        // An explicit byte count, because the row with an embedded NUL would end early if its
        // length were measured as a C string.
        size_t bytes;
        std::u16string units;
    };
    const Case cases[] = {
        {"", 0, u""},
        {"plain", 5, u"plain"},
        {"a\0b", 3, std::u16string(u"a\0b", 3)}, // embedded NUL kept
        {"\xc3\xa9t\xc3\xa9", 5, u"\u00e9t\u00e9"},
        {"\xe2\x82\xac", 3, u"\u20ac"},
        {"\xf0\x9f\x9a\x97", 4, u"\U0001F697"}, // one surrogate pair
    };
    for (const Case& c : cases)
    {
        ManagedString* s = StringNewWithLength(c.utf8, c.bytes);
        // length counts UTF-16 units, not characters or bytes: the last row is one character, 4
        // bytes in UTF-8 and 2 units here.
        ASSERT_EQ(s->length, static_cast<int32_t>(c.units.size())) << c.utf8;
        EXPECT_EQ(std::u16string(s->Chars(), s->length), c.units);
        EXPECT_EQ(Utf8(s), std::string(c.utf8, c.bytes));
        EXPECT_EQ(StringUtf8Length(s), c.bytes);
    }
    // A null C string gives an empty managed string, not a null reference.
    EXPECT_EQ(StringNew(nullptr)->length, 0);
    EXPECT_EQ(Utf8(nullptr), "");
    EXPECT_EQ(StringLength(nullptr), 0);
}

TEST_F(ObjectTest, UnpairedSurrogatesAndBadBytesAreHandledLeniently)
{
    const char16_t lone[] = {u'a', 0xd83d, u'b'};
    ManagedString* s = StringNewUtf16(lone, 3);
    // The lone surrogate is written as its own three-byte sequence, so it is not lost. The literal
    // is split because "\xbdb" would be read as one longer hex escape.
    EXPECT_EQ(Utf8(s), "a\xed\xa0\xbd"
                       "b");
    // 0xff cannot begin a character and 0xc3 lacks its second byte; each becomes one replacement
    // unit, so three bytes still give three units.
    ManagedString* bad = StringNewWithLength("x\xff\xc3", 3);
    ASSERT_EQ(bad->length, 3);
    EXPECT_EQ(bad->Chars()[1], 0xfffd);
    EXPECT_EQ(bad->Chars()[2], 0xfffd);
}

TEST_F(ObjectTest, Utf8OutputIsCutOnACharacterBoundary)
{
    ManagedString* s = StringNew("ab\xe2\x82\xac");
    // The text needs 2 + 3 bytes plus the terminator, 6 in all. With 5 the last character does not
    // fit whole, so it is dropped and the output still ends in a NUL.
    char buffer[5];
    StringToUtf8(s, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "ab");
    char exact[6];
    StringToUtf8(s, exact, sizeof(exact));
    EXPECT_STREQ(exact, "ab\xe2\x82\xac");
}

TEST_F(ObjectTest, StringEqualityAndHashFollowContent)
{
    ManagedString* a = StringNew("wheel");
    ManagedString* b = StringNew("wheel");
    EXPECT_NE(a, b);
    EXPECT_TRUE(ObjectEquals(a, b));
    EXPECT_EQ(ObjectGetHashCode(a), ObjectGetHashCode(b));
    EXPECT_FALSE(ObjectEquals(a, StringNew("wheels")));
    EXPECT_TRUE(StringEqualsUtf8(a, "wheel"));
    // A matching prefix is not enough; the lengths have to agree too.
    EXPECT_FALSE(StringEqualsUtf8(a, "whee"));
}

TEST_F(ObjectTest, ArraysAreZeroFilledAndChecked)
{
    ArrayOf<Ref<Car>>* cars = ArrayOf<Ref<Car>>::New(4);
    EXPECT_EQ(ArrayGetLength(cars), 4u);
    EXPECT_EQ(ArrayGetLength(nullptr), 0u);
    EXPECT_STREQ(cars->klass->name, "Car[]");
    EXPECT_EQ(cars->klass->elementClass, ClassOf<Car>());
    EXPECT_EQ(ArrayClassGetElementSize(cars->klass), 8);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ((*cars)[i].ptr, nullptr);
    ArrayOf<Wheel>* wheels = ArrayOf<Wheel>::New(2);
    EXPECT_EQ(ArrayClassGetElementSize(wheels->klass), static_cast<int32_t>(sizeof(Wheel)));
    (*wheels)[1].radius = 0.5f;
    // The raw address takes the element size from the caller, which has to match the array's own
    // stride to land on the same element.
    EXPECT_EQ(reinterpret_cast<Wheel*>(ArrayElementAddress(wheels, 1, sizeof(Wheel)))->radius, 0.5f);

    // 4 is the first index past the end. 1 << 40 has all its low 32 bits zero, so a check made
    // after narrowing to 32 bits would accept it as index 0.
    for (int64_t index : {int64_t(4), int64_t(-1), int64_t(1) << 40})
    {
        Object* e = CatchManaged([&] { (void)(*cars)[index]; });
        ASSERT_NE(e, nullptr) << index;
        EXPECT_EQ(e->klass, ClassOf<IndexOutOfRangeException>());
    }
    Object* negative = CatchManaged([] { ArrayOf<int32_t>::New(-1); });
    ASSERT_NE(negative, nullptr);
    EXPECT_EQ(negative->klass, ClassOf<ArgumentOutOfRangeException>());
    EXPECT_EQ(GetArrayClass(ClassOf<Car>()), cars->klass) << "one array class per element class";
}

TEST_F(ObjectTest, ArrayBeyondTheHeapRaisesOutOfMemory)
{
    // A heap limit a little above what is in use: arrays of 16 GB (references) and 4 GB (numbers) find no
    // block, and the runtime reports it instead of ending the process.
    GC_set_max_heap_size(GC_get_heap_size() + (size_t(64) << 20));
    Object* references = CatchManaged([] { ArrayOf<Ref<Car>>::New(INT32_MAX); });
    Object* numbers = CatchManaged([] { ArrayOf<int32_t>::New(INT32_MAX / 2); });
    // A small array still succeeds under the same limit, so the failed requests have not left the
    // heap unusable.
    ArrayOf<int32_t>* small = ArrayOf<int32_t>::New(16);
    // Zero lifts the limit. This comes before the ASSERTs, which would otherwise leave it in place
    // for later tests when they fail.
    GC_set_max_heap_size(0);
    ASSERT_NE(references, nullptr);
    EXPECT_EQ(references->klass, ClassOf<OutOfMemoryException>());
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(numbers->klass, ClassOf<OutOfMemoryException>());
    EXPECT_EQ(small->Count(), 16);
}

TEST_F(ObjectTest, NullMemberAccessRaisesNullReferenceException)
{
    // A default Ref is null, and its member access checks for that before touching the object, so
    // the store below raises instead of faulting.
    Ref<Car> car;
    Object* e = CatchManaged([&] { car->speed = 1; });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->klass, ClassOf<NullReferenceException>());
    EXPECT_EQ(ExceptionMessage(e), "Object reference not set to an instance of an object.");
    car = New<Car>();
    car->speed = 2;
    EXPECT_EQ(car->speed, 2);
}

TEST_F(ObjectTest, BoxingCopiesValuesAndUnboxingChecksTheClass)
{
    Object* boxed = Box(int32_t(42));
    EXPECT_EQ(boxed->klass, TypeTraits<int32_t>::Get());
    EXPECT_EQ(UnboxAs<int32_t>(boxed), 42);
    Wheel w{};
    w.radius = 0.25f;
    w.label = StringNew("front");
    Object* boxedWheel = Box(w);
    // Changed after boxing: the box has to keep 0.25, which shows that it holds a copy. The label
    // in it is still the same string, as only the reference was copied.
    w.radius = 1.0f;
    EXPECT_EQ(UnboxAs<Wheel>(boxedWheel).radius, 0.25f);
    EXPECT_EQ(Utf8(UnboxAs<Wheel>(boxedWheel).label.ptr), "front");
    // An enum box unboxes as its underlying type and back.
    Object* gear = Box(Gear::Reverse);
    EXPECT_EQ(gear->klass, ClassOf<Gear>());
    EXPECT_EQ(UnboxAs<int32_t>(gear), -1);
    EXPECT_EQ(UnboxAs<Gear>(Box(int32_t(1))), Gear::First);

    // int32_t and float are both 4 bytes, so this is refused by class and not by size.
    Object* e = CatchManaged([&] { UnboxAs<float>(boxed); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->klass, ClassOf<InvalidCastException>());
    EXPECT_EQ(ExceptionMessage(e), "Unable to cast object of type 'System.Int32' to type 'System.Single'.");
    Object* n = CatchManaged([] { UnboxAs<int32_t>(nullptr); });
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->klass, ClassOf<NullReferenceException>());
}

TEST_F(ObjectTest, TypeTestsAndCastsUseTheRuntimeMessage)
{
    Object* car = New<SportsCar>();
    EXPECT_EQ(IsInst(car, ClassOf<Vehicle>()), car);
    EXPECT_EQ(IsInst(car, ClassOf<IDriveable>()), car);
    // As and IsInst answer a mismatch with null, while Cast raises; Cast accepts null itself, so a
    // null result from it means null input.
    EXPECT_EQ(As<Tracked>(car), nullptr);
    EXPECT_EQ(IsInst(nullptr, ClassOf<Car>()), nullptr);
    EXPECT_EQ(Cast<Car>(car), car);
    EXPECT_EQ(Cast<Car>(static_cast<Object*>(nullptr)), nullptr) << "null stays null";
    Object* e = CatchManaged([] { Cast<Car>(StringNew("not a car")); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->klass, ClassOf<InvalidCastException>());
    EXPECT_EQ(ExceptionMessage(e),
              "Unable to cast object of type 'System.String' to type 'VantorTests.Car'.");
}

TEST_F(ObjectTest, CloneCopiesFieldsShallowly)
{
    Car* car = New<Car>();
    car->speed = 7;
    car->name = StringNew("copy");
    Car* copy = static_cast<Car*>(ObjectClone(car));
    EXPECT_NE(copy, car);
    EXPECT_EQ(copy->klass, ClassOf<Car>());
    EXPECT_EQ(copy->speed, 7);
    // Both objects share one string: the reference is copied, not what it points to.
    EXPECT_EQ(copy->name.ptr, car->name.ptr);
}

} // namespace
} // namespace vtest
