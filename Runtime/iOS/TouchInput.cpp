/*
 * Touches arrive through ProcessTouchEvent, which finds or claims a slot per touch and merges its
 * phase, position and deltas into the live table. StepTouchFrame then closes the frame: it settles
 * touches that got no update, copies live to frame, raises the counter and drives the mouse
 * emulation from the copy. A slot's stamp compared with the counter tells whether it was already
 * updated in this frame, so nearly every decision here rests on that pair. InitTouchInput has to
 * run before the first touch, because it starts the counter and numbers the slots. All of this
 * lives in the single TouchState.
 */
#include "Runtime/iOS/TouchInput.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstring>
#include <set>

#include "Platform/Host/MotionManager.h"
#include "Platform/Host/TouchSource.h"
#include "Platform/Host/View.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Player/Input/InputEventQueue.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/iOS/KavraShellCallbacks.h"
#include "Runtime/iOS/MotionInput.h"
#include "Runtime/iOS/ScreenManager.h"

namespace
{
constexpr int kPhaseBegan = 0;
constexpr int kPhaseMoved = 1;
constexpr int kPhaseStationary = 2;
constexpr int kPhaseEnded = 3;
constexpr int kPhaseCancelled = 4;

// Pointer event types beside the input event's down and up.
constexpr InputEvent::Type kMouseMoveEvent = InputEvent::Type(2);
constexpr InputEvent::Type kMouseDragEvent = InputEvent::Type(3);

// Slots are not compacted: a touch keeps its index, and so its finger id, for its whole life.
// count is one past the highest slot in use, so free slots may lie below it and walks must check
// identity.
struct TouchTable
{
    TouchSlot slots[kMaxTouchCount] = {};
    unsigned count = 0;
};

// frameCounter names the input frame now being collected. A slot stamped with that value was
// updated in this frame; a lower stamp means no update yet.
struct TouchState
{
    TouchTable live;
    TouchTable frame;
    // Written by the main thread, read by the accelerometer thread.
    std::atomic<uint32_t> frameCounter{0};
    std::set<const View*> ignoredViews;
    std::set<const View*> mainMappedViews;
    unsigned previousActiveCount = 0;
    float previousMean[2] = {0.0f, 0.0f};
    bool previousButtons[2] = {false, false};
};

// A local static is built on first use, and the language makes that initialisation thread-safe,
// which matters because the accelerometer thread reads the counter through here too.
TouchState& State()
{
    static TouchState state;
    return state;
}

// Visits the frame table's touches that scripts see (those the last frame step stamped) in table
// order, until visit returns false.
template <typename Visit> void ForEachReportedTouch(Visit visit)
{
    const TouchState& state = State();
    // StepTouchFrame stamps slots with the counter and then raises it, so the finished frame is
    // one behind: after step 7 the counter is 8 and stamp 7 is reported. An ended touch is not
    // stamped again and so drops out after one frame.
    uint32_t stamp = state.frameCounter.load(std::memory_order_relaxed) - 1u;
    for (unsigned j = 0; j < state.frame.count; ++j)
    {
        const TouchSlot& slot = state.frame.slots[j];
        if (slot.frameStamp == stamp && slot.identity != nullptr && !visit(slot))
            return;
    }
}

bool IsEnd(int phase)
{
    return phase == kPhaseEnded || phase == kPhaseCancelled;
}

// Starts a new frame's accumulation in the slot. Position, identity, stamp and timestamp are left
// for the caller.
void ResetSlot(TouchSlot& slot, int phase)
{
    slot.deltaPosition[0] = slot.deltaPosition[1] = 0.0f;
    slot.deltaTime = 0.0f;
    slot.tapCount = 0;
    slot.phase = phase;
    slot.pendingPhase = 0;
}

// The slot for one reported touch: its own, else the lowest free one; null when all 128 are taken.
TouchSlot* FindSlotForTouch(TouchTable& live, const HostTouch* touch, uint32_t counter)
{
    for (unsigned j = 0; j < live.count; ++j)
    {
        TouchSlot& slot = live.slots[j];
        // A slot whose touch has ended in this frame, directly or as a pending end, is no longer a
        // match. If the platform uses the same address for a new touch before the step, that touch
        // gets another slot and the end is still reported.
        if (slot.identity == touch && (slot.frameStamp < counter || !IsEnd(slot.phase)) &&
            !IsEnd(slot.pendingPhase))
            return &slot;
    }
    // Searches the whole table and not just up to count, since the first free slot may be the one
    // right after the used range; count then grows to cover it.
    for (unsigned j = 0; j < unsigned(kMaxTouchCount); ++j)
    {
        TouchSlot& slot = live.slots[j];
        if (slot.identity != nullptr)
            continue;
        slot.identity = touch;
        live.count = std::max(live.count, j + 1);
        return &slot;
    }
    return nullptr;
}

// TouchPointToScreen's sizes, read once for a touch's two points.
struct ScreenMapping
{
    explicit ScreenMapping(const View* view)
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            width = float(screen->ScreenWidth());
            height = float(screen->ScreenHeight());
        }
        if (view != nullptr)
        {
            boundsWidth = float(view->GetBounds().width);
            boundsHeight = float(view->GetBounds().height);
        }
    }

    // A view without size (or none) has no place on the screen: the origin.
    void Map(float x, float y, float& outX, float& outY) const
    {
        // For a 320 x 480 view on a 640 x 960 screen, the point (80, 120) gives x = 640 * 0.25 =
        // 160 and y = 960 * (1 - 0.25) = 720.
        outX = boundsWidth > 0.0f ? width * (x / boundsWidth) : 0.0f;
        outY = boundsHeight > 0.0f ? height * (1.0f - y / boundsHeight) : 0.0f;
    }

    float width = 0.0f;
    float height = 0.0f;
    float boundsWidth = 0.0f;
    float boundsHeight = 0.0f;
};

