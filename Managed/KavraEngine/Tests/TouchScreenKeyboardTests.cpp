/*
 * Drives the managed on-screen keyboard class through the engine's callbacks down to a fake shell
 * keyboard, and checks what arrives there. Each opened object owns a native record through m_Ptr,
 * and the tests follow its lifetime by the bytes allocated under the input memory label.
 * Destroying or finalising an object frees the record but leaves the keyboard on screen. A second
 * group of tests replaces single internal calls, either to inspect the constructor's arguments or
 * to pretend to be another platform. The fake's state and the captured constructions are shared by
 * the tests, so they are reset before use.
 */
#include <cstring>
#include <string>
#include <vector>

#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Application/TouchScreenKeyboard.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Managed/KavraEngine/Tests/MathTestSupport.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"
#include "Runtime/iOS/KavraEngineInterface.h"
#include "Runtime/iOS/ScreenKeyboard.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;
using mathtest::Utf8;
using Type = ke::TouchScreenKeyboardType;

// The shell's keyboard as the engine reaches it: every show request, the hides, the text and the state
// flags, which the tests set as the user would.
struct ShownKeyboard
{
    int type;
    bool autocorrection, multiline, secure, alert;
    // Tells a null initial text from an empty one, which the text member alone can't do.
    bool withText;
    std::string text, placeholder;
};
struct FakeShellKeyboard
{
    std::vector<ShownKeyboard> shows;
    int hides = 0;
    std::string text;
    bool active = false, done = false, canceled = false, inputHidden = false;
};
// At namespace scope because the callbacks below are lambdas without captures and can reach
// nothing else.
FakeShellKeyboard s_Shell;

void InstallFakeShellKeyboard()
{
    KavraKeyboardFunctions functions;
    // Showing starts a new session: the text is replaced, or emptied when null, and the done and
    // canceled flags are cleared. A null placeholder is recorded as "(null)", so a test can tell
    // it from an empty one.
    functions.show = [](int type, bool autocorrection, bool multiline, bool secure, bool alert,
                        const char* text, const char* placeholder)
    {
        s_Shell.shows.push_back({type, autocorrection, multiline, secure, alert, text != nullptr,
                                 text != nullptr ? text : "",
                                 placeholder != nullptr ? placeholder : "(null)"});
        s_Shell.text = text != nullptr ? text : "";
        s_Shell.active = true;
        s_Shell.done = s_Shell.canceled = false;
    };
    // Hiding counts as finishing but not as cancelling, so canceled is left as it was.
    functions.hide = []
    {
        ++s_Shell.hides;
        s_Shell.active = false;
        s_Shell.done = true;
    };
    functions.setText = [](const char* text) { s_Shell.text = text; };
    functions.getText = [](std::string& text) { text = s_Shell.text; };
    functions.isActive = [] { return s_Shell.active; };
    functions.isDone = [] { return s_Shell.done; };
    functions.wasCanceled = [] { return s_Shell.canceled; };
    functions.setInputHidden = [](bool hidden) { s_Shell.inputHidden = hidden; };
    KavraSetKeyboardFunctions(&functions);
}

// Other input allocations may share this label, so tests compare with the baseline taken in SetUp
// instead of expecting zero.
int64_t KeyboardRecordBytes()
{
    return GetMemoryManager().GetAllocatedBytes(kMemInput);
}

// The engine's keyboard records behind the input host table, over a fake shell keyboard.
class TouchScreenKeyboardTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The fake is reset and connected before the host functions are installed, and the
        // baseline is read last, so whatever the set-up allocates under the input label is already
        // in it.
        s_Shell = FakeShellKeyboard();
        InstallFakeShellKeyboard();
        InstallApplicationHostFunctions();
        baseline = KeyboardRecordBytes();
    }

    void TearDown() override
    {
        // The callback tables are disconnected before the base fixture shuts down, so nothing
        // after this can reach the fake shell.
        SetInputHostFunctions(nullptr);
        SetApplicationHostFunctions(nullptr);
        KavraSetKeyboardFunctions(nullptr);
        EngineTest::TearDown();
    }

    int64_t baseline = 0;
};

