// KavraEngine.Event over the engine's GUI state and input-event queue: new and used events, the type
// filters as a control sees them, the key-string parser, the queue, the current and master events, the
// ownership of wrapped records, equality and the modifier properties.

#include <cstring>
#include <string>
#include <vector>

#include "Managed/KavraEngine/GUI/Event.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Player/Input/InputEvent.h"
#include "Runtime/Player/Input/InputEventQueue.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;

// Encodes through a 512-byte stack buffer and returns an owning string, so a result can be
// compared after the buffer has gone. The texts compared in these tests are far shorter than that.
std::string EventText(const vantor::ManagedString* text)
{
    char buffer[512];
    return vantor::StringToUtf8(text, buffer, sizeof(buffer));
}

// Each test gets its own GUI state and input-event queue, built on top of the base engine setup.
// Events made through Keep, NewEvent or Keyboard are finalised in TearDown; an event that a test
// finalises itself must not be registered here as well.
class ManagedGUIEventTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        CreateGUIState();
        CreateInputEventQueue();
    }
    void TearDown() override
    {
        // The statics are cleared before the events are finalised, so neither still names a dead
        // event when the next test starts. The test of the current and master events relies on
        // starting without a master.
        ke::Event::s_Current = nullptr;
        ke::Event::s_MasterEvent = nullptr;
        for (vantor::Ref<ke::Event>& e : events)
            e->Finalize();
        events.clear();
        // The hot control lives in the shared GUI state and the filter test leaves it at 5, so it
        // is put back to 0 here.
        GetSharedGUIState().hotControl = 0;
        DestroyInputEventQueue();
        DestroyGUIState();
        EngineTest::TearDown();
    }

    // Finalised at the end of the test (the collector does not run them before the leak check).
    ke::Event* Keep(ke::Event* e)
    {
        events.push_back(e);
        return e;
    }
    ke::Event* NewEvent() { return Keep(ke::Event::New()); }
    // A null key is passed on as a null managed string, which keeps it distinct from the empty
    // string.
    ke::Event* Keyboard(const char* key) { return Keep(ke::Event::KeyboardEvent(key ? S(key) : nullptr)); }

    // The clip stack's mouse flag: set for a mouse inside the root area, clear far outside it.
    static void SetClipFlag(bool inside)
    {
        // The flag is worked out by Begin from the event's mouse position, so a throwaway event is
        // enough to set it. ASSERT_EQ leaves only this helper when it fails; the calling test
        // carries on.
        InputEvent event;
        event.mousePosition[0] = event.mousePosition[1] = inside ? 10.0f : 50000.0f;
        GetGUIState().clip.Begin(event);
        ASSERT_EQ(GetGUIState().clip.IsMouseInside(), inside);
    }

    // Gives the native record itself, not a copy, so it must not be used after the event is
    // finalised.
    static InputEvent& RecordOf(ke::Event* e) { return *static_cast<InputEvent*>(e->nativePtr); }

    std::vector<vantor::Ref<ke::Event>> events;
};

TEST_F(ManagedGUIEventTest, ANewEventIsIgnoredAndUseMarksItUsedEvenWithTheGUIDisabled)
{
    SetClipFlag(true);
    ke::Event* e = NewEvent();
    EXPECT_EQ(e->get_rawType(), 11);
    EXPECT_EQ(e->get_type(), ke::EventType::Ignore);
    EXPECT_EQ(e->ownsNative, 1);
    // Starts from a mouse down so that the 12 read below can only come from Use.
    e->set_type(ke::EventType::MouseDown);
    e->Use();
    EXPECT_EQ(e->get_rawType(), 12);
    // Disabling the GUI turns a mouse down into Ignore (see the first row of the next test), but a
    // used event has to stay Used.
    GetGUIState().enabled = 0;
    EXPECT_EQ(e->get_type(), ke::EventType::Used);
}

