#include "Runtime/Player/Utilities/UserLinkList.h"

#include <algorithm>

#include "Runtime/Foundation/GameObject/GameObject.h"

void UserLinkNode::Clear()
{
    if (m_List != nullptr)
        m_List->RemoveAt(m_Index);
    m_List = nullptr;
    m_Index = -1;
}

void UserLinkList::AddNode(UserLinkNode& node)
{
    node.Clear();
    node.m_List = this;
    node.m_Index = int(m_Entries.size());
    m_Entries.push_back(Entry{&node, -1});
}

void UserLinkList::LinkList(UserLinkList& other)
{
    int sizeBefore = int(m_Entries.size());
    m_Entries.push_back(Entry{&other, int32_t(other.m_Entries.size())});
    other.m_Entries.push_back(Entry{this, sizeBefore});
}

void UserLinkList::SetCounterpartIndex(const Entry& entry, int position)
{
    if (entry.index == -1)
        static_cast<UserLinkNode*>(entry.target)->m_Index = position;
    else
        static_cast<UserLinkList*>(entry.target)->m_Entries[size_t(entry.index)].index = position;
}

void UserLinkList::RemoveAt(int position)
{
    int last = int(m_Entries.size()) - 1;
    if (position < 0 || position > last)
        return;
    if (position != last)
    {
        m_Entries[size_t(position)] = m_Entries[size_t(last)];
        SetCounterpartIndex(m_Entries[size_t(position)], position);
    }
    m_Entries.pop_back();
}

void UserLinkList::Clear()
{
    for (const Entry& entry : m_Entries)
    {
        if (entry.index == -1)
        {
            UserLinkNode* node = static_cast<UserLinkNode*>(entry.target);
            node->m_List = nullptr;
            node->m_Index = -1;
        }
        else
        {
            static_cast<UserLinkList*>(entry.target)->RemoveAt(entry.index);
        }
    }
    m_Entries.clear_dealloc();
}

Object* UserLinkList::GetUserAt(int position) const
{
    const Entry& entry = m_Entries[size_t(position)];
    if (entry.index == -1)
        return static_cast<const UserLinkNode*>(entry.target)->GetOwner();
    return static_cast<const UserLinkList*>(entry.target)->GetOwner();
}

void UserLinkList::SendMessageToUsers(const MessageIdentifier& message)
{
    // A receiver that removes an unvisited entry moves the last, already visited entry into its place;
    // the targets told so far keep that entry from being told twice.
    DynamicArray<const void*> told(kMemTempAlloc);
    int n = int(m_Entries.size());
    while (n > 0)
    {
        const void* target = m_Entries[size_t(n - 1)].target;
        if (std::find(told.begin(), told.end(), target) == told.end())
        {
            told.push_back(target);
            if (Object* user = GetUserAt(n - 1))
            {
                MessageData data;
                SendMessageIfHandled(*user, message, data);
            }
        }
        n = std::min(int(m_Entries.size()), n - 1);
    }
}

bool UserLinkList::IsConsistent() const
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const Entry& entry = m_Entries[i];
        if (entry.index == -1)
        {
            const UserLinkNode* node = static_cast<const UserLinkNode*>(entry.target);
            if (node->m_List != this || node->m_Index != int(i))
                return false;
        }
        else
        {
            const UserLinkList* other = static_cast<const UserLinkList*>(entry.target);
            if (entry.index < 0 || size_t(entry.index) >= other->m_Entries.size())
                return false;
            const Entry& back = other->m_Entries[size_t(entry.index)];
            if (back.target != this || back.index != int(i))
                return false;
        }
    }
    return true;
}
