/*
 * Turns constant rows of texts, prices, flags and colours into managed finish and paint objects.
 * Positions are 1-based throughout: the numbered factories pass their number to CreateFinish or
 * CreateColor, which checks the range and has BuildFinish or BuildPaint fill a new object from the
 * row. Each class initialiser runs BuildAll over the same factory to fill the class-wide list, and
 * GetAll makes sure that initialiser has run before it reads the list. The row order is therefore
 * both the list order and the meaning of each factory number.
 */
#include "Game/Data/Finishes.h"

#include <iterator>

#include "Game/Data/ContentText.h"
#include "Game/GameTexts.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
// The three lists start null and are filled by the class initialisers further down, so read them
// through GetAll unless the class is known to be initialised.
vantor::Ref<BodyFinishOption::List> BodyFinishOption::all;
vantor::Ref<RimFinishOption::List> RimFinishOption::all;
vantor::Ref<PaintColor::List> PaintColor::all;

namespace
{
// The text pair of one entry, kept apart from the prices so that a body finish, a rim finish and a
// paint can share the same name and key.
struct FinishTexts
{
    const char* displayName;
    const char* key;
};

// Texts that rim finishes and paint colours take over from body finishes.
constexpr FinishTexts kClassicRed = {"Classic Red", "ClassicRed"};             // body 9, paint 3
constexpr FinishTexts kSunburstYellow = {"Sunburst Yellow", "SunburstYellow"}; // body 2, paints 4 and 5
constexpr FinishTexts kTitanium = {"Titanium", "Titanium"};                    // body 15, rim 6
constexpr FinishTexts kSatinSilver = {"Satin Silver", "SatinSilver"};          // body 16, rim 2
constexpr FinishTexts kGraphite = {"Graphite", "Graphite"};                    // body 17, rim 3
constexpr FinishTexts kJetBlack = {"Jet Black", "JetBlack"};                   // body 19, rim 7, paint 2

// One finish as constant data. The numbers in a row stand in the order price, hiddenUnlessOwned,
// shadingFlag, marker, which is not the order of the fields in FinishOption. Body 20, {6000, 1, 1,
// 1}, costs 6000, is hidden unless owned, uses the current environment texture and has its marker
// set; body 9 has price 0 and all three flags 0.
struct FinishRow
{
    FinishTexts texts;
    int32_t price;
    int32_t hiddenUnlessOwned;
    int32_t shadingFlag;
    int32_t marker;
};

// clang-format off
constexpr FinishRow kBodyFinishes[] = {
    {{"Arctic White", "ArcticWhite"}, 1500, 0, 0, 0},
    {kSunburstYellow, 1500, 0, 0, 0},
    {{"Racing Green", "RacingGreen"}, 2000, 0, 0, 0},
    {{"Pearl Frost", "PearlFrost"}, 6000, 1, 0, 0},
    {{"Ocean Blue", "OceanBlue"}, 3000, 0, 0, 0},
    {{"Silver Mist", "SilverMist"}, 4000, 0, 0, 0},
    {{"Gunmetal", "Gunmetal"}, 4000, 0, 0, 0},
    {{"Midnight Purple", "MidnightPurple"}, 6000, 1, 0, 0},
    {kClassicRed, 0, 0, 0, 0},
    {{"Lime Flash", "LimeFlash"}, 4000, 1, 0, 0},
    {{"Sapphire Pearl", "SapphirePearl"}, 6000, 1, 0, 0},
    {{"Primer Grey", "PrimerGrey"}, 0, 1, 0, 0},
    {{"Sunset Orange", "SunsetOrange"}, 6000, 1, 0, 0},
    {{"Matte Black", "MatteBlack"}, 0, 1, 0, 0},
    {kTitanium, 6000, 1, 0, 0},
    {kSatinSilver, 4000, 0, 0, 0},
    {kGraphite, 4000, 0, 0, 0},
    {{"Copper", "Copper"}, 4000, 0, 0, 0},
    {kJetBlack, 4000, 0, 0, 0},
    {{"Chrome", "Chrome"}, 6000, 1, 1, 1},
    {{"Candy Red", "CandyRed"}, 6000, 1, 1, 1},
    {{"Candy Blue", "CandyBlue"}, 6000, 1, 1, 1},
    {{"Iridescent", "Iridescent"}, 6000, 1, 1, 1},
    {{"Liquid Gold", "LiquidGold"}, 8000, 1, 1, 1},
    {{"Black Chrome", "BlackChrome"}, 12000, 1, 1, 1},
};

// Same column order as the body rows. Jet Black, rim 7, is the one rim with shadingFlag 0, so it
// takes the default environment texture. The bronze and gold keys come from the shared text
// constants, so a change there changes these finishes' keys too.
constexpr FinishRow kRimFinishes[] = {
    {{"Polished Alloy", "PolishedAlloy"}, 1000, 0, 1, 0},
    {kSatinSilver, 1000, 0, 1, 0},
    {kGraphite, 2000, 0, 1, 0},
    {{"Bronze Alloy", texts::kBronzeKey}, 3000, 0, 1, 1},
    {{"White Spoke", "WhiteSpoke"}, 5000, 1, 1, 0},
    {kTitanium, 5000, 1, 1, 0},
    {kJetBlack, 5000, 0, 0, 0},
    {{"Gold Alloy", texts::kGoldKey}, 10000, 1, 1, 1},
};
// Kept outside kRimFinishes so that it has no position: it neither counts towards kCount nor
// appears in RimFinishOption::all.
constexpr FinishRow kPreviewRimFinish = {{"Showroom Alloy", "ShowroomAlloy"}, 0, 0, 1, 0};

// One paint as constant data; it has no price column because BuildPaint gives all paints the same
// price.
struct PaintRow
{
    FinishTexts texts;
    kavraengine::Color colour;
};

// Paints 4 and 5 share name and key and differ only in colour, so a search by key cannot tell them
// apart; use the position or the colour.
constexpr PaintRow kPaints[] = {
    {{"Neutral Grey", "NeutralGrey"}, {0.5f, 0.5f, 0.5f, 1.0f}},
    {kJetBlack, {0.0f, 0.0f, 0.0f, 1.0f}},
    {kClassicRed, {0.7f, 0.0f, 0.0f, 1.0f}},
    {kSunburstYellow, {1.0f, 0.76f, 0.0f, 1.0f}},
    {kSunburstYellow, {0.86f, 0.55f, 0.16f, 1.0f}},
};
// clang-format on
static_assert(std::size(kBodyFinishes) == BodyFinishOption::kCount);
// The factories check a position against kCount and then index the row array, so a count larger
// than the table would read past its end and a smaller one would leave rows out of reach. These
// checks stop the build instead.
static_assert(std::size(kRimFinishes) == RimFinishOption::kCount);
static_assert(std::size(kPaints) == PaintColor::kCount);

// Shared by both finish kinds: T supplies New, and the setters come from the FinishOption base.
// All six fields are written, so nothing depends on what the empty constructor leaves behind.
template <class T> T* BuildFinish(const FinishRow& row)
{
    vantor::Ref<T> finish = T::New();
    finish->SetDisplayName(ContentText(row.texts.displayName));
    finish->SetKey(ContentText(row.texts.key));
    finish->SetMarker(row.marker);
    finish->SetShadingFlag(row.shadingFlag);
    finish->SetPrice(row.price);
    finish->SetHiddenUnlessOwned(row.hiddenUnlessOwned);
    return finish.Get();
}

// The paint counterpart of BuildFinish. PaintColor does not derive from FinishOption and has no
// marker, shading or hidden flag, so it needs its own builder.
PaintColor* BuildPaint(const PaintRow& row)
{
    vantor::Ref<PaintColor> paint = PaintColor::New();
    paint->SetName(ContentText(row.texts.displayName));
    paint->SetKey(ContentText(row.texts.key));
    paint->SetColor(kavraengine::Color::Make(row.colour.r, row.colour.g, row.colour.b, row.colour.a));
    // A flat price for all five paints; one that varies would need a column in PaintRow.
    paint->SetPrice(100);
    return paint.Get();
}

// A list of one object per position, in position order.
template <class T, class Make> vantor::List<vantor::Ref<T>>* BuildAll(int32_t count, Make make)
{
    vantor::Ref<vantor::List<vantor::Ref<T>>> list = vantor::List<vantor::Ref<T>>::New();
    for (int32_t position = 1; position <= count; ++position)
        list->Add(make(position));
    // Position p ends up at index p - 1, so body finish 9 is at index 8. No null entry gets in,
    // because the callers pass the class's own kCount and the factory accepts 1 to kCount.
    return list.Get();
}
} // namespace