TEST_F(ManagedGUIEventTest, TypesAreFilteredAsTheGUIStateSeesThem)
{
    // One row is a complete GUI state, a raw type and the type a control should then see. The loop
    // sets every one of these inputs, so rows do not depend on their order.
    struct Case
    {
        const char* what;
        int enabled;
        bool clip;
        int32_t hot;
        // The control with keyboard focus. Key events are matched against this one, not the hot
        // control: with 5 hot and 6 focused, control 6 sees the key down and control 7 sees 11,
        // Ignore.
        int32_t keyboard;
        int type;
        int32_t control; // 0: the plain type getter
        int expected;
    };
    // The hot-control rows differ by one input at a time. With 5 hot and the clip flag off, a
    // mouse down gives 11 for control 6 and 0 for control 5; turning the flag on gives control 6
    // its 0 as well. Disabling the GUI hides a key down even from the focused control, while
    // layout passes with the GUI disabled, the flag off and another control hot.
    const Case cases[] = {
        {"disabled mouse down", 0, true, 0, 0, 0, 0, 11},
        {"disabled repaint", 0, true, 0, 0, 7, 0, 7},
        {"enabled, clip off, type 9", 1, false, 0, 0, 9, 0, 11},
        {"enabled, clip off, mouse move", 1, false, 0, 0, 2, 0, 2},
        {"enabled, clip off, validate command", 1, false, 0, 0, 13, 0, 13},
        {"enabled, clip off, mouse up", 1, false, 0, 0, 1, 0, 11},
        {"hot 5, mouse down for control 6", 1, false, 5, 0, 0, 6, 11},
        {"hot 5, mouse down for control 5", 1, false, 5, 0, 0, 5, 0},
        {"hot 5, mouse down for control 6, clip on", 1, true, 5, 0, 0, 6, 0},
        {"hot 5, key down for keyboard control 6", 1, false, 5, 6, 4, 6, 4},
        {"hot 5, key down for control 7", 1, false, 5, 6, 4, 7, 11},
        {"hot 5, disabled key down", 0, true, 5, 6, 4, 6, 11},
        {"hot 5, layout", 0, false, 5, 0, 8, 6, 8},
    };
    ke::Event* e = NewEvent();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetClipFlag(c.clip);
        GUIState& state = GetGUIState();
        state.enabled = c.enabled;
        state.keyboardControl = c.keyboard;
        GetSharedGUIState().hotControl = c.hot;
        e->set_type(static_cast<ke::EventType>(c.type));
        const ke::EventType seen = c.control == 0 ? e->get_type() : e->GetTypeForControl(c.control);
        EXPECT_EQ(static_cast<int>(seen), c.expected);
        // The core's own answer for the same record.
        const int core = c.control == 0 ? GetFilteredEventType(state, RecordOf(e))
                                        : GetEventTypeForControl(state, RecordOf(e), c.control);
        EXPECT_EQ(static_cast<int>(seen), core);
        // Filtering is only a view: the stored type must survive both getters.
        EXPECT_EQ(e->get_rawType(), c.type);
    }
}

TEST_F(ManagedGUIEventTest, KeyStringsBuildKeyDownEvents)
{
    struct Case
    {
        const char* key;
        int32_t modifiers;
        int32_t keyCode;
        char16_t character;
    };
    // The prefixes add up as bits: # is 1, ^ is 2, & is 4 and % is 8. Some named keys add 64, so
    // "^&up" gives 2 + 4 + 64 = 70. A prefixed letter loses its character ("#a" gives 0), but
    // "^space" and "%[5]" keep theirs. Names ignore case, and a prefix with no key after it keeps
    // its bits with key code 0.
    const Case cases[] = {
        {"#a", 1, 97, 0},
        {"a", 0, 97, u'a'},
        {"A", 0, 97, u'a'},
        {"#A", 1, 97, 0},
        {"^&up", 2 | 4 | 64, 273, 0},
        {"%[5]", 8, 261, u'5'},
        {"[.]", 0, 266, u'.'},
        {"equals", 0, 272, u'='},
        {"[equals]", 0, 272, u'='},
        {"enter", 0, 271, u'\n'},
        {"Page Down", 64, 281, 0},
        {"pgdown", 64, 281, 0},
        {"pgup", 64, 280, 0},
        {"backspace", 64, 8, 0},
        {"tab", 0, 9, 0},
        {"f1", 64, 282, 0},
        {"F15", 64, 296, 0},
        {"escape", 0, 27, 0},
        {"return", 0, 13, u'\n'},
        {"space", 0, 32, u' '},
        {"^space", 2, 32, u' '},
        {"mouse0", 0, 323, 0},
        {"#", 1, 0, 0},
        {"^&", 6, 0, 0},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        ke::Event* e = Keyboard(c.key);
        EXPECT_EQ(e->get_rawType(), 4);
        EXPECT_EQ(static_cast<int32_t>(e->get_modifiers()), c.modifiers);
        EXPECT_EQ(static_cast<int32_t>(e->get_keyCode()), c.keyCode);
        EXPECT_EQ(e->get_character(), c.character);
    }
    // Null raises nothing and gives the same result as the empty string: a key down without a key
    // code.
    ke::Event* none = Keyboard(nullptr);
    EXPECT_EQ(none->get_rawType(), 4);
    EXPECT_EQ(static_cast<int32_t>(none->get_keyCode()), 0);
}

