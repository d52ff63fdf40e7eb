#pragma once

// The four behaviour update lists (Update, FixedUpdate, LateUpdate and a further Update pass). Each
// manager keeps, per sort key (lower keys first), a live list that its pass calls and a pending list of
// behaviours added since the last pass. Lists are intrusive: a behaviour embeds one node per manager it
// uses. Behaviours may add and remove themselves and others while a pass runs. Main thread only.

#include <cstdint>
#include <map>

class Behaviour;

// One link of a behaviour into one manager; previous and next are null while the node is in no list.
struct BehaviourListNode
{
    BehaviourListNode* previous = nullptr;
    BehaviourListNode* next = nullptr;
    Behaviour* behaviour = nullptr;

    explicit BehaviourListNode(Behaviour* owner = nullptr) : behaviour(owner) {}
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;
    ~BehaviourListNode() { RemoveFromList(); }

    bool IsInList() const { return next != nullptr; }
    // Unlinks the node (links become null); nothing when it is in no list.
    void RemoveFromList();
};

class BaseBehaviourManager
{
public:
    using PassOperation = void (Behaviour::*)();

    explicit BaseBehaviourManager(PassOperation operation) : m_Operation(operation) {}
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;
    virtual ~BaseBehaviourManager();

    // The pass: pending lists join their live lists, then every key's live list is called in order.
    // Behaviours removed during the pass are skipped; those added wait for the next pass.
    virtual void Update();

    // Appends the node to the key's pending list, moving it when it is already in a list.
    void AddBehaviour(BehaviourListNode& node, int sortKey);
    // Unlinks the node from whichever list holds it; nothing when it is in none.
    void RemoveBehaviour(BehaviourListNode& node) { node.RemoveFromList(); }
    // Moves every pending node, in order, to the end of its key's live list.
    void IntegrateLists();

    // Nodes in live and pending lists (for tests and statistics).
    int GetBehaviourCount() const;

private:
    // A sentinel head of a circular list.
    struct ListHead : BehaviourListNode
    {
        ListHead() { previous = next = this; }
        ~ListHead() { previous = next = nullptr; }
        bool IsEmpty() const { return next == this; }
    };
    struct KeyLists
    {
        ListHead live;
        ListHead pending;
    };

    // std::map keeps each entry's heads at a fixed address.
    std::map<int, KeyLists> m_Lists;
    PassOperation m_Operation;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    BehaviourManager();
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    FixedBehaviourManager();
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    LateBehaviourManager();
};

class UpdateManager : public BaseBehaviourManager
{
public:
    UpdateManager();
};

// The singletons; valid between Behaviour::InitializeClass and Behaviour::CleanupClass.
BaseBehaviourManager& GetBehaviourManager();
BaseBehaviourManager& GetFixedBehaviourManager();
BaseBehaviourManager& GetLateBehaviourManager();
BaseBehaviourManager& GetUpdateManager();