TEST_F(TouchScreenKeyboardTest, OpenUseAndDestroyLeavesTheKeyboardShown)
{
    vantor::Ref<ke::TouchScreenKeyboard> keyboard =
        ke::TouchScreenKeyboard::Open(S("Lap 3"), Type::EmailAddress, true, false, true, false, S("Driver"));
    ASSERT_NE(keyboard->m_Ptr, nullptr);
    EXPECT_EQ(KeyboardRecordBytes() - baseline, int64_t(sizeof(ScreenKeyboardRecord)));
    ASSERT_EQ(s_Shell.shows.size(), 1u);
    // This reference is good only until the next show: set_active(true) appends to the vector,
    // which may move its elements.
    const ShownKeyboard& first = s_Shell.shows[0];
    EXPECT_EQ(first.type, 7);
    EXPECT_TRUE(first.autocorrection);
    EXPECT_FALSE(first.multiline);
    EXPECT_TRUE(first.secure);
    EXPECT_FALSE(first.alert);
    EXPECT_TRUE(first.withText);
    EXPECT_EQ(first.text, "Lap 3");
    EXPECT_EQ(first.placeholder, "Driver");

    EXPECT_TRUE(keyboard->get_active());
    EXPECT_FALSE(keyboard->get_done());
    EXPECT_EQ(Utf8(keyboard->get_text()), "Lap 3");
    // The name is five UTF-8 bytes for four characters. It is converted to a managed string and
    // back, so the comparison would show a byte lost in either direction.
    keyboard->set_text(S("R\xC3\xA9mi"));
    EXPECT_EQ(s_Shell.text, "R\xC3\xA9mi");
    EXPECT_EQ(Utf8(keyboard->get_text()), "R\xC3\xA9mi");

    // The user cancels; reopening brings the same keyboard back without the first text.
    s_Shell.active = false;
    s_Shell.done = s_Shell.canceled = true;
    EXPECT_FALSE(keyboard->get_active());
    EXPECT_TRUE(keyboard->get_done());
    EXPECT_TRUE(keyboard->get_wasCanceled());
    // Reopening uses the type, flags and placeholder kept in the record but passes a null text.
    // The fake then empties its text, which is why get_text returns nothing below.
    keyboard->set_active(true);
    ASSERT_EQ(s_Shell.shows.size(), 2u);
    const ShownKeyboard& again = s_Shell.shows[1];
    EXPECT_EQ(again.type, 7);
    EXPECT_TRUE(again.autocorrection);
    EXPECT_TRUE(again.secure);
    EXPECT_FALSE(again.withText);
    EXPECT_EQ(again.placeholder, "Driver");
    EXPECT_TRUE(keyboard->get_active());
    EXPECT_EQ(Utf8(keyboard->get_text()), "");
    keyboard->set_active(false);
    EXPECT_EQ(s_Shell.hides, 1);
    // The third show. It empties the text again, so "typed" has to be set after it for the later
    // check that a destroyed object can't change it.
    keyboard->set_active(true);
    keyboard->set_text(S("typed"));

    // Frees the record and clears m_Ptr without hiding the keyboard.
    keyboard->Destroy();
    EXPECT_EQ(keyboard->m_Ptr, nullptr);
    EXPECT_EQ(KeyboardRecordBytes(), baseline);
    // Still on screen, but this object no longer reaches it.
    EXPECT_EQ(s_Shell.hides, 1);
    EXPECT_TRUE(s_Shell.active);
    EXPECT_EQ(Utf8(keyboard->get_text()), "");
    EXPECT_FALSE(keyboard->get_active());
    keyboard->set_text(S("lost"));
    EXPECT_EQ(s_Shell.text, "typed");
    keyboard->set_active(true);
    keyboard->set_active(false);
    // The totals are unchanged: three shows, from Open and two calls of set_active(true), and one
    // hide. The last two set_active calls did nothing.
    EXPECT_EQ(s_Shell.shows.size(), 3u);
    EXPECT_EQ(s_Shell.hides, 1);
    // With the shell's flags set to true, a false answer can only come from the missing record.
    s_Shell.done = s_Shell.canceled = true;
    EXPECT_FALSE(keyboard->get_done());
    EXPECT_FALSE(keyboard->get_wasCanceled());
    // A second Destroy finds no record, so the byte count stays at the baseline and nothing is
    // freed twice.
    keyboard->Destroy();
    EXPECT_EQ(KeyboardRecordBytes(), baseline);

    // The text field switch needs no keyboard.
    ke::TouchScreenKeyboard::set_hideInput(true);
    EXPECT_TRUE(s_Shell.inputHidden);
    ke::TouchScreenKeyboard::set_hideInput(false);
    EXPECT_FALSE(s_Shell.inputHidden);
}

