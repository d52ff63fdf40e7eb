#pragma once

// The control-ID records of the immediate-mode GUI: the process-wide SharedGUIState (the control-ID
// counter, the hot control, hover permission) and the ControlIDList of a script behaviour or a GUI window,
// which gives each control the same ID in every call as long as the controls ask in the same order (the
// matching itself is GUIState's). Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Math/Rectf.h"

struct ControlIDEntry
{
    int32_t hint = 0;
    int32_t id = 0;
    bool isKeyboardFocusable = false;
    Rectf rect{-1.0f, -1.0f, -1.0f, -1.0f};
};

struct SharedGUIState
{
    int32_t nextControlID = 1; // only ever incremented
    int32_t hotControl = 0;
    bool allowHover = true;
};

class ControlIDList
{
public:
    enum TabState
    {
        kBeforeFocus = 1,  // the focused control has not been met in this key-down pass
        kAfterFocus = 2,   // the focused control was the last keyboard-focusable one met
        kNextRecorded = 3, // the control after it has been recorded
    };

    // Start of an OnGUI or window-function call: matching from the first entry, the keyboard fields reset.
    void BeginPass();
    // The entry matching the hint from the position on (entries passed over stay), or a new one with an ID
    // of the shared counter appended; the position moves past it. The entry's index.
    size_t GetIDForHint(int32_t hint, bool keyboardFocusable, SharedGUIState& shared);

    // The entry at the position when it carries the hint and an ID (the position moves past it), else null:
    // the common case of a stable sequence of requests.
    const ControlIDEntry* MatchAtPosition(int32_t hint)
    {
        if (size_t(position) >= m_Entries.size())
            return nullptr;
        const ControlIDEntry& entry = m_Entries[size_t(position)];
        if (entry.hint != hint || entry.id == 0)
            return nullptr;
        ++position;
        return &entry;
    }
    const std::vector<ControlIDEntry>& GetEntries() const { return m_Entries; }
    ControlIDEntry& GetEntry(size_t index) { return m_Entries[index]; }

    int32_t tabState = kBeforeFocus;
    int32_t firstKeyboardControl = -1;
    int32_t lastKeyboardControl = -1;
    int32_t previousKeyboardControl = -1;
    int32_t nextKeyboardControl = -1;
    bool hasKeyboardFocus = false;
    int32_t position = 0;

private:
    std::vector<ControlIDEntry> m_Entries; // grows by doubling
};
