/*
 * Runs one member function over many behaviours, in key order, while they may join, leave or be
 * destroyed. New nodes wait in a pending list; a pass first splices these onto the live lists,
 * then moves each live list to a local working list and returns nodes one by one as it calls them.
 * Every list is circular with a sentinel head, so linking and unlinking need no special case for
 * the ends.
 */
#include "Runtime/Foundation/Behaviour/BehaviourManager.h"

#include "Runtime/Foundation/Behaviour/Behaviour.h"

namespace
{
// The node must be in no list, as its links are overwritten. Given a head, this appends: with head
// H and node A, inserting B before H gives H, A, B.
void InsertBefore(BehaviourListNode& position, BehaviourListNode& node)
{
    node.next = &position;
    node.previous = position.previous;
    position.previous->next = &node;
    position.previous = &node;
}
} // namespace

void BehaviourListNode::RemoveFromList()
{
    // Null links make repeated removal harmless. A list head's destructor nulls its links too, so
    // the base destructor stops here.
    if (next == nullptr)
        return;
    previous->next = next;
    next->previous = previous;
    previous = nullptr;
    next = nullptr;
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    // Nodes still listed must not point at the heads that are about to go.
    for (auto& [key, lists] : m_Lists)
    {
        while (!lists.live.IsEmpty())
            lists.live.next->RemoveFromList();
        while (!lists.pending.IsEmpty())
            lists.pending.next->RemoveFromList();
    }
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int sortKey)
{
    // Creates empty lists for a new key. This is allowed during a pass, because inserting into a
    // std::map leaves its iterators valid.
    KeyLists& lists = m_Lists[sortKey];
    node.RemoveFromList();
    InsertBefore(lists.pending, node);
}

void BaseBehaviourManager::IntegrateLists()
{
    for (auto& [key, lists] : m_Lists)
    {
        ListHead& pending = lists.pending;
        // Needed for correctness: splicing an empty list would link the pending head itself into
        // the live list.
        if (pending.IsEmpty())
            continue;
        ListHead& live = lists.live;
        // Splice the whole pending chain onto the live tail.
        BehaviourListNode* first = pending.next;
        BehaviourListNode* last = pending.previous;
        // The old live tail is used twice before live.previous is replaced. If live is empty, that
        // tail is the head itself, so the next line sets live.next.
        first->previous = live.previous;
        live.previous->next = first;
        last->next = &live;
        live.previous = last;
        pending.next = pending.previous = &pending;
    }
}

void BaseBehaviourManager::Update()
{
    IntegrateLists();

    // Holds the nodes of the key being called; unlinked by behaviours that leave during the pass.
    struct WorkingList
    {
        ListHead head;
        // An escaping exception leaves the behaviours not yet reached out of every list.
        ~WorkingList()
        {
            while (!head.IsEmpty())
                head.next->RemoveFromList();
        }
    };

    for (auto& [key, lists] : m_Lists)
    {
        ListHead& live = lists.live;
        if (live.IsEmpty())
            continue;
        WorkingList working;
        BehaviourListNode* first = live.next;
        BehaviourListNode* last = live.previous;
        // The end nodes must point at the local head, and the live list starts empty, so nodes
        // returned to it are not reached again in this pass.
        working.head.next = first;
        working.head.previous = last;
        first->previous = &working.head;
        last->next = &working.head;
        live.next = live.previous = &live;

        while (!working.head.IsEmpty())
        {
            BehaviourListNode* node = working.head.next;
            // The node is back in the live list before its call and is not touched afterwards, so
            // a behaviour may remove or destroy itself. With A, B, C, if A removes B, the next
            // node taken is C.
            node->RemoveFromList();
            InsertBefore(live, *node);
            (node->behaviour->*m_Operation)();
        }
    }
}

int BaseBehaviourManager::GetBehaviourCount() const
{
    int count = 0;
    for (const auto& [key, lists] : m_Lists)
    {
        // During a pass, nodes of the current key that are still waiting in the working list are
        // not counted.
        for (const BehaviourListNode* node = lists.live.next; node != &lists.live; node = node->next)
            ++count;
        for (const BehaviourListNode* node = lists.pending.next; node != &lists.pending; node = node->next)
            ++count;
    }
    return count;
}

BehaviourManager::BehaviourManager() : BaseBehaviourManager(&Behaviour::Update) {}
FixedBehaviourManager::FixedBehaviourManager() : BaseBehaviourManager(&Behaviour::FixedUpdate) {}
LateBehaviourManager::LateBehaviourManager() : BaseBehaviourManager(&Behaviour::LateUpdate) {}
// Calls the same function as BehaviourManager, so a behaviour with a node in both gets Update from
// each pass.
UpdateManager::UpdateManager() : BaseBehaviourManager(&Behaviour::Update) {}
