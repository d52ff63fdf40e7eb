// The immediate-mode GUI state: control IDs matched by hint from pass to pass, the shared counter outside
// OnGUI, used events, named controls, the event filtering table, Tab cycling over the behaviours' lists,
// tooltips, the begin and end of a call, the persistent state, GUIContent conversion and the script
// behaviours' GUI entries the library's start-up installs.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/Tests/GUITestSupport.h"
#include "Runtime/Scripting/ScriptBehaviourServices.h"

namespace
{
// Calls the GUI state directly, without a manager, and checks what it hands to controls. Pass
// plays one OnGUI call: it begins the state on an ID list, asks for one ID per hint and ends it,
// so running the same list again shows which IDs survive. The current event's type steers much of
// this, and tests write it straight into the state's record before a pass. The hot control and the
// ID counter sit in a shared state beyond the one under test, so tests compare against its
// starting value or put it back.
class GUIStateTest : public guitest::GUIFixture
{
protected:
    // The base fixture has to run first, as the state is expected to exist after it. If the
    // assertion fails, the test framework skips the test body, so the null state pointer is never
    // used.
    void SetUp() override
    {
        GUIFixture::SetUp();
        ASSERT_NE(GetGUIStatePtr(), nullptr);
        state = &GetGUIState();
    }
    // One pass of the list over the hints with the current event's type; the IDs.
    std::vector<int32_t> Pass(ControlIDList& list, const std::vector<int32_t>& hints, int focus = 0)
    {
        // Beginning a call starts the matching at the front of the list again; without it the
        // hints would be searched from where the last pass stopped.
        state->BeginOnGUI(list);
        std::vector<int32_t> ids;
        for (int32_t hint : hints)
            ids.push_back(state->GetControlID(hint, focus));
        state->EndOnGUI();
        return ids;
    }
    void SetEventType(int type)
    {
        state->GetCurrentEvent().type = InputEvent::Type(type);
    }
    GUIState* state = nullptr;
};

// Hints only have to differ from one another here; their values play no part in the IDs.
constexpr int32_t A = 100, B = 200, C = 300, X = 400;

TEST_F(GUIStateTest, ControlIDsFollowTheOrderOfTheRequests)
{
    ControlIDList list;
    SetEventType(7);
    const std::vector<int32_t> first = Pass(list, {A, B, C});
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[1], first[0] + 1);
    EXPECT_EQ(first[2], first[0] + 2);
    EXPECT_EQ(Pass(list, {A, B, C}), first);
    // B's entry is passed over and stays.
    EXPECT_EQ(Pass(list, {A, C}), (std::vector<int32_t>{first[0], first[2]}));
    EXPECT_EQ(Pass(list, {A, B, C}), first);
    // X is new; B now lies before the position and gets a fresh ID after X's.
    const std::vector<int32_t> shifted = Pass(list, {A, X, B});
    EXPECT_EQ(shifted[0], first[0]);
    EXPECT_EQ(shifted[1], first[2] + 1);
    EXPECT_EQ(shifted[2], first[2] + 2);
    // With first IDs n, n + 1 and n + 2, the shifted pass returned n, n + 3 and n + 4. Old entries
    // are never dropped, so the list now holds A, B, C, X and a second B.
    EXPECT_EQ(list.GetEntries().size(), 5u);
    // A control requested without a rect holds this marker of four -1 values.
    const ControlIDEntry& entry = list.GetEntries()[0];
    EXPECT_EQ(entry.rect, (Rectf{-1, -1, -1, -1}));
}

