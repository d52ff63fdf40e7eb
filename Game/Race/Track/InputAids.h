#pragma once

// Two input aids of the scene code. `ComboBox` is a drop-down list of the engine's immediate-mode GUI: a
// button that opens a one-column selection grid under itself and returns the selected index on every
// draw; at most one combo box is open at a time across all instances. `AxisButtons` turns the engine's
// two input axes into four press-once direction flags for code that wants button-like presses from a
// stick or keys. Main thread only.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/GUI/GUI.h"
#include "Managed/KavraEngine/GUI/GUIContent.h"
#include "Managed/KavraEngine/GUI/GUIStyle.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct ComboBox : vantor::Object
{
    VANTOR_DECLARE_CLASS(ComboBox);
    using Contents = kavraengine::GUI::Contents;

    bool listOpen;
    int32_t selectedIndex;

    // Set when another box took the list over: the open one closes on its next draw.
    static bool forceClose;
    // The control of the box that opened last; -1 before any.
    static int32_t ownerControlId;

    static ComboBox* New();

    // Called for every GUI event of the owner's GUI message. An empty item array raises the runtime's
    // index-out-of-range exception once the list opens.
    int32_t List(kavraengine::Rect rect, kavraengine::GUIContent* buttonContent, Contents* items,
                 kavraengine::GUIStyle* buttonStyle, kavraengine::GUIStyle* boxStyle,
                 kavraengine::GUIStyle* listStyle);
    // The button and box styles from the current skin by their names.
    int32_t List(kavraengine::Rect rect, vantor::ManagedString* buttonText, Contents* items,
                 kavraengine::GUIStyle* listStyle);
    int32_t List(kavraengine::Rect rect, kavraengine::GUIContent* buttonContent, Contents* items,
                 kavraengine::GUIStyle* listStyle);
    int32_t List(kavraengine::Rect rect, vantor::ManagedString* buttonText, Contents* items,
                 kavraengine::GUIStyle* buttonStyle, kavraengine::GUIStyle* boxStyle,
                 kavraengine::GUIStyle* listStyle);
    int32_t GetSelectedIndex() { return selectedIndex; }
};

struct AxisButtons : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(AxisButtons);

    static constexpr float kDeadZone = 0.18f; // axis values up to it count as 0

    static bool rightPressed;
    static bool rightHeld;
    static bool leftPressed;
    static bool leftHeld;
    static bool downPressed;
    static bool downHeld;
    static bool upPressed;
    static bool upHeld;

    // Once per frame: sets or clears the held state of at most one direction.
    static void UpdateAxes();
    // The pressed flag of the named direction; false for another name (or null).
    static bool GetButtonDown(vantor::ManagedString* direction);
};
} // namespace game
