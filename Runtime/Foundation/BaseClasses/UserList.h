#pragma once

// Links between an asset and the objects that depend on it. A UserList belongs to an owner object and
// holds entries {peer, the entry's slot in the peer}: a peer is another UserList (linked both ways, each
// list holding the other) or a UserListNode (a one-way membership held by the node's owner). Removing an
// entry moves the last entry into its slot and tells the moved peer its new slot, so every removal costs
// the same. Main thread only.

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/DynamicArray.h"

class Object;
class MessageIdentifier;
class UserListNode;

class UserList
{
public:
    explicit UserList(Object* owner) : m_Owner(owner), m_Entries(kMemDynamicArray) {}
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;
    ~UserList() { Clear(); }

    Object* GetOwner() const { return m_Owner; }
    size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }
    // The owner of the peer in slot i.
    Object* GetPeerOwner(size_t i) const;

    // Unlinks every peer (each forgets its entry here) and empties the list.
    void Clear();
    void Reserve(size_t n) { m_Entries.reserve(n); }
    // Appends each list to the other, each entry with the other's slot.
    static void LinkMutual(UserList& a, UserList& b);
    // The message (without a parameter) to every peer's owner that handles it, last peer first. A peer
    // may unlink itself or others while it is told: peers unlinked meanwhile are not told, none twice.
    void SendMessage(const MessageIdentifier& message);

private:
    friend class UserListNode;
    struct Entry
    {
        UserList* list;
        UserListNode* node;
        int32_t slot;
    };
    // Removes slot i, moving the last entry there.
    void RemoveAt(size_t i);
    void SetPeerSlot(const Entry& entry, int32_t slot);

    Object* m_Owner;
    DynamicArray<Entry> m_Entries;
};

class UserListNode
{
public:
    explicit UserListNode(Object* owner) : m_Owner(owner) {}
    UserListNode(const UserListNode&) = delete;
    UserListNode& operator=(const UserListNode&) = delete;
    ~UserListNode() { Unlink(); }

    // Unlinks from any list first, then appends itself to the target.
    void Link(UserList& target);
    void Unlink();
    bool IsLinked() const { return m_Target != nullptr; }
    UserList* GetTarget() const { return m_Target; }
    // -1 when unlinked.
    int32_t GetSlot() const { return m_Slot; }
    Object* GetOwner() const { return m_Owner; }

private:
    friend class UserList;
    Object* m_Owner;
    UserList* m_Target = nullptr;
    int32_t m_Slot = -1;
};
