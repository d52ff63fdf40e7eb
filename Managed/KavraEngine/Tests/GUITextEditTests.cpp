// KavraEngine.TextEditState and the copy buffer through GUIUtility: selecting, deleting in both orders with
// clamped indexes, replacing, the copy refusals, pasting an empty buffer, and the clipboard patterns the UI
// kit and the engine UI library use.

#include <string>

#include "Managed/KavraEngine/GUI/GUIUtility.h"
#include "Managed/KavraEngine/GUI/TextEditState.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Utilities/SystemCopyBuffer.h"
#include "Runtime/IMGUI/GUIState.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;

// Converts through a fixed 1024-byte stack buffer, so it suits only short texts. The 100 000
// character case further down reads the managed string's length field instead.
std::string EditText(const vantor::ManagedString* text)
{
    char buffer[1024];
    return vantor::StringToUtf8(text, buffer, sizeof(buffer));
}

class ManagedTextEditTest : public EngineTest
{
protected:
    // The copy buffer is shared by the whole process, so it is emptied here as well as in
    // TearDown. Otherwise a text copied by an earlier test could satisfy a later paste.
    void SetUp() override
    {
        EngineTest::SetUp();
        CreateGUIState();
        SetSystemCopyBuffer("");
    }
    void TearDown() override
    {
        SetSystemCopyBuffer("");
        // The empty style is cached in a static that outlives a test. It is finalised and set to
        // null while the GUI state and the engine set-up still exist, so the next test doesn't
        // pick up a stale object.
        if (ke::GUIStyle::s_None.ptr != nullptr)
        {
            ke::GUIStyle::s_None->Finalize();
            ke::GUIStyle::s_None = nullptr;
        }
        DestroyGUIState();
        EngineTest::TearDown();
    }

    // A single-line state holding the text, measured by a style that needs no font: fixed sizes.
    ke::TextEditState* State(const char* text)
    {
        ke::TextEditState* state = ke::TextEditState::New();
        state->content = ke::GUIContent::New(S(text));
        return state;
    }
};

TEST_F(ManagedTextEditTest, ANewStateSelectsNothingAndMeasuresWithTheEmptyStyle)
{
    ke::TextEditState* state = ke::TextEditState::New();
    EXPECT_EQ(state->cursorIndex, 0);
    EXPECT_EQ(state->selectIndex, 0);
    EXPECT_EQ(state->altCursorIndex, -1);
    EXPECT_EQ(state->style.ptr, ke::GUIStyle::get_none());
    EXPECT_EQ(EditText(state->content->get_text()), "");
    state->content = ke::GUIContent::New(S("grid"));
    state->OnFocus();
    EXPECT_EQ(state->cursorIndex, 0);
    // A single-line focus selects everything: the cursor stays at 0 and the other end goes to the
    // length, 4 for "grid".
    EXPECT_EQ(state->selectIndex, 4);
    EXPECT_TRUE(state->hasFocus);
    state->multiline = true;
    state->altCursorIndex = 2;
    state->OnFocus();
    // The same call on a multi-line state collapses the selection: selectIndex falls from 4 back
    // to 0.
    EXPECT_EQ(state->selectIndex, 0);
    EXPECT_EQ(state->altCursorIndex, 2) << "a multi-line focus keeps the cursor column";
}

TEST_F(ManagedTextEditTest, DeletingRemovesTheSameTextInBothOrdersWithIndexesClamped)
{
    struct Case
    {
        int32_t cursor, select;
        bool deleted;
        const char* text;
        int32_t index;
    };
    // The text has 12 characters. Cursor 2 and select 5 remove characters 2 to 4, "tst", and leave
    // "Piop lane". 40 with 7 becomes 12 with 7 and removes " lane". 50 with 60 becomes 12 with 12,
    // which is an empty selection: nothing is deleted, yet the clamped index 12 is kept.
    const Case cases[] = {
        {2, 5, true, "Piop lane", 2}, {5, 2, true, "Piop lane", 2}, {3, 3, false, "Pitstop lane", 3},
        {40, 7, true, "Pitstop", 7},  {7, 99, true, "Pitstop", 7}, {50, 60, false, "Pitstop lane", 12},
        {0, 12, true, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.cursor) + ", " + std::to_string(c.select));
        ke::TextEditState* state = State("Pitstop lane");
        state->cursorIndex = c.cursor;
        state->selectIndex = c.select;
        state->altCursorIndex = 4;
        EXPECT_EQ(state->DeleteSelection(), c.deleted);
        EXPECT_EQ(EditText(state->content->get_text()), c.text);
        EXPECT_EQ(state->cursorIndex, c.index);
        EXPECT_EQ(state->selectIndex, state->cursorIndex);
        // The planted 4 is reset to -1 only when something was deleted.
        EXPECT_EQ(state->altCursorIndex, c.deleted ? -1 : 4);
    }
    // Clamping works at the upper end only. A negative index is not raised to 0 but ends in an
    // exception.
    ke::TextEditState* negative = State("abc");
    negative->cursorIndex = -1;
    negative->selectIndex = 2;
    EXPECT_EQ(Catch([&] { negative->DeleteSelection(); }).className, "ArgumentOutOfRangeException");
}