BodyFinishOption* BodyFinishOption::New()
{
    return vantor::New<BodyFinishOption>();
}

// Maps the 1-based position to row position - 1: 1 gives row 0, 25 gives row 24, and 0 or 26 gives
// null. The object is new on each call and is not the one held in the list, so compare finishes by
// key, not by pointer.
BodyFinishOption* BodyFinishOption::CreateFinish(int32_t position)
{
    return position >= 1 && position <= kCount ? BuildFinish<BodyFinishOption>(kBodyFinishes[position - 1])
                                               : nullptr;
}

BodyFinishOption::List* BodyFinishOption::GetAll()
{
    // Must come before the read of the list: the class initialiser is what fills it, and without
    // this call an early caller could get null.
    vantor::EnsureClassInitialized(vantor::ClassOf<BodyFinishOption>());
    return all.Get();
}

RimFinishOption* RimFinishOption::New()
{
    return vantor::New<RimFinishOption>();
}

// Works as the body version does, over the eight rim rows; 0 or 9 gives null.
RimFinishOption* RimFinishOption::CreateFinish(int32_t position)
{
    return position >= 1 && position <= kCount ? BuildFinish<RimFinishOption>(kRimFinishes[position - 1])
                                               : nullptr;
}

// Goes to BuildFinish directly because the preview row has no position that CreateFinish could
// accept.
RimFinishOption* RimFinishOption::CreatePreviewFinish()
{
    return BuildFinish<RimFinishOption>(kPreviewRimFinish);
}