// Guards against the 64 bit being cleared by assigning 0 to the whole field, which would turn the
// 1 + 2 = 3 of "#^space" into 0.
TEST_F(ManagedGUIEventTest, ReturnAndSpaceClearOnlyTheFunctionKeyBit)
{
    // Rows 47 and 48 clear bit 6 by read-modify-write: the prefix's bits stay.
    EXPECT_EQ(static_cast<int32_t>(Keyboard("#^space")->get_modifiers()), 3);
    EXPECT_EQ(static_cast<int32_t>(Keyboard("&return")->get_modifiers()), 4);
    // The navigation rows set it on top of the prefix.
    EXPECT_EQ(static_cast<int32_t>(Keyboard("#%home")->get_modifiers()), 1 | 8 | 64);
}

TEST_F(ManagedGUIEventTest, AnUnknownKeyNameLogsOneErrorAndLeavesTheKeyCode)
{
    // Far longer than any real key name, to run the error path on an oversized one. The string
    // must outlive the loop, which holds only its c_str pointer.
    const std::string longName(200, 'q');
    for (const char* key : {"x1", "#nosuchkey", longName.c_str()})
    {
        SCOPED_TRACE(key);
        // Created inside the loop and before the parse, so the count starts afresh for each name
        // and includes the error the parse logs.
        ScopedLogCapture capture;
        ke::Event* e = Keyboard(key);
        EXPECT_EQ(capture.Count(), 1u) << capture.All();
        EXPECT_EQ(static_cast<int32_t>(e->get_keyCode()), 0);
        EXPECT_EQ(e->get_rawType(), 4);
    }
}

TEST_F(ManagedGUIEventTest, PopEventCopiesTheFrontRecordAndRemovesIt)
{
    InputEvent queued;
    queued.type = InputEvent::kMouseUp;
    queued.mousePosition[0] = 12.5f;
    queued.keyCode = 9;
    queued.clickCount = 2;
    queued.SetCommandName("Copy");
    GetInputEventQueue()->PushEvent(queued);
    // Has no command name, so popping it into the event that already holds "Copy" shows whether
    // the old name is replaced.
    InputEvent second;
    second.type = InputEvent::kMouseDown;
    GetInputEventQueue()->PushEvent(second);
    EXPECT_EQ(ke::Event::GetEventCount(), 2);

    ke::Event* e = NewEvent();
    ASSERT_TRUE(ke::Event::PopEvent(e));
    EXPECT_EQ(ke::Event::GetEventCount(), 1);
    EXPECT_EQ(e->get_rawType(), 1);
    EXPECT_EQ(e->get_mousePosition().x, 12.5f);
    EXPECT_EQ(static_cast<int32_t>(e->get_keyCode()), 9);
    EXPECT_EQ(e->get_clickCount(), 2);
    // The command name is the copy's own: the queue's record is gone.
    EXPECT_EQ(EventText(e->get_commandName()), "Copy");
    // Both names read "Copy", so what differs here is the address: the popped record has storage
    // of its own.
    EXPECT_NE(RecordOf(e).GetCommandName(), queued.GetCommandName());
    ASSERT_TRUE(ke::Event::PopEvent(e));
    EXPECT_EQ(EventText(e->get_commandName()), "");
    EXPECT_EQ(e->get_commandName()->length, 0) << "the empty text, not null";
    // An empty queue leaves the event as it was.
    e->set_button(3);
    EXPECT_FALSE(ke::Event::PopEvent(e));
    EXPECT_EQ(e->get_button(), 3);
    EXPECT_EQ(ke::Event::GetEventCount(), 0);
    // The receiver is checked first.
    EXPECT_EQ(Catch([] { ke::Event::PopEvent(nullptr); }).message, "GetRef");
}

