// The world's answers to ray casts, ray intersections and point tests, and the ignored collider pairs.

#include <box2d/box2d.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

namespace
{
// The length cast in place of an infinite (or overflowing) distance [world units].
constexpr float kInfiniteCastLength = 100000.0f;
// Box2D refuses shorter segments (2^-46, squared length).
constexpr float kMinCastLengthSquared = 1.4210855e-14f;
// A ray whose z changes less than this over its length counts as parallel to the 2D planes.
constexpr float kParallelLimit = 1e-6f;

bool IsFinite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void ReportNonFiniteQuery(const char* query)
{
    ErrorFormat("%s: the position and direction must be finite numbers; nothing is hit.\n", query);
}

// Unit length; a zero (or unmeasurable) vector stays zero.
Vector2f Normalized(const Vector2f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? Vector2f(v.x / length, v.y / length) : Vector2f(0.0f, 0.0f);
}

Vector3f Normalized(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? Vector3f(v.x / length, v.y / length, v.z / length) : Vector3f(0.0f, 0.0f, 0.0f);
}

void NormaliseDepthRange(float& minDepth, float& maxDepth)
{
    if (minDepth == -INFINITY)
        minDepth = -FLT_MAX;
    if (maxDepth == INFINITY)
        maxDepth = FLT_MAX;
    if (!(minDepth < maxDepth))
        std::swap(minDepth, maxDepth);
}

// The end of a 2D cast: distance along the normalised direction, 100000 for an infinite distance or an
// end that overflows.
Vector2f CastEnd(const Vector2f& origin, const Vector2f& direction, float distance)
{
    const Vector2f unit = Normalized(direction);
    const float length = distance == INFINITY ? kInfiniteCastLength : distance;
    Vector2f end = origin + unit * length;
    if (!std::isfinite(Magnitude(end - origin)))
        end = origin + unit * kInfiniteCastLength;
    return end;
}

// The transform a query reads the collider's depth from: the one kept with its fixtures (any collider a
// Box2D query reports has them), else its game object's.
const Transform& DepthTransform(const Collider2D& collider, const GameObject& gameObject)
{
    const Transform* transform = collider.GetFixturesTransform();
    return transform != nullptr ? *transform : gameObject.GetTransform();
}

// World z; a root transform's is its local one (most colliders stand at the root of flat scenes), read
// without the walk up the hierarchy.
float WorldDepth(const Transform& transform)
{
    return transform.GetParent() == nullptr ? transform.GetLocalPosition().z : transform.GetPosition().z;
}

float ColliderDepth(const Collider2D& collider)
{
    return WorldDepth(DepthTransform(collider, collider.GetGameObject()));
}

// The fixture's collider, null for a trigger while queries do not hit triggers.
Collider2D* QueryCollider(b2Fixture& fixture, bool hitTriggers)
{
    if (fixture.IsSensor() && !hitTriggers)
        return nullptr;
    return Box2DAdapter::GetUserData<Collider2D>(fixture);
}

// Whether the collider's game object is on a layer of the mask and stands within the depth range
// (depth set once the layer passes).
bool InLayersAndDepths(const Collider2D& collider, int layerMask, float minDepth, float maxDepth,
                       float& depth)
{
    GameObject* gameObject = collider.GetGameObjectPtr();
    if (gameObject == nullptr || (uint32_t(layerMask) & gameObject->GetLayerMask()) == 0)
        return false;
    depth = WorldDepth(DepthTransform(collider, *gameObject));
    return !(depth < minDepth || depth > maxDepth);
}

// The query's view of a fixture: its collider when the query may report it (a trigger only while queries
// hit triggers; a game object on a layer of the mask; standing within the depth range, depth set), else
// null.
Collider2D* AcceptedCollider(b2Fixture& fixture, bool hitTriggers, int layerMask, float minDepth,
                             float maxDepth, float& depth)
{
    Collider2D* collider = QueryCollider(fixture, hitTriggers);
    if (collider == nullptr || !InLayersAndDepths(*collider, layerMask, minDepth, maxDepth, depth))
        return nullptr;
    return collider;
}

bool QueriesHitTriggers()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    return settings == nullptr || settings->GetRaycastsHitTriggers();
}

