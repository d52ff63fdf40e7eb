/*
 * Records which screen-space elements exist as a process-wide set of instance IDs. Changes are
 * only queued with their ID, and take effect when a layer's rendering calls ApplyPending.
 */
#include "Runtime/IMGUI/GUIElement.h"

namespace
{
GUIElementRegistry* s_Registry = nullptr;
} // namespace

bool GUIElement::HitTest(float x, float y, const Rectf& cameraRect)
{
    const Rectf r = GetScreenRect(cameraRect);
    return r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height;
}

void GUIElement::AddToManager()
{
    if (s_Registry != nullptr)
        s_Registry->QueueAdd(GetInstanceID());
}

void GUIElement::RemoveFromManager()
{
    if (s_Registry != nullptr)
        s_Registry->QueueRemove(GetInstanceID());
}

GUIElementRegistry::GUIElementRegistry()
    : m_Pool(false, "GUIElementRegistry", kSetNodeBlockSize, 32 * kSetNodeBlockSize, kMemPoolAlloc),
      m_Elements(std::less<int32_t>(), GUISetNodeAllocator<int32_t>(&m_Pool))
{
}

void GUIElementRegistry::ApplyPending()
{
    // Queue order decides: add, remove, add of ID 7 leaves 7 registered, while a second add or a
    // remove of an unknown ID changes nothing.
    for (const auto& [add, instanceID] : m_Pending)
    {
        if (add != 0)
            m_Elements.insert(instanceID);
        else
            m_Elements.erase(instanceID);
    }
    m_Pending.clear();
}

GUIElementRegistry* GetGUIElementRegistry()
{
    return s_Registry;
}

void CreateGUIElementRegistry()
{
    // A repeated call keeps the existing registry with its IDs and queue.
    if (s_Registry == nullptr)
        s_Registry = new GUIElementRegistry();
}

void DestroyGUIElementRegistry()
{
    delete s_Registry;
    s_Registry = nullptr;
}
