/*
 * Keeps rigid-body nodes in intrusive doubly linked lists, one list per hierarchy depth with a
 * shared last one. Sort files a node after taking it out through Unlink, so a node is in at most
 * one list at a time, and Clear empties the lists the same way. Nodes are neither allocated nor
 * freed here.
 */
#include "Runtime/Physics/RigidbodyDepthList.h"

#include "Runtime/Foundation/Log/LogAssert.h"

void RigidbodyDepthNode::Unlink()
{
    if (list == nullptr)
        return;
    if (prev != nullptr)
        prev->next = next;
    else
        list->first = next;
    if (next != nullptr)
        next->prev = prev;
    else
        list->last = prev;
    // With the links reset, a second Unlink stops at the null list check, so it may be called on a
    // node that is in no list.
    prev = next = nullptr;
    list = nullptr;
}

void RigidbodyDepthLists::Sort(int depth, RigidbodyDepthNode& node)
{
    if (depth < 0)
        depth = 0;
    const int deepest = kListCount - 1;
    if (depth >= deepest)
        LogEngineMessage("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange",
                         0, "", __LINE__, kLogError, 0);
    RigidbodyDepthListHead& head = m_Lists[depth < deepest ? depth : deepest];
    // Below list 63 a node's list already fixes its depth. List 63 mixes depths, so a node going
    // from 70 to 65 must be filed again.
    if (node.list == &head && (depth < deepest || node.depth == depth))
        return;
    node.Unlink();
    node.depth = depth;
    node.list = &head;
    // The shared deepest list keeps its nodes by real depth, so a child never precedes its parent.
    RigidbodyDepthNode* after = head.last;
    // With depths 63, 65 and 70 in the list, a new 65 goes between the old 65 and the 70.
    if (depth >= deepest)
        while (after != nullptr && after->depth > depth)
            after = after->prev;
    node.prev = after;
    node.next = after != nullptr ? after->next : head.first;
    if (node.next != nullptr)
        node.next->prev = &node;
    else
        head.last = &node;
    if (after != nullptr)
        after->next = &node;
    else
        head.first = &node;
}

size_t RigidbodyDepthLists::CountIn(int list) const
{
    size_t count = 0;
    if (list >= 0 && list < kListCount)
        for (RigidbodyDepthNode* node = m_Lists[list].first; node != nullptr; node = node->next)
            ++count;
    return count;
}

void RigidbodyDepthLists::Clear()
{
    for (RigidbodyDepthListHead& head : m_Lists)
        while (head.first != nullptr)
            head.first->Unlink();
}
