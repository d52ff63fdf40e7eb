/*
 * Keeps the text, caret, selection and scroll position of an editable field and applies edits to
 * them. The selection is the span between cursorIndex and selectIndex, in either order, and is
 * empty when they are equal. Paste goes through ReplaceSelection, which deletes the selection,
 * inserts the new text, moves the caret and then scrolls it into view. Strings are not edited in
 * place: each edit builds a new one and stores it in content.
 */
#include "Managed/KavraEngine/GUI/TextEditState.h"

#include <algorithm>
#include <cstring>

#include "Managed/KavraEngine/GUI/GUIUtility.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
// text[0, a) followed by text[b, n).
ManagedString* Cut(const ManagedString* text, int32_t a, int32_t b)
{
    const int32_t n = text->length;
    // Together these tests give 0 <= a <= b <= n, so none of the sizes below can turn negative
    // before the cast to size_t.
    if (a < 0 || b < a || b > n)
        vantor::RaiseArgumentOutOfRangeException("Index and length must refer to a location within the string.");
    // Cutting 2 to 4 from "abcdef" allocates 2 + (6 - 4) = 4 characters and gives "abef".
    ManagedString* result = vantor::StringAllocate(a + (n - b));
    std::memcpy(result->Chars(), text->Chars(), size_t(a) * sizeof(char16_t));
    std::memcpy(result->Chars() + a, text->Chars() + b, size_t(n - b) * sizeof(char16_t));
    return result;
}

// String.Insert: an index outside the text raises System.ArgumentOutOfRangeException.
ManagedString* Insert(const ManagedString* text, int32_t index, const ManagedString* value)
{
    if (value == nullptr)
        vantor::RaiseByClass(vantor::ClassOf<vantor::ArgumentNullException>(),
                             "Value cannot be null.\nParameter name: value");
    // An index equal to the length is allowed and appends.
    if (index < 0 || index > text->length)
        vantor::RaiseArgumentOutOfRangeException("Index was out of range.\nParameter name: startIndex");
    ManagedString* result = vantor::StringAllocate(text->length + value->length);
    std::memcpy(result->Chars(), text->Chars(), size_t(index) * sizeof(char16_t));
    std::memcpy(result->Chars() + index, value->Chars(), size_t(value->length) * sizeof(char16_t));
    std::memcpy(result->Chars() + index + value->length, text->Chars() + index,
                size_t(text->length - index) * sizeof(char16_t));
    return result;
}

// Checks no range itself; Copy does so before calling.
ManagedString* Substring(const ManagedString* text, int32_t start, int32_t length)
{
    return vantor::StringNewUtf16(text->Chars() + start, length);
}
} // namespace

TextEditState* TextEditState::New()
{
    Ref<TextEditState> state = vantor::New<TextEditState>();
    state->Construct();
    return state.Get();
}

void TextEditState::Construct()
{
    // Content and style are set at once because the editing and scrolling methods use them without
    // a null test.
    content = GUIContent::New();
    style = GUIStyle::get_none();
    scrollOffset = Vector2{0.0f, 0.0f};
    altCursorIndex = -1;
}

void TextEditState::ClearCursorPos()
{
    hasCursorColumn = false;
    altCursorIndex = -1;
}

void TextEditState::OnFocus()
{
    // A multiline field starts with the caret at the beginning and nothing selected; a single-line
    // one selects its whole text, so the next insertion replaces it.
    if (multiline)
        cursorIndex = selectIndex = 0;
    else
        SelectAll();
    hasFocus = true;
}

void TextEditState::SelectAll()
{
    cursorIndex = 0;
    selectIndex = Ref<ManagedString>(content->get_text())->length;
    ClearCursorPos();
}

