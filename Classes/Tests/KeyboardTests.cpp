/*
 * Drives the on-screen keyboard from both ends: ScreenKeyboardRecord and the ScreenKeyboard
 * functions act as the engine, while HostKeyboard plays the user and the system by typing,
 * pressing Return, tapping toolbar items and moving the keyboard's frame. The tests then compare
 * what the engine reads back with the state of the views held by KeyboardDelegate. That delegate
 * is one object per process, so the fixture releases it after each test. Opening takes two steps:
 * the record's Open, then showUI, without which the views do not come up. The last test checks
 * that breaking the single-instance rule ends the process.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/HeadlessShell.h"
#include "Classes/KavraShell.h"
#include "Classes/UI/Keyboard.h"
#include "Platform/Host/NotificationCenter.h"
#include "Platform/Host/StatusBar.h"
#include "Platform/Host/TextInput.h"
#include "Runtime/iOS/DeviceIdentity.h"
#include "Runtime/iOS/ScreenKeyboard.h"

namespace
{
// A portrait main view of 320 x 480 points with the status bar shown; the keyboard's functions handed to
// the engine. The delegate's showUI, queued on the main queue, is run by the test.
class KeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The expected toolbar frames subtract 20 points for the status bar, so it has to be
        // showing before a keyboard opens.
        StatusBar::Shared().hidden = false;
        KeyboardDelegate::SetMainView(main.get());
        KavraInstallKeyboardFunctions();
    }
    // The delegate goes first, while the main view it was given is still set and owned by the
    // fixture. The version flags are globals that SetTextSelectsAndReplacesOnSevenPointX changes;
    // clearing them here gives the next test both as false again. This also runs after tests that
    // created no delegate or already removed the functions, so each call has to cope with nothing
    // left to undo.
    void TearDown() override
    {
        KeyboardDelegate::Release();
        KeyboardDelegate::SetMainView(nullptr);
        KavraRemoveKeyboardFunctions();
        HostKeyboard::Reset();
        gOSVersion70 = false;
        gOSVersion80 = false;
    }

    // The record's keyboard, then the views come up.
    void Open(ScreenKeyboardRecord& record, const char* text, int type, bool multiline,
              const char* placeholder = "Name")
    {
        // The literal arguments are autocorrection on, then secure entry and the alert look off. A
        // test that needs other flags calls the record's Open itself.
        record.Open(text, type, true, multiline, false, false, placeholder);
        KeyboardDelegate::Instance()->showUI();
    }
    // Instance() creates the delegate if there is none, so a test that checks for its absence must
    // use Existing() instead.
    KeyboardDelegate& Keyboard() { return *KeyboardDelegate::Instance(); }

    std::shared_ptr<View> main = std::make_shared<View>(CGRect{0.0, 0.0, 320.0, 480.0});
};

TEST_F(KeyboardTest, TheSingleLineFieldSitsAboveTheKeyboardAndReturnEndsTheInput)
{
    ScreenKeyboardRecord record;
    Open(record, "ab", 0, false);
    KeyboardDelegate& keyboard = Keyboard();
    EXPECT_EQ(keyboard.textField().placeholder, "Name");
    EXPECT_EQ(keyboard.textField().autocorrectionType, 0);
    EXPECT_TRUE(keyboard.textField().IsFirstResponder());
    EXPECT_EQ(keyboard.editView(), &keyboard.fieldToolbar());
    EXPECT_EQ(keyboard.editView()->GetSuperview(), main.get());
    EXPECT_FALSE(keyboard.editView()->IsHidden());
    // The keyboard: 216 points at the bottom; the toolbar 48 points above it, less the status bar's 20.
    EXPECT_EQ(keyboard.area(), (CGRect{0.0, 264.0, 320.0, 216.0}));
    EXPECT_EQ(keyboard.fieldToolbar().GetFrame(), (CGRect{0.0, 196.0, 320.0, 48.0}));
    EXPECT_EQ(keyboard.textField().GetFrame().width, 320.0 - 154.0);
    // The query area runs from the toolbar's top to the bottom of the view, 480 - 196 = 284
    // points, so it also takes in the 20 points between toolbar and keyboard.
    EXPECT_EQ(keyboard.queryArea(), (CGRect{0.0, 196.0, 320.0, 284.0}));
    EXPECT_TRUE(ScreenKeyboardIsActive());
    EXPECT_FALSE(ScreenKeyboardIsDone());

    ASSERT_TRUE(HostKeyboard::Type("cd"));
    EXPECT_EQ(ScreenKeyboardGetText(), "abcd");
    ASSERT_TRUE(HostKeyboard::PressReturn());
    EXPECT_TRUE(ScreenKeyboardIsDone());
    EXPECT_FALSE(ScreenKeyboardWasCanceled());
    EXPECT_FALSE(ScreenKeyboardIsActive());
    // The text stays readable after the views are down, so the engine can fetch it once it sees
    // done.
    EXPECT_EQ(ScreenKeyboardGetText(), "abcd");
    EXPECT_FALSE(HostKeyboard::IsShown());
    EXPECT_EQ(keyboard.fieldToolbar().GetSuperview(), nullptr);
    EXPECT_TRUE(keyboard.fieldToolbar().IsHidden());
    EXPECT_EQ(keyboard.area(), CGRect());
}

TEST_F(KeyboardTest, CancelAfterTypingGivesTheInitialTextBack)
{
    ScreenKeyboardRecord record;
    Open(record, "start", 0, true);
    KeyboardDelegate& keyboard = Keyboard();
    EXPECT_EQ(keyboard.editView(), &keyboard.textView());
    // The text view's height depends on the device's DPI, so the expectation follows the same
    // rule: its top is at 264 - 75 = 189 above 300 DPI and at 264 - 100 = 164 otherwise. Unlike
    // the field's toolbar, it sits directly on the keyboard with no 20 points taken off.
    const double height = KavraDeviceDPI() > 300.0f ? 75.0 : 100.0;
    EXPECT_EQ(keyboard.textView().GetFrame(), (CGRect{0.0, 264.0 - height, 320.0, height}));
    ASSERT_TRUE(HostKeyboard::Type(" more"));
    EXPECT_EQ(ScreenKeyboardGetText(), "start more");
    // The text view's Done and Cancel are on its accessory toolbar.
    ASSERT_TRUE(HostKeyboard::TapToolbarItem(kBarButtonSystemItemCancel));
    EXPECT_TRUE(ScreenKeyboardIsDone());
    EXPECT_TRUE(ScreenKeyboardWasCanceled());
    // Cancel drops the typed " more" and restores the text the record was opened with.
    EXPECT_EQ(ScreenKeyboardGetText(), "start");
}

TEST_F(KeyboardTest, HiddenInputOnlyForKeyboardTypesWithAReturnKey)
{
    struct Case
    {
        int type;
        bool hidden;
    };
    // Types outside 0-7 are taken as the default keyboard.
    const Case kCases[] = {{0, true},  {1, true},  {2, true}, {3, true}, {4, false},
                           {5, false}, {6, false}, {7, true}, {9, true}, {-1, true}};
    // Requested before any keyboard exists, so each Open below has to pick the setting up and
    // weigh it against its own type.
    KavraKeyboardSetInputHidden(true);
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.type);
        ScreenKeyboardRecord record;
        Open(record, nullptr, c.type, false);
        KeyboardDelegate& keyboard = Keyboard();
        // An out-of-range type is replaced before the hidden rule is applied: 9 and -1 both become
        // 0, and type 0 allows hidden input.
        EXPECT_EQ(keyboard.textField().keyboardType, c.type >= 0 && c.type < 8 ? c.type : 0);
        EXPECT_EQ(keyboard.inputHidden(), c.hidden);
        EXPECT_EQ(keyboard.fieldToolbar().IsHidden(), c.hidden);
        EXPECT_EQ(keyboard.textField().returnKeyType, c.hidden ? kReturnKeyDone : kReturnKeyDefault);
        // With the input hidden only the keyboard's own rectangle counts.
        EXPECT_EQ(keyboard.queryArea().y, c.hidden ? 264.0 : 196.0);
    }
}

TEST_F(KeyboardTest, AnInputHiddenRequestReachesAnActiveKeyboardAtOnce)
{
    ScreenKeyboardRecord record;
    Open(record, nullptr, 0, true);
    KeyboardDelegate& keyboard = Keyboard();
    EXPECT_FALSE(keyboard.textView().IsHidden());
    // No second showUI follows: the call itself must change the views already on screen, both the
    // text view and its accessory toolbar.
    ScreenKeyboardSetInputHidden(true);
    EXPECT_TRUE(keyboard.textView().IsHidden());
    EXPECT_TRUE(keyboard.viewToolbar().IsHidden());
    ScreenKeyboardSetInputHidden(false);
    EXPECT_FALSE(keyboard.textView().IsHidden());
    EXPECT_FALSE(keyboard.viewToolbar().IsHidden());
}

TEST_F(KeyboardTest, SetActiveReopensEmptyWithTheRecordsPlaceholderAndFlags)
{
    ScreenKeyboardRecord record;
    // Each flag differs from the fixture's Open, so a reopen that fell back to those values would
    // fail the checks below.
    record.Open("typed", 7, false, false, true, true, "Mail");
    KeyboardDelegate& keyboard = Keyboard();
    keyboard.showUI();
    // Deactivating counts as finishing: done is set, and the reopen below has to clear it.
    ScreenKeyboardSetActive(record, false);
    EXPECT_TRUE(ScreenKeyboardIsDone());
    EXPECT_FALSE(ScreenKeyboardIsActive());
    ScreenKeyboardSetActive(record, true);
    keyboard.showUI();
    EXPECT_TRUE(ScreenKeyboardIsActive());
    EXPECT_FALSE(ScreenKeyboardIsDone());
    // The earlier "typed" is not carried over; only the placeholder, type and flags come back from
    // the record.
    EXPECT_EQ(ScreenKeyboardGetText(), "");
    EXPECT_EQ(keyboard.textField().placeholder, "Mail");
    EXPECT_EQ(keyboard.textField().keyboardType, 7);
    // Autocorrection off gives 1, whereas the first test, which asks for it on, gets 0.
    EXPECT_EQ(keyboard.textField().autocorrectionType, 1);
    EXPECT_TRUE(keyboard.textField().secureTextEntry);
    EXPECT_EQ(keyboard.textField().keyboardAppearance, 1);
}

TEST_F(KeyboardTest, ShowWhileActiveEndsTheRunningInputFirst)
{
    ScreenKeyboardRecord first;
    Open(first, "one", 0, true);
    ScreenKeyboardRecord second;
    // Opened without the fixture's helper, so the state between Open and showUI can be checked.
    second.Open("two", 0, false, false, false, false, "");
    KeyboardDelegate& keyboard = Keyboard();
    // The multi-line input is down before the field comes up.
    EXPECT_FALSE(keyboard.textView().IsFirstResponder());
    EXPECT_EQ(keyboard.textView().GetSuperview(), nullptr);
    // Replacing a running input must not look like the user finishing it, or the engine would take
    // the new keyboard as already done.
    EXPECT_FALSE(keyboard.done());
    keyboard.showUI();
    EXPECT_TRUE(keyboard.textField().IsFirstResponder());
    EXPECT_EQ(ScreenKeyboardGetText(), "two");
}

TEST_F(KeyboardTest, TheKeyboardLeavingTheScreenIsASystemHide)
{
    ScreenKeyboardRecord record;
    Open(record, nullptr, 0, false);
    KeyboardDelegate& keyboard = Keyboard();
    // Another layout moves the input with it.
    CGRect taller{0.0, 200.0, 320.0, 280.0};
    ASSERT_TRUE(HostKeyboard::MoveTo(&taller));
    EXPECT_EQ(keyboard.area(), taller);
    // The toolbar keeps its offset from the keyboard's top: 200 - 48 - 20 = 132.
    EXPECT_EQ(keyboard.fieldToolbar().GetFrame().y, 200.0 - 48.0 - 20.0);
    // At the bottom edge: hidden by the system while the field still edits.
    CGRect below{0.0, 480.0, 320.0, 216.0};
    // A top of 480 equals the main view's height, so no part of the keyboard is on screen. The
    // area becomes empty, but the input is neither done nor inactive.
    ASSERT_TRUE(HostKeyboard::MoveTo(&below));
    EXPECT_EQ(keyboard.area(), CGRect());
    EXPECT_TRUE(keyboard.fieldToolbar().IsHidden());
    EXPECT_TRUE(keyboard.active());
    EXPECT_FALSE(keyboard.done());
    // The system takes the keyboard away: active follows the field's first-responder status.
    ASSERT_TRUE(HostKeyboard::MoveTo(nullptr));
    ASSERT_TRUE(HostKeyboard::SystemHide());
    EXPECT_TRUE(keyboard.active());
    EXPECT_EQ(keyboard.area(), CGRect());
    keyboard.textField().ResignFirstResponder();
    // The field has now given up first responder, so the same system hide that left active set
    // above clears it here.
    keyboard.systemHideKeyboard();
    EXPECT_FALSE(keyboard.active());
}

TEST_F(KeyboardTest, RotationTakesTheInputDownAndPutsItBack)
{
    ScreenKeyboardRecord record;
    Open(record, "x", 0, false);
    KeyboardDelegate& keyboard = Keyboard();
    // Takes the toolbar out of the main view and the keyboard down, but keeps the input, which
    // FinishReorientation brings back.
    KeyboardDelegate::StartReorientation();
    EXPECT_TRUE(keyboard.rotating());
    EXPECT_EQ(keyboard.fieldToolbar().GetSuperview(), nullptr);
    EXPECT_FALSE(HostKeyboard::IsShown());
    // Visibility is left alone while rotating.
    ScreenKeyboardSetInputHidden(true);
    keyboard.updateInputHidden();
    EXPECT_TRUE(keyboard.fieldToolbar().IsHidden());
    // Withdrawn before the rotation ends; otherwise the field would have a second reason to stay
    // hidden and the check after the next frame could not pass.
    ScreenKeyboardSetInputHidden(false);
    KeyboardDelegate::FinishReorientation();
    EXPECT_FALSE(keyboard.rotating());
    EXPECT_TRUE(keyboard.textField().IsFirstResponder());
    // The keyboard came back while still rotating; the input shows with its next frame (the keyboard
    // settling in the new orientation).
    EXPECT_TRUE(keyboard.fieldToolbar().IsHidden());
    ASSERT_TRUE(HostKeyboard::MoveTo(nullptr));
    EXPECT_FALSE(keyboard.fieldToolbar().IsHidden());
    EXPECT_EQ(ScreenKeyboardGetText(), "x");
    // Without an active keyboard nothing happens.
    ScreenKeyboardSetActive(record, false);
    KeyboardDelegate::StartReorientation();
    EXPECT_FALSE(keyboard.rotating());
}

TEST_F(KeyboardTest, SetTextSelectsAndReplacesOnSevenPointX)
{
    struct Case
    {
        bool version70;
        bool version80;
        int replacements;
    };
    // The third case has both flags set, as 8 also counts as 7 or later, and expects no
    // replacement: the select-and-replace path is for 7.x alone.
    for (const Case& c : {Case{false, false, 0}, Case{true, false, 1}, Case{true, true, 0}})
    {
        gOSVersion70 = c.version70;
        gOSVersion80 = c.version80;
        ScreenKeyboardRecord record;
        Open(record, "old", 0, false);
        KeyboardDelegate& keyboard = Keyboard();
        // Zeroed after opening, so the count covers only the ScreenKeyboardSetText call.
        keyboard.textField().replaceAllCount = 0;
        ScreenKeyboardSetText("new");
        EXPECT_EQ(ScreenKeyboardGetText(), "new");
        EXPECT_EQ(keyboard.textField().replaceAllCount, c.replacements);
    }
}

TEST_F(KeyboardTest, WithoutAKeyboardQueriesAnswerFalseAndTheEmptyText)
{
    EXPECT_FALSE(ScreenKeyboardIsActive());
    EXPECT_FALSE(ScreenKeyboardIsDone());
    EXPECT_FALSE(ScreenKeyboardWasCanceled());
    EXPECT_EQ(ScreenKeyboardGetText(), "");
    // Hiding creates nothing.
    HideScreenKeyboard();
    // Existing() returns null instead of creating a delegate, so the check does not disturb what
    // it measures.
    EXPECT_EQ(KeyboardDelegate::Existing(), nullptr);
    // Nor does the engine reach anything once the shell took its functions back.
    KavraRemoveKeyboardFunctions();
    ScreenKeyboardRecord record;
    record.Open("t", 0, true, false, false, false, "p");
    EXPECT_EQ(KeyboardDelegate::Existing(), nullptr);
    // The record keeps its own placeholder even though no keyboard was opened; Release clears it.
    EXPECT_EQ(record.placeholder, "p");
    record.Release();
    EXPECT_EQ(record.placeholder, "");
}

TEST_F(KeyboardTest, LevelLoadingHidesTheKeyboardThroughTheShellServices)
{
    ScreenKeyboardRecord record;
    Open(record, nullptr, 0, false);
    HeadlessShellServices shell("");
    // The call goes through the interface, the way a caller that knows only IShellServices would
    // make it.
    IShellServices& services = shell;
    services.HideScreenKeyboard();
    EXPECT_TRUE(ScreenKeyboardIsDone());
    EXPECT_FALSE(HostKeyboard::IsShown());
}

TEST(KeyboardDeathTest, OneDelegatePerProcess)
{
    // In this style the child process runs the test binary afresh instead of continuing from a
    // fork. The statements run only in the child, so the parent never creates a delegate that
    // could affect other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            KeyboardDelegate::Initialize();
            KeyboardDelegate::Initialize();
        },
        "\\[KeyboardDelegate Initialize\\] called after creating keyboard");
    // Here the first delegate comes from Instance(), so the constructor itself must refuse a
    // second one, whichever way the first was made.
    EXPECT_DEATH(
        {
            KeyboardDelegate::Instance();
            KeyboardDelegate second;
        },
        "You can have only one instance of KeyboardDelegate");
}
} // namespace
