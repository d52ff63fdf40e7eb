#pragma once

// ColliderPair2D: an unordered pair of 2D colliders used as a hash key, the collider with the lower
// instance ID first. The hash tables keyed by it take the pair of null pointers as their empty key and
// the pair of all-ones pointers as their deleted key. ColliderPairSet2D is such a set (the pairs kept
// from colliding). Main thread only.

#include <cstddef>

class Collider2D;

struct ColliderPair2D
{
    Collider2D* first;
    Collider2D* second;

    bool operator==(const ColliderPair2D& other) const
    {
        return first == other.first && second == other.second;
    }
};

// The pair of a and b, ordered by instance ID (lower first).
ColliderPair2D MakeColliderPair2D(Collider2D& a, Collider2D& b);
ColliderPair2D EmptyColliderPair2D();
ColliderPair2D DeletedColliderPair2D();

// Mixes the two instance IDs; the empty and deleted keys are never dereferenced.
struct ColliderPair2DHash
{
    size_t operator()(const ColliderPair2D& pair) const;
};

class ColliderPairSet2D
{
public:
    ColliderPairSet2D();
    ~ColliderPairSet2D();
    ColliderPairSet2D(const ColliderPairSet2D&) = delete;
    ColliderPairSet2D& operator=(const ColliderPairSet2D&) = delete;

    // False when the two are the same collider.
    bool Contains(Collider2D& a, Collider2D& b) const;
    // A collider is never paired with itself: nothing happens then.
    void Insert(Collider2D& a, Collider2D& b);
    void Erase(Collider2D& a, Collider2D& b);
    // Every pair that holds the collider.
    void EraseAll(const Collider2D& collider);
    size_t Size() const;

private:
    struct Table;
    Table* m_Table;
};