TEST_F(GUIStateTest, OutsideOnGUITheSharedCounterAnswersAndAUsedEventGivesMinusOne)
{
    const int32_t next = GetSharedGUIState().nextControlID;
    // No list is current here, so there is nothing to match a hint against, and the same hint gets
    // a new ID on each request.
    EXPECT_EQ(state->GetControlID(A, 0), next);
    EXPECT_EQ(state->GetControlID(A, 0), next + 1);
    ControlIDList list;
    // On a used event the request stops early: the list gets no entry and the shared counter stays
    // where the two requests above left it.
    SetEventType(InputEvent::kUsed);
    EXPECT_EQ(Pass(list, {A, B}), (std::vector<int32_t>{-1, -1}));
    EXPECT_TRUE(list.GetEntries().empty());
    EXPECT_EQ(GetSharedGUIState().nextControlID, next + 2);
    // A pass with a million requests that never repeat grows the list by one entry a request.
    SetEventType(7);
    state->BeginOnGUI(list);
    for (int32_t hint = 0; hint < 1000000; ++hint)
        state->GetControlID(hint, 0);
    state->EndOnGUI();
    EXPECT_EQ(list.GetEntries().size(), 1000000u);
}

TEST_F(GUIStateTest, RectsAreKeptForKeyboardControlsOutsideLayoutAndNamesSkipPassiveControls)
{
    ControlIDList list;
    const Rectf rect{1, 2, 3, 4};
    struct Case
    {
        int type, focus;
        bool stored;
    };
    // The columns are event type, focus value and whether the rect is kept. Focus 1 and 3 keep it
    // and 0 and 2 do not, while on type 8, the layout pass, even focus 1 leaves the marker in
    // place.
    const Case cases[] = {{7, 1, true}, {7, 0, false}, {7, 2, false}, {8, 1, false}, {0, 3, true}};
    for (const Case& c : cases)
    {
        ControlIDList fresh;
        SetEventType(c.type);
        state->BeginOnGUI(fresh);
        state->GetControlID(A, c.focus, rect);
        state->EndOnGUI();
        EXPECT_EQ(fresh.GetEntries()[0].rect == rect, c.stored) << c.type << " " << c.focus;
    }

    SetEventType(7);
    state->BeginOnGUI(list);
    // The name waits for the next control that can take it. The control with focus 2 passes it by,
    // the one with focus 0 takes it, and taking it clears the pending name.
    state->SetNextControlName(u"ok");
    const int32_t passive = state->GetControlID(A, 2);
    // The map may not exist before a first name is stored, so both a null map and a map without
    // the name are accepted.
    EXPECT_TRUE(state->namedControls == nullptr || state->namedControls->count(u"ok") == 0);
    const int32_t named = state->GetControlID(B, 0);
    state->EndOnGUI();
    ASSERT_NE(state->namedControls, nullptr);
    EXPECT_EQ(state->namedControls->at(u"ok"), std::make_pair(named, -1));
    EXPECT_NE(passive, named);
    EXPECT_EQ(state->nextControlName, nullptr);
}

