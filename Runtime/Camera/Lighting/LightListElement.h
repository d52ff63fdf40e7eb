#pragma once

// The intrusive link of a circular doubly linked list: an element whose links are both null is in no list.
// The light manager keeps its lights in one such list behind a head element of its own. Main thread only.

class LightListElement
{
public:
    LightListElement() = default;
    // Unlinks when linked.
    ~LightListElement() { RemoveFromList(); }
    LightListElement(const LightListElement&) = delete;
    LightListElement& operator=(const LightListElement&) = delete;

    bool IsInList() const { return m_Next != nullptr; }
    LightListElement* GetPrevious() const { return m_Previous; }
    LightListElement* GetNext() const { return m_Next; }

    // Unlinks the element when linked; both links become null.
    void RemoveFromList()
    {
        if (m_Next == nullptr)
            return;
        m_Previous->m_Next = m_Next;
        m_Next->m_Previous = m_Previous;
        m_Previous = nullptr;
        m_Next = nullptr;
    }
    // Links the element in front of position (unlinking it first when it is linked anywhere).
    void InsertBefore(LightListElement& position)
    {
        RemoveFromList();
        m_Next = &position;
        m_Previous = position.m_Previous;
        position.m_Previous->m_Next = this;
        position.m_Previous = this;
    }
    // Makes the element the head of an empty circular list (both links to itself).
    void MakeHead()
    {
        m_Previous = this;
        m_Next = this;
    }

private:
    LightListElement* m_Previous = nullptr;
    LightListElement* m_Next = nullptr;
};
