/*
 * Runs the immediate-mode GUI for every queued input event except mouse moves, and for repaints.
 * Both go through ProcessGUIEvent, which loads the persistent state, runs behaviours without
 * layout at once, gives the others a layout call and sorts them by the depth it leaves. It then
 * runs them by ascending depth for input or descending depth for a repaint, and stores the state
 * again. Behaviours sit in a ring of their own nodes, while the sorted records of an event come
 * from a block pool. DispatchQueuedEvents also remembers the last event, whose data Repaint
 * reuses.
 */
#include "Runtime/IMGUI/GUIManager.h"

#include <utility>
#include <vector>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Utilities/MemoryPool.h"
#include "Runtime/Foundation/Utilities/UserAuthorization.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Player/Input/InputEventQueue.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptBehaviourServices.h"

namespace
{
constexpr int kRepaintEvent = 7;
constexpr int kLayoutEvent = 8;
constexpr int kMouseMoveEvent = 2;
constexpr int kKeyDownEvent = 4;
constexpr int kShiftModifier = 1;
constexpr int kNodeBlockSize = 48;
constexpr int kNodeBubbleSize = 32768;
// AppendSorted builds each record in one pool block, so a record that grows past 48 bytes needs a
// larger block size as well.
static_assert(sizeof(GUIObjectNode) <= kNodeBlockSize);

GUIManager* s_Manager = nullptr;
MemoryPool* s_NodePool = nullptr;
GUIObjectResolver s_Resolver = nullptr;
GUIPendingDialogQuery s_DialogQuery = nullptr;
GUICursorLockQuery s_CursorLockQuery = nullptr;

ScriptBehaviour* ScriptOf(BehaviourListNode& node)
{
    return dynamic_cast<ScriptBehaviour*>(node.behaviour);
}

bool RunScriptOnGUI(BehaviourListNode& node, int layout, int second)
{
    ScriptBehaviour* script = ScriptOf(node);
    return script != nullptr && script->CallOnGUI(layout, second);
}

ControlIDList* ScriptIDList(BehaviourListNode& node)
{
    ScriptBehaviour* script = ScriptOf(node);
    return script != nullptr ? script->GetControlIDList() : nullptr;
}

bool ResolveScriptBehaviour(BehaviourListNode& node, GUIObjectFunctions& out)
{
    ScriptBehaviour* script = ScriptOf(node);
    if (script == nullptr)
        return false;
    out.usesLayout = script->GetUseGUILayout();
    out.runGUI = &RunScriptOnGUI;
    out.getIDList = &ScriptIDList;
    return true;
}

bool Resolve(BehaviourListNode& node, GUIObjectFunctions& out)
{
    // An installed resolver replaces the script lookup completely; when it returns false, the
    // script path is not tried.
    return s_Resolver != nullptr ? s_Resolver(node, out) : ResolveScriptBehaviour(node, out);
}

BehaviourListNode* PendingDialog()
{
    if (s_DialogQuery != nullptr)
        return s_DialogQuery();
    // The user-authorization manager checks its dialog for every event the GUI processes.
    Object* dialog = UpdateUserAuthorizationDialog();
    ScriptBehaviour* script = dynamic_cast<ScriptBehaviour*>(dialog);
    return script != nullptr ? &script->GetGUINode() : nullptr;
}

void InitHead(BehaviourListNode& head)
{
    head.previous = head.next = &head;
}

void LinkBefore(BehaviourListNode& position, BehaviourListNode& node)
{
    // Linking before the ring's head appends: in the ring head, A, linking B before the head gives
    // head, A, B. The old last node is reached through position.previous, so that link must be
    // overwritten last.
    node.previous = position.previous;
    node.next = &position;
    position.previous->next = &node;
    position.previous = &node;
}

void SetType(InputEvent& event, int type)
{
    event.type = static_cast<InputEvent::Type>(type);
}

void AddToManager(BehaviourListNode& node)
{
    // A node offered while there is no manager is dropped, not kept for a later one.
    if (s_Manager != nullptr)
        s_Manager->AddGUIBehaviour(node);
}
} // namespace

