#pragma once

// The hand-over point of input events between the platform layer's touch step and their readers (the
// GUI pass and the scripts' event API). Emptied at the end of every frame. Main thread only.

#include <deque>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Player/Input/InputEvent.h"

class InputEventQueue
{
public:
    // Appends a copy; an event of type 11 (ignore) is dropped.
    void PushEvent(const InputEvent& event);
    // False, with out untouched, when empty; else the oldest event is moved out.
    bool PopEvent(InputEvent& out);
    int GetCount() const { return int(m_Events.size()); }
    // [Limit: 0 <= index < GetCount()] 0 is the oldest.
    InputEvent& GetEvent(int index);
    // [Limit: 0 <= index < GetCount()] Later events move up by one; an index outside is ignored.
    void RemoveEvent(int index);
    void Clear() { m_Events.clear(); }

private:
    std::deque<InputEvent, StlAllocator<InputEvent, kMemInput>> m_Events;
};

// Valid between CreateInputEventQueue and DestroyInputEventQueue (the engine's static start-up pair).
InputEventQueue* GetInputEventQueue();
void CreateInputEventQueue();
void DestroyInputEventQueue();
