/*
 * Simulates text focus and the system keyboard with one process-wide state: the first responder,
 * whether the keyboard is up, and its frame. Inputs change that state when they take or give up
 * focus, and HostKeyboard changes it when the system hides or moves the keyboard; both update the
 * state first and then post the notification. Script events enter at DeliverKeyboardScriptEvent,
 * which calls the matching HostKeyboard command, and that acts on the current first responder.
 */
#include "Platform/Host/TextInput.h"

#include "Platform/Host/EventScript.h"
#include "Platform/Host/HostLog.h"
#include "Platform/Host/NotificationCenter.h"

const char* const kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const kKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";

namespace
{
struct KeyboardState
{
    // Not owned; the input's destructor clears it so that it never points to a destroyed input.
    TextInputView* firstResponder = nullptr;
    // Separate from firstResponder: SystemHide, or a move below the window, takes the keyboard
    // down while the input keeps its focus.
    bool shown = false;
    CGRect frame;
};

KeyboardState& Keyboard()
{
    static KeyboardState s_State;
    return s_State;
}

// The size of the tree the view sits in (its window when it is in one).
CGSize WindowSizeOf(const View& view)
{
    // A view without a superview is its own root, so its own size is then used.
    const View* root = &view;
    while (root->GetSuperview() != nullptr)
        root = root->GetSuperview();
    return root->GetFrame().size();
}

void PostKeyboardNotification(const char* name, const CGRect& frame)
{
    // The info lives on the stack, so an observer must copy the frame if it needs it after Post
    // returns.
    KeyboardNotificationInfo info{frame};
    NotificationCenter::Default().Post(name, nullptr, &info);
}

Toolbar* ToolbarOf(TextInputView& input)
{
    // An accessory view that is missing or is not itself a toolbar gives null here, and the search
    // goes on to the nearest toolbar among the ancestors.
    if (Toolbar* accessory = dynamic_cast<Toolbar*>(input.inputAccessoryView.get()))
        return accessory;
    for (View* view = input.GetSuperview(); view != nullptr; view = view->GetSuperview())
        if (Toolbar* toolbar = dynamic_cast<Toolbar*>(view))
            return toolbar;
    return nullptr;
}
} // namespace

TextInputView::~TextInputView()
{
    if (Keyboard().firstResponder == this)
        Keyboard().firstResponder = nullptr;
}

void TextInputView::ReplaceAllText(const std::string& text)
{
    m_Text = text;
    ++replaceAllCount;
}

bool TextInputView::BecomeFirstResponder()
{
    KeyboardState& keyboard = Keyboard();
    if (keyboard.firstResponder == this)
        return true;
    // Another input taking over keeps the keyboard where it is.
    keyboard.firstResponder = this;
    // Also true when another input takes over after SystemHide, so the keyboard comes up again.
    // The default frame is then worked out anew; a frame set by MoveTo lasts only while the
    // keyboard stays up.
    if (!keyboard.shown)
    {
        keyboard.shown = true;
        keyboard.frame = HostKeyboard::DefaultFrame(WindowSizeOf(*this));
        PostKeyboardNotification(kKeyboardDidChangeFrameNotification, keyboard.frame);
        PostKeyboardNotification(kKeyboardDidShowNotification, keyboard.frame);
    }
    return true;
}

bool TextInputView::ResignFirstResponder()
{
    KeyboardState& keyboard = Keyboard();
    if (keyboard.firstResponder != this)
        return true;
    // Focus and the shown flag are cleared before the post, so an observer sees the new state, and
    // one that focuses another input brings the keyboard up again.
    keyboard.firstResponder = nullptr;
    if (keyboard.shown)
    {
        keyboard.shown = false;
        PostKeyboardNotification(kKeyboardWillHideNotification, keyboard.frame);
    }
    return true;
}

bool TextInputView::IsFirstResponder() const
{
    return Keyboard().firstResponder == this;
}

// Replaces the base behaviour, so no line break enters the single-line text. The callback's answer
// is not used.
void TextField::PressReturn()
{
    if (shouldReturn)
        shouldReturn();
}

void Toolbar::SetItems(std::vector<BarButtonItem> items)
{
    // The old views leave before the new ones are added, so a view present in both lists ends up
    // as a subview again.
    for (const BarButtonItem& item : m_Items)
        if (item.customView)
            item.customView->RemoveFromSuperview();
    m_Items = std::move(items);
    for (const BarButtonItem& item : m_Items)
        if (item.customView)
            AddSubview(item.customView);
}

