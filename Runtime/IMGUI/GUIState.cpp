/*
 * Gives controls IDs that stay the same from one event to the next and decides which event type a
 * control gets to see. A pass starts when BeginOnGUI makes a list current and rewinds it;
 * GetControlID then walks that list and, on key-down, notes where the focused control lies, until
 * EndOnGUI detaches the list. CycleKeyboardFocus reads those notes afterwards, so it must run
 * before the lists begin another pass. The ID counter and the hot control sit in a static record
 * that outlives the state, and the scripting bridge reaches the state through small functions that
 * tolerate its absence.
 */
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptBehaviourServices.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace
{
GUIState* s_State = nullptr;

SharedGUIState& Shared()
{
    // Never freed: a state made again keeps counting where the old one stopped.
    static SharedGUIState s_Shared;
    return s_Shared;
}

GUIContent& TempContent()
{
    static GUIContent s_Content;
    return s_Content;
}

// Focus types 0 and 2 and negative ones do not take part in Tab cycling.
bool IsKeyboardFocusable(int32_t focusType)
{
    return focusType == 1 || focusType > 2;
}
} // namespace

// ControlIDList ------------------------------------------------------------------------------------------

void ControlIDList::BeginPass()
{
    // Only the read position and the Tab notes start over; the entries stay, which is what lets
    // the next pass find the same IDs. In the notes -1 means no such control.
    position = 0;
    tabState = kBeforeFocus;
    firstKeyboardControl = lastKeyboardControl = previousKeyboardControl = nextKeyboardControl = -1;
    hasKeyboardFocus = false;
}

// Searches forward from the position only, so skipped entries are out of reach until the next
// pass. With hints A, B, C stored, asking for A and then C gives entries 0 and 2 and leaves the
// position at 3; asking for B now appends a fourth entry with a new ID.
size_t ControlIDList::GetIDForHint(int32_t hint, bool keyboardFocusable, SharedGUIState& shared)
{
    for (size_t i = size_t(position); i < m_Entries.size(); ++i)
    {
        if (m_Entries[i].hint != hint)
            continue;
        position = int32_t(i + 1);
        // A matching entry whose ID is 0 is not handed out; the search ends and a new entry is
        // appended instead.
        if (m_Entries[i].id != 0)
            return i;
        break;
    }
    if (m_Entries.size() == m_Entries.capacity())
        m_Entries.reserve(m_Entries.empty() ? 1 : m_Entries.size() * 2);
    ControlIDEntry entry;
    entry.hint = hint;
    // The counter is shared by all lists, so two lists do not hand out the same new ID.
    entry.id = shared.nextControlID++;
    entry.isKeyboardFocusable = keyboardFocusable;
    m_Entries.push_back(entry);
    position = int32_t(m_Entries.size());
    return m_Entries.size() - 1;
}

// GUIState ------------------------------------------------------------------------------------------------

GUIState::GUIState() : shared(&Shared()), currentEvent(&m_OwnEvent) {}

GUIState::~GUIState() = default;

void GUIState::SetEvent(const InputEvent& event)
{
    // Without the managed method the call is skipped but the event is still copied. The copy comes
    // last and goes to whichever record is current by then.
    const ScriptingMethod method = GetCommonScriptingClasses().event_Internal_MakeMasterEventCurrent;
    if (!method.IsNull())
    {
        ScriptingInvocation makeCurrent(method);
        makeCurrent.Invoke();
    }
    *currentEvent = event;
}

void GUIState::SetCurrentEvent(InputEvent* event)
{
    currentEvent = event != nullptr ? event : &m_OwnEvent;
}

// Windows and names are moved, leaving the persistent side null until StorePersistentState returns
// them. A second load without a store in between would replace the live ones with null.
void GUIState::LoadPersistentState(PersistentGUIState& state)
{
    keyboardControl = state.keyboardControl;
    keyboardFocusAllowed = state.keyboardFocusAllowed;
    windows = std::move(state.windows);
    namedControls = std::move(state.namedControls);
}