bool TextEditState::DeleteSelection()
{
    Ref<ManagedString> text = content->get_text();
    const int32_t n = text->length;
    // The indices and content are public fields, so the text may have become shorter than the
    // indices. With "abc", a cursor of 5 and a selection end of 1, the cursor becomes 3,
    // characters 1 and 2 are cut, and both indices end at 1. Only the upper end is clamped; a
    // negative index makes Cut raise.
    if (cursorIndex > n)
        cursorIndex = n;
    if (selectIndex > n)
        selectIndex = n;
    if (cursorIndex == selectIndex)
        return false;
    if (cursorIndex < selectIndex)
    {
        content->set_text(Cut(text.ptr, cursorIndex, selectIndex));
        selectIndex = cursorIndex;
    }
    else
    {
        content->set_text(Cut(text.ptr, selectIndex, cursorIndex));
        cursorIndex = selectIndex;
    }
    ClearCursorPos();
    return true;
}

void TextEditState::ReplaceSelection(ManagedString* replace)
{
    // Needed even without a selection, since it also brings cursorIndex within the text for
    // Insert.
    DeleteSelection();
    Ref<ManagedString> text = content->get_text();
    // A null replacement raises inside Insert, before its length is read below.
    content->set_text(Insert(&*text, cursorIndex, replace));
    // Replacing 1 to 3 of "abcd" with "XYZ" leaves "ad", then "aXYZd", with both indices at 1 + 3
    // = 4. This comes before the scroll update, which measures at cursorIndex.
    cursorIndex = selectIndex = cursorIndex + replace->length;
    ClearCursorPos();
    UpdateScrollOffset();
    textHeightChanged = true;
}

void TextEditState::UpdateScrollOffset()
{
    Ref<GUIStyle> s = style;
    // The rectangle starts at zero, so the caret position is relative to the field and can be
    // compared with scrollOffset.
    cursorPixelPosition =
        s->GetCursorPixelPosition(Rect{0.0f, 0.0f, position.width, position.height}, content.ptr, cursorIndex);
    Ref<RectOffset> padding = s->get_padding();
    const Rect view = padding->Remove(position);
    // The height is measured at the field's width, so wrapped lines count.
    const Vector2 textSize{s->CalcSize(content.ptr).x, s->CalcHeight(content.ptr, position.width)};
    const float paddingLeft = float(padding->get_left());
    const float paddingTop = float(padding->get_top());
    const float paddingBottom = float(padding->get_bottom());

    if (textSize.x < position.width)
        scrollOffset.x = 0.0f;
    else
    {
        // The test keeps one pixel for the caret. With a view 92 wide, no scroll and the caret at
        // 150, 151 exceeds 92 and the scroll becomes 58.
        if (cursorPixelPosition.x + 1.0f > scrollOffset.x + view.width)
            scrollOffset.x = cursorPixelPosition.x - view.width;
        if (cursorPixelPosition.x < scrollOffset.x + paddingLeft)
            scrollOffset.x = cursorPixelPosition.x - paddingLeft;
    }

    if (textSize.y < view.height)
        scrollOffset.y = 0.0f;
    else
    {
        const float lineHeight = s->get_lineHeight();
        // With a view 40 high, top padding 2, line height 10 and the caret at 62, 72 exceeds 42,
        // so the scroll becomes 62 - 40 - 2 + 10 = 30.
        if (cursorPixelPosition.y + lineHeight > scrollOffset.y + view.height + paddingTop)
            scrollOffset.y = cursorPixelPosition.y - view.height - paddingTop + lineHeight;
        if (cursorPixelPosition.y < scrollOffset.y + paddingTop)
            scrollOffset.y = cursorPixelPosition.y - paddingTop;
        // Pulls the text back when less than a full view remains below the scroll position, as
        // after a deletion near the end.
        if (scrollOffset.y > 0.0f && view.height > textSize.y - scrollOffset.y)
            scrollOffset.y = textSize.y - view.height - paddingTop - paddingBottom;
    }
    // The steps above can go negative: text 42 high in a view of 40 with padding 2 and 2 gives -2.
    if (scrollOffset.y <= 0.0f)
        scrollOffset.y = 0.0f;
}