MemoryPool& GetGUIObjectNodePool()
{
    if (s_NodePool == nullptr)
    {
        s_NodePool = KAVRA_NEW(MemoryPool, kMemPoolAlloc)(true, "mempoolalloc", kNodeBlockSize,
                                                          kNodeBubbleSize, kMemPoolAlloc);
        RegisterMemoryPool(s_NodePool);
    }
    return *s_NodePool;
}

GUIManager::GUIManager()
{
    InitHead(m_Behaviours);
    m_SortedHead.previous = m_SortedHead.next = &m_SortedHead;
}

GUIManager::~GUIManager()
{
    ClearSortedObjects();
    // The nodes belong to their behaviours, so they are unlinked and not deleted. The loop ends
    // only because each removal moves the head's next link on.
    while (m_Behaviours.next != &m_Behaviours)
        m_Behaviours.next->RemoveFromList();
    // The head is no list member; its links must not be followed by its own destructor.
    m_Behaviours.previous = m_Behaviours.next = nullptr;
}

int GUIManager::GetRegisteredCount() const
{
    int count = 0;
    for (const BehaviourListNode* node = m_Behaviours.next; node != &m_Behaviours; node = node->next)
        ++count;
    return count;
}

void GUIManager::AddGUIBehaviour(BehaviourListNode& node)
{
    // Unlinking first turns a repeated add into a move to the end, where linking a node twice
    // would corrupt the ring.
    node.RemoveFromList();
    LinkBefore(m_Behaviours, node);
}

void GUIManager::ClearSortedObjects()
{
    MemoryPool& pool = GetGUIObjectNodePool();
    GUIObjectNode* node = m_SortedHead.next;
    while (node != &m_SortedHead)
    {
        // The link is read before the record is destroyed and its block goes back to the pool.
        GUIObjectNode* next = node->next;
        node->~GUIObjectNode();
        pool.Deallocate(node);
        node = next;
    }
    m_SortedHead.previous = m_SortedHead.next = &m_SortedHead;
}

void GUIManager::AppendSorted(const GUIObjectEntry& entry, int32_t depth)
{
    void* block = GetGUIObjectNodePool().Allocate(sizeof(GUIObjectNode));
    // Without a block the object is left out of the rest of this event: it has had its layout call
    // but gets no input or repaint call.
    if (block == nullptr)
        return;
    GUIObjectNode* node = new (block) GUIObjectNode();
    node->depth = depth;
    node->object = entry.object;
    node->runGUI = entry.runGUI;
    node->getIDList = entry.getIDList;
    node->previous = m_SortedHead.previous;
    node->next = &m_SortedHead;
    m_SortedHead.previous->next = node;
    m_SortedHead.previous = node;
}

namespace
{
// Stable merge of two null-terminated singly linked runs (by next) by ascending depth.
GUIObjectNode* MergeRuns(GUIObjectNode* a, GUIObjectNode* b)
{
    GUIObjectNode head;
    GUIObjectNode* tail = &head;
    while (a != nullptr && b != nullptr)
    {
        // Only a strictly smaller depth takes from the second run, so equal depths keep their
        // order: runs 0, 2 and 0, 1 merge to the first run's 0, the second's 0, then 1 and 2.
        if (b->depth < a->depth)
        {
            tail->next = b;
            b = b->next;
        }
        else
        {
            tail->next = a;
            a = a->next;
        }
        tail = tail->next;
    }
    tail->next = a != nullptr ? a : b;
    return head.next;
}

GUIObjectNode* MergeSort(GUIObjectNode* list, int count)
{
    if (count <= 1)
    {
        // Cutting the link here ends each run with null; otherwise a merge would run on into the
        // rest of the ring.
        if (list != nullptr)
            list->next = nullptr;
        return list;
    }
    const int half = count / 2;
    // The second half is located before the first is sorted, because sorting rewrites the next
    // links. With 5 nodes, half is 2, the second run starts at the third node and holds 3.
    GUIObjectNode* second = list;
    for (int i = 0; i < half; ++i)
        second = second->next;
    GUIObjectNode* first = MergeSort(list, half);
    return MergeRuns(first, MergeSort(second, count - half));
}
} // namespace

