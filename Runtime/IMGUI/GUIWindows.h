#pragma once

// The GUI windows: floating rects identified by a script-chosen ID whose contents a managed window function
// draws. A window is declared anew by DoWindow in every OnGUI call; the list keeps the windows between
// calls, orders them front to back (index 0 in front), gives one of them the focus, routes each event to
// the one window that should see it (BeginWindows), draws them back to front on repaint and removes those
// not declared in the last layout pass (EndWindows), and keeps at most one modal window, never in the
// order, that takes every event while it is shown. The list is owned by the GUI state between passes and
// by the GUI manager's persistent state across them. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/IMGUI/GUIControlIDs.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Text/UTF16String.h"

class GUIState;
class GUIStyle;
struct GUIContent;

struct GUIWindow
{
    GUIWindow() = default;
    GUIWindow(const GUIWindow&) = delete;
    GUIWindow& operator=(const GUIWindow&) = delete;
    // Releases the three handles.
    ~GUIWindow();
    void ReleaseHandles();

    int32_t id = 0;
    ControlIDList idList;
    Rectf rect;
    int32_t depth = -1; // -1 when new or just clicked; after sorting, the index in the order
    // The title: owned copies of its texts, its image's instance ID.
    UTF16String titleText;
    UTF16String titleTooltip;
    int32_t titleImage = 0;
    bool used = false;
    bool moved = false;
    bool forceRect = false;
    // Collector handles of the managed window function, skin and style of the last DoWindow (0: none).
    uint64_t functionHandle = 0;
    uint64_t skinHandle = 0;
    uint64_t styleHandle = 0;
    ColorRGBAf savedColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf savedBackgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf savedContentColor{1.0f, 1.0f, 1.0f, 1.0f};
    Matrix4x4f savedMatrix = Matrix4x4f::Identity();
    bool savedEnabled = true;
};

class GUIWindowList
{
public:
    GUIWindowList() = default;
    GUIWindowList(const GUIWindowList&) = delete;
    GUIWindowList& operator=(const GUIWindowList&) = delete;
    ~GUIWindowList();

    // The ID of the window whose function runs now; -1 outside window functions.
    int GetCurrentWindowID() const { return currentWindow != nullptr ? currentWindow->id : -1; }

    // The window of that ID: the order scanned first, then the modal window; null for none.
    GUIWindow* Find(int32_t id) const;
    // By ascending depth (stable), then every depth set to its index.
    void Sort();

    std::vector<std::unique_ptr<GUIWindow>> windowOrder;
    int32_t focusedWindowID = -1;
    bool needsSort = false;
    GUIWindow* currentWindow = nullptr;
    std::unique_ptr<GUIWindow> modalWindow;
};

// DoWindow: the window declared for this pass with its rect (the script's, unless MoveWindow moved it since),
// title, style, skin and window function (managed objects, held until the pass ends); its rect. The errors
// of a second modal window leave things as they were.
Rectf DoWindow(GUIState& state, int32_t id, const Rectf& clientRect, ScriptingObjectPtr function,
               const GUIContent& title, ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRect,
               bool modal);
// The window's rect; (0, 0, 0, 0) for no such window.
Rectf GetWindowRect(const GUIState& state, int32_t id);
// A rect that differs in any value replaces the window's and marks it moved.
void MoveWindow(GUIState& state, int32_t id, const Rectf& rect);
// Around the behaviours' GUI code of one event (see GUIWindows.cpp).
void BeginWindows(GUIState& state, bool pushClip, bool modalHandlingOff);
void EndWindows(GUIState& state, bool modalHandlingOff);
void RepaintModalWindow(GUIState& state);
// The window whose ID is the focused one (the modal window included); null for none.
GUIWindow* FindFocusedWindow(const GUIState& state);
void ReleaseWindowHandles(GUIWindowList& list);
// Runs one window's function for the current event (colours, matrix, clip and focus flag restored after).
void CallWindow(GUIState& state, GUIWindow& window);

// What runs a window's managed function inside CallWindow: the managed "GUI.CallWindowDelegate" with the
// window function, ID, skin, force rect, width, height and style; an exception goes to
// "GUIUtility.EndGUIFromException" and is logged when that does not take it. Tests stand a native window
// function in (null: the managed call).
using GUIWindowFunctionInvoker = void (*)(GUIState& state, GUIWindow& window);
void SetGUIWindowFunctionInvoker(GUIWindowFunctionInvoker invoker);

// The native record a managed GUIStyle holds, for the window backgrounds; installed by the GUI bindings
// (null: windows draw no background).
using ManagedGUIStyleResolver = const GUIStyle* (*)(ScriptingObjectPtr style);
void SetManagedGUIStyleResolver(ManagedGUIStyleResolver resolver);
ManagedGUIStyleResolver GetManagedGUIStyleResolver();
