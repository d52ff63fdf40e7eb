#pragma once

// Who uses an object: the used object owns a UserLinkList; each user owns a UserLinkNode that sits in at
// most one list, or links one of its own lists to the used object's list both ways. Every entry keeps
// the position of its counterpart, so leaving is constant time (the last entry moves into the gap).
// Owners embed their nodes and lists and clear them before they die. Main thread only.

#include <cstdint>

#include "Runtime/Foundation/Containers/DynamicArray.h"

class Object;
class MessageIdentifier;
class UserLinkList;

class UserLinkNode
{
public:
    explicit UserLinkNode(Object* owner) : m_Owner(owner) {}
    UserLinkNode(const UserLinkNode&) = delete;
    UserLinkNode& operator=(const UserLinkNode&) = delete;
    ~UserLinkNode() { Clear(); }

    // Leaves the list the node is in, if any.
    void Clear();
    bool IsInList() const { return m_List != nullptr; }
    Object* GetOwner() const { return m_Owner; }
    UserLinkList* GetList() const { return m_List; }
    int GetIndex() const { return m_Index; }

private:
    friend class UserLinkList;
    Object* m_Owner;
    UserLinkList* m_List = nullptr;
    int m_Index = -1;
};

class UserLinkList
{
public:
    explicit UserLinkList(Object* owner) : m_Owner(owner), m_Entries(kMemDynamicArray) {}
    UserLinkList(const UserLinkList&) = delete;
    UserLinkList& operator=(const UserLinkList&) = delete;
    ~UserLinkList() { Clear(); }

    // Moves the node here (out of any list it is in).
    void AddNode(UserLinkNode& node);
    // Links both lists to each other.
    void LinkList(UserLinkList& other);
    // The last entry fills the position; its counterpart learns the new position.
    void RemoveAt(int position);
    // Detaches every node and removes every counterpart entry in linked lists; frees the array.
    void Clear();
    void Reserve(size_t capacity) { m_Entries.reserve(capacity); }

    // To the owner of every entry's target whose class handles the message, from the last entry to the
    // first, with empty message data. Receivers may remove themselves or others: entries that moved into
    // visited positions are not visited again, and an entry told once is not told again when a removal
    // moves it into an unvisited position.
    void SendMessageToUsers(const MessageIdentifier& message);

    int GetSize() const { return int(m_Entries.size()); }
    Object* GetOwner() const { return m_Owner; }
    // The owner of the target of one entry.
    Object* GetUserAt(int position) const;
    // Whether every entry's counterpart points back at it.
    bool IsConsistent() const;

private:
    // index -1: target is a UserLinkNode; otherwise target is a UserLinkList and index is the position
    // of the entry there that points back here.
    struct Entry
    {
        void* target;
        int32_t index;
    };
    void SetCounterpartIndex(const Entry& entry, int position);

    Object* m_Owner;
    DynamicArray<Entry> m_Entries;
};
