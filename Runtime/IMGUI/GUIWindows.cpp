/*
 * Keeps the GUI's windows between event passes and runs their functions at the right moment of
 * each pass. DoWindow only records a window with its GUI state and managed handles; CallWindow
 * later restores that state and runs the function. BeginWindows gives an input event to one window
 * before the rest of the GUI sees it, EndWindows draws the ordinary windows or, on type 8, drops
 * undeclared ones and runs the others, and RepaintModalWindow then draws the modal window on top.
 * Handles taken in a type 8 pass survive it, so that the next BeginWindows can call windows before
 * they are declared again. The list in GUIState, front window first, is shared by all these steps.
 */
#include "Runtime/IMGUI/GUIWindows.h"

#include <algorithm>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace
{
constexpr const char* kWindowsSource = "Runtime/IMGUI/GUIWindows";

// Null selects InvokeManagedWindowFunction in CallWindow.
GUIWindowFunctionInvoker s_Invoker = nullptr;
// While this is null, StyleOf finds no style and windows are drawn without a background or title.
ManagedGUIStyleResolver s_StyleResolver = nullptr;

// Zero means no handle. Resetting it lets the same field be released again without freeing twice,
// which happens when DoWindow or the destructor follows ReleaseWindowHandles.
void ReleaseHandle(uint64_t& handle)
{
    if (handle != 0)
        ScriptingGCHandleFree(handle);
    handle = 0;
}

// A null object gives 0, the value that callers test before they run a window function or look up
// a style.
uint64_t TakeHandle(ScriptingObjectPtr object)
{
    return object != nullptr ? ScriptingGCHandleNew(object) : 0;
}

// The left and top edges belong to the rect, the right and bottom ones do not: with x 10 and width
// 20, 10 is inside and 30 is outside. Adjoining rects therefore never both claim a point.
bool Contains(const Rectf& r, float x, float y)
{
    return r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height;
}

// The GUI matrix, colours and enabled flag, kept across the window calls of BeginWindows and EndWindows.
struct SavedGUI
{
    explicit SavedGUI(GUIState& state)
        : matrix(state.clip.GetMatrix()), color(state.color), backgroundColor(state.backgroundColor),
          contentColor(state.contentColor), enabled(state.enabled)
    {
    }
    void Restore(GUIState& state) const
    {
        state.clip.SetMatrix(state.GetCurrentEvent(), matrix);
        state.color = color;
        state.backgroundColor = backgroundColor;
        state.contentColor = contentColor;
        state.enabled = enabled;
    }
    Matrix4x4f matrix;
    ColorRGBAf color, backgroundColor, contentColor;
    int32_t enabled;
};

// The window under the current event's mouse: the modal window first, then the order from the front,
// each under its saved matrix (which stays set at the last window tried).
GUIWindow* WindowUnderMouse(GUIState& state, GUIWindowList& list)
{
    // Works on a copy, so the matrices tried below are applied to the probe and not to the event
    // that the windows will receive.
    InputEvent probe = state.GetCurrentEvent();
    if (list.modalWindow != nullptr &&
        Contains(list.modalWindow->rect, probe.mousePosition[0], probe.mousePosition[1]))
        return list.modalWindow.get();
    for (const std::unique_ptr<GUIWindow>& window : list.windowOrder)
    {
        state.clip.SetMatrix(probe, window->savedMatrix);
        if (Contains(window->rect, probe.mousePosition[0], probe.mousePosition[1]))
            return window.get();
    }
    return nullptr;
}

// The default way to run a window function, through the managed CallWindowDelegate. The arguments
// are positional, so their order and types must match that method's signature.
void InvokeManagedWindowFunction(GUIState&, GUIWindow& window)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (common.gui_CallWindowDelegate.IsNull())
        return;
    ScriptingInvocation call(common.gui_CallWindowDelegate);
    call.arguments.AddObject(ScriptingGCHandleGetTarget(window.functionHandle));
    call.arguments.AddInt(window.id);
    call.arguments.AddObject(ScriptingGCHandleGetTarget(window.skinHandle));
    call.arguments.AddInt(window.forceRect ? 1 : 0);
    call.arguments.AddFloat(window.rect.width);
    call.arguments.AddFloat(window.rect.height);
    call.arguments.AddObject(ScriptingGCHandleGetTarget(window.styleHandle));
    // The exception is dealt with below, so the invocation itself must not log it.
    call.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    if (exception == nullptr)
        return;
    // The managed side is asked first whether it takes the exception as a way to end the GUI; only
    // when it answers false is the exception logged.
    ScriptingInvocation endFromException("KavraEngine.dll", "KavraEngine", "GUIUtility",
                                         "EndGUIFromException");
    endFromException.arguments.AddObject(exception);
    if (!endFromException.InvokeForBoolean())
        LogManagedException(exception, 0, "");
}

