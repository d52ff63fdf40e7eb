#pragma once

// Text input in place of the phone's: a single-line field, a multi-line text view, toolbars of bar
// button items, the first responder and the system keyboard. The keyboard comes up when a text input
// becomes first responder and goes when none is left; it posts its notifications on the default centre
// at once, with a KeyboardNotificationInfo (the end frame in window coordinates) as userInfo. The event
// script's kb-* commands type, tap the toolbar's Done or Cancel or the Return key, take the keyboard
// away or move it. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Host/View.h"

extern const char* const kKeyboardDidShowNotification;
extern const char* const kKeyboardWillHideNotification;
extern const char* const kKeyboardDidChangeFrameNotification;

struct KeyboardNotificationInfo
{
    // Window coordinates, points.
    CGRect frameEnd;
};

// The platform's values.
enum
{
    kReturnKeyDefault = 0,
    kReturnKeyDone = 9,
    kBarButtonSystemItemDone = 0,
    kBarButtonSystemItemCancel = 1,
    kTextBorderStyleRoundedRect = 3,
    kTextFieldViewModeWhileEditing = 1,
};

// What the field, the text view and the keyboard share: the text and the keyboard's traits.
class TextInputView : public View
{
public:
    explicit TextInputView(const CGRect& frame) : View(frame) {}
    ~TextInputView() override;

    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text) { m_Text = text; }
    // The whole document selected and the text inserted over it (what a paste over a full selection does).
    void ReplaceAllText(const std::string& text);
    // Keys typed on the keyboard: the text is inserted at the end.
    void InsertText(const std::string& text) { m_Text += text; }

    int keyboardType = 0;
    int autocorrectionType = 0;
    int keyboardAppearance = 0;
    bool secureTextEntry = false;
    double fontSize = 17.0;
    // Shown above the keyboard while this input is first responder (not owned by the tree).
    std::shared_ptr<View> inputAccessoryView;

    // Takes over from a previous first responder (the keyboard stays); the keyboard comes up (frame
    // change, then did-show) when it was down. Always true.
    bool BecomeFirstResponder();
    // The keyboard goes (will-hide) when this was the first responder. Always true.
    bool ResignFirstResponder();
    bool IsFirstResponder() const;

    // The Return key: the field asks its delegate, the text view starts a new line.
    virtual void PressReturn() { InsertText("\n"); }
    // How many times the whole text was replaced through ReplaceAllText.
    int replaceAllCount = 0;

private:
    std::string m_Text;
};

class TextField : public TextInputView
{
public:
    explicit TextField(const CGRect& frame) : TextInputView(frame) {}
    std::string placeholder;
    int borderStyle = 0;
    int clearButtonMode = 0;
    int returnKeyType = kReturnKeyDefault;
    // textFieldShouldReturn: of the delegate; absent answers YES and does nothing else.
    std::function<bool()> shouldReturn;
    void PressReturn() override;
};

class TextView : public TextInputView
{
public:
    explicit TextView(const CGRect& frame) : TextInputView(frame) {}
};

struct BarButtonItem
{
    // kBarButtonSystemItem*, or -1 for an item holding customView.
    int systemItem = -1;
    std::shared_ptr<View> customView;
    // The target's action.
    std::function<void()> action;
};

class Toolbar : public View
{
public:
    explicit Toolbar(const CGRect& frame) : View(frame) {}
    // Custom views become subviews of the toolbar.
    void SetItems(std::vector<BarButtonItem> items);
    const std::vector<BarButtonItem>& GetItems() const { return m_Items; }
    // Runs the action of the first item with that system item; false when there is none.
    bool TapSystemItem(int systemItem);

private:
    std::vector<BarButtonItem> m_Items;
};

// The system keyboard.
struct HostKeyboard
{
    // The current first responder, or null.
    static TextInputView* FirstResponder();
    static bool IsShown();
    // Window coordinates; all zero while the keyboard was never shown.
    static CGRect Frame();
    // The keyboard's frame at the bottom of a window of that size: 216 points high in portrait (the
    // window taller than wide), else 162.
    static CGRect DefaultFrame(const CGSize& window);

    // The script's commands; each answers false (nothing done) when no text input is first responder.
    static bool Type(const std::string& text);
    // Taps Done or Cancel of the toolbar the first responder shows: its accessory view, else the toolbar
    // it sits in.
    static bool TapToolbarItem(int systemItem);
    static bool PressReturn();
    // The system takes the keyboard away while the input stays first responder (as with a hardware
    // keyboard): will-hide.
    static bool SystemHide();
    // The keyboard moves (another layout, or off screen): frame change with the new end frame; null gives
    // the default frame. A frame at or below the window's bottom leaves the keyboard down.
    static bool MoveTo(const CGRect* frame);

    // No first responder, keyboard down (a new run in the same process).
    static void Reset();
};

struct ScriptEvent;
// The event script's kb-* commands; one that finds no first responder is logged ("script line N: ...").
void DeliverKeyboardScriptEvent(const ScriptEvent& event);