bool QueriesStartInColliders()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    return settings == nullptr || settings->GetRaycastsStartInColliders();
}

// Only a collider of several fixtures can be reported twice by one Box2D query (each of its fixtures has
// one proxy): others need no search of the results.
bool HasSeveralFixtures(const Collider2D& collider)
{
    return collider.GetFixtures().size() > 1;
}

class Raycast2DQuery : public b2RayCastCallback
{
public:
    Raycast2DQuery(int layerMask, float minDepth, float maxDepth, const Vector2f& origin, const Vector2f& end,
                   DynamicArray<RaycastHit2D>& results)
        : m_LayerMask(layerMask), m_MinDepth(minDepth), m_MaxDepth(maxDepth), m_Origin(origin), m_End(end),
          m_Results(&results), m_StartCount(0), m_HitTriggers(QueriesHitTriggers())
    {
    }

    // startColliders: those containing the origin, by depth (used when casts start in colliders).
    int Run(b2World& world, const DynamicArray<Collider2D*>& startColliders)
    {
        const Vector2f delta = m_End - m_Origin;
        const float lengthSquared = Dot(delta, delta);
        const bool castable = lengthSquared > kMinCastLengthSquared;
        const Vector2f startNormal = castable ? Normalized(m_Origin - m_End) : Vector2f(0.0f, 0.0f);
        for (Collider2D* collider : startColliders)
            m_Results->push_back(RaycastHit2D{m_Origin, m_Origin, startNormal, 0.0f, 0.0f, collider});
        m_StartCount = m_Results->size();

        if (castable)
        {
            world.RayCast(this, b2Vec2(m_Origin.x, m_Origin.y), b2Vec2(m_End.x, m_End.y));
            // The start-in hits (fraction 0) keep their depth order ahead of the others; Box2D reports in
            // tree order, so equal fractions are ordered by instance ID.
            std::sort(m_Results->begin() + m_StartCount, m_Results->end(),
                      [](const RaycastHit2D& a, const RaycastHit2D& b)
                      {
                          if (a.fraction != b.fraction)
                              return a.fraction < b.fraction;
                          return a.collider->GetInstanceID() < b.collider->GetInstanceID();
                      });
        }
        return int(m_Results->size());
    }

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override
    {
        float depth;
        Collider2D* collider =
            AcceptedCollider(*fixture, m_HitTriggers, m_LayerMask, m_MinDepth, m_MaxDepth, depth);
        if (collider == nullptr)
            return -1.0f;
        const Vector2f hitPoint(point.x, point.y);
        const float distance = fraction > 0.0f ? Magnitude(hitPoint - m_Origin) : 0.0f;
        const RaycastHit2D hit{hitPoint, hitPoint, Vector2f(normal.x, normal.y),
                               distance, fraction, collider};

        const size_t searched = HasSeveralFixtures(*collider) ? m_Results->size() : m_StartCount;
        for (size_t i = 0; i < searched; ++i)
        {
            RaycastHit2D& kept = (*m_Results)[i];
            if (kept.collider != collider)
                continue;
            if (fraction < kept.fraction)
                kept = hit;
            return 1.0f;
        }
        m_Results->push_back(hit);
        // The whole segment: every fixture along it is reported.
        return 1.0f;
    }

private:
    int m_LayerMask;
    float m_MinDepth;
    float m_MaxDepth;
    Vector2f m_Origin;
    Vector2f m_End;
    DynamicArray<RaycastHit2D>* m_Results;
    size_t m_StartCount;
    bool m_HitTriggers;
};

// The instance ID with its sign bit flipped, so that the unsigned order is the signed one.
uint32_t OrderedInstanceID(int instanceID)
{
    return uint32_t(instanceID) ^ 0x80000000u;
}