// Several callbacks may update one touch within a frame. The first one resets the slot's deltas
// and takes the phase as it comes; later ones add to the deltas and change the phase only where
// scripts must not miss it.
void UpdateSlot(TouchSlot& slot, const HostTouch& touch, uint32_t counter)
{
    int phase = touch.phase;
    if (phase == kPhaseBegan)
    {
        // Set before the time difference is taken below, so a new touch starts with deltaTime 0
        // and not with the gap since the slot's previous user.
        slot.lastTimestamp = touch.timestamp;
        ResetSlot(slot, phase);
    }
    else if (slot.frameStamp < counter)
        ResetSlot(slot, phase);
    else if (IsEnd(phase))
    {
        // A tap that begins and ends within one frame would otherwise never show its began phase.
        // Frame 5 reports began with the end held in pendingPhase, and frame 6 reports the end.
        if (slot.phase == kPhaseBegan)
            slot.pendingPhase = phase;
        else
            slot.phase = phase;
    }
    else if (phase == kPhaseMoved && slot.phase == kPhaseStationary)
        slot.phase = kPhaseMoved;

    const TouchState& state = State();
    const View* reference = touch.view;
    // For a mapped view both points are taken in the main view, and the mapping must use that same
    // view's bounds. Without the shell callback the reference is null and the screen position
    // becomes the origin.
    if (state.mainMappedViews.count(touch.view) != 0)
    {
        const KavraShellCallbacks& shell = KavraGetShellCallbacks();
        reference = shell.getKavraView != nullptr ? static_cast<const View*>(shell.getKavraView()) : nullptr;
    }
    HostPoint location = touch.LocationInView(reference);
    HostPoint previous = touch.PreviousLocationInView(reference);
    ScreenMapping mapping(reference);
    float x = float(location.x);
    float y = float(location.y);
    float screenX = 0.0f;
    float screenY = 0.0f;
    mapping.Map(x, y, screenX, screenY);
    float previousX = 0.0f;
    float previousY = 0.0f;
    mapping.Map(float(previous.x), float(previous.y), previousX, previousY);
    slot.position[0] = screenX;
    slot.position[1] = screenY;
    slot.rawPosition[0] = x;
    slot.rawPosition[1] = y;
    // Adds up over the frame's callbacks: moves of 3 and then 4 pixels leave a delta of 7.
    slot.deltaPosition[0] += screenX - previousX;
    slot.deltaPosition[1] += screenY - previousY;

    slot.tapCount = touch.tapCount;
    // A timestamp earlier than the last one adds nothing instead of shrinking the sum.
    slot.deltaTime += float(std::max(0.0, touch.timestamp - slot.lastTimestamp));
    slot.frameStamp = counter;
    slot.deltaTime = std::max(slot.deltaTime, 0.0f);
    slot.lastTimestamp = std::max(0.0, touch.timestamp);
}