// Weak handles of new keyboards that nothing holds.
[[gnu::noinline]] std::vector<vantor::GCHandle> OpenUnheld(int count)
{
    std::vector<vantor::GCHandle> handles;
    for (int i = 0; i < count; ++i)
        handles.push_back(vantor::HandleNew(
            ke::TouchScreenKeyboard::Open(S("x"), Type::Default, false, false), vantor::kHandleWeak));
    return handles;
}

TEST_F(TouchScreenKeyboardTest, TheFinaliserFreesTheRecordAtRunPendingFinalizers)
{
    const vantor::Method* finalize = vantor::ClassOf<ke::TouchScreenKeyboard>()->finalizer;
    ASSERT_NE(finalize, nullptr);

    // Called directly: the record goes, the keyboard stays, a second run finds nothing to free.
    vantor::Ref<ke::TouchScreenKeyboard> held = ke::TouchScreenKeyboard::Open(S("a"), Type::URL, false, true);
    // The second run stands for an object that was already released when its finaliser comes:
    // m_Ptr is null by then, and the call must neither raise nor change the byte count.
    for (int run = 0; run < 2; ++run)
    {
        vantor::Object* exception = nullptr;
        vantor::RuntimeInvoke(finalize, held.ptr, nullptr, &exception);
        EXPECT_EQ(exception, nullptr);
        EXPECT_EQ(held->m_Ptr, nullptr);
        EXPECT_EQ(KeyboardRecordBytes(), baseline);
    }

    // Collected keyboards keep their records until the main thread runs the finalisers.
    constexpr int kCount = 40;
    const std::vector<vantor::GCHandle> handles = OpenUnheld(kCount);
    const int64_t opened = KeyboardRecordBytes();
    EXPECT_EQ(opened - baseline, int64_t(kCount * sizeof(ScreenKeyboardRecord)));
    // Collection only queues the finalisers, so the byte count has to stay the same until
    // RunPendingFinalizers is called.
    ScriptingCollectGarbage();
    EXPECT_EQ(KeyboardRecordBytes(), opened);
    ASSERT_TRUE(vantor::HasPendingFinalizers());
    EXPECT_GT(vantor::RunPendingFinalizers(), 0);
    // A conservative collector may keep a few; every collected one has let go of its record.
    int collected = 0;
    // A weak handle whose target has been collected returns null, and that is how the collected
    // objects are counted.
    for (vantor::GCHandle handle : handles)
        collected += vantor::HandleGetTarget(handle) == nullptr ? 1 : 0;
    EXPECT_GT(collected, 0);
    // If 38 of the 40 were collected, the total must drop by 38 records; the other two are
    // destroyed in the loop below.
    EXPECT_EQ(opened - KeyboardRecordBytes(), int64_t(collected * sizeof(ScreenKeyboardRecord)));
    EXPECT_EQ(s_Shell.hides, 0);
    // One show for the directly finalised keyboard and one for each of the 40. No hide was
    // counted, so finalising leaves the screen alone.
    EXPECT_EQ(s_Shell.shows.size(), size_t(kCount + 1));
    for (vantor::GCHandle handle : handles)
    {
        // Survivors are destroyed through their handle before it is freed, which brings the
        // records back to the baseline whatever the collector kept.
        if (auto* kept = static_cast<ke::TouchScreenKeyboard*>(vantor::HandleGetTarget(handle)))
            kept->Destroy();
        vantor::HandleFree(handle);
    }
    EXPECT_EQ(KeyboardRecordBytes(), baseline);
}

