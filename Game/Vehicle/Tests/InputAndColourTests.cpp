// The input names through the engine's input manager on the running player loop, the medal colours and the
// colour palette with its conversions.

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "Game/GameTexts.h"
#include "Game/Tests/Support/GameTestSupport.h"
#include "Game/Vehicle/ColourPalette.h"
#include "Game/Vehicle/InputNames.h"
#include "Managed/KavraEngine/Math/Color32.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace inputcolourtest
{
namespace
{
namespace ke = kavraengine;
using game::ColourPalette;

// Turns a managed exception into the name of its class, so a test can compare it as text. When the
// body returns normally, the result is a phrase that matches no class name and reads well in a
// failure message. C++ exceptions of other types pass through.
std::string Raised(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const vantor::ManagedException& e)
    {
        return e.GetObject()->klass->name;
    }
    return "(nothing raised)";
}

// The conversion works in a local buffer; building the std::string in the return copies the text
// before the buffer goes away. 64 bytes are ample for the input names and the six-digit colours
// read here.
std::string Text(vantor::ManagedString* s)
{
    char buffer[64];
    return vantor::StringToUtf8(s, buffer, sizeof(buffer));
}

// Runs the input names against the engine's real input manager. DefineAxes has to come before the
// first query by name, since it supplies the entries that the names refer to.
class InputNamesTest : public gametest::GameTest
{
protected:
    // The race scene's input configuration, as a test asset: the seven names on keys.
    void DefineAxes()
    {
        // Entries already in the manager are removed, so one of the same name can't answer in
        // place of the test's own.
        Input().GetAxes().clear();
        auto add = [&](const char* name, int positive, int negative)
        {
            InputAxis& axis = Input().GetAxes().emplace_back(std::string(name));
            axis.m_Type = kKeyOrButtonAxis;
            axis.SetupKeyAxis(positive, negative, 0, 0);
        };
        // Steering is the only axis with a negative key, so it alone can go below 0; the others
        // are one-sided.
        add(game::texts::kSteerAxis, 275, 276);
        add(game::texts::kThrottleAxis, 273, 0);
        add(game::texts::kBrakeAxis, 274, 0);
        add(game::texts::kShiftUpButton, 'e', 0);
        add(game::texts::kShiftDownButton, 'q', 0);
        add(game::texts::kHandbrakeButton, ' ', 0);
        add(game::texts::kSpareInput, 'x', 0);
    }
};

TEST_F(InputNamesTest, TheNamesReadTheEnginesAxesAndButtons)
{
    // The null case has to come first: adding the component below sets the instance. Reading a
    // name through the null reference raises a managed exception that Raised can catch.
    game::InputNames::instance = nullptr;
    EXPECT_EQ(Raised([] { game::InputNames::GetAxis(game::InputNames::instance->steerAxisName.Get()); }),
              "NullReferenceException");
    DefineAxes();
    ::GameObject& holder = MakeObject("Input Names");
    game::InputNames* names = AddScript<game::InputNames>(holder);
    // Set as soon as the component is added, before a frame has run.
    EXPECT_EQ(game::InputNames::instance.Get(), names);
    EXPECT_EQ(Text(names->steerAxisName.Get()), game::texts::kSteerAxis);
    EXPECT_EQ(Text(names->brakeAxisName.Get()), game::texts::kBrakeAxis);
    EXPECT_EQ(Text(names->spareName.Get()), game::texts::kSpareInput);

    Input().SetKeyState(275, true);
    Input().SetKeyState(273, true);
    Input().SetKeyState(' ', true);
    // A key axis moves towards its target over time and doesn't jump, so the keys are held for 30
    // frames before the values are compared, and only against a bound.
    RunFrames(30);
    auto& live = *game::InputNames::instance.operator->();
    EXPECT_GT(game::InputNames::GetAxis(live.steerAxisName.Get()), 0.5f);
    EXPECT_GT(game::InputNames::GetAxis(live.throttleAxisName.Get()), 0.5f);
    // The brake key was never pressed, so its axis is exactly 0, and the throttle doesn't leak
    // into it.
    EXPECT_EQ(game::InputNames::GetAxis(live.brakeAxisName.Get()), 0.0f);
    Input().SetKeyState(' ', false);
    RunFrame();
    Input().SetKeyState('e', true);
    // The press is visible at once in the frame it was made in. After the next RunFrame the key is
    // still held, but GetButtonDown is false again, since it reports the press and not the hold.
    EXPECT_TRUE(game::InputNames::GetButtonDown(live.shiftUpButtonName.Get()));
    EXPECT_FALSE(game::InputNames::GetButtonDown(live.shiftDownButtonName.Get()));
    RunFrame();
    EXPECT_FALSE(game::InputNames::GetButtonDown(live.shiftUpButtonName.Get()));
    // The instance is static and would otherwise outlast this test's objects.
    game::InputNames::instance = nullptr;
}

using ColourTest = gametest::GameTest;

TEST_F(ColourTest, MedalColours)
{
    const ke::Color32 gold = game::MedalColours::Gold();
    EXPECT_EQ(gold.r, 208);
    EXPECT_EQ(gold.g, 177);
    EXPECT_EQ(gold.b, 0);
    EXPECT_EQ(gold.a, 255);
    EXPECT_EQ(game::MedalColours::Silver().g, 189);
    EXPECT_EQ(game::MedalColours::Bronze().r, 142);
    EXPECT_EQ(game::MedalColours::Bronze().g, 83);
}

// The steps of the conversion recomputed in single precision, for the cells that fall on rounding ties.
uint32_t RecomputedCell(int column, int row)
{
    // Columns from 1 on step the hue by 17 degrees, from 0 at column 1 to 340 at column 21. Column
    // 0 gets -17, which has no effect because its saturation is 0.
    const float hue = float(17 * (column - 1));
    const float s = column == 0 ? 0.0f : 1.0f;
    // The grey column runs from black to white, row / 8 giving 0 to 1. The coloured columns use
    // (row + 1) / 10, from 0.1 to 0.9, so none of their rows is pure black or white.
    const float l = column == 0 ? float(row) / 8.0f : float(row + 1) / 10.0f;
    // The hue as a position on the six sectors of the colour wheel, which selects the branch
    // below. For column 0 it is negative and lands in the first branch, but c and x are 0 there
    // and only m is left.
    const float h = std::fmod(hue, 360.0f) / 60.0f;
    const float c = s * (1.0f - std::fabs(2.0f * l - 1.0f));
    const float x = c * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
    const float m = l - c / 2.0f;
    float r = 0, g = 0, b = 0;
    if (h < 1)
        r = c, g = x;
    else if (h < 2)
        r = x, g = c;
    else if (h < 3)
        g = c, b = x;
    else if (h < 4)
        g = x, b = c;
    else if (h < 5)
        r = x, b = c;
    else
        r = c, b = x;
    // The casts cut the fraction off and don't round, so a product a hair below a whole number
    // loses a full step. For [8, 0] green is 0.2 * 255, which is 51 or 50 depending on the last
    // bit. The order of operations above therefore matters.
    return (uint32_t((r + m) * 255.0f) << 16) | (uint32_t((g + m) * 255.0f) << 8) |
           uint32_t((b + m) * 255.0f);
}

TEST_F(ColourTest, PaletteCells)
{
    vantor::Ref<ColourPalette> palette = ColourPalette::New();
    EXPECT_EQ(palette->columnCount, 22);
    EXPECT_EQ(palette->rowCount, 9);
    struct Cell
    {
        int column, row;
        uint8_t r, g, b;
    };
    // Worked cells: [0, 4] is grey at 4 / 8, 127.5 cut to 127. [2, 4] has hue 17 and lightness
    // 0.5, so green is 17 / 60 * 255 = 72.25, cut to 72. [21, 4] has hue 340, and blue is a third
    // of 255, 85.
    const Cell cells[] = {{0, 4, 127, 127, 127}, {1, 4, 255, 0, 0}, {2, 4, 255, 72, 0},
                          {21, 4, 255, 0, 85},   {0, 0, 0, 0, 0},   {0, 8, 255, 255, 255}};
    for (const Cell& cell : cells)
    {
        const ke::Color32 c = palette->GetColour(cell.column, cell.row);
        EXPECT_EQ(c.r, cell.r) << cell.column << ", " << cell.row;
        EXPECT_EQ(c.g, cell.g) << cell.column << ", " << cell.row;
        EXPECT_EQ(c.b, cell.b) << cell.column << ", " << cell.row;
        EXPECT_EQ(c.a, 255);
    }
    // [8, 0] is (0, 51, 0) and [15, 8] (204, 205, 255) in exact arithmetic; both fall on single-precision
    // rounding ties, so they are checked against the steps computed the same way.
    for (auto [column, row] : {std::pair{8, 0}, std::pair{15, 8}})
    {
        const ke::Color32 c = palette->GetColour(column, row);
        EXPECT_EQ((uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b, RecomputedCell(column, row))
            << column << ", " << row;
    }
    // Just past each edge: the valid columns are 0 to 21 and the valid rows 0 to 8.
    for (auto [column, row] : {std::pair{-1, 0}, std::pair{22, 0}, std::pair{0, 9}, std::pair{0, -1}})
        EXPECT_EQ(Raised([&] { palette->GetColour(column, row); }), "IndexOutOfRangeException")
            << column << ", " << row;
}

TEST_F(ColourTest, HslToRgb)
{
    // The result is packed with alpha in the top byte, then red, green and blue. The first
    // argument is the alpha, from 0 to 1; the 7 two lines down is clamped to 1 and gives 255.
    EXPECT_EQ(uint32_t(ColourPalette::HslToRgb(1, 0.0f, 1.0f, 0.5f)), 0xFFFF0000u);
    EXPECT_EQ(uint32_t(ColourPalette::HslToRgb(0, 0.0f, 1.0f, 0.5f)) >> 24, 0u);
    EXPECT_EQ(uint32_t(ColourPalette::HslToRgb(7, 0.0f, 1.0f, 0.5f)) >> 24, 255u);
    // A negative hue wraps round the circle: -17 + 360 = 343.
    EXPECT_EQ(ColourPalette::HslToRgb(1, -17.0f, 1.0f, 0.5f), ColourPalette::HslToRgb(1, 343.0f, 1.0f, 0.5f));
    // Saturation and lightness outside 0 to 1 give the same as the nearest limit, here 1 and 0.
    EXPECT_EQ(ColourPalette::HslToRgb(1, 120.0f, 2.0f, -1.0f),
              ColourPalette::HslToRgb(1, 120.0f, 1.0f, 0.0f));
    EXPECT_EQ(uint32_t(ColourPalette::HslToRgb(1, 240.0f, 1.0f, 0.5f)), 0xFF0000FFu);
}

TEST_F(ColourTest, HexTextBothWays)
{
    const ke::Color c = ColourPalette::HexToColour(vantor::StringNew("d0b100"));
    const ke::Color32 back = ke::Color32::FromColor(c);
    EXPECT_EQ(back.r, 0xd0);
    EXPECT_EQ(back.g, 0xb1);
    EXPECT_EQ(back.b, 0x00);
    // The text carries no alpha, so the colour comes back opaque.
    EXPECT_EQ(c.a, 1.0f);
    // Lower case is read, upper case is written, and the alpha is left out.
    EXPECT_EQ(Text(ColourPalette::ColourToHex(back)), "D0B100");
    // Every byte value survives the round trip through text.
    for (int v = 0; v < 256; ++v)
    {
        // The three channels run differently, so swapped channels would show. The product wraps to
        // a byte: v = 37 gives 259, stored as 3. As 7 is odd, blue also takes each of the 256
        // values once.
        const ke::Color32 original{uint8_t(v), uint8_t(255 - v), uint8_t(v * 7), 255};
        const ke::Color32 read =
            ke::Color32::FromColor(ColourPalette::HexToColour(ColourPalette::ColourToHex(original)));
        ASSERT_EQ(read.r, original.r);
        ASSERT_EQ(read.g, original.g);
        ASSERT_EQ(read.b, original.b);
    }
    // Each pair of characters is parsed by itself and may start with a blank, so " 2" reads as 2.
    // A pair of two blanks, as in "12  56" below, has no digit and raises.
    const ke::Color spaced = ColourPalette::HexToColour(vantor::StringNew(" 1 2 3"));
    EXPECT_EQ(ke::Color32::FromColor(spaced).g, 2);
    const struct
    {
        const char* text;
        const char* raised;
    } bad[] = {{"", "ArgumentOutOfRangeException"},
               {"12345", "ArgumentOutOfRangeException"},
               {"zz0000", "FormatException"},
               {"12  56", "FormatException"}};
    // Text that is too short fails when a pair is cut out of it, even if only the last character
    // is missing; six characters that aren't hex digits fail later, when the pair is parsed. Hence
    // the two exception types.
    for (const auto& row : bad)
        EXPECT_EQ(Raised([&] { ColourPalette::HexToColour(vantor::StringNew(row.text)); }), row.raised)
            << row.text;
    EXPECT_EQ(Raised([] { ColourPalette::HexToColour(nullptr); }), "NullReferenceException");
}
} // namespace
} // namespace inputcolourtest