// The native record of a managed style the window's style handle holds (null: none).
const GUIStyle* StyleOf(const GUIWindow& window)
{
    if (window.styleHandle == 0 || s_StyleResolver == nullptr)
        return nullptr;
    ScriptingObjectPtr style = ScriptingGCHandleGetTarget(window.styleHandle);
    return style != nullptr ? s_StyleResolver(style) : nullptr;
}
} // namespace

GUIWindow::~GUIWindow()
{
    ReleaseHandles();
}

// Leaves the window in the list with its rect and saved state but without a function, so the
// passes skip it until DoWindow takes new handles.
void GUIWindow::ReleaseHandles()
{
    ReleaseHandle(functionHandle);
    ReleaseHandle(skinHandle);
    ReleaseHandle(styleHandle);
}

GUIWindowList::~GUIWindowList() = default;

// Searches ordinary windows as well as the modal one, because a window lives in just one of the
// two places and ids are shared between them.
GUIWindow* GUIWindowList::Find(int32_t id) const
{
    for (const std::unique_ptr<GUIWindow>& window : windowOrder)
        if (window->id == id)
            return window.get();
    return modalWindow != nullptr && modalWindow->id == id ? modalWindow.get() : nullptr;
}

// Orders windows front to back and renumbers their depths from 0. That is why BeginWindows can
// bring a window forward with depth -1: depths 0, 1, 2 with the last set to -1 put it first, and
// the three become 0, 1, 2 again. The stable sort keeps windows of equal depth in their order.
void GUIWindowList::Sort()
{
    std::stable_sort(windowOrder.begin(), windowOrder.end(),
                     [](const std::unique_ptr<GUIWindow>& a, const std::unique_ptr<GUIWindow>& b)
                     { return a->depth < b->depth; });
    for (size_t i = 0; i < windowOrder.size(); ++i)
        windowOrder[i]->depth = int32_t(i);
    needsSort = false;
}

void SetGUIWindowFunctionInvoker(GUIWindowFunctionInvoker invoker)
{
    s_Invoker = invoker;
}

void SetManagedGUIStyleResolver(ManagedGUIStyleResolver resolver)
{
    s_StyleResolver = resolver;
}

ManagedGUIStyleResolver GetManagedGUIStyleResolver()
{
    return s_StyleResolver;
}