TEST_F(TouchScreenKeyboardTest, NullAndDestroyedKeyboardsAnswerEmptyAndRaiseNothing)
{
    ke::TouchScreenKeyboard_InternalConstructorHelperArguments arguments{3, 1, 1, 0, 0};
    vantor::Ref<ke::TouchScreenKeyboard> destroyed =
        ke::TouchScreenKeyboard::Open(S("t"), Type::URL, true, true);
    destroyed->Destroy();
    // Made without its constructor: no record, as after Destroy.
    vantor::Ref<ke::TouchScreenKeyboard> unopened = vantor::New<ke::TouchScreenKeyboard>();
    const size_t showsBefore = s_Shell.shows.size();
    // The shell gets a text and true flags, so empty or zero answers below can't be mistaken for
    // its real state.
    s_Shell.text = "on screen";
    s_Shell.active = s_Shell.done = s_Shell.canceled = true;

    // Three objects without a record: a null one, a destroyed one and one whose constructor never
    // ran. The internal calls are invoked directly because a method can't be called on a null
    // object.
    for (vantor::Object* keyboard :
         {static_cast<vantor::Object*>(nullptr), static_cast<vantor::Object*>(destroyed.ptr),
          static_cast<vantor::Object*>(unopened.ptr)})
    {
        const Raised raised = Catch(
            [&]
            {
                EXPECT_EQ(Utf8(ke::icall::Get_TouchScreenKeyboard_get_text()(keyboard)), "");
                EXPECT_EQ(ke::icall::Get_TouchScreenKeyboard_get_active()(keyboard), 0u);
                EXPECT_EQ(ke::icall::Get_TouchScreenKeyboard_get_done()(keyboard), 0u);
                EXPECT_EQ(ke::icall::Get_TouchScreenKeyboard_get_wasCanceled()(keyboard), 0u);
                ke::icall::Get_TouchScreenKeyboard_set_text()(keyboard, S("no"));
                ke::icall::Get_TouchScreenKeyboard_set_text()(keyboard, nullptr);
                ke::icall::Get_TouchScreenKeyboard_set_active()(keyboard, 1);
                ke::icall::Get_TouchScreenKeyboard_set_active()(keyboard, 0);
                ke::icall::Get_TouchScreenKeyboard_Destroy()(keyboard);
            });
        // Catch reports this class name when the lambda raised nothing.
        EXPECT_EQ(raised.className, "(nothing raised)") << raised.message;
    }
    EXPECT_EQ(s_Shell.shows.size(), showsBefore);
    EXPECT_EQ(s_Shell.hides, 0);
    EXPECT_EQ(s_Shell.text, "on screen");

    // Construction without a keyboard, without arguments, or on an object with no room for the record
    // opens nothing.
    const Raised raised = Catch(
        [&]
        {
            auto construct =
                ke::icall::Get_TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper();
            construct(nullptr, &arguments, S("t"), S("p"));
            construct(unopened.ptr, nullptr, S("t"), S("p"));
            construct(vantor::New<ke::Input>(), &arguments, S("t"), S("p"));
        });
    EXPECT_EQ(raised.className, "(nothing raised)") << raised.message;
    EXPECT_EQ(s_Shell.shows.size(), showsBefore);
    EXPECT_EQ(unopened->m_Ptr, nullptr);
    EXPECT_EQ(KeyboardRecordBytes(), baseline);

    // Null texts: no initial text, the empty placeholder.
    vantor::Ref<ke::TouchScreenKeyboard> blank =
        ke::TouchScreenKeyboard::Open(nullptr, Type::Default, false, false, false, false, nullptr);
    ASSERT_EQ(s_Shell.shows.size(), showsBefore + 1);
    EXPECT_FALSE(s_Shell.shows.back().withText);
    EXPECT_EQ(s_Shell.shows.back().placeholder, "");
    // Constructing the same object again replaces its record rather than losing the first.
    ke::icall::Get_TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper()(blank.ptr, &arguments,
                                                                                       S("b"), S("p"));
    EXPECT_EQ(KeyboardRecordBytes() - baseline, int64_t(sizeof(ScreenKeyboardRecord)));
    EXPECT_EQ(s_Shell.shows.back().type, 3);
    blank->Destroy();
    EXPECT_EQ(KeyboardRecordBytes(), baseline);

    // Without the platform layer nothing opens and everything answers empty.
    SetInputHostFunctions(nullptr);
    vantor::Ref<ke::TouchScreenKeyboard> orphan =
        ke::TouchScreenKeyboard::Open(S("t"), Type::Default, false, false);
    EXPECT_EQ(orphan->m_Ptr, nullptr);
    EXPECT_FALSE(orphan->get_active());
    EXPECT_EQ(Utf8(orphan->get_text()), "");
    ke::TouchScreenKeyboard::set_hideInput(true);
    // The earlier call with true must not have reached the shell, so its flag keeps the initial
    // false.
    EXPECT_FALSE(s_Shell.inputHidden);
    orphan->Destroy();
}