void GUIManager::SortByDepth()
{
    int count = 0;
    for (GUIObjectNode* node = m_SortedHead.next; node != &m_SortedHead; node = node->next)
        ++count;
    if (count < 2)
        return;
    GUIObjectNode* sorted = MergeSort(m_SortedHead.next, count);
    // The merge sort maintains only the next links and ends in null, so the previous links are
    // rebuilt here and the ring is closed around the head again.
    GUIObjectNode* previous = &m_SortedHead;
    for (GUIObjectNode* node = sorted; node != nullptr; node = node->next)
    {
        node->previous = previous;
        previous->next = node;
        previous = node;
    }
    previous->next = &m_SortedHead;
    m_SortedHead.previous = previous;
}

void GUIManager::DispatchQueuedEvents()
{
    InputEventQueue* queue = GetInputEventQueue();
    if (queue == nullptr)
        return;
    // Taken before the loop, so a mouse move also counts although it is skipped below; the next
    // repaint then has its mouse position. An empty queue keeps the former event.
    if (queue->GetCount() > 0)
        m_LastEvent = queue->GetEvent(queue->GetCount() - 1);
    DynamicArray<int> used(kMemTempAlloc);
    for (int i = 0; i < queue->GetCount(); ++i)
    {
        InputEvent event = queue->GetEvent(i);
        if (event.type == kMouseMoveEvent)
            continue;
        ProcessGUIEvent(event, true);
        if (event.type == InputEvent::kUsed)
            used.push_back(i);
    }
    // Removal runs from the highest index down so that the remaining indices stay valid: for 1 and
    // 3, removing 1 first would shift the event at 3 to 2.
    for (size_t k = used.size(); k > 0; --k)
        queue->RemoveEvent(used[k - 1]);
}

void GUIManager::Repaint()
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetResetRequest(false);
    // A copy is retyped, so the remembered event keeps its own type.
    InputEvent event = m_LastEvent;
    SetType(event, kRepaintEvent);
    ProcessGUIEvent(event, false);
}