void GUIState::StorePersistentState(PersistentGUIState& state)
{
    state.keyboardControl = keyboardControl;
    state.keyboardFocusAllowed = keyboardFocusAllowed;
    state.windows = std::move(windows);
    state.namedControls = std::move(namedControls);
}

void GUIState::BeginOnGUI(ControlIDList& list)
{
    currentIDList = &list;
    color = backgroundColor = contentColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    enabled = 1;
    changed = 0;
    depth = 1;
    list.BeginPass();
    // Must be balanced by one EndOnGUI.
    ++onGUIDepth;
}

void GUIState::EndOnGUI()
{
    nextControlName.reset();
    tooltip.reset();
    keyboardTooltip.reset();
    // From here until the next BeginOnGUI, control IDs come straight from the shared counter and
    // are not remembered.
    currentIDList = nullptr;
    --onGUIDepth;
}

int32_t GUIState::GetControlID(int32_t hint, int32_t focusType, const Rectf& rect)
{
    return GetControlIDImpl(hint, focusType, &rect);
}

int32_t GUIState::GetControlIDImpl(int32_t hint, int32_t focusType, const Rectf* rect)
{
    if (currentIDList == nullptr)
        return shared->nextControlID++;
    ControlIDList& list = *currentIDList;
    const bool keyboard = IsKeyboardFocusable(focusType);
    const int type = currentEvent->type;
    // Returns before the list is touched, so a used event neither advances the position nor adds
    // entries.
    if (type == InputEvent::kUsed)
        return -1;
    const size_t index = list.GetIDForHint(hint, keyboard, *shared);
    // The ID is taken even for a disabled control, which keeps the list in step when controls are
    // switched on and off; the Tab notes below pass over disabled ones.
    const int32_t id = list.GetEntry(index).id;
    // Key down: where the focused control lies among the keyboard-focusable ones, for Tab cycling.
    if (type == 4 && enabled == 1 && keyboard)
    {
        // With controls 5, 6, 7 and focus on 6, control 5 becomes first and previous, 6 switches
        // to kAfterFocus, and 7 becomes next and last. Later controls change only last. If the
        // focus is not in this list, hasKeyboardFocus stays false.
        if (list.tabState == ControlIDList::kAfterFocus)
        {
            list.nextKeyboardControl = id;
            list.tabState = ControlIDList::kNextRecorded;
        }
        else if (list.tabState == ControlIDList::kBeforeFocus)
        {
            if (list.firstKeyboardControl == -1)
                list.firstKeyboardControl = id;
            if (id == keyboardControl)
            {
                list.tabState = ControlIDList::kAfterFocus;
                list.hasKeyboardFocus = true;
            }
            else
                list.previousKeyboardControl = id;
        }
        list.lastKeyboardControl = id;
    }
    // On type 8 the rectangle stored by an earlier event is kept.
    if (rect != nullptr && type != 8 && keyboard)
        list.GetEntry(index).rect = *rect;
    // Focus type 2 leaves the name pending for a later control. The name is stored with the ID and
    // the current window's ID, -1 when there is no window list, and then dropped so that only one
    // control takes it.
    if (focusType != 2 && nextControlName != nullptr)
    {
        if (namedControls == nullptr)
            namedControls = std::make_unique<NamedControls>();
        const int32_t window = windows != nullptr ? windows->GetCurrentWindowID() : -1;
        (*namedControls)[*nextControlName] = std::make_pair(id, window);
        nextControlName.reset();
    }
    return id;
}

