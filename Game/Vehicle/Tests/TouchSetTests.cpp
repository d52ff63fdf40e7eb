// The touch-control sets over scripted touches from the device: where a pad press may begin, a second
// finger taking a pad over, toggles, the analog pad's smoothing, the sticks' clamping, shaping and double
// taps, the swipe areas' roll-turned movement and held double taps, the messages by name and the class-wide
// queries.

#include <cmath>
#include <vector>

#include "Game/App/Tests/Services/ServicesTestSupport.h"
#include "Game/Vehicle/Input/InputHelpers.h"
#include "Game/Vehicle/Input/TiltInput.h"
#include "Game/Vehicle/Input/TouchSets.h"
#include "Game/Vehicle/Tests/InputTestSupport.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Managed/KavraEngine/Math/AnimationCurve.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/VantorException.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"

namespace touchsettest
{
// A receiver of the sets' messages: counts the calls of each method.
struct TouchReceiver : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TouchReceiver);
    int32_t held;
    int32_t pressed;
    int32_t released;
    int32_t up;
};

namespace
{
void Receiver_ctor(TouchReceiver* self, const vantor::Method*)
{
    kavraengine::ScriptBehaviour::Construct(vantor::Ref<TouchReceiver>(self).Get());
}
void Receiver_Held(TouchReceiver* self, const vantor::Method*)
{
    ++vantor::Ref<TouchReceiver>(self)->held;
}
void Receiver_Pressed(TouchReceiver* self, const vantor::Method*)
{
    ++vantor::Ref<TouchReceiver>(self)->pressed;
}
void Receiver_Released(TouchReceiver* self, const vantor::Method*)
{
    ++vantor::Ref<TouchReceiver>(self)->released;
}
void Receiver_Up(TouchReceiver* self, const vantor::Method*)
{
    ++vantor::Ref<TouchReceiver>(self)->up;
}
} // namespace

