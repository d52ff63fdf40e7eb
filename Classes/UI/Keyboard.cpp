#include "Classes/UI/Keyboard.h"

#include <algorithm>

#include "Classes/KavraDeviceServices.h"
#include "Classes/KavraShell.h"
#include "Classes/UI/KavraView.h"
#include "Platform/Host/Application.h"
#include "Platform/Host/StatusBar.h"
#include "Runtime/iOS/DeviceIdentity.h"
#include "Runtime/iOS/KavraEngineInterface.h"
#include "Runtime/iOS/ScreenKeyboard.h"

namespace
{
KeyboardDelegate* s_Instance = nullptr;
View* s_MainView = nullptr;
// The input-hidden state scripts asked for, and whether the delegate has yet to apply it.
bool s_RequestedInputHidden = false;
bool s_InputHiddenPending = false;

// The platform's keyboard types for the script's 0-7.
const int64_t kKeyboardTypes[8] = {0, 1, 2, 3, 4, 5, 6, 7};
// Indexed by the script's flag.
const int64_t kAutocorrectionTypes[2] = {1, 0};
const int64_t kKeyboardAppearances[2] = {0, 1};

// Points above the keyboard that the multi-line view takes: less on dense screens.
constexpr double kMultilineHeightDense = 75.0;
constexpr double kMultilineHeight = 100.0;
constexpr float kDenseScreenDPI = 300.0f;
constexpr double kToolbarHeight = 48.0;
// The field leaves room for the Done and Cancel buttons beside it.
constexpr double kFieldButtonsWidth = 54.0 + 100.0;

View* MainView()
{
    return s_MainView != nullptr ? s_MainView : static_cast<KavraView*>(KavraGetKavraView());
}

// A rectangle in window coordinates in the view's own.
CGRect ConvertFromWindow(const View& view, CGRect rect)
{
    for (const View* v = &view; v != nullptr && v->GetSuperview() != nullptr; v = v->GetSuperview())
    {
        CGRect frame = v->GetFrame();
        rect.x -= frame.x - v->GetBounds().x;
        rect.y -= frame.y - v->GetBounds().y;
    }
    return rect;
}

// The keyboard's end frame in the main view's coordinates; false without user info or main view.
bool KeyboardRect(const Notification& notification, CGRect& rect)
{
    const auto* info = static_cast<const KeyboardNotificationInfo*>(notification.userInfo);
    View* main = MainView();
    if (info == nullptr || main == nullptr)
        return false;
    rect = ConvertFromWindow(*main, info->frameEnd);
    return true;
}

CGRect Union(const CGRect& a, const CGRect& b)
{
    double x0 = std::min(a.x, b.x);
    double y0 = std::min(a.y, b.y);
    double x1 = std::max(a.x + a.width, b.x + b.width);
    double y1 = std::max(a.y + a.height, b.y + b.height);
    return CGRect{x0, y0, x1 - x0, y1 - y0};
}

bool IsEmpty(const CGRect& rect)
{
    return rect.width <= 0.0 || rect.height <= 0.0;
}

template <typename T> void ApplyTraits(T& view, const KeyboardShowParams& params)
{
    view.keyboardType = int(params.keyboardType);
    view.autocorrectionType = int(params.autocorrectionType);
    view.secureTextEntry = params.secure;
    view.keyboardAppearance = int(params.keyboardAppearance);
}
} // namespace

void KeyboardDelegate::Initialize()
{
    if (s_Instance != nullptr)
        HandleAssertionFailure("+[KeyboardDelegate Initialize]", __FILE__, __LINE__,
                               "[KeyboardDelegate Initialize] called after creating keyboard");
    s_Instance = new KeyboardDelegate();
}

KeyboardDelegate* KeyboardDelegate::Instance()
{
    if (s_Instance == nullptr)
        s_Instance = new KeyboardDelegate();
    return s_Instance;
}

KeyboardDelegate* KeyboardDelegate::Existing()
{
    return s_Instance;
}