TEST_F(GUIStateTest, EventTypesAreFilteredByEnabledHotControlAndTheMouse)
{
    // The mouse inside the root area, or outside a pushed area.
    InputEvent& event = state->GetCurrentEvent();
    const auto place = [&](bool inside) {
        event.mousePosition[0] = inside ? 20.0f : 500.0f;
        event.mousePosition[1] = 20.0f;
        // The position is written before the clip stack begins, because pushing an area rewrites
        // the event's mouse position into that area's coordinates. The area spans 0 to 100, so x =
        // 20 is inside and x = 500 outside.
        state->clip.Begin(event);
        state->clip.Push(event, Rectf{0, 0, 100, 100}, Vector2f(), Vector2f(), false);
    };
    struct Case
    {
        int type, enabled, hot;
        bool inside;
        int control, filtered, forControl;
    };
    // Read a row as type, enabled, hot control, mouse inside, asking control, then the two
    // expected results. In {3, 1, 5, false, 6, 3, 11} a drag keeps its type in general, yet
    // control 6 sees it as ignored because control 5 is hot; the next row asks for control 5
    // itself, which gets 3.
    const Case cases[] = {
        {0, 1, 0, true, 6, 0, 0},     {0, 1, 0, false, 6, 11, 11},  {9, 1, 0, false, 6, 11, 11},
        {3, 1, 0, false, 6, 3, 3},    {7, 1, 0, false, 6, 7, 7},    {13, 1, 0, false, 6, 13, 13},
        {0, 0, 0, true, 6, 11, 11},   {7, 0, 0, true, 6, 7, 7},     {8, 0, 0, true, 6, 8, 8},
        {12, 0, 0, true, 6, 12, 12},  {4, 0, 0, true, 6, 11, 11},   {3, 1, 5, false, 6, 3, 11},
        {3, 1, 5, false, 5, 3, 3},    {0, 1, 5, true, 6, 0, 0},     {4, 1, 5, false, 6, 4, 11},
        {4, 1, 5, false, 9, 4, 4},    {4, 0, 5, true, 5, 11, 11},   {7, 0, 5, false, 6, 7, 7},
        {3, 0, 5, true, 5, 11, 11},   {-1, 1, 0, false, 6, -1, -1}, {16, 1, 0, false, 6, 16, 16},
        {2147483647, 0, 5, false, 6, 11, 2147483647},
    };
    // Control 9 has the keyboard focus in all rows. That is why a key event of type 4 with control
    // 5 hot still reaches 9 but is ignored for 6.
    state->keyboardControl = 9;
    for (const Case& c : cases)
    {
        SetEventType(c.type);
        place(c.inside);
        ASSERT_EQ(state->clip.IsMouseInside(), c.inside);
        state->enabled = c.enabled;
        GetSharedGUIState().hotControl = c.hot;
        EXPECT_EQ(GetFilteredEventType(*state, event), c.filtered) << c.type << " " << c.enabled << " " << c.hot;
        EXPECT_EQ(GetEventTypeForControl(*state, event, c.control), c.forControl)
            << c.type << " " << c.enabled << " " << c.hot << " " << c.control;
    }
    GetSharedGUIState().hotControl = 0;
    state->enabled = 1;
}

TEST_F(GUIStateTest, TabCyclesOverTheListsOfAPassWrapping)
{
    // Three behaviours with keyboard controls (1, 2), (3) and none; a key-down pass with the focus given.
    ControlIDList first, second, third;
    SetEventType(7);
    const std::vector<int32_t> ids12 = Pass(first, {A, B}, 1);
    const std::vector<int32_t> ids3 = Pass(second, {C}, 1);
    Pass(third, {X}, 0);
    // The focus is set first, then all three lists run a whole key-down pass, as the cycling works
    // on what such a pass left behind and must come after it.
    const auto keyDownPass = [&](int32_t focused) {
        state->keyboardControl = focused;
        SetEventType(4);
        Pass(first, {A, B}, 1);
        Pass(second, {C}, 1);
        Pass(third, {X}, 0);
    };
    const std::vector<ControlIDList*> lists = {&first, &second, &third};
    keyDownPass(ids12[1]);
    state->CycleKeyboardFocus(lists, true);
    EXPECT_EQ(state->keyboardControl, ids3[0]);
    keyDownPass(ids12[0]);
    state->CycleKeyboardFocus(lists, true);
    EXPECT_EQ(state->keyboardControl, ids12[1]);
    // Going back from the first control leaves the first list. The third list has no keyboard
    // control and is skipped, so the focus lands in the second.
    keyDownPass(ids12[0]);
    state->CycleKeyboardFocus(lists, false);
    EXPECT_EQ(state->keyboardControl, ids3[0]) << "the nearest preceding list with a control, wrapping";
    keyDownPass(ids3[0]);
    state->CycleKeyboardFocus(lists, true);
    EXPECT_EQ(state->keyboardControl, ids12[0]) << "wrapping to the first list";
    // Nothing focused: forward from the first list, backward from the last.
    keyDownPass(0);
    state->CycleKeyboardFocus(lists, true);
    EXPECT_EQ(state->keyboardControl, ids12[0]);
    keyDownPass(0);
    state->CycleKeyboardFocus(lists, false);
    EXPECT_EQ(state->keyboardControl, ids3[0]);
    // No lists at all give no focus.
    state->CycleKeyboardFocus({}, true);
    EXPECT_EQ(state->keyboardControl, 0);
}