bool Contains(const std::vector<HostTouch*>& touches, const void* touch)
{
    return std::find(touches.begin(), touches.end(), touch) != touches.end();
}

// The mouse values of the input manager as one pointer event (top-left origin).
InputEvent MakeMouseEvent(const InputManager& input)
{
    InputEvent event;
    ScreenManager* screen = GetScreenManagerPtr();
    float height = screen != nullptr ? float(screen->ScreenHeight()) : 0.0f;
    event.mousePosition[0] = input.GetMousePosition()[0];
    // The input manager's y grows upwards and the event's grows downwards: 720 on a 960 pixel high
    // screen becomes 240.
    event.mousePosition[1] = height - input.GetMousePosition()[1];
    event.delta[0] = input.GetMouseDelta()[0];
    event.delta[1] = input.GetMouseDelta()[1];
    event.pressure = 1.0f;
    event.clickCount = 1;
    // The tap counts of the first CountActiveTouches() reported touches, in one walk of the frame table.
    unsigned remaining = CountActiveTouches();
    // With no active touch the walk must not start: --remaining would wrap round from 0 and let it
    // run over every reported touch. clickCount then stays 1.
    if (remaining > 0)
        ForEachReportedTouch(
            [&](const TouchSlot& slot)
            {
                event.clickCount = std::max(event.clickCount, slot.tapCount);
                return --remaining > 0;
            });
    return event;
}

void QueueEvent(const InputEvent& event)
{
    if (InputEventQueue* queue = GetInputEventQueue())
        queue->PushEvent(event);
}
} // namespace

void ProcessTouchEvent(const std::vector<HostTouch*>& touches, const std::vector<HostTouch*>& allTouches)
{
    TouchState& state = State();
    TouchTable& live = state.live;
    uint32_t counter = state.frameCounter.load(std::memory_order_relaxed);

    // Ended slots are freed only once their frame has been stepped, so the end reaches the frame
    // table first. This comes before the new touches are placed, which lets them reuse these
    // slots.
    for (unsigned j = 0; j < live.count; ++j)
    {
        TouchSlot& slot = live.slots[j];
        if (slot.frameStamp < counter && (slot.identity == nullptr || IsEnd(slot.phase)))
            slot.identity = nullptr;
    }
    // Only free slots at the tail are cut off. With slot 0 free and slot 1 in use, count stays 2.
    while (live.count > 0 && live.slots[live.count - 1].identity == nullptr)
        --live.count;

    for (const HostTouch* touch : touches)
    {
        if (touch == nullptr || state.ignoredViews.count(touch->view) != 0)
            continue;
        TouchSlot* slot = FindSlotForTouch(live, touch, counter);
        if (slot != nullptr)
            UpdateSlot(*slot, *touch, counter);
    }

    // A touch that is still open here but absent from the event's full list will get no end
    // callback to close it, so it is cancelled and its slot can be freed by a later call.
    for (unsigned j = 0; j < live.count; ++j)
    {
        TouchSlot& slot = live.slots[j];
        if (slot.identity == nullptr || IsEnd(slot.phase) || IsEnd(slot.pendingPhase))
            continue;
        if (!Contains(allTouches, slot.identity))
        {
            slot.phase = kPhaseCancelled;
            ErrorString("Stale touch detected!");
        }
    }
}

void StepTouchFrame()
{
    TouchState& state = State();
    TouchTable& live = state.live;
    uint32_t counter = state.frameCounter.load(std::memory_order_relaxed);
    // Pending ends must be settled before the stationary pass. That pass does not look at
    // pendingPhase and would mark the slot stationary and stamp it, which holds the end back.
    for (unsigned j = 0; j < live.count; ++j)
    {
        TouchSlot& slot = live.slots[j];
        if (slot.frameStamp < counter && slot.identity != nullptr && !IsEnd(slot.phase) &&
            IsEnd(slot.pendingPhase))
        {
            slot.phase = slot.pendingPhase;
            slot.pendingPhase = 0;
            slot.deltaPosition[0] = slot.deltaPosition[1] = 0.0f;
            slot.frameStamp = counter;
        }
    }
    // Whatever is still unstamped and open had no callback in this frame: the finger rests, so its
    // movement is cleared, and the new stamp keeps it reported.
    for (unsigned j = 0; j < live.count; ++j)
    {
        TouchSlot& slot = live.slots[j];
        if (slot.frameStamp < counter && slot.identity != nullptr && !IsEnd(slot.phase))
        {
            slot.phase = kPhaseStationary;
            slot.deltaPosition[0] = slot.deltaPosition[1] = 0.0f;
            slot.frameStamp = counter;
        }
    }
    state.frame.count = live.count;
    std::copy(live.slots, live.slots + live.count, state.frame.slots);
    // Has to follow the copy and precede the mouse emulation, whose walk looks for slots stamped
    // with the counter minus 1.
    state.frameCounter.store(counter + 1, std::memory_order_relaxed);
    EmulateMouseFromTouches();
    const KavraShellCallbacks& shell = KavraGetShellCallbacks();
    if (shell.pollGameControllers != nullptr)
        shell.pollGameControllers();
}

