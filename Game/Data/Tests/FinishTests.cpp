// Body finishes, rim finishes and paint colours against the tables, their shared texts and their lists.

#include <set>
#include <string>

#include "Game/Data/Finishes.h"
#include "Game/Data/Tests/DataTestSupport.h"
#include "Game/GameTexts.h"

namespace finishtest
{
namespace
{
namespace ke = kavraengine;
using datatest::SameColour;
using datatest::Utf8;
using game::BodyFinishOption;
using game::FinishOption;
using game::PaintColor;
using game::RimFinishOption;

// One row of the tables below, in the order in which ExpectFinish reads it. Row i describes
// CreateFinish(i + 1), so a row put in or moved shifts the meaning of the rows after it.
struct ExpectedFinish
{
    int32_t price;
    int32_t hidden;
    int32_t shading;
    int32_t marker;
};
// clang-format off
const ExpectedFinish kBody[] = {
    {1500, 0, 0, 0}, {1500, 0, 0, 0}, {2000, 0, 0, 0}, {6000, 1, 0, 0}, {3000, 0, 0, 0}, {4000, 0, 0, 0},
    {4000, 0, 0, 0}, {6000, 1, 0, 0}, {0, 0, 0, 0},    {4000, 1, 0, 0}, {6000, 1, 0, 0}, {0, 1, 0, 0},
    {6000, 1, 0, 0}, {0, 1, 0, 0},    {6000, 1, 0, 0}, {4000, 0, 0, 0}, {4000, 0, 0, 0}, {4000, 0, 0, 0},
    {4000, 0, 0, 0}, {6000, 1, 1, 1}, {6000, 1, 1, 1}, {6000, 1, 1, 1}, {6000, 1, 1, 1}, {8000, 1, 1, 1},
    {12000, 1, 1, 1},
};
// The preview rim has no row here, since it has no position; its four values stand in the first
// test.
const ExpectedFinish kRim[] = {
    {1000, 0, 1, 0}, {1000, 0, 1, 0}, {2000, 0, 1, 0}, {3000, 0, 1, 1},
    {5000, 1, 1, 0}, {5000, 1, 1, 0}, {5000, 0, 0, 0}, {10000, 1, 1, 1},
};
// clang-format on
const ke::Color kPaintColours[] = {
    {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}, {0.7f, 0, 0, 1}, {1, 0.76f, 0, 1}, {0.86f, 0.55f, 0.16f, 1}};

// Takes the base type, so body and rim finishes go through the same four checks. The finish must
// not be null, because it is used at once.
void ExpectFinish(const FinishOption* finish, const ExpectedFinish& e)
{
    EXPECT_EQ(finish->GetPrice(), e.price);
    EXPECT_EQ(finish->GetHiddenUnlessOwned(), e.hidden);
    EXPECT_EQ(finish->GetShadingFlag(), e.shading);
    EXPECT_EQ(finish->GetMarker(), e.marker);
}

// Positions count from 1. One outside 1 to kCount gives a null finish, which would be dereferenced
// here.
std::string BodyKey(int position)
{
    return Utf8(BodyFinishOption::CreateFinish(position)->GetKey());
}
std::string BodyName(int position)
{
    return Utf8(BodyFinishOption::CreateFinish(position)->GetDisplayName());
}

// The empty class gives the suite its name, and the inherited SetUp has the runtime running before
// a test body creates managed objects.
class FinishTest : public datatest::DataTest
{
};

// Walks the factories by position. The SCOPED_TRACE lines add the position to a failure, which
// ExpectFinish alone could not tell.
TEST_F(FinishTest, FinishesFollowTheTables)
{
    // The loop bound comes from the class and not from the table, so a finish added there needs a
    // row here too, or kBody[i] reads past its end.
    for (int i = 0; i < BodyFinishOption::kCount; ++i)
    {
        SCOPED_TRACE("body " + std::to_string(i + 1));
        ExpectFinish(BodyFinishOption::CreateFinish(i + 1), kBody[i]);
    }
    for (int i = 0; i < RimFinishOption::kCount; ++i)
    {
        SCOPED_TRACE("rim " + std::to_string(i + 1));
        ExpectFinish(RimFinishOption::CreateFinish(i + 1), kRim[i]);
    }
    ExpectFinish(RimFinishOption::CreatePreviewFinish(), {0, 0, 1, 0});
    for (int i = 0; i < PaintColor::kCount; ++i)
    {
        PaintColor* paint = PaintColor::CreateColor(i + 1);
        EXPECT_TRUE(SameColour(paint->GetColor(), kPaintColours[i])) << i + 1;
        EXPECT_EQ(paint->GetPrice(), 100);
    }
    // The named factories are the positions.
    EXPECT_EQ(Utf8(BodyFinishOption::CreateFinish9()->GetKey()), BodyKey(9));
    EXPECT_EQ(Utf8(RimFinishOption::CreateFinish2()->GetKey()),
              Utf8(RimFinishOption::CreateFinish(2)->GetKey()));
    EXPECT_EQ(Utf8(PaintColor::CreateColor5()->GetKey()), Utf8(PaintColor::CreateColor(5)->GetKey()));
    // The lowest valid position is 1 and the highest 25, so 0 and 26 are the nearest misses on
    // either side.
    for (int outside : {0, -1, 26})
        EXPECT_EQ(BodyFinishOption::CreateFinish(outside), nullptr) << outside;
}

// First pins which rim finishes and paints repeat a body finish's texts, then collects what is
// left and expects no text to turn up in two entries.
TEST_F(FinishTest, SharedTextsAreTheBodyFinishesAndTheRestIsDistinct)
{
    struct Share
    {
        FinishOption* finish;
        int body;
    };
    // Each pair names a rim finish and the body position whose key and name it repeats: rim 2 must
    // read like body 16.
    for (Share s : {Share{RimFinishOption::CreateFinish2(), 16}, Share{RimFinishOption::CreateFinish3(), 17},
                    Share{RimFinishOption::CreateFinish6(), 15}, Share{RimFinishOption::CreateFinish7(), 19}})
    {
        EXPECT_EQ(Utf8(s.finish->GetKey()), BodyKey(s.body));
        EXPECT_EQ(Utf8(s.finish->GetDisplayName()), BodyName(s.body));
    }
    EXPECT_EQ(Utf8(RimFinishOption::CreateFinish4()->GetKey()), game::texts::kBronzeKey);
    EXPECT_EQ(Utf8(RimFinishOption::CreateFinish8()->GetKey()), game::texts::kGoldKey);
    struct PaintShare
    {
        int paint;
        int body;
    };
    // Paints 4 and 5 both repeat body 2, so a paint's key does not identify it within its list.
    // The distinctness test below therefore covers body and rim finishes only.
    for (PaintShare s : {PaintShare{2, 19}, PaintShare{3, 9}, PaintShare{4, 2}, PaintShare{5, 2}})
    {
        EXPECT_EQ(Utf8(PaintColor::CreateColor(s.paint)->GetKey()), BodyKey(s.body));
        EXPECT_EQ(Utf8(PaintColor::CreateColor(s.paint)->GetName()), BodyName(s.body));
    }

    // Every text that is not shared belongs to one entry of the three catalogues.
    std::multiset<std::string> texts;
    // The inner set merges a name and key that are equal within one entry, so such an entry adds
    // its text once. The multiset outside keeps repeats between entries, and those are what the
    // final count finds.
    auto add = [&texts](vantor::ManagedString* name, vantor::ManagedString* key)
    {
        for (const std::string& text : std::set<std::string>{Utf8(name), Utf8(key)})
            texts.insert(text);
    };
    for (int i = 1; i <= BodyFinishOption::kCount; ++i)
        add(BodyFinishOption::CreateFinish(i)->GetDisplayName(), BodyFinishOption::CreateFinish(i)->GetKey());
    // Rims 2, 3, 6 and 7 are left out because they repeat body texts, as checked above; adding
    // them would raise those counts to 2.
    for (RimFinishOption* rim : {RimFinishOption::CreateFinish1(), RimFinishOption::CreateFinish4(),
                                 RimFinishOption::CreateFinish5(), RimFinishOption::CreateFinish8(),
                                 RimFinishOption::CreatePreviewFinish()})
        add(rim->GetDisplayName(), rim->GetKey());
    // Paints 2 to 5 repeat body texts as well, so the default paint is the one paint added.
    add(PaintColor::CreateDefault()->GetName(), PaintColor::CreateDefault()->GetKey());
    for (const std::string& text : texts)
        EXPECT_EQ(texts.count(text), 1u) << text;
}

TEST_F(FinishTest, KeysAndNamesAreDistinctWithinEachList)
{
    // A braced list needs one element type, so both lists pass through vantor::Object* and are
    // then read as lists of the base type. The elements are only read; storing through this view
    // could put a rim into the body list.
    for (auto* list : {static_cast<vantor::Object*>(BodyFinishOption::GetAll()),
                       static_cast<vantor::Object*>(RimFinishOption::GetAll())})
    {
        auto* finishes = static_cast<vantor::List<vantor::Ref<FinishOption>>*>(list);
        std::set<std::string> keys, names;
        for (int32_t i = 0; i < finishes->Count(); ++i)
        {
            keys.insert(Utf8(finishes->At(i)->GetKey()));
            names.insert(Utf8(finishes->At(i)->GetDisplayName()));
        }
        // A set drops repeats, so its size equals the count only when no two entries share a text.
        EXPECT_EQ(keys.size(), static_cast<size_t>(finishes->Count()));
        EXPECT_EQ(names.size(), static_cast<size_t>(finishes->Count()));
    }
}

// Index i of a list must hold position i + 1. The ASSERT on each count ends the test before a loop
// could index kPaintColours or a factory beyond its range.
TEST_F(FinishTest, ClassWideListsHoldTheTablesInOrderAndLeaveThePreviewRimOut)
{
    BodyFinishOption::List* bodies = BodyFinishOption::GetAll();
    ASSERT_EQ(bodies->Count(), 25);
    for (int32_t i = 0; i < bodies->Count(); ++i)
        EXPECT_EQ(Utf8(bodies->At(i)->GetKey()), BodyKey(i + 1));
    RimFinishOption::List* rims = RimFinishOption::GetAll();
    ASSERT_EQ(rims->Count(), 8);
    const std::string preview = Utf8(RimFinishOption::CreatePreviewFinish()->GetKey());
    for (int32_t i = 0; i < rims->Count(); ++i)
    {
        EXPECT_EQ(Utf8(rims->At(i)->GetKey()), Utf8(RimFinishOption::CreateFinish(i + 1)->GetKey()));
        EXPECT_NE(Utf8(rims->At(i)->GetKey()), preview);
    }
    PaintColor::List* paints = PaintColor::GetAll();
    ASSERT_EQ(paints->Count(), 5);
    for (int32_t i = 0; i < paints->Count(); ++i)
        EXPECT_TRUE(SameColour(paints->At(i)->GetColor(), kPaintColours[i]));
    // A second call must hand out the same objects, so callers share these entries and a change to
    // one is seen by all of them.
    EXPECT_EQ(BodyFinishOption::GetAll(), bodies);
    EXPECT_EQ(RimFinishOption::GetAll()->At(0).Get(), rims->At(0).Get());
    EXPECT_EQ(PaintColor::GetAll(), paints);
}

TEST_F(FinishTest, TheDefaultPaintIsANewNeutralGreyEveryTime)
{
    PaintColor* a = PaintColor::CreateDefault();
    PaintColor* b = PaintColor::CreateDefault();
    ASSERT_NE(a, b);
    EXPECT_TRUE(SameColour(a->GetColor(), ke::Color{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_TRUE(SameColour(b->GetColor(), ke::Color{0.5f, 0.5f, 0.5f, 1.0f}));
    // The default paint is not the list's first entry, though both have the same grey; recolouring
    // a default leaves the shared list alone.
    EXPECT_NE(PaintColor::GetAll()->At(0).Get(), a);
}
} // namespace
} // namespace finishtest
