// The screen area's hit test on its boundaries and through its bound delegate, the lower-part predicates'
// integer divisions, the result comparison with equal, empty and unreadable texts, the clamped mapping,
// the special rewards, and the aspect-ratio search with its guarded inputs and log lines.

#include <cmath>
#include <limits>
#include <string>

#include "Game/GameTexts.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Widgets/ScreenArea.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"

namespace screenareatest
{
namespace
{
namespace ke = kavraengine;
using game::GameUtil;
using game::ResultChoice;
using game::ResultCompare;
using game::ScreenArea;
using game::ValueMapper;
using servicestest::S;

// The host callbacks installed in SetUp read these two globals at each call, so a test can resize
// the screen halfway through just by writing them.
int s_AreaScreenWidth = 0;
int s_AreaScreenHeight = 0;

class ScreenAreaTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        ScreenHostFunctions screen;
        screen.width = [] { return s_AreaScreenWidth; };
        screen.height = [] { return s_AreaScreenHeight; };
        SetScreenHostFunctions(&screen);
        // The globals keep their values from test to test, so the size is set again here.
        // Otherwise the 2000 x 600 or 1001 x 601 left by one test would shift the limits expected
        // by the next.
        UseScreen(1000, 600);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the screen callbacks go while the base fixture is
        // still up.
        SetScreenHostFunctions(nullptr);
        MenuWidgetTest::TearDown();
    }
    static void UseScreen(int width, int height)
    {
        s_AreaScreenWidth = width;
        s_AreaScreenHeight = height;
    }
    // Null turns into visible text, so a missing result fails its comparison with a legible
    // message.
    static std::string Text(vantor::ManagedString* s) { return s ? servicestest::Utf8(s) : "<null>"; }
};

TEST_F(ScreenAreaTest, ContainsIsStrictOnEveryEdge)
{
    // 1000 x 600: left 0.11 → x > 110, top 0.66 → y < 204, right 0.2 → x < 800, bottom 0.1 → y > 60.
    vantor::Ref<ScreenArea> area(ScreenArea::New(0.11f, 0.66f, 0.2f, 0.1f));
    struct Case
    {
        float x, y;
        bool inside;
    };
    // Each edge is tried with a point on it and a point just inside, while the other coordinate
    // stays well within its limits, so a single edge decides the result. The last point is outside
    // on both axes.
    for (const Case& c :
         {Case{110.0f, 100.0f, false}, Case{110.01f, 100.0f, true}, Case{500.0f, 204.0f, false},
          Case{500.0f, 203.9f, true}, Case{800.0f, 100.0f, false}, Case{799.9f, 100.0f, true},
          Case{500.0f, 60.0f, false}, Case{500.0f, 60.01f, true}, Case{-5.0f, -5.0f, false}})
        EXPECT_EQ(area->Contains(c.x, c.y), c.inside) << c.x << ", " << c.y;

    // All margins 0: the whole screen but its left and bottom edges (and beyond its far edges).
    vantor::Ref<ScreenArea> whole(ScreenArea::New(0.0f, 0.0f, 0.0f, 0.0f));
    for (const Case& c :
         {Case{0.0f, 300.0f, false}, Case{500.0f, 0.0f, false}, Case{0.5f, 0.5f, true},
          Case{999.5f, 599.5f, true}, Case{1000.0f, 300.0f, false}, Case{500.0f, 600.0f, false}})
        EXPECT_EQ(whole->Contains(c.x, c.y), c.inside) << c.x << ", " << c.y;

    // The margins follow the screen's current size.
    UseScreen(2000, 600);
    // At 2000 wide the left limit is 0.11 x 2000 = 220, so 200 is now outside and 230 inside. At
    // the earlier width of 1000 the limit was 110 and 200 would have passed, so a limit kept from
    // the first calls would fail here.
    EXPECT_FALSE(area->Contains(200.0f, 100.0f));
    EXPECT_TRUE(area->Contains(230.0f, 100.0f));
}

TEST_F(ScreenAreaTest, TheBoundHitTestAsksContainsAndIgnoresZ)
{
    // With the other margins 0, the top margin alone decides: y must stay below 600 x (1 - 0.66) =
    // 204, which 100 does and 300 does not.
    vantor::Ref<ScreenArea> area(ScreenArea::New(0.0f, 0.66f, 0.0f, 0.0f));
    area->hitTest = area->MakeHitTest();
    EXPECT_TRUE(area->hitTest->Invoke(ke::Vector3{500.0f, 100.0f, 42.0f}));
    EXPECT_FALSE(area->hitTest->Invoke(ke::Vector3{500.0f, 300.0f, 0.0f}));
}

