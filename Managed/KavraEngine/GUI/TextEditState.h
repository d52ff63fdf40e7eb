#pragma once

// KavraEngine.TextEditState: the editing state of one text of the immediate-mode GUI: its content and
// measuring style, the cursor and selection indexes (UTF-16 units), the rectangle and the scroll offset
// that keeps the cursor visible. Copy and Paste go through the process-wide copy buffer; a password is
// never copied. Scroll arithmetic is single precision, the style's padding converted to float.

#include <cstdint>

#include "Managed/KavraEngine/GUI/GUIContent.h"
#include "Managed/KavraEngine/GUI/GUIStyle.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace kavraengine
{
struct TextEditState : vantor::Object
{
    VANTOR_DECLARE_CLASS(TextEditState);
    int32_t cursorIndex;
    int32_t selectIndex;
    vantor::Ref<GUIContent> content;
    vantor::Ref<GUIStyle> style;
    Rect position;
    bool multiline;
    bool hasCursorColumn;
    bool isPassword;
    bool hasFocus;
    Vector2 scrollOffset;
    bool textHeightChanged;
    Vector2 cursorPixelPosition;
    int32_t altCursorIndex;

    static TextEditState* New();
    void Construct();

    void ClearCursorPos();
    // Multi-line: the cursor at the start; single-line: everything selected.
    void OnFocus();
    void SelectAll();
    // Both indexes clamped to the text first; false when nothing is selected.
    bool DeleteSelection();
    // A null text raises System.ArgumentNullException.
    void ReplaceSelection(vantor::ManagedString* replace);
    void UpdateScrollOffset();
    void Copy();
    // False, changing nothing, for an empty copy buffer.
    bool Paste();
};
} // namespace kavraengine
