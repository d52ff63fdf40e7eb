// The touch-control sets over scripted touches from the device: where a pad press may begin, a second
// finger taking a pad over, toggles, the analog pad's smoothing, the messages by name and the class-wide
// queries.

#include <vector>

#include "Game/App/Tests/Services/ServicesTestSupport.h"
#include "Game/Vehicle/Input/InputHelpers.h"
#include "Game/Vehicle/Input/TouchSets.h"
#include "Game/Vehicle/Tests/InputTestSupport.h"
#include "Managed/KavraEngine/ManagedImages.h"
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
} // namespace
} // namespace touchsettest
