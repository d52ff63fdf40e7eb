/*
 * Keeps both ends of each link in step while peers are added, removed or told a message. An entry
 * records where its counterpart sits in the peer, so unlinking needs no search, but each move of
 * an entry has to be reported to the peer. Message sending is the exception: it works from a copy
 * and searches the current entries.
 */
#include "Runtime/Foundation/BaseClasses/UserList.h"

#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"

Object* UserList::GetPeerOwner(size_t i) const
{
    const Entry& entry = m_Entries[i];
    return entry.list != nullptr ? entry.list->m_Owner : entry.node->m_Owner;
}

void UserList::SetPeerSlot(const Entry& entry, int32_t slot)
{
    // A peer list keeps the number in its matching entry, a peer node in itself.
    if (entry.list != nullptr)
        entry.list->m_Entries[size_t(entry.slot)].slot = slot;
    else
        entry.node->m_Slot = slot;
}

// The removed entry's own peer is not told, so callers clear that side themselves. With four
// entries, removing slot 1 copies slot 3 into slot 1 and tells that peer 1.
void UserList::RemoveAt(size_t i)
{
    const size_t last = m_Entries.size() - 1;
    if (i != last)
    {
        m_Entries[i] = m_Entries[last];
        SetPeerSlot(m_Entries[i], int32_t(i));
    }
    m_Entries.pop_back();
}

void UserList::Clear()
{
    while (!m_Entries.empty())
    {
        // Copied and popped before the peer is touched: for a list linked to itself, RemoveAt
        // below changes this same array.
        const Entry entry = m_Entries.back();
        m_Entries.pop_back();
        if (entry.list != nullptr)
            entry.list->RemoveAt(size_t(entry.slot));
        else
        {
            entry.node->m_Target = nullptr;
            entry.node->m_Slot = -1;
        }
    }
}

void UserList::LinkMutual(UserList& a, UserList& b)
{
    const int32_t slotInA = int32_t(a.m_Entries.size());
    // Linking a list to itself appends both entries to one array: with 3 entries they land in
    // slots 3 and 4, hence the extra 1.
    const int32_t slotInB = int32_t(b.m_Entries.size()) + (&a == &b ? 1 : 0);
    a.m_Entries.push_back(Entry{&b, nullptr, slotInB});
    b.m_Entries.push_back(Entry{&a, nullptr, slotInA});
}

void UserList::SendMessage(const MessageIdentifier& message)
{
    // The peers as they are now: one that was unlinked by an earlier receiver is passed over, and one that
    // moved into an emptied slot is told only once.
    std::vector<Entry> peers(m_Entries.begin(), m_Entries.end());
    for (size_t i = peers.size(); i > 0; --i)
    {
        const Entry& peer = peers[i - 1];
        bool linked = false;
        // Matched by address, since slots shift during sending. A peer destroyed meanwhile has
        // unlinked itself, so its stale pointer is compared but never followed.
        for (const Entry& entry : m_Entries)
            if (entry.list == peer.list && entry.node == peer.node)
            {
                linked = true;
                break;
            }
        if (!linked)
            continue;
        Object* owner = peer.list != nullptr ? peer.list->m_Owner : peer.node->m_Owner;
        if (owner == nullptr)
            continue;
        MessageData data;
        SendMessageIfHandled(*owner, message, data);
    }
}

void UserListNode::Link(UserList& target)
{
    // Comes before the size is read, so relinking to the same target gives the right slot: with 3
    // entries, 2 remain and the new slot is 2.
    Unlink();
    m_Target = &target;
    m_Slot = int32_t(target.m_Entries.size());
    target.m_Entries.push_back(UserList::Entry{nullptr, this, -1});
}

void UserListNode::Unlink()
{
    if (m_Target == nullptr)
        return;
    UserList* target = m_Target;
    const size_t slot = size_t(m_Slot);
    m_Target = nullptr;
    m_Slot = -1;
    target->RemoveAt(slot);
}
