#pragma once

// The shell's side of the on-screen keyboard: one KeyboardDelegate for the process owning a single-line
// field and a multi-line text view, showing the chosen one above the keyboard in a toolbar with Done and
// Cancel, following the keyboard's notifications and reporting active, done and cancelled. The engine
// reaches it through the KavraKeyboard* functions, handed in with KavraInstallKeyboardFunctions.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Host/NotificationCenter.h"
#include "Platform/Host/TextInput.h"

// What KavraKeyboardShow hands to show.
struct KeyboardShowParams
{
    // Null: empty.
    const char* text = nullptr;
    const char* placeholder = nullptr;
    // The platform's keyboard type, 0-7.
    int64_t keyboardType = 0;
    // 0 platform default (autocorrection on), 1 none.
    int64_t autocorrectionType = 0;
    // 1 alert, 0 default.
    int64_t keyboardAppearance = 0;
    bool multiline = false;
    bool secure = false;
};

class KeyboardDelegate
{
public:
    // Creates the singleton; an assertion failure "[KeyboardDelegate Initialize] called after creating
    // keyboard" when it exists.
    static void Initialize();
    // The singleton, created on first use.
    static KeyboardDelegate* Instance();
    // The singleton or null; never creates it.
    static KeyboardDelegate* Existing();
    // Destroys the singleton (the end of a run).
    static void Release();
    // The view the input is shown in and whose coordinates the keyboard's frame is taken to; null (the
    // default) takes the application controller's KavraView. For a view tree without an application.
    static void SetMainView(View* view);
    // Around a rotation of the interface: the input is taken down before and put back after.
    static void StartReorientation();
    static void FinishReorientation();

    // An assertion failure "You can have only one instance of KeyboardDelegate" when the singleton exists.
    KeyboardDelegate();
    ~KeyboardDelegate();
    KeyboardDelegate(const KeyboardDelegate&) = delete;
    KeyboardDelegate& operator=(const KeyboardDelegate&) = delete;

    // A running input ends first; the views come up on a later turn of the main queue (showUI).
    void show(const KeyboardShowParams& params);
    // hideUI, then done.
    void hide();
    void showUI();
    void hideUI();
    void systemHideKeyboard();
    void updateInputHidden();
    // rect: the keyboard in the main view's coordinates; x, y: its origin.
    void positionInput(const CGRect& rect, double x, double y);
    CGRect queryArea() const;
    // The initial text after a cancel, else the current view's text.
    std::string getText() const;
    void setText(const std::string& text);
    void setTextWorkaround(TextInputView& view, const std::string& text);
    // Hidden only for the types with a Return key (0, 1, 2, 3, 7).
    void shouldHideInput(bool hide);
    bool isInputViewStillEditing() const;

    bool active() const { return m_Active; }
    bool done() const { return m_Done; }
    bool canceled() const { return m_Canceled; }

    bool textFieldShouldReturn();
    void textInputDone();
    void textInputCancel();
    void keyboardDidShow(const Notification& notification);
    void keyboardWillHide(const Notification& notification);
    void keyboardDidChangeFrame(const Notification& notification);

    // The views, for the shell and tests.
    TextView& textView() const { return *m_TextView; }
    TextField& textField() const { return *m_TextField; }
    Toolbar& viewToolbar() const { return *m_ViewToolbar; }
    Toolbar& fieldToolbar() const { return *m_FieldToolbar; }
    TextInputView* inputView() const { return m_InputView; }
    View* editView() const { return m_EditView.get(); }
    const CGRect& area() const { return m_Area; }
    bool inputHidden() const { return m_InputHidden; }
    bool multiline() const { return m_Multiline; }
    bool rotating() const { return m_Rotating; }

private:
    std::shared_ptr<TextView> m_TextView;
    std::shared_ptr<TextField> m_TextField;
    std::shared_ptr<Toolbar> m_ViewToolbar;
    std::shared_ptr<Toolbar> m_FieldToolbar;
    TextInputView* m_InputView = nullptr;
    std::shared_ptr<View> m_EditView;
    CGRect m_Area;
    std::string m_InitialText;
    int64_t m_KeyboardType = 0;
    bool m_Multiline = false;
    bool m_InputHidden = false;
    bool m_Active = false;
    bool m_Done = false;
    bool m_Canceled = false;
    bool m_Rotating = false;
};

// The shell's keyboard functions. type: the script's keyboard type; one outside 0-7 is taken as 0.
void KavraKeyboardShow(int type, bool autocorrection, bool multiline, bool secure, bool alert,
                       const char* text, const char* placeholder);
void KavraKeyboardHide();
void KavraKeyboardSetText(const char* text);
// The empty text without a singleton.
void KavraKeyboardGetText(std::string& text);
bool KavraKeyboardIsActive();
bool KavraKeyboardIsDone();
bool KavraKeyboardWasCanceled();
// Stored and marked pending; an active keyboard applies it at once.
void KavraKeyboardSetInputHidden(bool hidden);
// Hands the functions above to the engine; Remove takes them back and forgets the requested flag.
void KavraInstallKeyboardFunctions();
void KavraRemoveKeyboardFunctions();