VANTOR_CLASS_BEGIN(TouchReceiver, "", "TouchReceiver", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(held, vantor::kFieldPublic)
VANTOR_FIELD(pressed, vantor::kFieldPublic)
VANTOR_FIELD(released, vantor::kFieldPublic)
VANTOR_FIELD(up, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Receiver_ctor)
VANTOR_METHOD("OnHeld", &Receiver_Held)
VANTOR_METHOD("OnPressed", &Receiver_Pressed)
VANTOR_METHOD("OnReleased", &Receiver_Released)
VANTOR_METHOD("OnUp", &Receiver_Up)
VANTOR_CLASS_END()

namespace
{
namespace ke = kavraengine;
using game::TouchMessage;
using game::TouchPad;
using game::TouchPadSet;
using game::TouchStick;
using game::TouchStickSet;
using game::TouchSwipeArea;
using game::TouchSwipeSet;
using servicestest::S;
using vantor::Ref;

constexpr vantor::DescribeFn kTouchSetTestClasses[] = {&TouchReceiver::VantorDescribe};
const bool s_TouchSetImageHandedOver =
    ke::AddScriptImage({"KavraTouchSetTests.dll", kTouchSetTestClasses, std::size(kTouchSetTestClasses)});

int TouchScreenWidth()
{
    return 1000;
}
int TouchScreenHeight()
{
    return 500;
}

class TouchSetTest : public inputtest::InputTest
{
protected:
    void SetUp() override
    {
        inputtest::InputTest::SetUp();
        ScreenHostFunctions screen;
        screen.width = &TouchScreenWidth;
        screen.height = &TouchScreenHeight;
        SetScreenHostFunctions(&screen);
    }
    void TearDown() override
    {
        SetScreenHostFunctions(nullptr);
        // The class-wide copies let go of the items, so that the collector frees their native curves.
        TouchPadSet::current = TouchPadSet::ItemList::New();
        TouchStickSet::current = TouchStickSet::ItemList::New();
        TouchSwipeSet::current = TouchSwipeSet::ItemList::New();
        game::TiltInput::shared = game::TiltInput::Shared{};
        inputtest::InputTest::TearDown();
    }

    TouchPadSet* MakePadSet()
    {
        ::GameObject& holder = MakeObject("Pads");
        return AddScript<TouchPadSet>(holder);
    }
    // A pad of the default size (100 pixels square on the 1000 x 500 screen) centred at the normalised
    // point, laid out and drawn once so that its hit rectangle is known.
    TouchPad* AddPad(TouchPadSet* set, const char* name, ke::Vector2 at)
    {
        Ref<TouchPad> pad(TouchPad::New());
        pad->name = S(name);
        pad->restValue = at;
        Ref<TouchPadSet>(set)->items->Add(pad);
        set->Layout();
        set->OnGUI();
        return pad.Get();
    }
    // One frame whose touches are the given ones (screen pixels, origin bottom left).
    void Frame(std::initializer_list<HostTouchRecord> touches)
    {
        device.touches.assign(touches);
        RunFrame();
    }
    static HostTouchRecord T(int finger, float x, float y, int phase)
    {
        HostTouchRecord record{};
        record.fingerId = finger;
        record.position[0] = record.rawPosition[0] = x;
        record.position[1] = record.rawPosition[1] = y;
        record.phase = phase;
        return record;
    }
    // A stick of the default size (base 100 pixels, radius 0.0375 of the screen width) at the screen
    // centre, drawn once; the game clock is moved past the double-tap window first.
    TouchStick* MakeStick(TouchStickSet*& set)
    {
        ::GameObject& holder = MakeObject("Sticks");
        set = AddScript<TouchStickSet>(holder);
        RunFrames(40);
        Ref<TouchStick> stick(TouchStick::New());
        stick->name = S("Look");
        Ref<TouchStickSet>(set)->items->Add(stick);
        set->Layout();
        set->OnGUI();
        return stick.Get();
    }
    // A swipe area of the default place: GUI pixels (400, 200) to (600, 300); the clock past the window.
    TouchSwipeArea* MakeSwipe(TouchSwipeSet*& set)
    {
        ::GameObject& holder = MakeObject("Swipes");
        set = AddScript<TouchSwipeSet>(holder);
        RunFrames(40);
        Ref<TouchSwipeArea> swipe(TouchSwipeArea::New());
        swipe->name = S("Orbit");
        Ref<TouchSwipeSet>(set)->items->Add(swipe);
        set->Layout();
        set->OnGUI();
        return swipe.Get();
    }
    static HostTouchRecord Moved(int finger, float x, float y, float dx, float dy)
    {
        HostTouchRecord record = T(finger, x, y, 1);
        record.deltaPosition[0] = dx;
        record.deltaPosition[1] = dy;
        return record;
    }
    // One frame with the mouse (screen pixels, origin bottom left) and no touches.
    void MouseFrame(bool held, float x, float y)
    {
        Input().SetMousePosition(x, y);
        Input().SetKeyState(kMouseButton0, held);
        Frame({});
    }
    static constexpr int kMouseButton0 = 323;
    static int State(const char* name)
    {
        if (TouchPadSet::WasPressed(S(name)))
            return 3;
        if (TouchPadSet::WasReleased(S(name)))
            return 2;
        return TouchPadSet::IsHeld(S(name)) ? 1 : 0;
    }
};

TEST_F(TouchSetTest, PadPressesBeginOnlyInsideAndASecondFingerTakesOver)
{
    TouchPadSet* set = MakePadSet();
    RunFrame();
    TouchPad* pad = AddPad(set, "Gas", ke::Vector2{0.5f, 0.5f});
    EXPECT_EQ(pad->rect.x, 450.0f);
    EXPECT_EQ(pad->rect.y, 200.0f);
    EXPECT_EQ(pad->rect.width, 100.0f);
    EXPECT_EQ(pad->rect.height, 100.0f);

    // Begun outside and slid in: not a press.
    Frame({T(1, 100.0f, 100.0f, game::kTouchBegan)});
    Frame({T(1, 500.0f, 250.0f, game::kTouchMoved)});
    EXPECT_EQ(pad->fingerId, -1);
    EXPECT_EQ(State("Gas"), 0);

    Frame({T(1, 500.0f, 250.0f, game::kTouchEnded), T(2, 490.0f, 260.0f, game::kTouchBegan)});
    EXPECT_EQ(pad->fingerId, 2);
    EXPECT_EQ(State("Gas"), 3);
    Frame({T(2, 490.0f, 260.0f, game::kTouchStationary)});
    EXPECT_EQ(State("Gas"), 1);
    // A second finger on the held pad takes it over; the first one's release no longer lets go.
    Frame({T(2, 490.0f, 260.0f, game::kTouchStationary), T(3, 520.0f, 230.0f, game::kTouchBegan)});
    EXPECT_EQ(pad->fingerId, 3);
    EXPECT_EQ(State("Gas"), 1);
    Frame({T(2, 490.0f, 260.0f, game::kTouchEnded), T(3, 520.0f, 230.0f, game::kTouchStationary)});
    EXPECT_EQ(State("Gas"), 1);
    Frame({T(3, 520.0f, 230.0f, game::kTouchCanceled)});
    EXPECT_EQ(pad->fingerId, -1);
    EXPECT_EQ(State("Gas"), 2);
    Frame({});
    EXPECT_EQ(State("Gas"), 0);
}

TEST_F(TouchSetTest, ToggleItemsChangeOnEveryPress)
{
    TouchPadSet* set = MakePadSet();
    RunFrame();
    TouchPad* pad = AddPad(set, "Lights", ke::Vector2{0.2f, 0.8f});
    pad->toggle = true;
    // Centre (200, 100) in GUI pixels: (200, 400) on the screen.
    std::vector<int> states;
    const auto press = [&]
    {
        Frame({T(0, 200.0f, 400.0f, game::kTouchBegan)});
        states.push_back(State("Lights"));
        Frame({T(0, 200.0f, 400.0f, game::kTouchStationary)});
        states.push_back(State("Lights"));
        Frame({T(0, 200.0f, 400.0f, game::kTouchEnded)});
        states.push_back(State("Lights"));
        Frame({});
        states.push_back(State("Lights"));
    };
    press();
    press();
    EXPECT_EQ(states, (std::vector<int>{3, 1, 1, 1, 2, 0, 0, 0}));
}

TEST_F(TouchSetTest, AnalogPadsFollowTheFingerWithSmoothing)
{
    TouchPadSet* set = MakePadSet();
    RunFrame();
    TouchPad* pad = AddPad(set, "Look", ke::Vector2{0.5f, 0.5f});
    pad->analog = true;
    pad->smoothingTime = 0.1f;
    Frame({T(4, 520.0f, 260.0f, game::kTouchBegan)});
    EXPECT_FLOAT_EQ(pad->targetValue.x, 0.52f);
    EXPECT_FLOAT_EQ(pad->targetValue.y, 0.52f);
    // One frame of 1/60 s moves a sixth of the way.
    EXPECT_NEAR(pad->value.x, 0.5f + 0.02f / 6.0f, 1e-4f);
    RunFrames(30);
    EXPECT_NEAR(pad->value.x, 0.52f, 1e-4f);
    Frame({T(4, 520.0f, 260.0f, game::kTouchEnded)});
    EXPECT_EQ(pad->targetValue.x, 0.5f);
    // A smoothing time below the frame time jumps at once.
    pad->smoothingTime = 0.0f;
    RunFrame();
    EXPECT_EQ(pad->value.x, 0.5f);
}

TEST_F(TouchSetTest, PadMessagesReachReceiversByNameInTheirState)
{
    TouchPadSet* set = MakePadSet();
    RunFrame();
    TouchPad* pad = AddPad(set, "Horn", ke::Vector2{0.5f, 0.5f});
    Ref<ke::GameObject> receiverObject(vantor::New<ke::GameObject>());
    receiverObject->Construct(S("Receiver"));
    Ref<TouchReceiver> receiver(receiverObject->AddComponent<TouchReceiver>());
    // A receiver without the method and a missing receiver are skipped without a report.
    Ref<ke::GameObject> silent(vantor::New<ke::GameObject>());
    silent->Construct(S("Silent"));
    pad->sendMessages = true;
    pad->heldMessages->Add(TouchMessage::New(receiverObject.Get(), S("OnHeld")));
    pad->pressedMessages->Add(TouchMessage::New(receiverObject.Get(), S("OnPressed")));
    pad->pressedMessages->Add(TouchMessage::New(silent.Get(), S("OnPressed")));
    pad->pressedMessages->Add(TouchMessage::New(nullptr, S("OnPressed")));
    pad->releasedMessages->Add(TouchMessage::New(receiverObject.Get(), S("OnReleased")));
    pad->upMessages->Add(TouchMessage::New(receiverObject.Get(), S("OnUp")));

    Frame({});
    Frame({T(0, 500.0f, 250.0f, game::kTouchBegan)});
    Frame({T(0, 500.0f, 250.0f, game::kTouchStationary)});
    Frame({T(0, 500.0f, 250.0f, game::kTouchStationary)});
    Frame({T(0, 500.0f, 250.0f, game::kTouchEnded)});
    EXPECT_GE(receiver->up, 1);
    EXPECT_EQ(receiver->pressed, 1);
    EXPECT_EQ(receiver->held, 2);
    EXPECT_EQ(receiver->released, 1);
    const int upBefore = receiver->up;
    Frame({});
    EXPECT_EQ(receiver->up, upBefore + 1);
    // Without sendMessages nothing is sent.
    pad->sendMessages = false;
    Frame({});
    EXPECT_EQ(receiver->up, upBefore + 1);
}

TEST_F(TouchSetTest, QueriesSeeDefaultsAndTheCopyOfTheLastUpdate)
{
    TouchPadSet::current = TouchPadSet::ItemList::New();
    EXPECT_FALSE(TouchPadSet::IsHeld(S("Gas")));
    EXPECT_FALSE(TouchPadSet::WasPressed(S("Gas")));
    EXPECT_FALSE(TouchPadSet::WasReleased(S("Gas")));

    TouchPadSet* set = MakePadSet();
    RunFrame();
    AddPad(set, "Gas", ke::Vector2{0.5f, 0.5f});
    Ref<TouchPadSet::ItemList> before(TouchPadSet::current);
    Frame({T(0, 500.0f, 250.0f, game::kTouchBegan)});
    EXPECT_NE(TouchPadSet::current.Get(), before.Get());
    EXPECT_NE(TouchPadSet::current.Get(), Ref<TouchPadSet>(set)->items.Get());
    EXPECT_TRUE(TouchPadSet::WasPressed(S("Gas")));
    // Names compare ordinally.
    EXPECT_FALSE(TouchPadSet::WasPressed(S("gas")));
    EXPECT_FALSE(TouchPadSet::IsHeld(S("Brake")));
    // The default name of a fresh item.
    EXPECT_TRUE(vantor::StringEqualsUtf8(Ref<TouchPad>(TouchPad::New())->name.Get(), "Pad"));
}

TEST_F(TouchSetTest, ANullItemEndsTheUpdateWithTheNullReferenceException)
{
    TouchPadSet* set = MakePadSet();
    RunFrame();
    TouchPad* pad = AddPad(set, "Gas", ke::Vector2{0.5f, 0.5f});
    Ref<TouchPadSet::ItemList> before(TouchPadSet::current);
    Ref<TouchPadSet>(set)->items->Add(Ref<TouchPad>());
    device.touches.assign({T(0, 500.0f, 250.0f, game::kTouchBegan)});
    EXPECT_THROW(set->UpdateItems(), vantor::ManagedException);
    // The items before the null one were updated; the class-wide copy was not replaced.
    EXPECT_EQ(pad->fingerId, 0);
    EXPECT_TRUE(pad->pressed);
    EXPECT_EQ(TouchPadSet::current.Get(), before.Get());
    Ref<TouchPadSet>(set)->items = nullptr;
    EXPECT_THROW(set->UpdateItems(), vantor::ManagedException);
}
TEST_F(TouchSetTest, StickDeflectionsAreClampedThenShapedByThePreviousMagnitude)
{
    TouchStickSet* set = nullptr;
    TouchStick* stick = MakeStick(set);
    EXPECT_EQ(stick->baseRect.x, 450.0f);
    EXPECT_EQ(stick->baseRect.width, 100.0f);
    EXPECT_EQ(stick->knobRect.width, 25.0f);
    // The centre jumps to where the finger lands (inside the base, off its middle).
    Frame({T(5, 510.0f, 240.0f, game::kTouchBegan)});
    EXPECT_TRUE(stick->pressed);
    EXPECT_FLOAT_EQ(stick->centreTarget.x, 0.51f);
    EXPECT_FLOAT_EQ(stick->centreTarget.y, 0.48f);
    EXPECT_EQ(stick->magnitude, 0.0f);
    // Far beyond the radius to the right: length 1 before shaping, shaped by the curve at 0 (0.1).
    Frame({T(5, 710.0f, 240.0f, game::kTouchMoved)});
    EXPECT_NEAR(stick->output.x, 0.1f, 1e-6f);
    EXPECT_NEAR(stick->output.y, 0.0f, 1e-6f);
    EXPECT_NEAR(stick->angle, 90.0f, 1e-3f);
    EXPECT_NEAR(stick->magnitude, 0.1f, 1e-6f);
    EXPECT_NEAR(stick->knobTarget.x, 0.51f + 0.0375f, 1e-6f);
    // The next update is shaped by the magnitude stored by this one.
    const float shape = Ref<ke::AnimationCurve>(stick->response)->Evaluate(0.1f);
    EXPECT_GT(shape, 0.1f);
    Frame({T(5, 710.0f, 240.0f, game::kTouchStationary)});
    EXPECT_NEAR(stick->output.x, shape, 1e-6f);
    EXPECT_NEAR(TouchStickSet::GetOutput(S("Look")).x, shape, 1e-6f);
    // Up and to the left: the vertical deflection is measured in screen-width units.
    const float r = 0.0375f;
    Frame({T(5, 500.0f, 245.0f, game::kTouchMoved)});
    const float dx = 0.5f - 0.51f, dy = (0.49f - 0.48f) * 500.0f / 1000.0f;
    const float length = std::sqrt(dx * dx + dy * dy) / r;
    EXPECT_NEAR(stick->angle, -std::acos(-dy / (length * r)) * 57.29578f, 1e-2f);
    EXPECT_LT(length, 1.0f);
    EXPECT_NEAR(stick->magnitude, length * Ref<ke::AnimationCurve>(stick->response)->Evaluate(shape), 1e-5f);
    float angle = 0.0f, magnitude = 0.0f;
    TouchStickSet::GetAngleAndMagnitude(S("Look"), angle, magnitude);
    EXPECT_EQ(angle, stick->angle);
    EXPECT_EQ(magnitude, stick->magnitude);
    Frame({T(5, 500.0f, 245.0f, game::kTouchEnded)});
    EXPECT_FALSE(stick->pressed);
    EXPECT_EQ(stick->output.x, 0.0f);
    EXPECT_EQ(stick->centreTarget.x, 0.5f);
    EXPECT_EQ(stick->fingerId, -1);
}

TEST_F(TouchSetTest, StickDoubleTapsCountOnlyInsideTheWindow)
{
    struct Case
    {
        int framesBetween;
        bool doubleTap;
    };
    TouchStickSet* set = nullptr;
    TouchStick* stick = MakeStick(set);
    for (const Case c : {Case{24, true}, Case{36, false}})
    {
        Frame({T(1, 500.0f, 250.0f, game::kTouchBegan)});
        EXPECT_FALSE(stick->doubleTapped);
        Frame({T(1, 500.0f, 250.0f, game::kTouchEnded)});
        // The release brings the centre home again; the base is drawn there.
        RunFrames(c.framesBetween - 2);
        set->OnGUI();
        Frame({T(2, 500.0f, 250.0f, game::kTouchBegan)});
        EXPECT_EQ(stick->doubleTapped, c.doubleTap) << c.framesBetween;
        EXPECT_EQ(TouchStickSet::WasDoubleTapped(S("Look")), c.doubleTap);
        EXPECT_EQ(TouchStickSet::IsDoubleTapHeld(S("Look")), c.doubleTap);
        // One update only for the tap; held until the release.
        Frame({T(2, 500.0f, 250.0f, game::kTouchStationary)});
        EXPECT_FALSE(TouchStickSet::WasDoubleTapped(S("Look")));
        EXPECT_EQ(TouchStickSet::IsDoubleTapHeld(S("Look")), c.doubleTap);
        Frame({T(2, 500.0f, 250.0f, game::kTouchEnded)});
        EXPECT_FALSE(TouchStickSet::IsDoubleTapHeld(S("Look")));
        RunFrames(60);
        set->OnGUI();
    }
}

TEST_F(TouchSetTest, StickQueriesBeforeAnyUpdateSeeDefaults)
{
    TouchStickSet::current = TouchStickSet::ItemList::New();
    EXPECT_EQ(TouchStickSet::GetOutput(S("Look")).x, 0.0f);
    EXPECT_EQ(TouchStickSet::GetOutput(S("Look")).y, 0.0f);
    float angle = 12.0f, magnitude = 34.0f;
    TouchStickSet::GetAngleAndMagnitude(S("Look"), angle, magnitude);
    EXPECT_EQ(angle, 12.0f);
    EXPECT_EQ(magnitude, 34.0f);
    EXPECT_FALSE(TouchStickSet::WasDoubleTapped(S("Look")));
    EXPECT_FALSE(TouchStickSet::IsDoubleTapHeld(S("Look")));
}

TEST_F(TouchSetTest, StickValuesReachReceiversAndTheTiltOffsets)
{
    TouchStickSet* set = nullptr;
    TouchStick* stick = MakeStick(set);
    game::TiltInput::shared = game::TiltInput::Shared{};
    Ref<ke::GameObject> receiverObject(vantor::New<ke::GameObject>());
    receiverObject->Construct(S("Receiver"));
    Ref<TouchReceiver> receiver(receiverObject->AddComponent<TouchReceiver>());
    stick->sendMessages = true;
    stick->publishToTilt = true;
    stick->doubleTapMessages->Add(TouchMessage::New(receiverObject.Get(), S("OnPressed")));
    stick->doubleTapHeldMessages->Add(TouchMessage::New(receiverObject.Get(), S("OnHeld")));
    // A value message to a method without the value parameter is skipped, not an error.
    stick->valueMessages->Add(TouchMessage::New(receiverObject.Get(), S("OnMissing")));
    Frame({T(1, 500.0f, 250.0f, game::kTouchBegan)});
    Frame({T(1, 700.0f, 250.0f, game::kTouchMoved)});
    EXPECT_NEAR(game::TiltInput::shared.yawOffset, 0.1f, 1e-6f);
    Frame({T(1, 700.0f, 250.0f, game::kTouchEnded)});
    RunFrames(5);
    set->OnGUI();
    Frame({T(2, 500.0f, 250.0f, game::kTouchBegan)});
    Frame({T(2, 500.0f, 250.0f, game::kTouchStationary)});
    EXPECT_EQ(receiver->pressed, 1);
    EXPECT_EQ(receiver->held, 2);
}
TEST_F(TouchSetTest, SwipesFollowTheFingerTurnedByTheDeviceRoll)
{
    TouchSwipeSet* set = nullptr;
    TouchSwipeArea* swipe = MakeSwipe(set);
    EXPECT_EQ(swipe->pixelRect.x, 400.0f);
    EXPECT_EQ(swipe->pixelRect.y, 200.0f);
    EXPECT_EQ(swipe->pixelRect.width, 200.0f);
    EXPECT_EQ(swipe->pixelRect.height, 100.0f);
    struct Case
    {
        float roll;
        bool follow;
        float x, y;
    };
    // 10 pixels to the right is 0.01 of the width; times the area's 0.2 (of either side) and 100.
    const Case cases[] = {{0.0f, true, 0.2f, 0.0f},
                          {90.0f, true, 0.0f, 0.2f},
                          {90.0f, false, 0.2f, 0.0f},
                          {-90.0f, true, 0.0f, -0.2f}};
    for (const Case& c : cases)
    {
        game::TiltInput::shared.roll = c.roll;
        swipe->followDeviceRoll = c.follow;
        Frame({Moved(0, 500.0f, 250.0f, 10.0f, 0.0f)});
        EXPECT_TRUE(swipe->touching);
        EXPECT_NEAR(TouchSwipeSet::GetOutput(S("Orbit")).x, c.x, 1e-6f) << c.roll << " " << c.follow;
        EXPECT_NEAR(TouchSwipeSet::GetOutput(S("Orbit")).y, c.y, 1e-6f) << c.roll << " " << c.follow;
    }
    // Outside the area nothing moves.
    Frame({Moved(0, 100.0f, 100.0f, 10.0f, 0.0f)});
    EXPECT_FALSE(swipe->touching);
    EXPECT_EQ(swipe->output.x, 0.0f);
    EXPECT_EQ(swipe->output.y, 0.0f);
}

TEST_F(TouchSetTest, SwipeDoubleTapsHoldWhileTheFingerStaysInside)
{
    TouchSwipeSet* set = nullptr;
    TouchSwipeArea* swipe = MakeSwipe(set);
    for (const int framesBetween : {24, 36})
    {
        const bool expected = framesBetween == 24;
        Frame({T(1, 500.0f, 250.0f, game::kTouchBegan)});
        EXPECT_FALSE(swipe->doubleTapped);
        Frame({T(1, 500.0f, 250.0f, game::kTouchEnded)});
        RunFrames(framesBetween - 2);
        Frame({T(2, 500.0f, 250.0f, game::kTouchBegan)});
        EXPECT_EQ(TouchSwipeSet::WasDoubleTapped(S("Orbit")), expected) << framesBetween;
        EXPECT_EQ(TouchSwipeSet::IsDoubleTapHeld(S("Orbit")), expected);
        Frame({T(2, 500.0f, 250.0f, game::kTouchStationary)});
        EXPECT_FALSE(TouchSwipeSet::WasDoubleTapped(S("Orbit")));
        EXPECT_EQ(TouchSwipeSet::IsDoubleTapHeld(S("Orbit")), expected);
        Frame({T(2, 500.0f, 250.0f, game::kTouchEnded)});
        EXPECT_FALSE(TouchSwipeSet::IsDoubleTapHeld(S("Orbit")));
        EXPECT_EQ(swipe->fingerId, -1);
        RunFrames(60);
    }
    // A held double tap ends as soon as no touch stays inside.
    Frame({T(3, 500.0f, 250.0f, game::kTouchBegan)});
    Frame({T(3, 500.0f, 250.0f, game::kTouchEnded)});
    Frame({T(4, 500.0f, 250.0f, game::kTouchBegan)});
    EXPECT_TRUE(swipe->doubleTapHeld);
    Frame({Moved(4, 100.0f, 100.0f, -400.0f, 0.0f)});
    EXPECT_FALSE(swipe->doubleTapHeld);
}

TEST_F(TouchSetTest, SwipeAreasAreClampedToTheScreenAndQueriesDefault)
{
    EXPECT_EQ(TouchSwipeSet::GetOutput(S("Orbit")).x, 0.0f);
    EXPECT_FALSE(TouchSwipeSet::WasDoubleTapped(S("Orbit")));
    EXPECT_FALSE(TouchSwipeSet::IsDoubleTapHeld(S("Orbit")));
    TouchSwipeSet* set = nullptr;
    TouchSwipeArea* swipe = MakeSwipe(set);
    swipe->area = ke::Rect{-0.5f, 0.7f, 2.0f, 0.5f};
    set->Layout();
    EXPECT_EQ(swipe->area.x, 0.0f);
    EXPECT_EQ(swipe->area.y, 0.7f);
    EXPECT_EQ(swipe->area.width, 1.0f);
    EXPECT_NEAR(swipe->area.height, 0.3f, 1e-6f);
    set->OnGUI();
    EXPECT_EQ(swipe->pixelRect.width, 1000.0f);
    EXPECT_EQ(swipe->pixelRect.y, 350.0f);
}

// Without a touch screen the sets follow the mouse as finger 100; with one the mouse changes nothing.
TEST_F(TouchSetTest, WithoutATouchScreenPadsFollowTheMouse)
{
    for (const bool touchScreen : {false, true})
    {
        device.touchSupported = touchScreen;
        TouchPadSet* set = MakePadSet();
        RunFrame();
        TouchPad* pad = AddPad(set, touchScreen ? "Brake" : "Gas", ke::Vector2{0.5f, 0.5f});
        const char* name = touchScreen ? "Brake" : "Gas";
        // Pressed outside and slid in: not a press.
        MouseFrame(true, 100.0f, 100.0f);
        MouseFrame(true, 500.0f, 250.0f);
        EXPECT_EQ(pad->fingerId, -1) << touchScreen;
        MouseFrame(false, 500.0f, 250.0f);
        std::vector<int> states;
        std::vector<int> fingers;
        for (const bool held : {true, true, false, false})
        {
            MouseFrame(held, 490.0f, 260.0f);
            states.push_back(State(name));
            fingers.push_back(pad->fingerId);
        }
        if (touchScreen)
        {
            EXPECT_EQ(states, (std::vector<int>{0, 0, 0, 0}));
            EXPECT_EQ(fingers, (std::vector<int>{-1, -1, -1, -1}));
        }
        else
        {
            EXPECT_EQ(states, (std::vector<int>{3, 1, 2, 0}));
            EXPECT_EQ(fingers, (std::vector<int>{game::kTouchSetMouseFinger, game::kTouchSetMouseFinger, -1, -1}));
            EXPECT_EQ(game::kTouchSetMouseFinger, 100);
        }
    }
}

TEST_F(TouchSetTest, WithoutATouchScreenSticksDeflectAndDoubleTapByTheMouse)
{
    device.touchSupported = false;
    TouchStickSet* set = nullptr;
    TouchStick* stick = MakeStick(set);
    MouseFrame(true, 510.0f, 240.0f);
    EXPECT_TRUE(stick->pressed);
    EXPECT_EQ(stick->fingerId, game::kTouchSetMouseFinger);
    EXPECT_FLOAT_EQ(stick->centreTarget.x, 0.51f);
    // Far to the right: clamped to length 1, the first frame shaped by 0.1.
    MouseFrame(true, 710.0f, 240.0f);
    EXPECT_NEAR(stick->output.x, 0.1f, 1e-6f);
    EXPECT_NEAR(stick->angle, 90.0f, 1e-3f);
    MouseFrame(false, 710.0f, 240.0f);
    EXPECT_FALSE(stick->pressed);
    EXPECT_EQ(stick->fingerId, -1);
    EXPECT_EQ(stick->output.x, 0.0f);
    // A second click 0.4 s after the first is a double tap, for one update; held until the release.
    RunFrames(40);
    set->OnGUI();
    MouseFrame(true, 500.0f, 250.0f);
    MouseFrame(false, 500.0f, 250.0f);
    RunFrames(22);
    set->OnGUI();
    MouseFrame(true, 500.0f, 250.0f);
    EXPECT_TRUE(TouchStickSet::WasDoubleTapped(S("Look")));
    MouseFrame(true, 500.0f, 250.0f);
    EXPECT_FALSE(TouchStickSet::WasDoubleTapped(S("Look")));
    EXPECT_TRUE(TouchStickSet::IsDoubleTapHeld(S("Look")));
    MouseFrame(false, 500.0f, 250.0f);
    EXPECT_FALSE(TouchStickSet::IsDoubleTapHeld(S("Look")));

    // With a touch screen the mouse moves no stick.
    device.touchSupported = true;
    RunFrames(60);
    set->OnGUI();
    MouseFrame(true, 500.0f, 250.0f);
    EXPECT_FALSE(stick->pressed);
    EXPECT_EQ(stick->fingerId, -1);
    MouseFrame(false, 500.0f, 250.0f);
}

TEST_F(TouchSetTest, WithoutATouchScreenSwipesFollowTheHeldMouse)
{
    device.touchSupported = false;
    TouchSwipeSet* set = nullptr;
    TouchSwipeArea* swipe = MakeSwipe(set);
    MouseFrame(false, 500.0f, 250.0f);
    EXPECT_FALSE(swipe->touching);
    MouseFrame(true, 500.0f, 250.0f);
    EXPECT_TRUE(swipe->touching);
    EXPECT_EQ(swipe->output.x, 0.0f);
    // 10 pixels to the right is 0.01 of the width; times the area's 0.2 and 100.
    MouseFrame(true, 510.0f, 250.0f);
    EXPECT_NEAR(TouchSwipeSet::GetOutput(S("Orbit")).x, 0.2f, 1e-6f);
    // Moved without the button: nothing.
    MouseFrame(false, 530.0f, 250.0f);
    EXPECT_FALSE(swipe->touching);
    EXPECT_EQ(swipe->output.x, 0.0f);
    // Two clicks 0.4 s apart: a double tap held while the button stays down inside.
    RunFrames(60);
    MouseFrame(true, 500.0f, 250.0f);
    EXPECT_FALSE(swipe->doubleTapHeld);
    MouseFrame(false, 500.0f, 250.0f);
    RunFrames(22);
    MouseFrame(true, 500.0f, 250.0f);
    EXPECT_TRUE(TouchSwipeSet::IsDoubleTapHeld(S("Orbit")));
    MouseFrame(true, 500.0f, 250.0f);
    EXPECT_TRUE(TouchSwipeSet::IsDoubleTapHeld(S("Orbit")));
    MouseFrame(false, 500.0f, 250.0f);
    EXPECT_FALSE(TouchSwipeSet::IsDoubleTapHeld(S("Orbit")));

    // With a touch screen the held mouse moves no swipe.
    device.touchSupported = true;
    MouseFrame(true, 500.0f, 250.0f);
    MouseFrame(true, 520.0f, 250.0f);
    EXPECT_FALSE(swipe->touching);
    EXPECT_EQ(swipe->output.x, 0.0f);
    MouseFrame(false, 520.0f, 250.0f);
}
} // namespace
} // namespace touchsettest
