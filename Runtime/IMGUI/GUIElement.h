#pragma once

// GUIElement (class 133, abstract): a screen-space GUI component placed by its Transform in viewport units
// (x, y) and ordered by the transform's local z. Every enabled element on an active game object is known
// to the process-wide GUI element registry; a camera with an enabled GUILayer draws the registered elements
// after its scene and answers which one lies under a screen point. Main thread only.

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Utilities/MemoryPool.h"

class GUIElement : public Behaviour
{
    DECLARE_OBJECT_CLASS(GUIElement, Behaviour)

    GUIElement(MemoryLabel label, ObjectCreateMode mode) : Behaviour(label, mode) {}
    ~GUIElement() override = default;

    // Draws the element into the camera's pixel rect (the caller has set up nothing).
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    // The element's rect in pixels of the screen.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;
    // Whether (x, y) lies in GetScreenRect, half open: left and bottom edges inside, right and top outside.
    bool HitTest(float x, float y, const Rectf& cameraRect);

protected:
    // Queue (add, ID) and (remove, ID) in the registry: the change shows at the next layer rendering.
    void AddToManager() override;
    void RemoveFromManager() override;
};

// Ordered-set nodes of the registry come from a pool of 40-byte blocks of its own.
template <class T> class GUISetNodeAllocator
{
public:
    using value_type = T;
    explicit GUISetNodeAllocator(MemoryPool* pool) : m_Pool(pool) {}
    template <class U> GUISetNodeAllocator(const GUISetNodeAllocator<U>& other) : m_Pool(other.GetPool()) {}
    T* allocate(size_t count)
    {
        if (count == 1 && sizeof(T) <= size_t(m_Pool->GetBlockSize()))
            if (void* block = m_Pool->Allocate(sizeof(T)))
                return static_cast<T*>(block);
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }
    void deallocate(T* pointer, size_t count)
    {
        if (count == 1 && sizeof(T) <= size_t(m_Pool->GetBlockSize()))
            m_Pool->Deallocate(pointer);
        else
            ::operator delete(pointer);
    }
    MemoryPool* GetPool() const { return m_Pool; }
    template <class U> bool operator==(const GUISetNodeAllocator<U>& other) const { return m_Pool == other.GetPool(); }

private:
    MemoryPool* m_Pool;
};

// The instance IDs of every registered element (ascending) and the changes queued since the last apply.
class GUIElementRegistry
{
public:
    static constexpr int kSetNodeBlockSize = 40;
    using IDSet = std::set<int32_t, std::less<int32_t>, GUISetNodeAllocator<int32_t>>;

    GUIElementRegistry();
    GUIElementRegistry(const GUIElementRegistry&) = delete;
    GUIElementRegistry& operator=(const GUIElementRegistry&) = delete;

    void QueueAdd(int32_t instanceID) { m_Pending.emplace_back(uint8_t(1), instanceID); }
    void QueueRemove(int32_t instanceID) { m_Pending.emplace_back(uint8_t(0), instanceID); }
    // In queue order: an add inserts, a remove erases; the queue empties.
    void ApplyPending();
    const IDSet& GetElements() const { return m_Elements; }
    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    MemoryPool m_Pool; // before the set, which gives its nodes back to it
    IDSet m_Elements;
    std::vector<std::pair<uint8_t, int32_t>> m_Pending;
};

// Made at the GUILayer class's registration, freed at its clean-up; null outside.
GUIElementRegistry* GetGUIElementRegistry();
void CreateGUIElementRegistry();
void DestroyGUIElementRegistry();