// What the constructor hands to the engine, caught in place of the engine's callback.
struct Construction
{
    uint32_t words[5];
    bool textIsNull;
    std::string text;
    bool placeholderIsNull;
    std::string placeholder;
};
// Shared by the tests that capture constructions; each clears it first, since the checks index
// from the start.
std::vector<Construction> s_Constructions;

// Takes the engine callback's place, so no record is made and the shell is not asked to show
// anything.
void CaptureConstruction(vantor::Object*,
                         ke::TouchScreenKeyboard_InternalConstructorHelperArguments* arguments,
                         vantor::ManagedString* text, vantor::ManagedString* placeholder)
{
    Construction seen{};
    // Copies the raw 20 bytes instead of reading fields by name, so a changed order or size in the
    // struct shows up in the words.
    std::memcpy(seen.words, arguments, sizeof(seen.words));
    seen.textIsNull = text == nullptr;
    seen.text = text != nullptr ? Utf8(text) : "";
    seen.placeholderIsNull = placeholder == nullptr;
    seen.placeholder = placeholder != nullptr ? Utf8(placeholder) : "";
    s_Constructions.push_back(seen);
}

// Replaces one internal call for the life of the object; the cached slot is cleared both ways.
class ScopedInternalCall
{
public:
    ScopedInternalCall(const char* name, vantor::InternalCallSlot& slot, const void* replacement)
        : m_Name(name), m_Slot(slot), m_Original(vantor::ResolveInternalCall(name))
    {
        vantor::RegisterInternalCall(name, replacement);
        // A function cached by an earlier call would bypass the new registration, so the slot is
        // emptied and the next call resolves the name again.
        m_Slot.function.store(nullptr);
    }
    ~ScopedInternalCall()
    {
        vantor::RegisterInternalCall(m_Name, m_Original);
        m_Slot.function.store(nullptr);
    }
    // A copy would restore the call at the end of its own life, while the first object still needs
    // the replacement.
    ScopedInternalCall(const ScopedInternalCall&) = delete;
    ScopedInternalCall& operator=(const ScopedInternalCall&) = delete;

private:
    const char* m_Name;
    vantor::InternalCallSlot& m_Slot;
    const void* m_Original;
};