// The ordered instance ID above the index: one word per collider orders colliders of one depth.
uint64_t InstanceKey(const Collider2D& collider, size_t index)
{
    return (uint64_t(OrderedInstanceID(collider.GetInstanceID())) << 32) | index;
}

class OverlapPointQuery2D : public b2QueryCallback
{
public:
    // depths receives the depth of each result, instanceKeys its InstanceKey.
    OverlapPointQuery2D(const Vector2f& point, int layerMask, float minDepth, float maxDepth,
                        DynamicArray<Collider2D*>& results, DynamicArray<float>& depths,
                        DynamicArray<uint64_t>& instanceKeys)
        : m_Point(point), m_LayerMask(layerMask), m_MinDepth(minDepth), m_MaxDepth(maxDepth),
          m_Results(&results), m_Depths(&depths), m_InstanceKeys(&instanceKeys),
          m_HitTriggers(QueriesHitTriggers())
    {
    }

    // Unsorted: the caller orders the colliders by depth. Returns the count; sameDepth tells whether every
    // result stands at the same depth (NaN never does).
    int Run(b2World& world, bool& sameDepth)
    {
        m_Results->clear();
        m_Depths->clear();
        m_InstanceKeys->clear();
        b2AABB box;
        box.lowerBound = b2Vec2(m_Point.x, m_Point.y);
        box.upperBound = box.lowerBound;
        world.QueryAABB(this, box);
        // The collider's tests walk from the collider to its game object and transform, a chain of
        // dependent loads. Done here over the gathered colliders rather than inside the tree walk, the
        // chains of successive colliders can overlap. The order of the tree walk is kept.
        size_t kept = 0;
        const size_t count = m_Results->size();
        m_Depths->resize_uninitialized(count);
        m_InstanceKeys->resize_uninitialized(count);
        Collider2D** results = m_Results->data();
        float* depths = m_Depths->data();
        uint64_t* keys = m_InstanceKeys->data();
        sameDepth = true;
        for (size_t i = 0; i < count; ++i)
        {
            // The collider a few turns ahead, then its game object and transform, are asked for early so
            // that their loads overlap the current collider's tests.
            if (i + 8 < count)
                PrefetchObject(results[i + 8], sizeof(Collider2D));
            if (i + 4 < count)
                PrefetchChain(*results[i + 4]);
            Collider2D* collider = results[i];
            float depth;
            if (!InLayersAndDepths(*collider, m_LayerMask, m_MinDepth, m_MaxDepth, depth))
                continue;
            if (HasSeveralFixtures(*collider) &&
                std::find(results, results + kept, collider) != results + kept)
                continue;
            sameDepth = sameDepth && depth == (kept == 0 ? depth : depths[0]);
            results[kept] = collider;
            depths[kept] = depth;
            keys[kept] = InstanceKey(*collider, kept);
            ++kept;
        }
        m_Results->resize_uninitialized(kept);
        m_Depths->resize_uninitialized(kept);
        m_InstanceKeys->resize_uninitialized(kept);
        return int(kept);
    }

    // The shape test comes first: it reads only Box2D's data. The colliders whose shape holds the point
    // are gathered for Run's tests.
    bool ReportFixture(b2Fixture* fixture) override
    {
        if (!fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), b2Vec2(m_Point.x, m_Point.y)))
            return true;
        if (Collider2D* collider = QueryCollider(*fixture, m_HitTriggers))
            m_Results->push_back(collider);
        return true;
    }