// Declares a window for this pass, creating it on first use, and returns the rect it really has,
// which may differ from clientRect after MoveWindow. The function is not run here.
Rectf DoWindow(GUIState& state, int32_t id, const Rectf& clientRect, ScriptingObjectPtr function,
               const GUIContent& title, ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRect,
               bool modal)
{
    if (state.windows == nullptr)
        state.windows = std::make_unique<GUIWindowList>();
    GUIWindowList& list = *state.windows;
    GUIWindow* window = list.Find(id);
    // An ordinary window that is now declared modal moves out of the order into the modal slot.
    // Only ownership moves, so the raw window pointer stays valid.
    if (window != nullptr && modal && window != list.modalWindow.get())
    {
        if (list.modalWindow == nullptr)
        {
            // The search cannot fail: Find returned a window that is not the modal one, so it is
            // in windowOrder.
            auto found =
                std::find_if(list.windowOrder.begin(), list.windowOrder.end(),
                             [window](const std::unique_ptr<GUIWindow>& w) { return w.get() == window; });
            list.modalWindow = std::move(*found);
            list.windowOrder.erase(found);
            // Taking a window out leaves a gap in the depths, which the next Sort closes.
            list.needsSort = true;
        }
        else
            LogEngineMessage("Attempting to show modal windows at once; the newer windows will not be modal",
                             0, kWindowsSource, __LINE__, kLogError, 0);
    }
    if (window == nullptr)
    {
        // A new window is refused while the modal slot is taken. Nothing is recorded, and the
        // caller gets its own rect back.
        if (modal && list.modalWindow != nullptr)
        {
            LogEngineMessage("You cannot show two modal windows at once", 0, kWindowsSource, __LINE__,
                             kLogError, 0);
            return clientRect;
        }
        auto made = std::make_unique<GUIWindow>();
        made->id = id;
        window = made.get();
        if (modal)
            list.modalWindow = std::move(made);
        else
        {
            list.windowOrder.push_back(std::move(made));
            list.needsSort = true;
        }
    }
    // A rect set by MoveWindow wins over the caller's once. Moved from x 10 to 50, the next
    // DoWindow still given 10 returns 50; the one after it follows clientRect again, so callers
    // need to pass the returned rect back in.
    if (window->moved)
        window->moved = false;
    else
        window->rect = clientRect;
    window->titleText.CopyFrom(title.text.text, title.text.text != nullptr ? title.text.length : 0);
    window->titleTooltip.CopyFrom(title.tooltip.text,
                                  title.tooltip.text != nullptr ? title.tooltip.length : 0);
    window->titleImage = title.image;
    // Handles may be left from an earlier pass, and overwriting them without this would leak them.
    window->ReleaseHandles();
    window->styleHandle = TakeHandle(style);
    window->functionHandle = TakeHandle(function);
    window->skinHandle = TakeHandle(skin);
    // Protects the window from removal at the end of a type 8 pass.
    window->used = true;
    // The function runs later, when the GUI state may have changed, so CallWindow puts back these
    // values from the moment of declaration.
    window->savedEnabled = state.enabled != 0;
    window->savedColor = state.color;
    window->savedBackgroundColor = state.backgroundColor;
    window->savedContentColor = state.contentColor;
    window->savedMatrix = state.clip.GetMatrix();
    window->forceRect = forceRect;
    return window->rect;
}

// An unknown id, or a state without windows, gives a rect of zeros.
Rectf GetWindowRect(const GUIState& state, int32_t id)
{
    const GUIWindow* window = state.windows != nullptr ? state.windows->Find(id) : nullptr;
    return window != nullptr ? window->rect : Rectf{0.0f, 0.0f, 0.0f, 0.0f};
}

void MoveWindow(GUIState& state, int32_t id, const Rectf& rect)
{
    GUIWindow* window = state.windows != nullptr ? state.windows->Find(id) : nullptr;
    // An unchanged rect must not set moved, or the next DoWindow would ignore the caller's rect
    // for no reason.
    if (window == nullptr || window->rect == rect)
        return;
    window->rect = rect;
    window->moved = true;
}

