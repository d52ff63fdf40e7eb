#pragma once

// KavraEngine.GUIUtility: the immediate-mode GUI's shared state on the managed side: control IDs, the hot
// control, the mouse-used flag, the GUI callback test, the default skin, the process-wide copy buffer (the
// engine's text, as a new string on every read; null stores the empty text), and the three members the
// engine calls by name around every GUI callback (BeginGUI, EndGUI, EndGUIFromException).
// KavraEngine.ExitGUIException abandons the rest of a GUI callback; KavraEngine.GUIClip is the clip stack
// and the GUI matrix.

#include <cstdint>

#include "Managed/KavraEngine/Math/Matrix4x4.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct GUISkin;

enum class FocusType : int32_t
{
    Native = 0,
    Keyboard = 1,
    Passive = 2,
};

struct ExitGUIException : vantor::Exception
{
    VANTOR_DECLARE_CLASS(ExitGUIException);
    static ExitGUIException* New();
};

struct GUIUtility : vantor::Object
{
    VANTOR_DECLARE_CLASS(GUIUtility);

    // Which built-in skin is the default, and the script instance of the current GUI callback (both given
    // by the engine at BeginGUI).
    static int32_t s_SkinMode;
    static int32_t s_OriginalID;
    // Kept for scripts that read them; nothing here does.
    static Vector2 s_EditorScreenPointOffset;
    static bool s_HasKeyboardFocus;

    static int32_t GetControlID(int32_t hint, FocusType focus);
    static int32_t GetControlID(FocusType focus);
    static int32_t GetControlID(int32_t hint, FocusType focus, Rect position);
    static int32_t get_hotControl();
    static void set_hotControl(int32_t value);
    static bool get_mouseUsed();
    static void set_mouseUsed(bool value);
    static int32_t Internal_GetGUIDepth();
    // System.ArgumentException outside a GUI callback.
    static void CheckOnGUI();
    static GUISkin* GetDefaultSkin();
    static void Internal_ExitGUI();

    static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout);
    // Layout type 1 runs the layout passes, 2 those of an editor window, any other none.
    static void EndGUI(int32_t layoutType);
    // True (the GUI left) when the exception, or its inner one, is exactly an ExitGUIException.
    static bool EndGUIFromException(vantor::Exception* exception);

    static vantor::ManagedString* get_systemCopyBuffer();
    static void set_systemCopyBuffer(vantor::ManagedString* value);
};

struct GUIClip : vantor::Object
{
    VANTOR_DECLARE_CLASS(GUIClip);

    static void Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset);
    static void Pop();
    static void SetMatrix(Matrix4x4 m);
};
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::FocusType);