void GUIState::CycleKeyboardFocus(const std::vector<ControlIDList*>& lists, bool forward)
{
    const int n = int(lists.size());
    int c = -1;
    for (int i = 0; i < n && c == -1; ++i)
        if (lists[size_t(i)] != nullptr && lists[size_t(i)]->hasKeyboardFocus)
            c = i;
    // Wraps indices on both sides: with n = 3, index -1 gives list 2 and index 3 gives list 0. It
    // divides by n, so the empty case has to return before the first use.
    const auto at = [&](int i) { return lists[size_t(((i % n) + n) % n)]; };
    int32_t result = 0;
    if (n == 0)
    {
        keyboardControl = 0;
        return;
    }
    if (forward)
    {
        if (c != -1 && lists[size_t(c)]->nextKeyboardControl != -1)
            result = lists[size_t(c)]->nextKeyboardControl;
        else
        {
            // Starts at the list after the focused one and wraps, reaching the focused list last;
            // with a single list, Tab on its last control therefore goes to its first. Null lists
            // and lists without a focusable control are skipped.
            const int start = c != -1 ? c + 1 : 0;
            for (int k = 0; k < n; ++k)
                if (const ControlIDList* list = at(start + k); list != nullptr && list->firstKeyboardControl != -1)
                {
                    result = list->firstKeyboardControl;
                    break;
                }
        }
    }
    else if (c != -1 && lists[size_t(c)]->previousKeyboardControl != -1)
        result = lists[size_t(c)]->previousKeyboardControl;
    else
    {
        // The lists before c in reverse, wrapping, c itself last; without c from the last list down.
        const int start = c != -1 ? c - 1 : n - 1;
        for (int k = 0; k < n; ++k)
            if (const ControlIDList* list = at(start - k); list != nullptr && list->lastKeyboardControl != -1)
            {
                result = list->lastKeyboardControl;
                break;
            }
    }
    keyboardControl = result;
}

void GUIState::SetTooltip(const UTF16String& text)
{
    // The text is copied into a string the state owns, which lasts until it is replaced or
    // EndOnGUI frees it.
    tooltip = std::make_unique<UTF16String>();
    tooltip->CopyFrom(text.text, text.length);
}

void GUIState::SetKeyboardTooltip(const UTF16String& text)
{
    keyboardTooltip = std::make_unique<UTF16String>();
    keyboardTooltip->CopyFrom(text.text, text.length);
}

void GUIState::SetNextControlName(const std::u16string& name)
{
    nextControlName = std::make_unique<std::u16string>(name);
}

// The one state -------------------------------------------------------------------------------------------

void CreateGUIState()
{
    Shared();
    // A second call keeps the existing state.
    if (s_State == nullptr)
        s_State = new GUIState();
}

void DestroyGUIState()
{
    delete s_State;
    s_State = nullptr;
}

GUIState& GetGUIState()
{
    // Needs a state made by CreateGUIState; callers that may run without one use GetGUIStatePtr.
    return *s_State;
}

GUIState* GetGUIStatePtr()
{
    return s_State;
}

SharedGUIState& GetSharedGUIState()
{
    return Shared();
}

// Event filtering -----------------------------------------------------------------------------------------

int GetFilteredEventType(const GUIState& state, const InputEvent& event)
{
    const int t = event.type;
    if (state.enabled != 0)
    {
        // With the mouse outside the clip, only types 0, 1, 9 and 10 turn into kIgnore; mouse
        // moves, drags and keys still pass.
        if (state.clip.IsMouseInside() || t > 10)
            return t;
        return t == 0 || t == 1 || t == 9 || t == 10 ? InputEvent::kIgnore : t;
    }
    // A disabled GUI still lets types 7, 8 and used through; everything else is ignored.
    return t == 7 || t == 8 || t == InputEvent::kUsed ? t : int(InputEvent::kIgnore);
}