void InitTouchInput()
{
    // Starts above the stamp 0 that the reset gives every slot, so a slot's first update counts as
    // new in its frame.
    State().frameCounter.store(1, std::memory_order_relaxed);
    ResetTouchTable();
    ResetAccelerationQueue();
}

// The counter, the view modes and the mouse emulation's memory are kept; ResetTouchInputState
// clears those as well.
void ShutdownTouchInput()
{
    ResetTouchTable();
    ResetAccelerationQueue();
    StopDeviceOrientationNotifications();
}

void StopDeviceOrientationNotifications()
{
    if (HostIsGeneratingDeviceOrientationNotifications())
        HostEndGeneratingDeviceOrientationNotifications();
}

void ResetTouchTable()
{
    TouchState& state = State();
    state.live.count = 0;
    state.frame.count = 0;
    for (int i = 0; i < kMaxTouchCount; ++i)
    {
        TouchSlot& slot = state.live.slots[i];
        // No other code here assigns finger ids; the frame table receives them with the copy.
        slot.fingerId = i;
        slot.identity = nullptr;
        slot.frameStamp = 0;
        slot.phase = kPhaseCancelled;
        slot.pendingPhase = 0;
    }
}

unsigned GetTouchCount()
{
    unsigned count = 0;
    ForEachReportedTouch(
        [&](const TouchSlot&)
        {
            ++count;
            return true;
        });
    return count;
}

bool GetTouchByIndex(unsigned index, TouchRecord& out)
{
    bool found = false;
    ForEachReportedTouch(
        [&](const TouchSlot& slot)
        {
            // Counts down over the reported touches: index 2 passes two of them and takes the
            // third.
            if (index-- != 0)
                return true;
            // Copies just the leading part of the slot, which relies on TouchSlot starting with
            // the record's layout. Fields must not be inserted or reordered there.
            std::memcpy(&out, &slot, sizeof(TouchRecord));
            found = true;
            return false;
        });
    return found;
}

// Lower than GetTouchCount while an end is being reported: began, moved and ended touches give 2
// here and 3 there.
unsigned CountActiveTouches()
{
    const TouchState& state = State();
    unsigned count = 0;
    for (unsigned j = 0; j < state.frame.count; ++j)
        if (state.frame.slots[j].identity != nullptr && !IsEnd(state.frame.slots[j].phase))
            ++count;
    return count;
}

void SetViewTouchModes(const View* view, int mode)
{
    TouchState& state = State();
    // Clearing first keeps a view in at most one of the two sets, and makes any other mode a plain
    // removal.
    ClearViewTouchModes(view);
    if (mode == 0)
        state.ignoredViews.insert(view);
    else if (mode == 1)
        state.mainMappedViews.insert(view);
}

// Entries are bare addresses and stay until removed here, so a view should be cleared before it
// goes away; a later view at the same address would take over its mode.
void ClearViewTouchModes(const View* view)
{
    TouchState& state = State();
    state.ignoredViews.erase(view);
    state.mainMappedViews.erase(view);
}

void TouchPointToScreen(const View* view, float x, float y, float& outX, float& outY)
{
    ScreenMapping(view).Map(x, y, outX, outY);
}

uint32_t GetInputFrameCounter()
{
    // Relaxed order suffices for the number alone. It does not make the touch tables readable from
    // another thread.
    return State().frameCounter.load(std::memory_order_relaxed);
}