TEST_F(TouchScreenKeyboardTest, TheArgumentStructIsFiveWordsInOrder)
{
    const vantor::Class* klass =
        vantor::ClassOf<ke::TouchScreenKeyboard_InternalConstructorHelperArguments>();
    const char* names[] = {"keyboardType", "autocorrection", "multiline", "secure", "alert"};
    ASSERT_EQ(klass->fieldCount, 5u);
    // The value size is the five 4-byte words without the header, while the offsets include it:
    // the last field, alert, lies at 16 + 4 * 4 = 32.
    EXPECT_EQ(klass->valueSize, 20);
    for (uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_STREQ(klass->fields[i].name, names[i]);
        // Value-type field offsets count the 16-byte object header.
        EXPECT_EQ(klass->fields[i].offset, int32_t(16 + 4 * i)) << names[i];
    }

    s_Constructions.clear();
    ScopedInternalCall capture(
        "KavraEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
        ke::icall::TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper,
        vantor::InternalCallThunk<&CaptureConstruction>());
    ke::TouchScreenKeyboard::Open(S("t"), Type::NumberPad, true, true, true, true, S("p"));
    ke::TouchScreenKeyboard::Open(S("t"), Type::PhonePad, false, true, false, true, S("p"));
    // A value outside the enum is passed on unchanged, so -1 arrives as 0xFFFFFFFF in the first
    // word.
    ke::TouchScreenKeyboard::Open(S("t"), static_cast<Type>(-1), true, false, false, false, S("p"));
    // The rows give type, autocorrection, multiline, secure and alert. Varying the flags between
    // the calls exposes two swapped words, which the first row with all flags set could not show.
    const struct
    {
        uint32_t words[5];
    } expected[] = {{{4, 1, 1, 1, 1}}, {{5, 0, 1, 0, 1}}, {{0xFFFFFFFFu, 1, 0, 0, 0}}};
    // Stops here if a call was not captured, because the loop below indexes by the expected count.
    ASSERT_EQ(s_Constructions.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        for (size_t w = 0; w < 5; ++w)
            EXPECT_EQ(s_Constructions[i].words[w], expected[i].words[w]) << i << ' ' << w;
}

TEST_F(TouchScreenKeyboardTest, ShorterOpensFillInTheDefaults)
{
    s_Constructions.clear();
    ScopedInternalCall capture(
        "KavraEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
        ke::icall::TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper,
        vantor::InternalCallThunk<&CaptureConstruction>());
    // Each call leaves out one more trailing argument, or two at the end: first the placeholder,
    // then alert, then secure. The arguments that remain are true, so a default of false stands
    // out in the captured words.
    ke::TouchScreenKeyboard::Open(S("seven"), Type::URL, true, true, true, true, S("hint"));
    ke::TouchScreenKeyboard::Open(S("six"), Type::URL, true, true, true, true);
    ke::TouchScreenKeyboard::Open(S("five"), Type::URL, true, true, true);
    ke::TouchScreenKeyboard::Open(S("four"), Type::URL, true, true);
    const struct
    {
        const char* text;
        uint32_t secure, alert;
        const char* placeholder;
    } rows[] = {{"seven", 1, 1, "hint"}, {"six", 1, 1, ""}, {"five", 1, 0, ""}, {"four", 0, 0, ""}};
    ASSERT_EQ(s_Constructions.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        const Construction& seen = s_Constructions[i];
        EXPECT_EQ(seen.text, rows[i].text);
        EXPECT_EQ(seen.words[0], 3u) << rows[i].text;
        EXPECT_EQ(seen.words[1], 1u) << rows[i].text;
        EXPECT_EQ(seen.words[2], 1u) << rows[i].text;
        EXPECT_EQ(seen.words[3], rows[i].secure) << rows[i].text;
        EXPECT_EQ(seen.words[4], rows[i].alert) << rows[i].text;
        // The runtime's empty string, never null.
        EXPECT_FALSE(seen.placeholderIsNull) << rows[i].text;
        EXPECT_EQ(seen.placeholder, rows[i].placeholder);
    }
}

// Read each time the replaced call runs, so the loop changes the platform by assignment without
// registering again.
int32_t s_Platform = 0;
int32_t ScriptedPlatform()
{
    return s_Platform;
}

TEST_F(TouchScreenKeyboardTest, SupportedOnTheKeyboardPlatformsOnly)
{
    // Asked before the replacement is installed, so this answer comes from the platform the tests
    // run with.
    EXPECT_TRUE(ke::TouchScreenKeyboard::IsSupportedOnPlatform());
    ScopedInternalCall platform("KavraEngine.Application::get_platform", ke::icall::Application_get_platform,
                                vantor::InternalCallThunk<&ScriptedPlatform>());
    // The unsupported values include close neighbours of the supported ones: 9 lies between 8 and
    // 11, while 20 and 24 enclose 21 to 23. The -8 row makes sure the sign is not dropped.
    const struct
    {
        int32_t platform;
        bool supported;
    } rows[] = {{8, true},  {11, true}, {21, true},  {22, true},  {23, true},
                {9, false}, {0, false}, {20, false}, {24, false}, {-8, false}};
    for (const auto& row : rows)
    {
        s_Platform = row.platform;
        // All rows go through the same fixture and slot, so the answer has to be worked out on
        // each call; a result remembered from the first row would fail at 9.
        EXPECT_EQ(ke::TouchScreenKeyboard::IsSupportedOnPlatform(), row.supported) << row.platform;
    }
}
} // namespace
} // namespace enginetest
