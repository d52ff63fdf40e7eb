#pragma once

// The engine's side of the on-screen keyboard: one record per open managed keyboard, and the calls the
// keyboard bindings forward to, which reach the shell's keyboard functions. The shell lives above the
// engine, so it hands those functions in at launch; without them every request does nothing and the
// queries answer false or the empty text. Main thread only.

#include <string>

// The shell's keyboard functions (KavraKeyboardShow and its neighbours).
struct KavraKeyboardFunctions
{
    // type: the script's keyboard type; the shell maps 0-7 to the platform's types (others to 0). text:
    // the initial text, null for none.
    void (*show)(int type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                 const char* placeholder) = nullptr;
    void (*hide)() = nullptr;
    void (*setText)(const char* text) = nullptr;
    void (*getText)(std::string& text) = nullptr;
    bool (*isActive)() = nullptr;
    bool (*isDone)() = nullptr;
    bool (*wasCanceled)() = nullptr;
    void (*setInputHidden)(bool hidden) = nullptr;
};

// Copied; null restores the empty table.
void KavraSetKeyboardFunctions(const KavraKeyboardFunctions* functions);
const KavraKeyboardFunctions& KavraGetKeyboardFunctions();

// Heap-allocated by the keyboard-construction binding and owned by the managed object through its
// native-pointer field. The initial text is not kept.
struct ScreenKeyboardRecord
{
    int keyboardType = 0;
    std::string placeholder;
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;

    // Fills the record and shows the keyboard with the text.
    void Open(const char* text, int type, bool autocorrection, bool multiline, bool secure, bool alert,
              const char* placeholder);
    // Frees the placeholder; the keyboard stays as it is.
    void Release();
};

// true: the keyboard reopens empty with the record's type, flags and placeholder; false: it hides.
void ScreenKeyboardSetActive(const ScreenKeyboardRecord& record, bool active);
std::string ScreenKeyboardGetText();
void ScreenKeyboardSetText(const std::string& text);
bool ScreenKeyboardIsActive();
bool ScreenKeyboardIsDone();
bool ScreenKeyboardWasCanceled();
void ScreenKeyboardSetInputHidden(bool hidden);
// Level loading takes the keyboard down before a level is loaded.
void HideScreenKeyboard();
