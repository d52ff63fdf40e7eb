// The drag handler against box colliders under an orthographic camera (presses on the gate, on another
// collider and on nothing, the release test, the decay after release), and the label drums: labels built
// from the prefab, the drag wired to the drum's own collider, the index rules, the layout and fade of both
// drums, a drag that snaps and selects, and the faults.

#include <cmath>

#include "Game/GameTexts.h"
#include "Game/Vehicle/Input/LabelDrums.h"
#include "Game/Vehicle/Input/PageDots.h"
#include "Game/Vehicle/Tests/ShowroomTestSupport.h"
#include "Runtime/Scripting/TextAsset.h"

namespace labeldrumtest
{
namespace
{
namespace ke = kavraengine;
using game::DragHandler;
using game::LabelDrum;
using game::VerticalLabelDrum;
using showroomtest::Raised;
using showroomtest::Utf8;

// Holds a handler whose gate is the box at x 0, with a second box at x 300 that is not the gate.
// The two leave empty space around them, so a test can press on the gate, on a foreign collider or
// on nothing.
class DragTest : public showroomtest::ShowroomTest
{
protected:
    void SetUp() override
    {
        ShowroomTest::SetUp();
        // The camera has to exist under this name before the first frame, because the handler
        // looks it up by name in Start and raises when it finds none.
        camera = MakeOrthographicCamera(game::texts::kDragCameraObject);
        gateBox = MakeBox("Gate", 0.0f, 0.0f, 100.0f, 100.0f);
        otherBox = MakeBox("Other", 300.0f, 0.0f, 100.0f, 100.0f);
        ::GameObject& holder = MakeObject("Drag");
        handler = AddBehaviour<DragHandler>(holder);
        handler->gate = Managed<ke::Collider>(*gateBox);
        // Lets the handler's Start run, so the tests begin with the camera already resolved.
        RunFrame();
    }