TEST_F(ScreenAreaTest, TheLowerPartPredicatesUseIntegerDivisions)
{
    // Odd sizes tell integer division from real division. Real limits would be 500.5, 300.5 and
    // about 200.33, and would still accept x = 500, y = 300 and y = 200, which the cases below
    // expect to be refused.
    UseScreen(1001, 601); // halves 500 and 300, third 200
    struct Case
    {
        float x, y;
        bool half, third, quarter;
    };
    // The quarter needs both limits at once: (500, 299.9) is in the lower half but has reached the
    // middle of the width, so the quarter alone turns false. The third looks at y only.
    for (const Case& c : {Case{0.0f, 199.9f, true, true, true}, Case{0.0f, 200.0f, true, false, true},
                          Case{499.9f, 299.9f, true, false, true}, Case{500.0f, 299.9f, true, false, false},
                          Case{0.0f, 300.0f, false, false, false}})
    {
        EXPECT_EQ(ScreenArea::InLowerHalf(c.x, c.y), c.half) << c.x << ", " << c.y;
        EXPECT_EQ(ScreenArea::InLowerThird(c.x, c.y), c.third) << c.x << ", " << c.y;
        EXPECT_EQ(ScreenArea::InLowerLeftQuarter(c.x, c.y), c.quarter) << c.x << ", " << c.y;
    }
}

TEST_F(ScreenAreaTest, ResultComparisonPicksTheBetterText)
{
    struct Case
    {
        bool lower;
        const char* newText;
        const char* best; // null: no best
        const char* chosen;
        bool improved;
    };
    // The improved flag is true only where the new text is strictly better than a best that is
    // present, so a first result is chosen without counting as an improvement. The "1 250" case
    // needs both digit groups to count: 1250 beats 1249, while a 1 on its own would lose.
    const Case cases[] = {
        {true, "01:23.45", "01:24.00", "01:23.45", true},
        {true, "01:24.00", "01:23.45", "01:23.45", false},
        {true, "01:23.45", "01:23.45", "01:23.45", false}, // equal keeps the best
        {true, "00:59.99", "01:00.00", "00:59.99", true},  // across the minute
        {true, "01:23.45", "", "01:23.45", false},         // an empty best gives the new, not improved
        {true, "01:23.45", nullptr, "01:23.45", false},
        {true, "--:--.--", "01:23.45", "01:23.45", false}, // an unreadable new text never wins
        {true, "", "01:23.45", "01:23.45", false},
        {true, "01:23.45", "n/a", "01:23.45", true}, // an unreadable best loses to a readable new
        {false, "1200", "1100", "1200", true},
        {false, "1100", "1200", "1200", false},
        {false, "1200", "1200", "1200", false},
        {false, "1 250", "1249", "1 250", true}, // blanks are separators too
        {false, "abc", "", "abc", false},
    };
    for (const Case& c : cases)
    {
        // A null best is passed on as null and not as an empty string, because the two are
        // separate cases in the table even though they expect the same outcome.
        vantor::ManagedString* best = c.best ? S(c.best) : nullptr;
        vantor::Ref<ResultChoice> choice(c.lower ? ResultCompare::PickLower(S(c.newText), best)
                                                 : ResultCompare::PickHigher(S(c.newText), best));
        EXPECT_EQ(Text(choice->text.Get()), c.chosen) << c.newText << " vs " << (c.best ? c.best : "<null>");
        EXPECT_EQ(choice->improved, c.improved) << c.newText << " vs " << (c.best ? c.best : "<null>");
    }
    // A null new text is treated like an unreadable one: the best is returned and nothing is
    // improved.
    vantor::Ref<ResultChoice> none(ResultCompare::PickLower(nullptr, S("01:00.00")));
    EXPECT_EQ(Text(none->text.Get()), "01:00.00");
    EXPECT_FALSE(none->improved);
}

TEST_F(ScreenAreaTest, MapToRangeClampsOnlyTheTop)
{
    struct Case
    {
        float value, max, outMin, outMax, expected;
    };
    // The expected values follow outMin + min(value, max) / max x (outMax - outMin). For 25 of 50
    // onto 10..20 that is 10 + 0.5 x 10 = 15. A negative value runs below outMin, as -10 gives
    // -0.1, and the output range may descend, as 1 to -1 does.
    for (const Case& c : {Case{150.0f, 100.0f, 0.0f, 1.0f, 1.0f}, Case{50.0f, 100.0f, 0.0f, 1.0f, 0.5f},
                          Case{-10.0f, 100.0f, 0.0f, 1.0f, -0.1f}, Case{25.0f, 50.0f, 10.0f, 20.0f, 15.0f},
                          Case{100.0f, 100.0f, 1.0f, -1.0f, -1.0f}})
        EXPECT_FLOAT_EQ(ValueMapper::MapToRange(c.value, c.max, c.outMin, c.outMax), c.expected) << c.value;
}

