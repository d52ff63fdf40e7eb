#pragma once

// The GUI manager: decides which script behaviours run their OnGUI for which event and in which order.
// Behaviours with an OnGUI register with it; once per frame it takes the queued input events and once per
// rendered frame it runs a repaint pass. For each event the behaviours that do not use GUI layout run at
// once; the layout-using ones get a layout pass in which they report their depth, are sorted by it and then
// run front to back for input events or back to front for repaints, with the GUI windows slotted in
// between the behaviours of depth below 1 (in front) and those of depth 1 or more (behind). What must
// survive between passes (keyboard focus, windows, control names) lives in the persistent state. Main
// thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Behaviour/BehaviourManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Player/Input/InputEvent.h"

class ControlIDList;

// Runs one GUI object for the current event (layout flag, second integer); whether it used the event.
using GUIObjectRunFunction = bool (*)(BehaviourListNode& object, int layout, int second);
using GUIObjectIDListFunction = ControlIDList* (*)(BehaviourListNode& object);

// One layout-using GUI object of the current event; the object is named by its behaviour's GUI node.
struct GUIObjectEntry
{
    BehaviourListNode* object = nullptr;
    GUIObjectRunFunction runGUI = nullptr;
    GUIObjectIDListFunction getIDList = nullptr;
};

// The same with its depth, linked into the manager's sorted list; from the node pool.
struct GUIObjectNode
{
    GUIObjectNode* previous = nullptr;
    GUIObjectNode* next = nullptr;
    int32_t depth = 0;
    BehaviourListNode* object = nullptr;
    GUIObjectRunFunction runGUI = nullptr;
    GUIObjectIDListFunction getIDList = nullptr;
};

class GUIManager
{
public:
    GUIManager();
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;
    ~GUIManager();

    // Unlinks the node from any list it is in and appends it; a behaviour leaves by unlinking its node.
    void AddGUIBehaviour(BehaviourListNode& node);
    // Every queued event except mouse moves; the used ones leave the queue. The newest is kept for repaints.
    void DispatchQueuedEvents();
    // A repaint of the newest known event; clears the input manager's end-of-frame reset request.
    void Repaint();
    // The core pass; on return the event carries the type the GUI left in it (12 when used).
    void ProcessGUIEvent(InputEvent& event, bool eventPass);

    bool GetMouseUsed() const { return m_MouseUsed; }
    const InputEvent& GetLastEvent() const { return m_LastEvent; }
    PersistentGUIState& GetPersistentState() { return m_Persistent; }
    int GetRegisteredCount() const;
    // The sorted layout objects of the last event, front to back.
    const GUIObjectNode* GetFirstSortedNode() const
    {
        return m_SortedHead.next != &m_SortedHead ? m_SortedHead.next : nullptr;
    }
    const GUIObjectNode* GetNextSortedNode(const GUIObjectNode& node) const
    {
        return node.next != &m_SortedHead ? node.next : nullptr;
    }

private:
    void ClearSortedObjects();
    void AppendSorted(const GUIObjectEntry& entry, int32_t depth);
    void SortByDepth();

    BehaviourListNode m_Behaviours; // circular head
    bool m_MouseUsed = false;
    GUIObjectNode m_SortedHead; // circular head
    InputEvent m_LastEvent;
    PersistentGUIState m_Persistent;
    std::vector<GUIObjectEntry> m_LayoutScratch;
};

// The one manager: made by CreateGUIManager (then the GUI state), freed by DestroyGUIManager.
void CreateGUIManager();
void DestroyGUIManager();
GUIManager& GetGUIManager();
GUIManager* GetGUIManagerPtr();

// What the manager asks of a registered node: whether it is a GUI object at all, whether it uses GUI
// layout, and its two functions. The default answers script behaviours (OnGUI through the scripting
// bridge, the behaviour's control-ID list); tests stand native objects in (null: the default).
struct GUIObjectFunctions
{
    bool usesLayout = false;
    GUIObjectRunFunction runGUI = nullptr;
    GUIObjectIDListFunction getIDList = nullptr;
};
using GUIObjectResolver = bool (*)(BehaviourListNode& node, GUIObjectFunctions& out);
void SetGUIObjectResolver(GUIObjectResolver resolver);

// The node of a pending user-authorization dialog's behaviour, which then takes the GUI alone (null: none).
// The default asks the user-authorization manager; null restores it.
using GUIPendingDialogQuery = BehaviourListNode* (*)();
void SetGUIPendingDialogQuery(GUIPendingDialogQuery query);

// Whether the screen reports a locked cursor (the GUI then sees the mouse far outside the screen). The
// screen layer sits above the GUI and answers through this; null (the default) answers no lock, as on
// this platform.
using GUICursorLockQuery = bool (*)();
void SetGUICursorLockQuery(GUICursorLockQuery query);

// The node pool of the sorted lists ("mempoolalloc"): made on first use, registered with the memory
// manager, kept for the process.
class MemoryPool;
MemoryPool& GetGUIObjectNodePool();
