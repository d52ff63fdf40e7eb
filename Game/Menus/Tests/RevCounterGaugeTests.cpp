// The rev counter against hand-computed values: arc fills, the number sprites on their circle (and the
// single number of a dial below 1000), the needle's first smoothing step, the auxiliary needle, the digit
// places, the gear, the units and the guards for a maximum of 0 and an empty speed text.

#include <cmath>
#include <string>

#include "Game/GameTexts.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Widgets/DialGauges.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace revcountertest
{
namespace
{
namespace ke = kavraengine;
using game::RevCounterGauge;
using servicestest::S;
using servicestest::Utf8;

// Wires a gauge to a full set of parts, each on a child object of its own, so that the tests can
// read back what the gauge writes to sprites, needles and groups. Setup is left to the tests,
// which may change the maximum and the red line first.
class RevCounterGaugeTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        ::GameObject& holder = MakeObject("Rev counter");
        gauge = AddBehaviour<RevCounterGauge>(holder);
        gauge->dialArc = Sprite(holder, "Dial");
        gauge->redZoneArc = Sprite(holder, "Red zone");
        gauge->gearSprite = Sprite(holder, "Gear");
        gauge->digit1 = Sprite(holder, "Digit 1");
        gauge->digit2 = Sprite(holder, "Digit 2");
        gauge->digit3 = Sprite(holder, "Digit 3");
        gauge->unitsSprite = Sprite(holder, "Units");
        ticks = &Child(holder, "Ticks");
        gauge->tickParent = Managed<ke::GameObject>(*ticks);
        gauge->tickAtlas = AddBehaviour<uikit::UIAtlas>(Child(holder, "Atlas"));
        needle = &Child(holder, "Needle");
        gauge->needle = Managed<ke::Transform>(needle->GetTransform());
        aux = &Child(holder, "Aux");
        auxNeedle = &Child(*aux, "Aux needle");
        gauge->auxGroup = Managed<ke::GameObject>(*aux);
        gauge->auxNeedle = Managed<ke::Transform>(auxNeedle->GetTransform());
        // Runs the gauge's start-up, which publishes the instance. It comes last so that every
        // part is already in place by then.
        RunFrame();
    }
    void TearDown() override
    {
        // The static would otherwise still refer to this test's gauge after its scene is gone.
        RevCounterGauge::instance = nullptr;
        MenuWidgetTest::TearDown();
    }
    // Turns an engine object into its managed wrapper. The cast is unchecked, so T has to match
    // the real type of the object passed in.
    template <class T> static T* Managed(::Object& object)
    {
        return static_cast<T*>(ScriptingWrapperForObject(&object));
    }
    ::GameObject& Child(::GameObject& parent, const char* name)
    {
        ::GameObject& child = MakeObject(name);
        child.GetTransform().SetParent(&parent.GetTransform());
        return child;
    }
    uikit::UISprite* Sprite(::GameObject& parent, const char* name)
    {
        return AddBehaviour<uikit::UISprite>(Child(parent, name));
    }
    // A place without a sprite name reads as the empty text, so the tables can write a blank as
    // "".
    static std::string SpriteName(const vantor::Ref<uikit::UISprite>& sprite)
    {
        return sprite->GetSpriteName() == nullptr ? "" : Utf8(sprite->GetSpriteName());
    }
    static std::string Prefixed(const char* text)
    {
        return std::string(game::texts::kGaugeSpritePrefix) + text;
    }
    // Rotation about z in degrees, relative to the parent. The same direction may come back as a
    // negative angle or as its equivalent below 360, which is why tests with negative angles wrap
    // it.
    static float Roll(::GameObject& object) { return object.GetTransform().GetLocalEulerAngles().z; }

    // Plain pointers to objects of the test's scene; the fixture does not own them.
    RevCounterGauge* gauge = nullptr;
    ::GameObject* ticks = nullptr;
    ::GameObject* needle = nullptr;
    ::GameObject* aux = nullptr;
    ::GameObject* auxNeedle = nullptr;
};

