#pragma once

// CollisionListener2D: turns Box2D's begin / solve / end callbacks into one enter, stay or exit message
// per collider pair and fixed step. During the step it keeps one record per touching collider pair
// (counting the fixture pairs that touch, with the latest contact geometry); after the step
// ReportCollisions copies the records that are due and sends the engine messages from the copies, so
// that scripts that disable, re-shape or remove colliders inside a callback cannot disturb the walk.
// Main thread only; the Box2D callbacks run inside b2World::Step.

#include <box2d/box2d.h>

#include <cstdint>
#include <sparsehash/dense_hash_map>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Math/Vector2f.h"

class Collider2D;
class Rigidbody2D;

// One touching collider pair; also the parameter of the collision messages (parameter kind 100007).
struct ContactRecord2D
{
    enum State : int
    {
        kNone = 0, // dropped silently at the next report
        kEnter = 1,
        kExit = 2,
        kStay = 3,
        kRecreating = 4, // a collider's fixtures are being rebuilt with its contacts kept
    };

    Rigidbody2D* rigidbodyA = nullptr;
    Rigidbody2D* rigidbodyB = nullptr;
    // In Box2D's fixture order: A is the collider of the contact's fixture A.
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    // Of the latest manifold: 0 to 2 points, 0 for triggers.
    int pointCount = 0;
    // Fixture pairs of these two colliders that touch now.
    int touchingFixtures = 0;
    // World normal pointing from A to B.
    Vector2f normal = Vector2f(0.0f, 0.0f);
    Vector2f points[2] = {Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f)};
    float separations[2] = {0.0f, 0.0f};
    // Velocity of B relative to A at the first contact point [m/s].
    Vector2f relativeVelocity = Vector2f(0.0f, 0.0f);
    int state = kNone;
    // True while the record is sent to A's objects, false while sent to B's.
    bool fromASide = false;
    bool isTrigger = false;
    bool enterReported = false;
};

// The script-side collision a receiver of a collision message gets, as plain native values: the
// scripting bridge wraps the objects and builds the managed Collision2D from it.
struct ScriptContactPoint2D
{
    Vector2f point;
    Vector2f normal;
    // The other side's collider, and the receiver's own.
    Collider2D* collider;
    Collider2D* otherCollider;
};

struct ScriptCollision2D
{
    Rigidbody2D* rigidbody = nullptr; // the other side's, or null
    Collider2D* collider = nullptr;   // the other side's
    int contactCount = 0;
    ScriptContactPoint2D contacts[2] = {};
    Vector2f relativeVelocity = Vector2f(0.0f, 0.0f);
};

// The receiving side's view of a record: A's side gets B's objects with normal and velocity negated,
// B's side gets A's objects with the stored values.
ScriptCollision2D CreateScriptCollision2D(const ContactRecord2D& record);

// The contact test of the world's filter over the two fixtures' colliders: false when neither body is
// dynamic and neither fixture is a sensor, when either collider is disabled, or when either layer's row
// of the collision matrix excludes the other layer (both rows must allow the pair, so the answer does
// not depend on the fixture order). Fixtures without a collider pass the collider tests.
bool ContactFixturesMayCollide2D(b2Fixture& fixtureA, b2Fixture& fixtureB);

class CollisionListener2D : public b2ContactListener
{
public:
    CollisionListener2D();
    ~CollisionListener2D() override;

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}

    // After each step: walks the records (ordered by the pair's instance IDs, so runs repeat) and sends
    // the due messages.
    void ReportCollisions();

    // state 0 or 4 for every record of the collider whose state is not 0; state 0 for its pending
    // reports.
    void SetColliderContactsState(const Collider2D& collider, int state);
    // Erase the records of the collider (or of the rigid body) and neutralise their pending reports.
    void RemoveColliderContacts(const Collider2D& collider);
    void RemoveRigidbodyContacts(const Rigidbody2D& body);
    // Drops every record and pending report (the world goes).
    void Clear();

    size_t GetRecordCount() const { return m_Contacts.size(); }
    // The record of the pair, or null.
    const ContactRecord2D* FindRecord(const Collider2D& a, const Collider2D& b) const;

private:
    // The two colliders ordered by address. The key never reads the colliders: Box2D ends contacts of
    // fixtures whose collider may already be gone. Walks that must repeat sort by instance ID instead.
    struct PairKey
    {
        const Collider2D* first;
        const Collider2D* second;
        bool operator==(const PairKey& other) const { return first == other.first && second == other.second; }
    };
    struct PairHash
    {
        size_t operator()(const PairKey& key) const;
    };
    typedef google::dense_hash_map<PairKey, ContactRecord2D, PairHash> ContactMap;

    static PairKey MakeKey(const Collider2D* a, const Collider2D* b);
    ContactMap::iterator Find(b2Contact& contact);
    void SendReport(size_t index, bool changeStopsCallbacks);
    // Whether the record names the collider or rigid body (compared by address only: it may be dying).
    static bool Involves(const ContactRecord2D& record, const void* object);
    void EraseRecords(const void* object);
    void NeutraliseReports(const void* object);

    ContactMap m_Contacts;
    DynamicArray<ContactRecord2D> m_Reports;
};

// The module's listener (null outside the module's life).
CollisionListener2D* GetCollisionListener2D();