void GUIManager::ProcessGUIEvent(InputEvent& callerEvent, bool eventPass)
{
    GUIState& state = GetGUIState();
    state.SetEvent(callerEvent);
    state.LoadPersistentState(m_Persistent);
    InputEvent& event = state.GetCurrentEvent();

    BehaviourListNode* dialog = PendingDialog();
    if (m_Behaviours.next == &m_Behaviours && dialog == nullptr)
    {
        // Nothing can run, so the mouse counts as unused; the state is still stored to match the
        // load above.
        m_MouseUsed = false;
        state.StorePersistentState(m_Persistent);
        return;
    }

    if (s_CursorLockQuery != nullptr && s_CursorLockQuery())
    {
        // While the cursor is locked the mouse is moved far away, so that a control at, say, (0,
        // 0, 100, 20) does not contain it.
        event.mousePosition[0] = -10000.0f;
        event.mousePosition[1] = -10000.0f;
    }

    // The type is kept because the layout pass overwrites it in the event.
    const int type0 = event.type;
    int tab = 0;
    // The direction comes from the shift modifier alone: character 25 without shift still moves
    // forward.
    if (type0 == kKeyDownEvent && (event.character == 9 || event.character == 25))
        tab = (event.modifiers & kShiftModifier) != 0 ? -1 : 1;

    // The layout-using objects of this event; the others run at once until one uses the event.
    // The array's storage is kept between events (taken, so that a nested pass makes its own).
    std::vector<GUIObjectEntry> layoutObjects = std::move(m_LayoutScratch);
    layoutObjects.clear();
    bool used = false;
    // A pending dialog is the sole object run for this event; the registered behaviours get
    // neither a layout call nor an event call.
    if (dialog != nullptr)
    {
        GUIObjectFunctions functions;
        if (Resolve(*dialog, functions))
            layoutObjects.push_back({dialog, functions.runGUI, functions.getIDList});
    }
    else
    {
        // The count has to be taken here, before the list is detached and emptied.
        layoutObjects.reserve(static_cast<size_t>(GetRegisteredCount()));
        // The list is walked from a detached copy: each node goes back into the manager's list just before
        // its behaviour runs, so nodes added during the walk wait for the next event and nodes removed
        // during it are not reached.
        BehaviourListNode walk;
        walk.previous = m_Behaviours.previous;
        walk.next = m_Behaviours.next;
        // At least one node is linked here, as an empty list without a dialog has returned above.
        // The neighbours must point to the local head before the manager's head is reset.
        walk.previous->next = &walk;
        walk.next->previous = &walk;
        InitHead(m_Behaviours);
        bool skipNonLayout = false;
        while (walk.next != &walk)
        {
            BehaviourListNode& node = *walk.next;
            node.RemoveFromList();
            LinkBefore(m_Behaviours, node);
            GUIObjectFunctions functions;
            if (!Resolve(node, functions))
                continue;
            if (functions.usesLayout)
            {
                layoutObjects.push_back({&node, functions.runGUI, functions.getIDList});
                continue;
            }
            // After a use the walk still continues, to put the remaining nodes back into the list
            // and to collect the layout users, which get their layout call regardless.
            if (skipNonLayout)
                continue;
            used = functions.runGUI(node, 0, 0);
            skipNonLayout = used;
        }
        walk.previous = walk.next = nullptr;
    }

    // Read after the walk, so it includes what those behaviours did to the windows; the answer
    // then holds for the rest of the event.
    const bool hasModal = state.windows != nullptr && state.windows->modalWindow != nullptr;
    const bool modalOff = !hasModal;
    // The records of the previous event last until here. They must go even when nothing uses
    // layout now, or the passes below would run old objects.
    ClearSortedObjects();

    // An object whose node left the manager's list during this event is not run again in it (the dialog
    // is never in the list).
    auto stillListed = [dialog](const BehaviourListNode* object)
    { return object == dialog || object->IsInList(); };

    if (!layoutObjects.empty())
    {
        SetType(event, kLayoutEvent);
        BeginWindows(state, true, modalOff);
        for (const GUIObjectEntry& entry : layoutObjects)
        {
            if (!stillListed(entry.object))
                continue;
            entry.runGUI(*entry.object, 1, 0);
            // The depth is whatever the state holds when this object's layout call returns, so it
            // has to be read before the next object runs.
            AppendSorted(entry, state.depth);
        }
        state.clip.Begin(event);
        EndWindows(state, modalOff);
        state.clip.End(event);
        SortByDepth();
        // A use by a non-layout behaviour survives the layout pass.
        SetType(event, used ? static_cast<int>(InputEvent::kUsed) : type0);
    }

    const bool haveNodes = m_SortedHead.next != &m_SortedHead;
    if (eventPass)
    {
        // Mouse use carries over from the events before, so a used press stays reported after
        // later events until a repaint clears it.
        state.mouseUsed = m_MouseUsed ? 1 : 0;
        if (haveNodes && !used)
        {
            // The windows take their turn around one object: the first when a modal window exists,
            // else the first with depth 1 or more, else the last. Depths -1, 0, 1, 5 pick the
            // object at 1, so those at -1 and 0 get the event before the windows; depths -2, 0
            // pick the one at 0.
            GUIObjectNode* windowsNode = m_SortedHead.next;
            if (!hasModal)
            {
                windowsNode = m_SortedHead.previous;
                for (GUIObjectNode* node = m_SortedHead.next; node != &m_SortedHead; node = node->next)
                    if (node->depth >= 1)
                    {
                        windowsNode = node;
                        break;
                    }
            }
            for (GUIObjectNode* node = m_SortedHead.next; node != &m_SortedHead; node = node->next)
            {
                const bool windowsHere = node == windowsNode;
                if (windowsHere)
                    BeginWindows(state, true, modalOff);
                // An object that has left the list is skipped, but the window calls around it
                // still take place.
                const bool nodeUsed = stillListed(node->object) && node->runGUI(*node->object, 1, 0);
                // This precedes the break below, so a use by this object cannot leave the window
                // calls unpaired.
                if (windowsHere)
                    EndWindows(state, modalOff);
                if (nodeUsed)
                {
                    used = true;
                    break;
                }
            }
        }
        // A press that no behaviour used takes the keyboard focus away from the focused control.
        if (type0 == InputEvent::kMouseDown && !used)
            state.keyboardControl = 0;
        if (type0 == InputEvent::kMouseDown || type0 == InputEvent::kMouseUp)
            state.mouseUsed = (state.mouseUsed != 0 || used) ? 1 : 0;
    }
    else
    {
        state.mouseUsed = 0;
        m_MouseUsed = false;
        BeginWindows(state, true, modalOff);
        bool windowsDrawn = false;
        // The greatest depth is drawn first, so the object with the lowest depth, which is asked
        // first for input, ends up on top.
        for (GUIObjectNode* node = m_SortedHead.previous; node != &m_SortedHead; node = node->previous)
        {
            if (stillListed(node->object))
                node->runGUI(*node->object, 1, 0);
            const GUIObjectNode* following = node->previous;
            // This mirrors the input order: depths 5, 1, 0, -1 are drawn as 5, 1, windows, 0, -1.
            // When no depth reaches 1, the windows follow the first object drawn.
            if (!windowsDrawn && (following == &m_SortedHead || following->depth < 1))
            {
                windowsDrawn = true;
                state.clip.Begin(event);
                EndWindows(state, modalOff);
                state.clip.End(event);
            }
        }
        // A modal window is painted after all objects and other windows, and so covers them.
        if (hasModal)
        {
            state.clip.Begin(event);
            RepaintModalWindow(state);
            state.clip.End(event);
        }
    }

    if (tab != 0 && !used && haveNodes)
    {
        std::vector<ControlIDList*> lists;
        // With a focused window, Tab cycles through that window's controls alone; otherwise
        // through those of all layout objects still listed, in ascending depth.
        if (GUIWindow* focused = FindFocusedWindow(state))
            lists.push_back(&focused->idList);
        else
            for (GUIObjectNode* node = m_SortedHead.next; node != &m_SortedHead; node = node->next)
                if (stillListed(node->object))
                    if (ControlIDList* list = node->getIDList(*node->object))
                        lists.push_back(list);
        state.CycleKeyboardFocus(lists, tab == 1);
    }

    state.StorePersistentState(m_Persistent);
    if (m_Persistent.windows != nullptr)
        ReleaseWindowHandles(*m_Persistent.windows);
    m_MouseUsed = state.mouseUsed != 0;
    // DispatchQueuedEvents reads this type to decide whether the event leaves the queue.
    callerEvent.type = event.type;
    m_LayoutScratch = std::move(layoutObjects);
}

