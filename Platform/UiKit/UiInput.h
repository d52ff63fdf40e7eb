#pragma once

// The kit's text input and popup list.
//
//   UIInput      a value shown in its label (defaultText while empty and not selected; one "*" per
//                character for passwords). A press selects it; while selected and the on-screen keyboard is
//                open it copies the keyboard's text into the value every frame (cut at characterLimit,
//                never inside a surrogate pair), running onChange when it changed. The keyboard's done runs
//                onSubmit and deselects; its cancel restores the value of the selection's start. With
//                openKeyboardOnSelect it opens a keyboard when selected and none is open; otherwise it
//                mirrors the keyboard that is open.
//   UIPopupList  items and the selected one (value). A click opens rows of the items (the popup's atlas
//                sprite and font) on a panel above everything; a click on a row selects it and closes, a
//                click elsewhere closes. onChange runs when the selection changes (a tap or SetValue to
//                another item), never at start.

#include <cstdint>

#include "Managed/KavraEngine/Application/TouchScreenKeyboard.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace uikit
{
enum class InputType : int32_t
{
    Standard = 0,
    Password = 2,
};

// The depth of the panel of an open popup list: above every panel of a game.
inline constexpr int32_t kPopupPanelDepth = 1000000;

struct UIInput : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UIInput);
    static vantor::Ref<UIInput> current;    // while its lists run
    static vantor::Ref<UIInput> selection;  // the selected input, or null
    // Stored.
    vantor::Ref<UILabel> label;
    vantor::Ref<vantor::ManagedString> mValue;
    vantor::Ref<vantor::ManagedString> defaultText;
    InputType inputType;
    int32_t characterLimit; // 0: none
    bool openKeyboardOnSelect;
    int32_t keyboardType;
    vantor::Ref<EventDelegate::List> onSubmit;
    vantor::Ref<EventDelegate::List> onChange;
    // Run time.
    bool m_Selected;
    bool m_LastDone;     // the keyboard's flags as last seen: their rises count
    bool m_LastCanceled;
    vantor::Ref<vantor::ManagedString> m_ValueOnSelect;
    vantor::Ref<kavraengine::TouchScreenKeyboard> m_Keyboard; // the one it opened

    // Never null.
    vantor::ManagedString* GetValue();
    // Cut at the character limit; onChange runs when it changed.
    void SetValue(vantor::ManagedString* value);
    bool IsSelected() { return m_Selected; }
    void SetSelected(bool selected);
    // The label shows the value (or the default text, or the stars).
    void UpdateLabel();
    // One frame of keyboard mirroring (the update's work).
    void Poll();
};

struct UIPopupList : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UIPopupList);
    static vantor::Ref<UIPopupList> current; // while its change list runs
    // Stored.
    vantor::Ref<vantor::List<vantor::Ref<vantor::ManagedString>>> items;
    vantor::Ref<vantor::ManagedString> mSelectedItem;
    vantor::Ref<UIAtlas> atlas;
    vantor::Ref<vantor::ManagedString> backgroundSprite;
    vantor::Ref<UIFont> bitmapFont;
    vantor::Ref<UILabel> textLabel; // shows the selection when set
    kavraengine::Color textColor;
    int32_t rowHeight;              // [units]
    vantor::Ref<EventDelegate::List> onChange;
    // Run time.
    vantor::Ref<kavraengine::GameObject> m_Popup; // the open list's object, or null

    // Never null (the empty text before any selection).
    vantor::ManagedString* GetValue();
    void SetValue(vantor::ManagedString* value);
    bool IsOpen();
    // Opens the rows (nothing without items); Close takes them away.
    void Open();
    void Close();
    // The row's item chosen: selected, the list closed.
    void Pick(int32_t index);
};

// One row of an open popup list (its click picks the item).
struct UIPopupListRow : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UIPopupListRow);
    vantor::Ref<UIPopupList> list;
    int32_t index;
};
} // namespace uikit

VANTOR_DECLARE_ENUM(uikit::InputType);