// Draws the window's style on repaint, then runs its function inside a clip of the window's rect
// and with the window's own control ids. Colours, enabled flag and matrix are left as the window
// had them, so BeginWindows and EndWindows wrap the calls in a SavedGUI.
void CallWindow(GUIState& state, GUIWindow& window)
{
    GUIWindowList& list = *state.windows;
    InputEvent& event = state.GetCurrentEvent();
    state.color = window.savedColor;
    state.backgroundColor = window.savedBackgroundColor;
    state.contentColor = window.savedContentColor;
    state.enabled = window.savedEnabled ? 1 : 0;
    // Must come before the mouse test below, which compares the mouse with a rect given in the
    // space of this matrix.
    state.clip.SetMatrix(event, window.savedMatrix);
    list.currentWindow = &window;
    const bool repaint = event.type == 7;
    const bool mouseInRect = Contains(window.rect, event.mousePosition[0], event.mousePosition[1]);
    if (repaint && mouseInRect)
        state.mouseUsed = 1;
    const int32_t savedFocusAllowed = state.keyboardFocusAllowed;
    const bool focused = list.focusedWindowID == window.id;
    // The style is drawn with keyboard focus allowed only if it was allowed on entry and this
    // window is the focused one.
    state.keyboardFocusAllowed = savedFocusAllowed != 0 && focused ? 1 : 0;
    if (repaint)
        if (const GUIStyle* style = StyleOf(window))
        {
            GUIContent title;
            title.text = window.titleText;
            title.tooltip = window.titleTooltip;
            title.image = window.titleImage;
            // Drawn before the clip is pushed, because the rect is in the coordinates outside the
            // window.
            style->Draw(state, window.rect, title, mouseInRect, false, focused, false);
        }
    state.clip.Push(event, window.rect, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    // BeginOnGUI switches to the window's id list; the list of the surrounding GUI has to come
    // back after EndOnGUI so that its ids carry on.
    ControlIDList* savedList = state.currentIDList;
    state.BeginOnGUI(window.idList);
    state.keyboardFocusAllowed = focused ? 1 : 0;
    (s_Invoker != nullptr ? s_Invoker : &InvokeManagedWindowFunction)(state, window);
    state.EndOnGUI();
    state.currentIDList = savedList;
    state.clip.Pop(state.GetCurrentEvent());
    list.currentWindow = nullptr;
    state.keyboardFocusAllowed = savedFocusAllowed;
}

// Runs before the rest of the GUI handles the event, so that a window gets it ahead of the
// controls behind. On repaint it only decides hovering, as EndWindows does the drawing.
void BeginWindows(GUIState& state, bool pushClip, bool modalHandlingOff)
{
    if (state.windows == nullptr)
        return;
    GUIWindowList& list = *state.windows;
    const SavedGUI saved(state);
    InputEvent& event = state.GetCurrentEvent();
    if (pushClip)
        state.clip.Begin(event);
    // WindowUnderMouse takes the first hit, so the order must be current before any lookup.
    if (list.needsSort)
        list.Sort();
    GUIWindow* modal = modalHandlingOff ? nullptr : list.modalWindow.get();
    // Kept apart from the event, whose type a window function may change; the tests after the call
    // need the type it arrived with.
    const int type = event.type;
    GUIWindow* target = nullptr;
    switch (type)
    {
    case 0:
        // Cleared first, so a press outside every window leaves none focused.
        list.focusedWindowID = -1;
        target = modal != nullptr ? modal : WindowUnderMouse(state, list);
        if (target != nullptr)
        {
            // Below the lowest depth Sort hands out, so the pressed window comes to the front at
            // once. A modal window is not in the order and is unaffected by the sort.
            target->depth = -1;
            list.focusedWindowID = target->id;
            list.Sort();
        }
        break;
    case 1:
    case 2:
    case 3:
        // While a control is hot, these events go to the focused window even when the mouse has
        // left its rect; otherwise they go to the window under the mouse.
        target = modal != nullptr                                           ? modal
                 : state.shared != nullptr && state.shared->hotControl != 0 ? FindFocusedWindow(state)
                                                                            : WindowUnderMouse(state, list);
        break;
    case 6:
    case 9:
    case 10:
    case 15:
        target = modal != nullptr ? modal : WindowUnderMouse(state, list);
        break;
    case 7:
        if (state.shared != nullptr)
            state.shared->allowHover = modal == nullptr && WindowUnderMouse(state, list) == nullptr;
        // Every later OnGUI call begins the clip state again.
        saved.Restore(state);
        return;
    case 8:
        // Starts the count of declared windows: DoWindow sets the flag again, and EndWindows
        // removes those still unset.
        for (const std::unique_ptr<GUIWindow>& window : list.windowOrder)
            window->used = false;
        if (modal != nullptr)
            modal->used = false;
        break;
    default:
        target = modal != nullptr ? modal : FindFocusedWindow(state);
        break;
    }
    // Without a function handle the window cannot be run, and the event is left for the rest of
    // the GUI.
    if (target != nullptr && target->functionHandle != 0)
    {
        CallWindow(state, *target);
        if (modal != nullptr)
        {
            // Read after the call, so a control that the modal window has just made hot or
            // released counts. With a hot control, types 1 to 3 stay visible to the GUI behind;
            // types 0 and 6 are hidden regardless.
            const bool hot = state.shared != nullptr && state.shared->hotControl != 0;
            if (type == 0 || type == 6 || (type >= 1 && type <= 3 && !hot))
                event.type = InputEvent::kIgnore;
        }
    }
    saved.Restore(state);
    if (pushClip)
        state.clip.End(event);
}

// Finishes the pass after the GUI has declared its windows. Input events were already delivered by
// BeginWindows, so besides types 7 and 8 only the handles are left to release.
void EndWindows(GUIState& state, bool modalHandlingOff)
{
    if (state.windows == nullptr)
        return;
    GUIWindowList& list = *state.windows;
    const SavedGUI saved(state);
    const int type = state.GetCurrentEvent().type;
    GUIWindow* modal = modalHandlingOff ? nullptr : list.modalWindow.get();
    if (type == 7)
    {
        GUIWindow* hovered = modal != nullptr ? modal : WindowUnderMouse(state, list);
        // Goes from the back to the front, so that nearer windows are painted over farther ones.
        // The modal window is left to RepaintModalWindow.
        for (size_t i = list.windowOrder.size(); i-- > 0;)
        {
            GUIWindow& window = *list.windowOrder[i];
            if (state.shared != nullptr)
                state.shared->allowHover = &window == hovered && modal == nullptr;
            if (window.functionHandle != 0)
                CallWindow(state, window);
        }
        if (state.shared != nullptr)
            state.shared->allowHover = modal == nullptr;
    }
    else if (type == 8)
    {
        bool focusKept = false;
        // Runs backwards because erase shifts later elements down: removing index 1 of 3 moves the
        // last to 1, and that one has already been checked.
        for (size_t i = list.windowOrder.size(); i-- > 0;)
        {
            if (!list.windowOrder[i]->used)
            {
                list.windowOrder.erase(list.windowOrder.begin() + ptrdiff_t(i));
                list.needsSort = true;
            }
            else if (list.windowOrder[i]->id == list.focusedWindowID)
                focusKept = true;
        }
        if (!focusKept)
            list.focusedWindowID = -1;
        if (!modalHandlingOff && list.modalWindow != nullptr && !list.modalWindow->used)
        {
            list.modalWindow.reset();
            // The window was just destroyed, so the local pointer must be cleared before the call
            // and the handle test below.
            modal = nullptr;
        }
        if (list.needsSort)
            list.Sort();
        if (modal != nullptr && modal->functionHandle != 0)
            CallWindow(state, *modal);
        // By index: a window function may declare windows (they are run from the next pass on).
        const size_t count = list.windowOrder.size();
        // Windows added during the loop lie beyond count; the second test covers a list that has
        // become shorter.
        for (size_t i = 0; i < count && i < list.windowOrder.size(); ++i)
            if (list.windowOrder[i]->functionHandle != 0)
                CallWindow(state, *list.windowOrder[i]);
    }
    saved.Restore(state);
    // After type 8 the handles stay for the next BeginWindows. With a modal window they stay too,
    // because RepaintModalWindow still needs its function and releases them afterwards.
    if (type != 8 && modal == nullptr)
        ReleaseWindowHandles(list);
}

// Call it after EndWindows, which it completes: on repaint it draws the modal window over
// everything else, with hovering allowed again, and outside type 8 it drops the handles.
void RepaintModalWindow(GUIState& state)
{
    if (state.windows == nullptr)
        return;
    GUIWindowList& list = *state.windows;
    const int type = state.GetCurrentEvent().type;
    if (type == 7)
    {
        if (state.shared != nullptr)
            state.shared->allowHover = true;
        if (list.modalWindow != nullptr && list.modalWindow->functionHandle != 0)
            CallWindow(state, *list.modalWindow);
    }
    if (type != 8)
        ReleaseWindowHandles(list);
}

// Goes by the id stored at the last press, not by the order, and returns null if no window has
// that id.
GUIWindow* FindFocusedWindow(const GUIState& state)
{
    if (state.windows == nullptr)
        return nullptr;
    const GUIWindowList& list = *state.windows;
    for (const std::unique_ptr<GUIWindow>& window : list.windowOrder)
        if (window->id == list.focusedWindowID)
            return window.get();
    return list.modalWindow != nullptr && list.modalWindow->id == list.focusedWindowID
               ? list.modalWindow.get()
               : nullptr;
}

// Frees only the managed references; the windows, their rects and their order remain for the next
// pass.
void ReleaseWindowHandles(GUIWindowList& list)
{
    for (const std::unique_ptr<GUIWindow>& window : list.windowOrder)
        window->ReleaseHandles();
    if (list.modalWindow != nullptr)
        list.modalWindow->ReleaseHandles();
}