    ke::Camera* camera = nullptr;
    ::BoxCollider* gateBox = nullptr;
    ::BoxCollider* otherBox = nullptr;
    DragHandler* handler = nullptr;
};

TEST_F(DragTest, StartTakesTheCameraOfTheNamedObject)
{
    EXPECT_EQ(handler->dragCamera.Get(), camera);
    EXPECT_EQ(handler->space, game::DragSpace::World);
}

// Velocity is the movement since the previous frame, while offset is the whole way from the press.
// With steps of (10, -4), velocity stays (10, -4) in the three drag frames and the release leaves
// an offset of (30, -12).
TEST_F(DragTest, APressOnTheGateDragsInWorldUnitsAndTheReleaseStopsIt)
{
    Mouse(true, ScreenX(0.0f), ScreenY(0.0f));
    RunFrame();
    EXPECT_TRUE(handler->dragging);
    EXPECT_TRUE(handler->pressedOnGate);
    EXPECT_EQ(handler->state, game::DragState::Pressed);
    EXPECT_EQ(handler->hitCollider.Get(), handler->gate.Get());
    EXPECT_FALSE(handler->moved);
    for (int frame = 1; frame <= 3; ++frame)
    {
        Mouse(true, ScreenX(10.0f * float(frame)), ScreenY(-4.0f * float(frame)));
        RunFrame();
        EXPECT_NEAR(handler->velocity.x, 10.0f, 1e-3f);
        EXPECT_NEAR(handler->velocity.y, -4.0f, 1e-3f);
        EXPECT_TRUE(handler->moving);
    }
    EXPECT_TRUE(handler->moved);
    EXPECT_NEAR(handler->current.x, 30.0f, 1e-3f);
    Mouse(false, ScreenX(30.0f), ScreenY(-12.0f));
    RunFrame();
    EXPECT_FALSE(handler->dragging);
    EXPECT_FALSE(handler->pressedOnGate);
    EXPECT_EQ(handler->state, game::DragState::Released);
    // Momentum is off here, so the release frame drops the velocity straight to zero instead of
    // letting it decay.
    EXPECT_EQ(handler->velocity.x, 0.0f);
    EXPECT_FALSE(handler->moving);
    EXPECT_NEAR(handler->offset.x, 30.0f, 1e-3f);
    EXPECT_NEAR(handler->offset.y, -12.0f, 1e-3f);
}

// The factor 0.94 applies per frame and already in the release frame: 20 becomes 18.8 at once.
// After 200 more frames about 0.00008 is left, which still counts as moving, because no threshold
// cuts small values to zero.
TEST_F(DragTest, WithMomentumTheVelocityShrinksBySixPercentAFrameWithoutDeadZone)
{
    handler->keepMomentum = true;
    Mouse(true, ScreenX(0.0f), ScreenY(0.0f));
    RunFrame();
    Mouse(true, ScreenX(20.0f), ScreenY(0.0f));
    RunFrame();
    Mouse(false, ScreenX(20.0f), ScreenY(0.0f));
    RunFrame();
    float expected = 20.0f * 0.94f;
    EXPECT_NEAR(handler->velocity.x, expected, 1e-3f);
    for (int frame = 0; frame < 200; ++frame)
    {
        RunFrame();
        expected *= 0.94f;
    }
    // The tolerance is tighter than in the check above because the expected value is itself only
    // about 8e-5; 1e-3 would also accept zero.
    EXPECT_NEAR(handler->velocity.x, expected, 1e-6f);
    EXPECT_GT(handler->velocity.x, 0.0f);
    EXPECT_TRUE(handler->moving);
    handler->Stop();
    EXPECT_FALSE(handler->moving);
    EXPECT_EQ(handler->velocity.x, 0.0f);
}

// A collider other than the gate blocks the drag, yet it is still recorded as the hit collider.
TEST_F(DragTest, APressOnAnotherColliderStartsNoDragAndItsReleaseDoesNothing)
{
    Mouse(true, ScreenX(300.0f), ScreenY(0.0f));
    RunFrame();
    EXPECT_FALSE(handler->dragging);
    EXPECT_EQ(handler->state, game::DragState::Released);
    EXPECT_EQ(handler->hitCollider.Get(), Managed<ke::Collider>(*otherBox));
    // A marker value: a release that was handled would overwrite it with the distance dragged, so
    // finding 7 afterwards proves that the release was ignored.
    handler->offset = ke::Vector2{7.0f, 7.0f};
    Mouse(false, ScreenX(320.0f), ScreenY(0.0f));
    RunFrame();
    EXPECT_EQ(handler->offset.x, 7.0f);
}

// Hitting no collider differs from hitting a foreign one: the drag does start, and pressedOnGate
// stays false so that users of the handler can tell it from a press on the gate.
TEST_F(DragTest, APressOnNothingStartsADragOffTheGate)
{
    Mouse(true, ScreenX(-400.0f), ScreenY(200.0f));
    RunFrame();
    EXPECT_TRUE(handler->dragging);
    EXPECT_FALSE(handler->pressedOnGate);
    EXPECT_EQ(handler->state, game::DragState::Pressed);
    Mouse(false, ScreenX(-400.0f), ScreenY(200.0f));
    RunFrame();
}

TEST_F(DragTest, AMissingCameraObjectRaisesAtStart)
{
    ::GameObject& holder = MakeObject("Lonely drag");
    DragHandler* lonely = AddBehaviour<DragHandler>(holder);
    // An inactive object is not found by the name lookup, so this stands for a missing camera.
    // Start is then called directly, which lets the exception reach the test.
    camera->GetGameObject()->SetActive(false);
    EXPECT_EQ(Raised([&] { lonely->Start(); }), "NullReferenceException");
    camera->GetGameObject()->SetActive(true);
}

// Registers the label prefab and places the camera before a drum exists, since a drum's Start
// needs both. The tests make their drum with MakeDrum and run one frame to get its labels.
class DrumTest : public showroomtest::ShowroomTest
{
protected:
    void SetUp() override
    {
        ShowroomTest::SetUp();
        camera = MakeOrthographicCamera(game::texts::kDragCameraObject);
        // The drum 50 units in front of the camera, within the press ray's 100.
        vantor::Ref<ke::Transform>(camera->GetTransform())->set_position(ke::Vector3{0.0f, 0.0f, -50.0f});
        ::GameObject& prefab = MakeObject("Drum label");
        AddBehaviour<uikit::UILabel>(prefab);
        AddResource(game::texts::kDrumLabelPrefab, prefab);
    }
    // Returns a drum whose Start has not run yet, so a test can still change its fields or disable
    // it. The labels appear with the next frame, or when the test calls Start itself.
    template <class Drum> Drum* MakeDrum(std::initializer_list<const char*> items)
    {
        ::GameObject& holder = MakeObject("Drum");
        drumObject = &holder;
        ::GameObject& old = MakeObject("Old child");
        // A leftover child that Start has to remove; otherwise the child count would be one above
        // the number of texts.
        old.GetTransform().SetParent(&holder.GetTransform());
        DragHandler* drag = AddBehaviour<DragHandler>(holder);
        Drum* drum = AddBehaviour<Drum>(holder);
        drum->drag = drag;
        drum->texts = vantor::List<vantor::Ref<vantor::ManagedString>>::New();
        for (const char* item : items)
            drum->texts->Add(vantor::StringNew(item));
        return drum;
    }
    static float Alpha(const vantor::Ref<uikit::UILabel>& label) { return label->GetAlpha(); }
    static ke::Vector3 Place(const vantor::Ref<uikit::UILabel>& label)
    {
        return vantor::Ref<ke::Transform>(label->GetTransform())->get_localPosition();
    }