int GetEventTypeForControl(const GUIState& state, const InputEvent& event, int32_t controlID)
{
    const int32_t hot = state.shared != nullptr ? state.shared->hotControl : 0;
    // Without a hot control the control's ID plays no part.
    if (hot == 0)
        return GetFilteredEventType(state, event);
    const int t = event.type;
    // While a control is hot, these types skip both the enabled and the clip test, so 9 and 10
    // pass even outside the clip.
    if (t > 6)
        return t;
    if (state.enabled == 0)
        return InputEvent::kIgnore;
    const bool inside = state.clip.IsMouseInside();
    if (t >= 4)
        return inside || controlID == hot || controlID == state.keyboardControl ? t : int(InputEvent::kIgnore);
    // Mouse down, up, move and drag.
    return inside || controlID == hot ? t : int(InputEvent::kIgnore);
}

// GUIContent ----------------------------------------------------------------------------------------------

void ConvertGUIContent(const ManagedGUIContentView* content, GUIContent& out)
{
    if (content == nullptr)
    {
        WarningString("GUIContent is null. Use GUIContent.none.");
        out.text = UTF16String();
        out.tooltip = UTF16String();
        out.image = 0;
        return;
    }
    out.text.BorrowManagedString(content->text);
    out.tooltip.BorrowManagedString(content->tooltip);
    // An ID that finds no object, or an object that is not a texture, gives 0, so the record never
    // names an unusable image.
    out.image = dynamic_cast<Texture*>(Object::LookupInstanceID(content->imageInstanceID)) != nullptr
                    ? content->imageInstanceID
                    : 0;
}

GUIContent& GetTempGUIContent(const ManagedGUIContentView* content)
{
    ConvertGUIContent(content, TempContent());
    return TempContent();
}

// The script behaviours' GUI ------------------------------------------------------------------------------

namespace
{
ControlIDList* CreateControlIDList()
{
    return new ControlIDList();
}

void DestroyControlIDList(ControlIDList* list)
{
    delete list;
}

void BeginClip()
{
    if (GUIState* state = GetGUIStatePtr())
        state->clip.Begin(state->GetCurrentEvent());
}

void EndClip()
{
    if (GUIState* state = GetGUIStatePtr())
        state->clip.End(state->GetCurrentEvent());
}

void ResetClip()
{
    // An OnGUI left by an exception may have begun clips it never ended, so a single End would not
    // be enough to restore the clip state.
    if (GUIState* state = GetGUIStatePtr())
        state->clip.Reset();
}

void BeginObjectState(ControlIDList& list)
{
    if (GUIState* state = GetGUIStatePtr())
        state->BeginOnGUI(list);
}

void EndObjectState()
{
    if (GUIState* state = GetGUIStatePtr())
        state->EndOnGUI();
}

int CurrentEventType()
{
    GUIState* state = GetGUIStatePtr();
    // Without a state the bridge is told kIgnore.
    return state != nullptr ? int(state->GetCurrentEvent().type) : int(InputEvent::kIgnore);
}
} // namespace

void InstallGUIBehaviourServices()
{
    ScriptBehaviourServices& services = GetBridgeBehaviourServices();
    services.createObjectGUIState = &CreateControlIDList;
    services.destroyObjectGUIState = &DestroyControlIDList;
    services.beginOnGUI = &BeginClip;
    services.endOnGUI = &EndClip;
    services.endOnGUIThroughException = &ResetClip;
    services.beginObjectState = &BeginObjectState;
    services.endObjectState = &EndObjectState;
    services.currentEventType = &CurrentEventType;
}

void UninstallGUIBehaviourServices()
{
    ScriptBehaviourServices& services = GetBridgeBehaviourServices();
    // The entries are cleared only if the table still holds this library's functions, recognised
    // by the first one. A second call, or one after another set was installed, changes nothing.
    if (services.createObjectGUIState != &CreateControlIDList)
        return;
    services.createObjectGUIState = nullptr;
    services.destroyObjectGUIState = nullptr;
    services.beginOnGUI = nullptr;
    services.endOnGUI = nullptr;
    services.endOnGUIThroughException = nullptr;
    services.beginObjectState = nullptr;
    services.endObjectState = nullptr;
    services.currentEventType = nullptr;
}
