#pragma once

// KavraEngine.TouchScreenKeyboard: the platform's on-screen keyboard for scripts. Each object owns one
// native keyboard record from construction (which shows the keyboard) until Destroy or its finaliser;
// afterwards its members answer the empty text or false and change nothing. Destroying does not hide the
// keyboard. The state members read the one keyboard on screen.

#include "Managed/KavraEngine/Application/TouchScreenKeyboard_InternalConstructorHelperArguments.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace kavraengine
{
// The shell shows types 0-7 as the platform's matching keyboards and any other value as the default one.
enum class TouchScreenKeyboardType : int32_t
{
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
};

struct TouchScreenKeyboard : vantor::Object
{
    VANTOR_DECLARE_CLASS(TouchScreenKeyboard);

    void* m_Ptr; // the native keyboard record; null once destroyed

    // A new keyboard, shown at once with the text (null: none) and the placeholder.
    static TouchScreenKeyboard* New(vantor::ManagedString* text, TouchScreenKeyboardType keyboardType,
                                    bool autocorrection, bool multiline, bool secure, bool alert,
                                    vantor::ManagedString* placeholder);
    void Construct(vantor::ManagedString* text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                   bool multiline, bool secure, bool alert, vantor::ManagedString* placeholder);

    // The defaults of the shorter forms: secure and alert false, the empty placeholder.
    static TouchScreenKeyboard* Open(vantor::ManagedString* text, TouchScreenKeyboardType keyboardType,
                                     bool autocorrection, bool multiline, bool secure, bool alert,
                                     vantor::ManagedString* placeholder);
    static TouchScreenKeyboard* Open(vantor::ManagedString* text, TouchScreenKeyboardType keyboardType,
                                     bool autocorrection, bool multiline, bool secure, bool alert);
    static TouchScreenKeyboard* Open(vantor::ManagedString* text, TouchScreenKeyboardType keyboardType,
                                     bool autocorrection, bool multiline, bool secure);
    static TouchScreenKeyboard* Open(vantor::ManagedString* text, TouchScreenKeyboardType keyboardType,
                                     bool autocorrection, bool multiline);

    // Platform identifiers 8 (this one), 11, 21, 22 and 23 have the keyboard.
    static bool IsSupportedOnPlatform();

    // Frees the native record; the keyboard stays on screen.
    void Destroy();
    vantor::ManagedString* get_text();
    void set_text(vantor::ManagedString* text);
    // Hides or shows the text field above the keyboard; needs no keyboard object.
    static void set_hideInput(bool hidden);
    bool get_active();
    // true shows the keyboard again, empty, with this keyboard's type, flags and placeholder.
    void set_active(bool active);
    bool get_done();
    bool get_wasCanceled();
};
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::TouchScreenKeyboardType);
