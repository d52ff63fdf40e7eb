// The kit's text input and popup list in runs of the player: selection by a scripted tap, the host's
// keyboard lines (typing, done, cancel), passwords, limits and surrogate pairs, a keyboard opened by the
// game, and a popup list picked, closed from outside and set in code.

#include <string>
#include <vector>

#include "Platform/UiKit/Tests/Support/UiKitRunSupport.h"
#include "Runtime/iOS/ScreenKeyboard.h"

namespace uikittest
{
namespace
{
// Copies the managed text out as UTF-8 so the checks can compare plain strings. The buffer is one
// byte longer than the text's UTF-8 length, and the last resize drops that byte again: "Ann" takes
// a 4-byte buffer and comes back with size 3. With the extra byte left in, no comparison with an
// expected text would hold.
std::string Text(vantor::ManagedString* text)
{
    std::string utf8(vantor::StringUtf8Length(text) + 1, '\0');
    vantor::StringToUtf8(text, utf8.data(), utf8.size());
    utf8.resize(utf8.size() - 1);
    return utf8;
}

// Runs with one input on the panel. Each test hands RunJourney a build step that makes the input,
// and rows that hold a number, an action and a check, either of which may be empty. The rows leave
// a gap between an action and the check of its effect.
class UiKitInputRun : public UiKitRunTest
{
protected:
    // An input "Name" with a label child and the listener's callbacks: onSubmit "Clicked", onChange "Other".
    uikit::UIInput* MakeInput(float y = 0.0f)
    {
        // The probe sits on an object of its own, so the tests read the callbacks under "Listener"
        // and not under the input's name.
        GameObject& listener = MakeObject("Listener", rootObject, kUiLayer);
        UiKitProbe* probe = AddKit<UiKitProbe>(listener);
        GameObject& object = MakeButton("Name", *panelObject, 0, y, 200, 40, 1, false);
        auto* input = AddKit<uikit::UIInput>(object);
        GameObject& labelObject = MakeObject("Label", &object, kUiLayer);
        input->label = AddKit<uikit::UILabel>(labelObject);
        input->defaultText = S("Your name");
        input->onSubmit->Add(uikit::EventDelegate::New(probe->Callback("Clicked")));
        input->onChange->Add(uikit::EventDelegate::New(probe->Callback("Other")));
        return input;
    }