TEST_F(ManagedTextEditTest, ReplacingInsertsAtTheCursorAndNullIsRefused)
{
    ke::TextEditState* state = State("Lap 3");
    // The selection from 4 to 5 is the "3". Two characters replace it, so both indexes end at 4 +
    // 2 = 6.
    state->cursorIndex = 4;
    state->selectIndex = 5;
    state->ReplaceSelection(S("10"));
    EXPECT_EQ(EditText(state->content->get_text()), "Lap 10");
    EXPECT_EQ(state->cursorIndex, 6);
    EXPECT_EQ(state->selectIndex, 6);
    EXPECT_TRUE(state->textHeightChanged);
    EXPECT_EQ(Catch([&] { state->ReplaceSelection(nullptr); }).className, "ArgumentNullException");
    // 100 000 characters in one replacement.
    ke::TextEditState* big = State("");
    big->ReplaceSelection(S(std::string(100000, 'k').c_str()));
    EXPECT_EQ(big->content->get_text()->length, 100000);
    EXPECT_EQ(big->cursorIndex, 100000);
}

TEST_F(ManagedTextEditTest, CopyRefusesEmptySelectionsAndPasswordsAndPasteRefusesAnEmptyBuffer)
{
    // A refused copy must leave the buffer as it was, not empty it, so a known text is put there
    // first.
    ke::GUIUtility::set_systemCopyBuffer(S("kept"));
    ke::TextEditState* state = State("secret");
    state->cursorIndex = state->selectIndex = 3;
    state->Copy();
    EXPECT_EQ(EditText(ke::GUIUtility::get_systemCopyBuffer()), "kept");
    state->SelectAll();
    state->isPassword = true;
    state->Copy();
    EXPECT_EQ(EditText(ke::GUIUtility::get_systemCopyBuffer()), "kept");
    state->isPassword = false;
    // The cursor lies behind the other end here. Characters 1 to 4 of "secret" are copied
    // whichever end comes first.
    state->cursorIndex = 5;
    state->selectIndex = 1;
    state->Copy();
    EXPECT_EQ(EditText(ke::GUIUtility::get_systemCopyBuffer()), "ecre");

    // Null is accepted and stored as the empty text, on the managed and the native side alike.
    ke::GUIUtility::set_systemCopyBuffer(nullptr);
    EXPECT_EQ(EditText(ke::GUIUtility::get_systemCopyBuffer()), "");
    EXPECT_EQ(GetSystemCopyBuffer(), "");
    ke::TextEditState* target = State("unchanged");
    EXPECT_FALSE(target->Paste());
    EXPECT_EQ(EditText(target->content->get_text()), "unchanged");
}

TEST_F(ManagedTextEditTest, TheClipboardPatternsRoundTripTheText)
{
    // Write: a new state, the text as its content, focus (all selected), copy.
    ke::TextEditState* writer = ke::TextEditState::New();
    // The escapes are UTF-8 bytes, three for the dash and two for the accented letter. Each run
    // ends before a space or an "r", neither of which is a hex digit, so the literal needs no
    // splitting.
    writer->content = ke::GUIContent::New(S("Best lap 1:02.345 \xE2\x80\x94 N\xC3\xBCrburg"));
    writer->OnFocus();
    writer->Copy();
    EXPECT_EQ(GetSystemCopyBuffer(), "Best lap 1:02.345 \xE2\x80\x94 N\xC3\xBCrburg");
    // Read: a new state, paste, the content's text.
    ke::TextEditState* reader = ke::TextEditState::New();
    EXPECT_TRUE(reader->Paste());
    EXPECT_EQ(EditText(reader->content->get_text()), "Best lap 1:02.345 \xE2\x80\x94 N\xC3\xBCrburg");
}
} // namespace
} // namespace enginetest