TEST_F(RevCounterGaugeTest, StartPublishesTheGaugeWithItsDefaults)
{
    EXPECT_EQ(RevCounterGauge::instance.Get(), gauge);
    // Exact comparison is sound here because each of these defaults has an exact float
    // representation.
    EXPECT_EQ(gauge->sweepAngle, 270.0f);
    EXPECT_EQ(gauge->startAngle, -90.0f);
    EXPECT_EQ(gauge->redLine, 6000.0f);
    EXPECT_EQ(gauge->maxValue, 8000.0f);
    EXPECT_EQ(gauge->tickRadius, 75);
    EXPECT_EQ(gauge->auxBaseAngle, 150.0f);
    EXPECT_EQ(gauge->auxSpan, 211.5f);
}

TEST_F(RevCounterGaugeTest, SetupFillsTheArcsAndPutsNineNumbersOnTheCircle)
{
    gauge->Setup();
    // The dial sweeps 270 of 360 degrees, which gives 0.75. The red zone is the part above the red
    // line: (8000 - 6000) / 8000 = 0.25 of the sweep, so 0.25 * 0.75 = 0.1875.
    EXPECT_EQ(gauge->dialArc->GetFillAmount(), 0.75f);
    EXPECT_EQ(gauge->redZoneArc->GetFillAmount(), 0.1875f);
    Transform& parent = ticks->GetTransform();
    // One number per thousand plus the zero: 8000 / 1000 + 1 = 9.
    ASSERT_EQ(parent.GetChildrenCount(), 9u);
    for (size_t i = 0; i < 9; ++i)
    {
        ::GameObject& tick = parent.GetChild(i).GetGameObject();
        // The index serves as both object name and sprite name, and the children stand in counting
        // order, so the positions below can be read by index.
        EXPECT_EQ(std::string(tick.GetName()), std::to_string(i));
        auto* sprite = static_cast<uikit::UISprite*>(
            static_cast<ke::GameObject*>(ScriptingWrapperForObject(&tick))->GetComponent<uikit::UISprite>());
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(Utf8(sprite->GetSpriteName()), std::to_string(i));
        EXPECT_EQ(sprite->GetAtlas(), gauge->tickAtlas.Get());
        EXPECT_EQ(sprite->GetDepth(), 2);
        EXPECT_EQ(tick.GetTransform().GetLocalScale(), Vector3f(1, 1, 1));
    }
    // Numbers run clockwise from the start angle of -90 degrees in steps of 270 / 8 = 33.75.
    // Number 0 is therefore straight down, at the radius of 75.
    const Vector3f zero = parent.GetChild(0).GetLocalPosition();
    EXPECT_NEAR(zero.x, 0.0f, 0.001f);
    EXPECT_NEAR(zero.y, -75.0f, 0.001f);
    // -90 - 4 * 33.75 = -225 degrees, up and to the left: 75 * cos = -53.033 and 75 * sin =
    // 53.033.
    const Vector3f four = parent.GetChild(4).GetLocalPosition();
    EXPECT_NEAR(four.x, -53.033f, 0.001f);
    EXPECT_NEAR(four.y, 53.033f, 0.001f);
    // -90 - 8 * 33.75 = -360 degrees, which points to the right.
    const Vector3f eight = parent.GetChild(8).GetLocalPosition();
    EXPECT_NEAR(eight.x, 75.0f, 0.001f);
    EXPECT_NEAR(eight.y, 0.0f, 0.001f);
}

TEST_F(RevCounterGaugeTest, ADialBelowOneThousandHasOneNumberAtTheStartAngle)
{
    // 800 / 1000 truncates to a count of 0: the one number stands at the start angle.
    gauge->maxValue = 800.0f;
    // Kept below the lowered maximum, so that the red zone remains a part of the dial.
    gauge->redLine = 600.0f;
    gauge->Setup();
    Transform& parent = ticks->GetTransform();
    // The count plus one still holds: 0 + 1 = 1. A step of 270 / 0 times index 0 would give NaN,
    // and the position checks below would reject it.
    ASSERT_EQ(parent.GetChildrenCount(), 1u);
    const Vector3f only = parent.GetChild(0).GetLocalPosition();
    EXPECT_NEAR(only.x, 0.0f, 0.001f);
    EXPECT_NEAR(only.y, -75.0f, 0.001f);
}

