// The race UI loader's touch controls: the drift score added to the race controller's object, the two
// control prefabs under the third and fifth anchors at their centres with unit scale, the score's two
// labels and tick sound found in them, and both objects handed to the HUD.

#include "Game/GameTexts.h"
#include "Game/Menus/Race/RaceUiLoader.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/RaceWidgets.h"
#include "Game/Race/Tests/RaceTestSupport.h"
#include "Game/Vehicle/Hud/RaceHud.h"
#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiLabel.h"

namespace raceuicontrolstest
{
namespace
{
namespace ke = kavraengine;
using racetest::MakeChild;
using racetest::WrapperOf;
using vantor::Ref;

// Fixture that sets up the scene the loader looks for: five anchors, the race controller and the
// HUD, each published through its static instance. The controller and the HUD sit on inactive
// objects, so they only serve as places the loader can reach.
class RaceUiControlsTest : public servicestest::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        ::GameObject& ui = MakeChild("UI", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
        Ref<game::UiAnchorSet> set = AddBehaviour<game::UiAnchorSet>(ui);
        // Pointers to the set's own fields, so the loop below can fill five separately named
        // anchors by index.
        Ref<ke::Transform>* const slots[] = {&set->anchor1, &set->anchor2, &set->anchor3, &set->anchor4,
                                             &set->anchor5};
        // The anchors stand at x 0, 20, 40, 60 and 80 with y -15, away from the origin except in x
        // for the first. A control that kept its world position when parented would therefore show
        // a non-zero local position.
        for (int i = 0; i < 5; ++i)
        {
            ::GameObject& anchor = MakeChild("Anchor", &ui, Vector3f(float(i) * 20.0f, -15.0f, 0.0f));
            anchors[i] = WrapperOf<ke::Transform>(&anchor.GetTransform());
            *slots[i] = anchors[i];
        }
        game::UiAnchorSet::instance = set;
        controllerObject = &MakeObject("Race");
        controllerObject->Deactivate(); // nothing of the race's start-up runs
        game::RaceController::instance = AddBehaviour<game::RaceController>(*controllerObject);
        ::GameObject& hudObject = MakeObject("Hud");
        // Inactive before the HUD component is added, in the same order as for the race object
        // above.
        hudObject.Deactivate();
        hud = AddBehaviour<game::RaceHud>(hudObject);
        game::RaceHud::instance = hud;
    }
    void TearDown() override
    {
        // The instances are static and outlive the test, so they are cleared before the base class
        // takes the scene down.
        game::RaceController::instance = nullptr;
        game::RaceHud::instance = nullptr;
        game::UiAnchorSet::instance = nullptr;
        hud = nullptr;
        ServicesTest::TearDown();
    }

    ke::Transform* anchors[5] = {};
    ::GameObject* controllerObject = nullptr;
    Ref<game::RaceHud> hud;
};

TEST_F(RaceUiControlsTest, TheControlsGoUnderTheirAnchorsIntoTheDriftScoreAndToTheHud)
{
    // The first prefab's label sits on a child, beside an audio source on its root; the second is scaled.
    ::GameObject& total = MakeChild("DriftTotal", nullptr, Vector3f(9.0f, 9.0f, 0.0f), "AudioSource");
    AddBehaviour<uikit::UILabel>(MakeChild("Amount", &total, Vector3f(0.0f, 0.0f, 0.0f)));
    AddResource(game::texts::kRaceDriftTotalPrefab, total);
    ::GameObject& pending = MakeChild("DriftPending", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    AddBehaviour<uikit::UILabel>(pending);
    // The scale of 2 here and the first prefab's position of (9, 9) make the later checks for unit
    // scale and zero position prove a reset.
    pending.GetTransform().SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    AddResource(game::texts::kRaceDriftPendingPrefab, pending);

    Ref<game::RaceUiLoader> loader = game::RaceUiLoader::New();
    loader->SpawnTouchControls();
    Ref<game::DriftScore> score = loader->GetDriftScore();
    ASSERT_NE(score.Get(), nullptr);
    // The score must sit on the controller's existing object, not on a new one; comparing wrappers
    // compares the objects' identity.
    EXPECT_EQ(score->GetGameObject(), WrapperOf<ke::GameObject>(controllerObject));
    Ref<ke::GameObject> first = loader->firstControls;
    Ref<ke::GameObject> second = loader->secondControls;
    ASSERT_NE(first.Get(), nullptr);
    ASSERT_NE(second.Get(), nullptr);
    EXPECT_NE(first.Get(), WrapperOf<ke::GameObject>(&total)) << "clones, not the prefabs";
    // Anchors are counted from zero here: index 2 is the third anchor and index 4 the fifth.
    const struct
    {
        ke::GameObject* object;
        ke::Transform* anchor;
    } placed[] = {{first.Get(), anchors[2]}, {second.Get(), anchors[4]}};
    for (const auto& p : placed)
    {
        Ref<ke::Transform> transform = Ref<ke::GameObject>(p.object)->get_transform();
        EXPECT_EQ(transform->get_parent(), p.anchor);
        const ke::Vector3 at = transform->get_localPosition();
        const ke::Vector3 scale = transform->get_localScale();
        EXPECT_FLOAT_EQ(at.x, 0.0f);
        EXPECT_FLOAT_EQ(at.y, 0.0f);
        EXPECT_FLOAT_EQ(scale.x, 1.0f);
        EXPECT_FLOAT_EQ(scale.y, 1.0f);
    }
    // The search includes children because the first control's label is on "Amount", below its
    // root. The second control's label is on the root itself, so a plain component lookup finds
    // it.
    EXPECT_EQ(Ref<uikit::UILabel>(score->totalLabel).Get(),
              first->GetComponentInSelfOrChildren<uikit::UILabel>());
    // Two missing labels would also compare equal, so the null check is what proves that a label
    // was found; the tick sound is checked in the same way.
    EXPECT_NE(Ref<uikit::UILabel>(score->totalLabel).Get(), nullptr);
    EXPECT_EQ(Ref<uikit::UILabel>(score->pendingLabel).Get(), second->GetComponent<uikit::UILabel>());
    EXPECT_EQ(Ref<ke::AudioSource>(score->tickSound).Get(), first->GetComponent<ke::AudioSource>());
    EXPECT_NE(Ref<ke::AudioSource>(score->tickSound).Get(), nullptr);
    // The HUD must hold the spawned clones in order: the third anchor's control as A and the
    // fifth's as B.
    EXPECT_EQ(hud->GetModeObjectA(), first.Get());
    EXPECT_EQ(hud->GetModeObjectB(), second.Get());
}
} // namespace
} // namespace raceuicontrolstest
