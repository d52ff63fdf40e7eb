#pragma once

// The popup manager: one persistent behaviour, made on first use, that opens the message popup with a
// title, a flag (0: texts already localised, 1: fixed texts), a message and up to two buttons, and closes
// it again. The popup window itself comes with the menus; until then the manager keeps what it was asked
// to show, and closing completes at once.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
// A popup button: the callback it runs and its kind (0, 1, 2 and 5 occur).
struct PopupButton : vantor::Object
{
    VANTOR_DECLARE_CLASS(PopupButton);
    vantor::Ref<vantor::Action> Callback;
    int32_t Kind;

    static PopupButton* New(vantor::Action* callback, int32_t kind);
};

struct PopupManager : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(PopupManager);

    // What is on screen.
    bool Showing;
    int32_t ShowCount;
    vantor::Ref<vantor::ManagedString> Title;
    int32_t Flag;
    vantor::Ref<vantor::ManagedString> Message;
    vantor::Ref<PopupButton> FirstButton;
    vantor::Ref<PopupButton> SecondButton;

    static vantor::Ref<PopupManager> s_Instance;

    // The live manager, made (on an object kept across scene loads) when there is none.
    static PopupManager* GetInstance();
    // Opens the popup, in place of one on screen.
    void Show(vantor::ManagedString* title, int32_t flag, vantor::ManagedString* message, PopupButton* first,
              PopupButton* second);
    // Closes the popup on screen, if any.
    void Hide();
    // Closes the popup on screen and runs the callback once it has closed (a null callback raises
    // System.NullReferenceException after the close).
    void HideThen(vantor::Action* callback);
};
} // namespace game
