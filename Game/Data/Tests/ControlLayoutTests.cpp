// The on-screen control layout: the standard arrangement of a measured area (checked bit for bit), the
// rounding of the measured figures, stored values and their parses, resets, and damaged trees.

#include <cstring>
#include <string>

#include "Game/App/Json/JsonNode.h"
#include "Game/Data/ControlLayout.h"
#include "Game/Data/Tests/DataTestSupport.h"
#include "Game/GameTexts.h"
#include "Platform/Vantor/VantorObjects.h"

namespace controllayouttest
{
namespace
{
namespace ke = kavraengine;
namespace texts = game::texts;
using datatest::Utf8;
using game::ControlLayout;
using game::ControlLayoutDefaults;
using game::JsonNode;

// Checks how the places and sizes of the on-screen controls are worked out, stored and reset.
// Measure turns the area's width and height into static whole-number figures, from which the
// getters of ControlLayout build their defaults. Values held for a control in the JSON tree at
// ControlLayout::Node take the place of those defaults; the setters write them and the resets
// empty one set's entries. Tree and figures are both static, so the fixture clears them around
// each test, and a test that expects real defaults has to measure first.
class ControlLayoutTest : public datatest::DataTest
{
protected:
    void SetUp() override
    {
        datatest::DataTest::SetUp();
        ControlLayout::Node = nullptr;
        ControlLayoutDefaults::Clear();
    }
    void TearDown() override
    {
        ControlLayout::Node = nullptr;
        ControlLayoutDefaults::Clear();
    }
};

// Compares bytes, which is stricter than == on floats: it tells 0 from -0 and allows no rounding
// difference.
bool SameBits(ke::Vector4 a, ke::Vector4 b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Prints six decimals, so two small values that differ only in their last bits can look the same
// in a message.
std::string Show(ke::Vector4 v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ", " +
           std::to_string(v.w) + ")";
}

// Replaces the whole tree, so nothing stored earlier in the test remains.
void Parse(const std::string& text)
{
    ControlLayout::Node = JsonNode::Parse(vantor::StringNew(text.c_str()));
}

// Gives a missing tree a text of its own, so that it cannot be mistaken for an empty document.
std::string NodeText()
{
    return ControlLayout::Node ? Utf8(ControlLayout::Node->ToCompactString()) : "(none)";
}

TEST_F(ControlLayoutTest, MeasuredFiguresRoundHalvesToEven)
{
    // A share of the width goes to the nearest whole number: 5% is 51.2 and gives 51, 20% is 204.8
    // and gives 205, 40% is 409.6 and gives 410.
    ControlLayoutDefaults::Measure(1024, 768);
    EXPECT_EQ(ControlLayoutDefaults::AreaWidth, 1024);
    EXPECT_EQ(ControlLayoutDefaults::AreaHeight, 768);
    EXPECT_EQ(ControlLayoutDefaults::HalfWidth, 512);
    EXPECT_EQ(ControlLayoutDefaults::HalfHeight, 384);
    EXPECT_EQ(ControlLayoutDefaults::Width5Pct, 51);
    EXPECT_EQ(ControlLayoutDefaults::Width10Pct, 102);
    EXPECT_EQ(ControlLayoutDefaults::Width20Pct, 205);
    EXPECT_EQ(ControlLayoutDefaults::Width25Pct, 256);
    EXPECT_EQ(ControlLayoutDefaults::Width30Pct, 307);
    EXPECT_EQ(ControlLayoutDefaults::Width40Pct, 410);
    // Half of 1025 is 512.5 and half of 769 is 384.5; both go down, to the even neighbour.
    ControlLayoutDefaults::Measure(1025, 769);
    EXPECT_EQ(ControlLayoutDefaults::HalfWidth, 512);
    EXPECT_EQ(ControlLayoutDefaults::HalfHeight, 384);
    // Here 5% is 51.5 and goes up to 52, again the even neighbour. Together with the halves above,
    // this rules out rounding that goes one way only.
    ControlLayoutDefaults::Measure(1030, 10);
    EXPECT_EQ(ControlLayoutDefaults::Width5Pct, 52);
    EXPECT_EQ(ControlLayoutDefaults::HalfHeight, 5);
}

TEST_F(ControlLayoutTest, TheStandardArrangementOfA1024By768Area)
{
    ControlLayoutDefaults::Measure(1024, 768);
    // Being volatile, the height is read at run time, so the compiler cannot work out the products
    // below in advance.
    volatile float height = 768.0f;
    const float upper = 0.3f * height - 55.0f; // 175.4 in single precision
    struct Case
    {
        const char* name;
        // Holds the getter and not its result, so that each default is worked out inside the loop.
        ke::Vector4 (*read)();
        ke::Vector4 expected;
    };
    // The figures follow from the measured ones. A1 is 307 wide, 30% of the width, and its x is
    // 512 - 307 / 2 = 358.5; A2 mirrors it. B1 is 205 square, with x = 512 - 102.5 = 409.5 and y =
    // -384 + 102.5 = -281.5, and B2 lies one width further in, at 204.5.
    const Case table[] = {
        {"A1", &ControlLayout::GetSetAControl1, {358.5f, -60.0f, 307.0f, 280.0f}},
        {"A2", &ControlLayout::GetSetAControl2, {-358.5f, -60.0f, 307.0f, 280.0f}},
        {"A3", &ControlLayout::GetSetAControl3, {-412.0f, 0.3f * height - 60.0f, 200.0f, 120.0f}},
        {"A4", &ControlLayout::GetSetAControl4, {205.0f, upper, 110.0f, 110.0f}},
        {"A5", &ControlLayout::GetSetAControl5, {-205.0f, upper, 110.0f, 110.0f}},
        {"B0", &ControlLayout::GetSetBControl0, {-205.0f, -294.0f, 512.0f, 180.0f}},
        {"B1", &ControlLayout::GetSetBControl1, {409.5f, -281.5f, 205.0f, 205.0f}},
        {"B2", &ControlLayout::GetSetBControl2, {204.5f, -281.5f, 205.0f, 205.0f}},
        {"B3", &ControlLayout::GetSetBControl3, {412.0f, 0.0f, 200.0f, 120.0f}},
        {"B4", &ControlLayout::GetSetBControl4, {205.0f, upper, 110.0f, 110.0f}},
        {"B5", &ControlLayout::GetSetBControl5, {205.0f, upper - 110.0f, 110.0f, 110.0f}},
        {"C6", &ControlLayout::GetSetCControl6, {-409.5f, -281.5f, 205.0f, 205.0f}},
        {"C7", &ControlLayout::GetSetCControl7, {-204.5f, -281.5f, 205.0f, 205.0f}},
        {"C1", &ControlLayout::GetSetCControl1, {409.5f, -281.5f, 205.0f, 205.0f}},
        {"C2", &ControlLayout::GetSetCControl2, {204.5f, -281.5f, 205.0f, 205.0f}},
        {"C3", &ControlLayout::GetSetCControl3, {409.5f, 0.0f, 205.0f, 120.0f}},
        {"C4", &ControlLayout::GetSetCControl4, {205.0f, upper, 110.0f, 110.0f}},
        {"C5", &ControlLayout::GetSetCControl5, {205.0f, upper - 110.0f, 110.0f, 110.0f}},
    };
    // Pins the expected value itself, so that a build with other float arithmetic fails here and
    // not only in the rows that use it.
    EXPECT_EQ(upper, 175.40000915527344f); // one step above the float nearest 175.4
    for (const Case& c : table)
        EXPECT_TRUE(SameBits(c.read(), c.expected)) << c.name << ": " << Show(c.read());
    // Every read made the node from the blank document and stored nothing in it.
    EXPECT_EQ(NodeText(), texts::kBlankDocumentText);
}

TEST_F(ControlLayoutTest, BeforeTheAreaIsMeasuredEveryFigureIsZero)
{
    // The fixed parts of a default, -60 and 280, stay when the measured parts are 0. Each part of
    // B1 comes from the measured figures, so it is zero throughout.
    EXPECT_TRUE(SameBits(ControlLayout::GetSetAControl1(), ke::Vector4{0.0f, -60.0f, 0.0f, 280.0f}));
    EXPECT_TRUE(SameBits(ControlLayout::GetSetBControl1(), ke::Vector4{0.0f, 0.0f, 0.0f, 0.0f}));
}

TEST_F(ControlLayoutTest, StoredValuesReadBackThroughTheirParses)
{
    ControlLayoutDefaults::Measure(1024, 768);
    ControlLayout::SetSetAControl3(123.456789f, -7.5f, 64.0f, 48.0f);
    const ke::Vector4 read = ControlLayout::GetSetAControl3();
    // The value is stored as text with seven significant digits, so 123.456789 comes back as
    // 123.4568.
    EXPECT_EQ(read.x, 123.4568f);
    EXPECT_EQ(read.y, -7.5f);
    EXPECT_EQ(read.z, 64.0f);
    EXPECT_EQ(read.w, 48.0f);
    // The numbers are kept as JSON strings, without trailing zeros: 64.0 is written as 64.
    EXPECT_EQ(NodeText(), "{\"touchControls\":{\"tiltSet\":{\"handbrake\":{\"x\":\"123.4568\",\"y\":\"-7.5\","
                          "\"width\":\"64\",\"height\":\"48\"}}}}");
    // Set B's steering control is keyed by the set's own key.
    ControlLayout::SetSetBControl0(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_NE(NodeText().find("\"wheelSet\":{\"wheelSet\":{\"x\":\"1\""), std::string::npos) << NodeText();
    EXPECT_TRUE(SameBits(ControlLayout::GetSetBControl0(), ke::Vector4{1.0f, 2.0f, 3.0f, 4.0f}));
}

TEST_F(ControlLayoutTest, PresentValuesThatDoNotParseReadZeroAndMissingOnesTheirDefault)
{
    ControlLayoutDefaults::Measure(1024, 768);
    Parse("{\"touchControls\":{\"tiltSet\":{\"accelerator\":{\"x\":\"12.5\"},"
          "\"brake\":{\"x\":\"abc\",\"y\":\"1e2\",\"width\":\"205.5\",\"height\":\" 90 \"}}}}");
    // Only x is stored, so y, width and height each fall back to their own default.
    EXPECT_TRUE(SameBits(ControlLayout::GetSetAControl1(), ke::Vector4{12.5f, -60.0f, 307.0f, 280.0f}));
    // A value that is present but does not parse gives 0, not the default. The position accepts an
    // exponent, 1e2 being 100, while the width reads whole numbers only, so 205.5 gives 0. Spaces
    // around the 90 are accepted.
    EXPECT_TRUE(SameBits(ControlLayout::GetSetAControl2(), ke::Vector4{0.0f, 100.0f, 0.0f, 90.0f}));
}

TEST_F(ControlLayoutTest, ResetsEmptyOneSetAndStoresReplaceTheEmptiedEntry)
{
    ControlLayout::ResetSetB(); // without a node: nothing, and no node is made
    EXPECT_EQ(ControlLayout::Node.Get(), nullptr);

    ControlLayoutDefaults::Measure(1024, 768);
    const ke::Vector4 stored{1.0f, 2.0f, 30.0f, 40.0f};
    // Sets A and C get a value each to show that the reset of set B leaves them alone. In set B,
    // control 1 is stored before control 0, which fixes the order of entries expected below.
    ControlLayout::SetSetAControl1(1.0f, 2.0f, 30.0f, 40.0f);
    ControlLayout::SetSetBControl1(1.0f, 2.0f, 30.0f, 40.0f);
    ControlLayout::SetSetBControl0(1.0f, 2.0f, 30.0f, 40.0f);
    ControlLayout::SetSetCControl7(1.0f, 2.0f, 30.0f, 40.0f);
    ControlLayout::ResetSetB();
    // Entries already present keep their places; the others follow in the set's order.
    EXPECT_NE(NodeText().find("\"wheelSet\":{\"accelerator\":\"\",\"wheelSet\":\"\",\"brake\":\"\","
                              "\"handbrake\":\"\",\"gear1\":\"\",\"gear2\":\"\"}"),
              std::string::npos)
        << NodeText();
    // An emptied entry reads as the default, unlike a value inside an entry that does not parse.
    EXPECT_TRUE(SameBits(ControlLayout::GetSetBControl0(), ke::Vector4{-205.0f, -294.0f, 512.0f, 180.0f}));
    EXPECT_TRUE(SameBits(ControlLayout::GetSetBControl1(), ke::Vector4{409.5f, -281.5f, 205.0f, 205.0f}));
    EXPECT_TRUE(SameBits(ControlLayout::GetSetAControl1(), stored));
    EXPECT_TRUE(SameBits(ControlLayout::GetSetCControl7(), stored));

    // The reset left a text where the control's values belong, so the setter has to put an object
    // in its place. The other emptied entries must stay as they are.
    ControlLayout::SetSetBControl2(5.0f, 6.0f, 70.0f, 80.0f);
    EXPECT_TRUE(SameBits(ControlLayout::GetSetBControl2(), ke::Vector4{5.0f, 6.0f, 70.0f, 80.0f}));
    EXPECT_TRUE(SameBits(ControlLayout::GetSetBControl1(), ke::Vector4{409.5f, -281.5f, 205.0f, 205.0f}));
    // After a save and a load the emptied entries are gone (the reader drops empty values): defaults too.
    Parse(Utf8(ControlLayout::Node->ToCompactString()));
    // Set A still has an accelerator entry, but as an object, so this search can match only an
    // emptied one.
    EXPECT_EQ(NodeText().find("\"accelerator\":\"\""), std::string::npos);
    EXPECT_TRUE(SameBits(ControlLayout::GetSetBControl1(), ke::Vector4{409.5f, -281.5f, 205.0f, 205.0f}));
}

TEST_F(ControlLayoutTest, TextsAndListsOnThePathReadAsDefaultsAndAreReplacedWhenStored)
{
    ControlLayoutDefaults::Measure(1024, 768);
    const ke::Vector4 a1{358.5f, -60.0f, 307.0f, 280.0f};
    // Each text puts the wrong kind of node at one level of the path: at the top key, at the set,
    // at the control, or as the whole document.
    const char* damaged[] = {
        "{\"touchControls\":[\"tiltSet\"]}",
        "{\"touchControls\":\"x\"}",
        "{\"touchControls\":{\"tiltSet\":[1,2]}}",
        "{\"touchControls\":{\"tiltSet\":{\"accelerator\":[\"x\",\"1\"]}}}",
        "[\"touchControls\"]",
    };
    for (const char* text : damaged)
    {
        Parse(text);
        EXPECT_TRUE(SameBits(ControlLayout::GetSetAControl1(), a1)) << text;
        // The store must replace the wrong node and build the rest of the path below it, or the
        // read that follows would still give the default.
        ControlLayout::SetSetAControl1(3.0f, 4.0f, 5.0f, 6.0f);
        EXPECT_TRUE(SameBits(ControlLayout::GetSetAControl1(), ke::Vector4{3.0f, 4.0f, 5.0f, 6.0f}))
            << text << ": " << NodeText();
        // Loads the damage again, because the store above has repaired the tree and the reset has
        // to meet the damaged one too.
        Parse(text);
        ControlLayout::ResetSetA();
        EXPECT_TRUE(SameBits(ControlLayout::GetSetAControl1(), a1)) << text;
    }
}
} // namespace
} // namespace controllayouttest
