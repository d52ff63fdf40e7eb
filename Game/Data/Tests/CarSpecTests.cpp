// The fourteen car specifications against the six tables of figures (kept here in their printed form and
// read cell by cell), the base constructor's defaults, the text sharing between rows, the tyre and torque
// texts, and the objects each construction makes for itself.

#include <cstdlib>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Data/CarBodyKit.h"
#include "Game/Data/CarSpec.h"
#include "Game/Data/Tests/DataTestSupport.h"
#include "Game/GameTexts.h"
#include "Game/Vehicle/TyreModel.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace carspectest
{
namespace
{
namespace ke = kavraengine;
using datatest::SameVector;
using datatest::Utf8;
using game::CarSpec;

// clang-format off
const char* const kBodyTable[] = {
    "| 1 | 1 (2) | 0 | 2001 | 1725 | 1385 | 4385 | 2570 | 1490 | 1490 | 1170 |",
    "| 2 | 4 (5) | 0 | 1993 | 1810 | 1160 | 4430 | 2530 | 1510 | 1540 | 1270 |",
    "| 3 | 3 (4) | 0 | 1997 | 1810 | 1160 | 4430 | 2530 | 1510 | 1540 | 1320 |",
    "| 4 | 2 (3) | 0 | 1998 | 1750 | 1270 | 4120 | 2400 | 1471 | 1509 | 1275 |",
    "| 5 | not in roster | 0 | 1998 | 1895 | 1220 | 4505 | 2605 | 1580 | 1610 | 1480 |",
    "| 6 | 6 (7) | 1 | 1997 | 1840 | 1285 | 4575 | 2470 | 1560 | 1580 | 1680 |",
    "| 7 | 5 (6) | 1 | 1995 | 1735 | 1275 | 4375 | 2560 | 1515 | 1505 | 1432 |",
    "| 8 | 7 (9) | 1 | 2012 | 1810 | 1480 | 4495 | 2650 | 1545 | 1545 | 1530 |",
    "| 9 | not in roster | 1 | 2006 | 1770 | 1450 | 4490 | 2625 | 1515 | 1515 | 1410 |",
    "| 10 | 9 (11) | 2 | 1998 | 1845 | 1315 | 4250 | 2550 | 1550 | 1595 | 1480 |",
    "| 11 | 10 (12) | 2 | 1998 | 1785 | 1360 | 4600 | 2665 | 1480 | 1490 | 1560 |",
    "| 12 | 11 (13) | 2 | 2010 | 1810 | 1274 | 4521 | 2780 | 1590 | 1600 | 1730 |",
    "| 13 | 8 (10) | 2 | 1998 | 1695 | 1285 | 4445 | 2525 | 1470 | 1460 | 1240 |",
    "| 14 | 12 (14) | 3 | 2010 | 1845 | 1359 | 4287 | 2612 | 1580 | 1593 | 1372 |",
};
// Cells after the row number: aspiration, drive layout, front / rear drive share, front / rear
// weight share, redline and maximum rpm, engineFigureA / engineFigureB, shift time, output scale,
// output blend, final drive and power correction. The test finds them by position, so a new column
// must go at the end or shift the indexes there.
const char* const kEngineTable[] = {
    "| 1 | 0 | 0 | 1 / 0 | 0.5 / 0.5 | 8500 | 9000 | 280 / 14 | 0.12 | 1.22 | 0.3 | 4.764 | -58 |",
    "| 2 | 0 | 1 | 0 / 1 | 0.5 / 0.5 | 8500 | 9000 | 280 / 14 | 0.1 | 1.22 | 0.3 | 4.24 | -31 |",
    "| 3 | 0 | 1 | 0 / 1 | 0.5 / 0.5 | 8500 | 9000 | 280 / 14 | 0.1 | 1.1 | 0.3 | 4.062 | -31 |",
    "| 4 | 0 | 1 | 0 / 1 | 0.45 / 0.55 | 8500 | 9000 | 280 / 14 | 0.15 | 1.29 | 0.4 | 4.1 | -45 |",
    "| 5 | 0 | 1 | 0 / 1 | 0.5 / 0.5 | 9000 | 10000 | 280 / 14 | 0.05 | 1.05 | 0.4 | 4.24 | 0 |",
    "| 6 | 1 | 2 | 0.5 / 0.5 | 0.5 / 0.5 | 7000 | 9000 | 280 / 12 | 0.13 | 1.0 | 0.4 | 4.154 | 83 |",
    "| 7 | 1 | 0 | 1 / 0 | 0.5 / 0.5 | 7000 | 9000 | 180 / 12 | 0.13 | 1.27 | 0.4 | 3.94 | 32 |",
    "| 8 | 1 | 2 | 0.5 / 0.5 | 0.5 / 0.5 | 8000 | 10000 | 180 / 12 | 0.15 | 0.95 | 0.4 | 4.062 | -54 |",
    "| 9 | 1 | 2 | 0.5 / 0.5 | 0.5 / 0.5 | 7000 | 9000 | 180 / 12 | 0.15 | 0.95 | 0.4 | 4.062 | -54 |",
    "| 10 | 0 | 1 | 0 / 1 | 0.4 / 0.6 | 8000 | 10000 | 180 / 12 | 0.15 | 1.23 | 0.25 | 3.692 | -25 |",
    "| 11 | 1 | 2 | 0.5 / 0.5 | 0.5 / 0.5 | 8000 | 10000 | 180 / 12 | 0.1 | 1.0 | 0.25 | 3.545 | -52 |",
    "| 12 | 1 | 2 | 0.5 / 0.5 | 0.5 / 0.5 | 8500 | 10000 | 340 / 17 | 0.08 | 1.0 | 0.4 | 3.7 | 0 |",
    "| 13 | 1 | 1 | 0 / 1 | 0.4 / 0.6 | 8000 | 10000 | 180 / 12 | 0.15 | 1.32 | 0.3 | 3.692 | -4 |",
    "| 14 | 1 | 0 | 1 / 0 | 0.5 / 0.5 | 6500 | 7000 | 280 / 14 | 0.15 | 1.19 | 0.32 | 4.53 | -70 |",
};
// The cells after the row number are the gear ratios in list order, index 0 first. A "none" in the
// last cell means that the list is one entry shorter, not that it holds a zero.
const char* const kGearTable[] = {
    "| 1 | 3.583 | 3.266 | 3.266 | 2.13 | 1.517 | 1.212 | 0.972 | 0.78 |",
    "| 2 | 3.07 | 3.07 | 3.07 | 1.96 | 1.43 | 1.13 | 0.91 | 0.72 |",
    "| 3 | 3.186 | 3.066 | 3.066 | 1.956 | 1.428 | 1.125 | 0.914 | 0.717 |",
    "| 4 | 2.8 | 3.133 | 3.133 | 2.045 | 1.481 | 1.161 | 0.942 | 0.763 |",
    "| 5 | 3.231 | 3.231 | 3.231 | 2.188 | 1.609 | 1.233 | 0.97 | 0.795 |",
    "| 6 | 3.153 | 3.266 | 3.266 | 1.904 | 1.241 | 0.918 | 0.733 | 0.589 |",
    "| 7 | 3.54 | 3.54 | 3.54 | 2.13 | 1.36 | 1.03 | 0.81 | none |",
    "| 8 | 3.655 | 3.655 | 3.655 | 2.368 | 1.754 | 1.322 | 1.008 | none |",
    "| 9 | 3.655 | 3.655 | 3.655 | 2.368 | 1.754 | 1.322 | 1.008 | none |",
    "| 10 | 3.382 | 3.794 | 3.794 | 2.324 | 1.624 | 1.271 | 1.0 | 0.794 |",
    "| 11 | 3.827 | 3.827 | 3.827 | 2.36 | 1.685 | 1.312 | 1.0 | 0.793 |",
    "| 12 | 3.383 | 4.056 | 4.056 | 2.301 | 1.595 | 1.248 | 1.001 | 0.796 |",
    "| 13 | 3.626 | 3.626 | 3.626 | 2.2 | 1.541 | 1.213 | 1.0 | 0.767 |",
    "| 14 | 3.54 | 3.54 | 3.54 | 1.92 | 1.32 | 1.03 | 0.82 | 0.68 |",
};
// The second cell is the front / rear tyre type; the other three are suspension0, suspension1 and
// suspension2, each as ride height, spring and damper.
const char* const kTyreTable[] = {
    "| 1 | 1 / 1 | 0.5, 54000, 500 | 0.49, 58000, 350 | 0.48, 62000, 200 |",
    "| 2 | 1 / 1 | 0.5, 54000, 50 | 0.48, 58000, 35 | 0.46, 62000, 20 |",
    "| 3 | 1 / 1 | 0.5, 54000, 50 | 0.48, 58000, 35 | 0.46, 62000, 20 |",
    "| 4 | 1 / 1 | 0.5, 54000, 50 | 0.48, 58000, 35 | 0.46, 62000, 20 |",
    "| 5 | 2 / 2 | 0.46, 34000, 1000 | 0.45, 36000, 1000 | 0.44, 38000, 1000 |",
    "| 6 | 0 / 0 | 0.45, 82000, 100 | 0.44, 84000, 50 | 0.43, 86000, 0 |",
    "| 7 | 0 / 0 | 0.45, 82000, 100 | 0.44, 84000, 50 | 0.43, 86000, 0 |",
    "| 8 | 1 / 1 | 0.43, 42000, 100 | 0.42, 44000, 50 | 0.41, 46000, 0 |",
    "| 9 | 1 / 1 | 0.43, 42000, 100 | 0.42, 44000, 50 | 0.41, 46000, 0 |",
    "| 10 | 1 / 1 | 0.45, 120000, 100 | 0.43, 120000, 75 | 0.41, 120000, 0 |",
    "| 11 | 1 / 1 | 0.41, 30000, 100 | 0.38, 32000, 75 | 0.36, 34000, 50 |",
    "| 12 | 1 / 1 | 0.41, 30000, 150 | 0.38, 32000, 100 | 0.36, 34000, 50 |",
    "| 13 | 0 / 0 | 0.45, 30000, 100 | 0.43, 34000, 75 | 0.41, 38000, 50 |",
    "| 14 | 1 / 1 | 0.5, 54000, 200 | 0.49, 58000, 150 | 0.48, 62000, 75 |",
};
// Cells after the row number: the body finish number, the rim finish number, the detail paint
// number or null, the front / rear wheel angle, the cabin camera position and the attachment
// position. The first three are arguments for the Create functions, not keys.
const char* const kFinishTable[] = {
    "| 1 | 1 | 1 | 3 | 0 / 0 | (0, 0.94, 0.46) | (0.44, -0.35, 0.05) |",
    "| 2 | 1 | 1 | null | 0 / 0 | (0, 0.94, 0.42) | (0.34, -0.52, 0.11) |",
    "| 3 | 7 | 3 | null | 0 / 0 | (0, 0.94, 0.42) | (0.33, -0.42, 0.05) |",
    "| 4 | 17 | 3 | 1 | 0 / 0 | (0, 0.94, -0.26) | (-0.35, -0.46, -0.35) |",
    "| 5 | 1 | 3 | 3 | 0 / 170 | (0, 0.94, 0.42) | (-0.39, -0.36, -0.15) |",
    "| 6 | 9 | 2 | null | 0 / 0 | (0, 0.94, 0.71) | (0.36, -0.46, -0.11) |",
    "| 7 | 16 | 2 | null | 0 / 0 | (0, 0.94, 0.71) | (-0.3, -0.41, 0.19) |",
    "| 8 | 9 | 3 | null | 0 / 0 | (0, 0.94, 0.71) | (-0.37, -0.25, 0.17) |",
    "| 9 | 1 | 3 | null | 0 / 0 | (0, 0.94, 0.58) | (0.37, -0.28, 0.23) |",
    "| 10 | 3 | 3 | null | 0 / 0 | (0, 0.94, 0.42) | (-0.36, -0.42, -0.11) |",
    "| 11 | 11 | 4 | null | 0 / 0 | (0, 0.94, 0.42) | (0.36, -0.26, 0.02) |",
    "| 12 | 1 | 3 | 5 | 180 / 180 | (0, 0.94, 0.42) | (-0.35, -0.22, -0.03) |",
    "| 13 | 9 | 2 | null | 0 / 0 | (0, 0.94, 0.42) | (-0.36, -0.42, -0.01) |",
    "| 14 | 16 | 7 | 3 | 0 / 0 | (0, 0.94, 0.46) | (-0.33, -0.36, 0.19) |",
};
// Cells after the row number: the torque factors of kinds 2, 3 and 8, the maximum levels of kinds
// 0 to 5, 7 and 8, keepDetailObjects, the centre of mass offset, the default tuning, driveCode and
// extraCode. Kind 6 has no column.
const char* const kUpgradeTable[] = {
    "| 1 | 0.4 / 0 / 0 | 4 | 2 | 4 | 4 | 2 | 2 | 3 | 4 | false | -0.2 | 0.3 | 1 | 1 |",
    "| 2 | 0.4 / 0 / 0 | 4 | 2 | 4 | 4 | 2 | 2 | 3 | 4 | false | -0.3 | 0.3 | 3 | 1 |",
    "| 3 | 0.4 / 0 / 0 | 4 | 2 | 4 | 4 | 2 | 2 | 3 | 4 | false | -0.3 | 0.3 | 3 | 1 |",
    "| 4 | 0.4 / 0 / 0 | 4 | 2 | 4 | 4 | 2 | 2 | 3 | 4 | true | -0.2 | 0.3 | 0 | 1 |",
    "| 5 | 0.1 / 0 / 0 | 4 | 2 | 0 | 4 | 0 | 2 | 2 | 4 | false | -0.3 | 0.42 | 3 | 2 |",
    "| 6 | 0.2 / 0.3 / 0 | 4 | 2 | 2 | 2 | 2 | 2 | 3 | 4 | false | -0.3 | 0.3 | 4 | 0 |",
    "| 7 | 0.2 / 0.4 / 0 | 4 | 2 | 3 | 3 | 2 | 2 | 3 | 4 | false | -0.2 | 0.3 | 1 | 0 |",
    "| 8 | 1.0 / 1.0 / 0 | 4 | 2 | 2 | 3 | 2 | 2 | 3 | 4 | false | -0.2 | 0.3 | 4 | 1 |",
    "| 9 | 1.0 / 1.0 / 0 | 4 | 2 | 2 | 3 | 2 | 2 | 3 | 4 | false | -0.2 | 0.3 | 4 | 1 |",
    "| 10 | 2.0 / 0 / 0 | 4 | 2 | 4 | 4 | 2 | 2 | 3 | 4 | false | -0.2 | 0.3 | 0 | 1 |",
    "| 11 | 0.3 / 0.7 / 0 | 4 | 2 | 4 | 4 | 2 | 2 | 3 | 4 | false | -0.2 | 0.3 | 4 | 1 |",
    "| 12 | 1.0 / 1.0 / 0 | 4 | 2 | 4 | 4 | 2 | 2 | 3 | 4 | false | -0.2 | 0.3 | 4 | 1 |",
    "| 13 | 0.8 / 1.0 / 0 | 4 | 2 | 2 | 4 | 2 | 2 | 3 | 4 | false | -0.2 | 0.3 | 0 | 0 |",
    "| 14 | 1.0 / 1.0 / 0 | 4 | 2 | 2 | 1 | 2 | 2 | 3 | 4 | false | -0.2 | 0.3 | 1 | 1 |",
};
// clang-format on

// A table row as its cells, each cell the numbers it holds ("true" 1, "false" 0, "null" and "none" nothing).
using Cells = std::vector<std::vector<std::string>>;
// Cell 0 is the row number, so the printed columns keep their order from index 1. "| 1 | 1 (2) | 0
// | 2001 |" gives {1}, {1, 2}, {0}, {2001}, and "280 / 14" gives one cell with two numbers. A cell
// without a number stays in place as an empty list, so the cells behind it do not move; a caller
// must test such a cell before it takes entry 0.
Cells ReadRow(const char* row)
{
    // Built once and kept, as a regex is costly to compile and every row of every table needs it.
    // The optional minus belongs to the number, so "-0.35" is read whole.
    static const std::regex number(R"(-?[0-9]+(\.[0-9]+)?|true|false)");
    Cells cells;
    std::stringstream in(row);
    std::string cell;
    // Drops the empty text before the leading bar; without this each index would be one too high.
    // The closing bar adds no cell, because nothing follows it and the next read fails.
    std::getline(in, cell, '|');
    while (std::getline(in, cell, '|'))
    {
        std::vector<std::string> numbers;
        for (auto it = std::sregex_iterator(cell.begin(), cell.end(), number); it != std::sregex_iterator();
             ++it)
            numbers.push_back(it->str() == "true" ? "1" : it->str() == "false" ? "0" : it->str());
        cells.push_back(numbers);
    }
    return cells;
}
// Reads the printed figure straight to float, not through double, so it rounds as a float literal
// with the same digits does. That is what lets the tests compare with EXPECT_EQ and no tolerance.
float F(const std::string& text)
{
    return std::strtof(text.c_str(), nullptr);
}
// Stops at the first character that is not a digit, so a fraction would be cut off without a
// failure: use it for whole-number columns only.
int32_t I(const std::string& text)
{
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

using SpecFactory = std::function<CarSpec*()>;
// In table order, since Spec takes the entry at row - 1. Each entry is a call, not a finished
// object, so every use constructs a specification anew.
const SpecFactory kSpecs[] = {
    [] { return game::CarSpec01::New(); }, [] { return game::CarSpec02::New(); },
    [] { return game::CarSpec03::New(); }, [] { return game::CarSpec04::New(); },
    [] { return game::CarSpec05::New(); }, [] { return game::CarSpec06::New(); },
    [] { return game::CarSpec07::New(); }, [] { return game::CarSpec08::New(); },
    [] { return game::CarSpec09::New(); }, [] { return game::CarSpec10::New(); },
    [] { return game::CarSpec11::New(); }, [] { return game::CarSpec12::New(); },
    [] { return game::CarSpec13::New(); }, [] { return game::CarSpec14::New(); },
};

// Takes the row number as printed, 1 to 14, without a range check.
CarSpec* Spec(int row)
{
    return kSpecs[row - 1]();
}

// Needs a cell with three numbers, as the position columns of kFinishTable have.
ke::Vector3 V(const std::vector<std::string>& cell)
{
    return {F(cell[0]), F(cell[1]), F(cell[2])};
}

class CarSpecTest : public datatest::DataTest
{
};

// Pins the values a row starts from before its own figures are set. Row 1 of kUpgradeTable prints
// the same maximum levels, offset and tuning as these defaults, so that row alone could not show
// whether a default had changed.
TEST_F(CarSpecTest, TheBaseConstructorAloneGivesTheDefaults)
{
    CarSpec* spec = CarSpec::New();
    EXPECT_EQ(spec->frontWeightShare, 0.5f);
    EXPECT_EQ(spec->rearWeightShare, 0.5f);
    EXPECT_EQ(spec->centreOfMassOffset, -0.2f);
    EXPECT_EQ(spec->defaultTuning, 0.3f);
    EXPECT_EQ(spec->spareMaxLevel, 4);
    for (int32_t level : {spec->maxLevelKind0, spec->maxLevelKind2, spec->maxLevelKind8, spec->maxLevelKind3})
        EXPECT_EQ(level, 4);
    for (int32_t level : {spec->maxLevelKind1, spec->maxLevelKind4, spec->maxLevelKind5})
        EXPECT_EQ(level, 2);
    EXPECT_EQ(spec->maxLevelKind7, 3);
    // What the base constructor does not set stays zero, null or false; a specification made this
    // way has no gear list or suspension to read.
    EXPECT_EQ(spec->massKg, 0);
    EXPECT_EQ(spec->shiftTime, 0.0f);
    EXPECT_EQ(spec->modelName.Get(), nullptr);
    EXPECT_EQ(spec->gearRatios.Get(), nullptr);
    EXPECT_EQ(spec->suspension0.Get(), nullptr);
    EXPECT_EQ(spec->detailPaint.Get(), nullptr);
    EXPECT_FALSE(spec->keepDetailObjects);
    EXPECT_TRUE(SameVector(spec->sideCameraPosition, ke::Vector3{0, 0, 0}));
}

// Covers kBodyTable and kEngineTable. The failure text names the row through SCOPED_TRACE, and
// because these are EXPECT checks one wrong figure does not hide the others.
TEST_F(CarSpecTest, BodyAndEngineFiguresFollowTheTables)
{
    for (int row = 1; row <= 14; ++row)
    {
        SCOPED_TRACE("row " + std::to_string(row));
        CarSpec* s = Spec(row);
        const Cells body = ReadRow(kBodyTable[row - 1]);
        // Starts at cell 2: cell 1, the roster column, is not compared with anything, and in rows
        // 5 and 9 it holds no number at all.
        EXPECT_EQ(static_cast<int32_t>(s->brand), I(body[2][0]));
        EXPECT_EQ(s->year, I(body[3][0]));
        // Listed in the column order of kBodyTable, cells 4 to 10. For row 1, index 0 is the width
        // against 1725 and index 6 the mass against 1170; the index is printed when a check fails.
        const int32_t dimensions[] = {s->widthMm,      s->heightMm,    s->lengthMm, s->wheelbaseMm,
                                      s->frontTrackMm, s->rearTrackMm, s->massKg};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(dimensions[i], I(body[4 + static_cast<size_t>(i)][0])) << i;

        const Cells engine = ReadRow(kEngineTable[row - 1]);
        EXPECT_EQ(static_cast<int32_t>(s->aspiration), I(engine[1][0]));
        EXPECT_EQ(static_cast<int32_t>(s->driveLayout), I(engine[2][0]));
        EXPECT_EQ(s->frontDriveShare, F(engine[3][0]));
        EXPECT_EQ(s->rearDriveShare, F(engine[3][1]));
        EXPECT_EQ(s->frontWeightShare, F(engine[4][0]));
        EXPECT_EQ(s->rearWeightShare, F(engine[4][1]));
        EXPECT_EQ(s->redlineRpm, I(engine[5][0]));
        EXPECT_EQ(s->maxRpm, I(engine[6][0]));
        EXPECT_EQ(s->engineFigureA, I(engine[7][0]));
        EXPECT_EQ(s->engineFigureB, I(engine[7][1]));
        EXPECT_EQ(s->shiftTime, F(engine[8][0]));
        EXPECT_EQ(s->outputScale, F(engine[9][0]));
        EXPECT_EQ(s->outputBlend, F(engine[10][0]));
        EXPECT_EQ(s->finalDrive, F(engine[11][0]));
        EXPECT_EQ(s->powerCorrection, I(engine[12][0]));
        // The drive layout agrees with the drive shares.
        const int32_t layout = s->frontDriveShare == 1.0f ? 0 : s->rearDriveShare == 1.0f ? 1 : 2;
        // Checks the two columns against each other as well as against the table: row 14 with 1 /
        // 0 must be layout 0, row 2 with 0 / 1 layout 1, and row 6 with 0.5 / 0.5 layout 2. A
        // change to one column without the other fails here.
        EXPECT_EQ(static_cast<int32_t>(s->driveLayout), layout);
    }
}

// Covers kGearTable and kTyreTable, where a row may have a shorter gear list than the others.
TEST_F(CarSpecTest, GearsTyresAndSuspensionFollowTheTables)
{
    for (int row = 1; row <= 14; ++row)
    {
        SCOPED_TRACE("row " + std::to_string(row));
        CarSpec* s = Spec(row);
        const Cells gears = ReadRow(kGearTable[row - 1]);
        // Filled from the cells that hold a number, so "none" is left out and the expected length
        // comes from the table itself.
        std::vector<float> expected;
        for (size_t i = 1; i < gears.size(); ++i)
            if (!gears[i].empty())
                expected.push_back(F(gears[i][0]));
        // Stops the test on a wrong length, because the loop below indexes the expected list by
        // the real count and could run past its end.
        ASSERT_EQ(s->gearRatios->Count(), static_cast<int32_t>(expected.size()));
        // Guards the printed table rather than the specification: rows 7 to 9 have seven ratios,
        // the others eight. A cell misprinted without digits would otherwise just shorten the
        // expected list.
        EXPECT_EQ(expected.size(), row >= 7 && row <= 9 ? 7u : 8u);
        for (int32_t i = 0; i < s->gearRatios->Count(); ++i)
            EXPECT_EQ(s->gearRatios->At(i), expected[static_cast<size_t>(i)]) << i;
        // Row 4 shows the pattern: 2.8 at index 0, then 3.133 at both index 1 and index 2. A new
        // ratio for first gear has to be entered twice.
        EXPECT_EQ(s->gearRatios->At(1), s->gearRatios->At(2)); // neutral holds first gear

        const Cells tyres = ReadRow(kTyreTable[row - 1]);
        EXPECT_EQ(s->frontTyreType, I(tyres[1][0]));
        EXPECT_EQ(s->rearTyreType, I(tyres[1][1]));
        // Same order as the table cells, so setting i is compared with cell 2 + i: in row 1,
        // suspension1 must hold 0.49, 58000 and 350.
        const game::SuspensionSetting* settings[] = {s->suspension0.Get(), s->suspension1.Get(),
                                                     s->suspension2.Get()};
        for (size_t i = 0; i < 3; ++i)
        {
            // Has to be an ASSERT, since the next lines read through the pointer. A null setting
            // ends the whole test, so the rows after it are not checked in that run.
            ASSERT_NE(settings[i], nullptr);
            EXPECT_EQ(settings[i]->rideHeight, F(tyres[2 + i][0])) << i;
            EXPECT_EQ(settings[i]->spring, F(tyres[2 + i][1])) << i;
            EXPECT_EQ(settings[i]->damper, F(tyres[2 + i][2])) << i;
        }
    }
}

TEST_F(CarSpecTest, FinishesPositionsAndUpgradeFiguresFollowTheTables)
{
    for (int row = 1; row <= 14; ++row)
    {
        SCOPED_TRACE("row " + std::to_string(row));
        CarSpec* s = Spec(row);
        const Cells finish = ReadRow(kFinishTable[row - 1]);
        // The lists must hold exactly one finish each; the check also makes At(0) valid below.
        ASSERT_EQ(s->stockBodyFinishes->Count(), 1);
        ASSERT_EQ(s->stockRimFinishes->Count(), 1);
        // Compares key texts, not pointers, because a specification holds its own finish object
        // and the one created here is another. Row 3 must have the key of body finish 7 and of rim
        // finish 3.
        EXPECT_EQ(Utf8(s->stockBodyFinishes->At(0)->GetKey()),
                  Utf8(game::BodyFinishOption::CreateFinish(I(finish[1][0]))->GetKey()));
        EXPECT_EQ(Utf8(s->stockRimFinishes->At(0)->GetKey()),
                  Utf8(game::RimFinishOption::CreateFinish(I(finish[2][0]))->GetKey()));
        // "null" in the table leaves the cell empty, and then the paint must be absent; reading
        // entry 0 of that cell would be out of bounds.
        if (finish[3].empty())
        {
            EXPECT_EQ(s->detailPaint.Get(), nullptr);
        }
        else
        {
            ASSERT_NE(s->detailPaint.Get(), nullptr);
            // The paints are different objects, so their colour values are compared.
            EXPECT_TRUE(datatest::SameColour(s->detailPaint->GetColor(),
                                             game::PaintColor::CreateColor(I(finish[3][0]))->GetColor()));
        }
        EXPECT_EQ(s->frontWheelAngle, F(finish[4][0]));
        EXPECT_EQ(s->rearWheelAngle, F(finish[4][1]));
        EXPECT_TRUE(SameVector(s->cabinCameraPosition, V(finish[5])));
        EXPECT_TRUE(SameVector(s->attachmentPosition, V(finish[6])));
        // Not in the table, because all fourteen rows share this value. The base constructor
        // leaves the position at zero, so each row has to set it.
        EXPECT_TRUE(SameVector(s->sideCameraPosition, ke::Vector3{-1.3f, 0.01f, -1.85f}));
        EXPECT_TRUE(SameVector(s->spareOffset, ke::Vector3{0, 0, 0}));

        const Cells upgrade = ReadRow(kUpgradeTable[row - 1]);
        EXPECT_EQ(s->torqueFactorKind2, F(upgrade[1][0]));
        EXPECT_EQ(s->torqueFactorKind3, F(upgrade[1][1]));
        EXPECT_EQ(s->torqueFactorKind8, F(upgrade[1][2]));
        // Must stay in the column order of kUpgradeTable, which goes from kind 5 to kind 7. In row
        // 5, index 2 (kind 2) and index 4 (kind 4) are 0 and index 6 (kind 7) is 2, so a swapped
        // pair shows up there.
        const int32_t levels[] = {s->maxLevelKind0, s->maxLevelKind1, s->maxLevelKind2, s->maxLevelKind3,
                                  s->maxLevelKind4, s->maxLevelKind5, s->maxLevelKind7, s->maxLevelKind8};
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(levels[i], I(upgrade[2 + i][0])) << i;
        // ReadRow turns "true" into 1 and "false" into 0, so the flag is compared as a number; row
        // 4 is the one with 1.
        EXPECT_EQ(s->keepDetailObjects ? 1 : 0, I(upgrade[10][0]));
        EXPECT_EQ(s->centreOfMassOffset, F(upgrade[11][0]));
        EXPECT_EQ(s->defaultTuning, F(upgrade[12][0]));
        EXPECT_EQ(s->driveCode, I(upgrade[13][0]));
        EXPECT_EQ(s->extraCode, I(upgrade[14][0]));
        EXPECT_EQ(s->spareMaxLevel, 4);
        // The current levels start at 0 whatever the maximum is, and here kind 6 is included.
        for (int32_t level : {s->upgradeLevelKind0, s->upgradeLevelKind1, s->upgradeLevelKind2,
                              s->upgradeLevelKind8, s->upgradeLevelKind3, s->upgradeLevelKind4,
                              s->upgradeLevelKind5, s->upgradeLevelKind6, s->upgradeLevelKind7})
            EXPECT_EQ(level, 0);
    }
}

// Builds each row twice and compares addresses. If two specifications shared a gear list, a
// suspension setting or a finish, a change made through one would show in the other.
TEST_F(CarSpecTest, EachConstructionOwnsNewObjects)
{
    for (int row = 1; row <= 14; ++row)
    {
        SCOPED_TRACE("row " + std::to_string(row));
        CarSpec* a = Spec(row);
        CarSpec* b = Spec(row);
        ASSERT_NE(a, b);
        EXPECT_NE(a->gearRatios.Get(), b->gearRatios.Get());
        EXPECT_NE(a->suspension0.Get(), b->suspension0.Get());
        // Within a single specification the settings must be separate objects too, not one object
        // stored twice.
        EXPECT_NE(a->suspension1.Get(), a->suspension2.Get());
        EXPECT_NE(a->stockBodyFinishes->At(0).Get(), b->stockBodyFinishes->At(0).Get());
        EXPECT_NE(a->stockRimFinishes->At(0).Get(), b->stockRimFinishes->At(0).Get());
        // Not the class-wide list's entries either.
        for (int32_t i = 0; i < game::BodyFinishOption::GetAll()->Count(); ++i)
            EXPECT_NE(a->stockBodyFinishes->At(0).Get(), game::BodyFinishOption::GetAll()->At(i).Get());
        // Rows 1, 4, 5, 12 and 14 have a paint. In the others both pointers are null and so equal,
        // which the check below would report as sharing.
        if (a->detailPaint.Get() != nullptr)
        {
            EXPECT_NE(a->detailPaint.Get(), b->detailPaint.Get());
        }
    }
}

// Works on texts, not addresses: it tells which rows read alike. A set holds equal texts once, so
// its size is the number of different ones, and the single comparisons then tell which rows are
// the equal ones.
TEST_F(CarSpecTest, TextsAreSharedExactlyWhereRowsShareThem)
{
    // One entry more than there are rows, so that the index is the printed row number; entry 0
    // stays null and is not used.
    std::vector<CarSpec*> s(15, nullptr);
    for (int row = 1; row <= 14; ++row)
        s[static_cast<size_t>(row)] = Spec(row);
    // Takes the field as a pointer to member, so one helper serves every text field. Fields
    // expected to be null are tested through Get() instead of being passed here.
    auto text = [&s](int row, vantor::Ref<vantor::ManagedString> CarSpec::*field)
    { return Utf8(((*s[static_cast<size_t>(row)]).*field).Get()); };

    // Every row's own model name; rows 5, 8, 9 and 13 are named as body kits 5, 9, 8 and 10.
    std::set<std::string> models;
    for (int row = 1; row <= 14; ++row)
        models.insert(text(row, &CarSpec::modelName));
    // Fourteen rows and fourteen different texts, so no two model names are equal.
    EXPECT_EQ(models.size(), 14u);
    // The pairs are written out because kit numbers do not follow row numbers: row 8 goes with kit
    // 9 and row 9 with kit 8.
    struct KitName
    {
        int row;
        game::CarBodyKit* kit;
    };
    for (KitName k :
         {KitName{5, game::CarBodyKit::CreateKit5()}, KitName{8, game::CarBodyKit::CreateKit9()},
          KitName{9, game::CarBodyKit::CreateKit8()}, KitName{13, game::CarBodyKit::CreateKit10()}})
        EXPECT_EQ(text(k.row, &CarSpec::modelName), Utf8(k.kit->GetDisplayName())) << k.row;

    // Engine and torque texts: rows 2 and 3 share, every other row has its own.
    std::set<std::string> engines, torques;
    for (int row = 1; row <= 14; ++row)
    {
        engines.insert(text(row, &CarSpec::engineText));
        torques.insert(text(row, &CarSpec::torqueText));
    }
    // Fourteen rows with one equal pair leave 13 texts. Together with the comparison of rows 2 and
    // 3 below, this rules out any other pair.
    EXPECT_EQ(engines.size(), 13u);
    EXPECT_EQ(torques.size(), 13u);
    EXPECT_EQ(text(2, &CarSpec::engineText), text(3, &CarSpec::engineText));
    EXPECT_EQ(text(2, &CarSpec::torqueText), text(3, &CarSpec::torqueText));

    // Second names.
    EXPECT_EQ(s[5]->secondName.Get(), nullptr);
    // Row 9 is settled by this line, which is why only row 8 goes into the set below; rows 5, 10,
    // 11 and 14 have their own checks here and are left out as well.
    EXPECT_EQ(text(8, &CarSpec::secondName), text(9, &CarSpec::secondName));
    EXPECT_EQ(text(10, &CarSpec::secondName), text(10, &CarSpec::modelName));
    EXPECT_EQ(text(11, &CarSpec::secondName), Utf8(game::CarBodyKit::CreateKit12()->GetDisplayName()));
    EXPECT_EQ(text(14, &CarSpec::secondName), text(14, &CarSpec::extrasName));
    std::set<std::string> seconds;
    for (int row : {1, 2, 3, 4, 6, 7, 8, 12, 13})
        seconds.insert(text(row, &CarSpec::secondName));
    // Nine rows went in, so nine texts means that none of them repeats.
    EXPECT_EQ(seconds.size(), 9u);

    // Tyre sizes: one text for both axles but in rows 2, 3, 5, 10 and 12; row 3's front is row 1's; rows 6
    // and 9 alike.
    for (int row = 1; row <= 14; ++row)
    {
        const bool split = row == 2 || row == 3 || row == 5 || row == 10 || row == 12;
        // Checks both directions: the five split rows must have different texts on the two axles,
        // and the other nine must have the same text on both.
        EXPECT_EQ(text(row, &CarSpec::frontTyreSize) != text(row, &CarSpec::rearTyreSize), split) << row;
    }
    EXPECT_EQ(text(3, &CarSpec::frontTyreSize), text(1, &CarSpec::frontTyreSize));
    EXPECT_EQ(text(6, &CarSpec::frontTyreSize), text(9, &CarSpec::frontTyreSize));

    // Extras: none in rows 1, 4, 6, 7, 8, 9, 11; rows 2/3 and 10/13 share; 5, 12, 14 their own.
    for (int row : {1, 4, 6, 7, 8, 9, 11})
        EXPECT_EQ(s[static_cast<size_t>(row)]->extrasName.Get(), nullptr) << row;
    // Rows 2 and 10 then stand for their pairs in the set below; with the seven null rows and rows
    // 5, 12 and 14, every row is accounted for.
    EXPECT_EQ(text(2, &CarSpec::extrasName), text(3, &CarSpec::extrasName));
    EXPECT_EQ(text(10, &CarSpec::extrasName), text(13, &CarSpec::extrasName));
    std::set<std::string> extras;
    for (int row : {2, 5, 10, 12, 14})
        extras.insert(text(row, &CarSpec::extrasName));
    EXPECT_EQ(extras.size(), 5u);
}

// Checks that the display texts have the form their readers need. The figures themselves are
// tested only against lower bounds, so a changed text passes as long as it still parses and stays
// above them.
TEST_F(CarSpecTest, TyreTextsParseAndTorqueTextsSplitIntoTwoNumbers)
{
    for (int row = 1; row <= 14; ++row)
    {
        SCOPED_TRACE("row " + std::to_string(row));
        CarSpec* s = Spec(row);
        for (vantor::ManagedString* tyre : {s->frontTyreSize.Get(), s->rearTyreSize.Get()})
        {
            game::TyreSize* size = nullptr;
            try
            {
                size = game::TyreSize::Parse(tyre);
            }
            catch (const vantor::ManagedException&)
            {
                // Records the failure and goes on to the next tyre; without the continue the null
                // size would be read below.
                ADD_FAILURE() << Utf8(tyre) << " does not parse";
                continue;
            }
            EXPECT_GT(size->width, 100.0f) << Utf8(tyre);
            EXPECT_GT(size->rim, 10.0f) << Utf8(tyre);
            EXPECT_GT(size->sidewall, 50.0f) << Utf8(tyre);
        }

        std::string torque = Utf8(s->torqueText.Get());
        const std::string unit = game::texts::kPowerUnitText;
        // Removes every occurrence of the unit, searching from the start each time as the text has
        // moved up. What is left should be two numbers with one @ between them.
        for (size_t at = torque.find(unit); at != std::string::npos; at = torque.find(unit))
            torque.erase(at, unit.size());
        const size_t at = torque.find('@');
        ASSERT_NE(at, std::string::npos) << torque;
        // A second @ would end up in the second number, so it is ruled out before the split.
        EXPECT_EQ(torque.find('@', at + 1), std::string::npos) << torque;
        // strtod sets this to the first character it did not use. It points into the string that
        // was read, so both halves are kept in named strings until the checks are done.
        char* end = nullptr;
        const std::string first = torque.substr(0, at), second = torque.substr(at + 1);
        EXPECT_GT(std::strtod(first.c_str(), &end), 0.0) << torque;
        // Reaching the terminator proves that the whole half is a number: for "300x" strtod would
        // still return 300, but the end would be at the x.
        EXPECT_EQ(*end, '\0') << torque;
        EXPECT_GT(std::strtod(second.c_str(), &end), 1000.0) << torque;
        EXPECT_EQ(*end, '\0') << torque;

        // The specification panel cuts the engine text at its first capital B, after something to show.
        const std::string engine = Utf8(s->engineText.Get());
        // At least six characters must come before the B. A missing B gives npos, the largest
        // value, which passes this comparison, so the next line has to test for it separately.
        EXPECT_GT(engine.find('B'), 5u) << engine;
        EXPECT_NE(engine.find('B'), std::string::npos) << engine;
    }
}

TEST_F(CarSpecTest, EnumerationValuesHaveTheirNames)
{
    EXPECT_EQ(Utf8(game::AspirationText(game::Aspiration::Turbocharged)), "Turbocharged");
    EXPECT_EQ(Utf8(game::DriveLayoutText(game::DriveLayout::AWD)), "AWD");
    EXPECT_EQ(Utf8(game::CarBrandText(game::CarBrand::Unbranded)), "Unbranded");
    // A value without a name comes out as its decimal number, not as an empty text or an error.
    EXPECT_EQ(Utf8(game::CarBrandText(static_cast<game::CarBrand>(7))), "7");
    std::set<std::string> brands;
    for (int row = 1; row <= 14; ++row)
        brands.insert(Utf8(game::CarBrandText(Spec(row)->brand)));
    // kBodyTable uses the brand values 0 to 3, so four different texts show that each of them has
    // a text of its own.
    EXPECT_EQ(brands.size(), 4u);
}
} // namespace
} // namespace carspectest
