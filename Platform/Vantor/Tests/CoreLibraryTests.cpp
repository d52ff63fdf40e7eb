/*
 * Drives the managed core library from native code and compares its lists, dictionaries, enum
 * parsing, number and composite formatting, string builders, boxed values and array sorting with
 * expected results. Text results pass through Utf8 to be compared as plain strings, and calls
 * meant to raise run inside CatchManaged, which hands back the raised object, or null, so that its
 * class can be checked. Most calls are direct, but a few go through method records and
 * RuntimeInvoke to cover the path that converted code takes. Tests build their own objects; the
 * one that switches the process locale puts it back before it ends.
 */
#include "Platform/Vantor/Tests/VantorTestSupport.h"

#include <clocale>
#include <vector>

namespace vtest
{
namespace
{
class CoreLibraryTest : public VantorTest
{
};

TEST_F(CoreLibraryTest, ListGrowsAndChecksItsIndex)
{
    List<Ref<ManagedString>>* list = List<Ref<ManagedString>>::New();
    EXPECT_EQ(list->Count(), 0);
    for (int i = 0; i < 10; ++i)
        list->Add(StringNew(std::to_string(i).c_str()));
    EXPECT_EQ(list->Count(), 10);
    // The version counts changes to the list: ten calls of Add make 10, and growing the backing
    // array adds nothing.
    EXPECT_EQ(list->_version, 10);
    EXPECT_EQ(Utf8(list->At(7).ptr), "7");
    EXPECT_EQ(List<Ref<ManagedString>>::IndexOf(list, StringNew("4"), nullptr), 4) << "content equality";
    List<Ref<ManagedString>>::RemoveAt(list, 0, nullptr);
    EXPECT_EQ(Utf8(list->At(0).ptr), "1");
    // Removing index 0 moved the other nine strings down, so slot 9 now lies beyond Count. It is
    // read through _items because At would refuse it.
    EXPECT_EQ((*list->_items)[9].ptr, nullptr) << "freed slot cleared for the collector";
    // Index 9 still exists in the backing array, so this raise has to come from a check against
    // Count, which is 9 now.
    Object* e = CatchManaged([&] { list->At(9); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->klass, ClassOf<ArgumentOutOfRangeException>());

    // Through method records, as the engine's field code would call it.
    const Method* add = FindMethod(list->klass, "Add", 1);
    // A reference argument goes into the array as the object pointer itself, not as the address of
    // a variable holding it.
    void* args[] = {StringNew("last")};
    Object* exception = nullptr;
    RuntimeInvoke(add, list, args, &exception);
    EXPECT_EQ(exception, nullptr);
    // Nine strings were left after the removal, and the invoked Add brings the count back to 10.
    EXPECT_EQ(list->Count(), 10);
    // RuntimeInvoke answers with an object, so the int count comes back boxed and has to be
    // unboxed before the comparison.
    EXPECT_EQ(
        UnboxAs<int32_t>(RuntimeInvoke(FindMethod(list->klass, "get_Count", 0), list, nullptr, &exception)),
        10);
}

TEST_F(CoreLibraryTest, DictionaryMapsKeysByContent)
{
    using Map = Dictionary<Ref<ManagedString>, int32_t>;
    Map* map = Map::New();
    for (int i = 0; i < 50; ++i)
        Map::Add(map, StringNew(("key" + std::to_string(i)).c_str()), i, nullptr);
    EXPECT_EQ(Map::get_Count(map, nullptr), 50);
    EXPECT_EQ(Map::get_Item(map, StringNew("key17"), nullptr), 17);
    int32_t value = -1;
    EXPECT_TRUE(Map::TryGetValue(map, StringNew("key42"), &value, nullptr));
    EXPECT_EQ(value, 42);
    EXPECT_FALSE(Map::TryGetValue(map, StringNew("nope"), &value, nullptr));
    // A miss also writes the out value: it still held 42 from the lookup before, and 0 shows that
    // it was reset.
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(Map::Remove(map, StringNew("key17"), nullptr));
    EXPECT_FALSE(Map::ContainsKey(map, StringNew("key17"), nullptr));
    // Setting a key that is absent inserts it. The removal left 49 entries, so the count below is
    // 50 again.
    Map::set_Item(map, StringNew("key17"), 99, nullptr);
    EXPECT_EQ(Map::get_Item(map, StringNew("key17"), nullptr), 99);
    EXPECT_EQ(Map::get_Count(map, nullptr), 50);

    Object* missing = CatchManaged([&] { Map::get_Item(map, StringNew("nope"), nullptr); });
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->klass, ClassOf<KeyNotFoundException>());
    // Add refuses a key that is already there, whereas set_Item replaces its value; the two must
    // not be merged into one path.
    Object* duplicate = CatchManaged([&] { Map::Add(map, StringNew("key1"), 0, nullptr); });
    ASSERT_NE(duplicate, nullptr);
    EXPECT_EQ(duplicate->klass, ClassOf<ArgumentException>());
    Object* nullKey = CatchManaged([&] { Map::ContainsKey(map, nullptr, nullptr); });
    ASSERT_NE(nullKey, nullptr);
    EXPECT_EQ(nullKey->klass, ClassOf<ArgumentNullException>());

    using IntMap = Dictionary<int32_t, Ref<Object>>;
    IntMap* ints = IntMap::New();
    // A negative key checks that the choice of a bucket copes with numbers below zero.
    IntMap::set_Item(ints, -5, map, nullptr);
    EXPECT_EQ(IntMap::get_Item(ints, -5, nullptr).ptr, map);
    // The class name carries the number of type parameters after a backtick, not the type
    // arguments.
    EXPECT_STREQ(ints->klass->name, "Dictionary`2");
}

TEST_F(CoreLibraryTest, OrdinalIgnoreCaseDictionaryFoldsOnlyAsciiLetters)
{
    using Map = Dictionary<Ref<ManagedString>, int32_t>;
    Map* map = Map::NewOrdinalIgnoreCase();
    Map::set_Item(map, StringNew("Button"), 1, nullptr);
    Map::set_Item(map, StringNew("BUTTON"), 2, nullptr); // the same key: replaces
    Map::set_Item(map, StringNew("label"), 3, nullptr);
    EXPECT_EQ(Map::get_Count(map, nullptr), 2);
    EXPECT_EQ(Map::get_Item(map, StringNew("bUtToN"), nullptr), 2);
    EXPECT_EQ(Map::get_Item(map, StringNew("LABEL"), nullptr), 3);
    // Only A-Z fold: the dotted capital I and the Turkish dotless i are keys of their own in every locale.
    Map::set_Item(map, StringNew("\xC4\xB0" "d"), 4, nullptr);
    // The entry's first letter is U+0130, written as two UTF-8 bytes. Its literal is split before
    // the "d" because a hex escape would otherwise take that letter as another digit.
    EXPECT_FALSE(Map::ContainsKey(map, StringNew("id"), nullptr));
    EXPECT_FALSE(Map::ContainsKey(map, StringNew("\xC4\xB1" "d"), nullptr));
    // Removal folds case as lookup does. Of the three entries, those with the values 2 and 4
    // remain.
    EXPECT_TRUE(Map::Remove(map, StringNew("Label"), nullptr));
    EXPECT_EQ(Map::get_Count(map, nullptr), 2);
    // A plain dictionary stays case-sensitive.
    Map* plain = Map::New();
    Map::set_Item(plain, StringNew("Button"), 1, nullptr);
    EXPECT_FALSE(Map::ContainsKey(plain, StringNew("button"), nullptr));

    std::vector<int32_t> values;
    map->ForEachValue([&](int32_t v) { values.push_back(v); });
    // Values come in the order their keys were first set: replacing 1 by 2 kept the first place,
    // and the removed "label" is skipped.
    EXPECT_EQ(values, (std::vector<int32_t>{2, 4}));
    // The callback inserts a new key in the middle of the walk, which must raise rather than go on
    // over a changed table.
    Object* modified = CatchManaged([&] { map->ForEachValue([&](int32_t) { Map::set_Item(map, StringNew("x"), 0, nullptr); }); });
    ASSERT_NE(modified, nullptr);
    EXPECT_EQ(modified->klass, ClassOf<InvalidOperationException>());
}

TEST_F(CoreLibraryTest, EnumParseReadsMembersAndNumbers)
{
    struct Case
    {
        const char* text;
        bool ignoreCase;
        // INT64_MIN can serve as the marker because no case expects it as a parsed value.
        int64_t value; // INT64_MIN: raises System.ArgumentException
    };
    // Outer spaces are dropped, and a number is accepted even when no member has it, such as 12.
    // "Firs" and "Firstly" catch a match by prefix in either direction, and "1x" catches a number
    // parser that stops at the first bad character.
    const Case cases[] = {
        {"First", false, 1},     {"first", true, 1},        {"first", false, INT64_MIN},
        {" Reverse ", false, -1}, {"NEUTRAL", true, 0},      {"12", false, 12},
        {"-3", false, -3},       {"Second", true, INT64_MIN}, {"", true, INT64_MIN},
        {"1x", true, INT64_MIN}, {"Firs", true, INT64_MIN},  {"Firstly", true, INT64_MIN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        int64_t value = 0;
        Object* e = CatchManaged([&] { value = EnumParse(ClassOf<Gear>(), StringNew(c.text), c.ignoreCase); });
        if (c.value == INT64_MIN)
        {
            // The fatal check comes first because the next line reads through the pointer.
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->klass, ClassOf<ArgumentException>());
        }
        else
        {
            EXPECT_EQ(e, nullptr);
            EXPECT_EQ(value, c.value);
        }
    }
    // A boxed member reads as its name, another value as its number.
    const Gear first = Gear::First, other = static_cast<Gear>(7);
    EXPECT_EQ(Utf8(ObjectToString(Box(first))), "First");
    EXPECT_EQ(Utf8(ObjectToString(Box(other))), "7");
    Object* nullText = CatchManaged([&] { EnumParse(ClassOf<Gear>(), nullptr, true); });
    ASSERT_NE(nullText, nullptr);
    EXPECT_EQ(nullText->klass, ClassOf<ArgumentNullException>());
}

TEST_F(CoreLibraryTest, NumbersFormatIndependentlyOfTheLocale)
{
    struct Case
    {
        double value;
        // Chooses the formatter. A float literal stored in the double above narrows back to
        // exactly the same float, so one table serves both types.
        bool single;
        const char* format;
        const char* text;
    };
    // Without a format a float shows up to seven significant digits: 1234567 stays whole, while
    // 12345678 rounds to 1.234568E+07. Small values turn to an exponent between 0.0001 and
    // 0.00001. A result that is zero loses its sign, whether the value was -0.0 or -0.001 rounded
    // to two decimals. The exponent has at least two digits in the general form and three under
    // "E".
    const Case cases[] = {
        {1.0, true, nullptr, "1"},
        {0.1f, true, nullptr, "0.1"},
        {-2.5f, true, "", "-2.5"},
        {1234567.0f, true, nullptr, "1234567"},
        {12345678.0f, true, nullptr, "1.234568E+07"},
        {0.0001f, true, nullptr, "0.0001"},
        {0.00001f, true, nullptr, "1E-05"},
        {-0.0, true, nullptr, "0"},
        {1.0 / 3.0, false, nullptr, "0.333333333333333"},
        {0.1f, true, "R", "0.1"},
        {3.14159, false, "F2", "3.14"},
        {-0.001, false, "F2", "0.00"},
        {1234567.891, false, "N2", "1,234,567.89"},
        {12345.6789, false, "E3", "1.235E+004"},
        {2.0, true, "F0", "2"},
    };
    for (const Case& c : cases)
    {
        ManagedString* s =
            c.single ? FormatSingle(static_cast<float>(c.value), c.format) : FormatDouble(c.value, c.format);
        EXPECT_EQ(Utf8(s), c.text) << c.value << " " << (c.format ? c.format : "null");
    }
    struct IntCase
    {
        int64_t value;
        const char* format;
        const char* text;
    };
    // A precision counts digits without the sign, so -42 under "D4" is "-0042". Hexadecimal shows
    // all 64 bits of -1, hence sixteen F's. A zero pattern sets a minimum width only, so 1234
    // passes "00" unchanged. INT64_MIN has no positive counterpart in 64 bits, so simply negating
    // it before writing the digits would overflow.
    const IntCase ints[] = {
        {0, nullptr, "0"},
        {-42, nullptr, "-42"},
        {42, "D5", "00042"},
        {-42, "D4", "-0042"},
        {255, "X", "FF"},
        {255, "x4", "00ff"},
        {-1, "X", "FFFFFFFFFFFFFFFF"},
        {1234567, "N0", "1,234,567"},
        {7, "F1", "7.0"},
        {7, "00", "07"},
        {-7, "000", "-007"},
        {1234, "00", "1234"},
        {INT64_MIN, nullptr, "-9223372036854775808"},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(Utf8(FormatInt64(c.value, c.format)), c.text)
            << c.value << " " << (c.format ? c.format : "null");

    Object* e = CatchManaged([] { FormatSingle(1.0f, "Q"); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->klass, ClassOf<FormatException>());
    // A valid letter and precision followed by anything more is refused as well.
    Object* e2 = CatchManaged([] { FormatInt64(1, "G1x"); });
    ASSERT_NE(e2, nullptr);
    // Zero placeholders only: a pattern with anything else is not one.
    EXPECT_NE(CatchManaged([] { FormatInt64(1, "00x"); }), nullptr);
}

TEST_F(CoreLibraryTest, NumberTextIgnoresAChangedNumericLocale)
{
    // Whatever locale a library switches to later, the text keeps its ".".
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the text that the returned pointer
    // refers to.
    std::string saved = previous ? previous : "C";
    // German text swaps the two separators, so a formatter that followed the locale would give
    // "1,5" here. The call returns null and changes nothing when the locale is not installed.
    const char* changed = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(Utf8(FormatSingle(1.5f, nullptr)), "1.5");
    EXPECT_EQ(Utf8(FormatDouble(1234.5, "N1")), "1,234.5");
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!changed)
        GTEST_LOG_(INFO) << "de_DE.UTF-8 is not installed; checked under the C locale only";
}

// Precisions up to the largest a format allows (999): "E278" and "G352" wrote past their buffers, and texts
// longer than 512 bytes were cut short.
TEST_F(CoreLibraryTest, LongestPrecisionsAreFormattedWhole)
{
    const std::string e278 = Utf8(FormatDouble(1.5, "E278"));
    // The 278 decimals are the 5 and 277 zeros.
    EXPECT_EQ(e278, "1." + std::string("5") + std::string(277, '0') + "E+000");
    // Two characters for "1.", 999 decimals and five for "E+000".
    EXPECT_EQ(Utf8(FormatDouble(1.5, "E999")).size(), 2 + 999 + 5u);
    // The sign, 309 integer digits, 102 group separators (308 / 3, rounded down), the point and
    // 999 decimals.
    EXPECT_EQ(Utf8(FormatDouble(-1.7976931348623157e308, "N999")).size(), 1 + 309 + 102 + 1 + 999u);
    // The largest float has 39 integer digits, and "F" puts no separators between them.
    EXPECT_EQ(Utf8(FormatSingle(-3.4028235e38f, "F999")).size(), 1 + 39 + 1 + 999u);
    EXPECT_EQ(Utf8(FormatInt64(-7, "D999")).size(), 1 + 999u);
    EXPECT_EQ(Utf8(FormatInt64(7, "F999")).size(), 1 + 1 + 999u);
    // "G352" wrote past a 64-byte buffer: the double nearest 1/3 has 54 significant digits.
    EXPECT_EQ(Utf8(FormatDouble(1.5, "G352")), "1.5");
    // "G" drops trailing zeros, so the text ends with the last digit of the exact binary value
    // instead of being padded to 999.
    EXPECT_EQ(Utf8(FormatDouble(1.0 / 3.0, "G999")),
              "0.333333333333333314829616256247390992939472198486328125");
    // One above the largest precision is refused rather than cut to 999.
    Object* raised = CatchManaged([] { FormatDouble(1.5, "E1000"); });
    EXPECT_EQ(GetClass(raised), ClassOf<FormatException>());
}

TEST_F(CoreLibraryTest, StringBuilderAppendsAndObjectTextsNameTheClass)
{
    StringBuilder* sb = StringBuilder::New();
    // The append calls return the builder, which is what lets them be chained.
    sb->AppendUtf8("speed=")->AppendInt32(-12)->AppendChar(u' ')->AppendSingle(0.5f);
    EXPECT_EQ(Utf8(sb->ToManagedString()), "speed=-12 0.5");
    sb->Clear();
    EXPECT_EQ(Utf8(sb->ToManagedString()), "");
    // An object without a text of its own reads as its namespace and class; a string reads as
    // itself, and an exception adds its message.
    EXPECT_EQ(Utf8(ObjectToString(New<Car>())), "VantorTests.Car");
    EXPECT_EQ(Utf8(ObjectToString(StringNew("self"))), "self");
    Object* e = ExceptionNew(ClassOf<FormatException>(), "bad");
    EXPECT_EQ(Utf8(ObjectToString(e)), "System.FormatException: bad");
}

TEST_F(CoreLibraryTest, StringBuilderKeepsItsMaximumCapacity)
{
    Ref<StringBuilder> sb = StringBuilder::New(9, 9);
    // The text has exactly nine characters, so it fills the builder to its maximum without
    // raising.
    sb->AppendUtf8("99:59:999");
    EXPECT_EQ(Utf8(sb->ToManagedString()), "99:59:999");
    // One more character, or a text that does not fit whole, raises and leaves the text as it was.
    Object* e = CatchManaged([&] { sb->AppendChar(u'9'); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->klass, ClassOf<ArgumentOutOfRangeException>());
    sb->Clear();
    sb->AppendUtf8("12345");
    // Five and five make ten, one over the maximum. An append that copied what fits before raising
    // would leave "123456789".
    EXPECT_NE(CatchManaged([&] { sb->AppendUtf8("67890"); }), nullptr);
    EXPECT_EQ(Utf8(sb->ToManagedString()), "12345");
    // A small start grows up to the maximum only.
    Ref<StringBuilder> small = StringBuilder::New(2, 20);
    small->AppendUtf8("twenty characters!!!");
    // This is the size of the buffer, not of the text: growth must stop at 20 even if doubling
    // would go past it.
    EXPECT_EQ(small->_chars->Count(), 20);
    // A negative capacity, a capacity above the maximum and a maximum of zero.
    for (auto [capacity, maximum] : {std::pair{-1, 9}, std::pair{10, 9}, std::pair{0, 0}})
    {
        Object* bad = CatchManaged([&] { StringBuilder::New(capacity, maximum); });
        ASSERT_NE(bad, nullptr) << capacity << " " << maximum;
        EXPECT_EQ(bad->klass, ClassOf<ArgumentOutOfRangeException>());
    }
}

TEST_F(CoreLibraryTest, BoxedPrimitivesReadAsTheirValues)
{
    // Values are picked to expose a wrong type: 4000000000 is beyond a signed 32-bit int, 200
    // would be -56 as a signed byte, and the character must not read as its code 120.
    const struct
    {
        Object* boxed;
        const char* text;
    } cases[] = {
        {Box<int32_t>(-42), "-42"}, {Box<uint32_t>(4000000000u), "4000000000"},
        {Box<int64_t>(-1), "-1"},   {Box<uint8_t>(200), "200"},
        {Box<float>(1.5f), "1.5"},  {Box<double>(0.25), "0.25"},
        {Box<bool>(true), "True"},  {Box<char16_t>(u'x'), "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(ObjectToString(c.boxed)), c.text);
    // The same value written through a format item keeps its item format.
    EXPECT_EQ(Utf8(BoxedPrimitiveToString(Box<float>(1.5f), "F2")), "1.50");
    // Null tells the caller that the object is no boxed primitive, so it can get the text in
    // another way.
    EXPECT_EQ(BoxedPrimitiveToString(New<Car>(), nullptr), nullptr);
}

TEST_F(CoreLibraryTest, CompositeFormatFillsItemsAndRefusesMalformedText)
{
    // Format texts come from scripts: every malformed item must end in System.FormatException, never in a
    // read past the text or the argument array.
    Ref<ArrayOf<Ref<Object>>> args = ArrayOf<Ref<Object>>::New(4);
    // Element 2 is never set, so that "{2}" can show a null argument giving empty text.
    args->Elements()[0] = Box<int32_t>(42);
    args->Elements()[1] = StringNew("ab");
    args->Elements()[3] = Box<float>(1.5f);
    // Doubled braces stand for one literal brace, so "{{{0}}}" is a brace, an item and a brace. A
    // positive width pads on the left and a negative one on the right. Spaces may follow the index
    // but not come before it, as the refused table shows.
    const struct
    {
        const char* format;
        const char* text;
    } filled[] = {
        {"{0}", "42"},   {"{{{0}}}", "{42}"}, {"[{1,4}]", "[  ab]"}, {"[{1,-4}]", "[ab  ]"},
        {"[{2}]", "[]"}, {"{3:F2}", "1.50"},  {"{0 }", "42"},        {"h\xc3\xa9 {0}", "h\xc3\xa9 42"},
        {"", ""},
    };
    for (const auto& c : filled)
        EXPECT_EQ(Utf8(StringFormat(c.format, args.ptr)), c.text) << c.format;

    const std::string badFormat = "Input string was not in a correct format.";
    const std::string badIndex = "Index (zero based) must be greater than or equal to zero and less than the "
                                 "size of the argument list.";
    // "{4}" is well formed but one past the four arguments, so it gets the index message. An index
    // too large for a 32-bit int counts as malformed text instead.
    const struct
    {
        const char* format;
        // A reference to one of the two strings above, which therefore have to outlive the table.
        const std::string& message;
    } refused[] = {
        {"{", badFormat},
        {"{0", badFormat},
        {"}", badFormat},
        {"a}b", badFormat},
        {"{x}", badFormat},
        {"{ 0}", badFormat},
        {"{0,}", badFormat},
        {"{0,-}", badFormat},
        {"{0:F2", badFormat},
        {"{4}", badIndex},
        {"{99999999999}", badFormat},
    };
    for (const auto& c : refused)
    {
        Object* raised = CatchManaged([&] { StringFormat(c.format, args.ptr); });
        EXPECT_EQ(GetClass(raised), ClassOf<FormatException>()) << c.format;
        EXPECT_EQ(ExceptionMessage(raised), c.message) << c.format;
    }
    Object* raised = CatchManaged([] { StringFormat("{0}", nullptr); });
    EXPECT_EQ(ExceptionMessage(raised), badIndex) << "a null array counts as empty";
}

// The values 0..n-1 of an int array or of an object array of boxed ints.
std::vector<int32_t> SortedInts(ManagedArray* array)
{
    // Nothing is sorted here: the values come back in array order, which is what lets callers
    // check a sort.
    std::vector<int32_t> values;
    // Value elements lie directly in the array's data, while reference elements are pointers to
    // boxes. The direct read assumes 32-bit ints, so an array of another value type would be
    // misread.
    const bool boxed = !ClassIsValueType(array->klass->elementClass);
    for (uint32_t i = 0; i < array->Length(); ++i)
        values.push_back(boxed ? UnboxAs<int32_t>(ArrayGetReference(array, static_cast<int32_t>(i)))
                               : reinterpret_cast<int32_t*>(array->Data())[i]);
    return values;
}

TEST_F(CoreLibraryTest, ArraySortWithAComparerIsStableForValueAndReferenceElements)
{
    // By tens the input falls into 7 3 0, then 12 15 19 11, then 35 31 30 38. An unstable sort or
    // a plain numeric one would reorder the values inside a group.
    const std::vector<int32_t> input = {35, 12, 7, 15, 31, 3, 19, 30, 11, 0, 38};
    // Tens only: ties keep their order of input.
    const std::vector<int32_t> expected = {7, 3, 0, 12, 15, 19, 11, 35, 31, 30, 38};
    for (const bool boxed : {false, true})
    {
        SCOPED_TRACE(boxed ? "object array" : "int array");
        // The casts give both branches one pointer type, which the conditional operator needs.
        Ref<ManagedArray> array(boxed ? static_cast<ManagedArray*>(ArrayOf<Ref<Object>>::New(11))
                                      : static_cast<ManagedArray*>(ArrayOf<int32_t>::New(11)));
        for (int32_t i = 0; i < 11; ++i)
        {
            if (boxed)
                ArraySetReference(array.ptr, i, Box(input[static_cast<size_t>(i)]));
            else
                reinterpret_cast<int32_t*>(array->Data())[i] = input[static_cast<size_t>(i)];
        }
        Ref<TensComparer> comparer(New<TensComparer>());
        // Through the method record, as converted code calls it.
        void* args[] = {array.ptr, comparer.ptr};
        Object* exception = nullptr;
        // The instance is null because Sort takes the array as its first argument.
        RuntimeInvoke(FindMethod(ClassOf<ManagedArray>(), "Sort", 2), nullptr, args, &exception);
        ASSERT_EQ(exception, nullptr) << ExceptionMessage(exception);
        EXPECT_EQ(SortedInts(array.ptr), expected);
        EXPECT_GT(comparer->calls, 0);
    }
}

TEST_F(CoreLibraryTest, ArraySortRefusesBadArgumentsAndKeepsTheArrayWhenTheComparerRaises)
{
    const std::vector<int32_t> input = {50, 40, 30, 20, 10};
    Ref<ArrayOf<int32_t>> array(ArrayOf<int32_t>::New(5));
    for (int32_t i = 0; i < 5; ++i)
        (*array)[i] = input[static_cast<size_t>(i)];
    Ref<TensComparer> comparer(New<TensComparer>());
    // Sorting five elements takes at least four comparisons whatever the method, so the failing
    // call is sure to be reached.
    comparer->failAtCall = 4;
    // Interfaces are records of their own, not C++ bases: the implementing object is passed as it is.
    IComparer* asComparer = reinterpret_cast<IComparer*>(comparer.ptr);
    Object* e = CatchManaged([&] { ArraySort(array.ptr, asComparer); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->klass, ClassOf<FormatException>());
    // The input runs downwards, so a sort that wrote to the array while still comparing would show
    // here.
    EXPECT_EQ(SortedInts(array.ptr), input) << "nothing moved before every comparison had answered";

    struct Case
    {
        const char* name;
        ManagedArray* array;
        IComparer* comparer;
        // Null means that the call must return without raising.
        Class* raised;
    };
    Ref<ManagedArray> empty(ArrayOf<int32_t>::New(0));
    Ref<ManagedArray> single(ArrayOf<int32_t>::New(1));
    const Case cases[] = {
        {"null array", nullptr, asComparer, ClassOf<ArgumentNullException>()},
        {"null comparer", array.ptr, nullptr, ClassOf<InvalidOperationException>()},
        {"empty array", empty.ptr, asComparer, nullptr},
        {"one element", single.ptr, asComparer, nullptr},
    };
    comparer->failAtCall = 0;
    // Cleared after the failed sort, so that the last check counts only the calls made by the
    // table's cases.
    comparer->calls = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Object* raised = CatchManaged([&] { ArraySort(c.array, c.comparer); });
        EXPECT_EQ(raised ? raised->klass : nullptr, c.raised);
    }
    EXPECT_EQ(comparer->calls, 0) << "nothing to compare below two elements";
}

} // namespace
} // namespace vtest
