// The world-space dial gauge: ticks instantiated from the tick prefab on an arc of radius 0.4 with their
// own turn and the parent's layer, the single tick of a count below 1, the needle's zero offset, the two
// texts reaching the engine's text meshes, and a missing prefab.

#include <cmath>

#include "Game/GameTexts.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Widgets/DialGauges.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshCache.h"

namespace dialgaugetest
{
namespace
{
namespace ke = kavraengine;
using game::DialGauge;
using servicestest::S;

// Checks the gauge on real engine objects: SetUp wires a tick parent and a needle into a DialGauge
// on "Dial" and runs one frame, then each test calls the gauge and reads the result back from the
// transforms or text meshes. The prefab and the text meshes are not part of SetUp, so a test that
// needs them adds them before it calls the gauge.
class DialGaugeTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        ::GameObject& holder = MakeObject("Dial");
        gauge = AddBehaviour<DialGauge>(holder);
        ticks = &MakeObject("Ticks");
        ticks->GetTransform().SetParent(&holder.GetTransform());
        // The arc test looks for this layer on each tick, which shows that a tick takes its
        // parent's layer.
        ticks->SetLayer(6);
        needle = &MakeObject("Needle");
        gauge->tickParent = Managed<ke::Transform>(ticks->GetTransform());
        gauge->needle = Managed<ke::Transform>(needle->GetTransform());
        RunFrame();
    }
    void TearDown() override
    {
        TextMeshCache::Flush();
        MenuWidgetTest::TearDown();
    }
    template <class T> static T* Managed(::Object& object)
    {
        // The cast is unchecked, so T has to be the managed class that matches the native object.
        return static_cast<T*>(ScriptingWrapperForObject(&object));
    }
    void AddTickPrefab() { AddResource(game::texts::kDialGaugeTickPrefab, MakeObject("Tick")); }
    ::TextMesh& MakeTextMesh(const char* name)
    {
        ::GameObject* object =
            CreateGameObjectWithHideFlags(name, false, 0, "Transform", "MeshRenderer", "TextMesh", nullptr);
        object->Activate();
        return *static_cast<::TextMesh*>(object->FindComponentExactClass(ClassID::TextMesh));
    }
    static float Roll(::GameObject& object) { return object.GetTransform().GetLocalEulerAngles().z; }
    // std::fmod keeps the sign of its argument, so 720 is added first; this holds down to -720
    // degrees. Tick 1's turn of -225 becomes 495 and then 135.
    static float Wrapped(float degrees) { return std::fmod(degrees + 720.0f, 360.0f); }

    DialGauge* gauge = nullptr;
    ::GameObject* ticks = nullptr;
    ::GameObject* needle = nullptr;
};

TEST_F(DialGaugeTest, DefaultsAndTheNeedlesZeroOffset)
{
    EXPECT_EQ(gauge->sweepAngle, 180.0f);
    EXPECT_EQ(gauge->zeroOffset, -90.0f);
    gauge->ResetNeedle();
    // The angle is the value minus the zero offset: 0 - (-90) = 90, and 30 below gives 120.
    EXPECT_NEAR(Roll(*needle), 90.0f, 0.001f);
    gauge->SetNeedle(30.0f);
    EXPECT_NEAR(Roll(*needle), 120.0f, 0.001f);
}

TEST_F(DialGaugeTest, SetupPutsTheTicksOnTheArcWithTheirOwnTurn)
{
    AddTickPrefab();
    gauge->SetNeedle(45.0f);
    gauge->Setup(180.0f, -90.0f, 123.0f, 4000.0f);
    // SetNeedle(45) had turned the needle to 135, so 90 shows that Setup puts it back to zero.
    EXPECT_NEAR(Roll(*needle), 90.0f, 0.001f);
    Transform& parent = ticks->GetTransform();
    // A maximum of 4000 splits the 180 degree sweep into four gaps of 45, hence five ticks. The
    // assert also keeps GetChild in range below.
    ASSERT_EQ(parent.GetChildrenCount(), 5u);
    // Tick i at 45 i - 90 degrees, mirrored in x, turned by -90 - 45 i - 90.
    for (size_t i = 0; i < 5; ++i)
    {
        // Runs from -90 to 90 degrees: tick 0 is at (0, -0.4), tick 2 at (-0.4, 0) and tick 4 at
        // (0, 0.4).
        const float theta = (45.0f * float(i) - 90.0f) * 0.0174532924f;
        const Transform& tick = parent.GetChild(i);
        EXPECT_NEAR(tick.GetLocalPosition().x, -0.4f * std::cos(theta), 1e-5f) << i;
        EXPECT_NEAR(tick.GetLocalPosition().y, 0.4f * std::sin(theta), 1e-5f) << i;
        EXPECT_NEAR(Wrapped(Roll(tick.GetGameObject())), Wrapped(-180.0f - 45.0f * float(i)), 0.01f) << i;
        EXPECT_EQ(tick.GetGameObject().GetLayer(), 6u) << i;
    }
}

TEST_F(DialGaugeTest, ACountBelowOneBuildsOneTickAtTheStartAngle)
{
    AddTickPrefab();
    gauge->Setup(180.0f, -90.0f, 0.0f, 500.0f);
    Transform& parent = ticks->GetTransform();
    ASSERT_EQ(parent.GetChildrenCount(), 1u);
    EXPECT_NEAR(parent.GetChild(0).GetLocalPosition().x, 0.0f, 1e-5f);
    EXPECT_NEAR(parent.GetChild(0).GetLocalPosition().y, -0.4f, 1e-5f);
    // A negative maximum builds nothing.
    gauge->Setup(180.0f, -90.0f, 0.0f, -3000.0f);
    // The one tick is still that of the first Setup.
    EXPECT_EQ(parent.GetChildrenCount(), 1u);
}

TEST_F(DialGaugeTest, AMissingTickPrefabBuildsNothingAndSaysSo)
{
    // Has to exist before Setup runs, or the message would not be captured.
    ScopedLogCapture log;
    gauge->Setup(180.0f, -90.0f, 0.0f, 4000.0f);
    EXPECT_EQ(ticks->GetTransform().GetChildrenCount(), 0u);
    EXPECT_NE(log.All().find("tick prefab"), std::string::npos);
    // Setup still zeroes the needle when it can build no ticks.
    EXPECT_NEAR(Roll(*needle), 90.0f, 0.001f);
}

TEST_F(DialGaugeTest, TheTwoTextsReachTheirTextMeshes)
{
    ::TextMesh& first = MakeTextMesh("Text 1");
    ::TextMesh& second = MakeTextMesh("Text 2");
    gauge->text1 = Managed<ke::TextMesh>(first);
    gauge->text2 = Managed<ke::TextMesh>(second);
    gauge->SetText1(S("7200"));
    gauge->SetText2(S("rpm"));
    // Read from the native mesh, not through the managed wrapper the gauge holds.
    EXPECT_EQ(first.GetText(), "7200");
    EXPECT_EQ(second.GetText(), "rpm");
}
} // namespace
} // namespace dialgaugetest