    ke::Camera* camera = nullptr;
    ::GameObject* drumObject = nullptr;
};

TEST_F(DrumTest, StartReplacesTheChildrenWithOneLabelPerTextAndHooksTheDrag)
{
    LabelDrum* drum = MakeDrum<LabelDrum>({"A", "B", "C", "D"});
    RunFrame();
    ASSERT_EQ(drum->labels->Count(), 4);
    EXPECT_EQ(drum->drumCamera.Get(), camera);
    for (int32_t i = 0; i < 4; ++i)
    {
        vantor::Ref<uikit::UILabel> label = drum->labels->At(i);
        EXPECT_EQ(Utf8(label->GetText()), std::string(1, char('A' + i)));
        vantor::Ref<ke::Transform> parent(vantor::Ref<ke::Transform>(label->GetTransform())->get_parent());
        EXPECT_EQ(parent.Get(), ManagedTransform(*drumObject));
    }
    RunFrame();
    // The old child went at the end of the start frame.
    EXPECT_EQ(drumObject->GetTransform().GetChildrenCount(), 4);
    vantor::Ref<DragHandler> drag = drum->drag;
    EXPECT_EQ(drag->space, game::DragSpace::Screen);
    ASSERT_NE(drag->gate.Get(), nullptr);
    // MakeDrum sets no gate, so this value comes from the drum's Start, which makes its own
    // collider the area that accepts a press.
    EXPECT_EQ(drag->gate.Get(), ManagedTransform(*drumObject)->get_collider());
    EXPECT_NE(drag->onRelease.Get(), nullptr);
}

// With four items the step is 90 degrees and the nearest index is -angle / 90, rounded. -45 gives
// 0.5 and rounds to 0, -135 gives 1.5 and rounds to 2. The selected index wraps that into 0 to 3:
// 590 gives -6.56, so nearest is -7 and selected is 1.
TEST_F(DrumTest, TheNearestIndexRoundsHalvesToEvenAndTheSelectedIndexIsNeverNegative)
{
    LabelDrum* drum = MakeDrum<LabelDrum>({"A", "B", "C", "D"});
    RunFrame();
    struct Case
    {
        float angle;
        // Not wrapped: it may be negative or lie past the last item, which keeps the number of
        // full turns.
        int32_t nearest;
        int32_t selected;
        const char* text;
    };
    const Case cases[] = {
        {-100.0f, 1, 1, "B"}, {100.0f, -1, 3, "D"}, {-45.0f, 0, 0, "A"},  {-135.0f, 2, 2, "C"},
        {45.0f, 0, 0, "A"},   {-400.0f, 4, 0, "A"}, {590.0f, -7, 1, "B"}, {0.0f, 0, 0, "A"},
    };
    for (const Case& c : cases)
    {
        drum->SetAngle(c.angle);
        EXPECT_EQ(drum->GetNearestIndex(), c.nearest) << c.angle;
        EXPECT_EQ(drum->GetSelectedIndex(), c.selected) << c.angle;
        EXPECT_EQ(Utf8(drum->GetSelectedText()), c.text) << c.angle;
    }
    // An index becomes an angle of -90 times the index and is not wrapped: 3 gives -270, and -2
    // gives 180, which selects item 2. JumpToIndex sets the current angle as well as the target,
    // so there is nothing left to ease.
    drum->SetTargetIndex(3);
    EXPECT_EQ(drum->targetAngle, -270.0f);
    drum->JumpToIndex(-2);
    EXPECT_EQ(drum->angle, 180.0f);
    EXPECT_EQ(drum->targetAngle, 180.0f);
    EXPECT_EQ(drum->GetSelectedIndex(), 2);
}

// Eight labels sit 45 degrees apart on a circle of radius 120, with the front at z -120. Alpha
// falls linearly from 1 at the front to 0 at 45 degrees; an angle of 350 counts as 10 degrees off,
// giving 1 - 10/45, or about 0.78.
TEST_F(DrumTest, TheHorizontalDrumPlacesLabelsOnItsCircleAndFadesThemAwayFromTheFront)
{
    LabelDrum* drum = MakeDrum<LabelDrum>({"A", "B", "C", "D", "E", "F", "G", "H"});
    RunFrame();
    struct Case
    {
        float angle;
        float alpha0; // the first label's alpha at that drum angle
    };
    // Front: opaque; 22.5 degrees: half; 45 and beyond: transparent; the back half: transparent.
    const Case cases[] = {{0.0f, 1.0f},   {22.5f, 0.5f},   {-22.5f, 0.5f},
                          {45.0f, 0.0f},  {60.0f, 0.0f},   {135.0f, 0.0f},
                          {180.0f, 0.0f}, {-170.0f, 0.0f}, {350.0f, 1.0f - 10.0f / 45.0f}};
    for (const Case& c : cases)
    {
        drum->SetAngle(c.angle);
        for (int32_t i = 0; i < 8; ++i)
        {
            const float a = (c.angle + float(i) * 45.0f) * 3.1415927f / 180.0f;
            const ke::Vector3 place = Place(drum->labels->At(i));
            EXPECT_NEAR(place.x, 120.0f * std::sin(a), 1e-3f) << c.angle << " " << i;
            EXPECT_EQ(place.y, 0.0f);
            EXPECT_NEAR(place.z, -120.0f * std::cos(a), 1e-3f) << c.angle << " " << i;
            // The small margin skips labels at exactly 90 degrees to the side, where rounding can
            // leave z a hair off zero.
            if (place.z > 1e-3f)
            {
                EXPECT_EQ(Alpha(drum->labels->At(i)), 0.0f) << c.angle << " " << i;
            }
        }
        EXPECT_NEAR(Alpha(drum->labels->At(0)), c.alpha0, 1e-4f) << c.angle;
    }
}

// Three items give a step of 120 degrees, and the sine now moves y with a negative sign while x
// stays 0. At 30 degrees the first label has alpha 1 - 30/45, about 0.33, and the second, at 150
// degrees, is transparent.
TEST_F(DrumTest, TheVerticalDrumTurnsAboutTheHorizontalAxis)
{
    VerticalLabelDrum* drum = MakeDrum<VerticalLabelDrum>({"1", "2", "3"});
    RunFrame();
    ASSERT_EQ(drum->labels->Count(), 3);
    drum->SetAngle(30.0f);
    for (int32_t i = 0; i < 3; ++i)
    {
        const float a = (30.0f + float(i) * 120.0f) * 3.1415927f / 180.0f;
        const ke::Vector3 place = Place(drum->labels->At(i));
        EXPECT_EQ(place.x, 0.0f);
        EXPECT_NEAR(place.y, -120.0f * std::sin(a), 1e-3f) << i;
        EXPECT_NEAR(place.z, -120.0f * std::cos(a), 1e-3f) << i;
    }
    EXPECT_NEAR(Alpha(drum->labels->At(0)), 1.0f - 30.0f / 45.0f, 1e-4f);
    EXPECT_EQ(Alpha(drum->labels->At(1)), 0.0f);
    drum->SetAngle(-130.0f);
    EXPECT_EQ(drum->GetNearestIndex(), 1);
    EXPECT_EQ(Utf8(drum->GetSelectedText()), "2");
    // At -130 the nearest index is 1 (130 / 120 = 1.08), so the snap aims at -120. A null argument
    // is accepted.
    drum->SnapToNearest(nullptr);
    EXPECT_EQ(drum->targetAngle, -120.0f);
}

TEST_F(DrumTest, ADragOnTheDrumTurnsItAndTheReleaseSnapsAndSelects)
{
    LabelDrum* drum = MakeDrum<LabelDrum>({"A", "B", "C", "D"});
    ::GameObject& dotsObject = MakeObject("Dots");
    game::PageDots* dots = AddBehaviour<game::PageDots>(dotsObject);
    // Binds the callback to the one-argument SetCurrent of the dots, so that a selection shows up
    // in their current field.
    drum->onSelect = game::DrumSelectCallback::New(
        dots, vantor::FindMethod(vantor::ClassOf<game::PageDots>(), "SetCurrent", 1));
    RunFrame();
    // The labels have no font: give the drum's collider a size the press can hit.
    auto* box = static_cast<::BoxCollider*>(drumObject->QueryComponent<::BoxCollider>());
    ASSERT_NE(box, nullptr);
    box->SetSize(Vector3f(400.0f, 100.0f, 1.0f));
    // An index no selection can give, so the 1 expected below must come from the callback.
    dots->current = -1;

    Mouse(true, ScreenX(0.0f), ScreenY(0.0f));
    RunFrame();
    EXPECT_TRUE(drum->drag->pressedOnGate);
    // Seven frames of 20 pixels to the left: half a degree per pixel.
    for (int frame = 1; frame <= 7; ++frame)
    {
        Mouse(true, ScreenX(-20.0f * float(frame)), ScreenY(0.0f));
        RunFrame();
    }
    // 140 pixels at half a degree each make about -70 degrees; the range leaves room around that.
    // The nearest item is then index 1 (70 / 90 = 0.78), hence the snap target of -90 after the
    // release.
    EXPECT_LT(drum->angle, -55.0f);
    EXPECT_GT(drum->angle, -75.0f);
    Mouse(false, ScreenX(-140.0f), ScreenY(0.0f));
    RunFrame();
    EXPECT_EQ(drum->targetAngle, -90.0f);
    EXPECT_EQ(dots->current, 1);
    // Then it eases onto the item by 12 × dt of the rest per frame.
    RunFrames(90);
    EXPECT_NEAR(drum->angle, -90.0f, 1e-3f);
    EXPECT_EQ(Utf8(drum->GetSelectedText()), "B");
    EXPECT_NEAR(Alpha(drum->labels->At(1)), 1.0f, 1e-3f);
}

// Start copes with an empty list, but the step between items has the item count as divisor, so the
// index operations raise. They do so before writing anything: angle and target are still 0
// afterwards.
TEST_F(DrumTest, AnEmptyDrumHasNoLabelsAndItsIndexOperationsRaise)
{
    LabelDrum* drum = MakeDrum<LabelDrum>({});
    RunFrame();
    EXPECT_EQ(drum->labels->Count(), 0);
    EXPECT_EQ(Raised([&] { drum->GetSelectedIndex(); }), "DivideByZeroException");
    EXPECT_EQ(Raised([&] { drum->SetTargetIndex(1); }), "DivideByZeroException");
    EXPECT_EQ(Raised([&] { drum->JumpToIndex(0); }), "DivideByZeroException");
    EXPECT_EQ(Raised([&] { drum->SnapToNearest(nullptr); }), "DivideByZeroException");
    EXPECT_EQ(drum->angle, 0.0f);
    EXPECT_EQ(drum->targetAngle, 0.0f);
}

TEST_F(DrumTest, ALabelPrefabThatIsNoGameObjectAndAMissingDragRaise)
{
    // Drops the label prefab that SetUp registered, so the name can be given to an asset of
    // another type.
    ResetResources();
    auto* asset = static_cast<TextAsset*>(
        ::Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
    AddResource(game::texts::kDrumLabelPrefab, *asset);
    LabelDrum* drum = MakeDrum<LabelDrum>({"A"});
    // Keeps the frame loop from calling Start on its own; the test calls it directly to catch the
    // exception.
    drum->set_enabled(false);
    EXPECT_EQ(Raised([&] { drum->Start(); }), "NullReferenceException");
    drum->drag = nullptr;
    // With no texts no label is built, so this exception comes from the missing drag handler and
    // not from the bad prefab.
    drum->texts = vantor::List<vantor::Ref<vantor::ManagedString>>::New();
    EXPECT_EQ(Raised([&] { drum->Start(); }), "NullReferenceException");
    EXPECT_EQ(Raised([&] { drum->Update(); }), "NullReferenceException");
}
} // namespace
} // namespace labeldrumtest
