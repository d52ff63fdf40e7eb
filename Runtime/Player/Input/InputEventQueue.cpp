#include "Runtime/Player/Input/InputEventQueue.h"

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/StaticInitCleanup.h"

namespace
{
InputEventQueue* s_InputEventQueue = nullptr;
StaticInitCleanupRegistration s_InputEventQueueRegistration(&CreateInputEventQueue, &DestroyInputEventQueue,
                                                            0);
} // namespace

void InputEventQueue::PushEvent(const InputEvent& event)
{
    if (event.type == InputEvent::kIgnore)
        return;
    m_Events.push_back(event);
}

bool InputEventQueue::PopEvent(InputEvent& out)
{
    if (m_Events.empty())
        return false;
    out = m_Events.front();
    m_Events.pop_front();
    return true;
}

InputEvent& InputEventQueue::GetEvent(int index)
{
    KAVRA_ASSERT(index >= 0 && index < GetCount());
    return m_Events[size_t(index)];
}

void InputEventQueue::RemoveEvent(int index)
{
    KAVRA_ASSERT(index >= 0 && index < GetCount());
    if (index < 0 || index >= GetCount())
        return;
    m_Events.erase(m_Events.begin() + index);
}

InputEventQueue* GetInputEventQueue()
{
    return s_InputEventQueue;
}

void CreateInputEventQueue()
{
    if (s_InputEventQueue == nullptr)
        s_InputEventQueue = KAVRA_NEW(InputEventQueue, kMemInput)();
}

void DestroyInputEventQueue()
{
    KAVRA_DELETE(s_InputEventQueue, kMemInput);
    s_InputEventQueue = nullptr;
}