RimFinishOption::List* RimFinishOption::GetAll()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<RimFinishOption>());
    return all.Get();
}

PaintColor* PaintColor::New()
{
    return vantor::New<PaintColor>();
}

// Same range rule as the finishes; it also serves as the factory that fills PaintColor::all.
PaintColor* PaintColor::CreateColor(int32_t position)
{
    return position >= 1 && position <= kCount ? BuildPaint(kPaints[position - 1]) : nullptr;
}

PaintColor* PaintColor::CreateDefault()
{
    return CreateColor(1);
}

PaintColor::List* PaintColor::GetAll()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<PaintColor>());
    return all.Get();
}

// Defines one numbered factory. The ## joins name and number, so (BodyFinishOption, CreateFinish,
// 7) becomes BodyFinishOption::CreateFinish7, which returns CreateFinish(7). A new row needs a
// line here, a declaration in the header and a higher kCount.
#define KAVRA_FINISH_FACTORY(T, NAME, N)                                                                     \
    T* T::NAME##N()                                                                                          \
    {                                                                                                        \
        return CreateFinish(N);                                                                              \
    }
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 1)
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 2)
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 3)
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 4)
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 5)
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 6)
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 7)
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 8)
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 9)
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 10)
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 11)
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 12)
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 13)
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 14)
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 15)
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 16)
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 17)
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 18)
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 19)
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 20)
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 21)
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 22)
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 23)
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 24)
KAVRA_FINISH_FACTORY(BodyFinishOption, CreateFinish, 25)
KAVRA_FINISH_FACTORY(RimFinishOption, CreateFinish, 1)
KAVRA_FINISH_FACTORY(RimFinishOption, CreateFinish, 2)
KAVRA_FINISH_FACTORY(RimFinishOption, CreateFinish, 3)
KAVRA_FINISH_FACTORY(RimFinishOption, CreateFinish, 4)
KAVRA_FINISH_FACTORY(RimFinishOption, CreateFinish, 5)
KAVRA_FINISH_FACTORY(RimFinishOption, CreateFinish, 6)
KAVRA_FINISH_FACTORY(RimFinishOption, CreateFinish, 7)
KAVRA_FINISH_FACTORY(RimFinishOption, CreateFinish, 8)
#undef KAVRA_FINISH_FACTORY

