#pragma once

// The physics manager's write-back order: 64 intrusive lists of rigid-body link nodes by hierarchy depth
// (the number of ancestor transforms), walked from list 0 to list 63 so that parents are written before
// their children. Bodies 63 or more levels deep share list 63, kept ordered by their real depth. Each
// rigid body owns one node; a node unlinks itself when it goes. Main thread only.

#include <cstddef>

struct RigidbodyDepthNode
{
    RigidbodyDepthNode() = default;
    ~RigidbodyDepthNode() { Unlink(); }
    RigidbodyDepthNode(const RigidbodyDepthNode&) = delete;
    RigidbodyDepthNode& operator=(const RigidbodyDepthNode&) = delete;

    bool IsLinked() const { return list != nullptr; }
    void Unlink();

    void* owner = nullptr; // the rigid body
    int depth = -1;        // the real depth at the last ordering
    RigidbodyDepthNode* prev = nullptr;
    RigidbodyDepthNode* next = nullptr;
    struct RigidbodyDepthListHead* list = nullptr;
};

struct RigidbodyDepthListHead
{
    RigidbodyDepthNode* first = nullptr;
    RigidbodyDepthNode* last = nullptr;
};

class RigidbodyDepthLists
{
public:
    static constexpr int kListCount = 64;

    RigidbodyDepthLists() = default;
    // The nodes stay with their bodies, unlinked.
    ~RigidbodyDepthLists() { Clear(); }
    RigidbodyDepthLists(const RigidbodyDepthLists&) = delete;
    RigidbodyDepthLists& operator=(const RigidbodyDepthLists&) = delete;
    void Clear();

    // Files the node under its depth. A depth of 63 or more logs "Too deep hierarchy to perform rigidbody
    // ordering. Nested rigidbodies might look strange" and files it in list 63 after every node that is
    // not deeper. A negative depth counts as 0.
    void Sort(int depth, RigidbodyDepthNode& node);

    // Every linked node, list 0 first, in list order.
    template <class Function> void ForEach(Function&& function) const
    {
        for (const RigidbodyDepthListHead& head : m_Lists)
            for (RigidbodyDepthNode* node = head.first; node != nullptr;)
            {
                RigidbodyDepthNode* following = node->next; // the call may move the node
                function(*node);
                node = following;
            }
    }
    size_t CountIn(int list) const;

private:
    RigidbodyDepthListHead m_Lists[kListCount];
};