void KeyboardDelegate::Release()
{
    delete s_Instance;
    s_Instance = nullptr;
}

void KeyboardDelegate::SetMainView(View* view)
{
    s_MainView = view;
}

void KeyboardDelegate::StartReorientation()
{
    if (s_Instance == nullptr || !s_Instance->m_Active)
        return;
    HostTransaction::Begin();
    s_Instance->hideUI();
    HostTransaction::Commit();
    s_Instance->m_Rotating = true;
}

void KeyboardDelegate::FinishReorientation()
{
    if (s_Instance == nullptr || !s_Instance->m_Rotating)
        return;
    HostTransaction::Begin();
    s_Instance->showUI();
    HostTransaction::Commit();
    s_Instance->m_Rotating = false;
}

KeyboardDelegate::KeyboardDelegate()
{
    if (s_Instance != nullptr)
        HandleAssertionFailure("-[KeyboardDelegate init]", __FILE__, __LINE__,
                               "You can have only one instance of KeyboardDelegate");

    m_ViewToolbar = std::make_shared<Toolbar>(CGRect{0.0, 0.0, 0.0, kToolbarHeight});
    m_ViewToolbar->SetItems({
        BarButtonItem{kBarButtonSystemItemDone, nullptr, [this] { textInputDone(); }},
        BarButtonItem{kBarButtonSystemItemCancel, nullptr, [this] { textInputCancel(); }},
    });

    m_TextView = std::make_shared<TextView>(CGRect{0.0, 0.0, 0.0, 30.0});
    m_TextView->fontSize = 18.0;
    m_TextView->SetHidden(true);
    m_TextView->inputAccessoryView = m_ViewToolbar;

    m_TextField = std::make_shared<TextField>(CGRect{0.0, 0.0, 0.0, 30.0});
    m_TextField->shouldReturn = [this] { return textFieldShouldReturn(); };
    m_TextField->borderStyle = kTextBorderStyleRoundedRect;
    m_TextField->fontSize = 20.0;
    m_TextField->clearButtonMode = kTextFieldViewModeWhileEditing;

    m_FieldToolbar = std::make_shared<Toolbar>(CGRect());
    m_FieldToolbar->SetHidden(true);
    m_FieldToolbar->SetItems({
        BarButtonItem{-1, m_TextField, nullptr},
        BarButtonItem{kBarButtonSystemItemDone, nullptr, [this] { textInputDone(); }},
        BarButtonItem{kBarButtonSystemItemCancel, nullptr, [this] { textInputCancel(); }},
    });
    // Touches on the field's toolbar are the keyboard's, never the game's.
    KavraSetViewTouchMode(m_FieldToolbar.get(), 0);

    NotificationCenter& center = NotificationCenter::Default();
    center.AddObserver(this, kKeyboardDidShowNotification,
                       [this](const Notification& n) { keyboardDidShow(n); });
    center.AddObserver(this, kKeyboardWillHideNotification,
                       [this](const Notification& n) { keyboardWillHide(n); });
    center.AddObserver(this, kKeyboardDidChangeFrameNotification,
                       [this](const Notification& n) { keyboardDidChangeFrame(n); });
}

KeyboardDelegate::~KeyboardDelegate()
{
    NotificationCenter::Default().RemoveObserver(this);
    KavraClearViewTouchMode(m_FieldToolbar.get());
    // No notification reaches a delegate that is going.
    if (m_InputView != nullptr && m_InputView->IsFirstResponder())
        m_InputView->ResignFirstResponder();
    if (m_EditView)
        m_EditView->RemoveFromSuperview();
}