TEST_F(RevCounterGaugeTest, TheNeedleCoversAQuarterOfTheGapInOneSixtiethOfASecond)
{
    gauge->Setup();
    gauge->SetValue(8000.0f);
    // Full value aims at -270 degrees. From 0, a quarter of the gap is -67.5.
    EXPECT_FLOAT_EQ(gauge->needleAngle, -67.5f);
    // Adding 360 before the remainder brings either form of the angle into 0 to 360: -67.5 becomes
    // 292.5.
    EXPECT_NEAR(std::fmod(Roll(*needle) + 360.0f, 360.0f), 292.5f, 0.001f);
    EXPECT_EQ(gauge->GetValue(), 8000);
    gauge->SetValue(6543.9f);
    // The value is reported at once, whatever the needle's position, and its fraction is cut off,
    // not rounded.
    EXPECT_EQ(gauge->GetValue(), 6543);
    // Without a positive maximum the needle stays where it is.
    const float before = gauge->needleAngle;
    // The needle has not reached its target yet, so a further smoothing step would show as a
    // changed angle. A maximum of 0 must also not be divided by.
    gauge->maxValue = 0.0f;
    gauge->SetValue(3000.0f);
    EXPECT_EQ(gauge->needleAngle, before);
}

TEST_F(RevCounterGaugeTest, TheAuxiliaryNeedleAndItsGroup)
{
    // This needle has no smoothing: a single call puts it at 150 - 211.5 * value. At 1 that is
    // -61.5, read below as 298.5.
    gauge->SetAuxValue(0.0f);
    EXPECT_NEAR(Roll(*auxNeedle), 150.0f, 0.001f);
    gauge->SetAuxValue(1.0f);
    EXPECT_NEAR(std::fmod(Roll(*auxNeedle) + 360.0f, 360.0f), 298.5f, 0.001f);
    gauge->SetAuxVisible(false);
    // Asks for the group's own switch, which does not depend on whether its parents are active.
    EXPECT_FALSE(aux->IsSelfActive());
    gauge->SetAuxVisible(true);
    EXPECT_TRUE(aux->IsSelfActive());
}

TEST_F(RevCounterGaugeTest, SpeedTextFillsThePlacesByItsLength)
{
    struct Case
    {
        const char* text;
        std::string first, second, third;
    };
    // Texts are aligned to the right, so a single digit goes to the third place and the places
    // before it stay blank. The empty text blanks all three.
    const Case cases[] = {
        {"7", "", "", Prefixed("7")},
        {"42", "", Prefixed("4"), Prefixed("2")},
        {"123", Prefixed("1"), Prefixed("2"), Prefixed("3")},
        {"1234", "", "", Prefixed("1")},
        {"", "", "", ""},
    };
    for (const Case& c : cases)
    {
        // Fills all three places first, so a blank found afterwards was cleared by the second call
        // and is not merely left from the start.
        gauge->SetSpeedText(S("999"));
        gauge->SetSpeedText(S(c.text));
        EXPECT_EQ(SpriteName(gauge->digit1), c.first) << c.text;
        EXPECT_EQ(SpriteName(gauge->digit2), c.second) << c.text;
        EXPECT_EQ(SpriteName(gauge->digit3), c.third) << c.text;
    }
}

TEST_F(RevCounterGaugeTest, GearAndUnits)
{
    gauge->SetGearText(S("N"));
    EXPECT_EQ(SpriteName(gauge->gearSprite), Prefixed("N"));
    gauge->SetUnits(1);
    EXPECT_EQ(SpriteName(gauge->unitsSprite), game::texts::kGaugeUnitsSpriteSecond);
    // Any value above 0 selects the second sprite; 0 and below select the first. Values 2 and -1
    // show that neither side is limited to a single number.
    gauge->SetUnits(2);
    EXPECT_EQ(SpriteName(gauge->unitsSprite), game::texts::kGaugeUnitsSpriteSecond);
    gauge->SetUnits(0);
    EXPECT_EQ(SpriteName(gauge->unitsSprite), game::texts::kGaugeUnitsSpriteFirst);
    gauge->SetUnits(-1);
    EXPECT_EQ(SpriteName(gauge->unitsSprite), game::texts::kGaugeUnitsSpriteFirst);
}
} // namespace
} // namespace revcountertest