TEST_F(GUIStateTest, ACallResetsItsValuesAndItsEndFreesTheTexts)
{
    ControlIDList list;
    // These values all differ from what a call starts with, so the checks below show a real reset
    // and not leftovers.
    state->color = ColorRGBAf(0, 0, 0, 0);
    state->enabled = 0;
    state->changed = 1;
    state->depth = 7;
    const int depth = state->onGUIDepth;
    state->BeginOnGUI(list);
    EXPECT_EQ(state->currentIDList, &list);
    EXPECT_EQ(state->color, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(state->contentColor, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(state->enabled, 1);
    EXPECT_EQ(state->changed, 0);
    EXPECT_EQ(state->depth, 1);
    EXPECT_EQ(state->onGUIDepth, depth + 1);
    const UTF16String tip("tip");
    state->SetTooltip(tip);
    state->SetKeyboardTooltip(tip);
    ASSERT_NE(state->tooltip, nullptr);
    EXPECT_EQ(state->tooltip->length, 3);
    EXPECT_TRUE(state->tooltip->owns);
    // No control takes this name before the call ends. Dropping it there keeps it from sticking to
    // the first control of the next call.
    state->SetNextControlName(u"pending");
    state->EndOnGUI();
    EXPECT_EQ(state->tooltip, nullptr);
    EXPECT_EQ(state->keyboardTooltip, nullptr);
    EXPECT_EQ(state->nextControlName, nullptr);
    EXPECT_EQ(state->currentIDList, nullptr);
    EXPECT_EQ(state->onGUIDepth, depth);
}

TEST_F(GUIStateTest, ThePersistentStateMovesInAndOut)
{
    PersistentGUIState kept;
    kept.keyboardControl = 42;
    kept.keyboardFocusAllowed = 0;
    kept.windows = std::make_unique<GUIWindowList>();
    kept.namedControls = std::make_unique<GUIState::NamedControls>();
    // Kept to compare identities later: the same list object has to travel in and out, which a
    // copy would not show.
    GUIWindowList* windows = kept.windows.get();
    state->LoadPersistentState(kept);
    EXPECT_EQ(state->keyboardControl, 42);
    EXPECT_EQ(state->keyboardFocusAllowed, 0);
    EXPECT_EQ(state->windows.get(), windows);
    // Loading moves the window list and the named controls out of the kept record, and storing
    // moves them back and leaves the state's pointers null. The focus is a plain value: 42 goes in
    // and 7 comes out.
    EXPECT_EQ(kept.windows, nullptr);
    state->keyboardControl = 7;
    state->StorePersistentState(kept);
    EXPECT_EQ(kept.keyboardControl, 7);
    EXPECT_EQ(kept.windows.get(), windows);
    EXPECT_EQ(state->windows, nullptr);
    EXPECT_EQ(state->namedControls, nullptr);
}

TEST_F(GUIStateTest, SetEventCopiesIntoTheCurrentRecordAndSetCurrentEventSwitchesIt)
{
    InputEvent incoming;
    incoming.type = InputEvent::Type(4);
    incoming.character = 'x';
    incoming.SetCommandName("Copy");
    state->SetEvent(incoming);
    EXPECT_EQ(state->GetCurrentEvent().type, 4);
    EXPECT_STREQ(state->GetCurrentEvent().GetCommandName(), "Copy");
    InputEvent other;
    // Switches the pointer without copying, so the event has to outlive its use as the current
    // one. Passing null goes back to the state's own record, which still holds the x set above.
    state->SetCurrentEvent(&other);
    EXPECT_EQ(&state->GetCurrentEvent(), &other);
    state->SetCurrentEvent(nullptr);
    EXPECT_EQ(state->GetCurrentEvent().character, 'x');
}

TEST_F(GUIStateTest, ContentConversionKeepsLiveTexturesAndWarnsForNull)
{
    Texture2D& texture = MakeTexture(4, 4);
    ManagedGUIContentView view;
    view.imageInstanceID = texture.GetInstanceID();
    // The returned reference is to one shared record that the next conversion overwrites, so its
    // values have to be read before another call.
    GUIContent& content = GetTempGUIContent(&view);
    EXPECT_EQ(content.image, texture.GetInstanceID());
    EXPECT_EQ(content.text.length, 0);
    // This ID belongs to a live object of another class, so a lookup by ID alone isn't enough; the
    // type has to match too.
    view.imageInstanceID = guiShader->GetInstanceID();
    EXPECT_EQ(GetTempGUIContent(&view).image, 0) << "not a texture";
    view.imageInstanceID = 123456;
    EXPECT_EQ(GetTempGUIContent(&view).image, 0) << "no object";
    ScopedLogCapture log;
    GUIContent& none = GetTempGUIContent(nullptr);
    EXPECT_EQ(&none, &content);
    EXPECT_EQ(none.text.length, 0);
    EXPECT_EQ(none.image, 0);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_NE(log.All().find("GUIContent is null. Use GUIContent.none."), std::string::npos) << log.All();
}

TEST_F(GUIStateTest, TheBehaviourEntriesRunTheClipAndTheStateAroundACall)
{
    const ScriptBehaviourServices& services = GetBridgeBehaviourServices();
    ASSERT_NE(services.createObjectGUIState, nullptr);
    ASSERT_NE(services.currentEventType, nullptr);
    ControlIDList* list = services.createObjectGUIState();
    ASSERT_NE(list, nullptr);
    InputEvent& event = state->GetCurrentEvent();
    event.type = InputEvent::Type(7);
    event.mousePosition[0] = 30;
    event.mousePosition[1] = 40;
    const int depth = state->onGUIDepth;
    // The landed order: clip begin, state begin, the script, state end, clip end; nested calls count.
    services.beginOnGUI();
    services.beginObjectState(*list);
    EXPECT_EQ(state->onGUIDepth, depth + 1);
    ControlIDList inner;
    // A nested call raises the depth to 2 above the start, and ending it must leave the outer call
    // running.
    services.beginObjectState(inner);
    EXPECT_EQ(state->onGUIDepth, depth + 2);
    services.endObjectState();
    // Left on the stack on purpose. The area starts at x = 10, so the mouse moves from 30 to 20,
    // and ending the clip logs the surplus area and still brings the 30 back.
    state->clip.Push(event, Rectf{10, 10, 50, 50}, Vector2f(), Vector2f(), false);
    EXPECT_EQ(event.mousePosition[0], 20.0f);
    services.endObjectState();
    {
        ScopedLogCapture log;
        services.endOnGUI();
        EXPECT_NE(log.All().find("You are pushing more GUIClips than you are popping"), std::string::npos);
    }
    EXPECT_EQ(state->onGUIDepth, depth);
    EXPECT_EQ(event.mousePosition[0], 30.0f);
    EXPECT_EQ(services.currentEventType(), 7);
    // The exception path: the clip stack emptied, the state ended.
    services.beginOnGUI();
    services.beginObjectState(*list);
    services.endOnGUIThroughException();
    services.endObjectState();
    EXPECT_TRUE(state->clip.GetStack().empty());
    EXPECT_EQ(state->onGUIDepth, depth);
    EXPECT_EQ(state->currentIDList, nullptr);
    // The list came from the service table, so it is also freed there.
    services.destroyObjectGUIState(list);
}
} // namespace