    // The text on show, which can differ from the value: a password shows stars, and an unselected
    // input without text shows its default text. The label must be set, as it is read without a
    // check.
    static std::string LabelText(uikit::UIInput* input) { return Text(input->label->GetText()); }
    // Counts the heard lines equal to the given one, for checks that care about one callback and
    // leave the number of the others open.
    static int Count(const Heard& heard, const std::string& line)
    {
        int count = 0;
        for (const std::string& seen : heard)
            count += seen == line ? 1 : 0;
        return count;
    }
};

// One input goes through two selections: the first ends with done and keeps the typed text, the
// second ends with cancel and drops it. The rows build on each other, so the "Ann" of the first
// selection is the value the second one starts from.
TEST_F(UiKitInputRun, TypedTextDoneAndCancelThroughTheHostKeyboard)
{
    // Filled by the build step and captured by reference, since the rows are written down before
    // the run has made the input. The rows must not read it until the build step has run.
    uikit::UIInput* input = nullptr;
    const std::string path = "UI Root/Panel/Name";
    const auto build = [&] { input = MakeInput(); };
    const std::vector<JourneyRow> rows = {
        {3, {}, [&]
         {
             EXPECT_EQ(LabelText(input), "Your name");
             EXPECT_FALSE(ScreenKeyboardIsActive());
         }},
        {4, [&] { Tap(0, path); }, {}},
        {8, {}, [&]
         {
             EXPECT_TRUE(input->IsSelected());
             EXPECT_EQ(uikit::UIInput::selection.ptr, input);
             EXPECT_TRUE(ScreenKeyboardIsActive());
             EXPECT_EQ(LabelText(input), ""); // selected and empty: no default text
         }},
        {8, [&] { KeyboardLine("kb-type \"Ann\""); }, {}},
        {10, {}, [&]
         {
             EXPECT_EQ(Text(input->GetValue()), "Ann");
             EXPECT_EQ(LabelText(input), "Ann");
             // The whole text came in one keyboard line, so onChange is heard once and not once
             // per character.
             EXPECT_EQ(HeardBy("Listener"), (Heard{"Other"}));
         }},
        {10, [&] { KeyboardLine("kb-done"); }, {}},
        {12, {}, [&]
         {
             EXPECT_EQ(Text(input->GetValue()), "Ann");
             EXPECT_FALSE(input->IsSelected());
             EXPECT_EQ(uikit::UIInput::selection.ptr, nullptr);
             // Done adds the submit callback alone: the value was already "Ann", so there is no
             // second onChange.
             EXPECT_EQ(HeardBy("Listener"), (Heard{"Other", "Clicked"}));
         }},
        // Selected again, typed, cancelled: the value of the selection's start comes back.
        {14, [&] { Tap(0, path); }, {}},
        {18, [&] { KeyboardLine("kb-type \"Bob\""); }, {}},
        {20, {}, [&] { EXPECT_EQ(Text(input->GetValue()), "AnnBob"); }},
        {20, [&] { KeyboardLine("kb-cancel"); }, {}},
        {23, {}, [&]
         {
             // The second selection appended to the value, "Ann" and "Bob" giving "AnnBob"; cancel
             // goes back to "Ann", not to an empty input.
             EXPECT_EQ(Text(input->GetValue()), "Ann");
             EXPECT_EQ(LabelText(input), "Ann");
             EXPECT_FALSE(input->IsSelected());
             const Heard heard = HeardBy("Listener");
             // The one "Clicked" is from the earlier done, so cancel does not submit. Only this
             // line is counted, which leaves open how many onChange calls the typing and the
             // cancel make.
             EXPECT_EQ(Count(heard, "Clicked"), 1);
         }},
    };
    // The last argument is one past the number of the last row, here 23 and 24, and the other runs
    // keep to the same rule. A row added at the end needs a larger number here too.
    const shelltest::RunResult result = RunJourney(build, rows, 24);
    EXPECT_EQ(result.status, 0) << result.log;
}

TEST_F(UiKitInputRun, PasswordsLimitsAndLongOrPairedText)
{
    struct Case
    {
        const char* name;
        uikit::InputType type;
        // 0 means no limit, as the uncut 10 000 characters show. A surrogate pair counts as two:
        // with a limit of 3, "ab" leaves room for one, so the pair is dropped whole and the "c"
        // after it does not slip in. With 4 the pair just fits and only the "c" is lost. The mask
        // gives a pair one star, so the value of length 4 shows three.
        int32_t limit;
        std::string typed;
        std::string value;
        std::string label;
    };
    const std::string longText(10000, 'x');
    const Case cases[] = {
        {"password", uikit::InputType::Password, 0, "Ann", "Ann", "***"},
        {"limit", uikit::InputType::Standard, 5, "secret", "secre", "secre"},
        {"a pair is not cut", uikit::InputType::Password, 3, "ab\xF0\x9F\x98\x80" "c", "ab", "**"},
        {"a pair kept whole", uikit::InputType::Password, 4, "ab\xF0\x9F\x98\x80" "c", "ab\xF0\x9F\x98\x80", "***"},
        {"10 000 characters", uikit::InputType::Standard, 0, longText, longText, longText},
        {"10 000 characters cut", uikit::InputType::Standard, 100, longText, longText.substr(0, 100),
         longText.substr(0, 100)},
    };
    // Each case is a run of its own with a new input, so neither text nor limit carries over to
    // the next.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        uikit::UIInput* input = nullptr;
        // Copied out while the run is going and compared after it, so the comparisons do not need
        // the run's objects. If the run ends before the reading row, both stay empty.
        std::string value, label;
        const auto build = [&]
        {
            input = MakeInput();
            input->inputType = c.type;
            input->characterLimit = c.limit;
        };
        const std::vector<JourneyRow> rows = {
            {4, [&] { Tap(0, "UI Root/Panel/Name"); }, {}},
            {8, [&] { KeyboardLine("kb-type \"" + c.typed + "\""); }, {}},
            {10, {}, [&]
             {
                 value = Text(input->GetValue());
                 label = LabelText(input);
             }},
        };
        const shelltest::RunResult result = RunJourney(build, rows, 11);
        EXPECT_EQ(result.status, 0) << result.log;
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(label, c.label);
    }
}

// The keyboard is opened with "Mia" one row before the tap, so the input finds it active when it
// is selected. The typed "!" lands behind the game's text and the input takes over the whole,
// "Mia!". Done then ends the selection and submits once, as with a keyboard of the input's own.
TEST_F(UiKitInputRun, AnInputMirrorsAKeyboardTheGameOpened)
{
    uikit::UIInput* input = nullptr;
    // Held outside the rows because one row opens the keyboard and the last one destroys it.
    vantor::Ref<kavraengine::TouchScreenKeyboard> keyboard;
    const auto build = [&]
    {
        input = MakeInput();
        // Keeps the tap from opening a second keyboard, so that the only text to mirror is the
        // game's.
        input->openKeyboardOnSelect = false;
    };
    const std::vector<JourneyRow> rows = {
        {3, [&] { keyboard = kavraengine::TouchScreenKeyboard::Open(S("Mia"), {}, false, false); }, {}},
        {4, [&] { Tap(0, "UI Root/Panel/Name"); }, {}},
        {8, [&] { KeyboardLine("kb-type \"!\""); }, {}},
        {10, {}, [&] { EXPECT_EQ(Text(input->GetValue()), "Mia!"); }},
        {10, [&] { KeyboardLine("kb-done"); }, {}},
        {12, {}, [&]
         {
             EXPECT_FALSE(input->IsSelected());
             EXPECT_EQ(Count(HeardBy("Listener"), "Clicked"), 1);
             // The game's keyboard record is the game's to free.
             keyboard->Destroy();
         }},
    };
    const shelltest::RunResult result = RunJourney(build, rows, 13);
    EXPECT_EQ(result.status, 0) << result.log;
}

class UiKitPopupRun : public UiKitRunTest
{
protected:
    // Makes the popup list with its items in the given order, and a second button well apart from
    // it to serve as the tap outside. Here "Clicked" stands for the popup's onChange, while in the
    // input's runs it stands for onSubmit. An empty vector gives a popup without items.
    uikit::UIPopupList* MakePopup(const std::vector<const char*>& items)
    {
        GameObject& listener = MakeObject("Listener", rootObject, kUiLayer);
        UiKitProbe* probe = AddKit<UiKitProbe>(listener);
        GameObject& object = MakeButton("Choice", *panelObject, 0, 100, 200, 40, 1, false);
        auto* popup = AddKit<uikit::UIPopupList>(object);
        for (const char* item : items)
            popup->items->Add(vantor::Ref<vantor::ManagedString>(S(item)));
        popup->onChange->Add(uikit::EventDelegate::New(probe->Callback("Clicked")));
        MakeButton("Away", *panelObject, 0, -200, 100, 40, 1, false);
        return popup;
    }
};

// The number of heard callbacks is carried through the whole run: none at the start, one after the
// pick, still one after the list is closed from outside, two after the value is set in code.
TEST_F(UiKitPopupRun, PickAnItemCloseFromOutsideAndSetInCode)
{
    uikit::UIPopupList* popup = nullptr;
    const auto build = [&]
    {
        popup = MakePopup({"Red", "Green", "Blue", "Black"});
        // Written to the field and not through SetValue, so the popup starts with a selection that
        // no change has announced.
        popup->mSelectedItem = S("Red");
    };
    const std::vector<JourneyRow> rows = {
        {3, {}, [&]
         {
             EXPECT_EQ(HeardBy("Listener"), Heard{}); // never at start
             EXPECT_FALSE(popup->IsOpen());
         }},
        {4, [&] { Tap(0, "UI Root/Panel/Choice"); }, {}},
        {8, {}, [&]
         {
             EXPECT_TRUE(popup->IsOpen());
             // Rows are numbered from 0, so four items end at Row 3.
             EXPECT_NE(Find("UI Root/Drop-down List/Row 3"), nullptr);
         }},
        {8, [&] { Tap(0, "UI Root/Drop-down List/Row 2"); }, {}},
        {12, {}, [&]
         {
             // The tap was on Row 2, which is the third item: Red, Green, Blue.
             EXPECT_EQ(Text(popup->GetValue()), "Blue");
             EXPECT_FALSE(popup->IsOpen());
             EXPECT_EQ(HeardBy("Listener"), (Heard{"Clicked"}));
         }},
        // Opened again and a tap elsewhere: closed, nothing chosen.
        {14, [&] { Tap(0, "UI Root/Panel/Choice"); }, {}},
        {18, {}, [&] { EXPECT_TRUE(popup->IsOpen()); }},
        {18, [&] { Tap(0, "UI Root/Panel/Away"); }, {}},
        {22, {}, [&]
         {
             EXPECT_FALSE(popup->IsOpen());
             // Closing takes the list's object out of the scene's paths, so a closed popup leaves
             // no rows behind to be tapped.
             EXPECT_EQ(Find("UI Root/Drop-down List"), nullptr);
             EXPECT_EQ(Text(popup->GetValue()), "Blue");
             EXPECT_EQ(HeardBy("Listener").size(), 1u);
         }},
        // In code: another item runs the list, the same one does not.
        {22, [&]
         {
             // The value is "Blue" before this. The first call changes it and is heard; the second
             // finds "Green" already set and is not, so the total goes from one to two and not to
             // three.
             popup->SetValue(S("Green"));
             popup->SetValue(S("Green"));
         },
         [&]
         {
             EXPECT_EQ(Text(popup->GetValue()), "Green");
             EXPECT_EQ(HeardBy("Listener").size(), 2u);
         }},
    };
    const shelltest::RunResult result = RunJourney(build, rows, 23);
    EXPECT_EQ(result.status, 0) << result.log;
}

// The tap reaches the same button as in the run above, but with no rows to show the popup stays
// closed and no change is heard.
TEST_F(UiKitPopupRun, APopupWithoutItemsOpensNothing)
{
    uikit::UIPopupList* popup = nullptr;
    const auto build = [&] { popup = MakePopup({}); };
    const std::vector<JourneyRow> rows = {
        {4, [&] { Tap(0, "UI Root/Panel/Choice"); }, {}},
        {8, {}, [&]
         {
             EXPECT_FALSE(popup->IsOpen());
             EXPECT_EQ(Text(popup->GetValue()), "");
             EXPECT_EQ(HeardBy("Listener"), Heard{});
         }},
    };
    const shelltest::RunResult result = RunJourney(build, rows, 9);
    EXPECT_EQ(result.status, 0) << result.log;
}
} // namespace
} // namespace uikittest