private:
    // Every cache line of the object (the fields the tests read lie at both ends and in between).
    static void PrefetchObject(const void* object, size_t size)
    {
        const char* bytes = static_cast<const char*>(object);
        for (size_t offset = 0; offset < size; offset += 64)
            __builtin_prefetch(bytes + offset);
        __builtin_prefetch(bytes + size - 1);
    }

    // The game object (layer) and the transform's local position and parent link (one line).
    static void PrefetchChain(const Collider2D& collider)
    {
        if (const GameObject* gameObject = collider.GetGameObjectPtr())
            PrefetchObject(gameObject, sizeof(GameObject));
        if (const Transform* transform = collider.GetFixturesTransform())
            __builtin_prefetch(&transform->GetLocalPosition());
    }

    Vector2f m_Point;
    int m_LayerMask;
    float m_MinDepth;
    float m_MaxDepth;
    DynamicArray<Collider2D*>* m_Results;
    DynamicArray<float>* m_Depths;
    DynamicArray<uint64_t>* m_InstanceKeys;
    bool m_HitTriggers;
};
} // namespace

namespace
{
// Unsigned bits that order as the floats do, -0 and +0 alike (they compare equal). Not for NaN.
uint32_t OrderedBits(float value)
{
    if (value == 0.0f)
        value = 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}
} // namespace

void Physics2DManager::SortDepthKeys(Collider2D* const* colliders, const float* depths, size_t count,
                                     bool descending)
{
    m_DepthKeys.resize_uninitialized(count);
    bool ordered = true;
    for (size_t i = 0; i < count; ++i)
    {
        const float z = depths != nullptr ? depths[i] : ColliderDepth(*colliders[i]);
        const int instanceID = colliders[i]->GetInstanceID();
        const uint32_t depthOrder = descending ? ~OrderedBits(z) : OrderedBits(z);
        m_DepthKeys[i] = DepthKey{(uint64_t(depthOrder) << 32) | OrderedInstanceID(instanceID), z, instanceID,
                                  unsigned(i)};
        ordered = ordered && !std::isnan(z);
    }
    if (ordered)
    {
        // Each collider appears once, so the packed orders are distinct and the sort needs no tie rule.
        std::sort(m_DepthKeys.begin(), m_DepthKeys.end(),
                  [](const DepthKey& a, const DepthKey& b) { return a.order < b.order; });
        return;
    }
    std::sort(m_DepthKeys.begin(), m_DepthKeys.end(),
              [descending](const DepthKey& a, const DepthKey& b)
              {
                  if (a.z != b.z)
                      return descending ? a.z > b.z : a.z < b.z;
                  return a.instanceID < b.instanceID;
              });
}

void Physics2DManager::SortInstanceKeys()
{
    const size_t count = m_InstanceKeys.size();
    uint32_t low = UINT32_MAX;
    uint32_t high = 0;
    for (uint64_t key : m_InstanceKeys)
    {
        low = std::min(low, uint32_t(key >> 32));
        high = std::max(high, uint32_t(key >> 32));
    }
    // The IDs are distinct (each collider once). When they lie close together (colliders made one after
    // another), a bitmap of their distances from the lowest, read word by word, gives them in order
    // without comparisons; the slots map a distance back to its key. Else (or for a few keys) a
    // comparison sort. Either way the keys' ascending order.
    constexpr size_t kBitmapMinimum = 16;
    constexpr uint32_t kMaxBitmapSpread = 1u << 18;
    const uint32_t spread = high - low;
    if (count < kBitmapMinimum || spread >= kMaxBitmapSpread || spread / 64 > count)
    {
        std::sort(m_InstanceKeys.begin(), m_InstanceKeys.end());
        return;
    }
    const size_t wordCount = spread / 64 + 1;
    m_InstanceBits.resize_uninitialized(wordCount);
    std::fill(m_InstanceBits.begin(), m_InstanceBits.end(), uint64_t(0));
    m_InstanceSlots.resize_uninitialized(size_t(spread) + 1);
    uint64_t* bits = m_InstanceBits.data();
    uint32_t* slots = m_InstanceSlots.data();
    const uint64_t* keys = m_InstanceKeys.data();
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t distance = uint32_t(keys[i] >> 32) - low;
        bits[distance / 64] |= uint64_t(1) << (distance % 64);
        slots[distance] = uint32_t(i);
    }
    m_InstanceKeysScratch.resize_uninitialized(count);
    uint64_t* sorted = m_InstanceKeysScratch.data();
    size_t written = 0;
    for (size_t w = 0; w < wordCount; ++w)
        for (uint64_t word = bits[w]; word != 0; word &= word - 1)
            sorted[written++] = keys[slots[w * 64 + size_t(__builtin_ctzll(word))]];
    m_InstanceKeys.swap(m_InstanceKeysScratch);
}