void TextEditState::Copy()
{
    // Returning here leaves the copy buffer as it was, so password text is not placed in it.
    if (cursorIndex == selectIndex || isPassword)
        return;
    Ref<ManagedString> text = content->get_text();
    // Either index may be the larger: a cursor of 5 and a selection end of 2 give start 2 and
    // length 3. Unlike DeleteSelection, an index past the text raises instead of being clamped.
    const int32_t start = std::min(cursorIndex, selectIndex);
    const int32_t length = std::abs(cursorIndex - selectIndex);
    if (start < 0 || start + length > text->length)
        vantor::RaiseArgumentOutOfRangeException("Index and length must refer to a location within the string.");
    GUIUtility::set_systemCopyBuffer(Substring(text.ptr, start, length));
}

bool TextEditState::Paste()
{
    Ref<ManagedString> buffer = GUIUtility::get_systemCopyBuffer();
    // Stopping here keeps the selection, which ReplaceSelection would delete even for an empty
    // insertion.
    if (vantor::StringLength(buffer.ptr) == 0)
        return false;
    ReplaceSelection(buffer.ptr);
    return true;
}

namespace
{
// Runs on an object the runtime has already allocated, so it calls Construct and not New.
void TextEditState_ctor(TextEditState* self, const Method*)
{
    Ref<TextEditState>(self)->Construct();
}
void TextEditState_ClearCursorPos(TextEditState* self, const Method*)
{
    Ref<TextEditState>(self)->ClearCursorPos();
}
void TextEditState_OnFocus(TextEditState* self, const Method*)
{
    Ref<TextEditState>(self)->OnFocus();
}
void TextEditState_SelectAll(TextEditState* self, const Method*)
{
    Ref<TextEditState>(self)->SelectAll();
}
bool TextEditState_DeleteSelection(TextEditState* self, const Method*)
{
    return Ref<TextEditState>(self)->DeleteSelection();
}
void TextEditState_ReplaceSelection(TextEditState* self, ManagedString* replace, const Method*)
{
    Ref<TextEditState>(self)->ReplaceSelection(replace);
}
void TextEditState_UpdateScrollOffset(TextEditState* self, const Method*)
{
    Ref<TextEditState>(self)->UpdateScrollOffset();
}
void TextEditState_Copy(TextEditState* self, const Method*)
{
    Ref<TextEditState>(self)->Copy();
}
bool TextEditState_Paste(TextEditState* self, const Method*)
{
    return Ref<TextEditState>(self)->Paste();
}
} // namespace

// Script can change the public fields between calls, so methods cannot assume that the indices
// still fit the content.
VANTOR_CLASS_BEGIN(TextEditState, "KavraEngine", "TextEditState", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(cursorIndex, vantor::kFieldPublic)
VANTOR_FIELD(selectIndex, vantor::kFieldPublic)
VANTOR_FIELD(content, vantor::kFieldPublic)
VANTOR_FIELD(style, vantor::kFieldPublic)
VANTOR_FIELD(position, vantor::kFieldPublic)
VANTOR_FIELD(multiline, vantor::kFieldPublic)
VANTOR_FIELD(hasCursorColumn, vantor::kFieldPrivate)
VANTOR_FIELD(isPassword, vantor::kFieldPublic)
VANTOR_FIELD(hasFocus, vantor::kFieldPublic)
VANTOR_FIELD(scrollOffset, vantor::kFieldPublic)
VANTOR_FIELD(textHeightChanged, vantor::kFieldPrivate)
VANTOR_FIELD(cursorPixelPosition, vantor::kFieldPublic)
VANTOR_FIELD(altCursorIndex, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &TextEditState_ctor)
VANTOR_METHOD("ClearCursorPos", &TextEditState_ClearCursorPos)
VANTOR_METHOD("OnFocus", &TextEditState_OnFocus)
VANTOR_METHOD("SelectAll", &TextEditState_SelectAll)
VANTOR_METHOD("DeleteSelection", &TextEditState_DeleteSelection)
VANTOR_METHOD("ReplaceSelection", &TextEditState_ReplaceSelection)
VANTOR_METHOD("UpdateScrollOffset", &TextEditState_UpdateScrollOffset)
VANTOR_METHOD("Copy", &TextEditState_Copy)
VANTOR_METHOD("Paste", &TextEditState_Paste)
VANTOR_CLASS_END()
} // namespace kavraengine