TEST_F(ScreenAreaTest, SpecialRewardsCarryTheirItemAndReversedData)
{
    namespace t = game::texts;
    // 3 and -1 lie just outside the table of three items. They must still yield a reward with the
    // same kind and label, so a caller gets an object for a bad index too.
    for (int32_t index : {0, 1, 2, 3, -1})
    {
        vantor::Ref<game::Reward> reward(GameUtil::CreateSpecialReward(index));
        EXPECT_EQ(reward->kind, 6) << index;
        EXPECT_EQ(Text(reward->kindLabel.Get()), t::kSpecialRewardLabel) << index;
        if (index >= 0 && index <= 2)
        {
            EXPECT_EQ(Text(reward->itemName.Get()), t::kSpecialRewardItems[index]);
            // The data table is read backwards against the item table: index 0 takes entry 2,
            // index 1 takes entry 1 and index 2 takes entry 0. Reordering one table without the
            // other breaks the pairing.
            EXPECT_EQ(Text(reward->pictureName.Get()), t::kSpecialRewardData[2 - index]);
        }
        else
        {
            EXPECT_EQ(vantor::StringLength(reward->itemName.Get()), 0) << index;
            EXPECT_EQ(vantor::StringLength(reward->pictureName.Get()), 0) << index;
        }
    }
}

TEST_F(ScreenAreaTest, AspectRatioFindsTheLeastDenominator)
{
    struct Case
    {
        float width, height, numerator, denominator;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The denominator is the smallest whole number that makes width / height x denominator whole.
    // 1136 / 640 = 1.775 first becomes whole at 40, giving 71:40, and 1920 / 1080 does so at 9,
    // giving 16:9. The last four rows have no usable ratio and expect the fixed answer 0:1.
    const Case cases[] = {
        {1024, 768, 4, 3}, {1920, 1080, 16, 9}, {1136, 640, 71, 40}, {2048, 1536, 4, 3}, {960, 640, 3, 2},
        {800, 800, 1, 1},  {100, 0, 0, 1},      {0, 0, 0, 1},        {nan, 768, 0, 1},   {inf, 768, 0, 1},
    };
    for (const Case& c : cases)
    {
        // A capture per case, so the line count below belongs to this one call.
        ScopedLogCapture log;
        const ke::Vector2 ratio = GameUtil::AspectRatioOf(c.width, c.height);
        EXPECT_EQ(ratio.x, c.numerator) << c.width << " x " << c.height;
        EXPECT_EQ(ratio.y, c.denominator) << c.width << " x " << c.height;
        // Height 0 also covers 0 / 0. Either condition must write exactly one log line, and a
        // normal size must write none.
        const bool guarded = c.height == 0.0f || !std::isfinite(c.width);
        EXPECT_EQ(log.Texts().size(), guarded ? 1u : 0u) << c.width << " x " << c.height;
    }
    // The overload for whole numbers must divide as floating point: an integer 1920 / 1080 would
    // be 1 and give 1:1.
    const ke::Vector2 whole = GameUtil::AspectRatio(1920, 1080);
    EXPECT_EQ(whole.x, 16.0f);
    EXPECT_EQ(whole.y, 9.0f);
}

TEST_F(ScreenAreaTest, TheLoggedVariantsWriteOneLineWhenAsked)
{
    namespace t = game::texts;
    {
        ScopedLogCapture log;
        const ke::Vector2 ratio = GameUtil::AspectRatioLogged(1024, 768, true);
        EXPECT_EQ(ratio.x, 4.0f);
        // Asserted rather than expected, because the next statement reads the first entry.
        ASSERT_EQ(log.Texts().size(), 1u);
        const std::string line = log.Texts()[0];
        EXPECT_EQ(line.find(t::kAspectLogLead), 0u) << line;
        const size_t by = line.find(t::kAspectLogBy);
        const size_t screen = line.find(t::kAspectLogScreen);
        // Both positions are checked before they are compared: npos is the largest size_t, so a
        // missing screen part would let the order check below pass.
        ASSERT_NE(by, std::string::npos) << line;
        ASSERT_NE(screen, std::string::npos) << line;
        EXPECT_LT(by, screen);
        EXPECT_NE(line.find("1024"), std::string::npos) << line;
        EXPECT_NE(line.find("768"), std::string::npos) << line;
    }
    {
        ScopedLogCapture log;
        // The flag comes first in this variant and last in the whole-number one.
        const ke::Vector2 ratio = GameUtil::AspectRatioOfLogged(true, 1920.0f, 1080.0f);
        EXPECT_EQ(ratio.y, 9.0f);
        EXPECT_EQ(log.Texts().size(), 1u);
    }
    {
        ScopedLogCapture log;
        // With the flag off the results do not matter here, only that both variants leave the log
        // empty.
        GameUtil::AspectRatioLogged(1024, 768, false);
        GameUtil::AspectRatioOfLogged(false, 1024.0f, 768.0f);
        EXPECT_TRUE(log.Texts().empty());
    }
}
} // namespace
} // namespace screenareatest
