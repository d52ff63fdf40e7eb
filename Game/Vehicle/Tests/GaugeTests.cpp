// The three-dimensional dial built from its prefabs: label and tick counts, texts, long and red ticks, the
// red-zone parent, positions and yaw against single-precision values, the needle and the class-wide start
// angle, the faults of a prefab that is no game object; and the bar gauges' target and fill amounts.

#include <cmath>
#include <string>
#include <vector>

#include "Game/GameTexts.h"
#include "Game/Vehicle/Gauges.h"
#include "Game/Vehicle/Tests/ShowroomTestSupport.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Text/TextMesh.h"

namespace gaugetest
{
namespace
{
namespace ke = kavraengine;
using game::RevDialGauge;
using showroomtest::Raised;

// Checks dials by building them into a small scene and reading the result back from the native
// objects. The fixture supplies the prefabs as resources and gives one gauge separate parents for
// labels, normal ticks and red ticks, so each group can be counted and indexed by creation order.
// Builds add to what is already there, so a test that builds repeatedly must offset its counts and
// child indices. The start angle is shared by all dials and has to be put back after each test.
class GaugeTest : public showroomtest::ShowroomTest
{
protected:
    void SetUp() override
    {
        ShowroomTest::SetUp();
        facePrefab = &MakeObject("Dial face");
        labelPrefab = &MakeObject("Dial label");
        AddComponent(*labelPrefab, ClassID::TextMesh, nullptr, nullptr);
        // The tick needs a renderer because the tests read back the material the dial assigned to
        // it, just as the label prefab needs its TextMesh for the text checks.
        tickPrefab =
            CreateGameObjectWithComponents("Dial tick", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        needlePrefab = &MakeObject("Dial needle");
        // The four prefabs must exist by now, since registering them dereferences each pointer.
        AddPrefabs();
        normalMaterial = MakeMaterial("Normal");
        redMaterial = MakeMaterial("Red");

        gaugeObject = &MakeObject("Gauge");
        gauge = AddBehaviour<RevDialGauge>(*gaugeObject);
        labels = &MakeObject("Labels");
        ticks = &MakeObject("Ticks");
        redTicks = &MakeObject("Red ticks");
        gauge->labelParent = Managed<ke::GameObject>(*labels);
        gauge->tickParent = Managed<ke::GameObject>(*ticks);
        gauge->redTickParent = Managed<ke::GameObject>(*redTicks);
        gauge->tickMaterial = normalMaterial;
        gauge->redTickMaterial = redMaterial;
    }
    void TearDown() override
    {
        // The start angle is static and outlives the gauge, so without this reset the last dial's
        // angle would carry over into the next test.
        RevDialGauge::startAngle = 0.0f;
        ShowroomTest::TearDown();
    }
    void AddPrefabs()
    {
        AddResource(game::texts::kDialFacePrefab, *facePrefab);
        AddResource(game::texts::kDialLabelPrefab, *labelPrefab);
        AddResource(game::texts::kDialTickPrefab, *tickPrefab);
        AddResource(game::texts::kDialNeedlePrefab, *needlePrefab);
    }
    static ke::Material* MakeMaterial(const char* name)
    {
        auto* material =
            ::Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault);
        material->SetName(name);
        return Managed<ke::Material>(*material);
    }
    static ::GameObject& Child(::GameObject& parent, size_t index)
    {
        return parent.GetTransform().GetChild(index).GetGameObject();
    }
    static std::string TextOf(::GameObject& label) { return label.QueryComponent<::TextMesh>()->GetText(); }
    static Vector3f Scale(::GameObject& object) { return object.GetTransform().GetLocalScale(); }
    static int MaterialOf(::GameObject& tick)
    {
        // Only slot 0 is read. Instance ids are compared rather than pointers because the renderer
        // stores a native id while the tests hold managed materials.
        return tick.QueryComponent<::Renderer>()->GetMaterialInstanceID(0);
    }
    static int IdOf(ke::Material* material) { return material->GetInstanceID(); }
    // The place on a circle at angle h as the dial computes it, in single precision.
    static Vector3f OnCircle(float h, float radius, float height)
    {
        // Angle 0 lies on the negative x axis and 90 on the positive z axis: with radius 31 and
        // height 2 they give (-31, 2, 0) and (0, 2, 31). The circle is centred on the world
        // origin.
        const float c = std::cos(h * 3.1415927f / 180.0f);
        const float s = std::sin(h * 3.1415927f / 180.0f);
        return Vector3f(c * -radius, height, s * radius);
    }
    static void ExpectNear(const Vector3f& actual, const Vector3f& expected, const char* what, size_t index)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what << " " << index;
        EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what << " " << index;
        EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what << " " << index;
    }
    // The yaw a tick at angle h gets, in 0..360.
    static float Yaw(float h)
    {
        // fmod keeps the sign of its first operand, so two full turns are added first to keep
        // negative start angles positive: h = -45 gives 765, which wraps to 45.
        const float yaw = std::fmod(h + 90.0f + 720.0f, 360.0f);
        return yaw;
    }
    static float ReportedYaw(::GameObject& object)
    {
        // Brings a negative Euler angle into the same range as Yaw. The results are compared by
        // plain difference, so an expected angle at the 0/360 seam could differ by a whole turn;
        // the angles used here stay clear of it.
        return std::fmod(ManagedTransform(object)->GetEulerAngles().y + 360.0f, 360.0f);
    }

