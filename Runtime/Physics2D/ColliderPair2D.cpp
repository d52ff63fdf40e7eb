/*
 * Keeps a hash set of unordered collider pairs. Each lookup, insertion and removal first puts the
 * pair in instance ID order, so (a, b) and (b, a) reach the same entry. The hash reads those IDs
 * through the stored pointers, also when the table grows, so a collider's pairs must be erased
 * before it is destroyed.
 */
#include "Runtime/Physics2D/ColliderPair2D.h"

#include <cstdint>
#include <functional>
#include <sparsehash/dense_hash_set>

#include "Runtime/Foundation/BaseClasses/InstanceIDMap.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Physics2D/Collider2D.h"

ColliderPair2D MakeColliderPair2D(Collider2D& a, Collider2D& b)
{
    if (b.GetInstanceID() < a.GetInstanceID())
        return ColliderPair2D{&b, &a};
    return ColliderPair2D{&a, &b};
}

ColliderPair2D EmptyColliderPair2D()
{
    return ColliderPair2D{nullptr, nullptr};
}

ColliderPair2D DeletedColliderPair2D()
{
    Collider2D* allOnes = reinterpret_cast<Collider2D*>(~uintptr_t(0));
    return ColliderPair2D{allOnes, allOnes};
}

size_t ColliderPair2DHash::operator()(const ColliderPair2D& pair) const
{
    // The reserved keys hold no real colliders, so they must be caught before the IDs are read.
    if (pair == EmptyColliderPair2D() || pair == DeletedColliderPair2D())
        return 0;
    const InstanceIDHash mix;
    const uint32_t first = uint32_t(mix(pair.first->GetInstanceID()));
    const uint32_t second = uint32_t(mix(pair.second->GetInstanceID()));
    // This mix depends on the order of first and second, which is why keys come from
    // MakeColliderPair2D.
    return size_t(first ^ (second + 0x9e3779b9u + (first << 6) + (first >> 2)));
}

struct ColliderPairSet2D::Table
    : google::dense_hash_set<ColliderPair2D, ColliderPair2DHash, std::equal_to<ColliderPair2D>,
                             InstanceIDMapAllocator<ColliderPair2D>>
{
    Table()
    {
        // dense_hash_set needs the empty key before any insertion and the deleted key before any
        // erase.
        set_empty_key(EmptyColliderPair2D());
        set_deleted_key(DeletedColliderPair2D());
    }
};

ColliderPairSet2D::ColliderPairSet2D() : m_Table(KAVRA_NEW(Table, kMemPhysics)()) {}

ColliderPairSet2D::~ColliderPairSet2D()
{
    KAVRA_DELETE(m_Table, kMemPhysics);
}

bool ColliderPairSet2D::Contains(Collider2D& a, Collider2D& b) const
{
    if (&a == &b || m_Table->empty())
        return false;
    return m_Table->find(MakeColliderPair2D(a, b)) != m_Table->end();
}

void ColliderPairSet2D::Insert(Collider2D& a, Collider2D& b)
{
    if (&a != &b)
        m_Table->insert(MakeColliderPair2D(a, b));
}

void ColliderPairSet2D::Erase(Collider2D& a, Collider2D& b)
{
    if (&a != &b)
        m_Table->erase(MakeColliderPair2D(a, b));
}

// Scans the whole table and compares addresses only; the collider may be on either side of a pair.
void ColliderPairSet2D::EraseAll(const Collider2D& collider)
{
    // Erasing leaves the table's iterators valid.
    for (auto it = m_Table->begin(); it != m_Table->end(); ++it)
        if (it->first == &collider || it->second == &collider)
            m_Table->erase(it);
}

size_t ColliderPairSet2D::Size() const
{
    return m_Table->size();
}