void KeyboardDelegate::show(const KeyboardShowParams& params)
{
    if (m_Active)
        hide();

    m_InitialText = params.text != nullptr ? params.text : "";
    m_Multiline = params.multiline;
    m_KeyboardType = params.keyboardType;

    if (m_Multiline)
    {
        m_TextView->SetText(m_InitialText);
        ApplyTraits(*m_TextView, params);
        m_InputView = m_TextView.get();
        m_EditView = m_TextView;
    }
    else
    {
        m_TextField->placeholder = params.placeholder != nullptr ? params.placeholder : "";
        m_TextField->SetText(m_InitialText);
        ApplyTraits(*m_TextField, params);
        m_InputView = m_TextField.get();
        m_EditView = m_FieldToolbar;
    }

    shouldHideInput(s_RequestedInputHidden);
    m_Done = false;
    m_Canceled = false;
    m_Active = true;

    // The views appear after the current frame's script code has returned.
    MainQueueAsync(
        []
        {
            if (s_Instance != nullptr)
                s_Instance->showUI();
        });
}

void KeyboardDelegate::showUI()
{
    View* main = MainView();
    if (!m_EditView || m_InputView == nullptr)
        return;
    m_EditView->SetHidden(true);
    if (main != nullptr)
        main->AddSubview(m_EditView);
    m_InputView->BecomeFirstResponder();
}

void KeyboardDelegate::hideUI()
{
    if (m_InputView != nullptr)
        m_InputView->ResignFirstResponder();
    if (m_EditView)
    {
        m_EditView->RemoveFromSuperview();
        m_EditView->SetHidden(true);
    }
}

void KeyboardDelegate::hide()
{
    hideUI();
    m_Done = true;
}

bool KeyboardDelegate::textFieldShouldReturn()
{
    hide();
    return true;
}

void KeyboardDelegate::textInputDone()
{
    hide();
}

void KeyboardDelegate::textInputCancel()
{
    m_Canceled = true;
    hide();
}

void KeyboardDelegate::keyboardDidShow(const Notification& notification)
{
    CGRect rect;
    if (m_InputView == nullptr || !KeyboardRect(notification, rect))
        return;
    positionInput(rect, rect.x, rect.y);
    m_Active = true;
}

void KeyboardDelegate::keyboardDidChangeFrame(const Notification& notification)
{
    m_Active = true;
    CGRect rect;
    if (!KeyboardRect(notification, rect))
        return;
    View* main = MainView();
    if (main != nullptr && rect.y >= main->GetBounds().height)
        systemHideKeyboard();
    else
        positionInput(rect, rect.x, rect.y);
}

void KeyboardDelegate::keyboardWillHide(const Notification&)
{
    systemHideKeyboard();
}

void KeyboardDelegate::systemHideKeyboard()
{
    m_Active = isInputViewStillEditing();
    if (m_EditView)
        m_EditView->SetHidden(true);
    m_Area = CGRect();
}

void KeyboardDelegate::positionInput(const CGRect& rect, double x, double y)
{
    if (m_Multiline)
    {
        double height = KavraDeviceDPI() > kDenseScreenDPI ? kMultilineHeightDense : kMultilineHeight;
        m_TextView->SetFrame(CGRect{0.0, y - height, rect.width, height});
    }
    else if (m_InputView != nullptr)
    {
        auto statusBar = static_cast<unsigned>(StatusBarFrameHeight());
        m_FieldToolbar->SetFrame(CGRect{0.0, y - kToolbarHeight - statusBar, rect.width, kToolbarHeight});
        CGRect field = m_TextField->GetFrame();
        m_TextField->SetFrame(CGRect{field.x, field.y, rect.width - kFieldButtonsWidth, field.height});
    }
    m_Area = CGRect{x, y, rect.width, rect.height};
    updateInputHidden();
}

void KeyboardDelegate::updateInputHidden()
{
    if (s_InputHiddenPending)
    {
        shouldHideInput(s_RequestedInputHidden);
        s_InputHiddenPending = false;
    }
    m_TextField->returnKeyType = m_InputHidden ? kReturnKeyDone : kReturnKeyDefault;
    if (m_Rotating)
        return;
    if (m_Multiline)
        m_ViewToolbar->SetHidden(m_InputHidden);
    if (m_EditView)
        m_EditView->SetHidden(m_InputHidden);
}