// An item without an action still counts as tapped and gives true.
bool Toolbar::TapSystemItem(int systemItem)
{
    for (const BarButtonItem& item : m_Items)
        if (item.systemItem == systemItem)
        {
            // The action may replace the items.
            std::function<void()> action = item.action;
            if (action)
                action();
            // Returning here also ends the walk over m_Items, which the action may have replaced.
            return true;
        }
    return false;
}

TextInputView* HostKeyboard::FirstResponder()
{
    return Keyboard().firstResponder;
}

bool HostKeyboard::IsShown()
{
    return Keyboard().shown;
}

CGRect HostKeyboard::Frame()
{
    return Keyboard().frame;
}

CGRect HostKeyboard::DefaultFrame(const CGSize& window)
{
    // A 320 x 480 window gives a frame of 0, 264, 320, 216; a 480 x 320 one gives 0, 158, 480,
    // 162. A square window takes the lower height.
    double height = window.height > window.width ? 216.0 : 162.0;
    return CGRect{0.0, window.height - height, window.width, height};
}

bool HostKeyboard::Type(const std::string& text)
{
    TextInputView* input = FirstResponder();
    if (input == nullptr)
        return false;
    input->InsertText(text);
    return true;
}

// Also false when the first responder has no toolbar, or its toolbar has no such item.
bool HostKeyboard::TapToolbarItem(int systemItem)
{
    TextInputView* input = FirstResponder();
    Toolbar* toolbar = input != nullptr ? ToolbarOf(*input) : nullptr;
    return toolbar != nullptr && toolbar->TapSystemItem(systemItem);
}

bool HostKeyboard::PressReturn()
{
    TextInputView* input = FirstResponder();
    if (input == nullptr)
        return false;
    input->PressReturn();
    return true;
}

bool HostKeyboard::SystemHide()
{
    KeyboardState& keyboard = Keyboard();
    if (keyboard.firstResponder == nullptr)
        return false;
    // A second hide posts nothing but still answers true, because the input keeps its focus and
    // can still be typed into.
    if (keyboard.shown)
    {
        keyboard.shown = false;
        PostKeyboardNotification(kKeyboardWillHideNotification, keyboard.frame);
    }
    return true;
}

bool HostKeyboard::MoveTo(const CGRect* frame)
{
    KeyboardState& keyboard = Keyboard();
    if (keyboard.firstResponder == nullptr)
        return false;
    CGSize window = WindowSizeOf(*keyboard.firstResponder);
    keyboard.frame = frame != nullptr ? *frame : DefaultFrame(window);
    // In a window 480 high, a top edge of 264 leaves the keyboard shown and one of 480 leaves it
    // down. Either way only the frame change is posted.
    keyboard.shown = keyboard.frame.y < window.height;
    PostKeyboardNotification(kKeyboardDidChangeFrameNotification, keyboard.frame);
    return true;
}

void HostKeyboard::Reset()
{
    // Posts nothing, and the last frame is forgotten too.
    Keyboard() = KeyboardState();
}

void DeliverKeyboardScriptEvent(const ScriptEvent& event)
{
    bool delivered = false;
    const char* name = "";
    switch (event.kind)
    {
    case ScriptEvent::kKeyboardType:
        name = "kb-type";
        // A command without text types an empty string and still counts as delivered when an input
        // has the focus.
        delivered = HostKeyboard::Type(event.payload.value_or(std::string()));
        break;
    case ScriptEvent::kKeyboardDone:
        name = "kb-done";
        delivered = HostKeyboard::TapToolbarItem(kBarButtonSystemItemDone);
        break;
    case ScriptEvent::kKeyboardCancel:
        name = "kb-cancel";
        delivered = HostKeyboard::TapToolbarItem(kBarButtonSystemItemCancel);
        break;
    case ScriptEvent::kKeyboardReturn:
        name = "kb-return";
        delivered = HostKeyboard::PressReturn();
        break;
    case ScriptEvent::kKeyboardSystemHide:
        name = "kb-system-hide";
        delivered = HostKeyboard::SystemHide();
        break;
    case ScriptEvent::kKeyboardFrame:
    {
        name = "kb-frame";
        CGRect frame;
        if (event.keyboardFrame)
        {
            const std::vector<double>& f = *event.keyboardFrame;
            frame = CGRect{f[0], f[1], f[2], f[3]};
        }
        // Without a frame in the event, null asks MoveTo for the default one.
        delivered = HostKeyboard::MoveTo(event.keyboardFrame ? &frame : nullptr);
        break;
    }
    default:
        // Other kinds of event are not for the keyboard and pass without a log line.
        return;
    }
    // The typed text is not logged: it may be a password.
    if (!delivered)
        HostLog("script line %d: %s finds no text input with the keyboard", event.line, name);
}
