// The tint behaviours on real renderers and materials: the colours set on the named children, the later
// child of a name winning, and a missing part.

#include "Game/App/Globals/TintBehaviours.h"
#include "Game/App/Tests/Services/ServicesTestSupport.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Runtime/Scripting/Tests/RaisedException.h"

namespace servicestest
{
namespace
{
namespace ke = kavraengine;
using scriptingtest::Catch;

// None of the colours expected after a tint equals this one, so a part that still shows it was not
// written to.
constexpr ke::Color kUntouched{0.5f, 0.5f, 0.5f, 1.0f};

class TintTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        rendered.Begin();
        body = MakeObject("Car").QueryComponent<::Transform>();
    }
    void TearDown() override
    {
        // The base is torn down while rendered is still begun, so this is not SetUp in reverse.
        ServicesTest::TearDown();
        rendered.End();
    }
    // A rendered child of the car body.
    ke::Transform* AddPart(const char* name)
    {
        ke::Transform* part = gametest::RenderedObjects::Make(name, kUntouched);
        // The parent is whatever body points to at the call, so once a test moves body to another
        // car, its later parts and behaviours are made there.
        part->SetParent(static_cast<ke::Transform*>(ScriptingWrapperForObject(body)));
        return part;
    }
    static ke::Color ColourOf(ke::Transform* part)
    {
        return vantor::Ref<ke::Material>(gametest::RenderedObjects::MaterialOf(part))->GetMainColor();
    }
    static void ExpectColour(ke::Transform* part, ke::Color expected)
    {
        // The channels are compared exactly: a colour is expected to reach the material as given,
        // with no clamping to 0-1, as the 255 cases show.
        const ke::Color c = ColourOf(part);
        EXPECT_EQ(c.r, expected.r);
        EXPECT_EQ(c.g, expected.g);
        EXPECT_EQ(c.b, expected.b);
        EXPECT_EQ(c.a, expected.a);
    }
    template <class T> T* AddTint() { return AddBehaviour<T>(*body->GetGameObjectPtr()); }

    gametest::RenderedObjects rendered;
    ::Transform* body = nullptr;
};

TEST_F(TintTest, TwoPartTintColoursTheBaseWithoutAlphaAndTheTintWith255PerChannel)
{
    ke::Transform* base = AddPart(game::texts::kTintBaseName);
    ke::Transform* tint = AddPart(game::texts::kTintPartName);
    ke::Transform* other = AddPart("Wheel");
    game::TwoPartTint* tinter = AddTint<game::TwoPartTint>();
    // Set before the frame runs, because the colouring happens in that frame. The alpha of 0.9 is
    // there to be lost: the base is expected with alpha 0.
    tinter->BaseColour = {0.2f, 0.4f, 0.6f, 0.9f};
    RunFrame();
    ExpectColour(base, {0.2f, 0.4f, 0.6f, 0.0f});
    ExpectColour(tint, {255.0f, 255.0f, 255.0f, 0.0f});
    ExpectColour(other, kUntouched);
    // The field itself holds 255, so the value is not scaled up on its way to the material.
    EXPECT_EQ(tinter->TintColour.r, 255.0f);
}

TEST_F(TintTest, FivePartTintTakesTheLaterChildOfANameAndColoursAllFourTints)
{
    ke::Transform* firstBase = AddPart(game::texts::kTintBaseName);
    // The same name a second time, on a later sibling: this is the one the tint must pick, while
    // firstBase keeps its grey.
    ke::Transform* base = AddPart(game::texts::kTintBaseName);
    ke::Transform* parts[] = {AddPart(game::texts::kTintPart1Name), AddPart(game::texts::kTintPart2Name),
                              AddPart(game::texts::kTintPartName), AddPart(game::texts::kTintPart4Name)};
    game::FivePartTint* tinter = AddTint<game::FivePartTint>();
    tinter->BaseColour = {1.0f, 0.0f, 0.25f, 1.0f};
    RunFrame();
    EXPECT_EQ(tinter->BasePart.Get(), base->GetGameObject());
    ExpectColour(base, {1.0f, 0.0f, 0.25f, 0.0f});
    ExpectColour(firstBase, kUntouched);
    for (ke::Transform* part : parts)
        ExpectColour(part, {255.0f, 255.0f, 255.0f, 0.0f});
}

TEST_F(TintTest, AMissingPartStopsTheColouringWhereItsTurnComes)
{
    // No base part: nothing is coloured.
    ke::Transform* tint = AddPart(game::texts::kTintPartName);
    game::TwoPartTint* tinter = AddTint<game::TwoPartTint>();
    // Start is called directly and not through RunFrame, so that what it raises reaches Catch and
    // its class name can be compared.
    EXPECT_EQ(Catch([tinter] { tinter->Start(); }).className, "NullReferenceException");
    ExpectColour(tint, kUntouched);
    // A base and the first tint part, the second missing: those before it are coloured.
    ::GameObject& car = MakeObject("Other car");
    body = car.QueryComponent<::Transform>();
    ke::Transform* base = AddPart(game::texts::kTintBaseName);
    ke::Transform* front = AddPart(game::texts::kTintPart1Name);
    game::FivePartTint* five = AddTint<game::FivePartTint>();
    EXPECT_EQ(Catch([five] { five->Start(); }).className, "NullReferenceException");
    // BaseColour was left at its default, so the base goes to zero in each channel. That differs
    // from kUntouched and so still proves the write.
    ExpectColour(base, {0.0f, 0.0f, 0.0f, 0.0f});
    ExpectColour(front, {255.0f, 255.0f, 255.0f, 0.0f});
}

TEST_F(TintTest, TheSelfReferenceAnswersItsObject)
{
    game::SelfReference* self = AddTint<game::SelfReference>();
    EXPECT_EQ(self->GetSelf(), self->GetGameObject());
    EXPECT_NE(AddTint<game::EmptyBehaviour>(), nullptr);
}
} // namespace
} // namespace servicestest