TEST_F(ManagedGUIEventTest, CurrentAndMasterEventsMoveTheGUIStateTogether)
{
    // Before any master event: null selects nothing.
    const Raised noMaster = Catch([] { ke::Event::set_current(nullptr); });
    EXPECT_EQ(noMaster.className, "NullReferenceException");
    ke::Event::Internal_MakeMasterEventCurrent();
    ke::Event* master = ke::Event::get_current();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master, ke::Event::s_MasterEvent.ptr);
    EXPECT_EQ(GetGUIState().currentEvent, master->nativePtr);
    ke::Event::Internal_MakeMasterEventCurrent();
    EXPECT_EQ(ke::Event::get_current(), master) << "made once";

    ke::Event* other = NewEvent();
    ke::Event::set_current(other);
    EXPECT_EQ(ke::Event::get_current(), other);
    EXPECT_EQ(GetGUIState().currentEvent, other->nativePtr);
    ke::Event::set_current(nullptr);
    EXPECT_EQ(ke::Event::get_current(), master);
    EXPECT_EQ(GetGUIState().currentEvent, master->nativePtr);

    // The engine's SetEvent fills the master record through the same pointer.
    InputEvent typed;
    typed.type = static_cast<InputEvent::Type>(4);
    typed.keyCode = 97;
    // SetEvent writes into the record that currentEvent points at. That is the master's record
    // again since the reset to null, so the key code shows up through the managed object.
    GetGUIState().SetEvent(typed);
    EXPECT_EQ(static_cast<int32_t>(master->get_keyCode()), 97);
    // The master was never passed to Keep, and TearDown only nulls the static, so it is finalised
    // here. The GUI state still holds its record pointer, which is why that is cleared right
    // after.
    ke::Event::s_MasterEvent->Finalize();
    GetGUIState().SetCurrentEvent(nullptr);
}

TEST_F(ManagedGUIEventTest, CopiesOwnTheirRecordAndWrappedRecordsAreNeverFreed)
{
    ke::Event* original = Keyboard("#x");
    ke::Event* copy = Keep(ke::Event::NewCopy(original));
    EXPECT_NE(copy->nativePtr, original->nativePtr);
    EXPECT_EQ(copy->ownsNative, 1);
    EXPECT_EQ(static_cast<int32_t>(copy->get_keyCode()), 120);
    const Raised nullCopy = Catch([] { ke::Event::NewCopy(nullptr); });
    EXPECT_EQ(nullCopy.className, "ArgumentException");
    EXPECT_FALSE(nullCopy.message.empty());

    InputEvent outside;
    outside.button = 7;
    // Not registered with Keep because it is finalised below, while the record is still in scope
    // on the stack.
    ke::Event* wrapper = ke::Event::NewFromPtr(&outside);
    EXPECT_EQ(wrapper->ownsNative, 0);
    EXPECT_EQ(wrapper->get_button(), 7);
    wrapper->Finalize(); // frees nothing: the record is still ours (ASan would report a bad free)
    EXPECT_EQ(outside.button, 7);

    // A managed event without a record: creating and finalising it raise nothing, but the getters,
    // the setter and Use listed here must each raise. Every call is caught separately, so one
    // cannot hide the next.
    ke::Event* empty = ke::Event::NewFromPtr(nullptr);
    for (auto call : std::vector<void (*)(ke::Event*)>{
             [](ke::Event* e) { e->get_rawType(); }, [](ke::Event* e) { e->get_type(); },
             [](ke::Event* e) { e->set_keyCode(ke::KeyCode::None); }, [](ke::Event* e) { e->Use(); },
             [](ke::Event* e) { e->get_mousePosition(); }, [](ke::Event* e) { e->get_commandName(); }})
        EXPECT_EQ(Catch([&] { call(empty); }).message, "GetRef");
    empty->Finalize();
}