void KeyboardDelegate::shouldHideInput(bool hideInput)
{
    switch (m_KeyboardType)
    {
    case 0:
    case 1:
    case 2:
    case 3:
    case 7:
        m_InputHidden = hideInput;
        break;
    default:
        m_InputHidden = false;
        break;
    }
}

CGRect KeyboardDelegate::queryArea() const
{
    if (!m_EditView || m_EditView->IsHidden())
        return m_Area;
    CGRect edit = m_EditView->GetFrame();
    return IsEmpty(m_Area) ? edit : Union(m_Area, edit);
}

std::string KeyboardDelegate::getText() const
{
    if (m_Canceled)
        return m_InitialText;
    return m_Multiline ? m_TextView->GetText() : m_TextField->GetText();
}

void KeyboardDelegate::setText(const std::string& text)
{
    TextInputView& view = m_Multiline ? static_cast<TextInputView&>(*m_TextView) : *m_TextField;
    // Systems 7.x keep the old text behind a plain assignment while editing.
    if (gOSVersion70 && !gOSVersion80)
        setTextWorkaround(view, text);
    view.SetText(text);
}

void KeyboardDelegate::setTextWorkaround(TextInputView& view, const std::string& text)
{
    view.ReplaceAllText(text);
}

bool KeyboardDelegate::isInputViewStillEditing() const
{
    return m_InputView != nullptr && m_InputView->IsFirstResponder();
}

void KavraKeyboardShow(int type, bool autocorrection, bool multiline, bool secure, bool alert,
                       const char* text, const char* placeholder)
{
    KeyboardShowParams params;
    params.text = text;
    params.placeholder = placeholder;
    params.keyboardType = kKeyboardTypes[type >= 0 && type < 8 ? type : 0];
    params.autocorrectionType = kAutocorrectionTypes[autocorrection ? 1 : 0];
    params.keyboardAppearance = kKeyboardAppearances[alert ? 1 : 0];
    params.multiline = multiline;
    params.secure = secure;
    KeyboardDelegate::Instance()->show(params);
}

void KavraKeyboardHide()
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Existing())
        keyboard->hide();
}

void KavraKeyboardSetText(const char* text)
{
    KeyboardDelegate::Instance()->setText(text != nullptr ? text : "");
}

void KavraKeyboardGetText(std::string& text)
{
    KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    text = keyboard != nullptr ? keyboard->getText() : std::string();
}

bool KavraKeyboardIsActive()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    return keyboard != nullptr && keyboard->active();
}

bool KavraKeyboardIsDone()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    return keyboard != nullptr && keyboard->done();
}

bool KavraKeyboardWasCanceled()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    return keyboard != nullptr && keyboard->canceled();
}

void KavraKeyboardSetInputHidden(bool hidden)
{
    s_RequestedInputHidden = hidden;
    s_InputHiddenPending = true;
    KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    if (keyboard != nullptr && keyboard->active())
        keyboard->updateInputHidden();
}

void KavraInstallKeyboardFunctions()
{
    KavraKeyboardFunctions functions;
    functions.show = &KavraKeyboardShow;
    functions.hide = &KavraKeyboardHide;
    functions.setText = &KavraKeyboardSetText;
    functions.getText = &KavraKeyboardGetText;
    functions.isActive = &KavraKeyboardIsActive;
    functions.isDone = &KavraKeyboardIsDone;
    functions.wasCanceled = &KavraKeyboardWasCanceled;
    functions.setInputHidden = &KavraKeyboardSetInputHidden;
    KavraSetKeyboardFunctions(&functions);
}

void KavraRemoveKeyboardFunctions()
{
    KavraSetKeyboardFunctions(nullptr);
    s_RequestedInputHidden = false;
    s_InputHiddenPending = false;
}

void KeyboardDelegateInitialize()
{
    KeyboardDelegate::Initialize();
}

void KeyboardDelegateStartReorientation()
{
    KeyboardDelegate::StartReorientation();
}

void KeyboardDelegateFinishReorientation()
{
    KeyboardDelegate::FinishReorientation();
}