void EmulateMouseFromTouches()
{
    TouchState& state = State();
    InputManager* input = GetInputManagerPtr();
    unsigned active = CountActiveTouches();
    bool down[3];
    for (unsigned i = 0; i < 3; ++i)
    {
        // The number of fingers picks the buttons: two active touches hold 0 and 1. Going from
        // three to one releases 1 and 2, and buttons that were not held at the previous step are
        // left untouched. The simulate setting governs these key states only, not the position or
        // the queued events.
        down[i] = i < active;
        if (input == nullptr || !input->GetSimulateMouseWithTouches())
            continue;
        if (down[i])
            input->SetKeyState(kMouseButtonKeyCode + int(i), true);
        else if (i < state.previousActiveCount)
            input->SetKeyState(kMouseButtonKeyCode + int(i), false);
    }
    state.previousActiveCount = active;

    // The reported touches' mean, in one walk of the frame table (GetTouchByIndex's order).
    unsigned count = 0;
    float sum[2] = {0.0f, 0.0f};
    ForEachReportedTouch(
        [&](const TouchSlot& slot)
        {
            sum[0] += slot.position[0];
            sum[1] += slot.position[1];
            ++count;
            return true;
        });
    if (count > 0 && input != nullptr)
    {
        float mean[2] = {sum[0] / float(count), sum[1] / float(count)};
        input->SetMousePosition(mean[0], mean[1]);
        // The mean also shifts when the number of fingers changes: a finger at (100, 100) joined
        // by one at (300, 100) moves it to (200, 100), a delta of (100, 0).
        input->SetMouseDelta(mean[0] - state.previousMean[0], mean[1] - state.previousMean[1]);
        input->SetMouseScrollDelta(0.0f, 0.0f);
        state.previousMean[0] = mean[0];
        state.previousMean[1] = mean[1];
    }
    QueueMouseMoveAndButtonEvents(down);
}

void QueueMouseMoveAndButtonEvents(const bool down[3])
{
    TouchState& state = State();
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    bool* previous = state.previousButtons;
    const float* delta = input->GetMouseDelta();
    const float* scroll = input->GetMouseScrollDelta();
    double motion = double(delta[0]) * double(delta[0]) + double(delta[1]) * double(delta[1]) +
                    double(scroll[0]) * double(scroll[0]) + double(scroll[1]) * double(scroll[1]);
    // The sum is a squared length, so the limit stands for a movement of 0.001. The move is queued
    // ahead of the button changes below, so the pointer is in place before a press arrives.
    if (motion > 1e-6)
    {
        InputEvent event = MakeMouseEvent(*input);
        event.type = kMouseMoveEvent;
        event.button = 0;
        // A drag needs the button held both now and at the previous step; in the frame of the
        // press it is still a move. Button 1 wins when both are held.
        if (down[0] && previous[0])
            event.type = kMouseDragEvent;
        if (down[1] && previous[1])
        {
            event.type = kMouseDragEvent;
            event.button = 1;
        }
        QueueEvent(event);
    }
    // Only changes are queued, and only for the first two buttons; down[2] has no event. previous
    // points into the shared state, so the values written here serve the next step.
    for (int button = 0; button < 2; ++button)
    {
        if (down[button] == previous[button])
            continue;
        QueueMouseButtonEvent(button, down[button]);
        previous[button] = down[button];
    }
}

void QueueMouseButtonEvent(int button, bool down)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    InputEvent event = MakeMouseEvent(*input);
    event.button = button;
    event.type = down ? InputEvent::kMouseDown : InputEvent::kMouseUp;
    QueueEvent(event);
    if (down)
        return;
    // The pointer leaves: hover state is dropped at a place no control covers.
    InputEvent away;
    away.type = InputEvent::kMouseUp;
    away.mousePosition[0] = away.mousePosition[1] = FLT_MAX;
    QueueEvent(away);
}

const TouchSlot* GetLiveTouchTable()
{
    return State().live.slots;
}

unsigned GetLiveTouchCount()
{
    return State().live.count;
}

const TouchSlot* GetFrameTouchTable()
{
    return State().frame.slots;
}

unsigned GetFrameTouchCount()
{
    return State().frame.count;
}

void ResetTouchInputState()
{
    TouchState& state = State();
    state.frameCounter.store(0, std::memory_order_relaxed);
    ResetTouchTable();
    state.ignoredViews.clear();
    state.mainMappedViews.clear();
    state.previousActiveCount = 0;
    state.previousMean[0] = state.previousMean[1] = 0.0f;
    state.previousButtons[0] = state.previousButtons[1] = false;
}