    ::GameObject* facePrefab = nullptr;
    ::GameObject* labelPrefab = nullptr;
    ::GameObject* tickPrefab = nullptr;
    ::GameObject* needlePrefab = nullptr;
    ke::Material* normalMaterial = nullptr;
    ke::Material* redMaterial = nullptr;
    ::GameObject* gaugeObject = nullptr;
    RevDialGauge* gauge = nullptr;
    ::GameObject* labels = nullptr;
    ::GameObject* ticks = nullptr;
    ::GameObject* redTicks = nullptr;
};

// One rev counter build and the number of children it must add under each of the three parents.
struct RevCase
{
    float maxRpm;
    float redLine;
    size_t labelCount;
    size_t normalTicks;
    size_t redTicks;
};

TEST_F(GaugeTest, TheRevCounterCountsLabelsAndTicksByItsLoopBounds)
{
    // With t = maxRpm / 1000, the counts fit labels k < t + 1 and ticks g < 3t + 1. For 7500 that
    // is k < 8.5, so 9 labels, and g < 23.5, so 24 ticks. A tick stands for g / 3 thousand: with a
    // red line of 6500, tick 19 (6333) is normal and tick 20 (6667) is red.
    const RevCase cases[] = {
        {8000.0f, 6500.0f, 9, 20, 5}, // labels 0-8, ticks 0-24, red from 20
        {7500.0f, 9000.0f, 9, 24, 0}, // t = 7.5: labels 0-8, ticks 0-23
        {500.0f, 9000.0f, 2, 3, 0},   // below 1000: labels 0-1, ticks 0-2
        {3000.0f, 0.0f, 4, 0, 10},    // a red line of 0: every tick red
    };
    for (const RevCase& c : cases)
    {
        // The same gauge is built for every row and earlier parts stay in place, so only the
        // growth since this point belongs to the row.
        const size_t labelsBefore = labels->GetTransform().GetChildrenCount();
        const size_t ticksBefore = ticks->GetTransform().GetChildrenCount();
        const size_t redBefore = redTicks->GetTransform().GetChildrenCount();
        gauge->BuildRevCounter(270.0f, -45.0f, c.redLine, c.maxRpm);
        EXPECT_EQ(labels->GetTransform().GetChildrenCount() - labelsBefore, c.labelCount) << c.maxRpm;
        EXPECT_EQ(ticks->GetTransform().GetChildrenCount() - ticksBefore, c.normalTicks) << c.maxRpm;
        EXPECT_EQ(redTicks->GetTransform().GetChildrenCount() - redBefore, c.redTicks) << c.maxRpm;
        for (size_t k = 0; k < c.labelCount; ++k)
            EXPECT_EQ(TextOf(Child(*labels, labelsBefore + k)), std::to_string(k)) << c.maxRpm;
    }
}

TEST_F(GaugeTest, TheRevCounterPlacesItsPartsOnTheirCircles)
{
    gauge->BuildRevCounter(270.0f, -45.0f, 6500.0f, 8000.0f);
    // The dial face and the needle hang under the gauge.
    ASSERT_EQ(gaugeObject->GetTransform().GetChildrenCount(), 2u);
    ::GameObject& face = Child(*gaugeObject, 0);
    ExpectNear(Scale(face), Vector3f(45.0f, 45.0f, 45.0f), "face", 0);
    ExpectNear(face.GetTransform().GetPosition(), Vector3f(0.0f, 0.0f, 0.0f), "face", 0);
    ::GameObject& needle = Child(*gaugeObject, 1);
    EXPECT_EQ(&needle.GetTransform(), static_cast<::Transform*>(gauge->needle->cachedPtr));
    ExpectNear(needle.GetTransform().GetPosition(), Vector3f(0.0f, 3.0f, 0.0f), "needle", 0);
    // The needle rests at the start angle: -45 reads back as 315.
    EXPECT_NEAR(ReportedYaw(needle), 315.0f, 1e-3f);

    for (size_t k = 0; k < 9; ++k)
    {
        ::GameObject& label = Child(*labels, k);
        // Eight steps share the 270 degree sweep, 33.75 each, so label 4 sits at 90 degrees.
        const float h = 270.0f / 8.0f * float(k) + -45.0f;
        ExpectNear(label.GetTransform().GetPosition(), OnCircle(h, 31.0f, 2.0f), "label", k);
        EXPECT_NEAR(ManagedTransform(label)->GetEulerAngles().x, 90.0f, 1e-3f) << k;
    }
    // Ticks 0-19 under the tick parent, 20-24 under the red-zone parent.
    for (size_t g = 0; g < 25; ++g)
    {
        const bool red = g >= 20;
        ::GameObject& tick = red ? Child(*redTicks, g - 20) : Child(*ticks, g);
        // Three ticks per label step make 11.25 degrees each, so tick 3 falls on the angle of
        // label 1, -11.25.
        const float h = 270.0f / 24.0f * float(g) + -45.0f;
        ExpectNear(tick.GetTransform().GetPosition(), OnCircle(h, 40.0f, 1.0f), "tick", g);
        EXPECT_NEAR(ReportedYaw(tick), Yaw(h), 2e-3f) << g;
        // Red takes precedence over the every-third-tick rule: ticks 21 and 24 line up with labels
        // yet have the red length of 1.7.
        const float length = red ? 1.7f : g % 3 == 0 ? 0.7f : 0.3f;
        ExpectNear(Scale(tick), Vector3f(length, 3.2f, 3.2f), "tick scale", g);
        EXPECT_EQ(MaterialOf(tick), IdOf(red ? redMaterial : normalMaterial)) << g;
    }
}

TEST_F(GaugeTest, APlainGaugeHasDecimalLabelsAndTwoTicksPerStep)
{
    // Four steps over 180 degrees give 5 labels 45 degrees apart and 2 x 4 + 1 = 9 ticks 22.5
    // apart. Label k reads k x 200 / 4.
    gauge->BuildGauge(180.0f, 10.0f, 4, 200.0f);
    ASSERT_EQ(labels->GetTransform().GetChildrenCount(), 5u);
    const char* texts[] = {"0", "50", "100", "150", "200"};
    for (size_t k = 0; k < 5; ++k)
    {
        EXPECT_EQ(TextOf(Child(*labels, k)), texts[k]);
        ExpectNear(Child(*labels, k).GetTransform().GetPosition(),
                   OnCircle(45.0f * float(k) + 10.0f, 31.0f, 2.0f), "label", k);
    }
    ASSERT_EQ(ticks->GetTransform().GetChildrenCount(), 9u);
    EXPECT_EQ(redTicks->GetTransform().GetChildrenCount(), 0u);
    for (size_t i = 0; i < 9; ++i)
    {
        ::GameObject& tick = Child(*ticks, i);
        // Even ticks coincide with labels and are the longer ones.
        EXPECT_EQ(Scale(tick).x, i % 2 == 0 ? 0.7f : 0.3f) << i;
        EXPECT_NEAR(ReportedYaw(tick), Yaw(22.5f * float(i) + 10.0f), 2e-3f) << i;
    }
    // A fractional step is written as a decimal number.
    gauge->BuildGauge(180.0f, 0.0f, 4, 10.0f);
    // The first build left labels 0 to 4, so child 6 is label 1 of the second build: 10 / 4 = 2.5.
    EXPECT_EQ(TextOf(Child(*labels, 6)), "2.5");
}

TEST_F(GaugeTest, TheNeedleTurnsFromTheLastBuildsStartAngle)
{
    gauge->BuildRevCounter(270.0f, -45.0f, 6500.0f, 8000.0f);
    gauge->SetNeedleAngle(100.0f);
    ::GameObject& needle = *static_cast<::Transform*>(gauge->needle->cachedPtr)->GetGameObjectPtr();
    // The needle's yaw is the start angle plus the given angle: -45 + 100 = 55.
    EXPECT_NEAR(ReportedYaw(needle), 55.0f, 1e-3f);
    // Another dial built later moves the start for both.
    ::GameObject& other = MakeObject("Other gauge");
    RevDialGauge* second = AddBehaviour<RevDialGauge>(other);
    // The second dial borrows the first one's parents, so its labels and ticks join theirs, while
    // its face and needle hang under its own object and leave the child count checked below
    // unaffected.
    second->labelParent = gauge->labelParent;
    second->tickParent = gauge->tickParent;
    second->redTickParent = gauge->redTickParent;
    second->BuildGauge(180.0f, 20.0f, 2, 100.0f);
    EXPECT_EQ(RevDialGauge::startAngle, 20.0f);
    // The first gauge has not been rebuilt, yet the same call now gives 20 + 100 = 120, because
    // the start angle is read when the needle is set.
    gauge->SetNeedleAngle(100.0f);
    EXPECT_NEAR(ReportedYaw(needle), 120.0f, 1e-3f);
    // Building twice leaves two sets; the needle is the newest.
    ke::Transform* first = gauge->needle.Get();
    gauge->BuildGauge(180.0f, 0.0f, 2, 100.0f);
    EXPECT_NE(gauge->needle.Get(), first);
    // Two builds on this gauge, each leaving a face and a needle.
    EXPECT_EQ(gaugeObject->GetTransform().GetChildrenCount(), 4u);
}

TEST_F(GaugeTest, APrefabThatIsNoGameObjectRaises)
{
    auto* asset = static_cast<TextAsset*>(
        ::Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
    // Drops the prefabs registered by SetUp so that the needle path can be given a text asset
    // instead; the other three are registered again unchanged.
    ResetResources();
    AddResource(game::texts::kDialFacePrefab, *facePrefab);
    AddResource(game::texts::kDialLabelPrefab, *labelPrefab);
    AddResource(game::texts::kDialTickPrefab, *tickPrefab);
    AddResource(game::texts::kDialNeedlePrefab, *asset);
    EXPECT_EQ(Raised([&] { gauge->BuildGauge(180.0f, 0.0f, 2, 100.0f); }), "NullReferenceException");
    // The parts before the needle were built.
    EXPECT_EQ(labels->GetTransform().GetChildrenCount(), 3u);
}

TEST_F(GaugeTest, TheBarGaugesHandTheirTargetToTheAnchorAndSetTheFills)
{
    ::GameObject& target = MakeObject(game::texts::kBarGaugeTarget);
    ::GameObject& holder = MakeObject("Bars");
    uikit::UIAnchor* anchor = AddBehaviour<uikit::UIAnchor>(holder);
    game::BarGauges* bars = AddBehaviour<game::BarGauges>(holder);
    bars->barA = AddBehaviour<uikit::UISprite>(MakeObject("A"));
    bars->barB = AddBehaviour<uikit::UISprite>(MakeObject("B"));
    bars->barC = AddBehaviour<uikit::UISprite>(MakeObject("C"));
    // The target and the anchor's container are filled in while the frame runs, so the named
    // target object and both components must exist before it.
    RunFrame();
    EXPECT_EQ(bars->target.Get(), Managed<ke::GameObject>(target));
    EXPECT_EQ(anchor->container.Get(), Managed<ke::GameObject>(target));
    // Three different amounts reveal a setter that writes to the wrong bar, and all are exact in
    // binary, so they can be compared for equality.
    bars->SetBarA(0.25f);
    bars->SetBarB(0.5f);
    bars->SetBarC(1.0f);
    EXPECT_EQ(bars->barA->GetFillAmount(), 0.25f);
    EXPECT_EQ(bars->barB->GetFillAmount(), 0.5f);
    EXPECT_EQ(bars->barC->GetFillAmount(), 1.0f);
}
} // namespace
} // namespace gaugetest