void CreateGUIManager()
{
    // A second call keeps the manager and its registered behaviours.
    if (s_Manager == nullptr)
        s_Manager = new GUIManager();
    CreateGUIState();
    GetBridgeBehaviourServices().addGUIBehaviour = &AddToManager;
}

void DestroyGUIManager()
{
    ScriptBehaviourServices& bridge = GetBridgeBehaviourServices();
    if (bridge.addGUIBehaviour == &AddToManager)
        bridge.addGUIBehaviour = nullptr;
    DestroyGUIState();
    // The destructor still returns its records to the node pool, which is not freed here and
    // serves a later manager too.
    delete s_Manager;
    s_Manager = nullptr;
}

GUIManager& GetGUIManager()
{
    // Valid only between CreateGUIManager and DestroyGUIManager; elsewhere use GetGUIManagerPtr
    // and test for null.
    return *s_Manager;
}

GUIManager* GetGUIManagerPtr()
{
    return s_Manager;
}

void SetGUIObjectResolver(GUIObjectResolver resolver)
{
    // Null brings back the built-in script lookup.
    s_Resolver = resolver;
}

void SetGUIPendingDialogQuery(GUIPendingDialogQuery query)
{
    s_DialogQuery = query;
}

void SetGUICursorLockQuery(GUICursorLockQuery query)
{
    s_CursorLockQuery = query;
}
