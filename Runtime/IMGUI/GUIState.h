#pragma once

// The immediate-mode GUI's state: the one GUIState record (colours, enabled and changed flags, depth,
// keyboard focus, tooltips, the current event and the clip stack), the process-wide SharedGUIState (the
// control-ID counter, the hot control, hover permission) and one ControlIDList per script behaviour and
// per GUI window, which gives each control the same ID in every OnGUI call as long as the controls ask
// in the same order. Also how an event's type is filtered before a control sees it, Tab-key focus
// cycling, the named-control map and the native record of a managed GUIContent. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIControlIDs.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Player/Input/InputEvent.h"
#include "Runtime/Text/UTF16String.h"

namespace vantor
{
struct ManagedString;
}

// What the GUI manager keeps of the state between passes; the window list and the map move with it.
struct PersistentGUIState
{
    int32_t keyboardControl = 0;
    int32_t keyboardFocusAllowed = 1;
    std::unique_ptr<GUIWindowList> windows;
    std::unique_ptr<std::map<std::u16string, std::pair<int32_t, int32_t>>> namedControls;
};

// The native record of a managed GUIContent: its texts (borrowed from the managed strings for the call's
// duration) and the instance ID of its image (0: none).
struct GUIContent
{
    UTF16String text;
    UTF16String tooltip;
    int32_t image = 0;
};

// What the managed GUI hands over of a GUIContent object: its two strings (null: none) and the instance ID
// its image reference names (0: none).
struct ManagedGUIContentView
{
    const vantor::ManagedString* text = nullptr;
    const vantor::ManagedString* tooltip = nullptr;
    int32_t imageInstanceID = 0;
};

class GUIState
{
public:
    using NamedControls = std::map<std::u16string, std::pair<int32_t, int32_t>>;

    GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;
    ~GUIState();

    // Makes the managed current event wrap the state's own record, then copies the event into the current
    // event.
    void SetEvent(const InputEvent& event);
    // The current event becomes another record (not owned; null: the state's own).
    void SetCurrentEvent(InputEvent* event);
    InputEvent& GetCurrentEvent() { return *currentEvent; }

    void LoadPersistentState(PersistentGUIState& state);
    void StorePersistentState(PersistentGUIState& state);

    // One OnGUI or window-function call: the list current, colours white, enabled, unchanged, depth 1, the
    // list's pass begun, onGUIDepth + 1; and its end (the three texts freed, no list, onGUIDepth - 1).
    void BeginOnGUI(ControlIDList& list);
    void EndOnGUI();

    // The ID of a control (see GUIState.cpp): -1 during a used event, the shared counter outside OnGUI.
    // Inline for the common case: a request matching the list's position in an event that is neither a
    // key-down nor used, with no control name pending, has nothing else to do.
    int32_t GetControlID(int32_t hint, int32_t focusType)
    {
        if (ControlIDList* list = currentIDList; list != nullptr && nextControlName == nullptr)
        {
            const int type = currentEvent->type;
            if (type != 4 && type != InputEvent::kUsed)
                if (const ControlIDEntry* entry = list->MatchAtPosition(hint))
                    return entry->id;
        }
        return GetControlIDImpl(hint, focusType, nullptr);
    }
    int32_t GetControlID(int32_t hint, int32_t focusType, const Rectf& rect);
    // Tab and Shift-Tab over the lists of one pass: keyboardControl becomes the next or previous
    // keyboard-focusable control (0 when there is none).
    void CycleKeyboardFocus(const std::vector<ControlIDList*>& lists, bool forward);

    void SetTooltip(const UTF16String& text);
    void SetKeyboardTooltip(const UTF16String& text);
    // The name the next non-passive control takes.
    void SetNextControlName(const std::u16string& name);

    int32_t keyboardControl = 0;
    std::unique_ptr<NamedControls> namedControls;
    std::unique_ptr<GUIWindowList> windows;
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf backgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf contentColor{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t enabled = 1;
    int32_t changed = 0;
    int32_t depth = 0;
    int32_t keyboardFocusAllowed = 1;
    std::unique_ptr<std::u16string> nextControlName;
    std::unique_ptr<UTF16String> tooltip;
    std::unique_ptr<UTF16String> keyboardTooltip;
    ControlIDList* currentIDList = nullptr;
    GUIClipState clip;
    int32_t mouseUsed = 0;
    SharedGUIState* shared = nullptr;
    InputEvent* currentEvent = nullptr;
    int32_t onGUIDepth = 0;

private:
    int32_t GetControlIDImpl(int32_t hint, int32_t focusType, const Rectf* rect);

    InputEvent m_OwnEvent;
};

// The one state (made by the first CreateGUIState with the shared record, which is never freed).
void CreateGUIState();
void DestroyGUIState();
GUIState& GetGUIState();
GUIState* GetGUIStatePtr();
SharedGUIState& GetSharedGUIState();

// The type a control sees that does not ask for its own ID, and the type one control sees.
int GetFilteredEventType(const GUIState& state, const InputEvent& event);
int GetEventTypeForControl(const GUIState& state, const InputEvent& event, int32_t controlID);

// Into the record: texts borrowed, the image's ID when it names a live texture; null logs the warning
// "GUIContent is null. Use GUIContent.none." and gives an empty record.
void ConvertGUIContent(const ManagedGUIContentView* content, GUIContent& out);
// The same into the one static temporary record, which it returns (overwritten by the next call).
GUIContent& GetTempGUIContent(const ManagedGUIContentView* content);

// The script behaviours' GUI entries of the scripting bridge's table (the GUI library's start-up) and
// their removal (its clean-up).
void InstallGUIBehaviourServices();
void UninstallGUIBehaviourServices();
