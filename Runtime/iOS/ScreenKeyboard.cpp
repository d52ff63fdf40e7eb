#include "Runtime/iOS/ScreenKeyboard.h"

namespace
{
KavraKeyboardFunctions s_Shell;
} // namespace

void KavraSetKeyboardFunctions(const KavraKeyboardFunctions* functions)
{
    s_Shell = functions != nullptr ? *functions : KavraKeyboardFunctions();
}

const KavraKeyboardFunctions& KavraGetKeyboardFunctions()
{
    return s_Shell;
}

void ScreenKeyboardRecord::Open(const char* text, int type, bool withAutocorrection, bool isMultiline,
                                bool isSecure, bool isAlert, const char* placeholderText)
{
    keyboardType = type;
    placeholder = placeholderText != nullptr ? placeholderText : "";
    autocorrection = withAutocorrection;
    multiline = isMultiline;
    secure = isSecure;
    alert = isAlert;
    if (s_Shell.show != nullptr)
        s_Shell.show(keyboardType, autocorrection, multiline, secure, alert, text, placeholder.c_str());
}

void ScreenKeyboardRecord::Release()
{
    std::string().swap(placeholder);
}

void ScreenKeyboardSetActive(const ScreenKeyboardRecord& record, bool active)
{
    if (!active)
    {
        HideScreenKeyboard();
        return;
    }
    if (s_Shell.show != nullptr)
        s_Shell.show(record.keyboardType, record.autocorrection, record.multiline, record.secure,
                     record.alert, nullptr, record.placeholder.c_str());
}

std::string ScreenKeyboardGetText()
{
    std::string text;
    if (s_Shell.getText != nullptr)
        s_Shell.getText(text);
    return text;
}

void ScreenKeyboardSetText(const std::string& text)
{
    if (s_Shell.setText != nullptr)
        s_Shell.setText(text.c_str());
}

bool ScreenKeyboardIsActive()
{
    return s_Shell.isActive != nullptr && s_Shell.isActive();
}

bool ScreenKeyboardIsDone()
{
    return s_Shell.isDone != nullptr && s_Shell.isDone();
}

bool ScreenKeyboardWasCanceled()
{
    return s_Shell.wasCanceled != nullptr && s_Shell.wasCanceled();
}

void ScreenKeyboardSetInputHidden(bool hidden)
{
    if (s_Shell.setInputHidden != nullptr)
        s_Shell.setInputHidden(hidden);
}

void HideScreenKeyboard()
{
    if (s_Shell.hide != nullptr)
        s_Shell.hide();
}
