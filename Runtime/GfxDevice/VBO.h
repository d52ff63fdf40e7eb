#pragma once

// The device-side vertex and index storage of one mesh. Each back end derives its own buffers; the
// device keeps every live VBO in its list so that it can rebuild or forget them when the graphics
// context is lost. What the base holds here is the list membership and the two lost-context hooks; the
// buffer operations grow with the back ends' buffers.

class GfxDevice;

// A link of a circular doubly linked list; the device's list head is a bare link. Both null while the
// element is in no list.
struct VBOListElement
{
    VBOListElement* prev = nullptr;
    VBOListElement* next = nullptr;

    bool IsInList() const { return prev != nullptr; }
    // Takes the element out of its list (nothing when it is in none) and clears both links.
    void RemoveFromList()
    {
        if (prev == nullptr)
            return;
        prev->next = next;
        next->prev = prev;
        prev = nullptr;
        next = nullptr;
    }
};

class VBO : public VBOListElement
{
public:
    VBO() = default;
    VBO(const VBO&) = delete;
    VBO& operator=(const VBO&) = delete;
    // Unlinks itself from the device's list when it is in one.
    virtual ~VBO() { RemoveFromList(); }

    // Rebuild the API objects after a context loss from what the VBO still holds.
    virtual void Recreate() {}
    // The context lost the buffer objects: forget them and report the data as lost.
    virtual void MarkBuffersLost() {}
};