PaintColor* PaintColor::CreateColor2()
{
    return CreateColor(2);
}
PaintColor* PaintColor::CreateColor3()
{
    return CreateColor(3);
}
PaintColor* PaintColor::CreateColor4()
{
    return CreateColor(4);
}
PaintColor* PaintColor::CreateColor5()
{
    return CreateColor(5);
}

namespace
{
// Shared by all four classes, which is why it takes a plain vantor::Object. It has nothing to do
// because the builders set the fields after New.
void Finish_ctor(vantor::Object*, const vantor::Method*) {}

// The class initialisers assign the static list directly instead of calling GetAll, which would
// ask for the very initialisation that is running.
void BodyFinishOption_cctor(void*, const vantor::Method*)
{
    BodyFinishOption::all =
        BuildAll<BodyFinishOption>(BodyFinishOption::kCount, &BodyFinishOption::CreateFinish);
}
void RimFinishOption_cctor(void*, const vantor::Method*)
{
    RimFinishOption::all = BuildAll<RimFinishOption>(RimFinishOption::kCount, &RimFinishOption::CreateFinish);
}
void PaintColor_cctor(void*, const vantor::Method*)
{
    PaintColor::all = BuildAll<PaintColor>(PaintColor::kCount, &PaintColor::CreateColor);
}
} // namespace

// Registration of the four classes with the runtime. FinishOption is abstract and has no list, so
// it gets no .cctor; the other three each register one, and that is the function
// EnsureClassInitialized relies on to fill their lists.
VANTOR_CLASS_BEGIN(FinishOption, "", "FinishOption", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeAbstract)
VANTOR_FIELD(displayName, vantor::kFieldPrivate)
VANTOR_FIELD(key, vantor::kFieldPrivate)
VANTOR_FIELD(marker, vantor::kFieldPrivate)
VANTOR_FIELD(shadingFlag, vantor::kFieldPrivate)
VANTOR_FIELD(price, vantor::kFieldPrivate)
VANTOR_FIELD(hiddenUnlessOwned, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &Finish_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(BodyFinishOption, "", "BodyFinishOption", FinishOption, vantor::kTypePublic)
VANTOR_STATIC_FIELD(all, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Finish_ctor)
VANTOR_STATIC_METHOD(".cctor", &BodyFinishOption_cctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RimFinishOption, "", "RimFinishOption", FinishOption, vantor::kTypePublic)
VANTOR_STATIC_FIELD(all, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Finish_ctor)
VANTOR_STATIC_METHOD(".cctor", &RimFinishOption_cctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(PaintColor, "", "PaintColor", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(name, vantor::kFieldPrivate)
VANTOR_FIELD(key, vantor::kFieldPrivate)
VANTOR_FIELD(colour, vantor::kFieldPrivate)
VANTOR_FIELD(price, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(all, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Finish_ctor)
VANTOR_STATIC_METHOD(".cctor", &PaintColor_cctor)
VANTOR_CLASS_END()
} // namespace game