int Physics2DManager::OverlapPointAll(const Vector2f& point, int layerMask,
                                      DynamicArray<Collider2D*>& colliders, float minDepth, float maxDepth)
{
    colliders.clear();
    if (!IsFinite(point))
    {
        ReportNonFiniteQuery("Physics2D.OverlapPoint");
        return 0;
    }
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return 0;
    NormaliseDepthRange(minDepth, maxDepth);
    OverlapPointQuery2D query(point, layerMask, minDepth, maxDepth, m_QueryColliders, m_QueryDepths,
                              m_InstanceKeys);
    bool sameDepth;
    const size_t count = size_t(query.Run(*world, sameDepth));
    colliders.resize_uninitialized(count);
    if (sameDepth)
    {
        SortInstanceKeys();
        for (size_t i = 0; i < count; ++i)
            colliders[i] = m_QueryColliders[uint32_t(m_InstanceKeys[i])];
        return int(count);
    }
    SortDepthKeys(m_QueryColliders.data(), m_QueryDepths.data(), count, false);
    for (size_t i = 0; i < count; ++i)
        colliders[i] = m_QueryColliders[m_DepthKeys[i].index];
    return int(count);
}

Collider2D* Physics2DManager::OverlapPoint(const Vector2f& point, int layerMask, float minDepth,
                                           float maxDepth)
{
    DynamicArray<Collider2D*>& found = m_StartColliders;
    return OverlapPointAll(point, layerMask, found, minDepth, maxDepth) > 0 ? found[0] : nullptr;
}

int Physics2DManager::CastRay2D(const Vector2f& origin, const Vector2f& end, int layerMask,
                                DynamicArray<RaycastHit2D>& hits, float minDepth, float maxDepth)
{
    hits.clear();
    b2World* world = GetPhysics2DWorld();
    // The callers keep the segment finite; Box2D's tree asserts on a segment it cannot measure.
    if (world == nullptr || !IsFinite(origin) || !IsFinite(end))
        return 0;
    NormaliseDepthRange(minDepth, maxDepth);
    m_StartColliders.clear();
    if (QueriesStartInColliders())
        OverlapPointAll(origin, layerMask, m_StartColliders, minDepth, maxDepth);
    Raycast2DQuery query(layerMask, minDepth, maxDepth, origin, end, hits);
    return query.Run(*world, m_StartColliders);
}

int Physics2DManager::RaycastAll(const Vector2f& origin, const Vector2f& direction, int layerMask,
                                 DynamicArray<RaycastHit2D>& hits, float distance, float minDepth,
                                 float maxDepth)
{
    hits.clear();
    if (!IsFinite(origin) || !IsFinite(direction))
    {
        ReportNonFiniteQuery("Physics2D.Raycast");
        return 0;
    }
    const int count =
        CastRay2D(origin, CastEnd(origin, direction, distance), layerMask, hits, minDepth, maxDepth);
    if (distance == INFINITY)
        for (RaycastHit2D& hit : hits)
            hit.fraction *= kInfiniteCastLength;
    return count;
}

int Physics2DManager::Raycast(const Vector2f& origin, const Vector2f& direction, int layerMask,
                              RaycastHit2D* hits, int capacity, float distance, float minDepth,
                              float maxDepth)
{
    if (capacity <= 0 || hits == nullptr)
        return 0;
    const int count = RaycastAll(origin, direction, layerMask, m_QueryHits, distance, minDepth, maxDepth);
    const int written = std::min(capacity, count);
    std::copy(m_QueryHits.begin(), m_QueryHits.begin() + written, hits);
    return written;
}