TEST_F(ManagedGUIEventTest, KeyCodesKeepSixteenBitsAndTheModifierPropertiesOneBitEach)
{
    ke::Event* e = NewEvent();
    // 65537 is 0x10001, so keeping the low sixteen bits leaves 1.
    e->set_keyCode(static_cast<ke::KeyCode>(65537));
    EXPECT_EQ(static_cast<int32_t>(e->get_keyCode()), 1);
    e->set_modifiers(static_cast<ke::EventModifiers>(1 | 32));
    // The argument is a bit index, not a mask: bit 4 is 16, taking 33 to 49, and clearing it must
    // bring back exactly 33.
    e->SetModifierBit(4, true);
    EXPECT_EQ(static_cast<int32_t>(e->get_modifiers()), 1 | 16 | 32);
    EXPECT_TRUE(e->GetModifierBit(4));
    e->SetModifierBit(4, false);
    EXPECT_EQ(static_cast<int32_t>(e->get_modifiers()), 1 | 32);
    EXPECT_TRUE(e->GetModifierBit(5));
    EXPECT_FALSE(e->GetModifierBit(6));
    // The setter accepts a string but the name still reads back empty.
    e->set_commandName(S("ignored"));
    EXPECT_EQ(EventText(e->get_commandName()), "");
    const ke::Ray ray = e->get_mouseRay();
    EXPECT_EQ(ray.m_Origin.y, 1.0f);
    EXPECT_EQ(ray.m_Direction.y, 1.0f);
}

TEST_F(ManagedGUIEventTest, KindsEqualityAndHashes)
{
    // With the clip flag off a mouse up would be filtered to Ignore, so the flag is set before
    // mouse types are used.
    SetClipFlag(true);
    ke::Event* a = NewEvent();
    ke::Event* b = NewEvent();
    for (int type = 0; type <= 14; ++type)
    {
        a->set_type(static_cast<ke::EventType>(type));
        EXPECT_EQ(a->get_isMouse(), type < 4) << type;
        EXPECT_EQ(a->get_isKey(), type == 4 || type == 5) << type;
    }
    a->set_type(ke::EventType::MouseDrag);
    b->set_type(ke::EventType::MouseDrag);
    a->set_mousePosition({10.0f, 20.0f});
    // Floats near 20 are about 1.9e-6 apart, so this lands some 9.5e-6 away, which squares to
    // about 9.1e-11 and stays under the limit. The 2.0e-5 offset below squares to about 3.6e-10
    // and goes over it.
    b->set_mousePosition({10.0f, 20.0f + 9.0e-6f});
    EXPECT_TRUE(a->Equals(b)) << "squared distance below 9.99999944e-11";
    b->set_mousePosition({10.0f, 20.0f + 2.0e-5f});
    EXPECT_FALSE(a->Equals(b));
    a->set_type(ke::EventType::Repaint);
    b->set_type(ke::EventType::Repaint);
    EXPECT_FALSE(a->Equals(b));
    // The Repaint event that did not equal the other one still equals itself, and null compares as
    // false without raising.
    EXPECT_TRUE(a->Equals(a));
    EXPECT_FALSE(a->Equals(nullptr));

    ke::Event* k1 = Keyboard("#f2");
    ke::Event* k2 = Keyboard("#F2");
    EXPECT_TRUE(k1->Equals(k2));
    EXPECT_EQ(k1->GetHashCode(), k2->GetHashCode());
    // The key code 283 is multiplied by 37 first, then the modifiers 1 + 64 = 65 are or-ed in.
    // Equal events must hash alike, so "#f2" and "#F2" agree.
    EXPECT_EQ(k1->GetHashCode(), int32_t(283u * 37u | 65u));
    a->set_modifiers(static_cast<ke::EventModifiers>(2));
    // The event is a Repaint at (10, 20), yet the result is just 37 | 2 = 39, so its position
    // takes no part.
    EXPECT_EQ(a->GetHashCode(), 37 | 2);
}

TEST_F(ManagedGUIEventTest, TextForms)
{
    SetClipFlag(true);
    // A zero character is left out altogether, whereas empty modifiers are written as None. The
    // next check shows a character printed as its number, 97, not as a letter.
    EXPECT_EQ(EventText(Keyboard("#a")->ToString()), "Event:KeyDown   Modifiers:Shift   KeyCode:97");
    EXPECT_EQ(EventText(Keyboard("a")->ToString()), "Event:KeyDown   Character:97   Modifiers:None   KeyCode:97");
    ke::Event* e = NewEvent();
    e->set_type(ke::EventType::MouseDown);
    e->set_mousePosition({1.0f, 2.0f});
    EXPECT_EQ(EventText(e->ToString()), "Event:MouseDown   Position:(1.0, 2.0)   Modifiers:None");
    // The position set above is still in the record, but a layout event prints its type name
    // alone.
    e->set_type(ke::EventType::Layout);
    EXPECT_EQ(EventText(e->ToString()), "Layout");
}
} // namespace
} // namespace enginetest
