/*
 * Pins the memory layout of managed objects, for code that reads them by raw offset instead of by
 * member. The fixed numbers are compared with the compiler's offsets, with bytes read from live
 * objects and with the offsets held in field records. All of them rest on a 16-byte header of
 * class pointer and monitor, and on 8-byte pointers.
 */
#include "Platform/Vantor/Tests/VantorTestSupport.h"

namespace vtest
{
namespace
{
class LayoutTest : public VantorTest
{
};

TEST_F(LayoutTest, SharedLayoutsHaveTheirFixedOffsets)
{
    EXPECT_EQ(VANTOR_OFFSETOF(ManagedObjectHeader, klass), 0u);
    EXPECT_EQ(VANTOR_OFFSETOF(ManagedObjectHeader, monitor), 8u);
    EXPECT_EQ(VANTOR_OFFSETOF(ManagedString, length), 16u);
    // The characters follow the 4-byte length directly, 16 + 4 = 20, with no padding in between.
    EXPECT_EQ(VANTOR_OFFSETOF(ManagedString, firstChar), 20u);
    EXPECT_EQ(VANTOR_OFFSETOF(ManagedArray, bounds), 16u);
    EXPECT_EQ(VANTOR_OFFSETOF(ManagedArray, length), 24u);
    // Element data begins right behind the struct, so its size is also the offset of element 0.
    EXPECT_EQ(sizeof(ManagedArray), 32u);
    EXPECT_EQ(VANTOR_OFFSETOF(ManagedDelegate, methodCode), 16u);
    EXPECT_EQ(VANTOR_OFFSETOF(ManagedDelegate, target), 32u);
    EXPECT_EQ(VANTOR_OFFSETOF(ManagedDelegate, method), 40u);
    EXPECT_EQ(VANTOR_OFFSETOF(ManagedDelegate, previous), 88u);
    EXPECT_EQ(VANTOR_OFFSETOF(EngineObjectLayout, instanceID), 16u);
    EXPECT_EQ(VANTOR_OFFSETOF(EngineObjectLayout, cachedPtr), 24u);
}

TEST_F(LayoutTest, StringAndArrayBytesSitWhereBindingsReadThem)
{
    ManagedString* s = StringNew("ab");
    const char* bytes = reinterpret_cast<const char*>(s);
    EXPECT_EQ(*reinterpret_cast<const Class* const*>(bytes), ClassOf<ManagedString>());
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(bytes + 16), 2);
    EXPECT_EQ(reinterpret_cast<const char16_t*>(bytes + 20)[0], u'a');
    EXPECT_EQ(reinterpret_cast<const char16_t*>(bytes + 20)[1], u'b');
    // A zero unit follows the two characters although length does not count it.
    EXPECT_EQ(reinterpret_cast<const char16_t*>(bytes + 20)[2], 0);

    ArrayOf<int32_t>* a = ArrayOf<int32_t>::New(3);
    (*a)[2] = 7;
    const char* ab = reinterpret_cast<const char*>(a);
    // The bounds pointer is null for a one-dimensional array; its size is in length alone.
    EXPECT_EQ(*reinterpret_cast<void* const*>(ab + 16), nullptr);
    EXPECT_EQ(*reinterpret_cast<const uint64_t*>(ab + 24), 3u);
    // Element 2 lies at byte 32 + 2 * 4 = 40.
    EXPECT_EQ(reinterpret_cast<const int32_t*>(ab + 32)[2], 7);
}

TEST_F(LayoutTest, FieldRecordsCountTheHeaderAndMatchTheCompiler)
{
    const Class* car = ClassOf<Car>();
    EXPECT_EQ(FindField(car, "speed")->offset, static_cast<int32_t>(VANTOR_OFFSETOF(Car, speed)));
    EXPECT_EQ(FindField(car, "speed")->offset, 16);
    EXPECT_EQ(FindField(car, "name")->offset, static_cast<int32_t>(VANTOR_OFFSETOF(Car, name)));
    EXPECT_EQ(FindField(car, "front")->offset, static_cast<int32_t>(VANTOR_OFFSETOF(Car, front)));
    // Value types: offsets count the header too (16 more than in bare value data).
    const Class* wheel = ClassOf<Wheel>();
    // radius is at 0 in the bare struct, so its record says 16. Code that holds unboxed data has
    // to subtract the header before using such an offset.
    EXPECT_EQ(FindField(wheel, "radius")->offset, 16);
    EXPECT_EQ(FindField(wheel, "label")->offset, 16 + static_cast<int32_t>(VANTOR_OFFSETOF(Wheel, label)));
    // The value size leaves the header out, whereas instanceSize below includes it.
    EXPECT_EQ(ClassGetValueSize(wheel), static_cast<int32_t>(sizeof(Wheel)));
    EXPECT_EQ(car->instanceSize, sizeof(Car));
}

TEST_F(LayoutTest, ValueSizesFollowTheElementTypes)
{
    struct Case
    {
        Class* klass;
        int32_t size;
    };
    // Reference types (string, Car, array) count as one 8-byte pointer whatever the object's own
    // size; the enum Gear takes the 4 bytes of its underlying integer.
    const Case cases[] = {
        {TypeTraits<void>::Get(), 0},
        {TypeTraits<bool>::Get(), 1},
        {TypeTraits<uint8_t>::Get(), 1},
        {TypeTraits<char16_t>::Get(), 2},
        {TypeTraits<int16_t>::Get(), 2},
        {TypeTraits<int32_t>::Get(), 4},
        {TypeTraits<float>::Get(), 4},
        {TypeTraits<int64_t>::Get(), 8},
        {TypeTraits<double>::Get(), 8},
        {ClassOf<ManagedString>(), 8},
        {ClassOf<Car>(), 8},
        {ClassOf<Gear>(), 4},
        {ClassOf<ArrayOf<int32_t>>(), 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassGetValueSize(c.klass), c.size) << c.klass->name;
}

} // namespace
} // namespace vtest