int Physics2DManager::GetRayIntersection(const Vector3f& origin, const Vector3f& direction, int layerMask,
                                         DynamicArray<RaycastHit2D>& hits, float distance)
{
    hits.clear();
    if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(distance))
    {
        ReportNonFiniteQuery("Physics2D.GetRayIntersection");
        return 0;
    }
    const Vector3f n = Normalized(direction);
    const bool infinite = distance == INFINITY;
    float length = infinite ? kInfiniteCastLength : distance;
    const float scale = infinite ? 1.0f : 1.0f / distance;
    // As for the 2D casts, an end that overflows is replaced by one 100000 units away.
    if (!IsFinite(Vector3f(origin.x + n.x * length, origin.y + n.y * length, origin.z + n.z * length)))
        length = kInfiniteCastLength;
    const float endZ = origin.z + n.z * length;
    if (std::fabs(origin.z - endZ) < kParallelLimit)
        return 0;

    const Vector2f origin2D(origin.x, origin.y);
    const Vector2f end2D(origin.x + n.x * length, origin.y + n.y * length);
    const int count = CastRay2D(origin2D, end2D, layerMask, m_QueryHits, origin.z, endZ);
    if (count == 0 || std::fabs(n.z) < kParallelLimit)
        return 0;

    // In the order the ray meets the depths.
    m_QueryColliders.resize_uninitialized(size_t(count));
    for (int i = 0; i < count; ++i)
        m_QueryColliders[size_t(i)] = m_QueryHits[size_t(i)].collider;
    SortDepthKeys(m_QueryColliders.data(), nullptr, size_t(count), endZ < origin.z);

    for (const DepthKey& key : m_DepthKeys)
    {
        const RaycastHit2D& hit2D = m_QueryHits[key.index];
        const float t = (key.z - origin.z) / n.z;
        if (!(t > 0.0f))
            continue;
        const Vector2f point(origin.x + n.x * t, origin.y + n.y * t);
        if (!hit2D.collider->OverlapPoint(point))
            continue;
        const float fraction = scale * t;
        hits.push_back(RaycastHit2D{hit2D.centroid, point, hit2D.normal, fraction, fraction, hit2D.collider});
    }
    return int(hits.size());
}

int Physics2DManager::GetRayIntersectionNonAlloc(const Vector3f& origin, const Vector3f& direction,
                                                 int layerMask, RaycastHit2D* hits, int capacity,
                                                 float distance)
{
    if (capacity <= 0 || hits == nullptr)
        return 0;
    const int count = GetRayIntersection(origin, direction, layerMask, m_IntersectionHits, distance);
    const int written = std::min(capacity, count);
    std::copy(m_IntersectionHits.begin(), m_IntersectionHits.begin() + written, hits);
    return written;
}

bool Physics2DManager::GetIgnoreCollision(const Collider2D* a, const Collider2D* b) const
{
    if (a == nullptr || b == nullptr || a == b)
        return false;
    return m_IgnoredPairs.Contains(const_cast<Collider2D&>(*a), const_cast<Collider2D&>(*b));
}

void Physics2DManager::IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore)
{
    if (&a == &b)
        return;
    if (ignore)
        m_IgnoredPairs.Insert(a, b);
    else
        m_IgnoredPairs.Erase(a, b);
    // Box2D asks the filter again for the fixtures' existing contacts at the next step, but only for
    // awake bodies: a pair resting asleep would otherwise stay in touch.
    for (Collider2D* collider : {&a, &b})
        for (b2Fixture* fixture : collider->GetFixtures())
        {
            fixture->Refilter();
            Box2DAdapter::WakeUp(*fixture->GetBody());
        }
}

void Physics2DManager::RemoveIgnoredPairs(Collider2D& collider)
{
    m_IgnoredPairs.EraseAll(collider);
}
