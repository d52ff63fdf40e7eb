#pragma once

// The audio manager's intrusive lists: circular, kept in insertion order, one node per list embedded in
// the listed object. A node is in at most one list; unlinking an unlinked node does nothing.

template <class T> class AudioListNode
{
public:
    explicit AudioListNode(T* owner) : m_Owner(owner) {}
    ~AudioListNode() { Unlink(); }
    AudioListNode(const AudioListNode&) = delete;
    AudioListNode& operator=(const AudioListNode&) = delete;

    bool IsInList() const { return m_Next != this; }
    void Unlink()
    {
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = m_Next = this;
    }
    T* GetOwner() const { return m_Owner; }
    AudioListNode* GetNext() const { return m_Next; }

private:
    template <class U> friend class AudioList;
    AudioListNode() = default;
    T* m_Owner = nullptr;
    AudioListNode* m_Prev = this;
    AudioListNode* m_Next = this;
};

template <class T> class AudioList
{
public:
    using Node = AudioListNode<T>;

    AudioList() = default;
    ~AudioList() { Clear(); }
    AudioList(const AudioList&) = delete;
    AudioList& operator=(const AudioList&) = delete;

    // Moves the node to the end (out of whichever list held it).
    void PushBack(Node& node)
    {
        node.Unlink();
        node.m_Prev = m_Root.m_Prev;
        node.m_Next = &m_Root;
        m_Root.m_Prev->m_Next = &node;
        m_Root.m_Prev = &node;
    }
    bool Empty() const { return m_Root.m_Next == &m_Root; }
    bool Contains(const Node& node) const
    {
        for (const Node* n = m_Root.m_Next; n != &m_Root; n = n->m_Next)
            if (n == &node)
                return true;
        return false;
    }
    int Size() const
    {
        int count = 0;
        for (const Node* n = m_Root.m_Next; n != &m_Root; n = n->m_Next)
            ++count;
        return count;
    }
    // The owner of the last node, or null.
    T* Back() const { return Empty() ? nullptr : m_Root.m_Prev->m_Owner; }
    void Clear()
    {
        while (!Empty())
            m_Root.m_Next->Unlink();
    }
    // Calls f(owner) for each node in order, reading the next link before the call, so that f may unlink
    // (or move) the node it is given.
    template <class F> void ForEach(F&& f)
    {
        for (Node* n = m_Root.m_Next; n != &m_Root;)
        {
            Node* next = n->m_Next;
            f(*n->m_Owner);
            n = next;
        }
    }

private:
    Node m_Root;
};
