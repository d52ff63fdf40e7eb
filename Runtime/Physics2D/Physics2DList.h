#pragma once

// An intrusive doubly linked list whose nodes live inside the listed objects, so that filing, unfiling
// and walking allocate nothing. A node is in at most one list; unlinking a node that is in none does
// nothing.

template <class T> struct Physics2DListNode
{
    Physics2DListNode* prev = nullptr;
    Physics2DListNode* next = nullptr;
    T* owner = nullptr;

    Physics2DListNode() = default;
    explicit Physics2DListNode(T* inOwner) : owner(inOwner) {}
    Physics2DListNode(const Physics2DListNode&) = delete;
    Physics2DListNode& operator=(const Physics2DListNode&) = delete;
    ~Physics2DListNode() { Unlink(); }

    bool IsLinked() const { return next != nullptr; }
    void Unlink()
    {
        if (next == nullptr)
            return;
        prev->next = next;
        next->prev = prev;
        prev = next = nullptr;
    }
    // Links this node in front of position (unlinking it first).
    void InsertBefore(Physics2DListNode& position)
    {
        Unlink();
        prev = position.prev;
        next = &position;
        prev->next = this;
        position.prev = this;
    }
};

template <class T> class Physics2DList
{
public:
    using Node = Physics2DListNode<T>;

    Physics2DList() { m_Head.prev = m_Head.next = &m_Head; }
    ~Physics2DList() { Clear(); }
    Physics2DList(const Physics2DList&) = delete;
    Physics2DList& operator=(const Physics2DList&) = delete;

    bool IsEmpty() const { return m_Head.next == &m_Head; }
    void PushBack(Node& node) { node.InsertBefore(m_Head); }
    // Unlinks every node.
    void Clear()
    {
        while (!IsEmpty())
            m_Head.next->Unlink();
    }
    Node* First() { return m_Head.next != &m_Head ? m_Head.next : nullptr; }
    Node* Next(Node& node) { return node.next != &m_Head ? node.next : nullptr; }
    Node& End() { return m_Head; }

private:
    Node m_Head;
};
