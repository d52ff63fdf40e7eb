/*
 * Turns Box2D's contact callbacks into enter, stay and exit messages per collider pair.
 * BeginContact, EndContact and PreSolve keep one record per pair in a map, counting the fixtures
 * that touch. ReportCollisions then copies the due records into a list, advances or erases the map
 * entries, sorts the list and sends each report to the bodies and colliders of both sides.
 * Collider and body changes made by receivers reach the map and the running list alike: a listed
 * report is set to kNone, not removed, so indices stay good.
 */
#include "Runtime/Physics2D/CollisionListener2D.h"

#include <algorithm>
#include <functional>

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/PlayerLoop/PlayerRunStatistics.h"

namespace
{
Collider2D* ColliderOf(b2Fixture& fixture)
{
    return Box2DAdapter::GetUserData<Collider2D>(fixture);
}

int InstanceIDOf(const Collider2D* collider)
{
    return collider != nullptr ? collider->GetInstanceID() : 0;
}

// A null collider counts as live; any other must be enabled on an active game object. EndContact
// uses this to drop a pair without an exit message when a side has been switched off.
bool IsLive(const Collider2D* collider)
{
    if (collider == nullptr)
        return true;
    GameObject* gameObject = collider->GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() && collider->GetEnabled();
}

// The velocity of body's material point at world point p: v + w x (p - c), with w x r = (-w r.y, w r.x).
b2Vec2 PointVelocity(const b2Body& body, const b2Vec2& p)
{
    // For example, w = 2 and r = (3, 0) add (0, 6) to the linear velocity.
    b2Vec2 r = p - body.GetWorldCenter();
    float w = body.GetAngularVelocity();
    b2Vec2 v = body.GetLinearVelocity();
    return b2Vec2(v.x - w * r.y, v.y + w * r.x);
}

// Report order: the pair's instance IDs, lower first, so that a run repeats whatever the map's layout.
bool ReportBefore(const ContactRecord2D& a, const ContactRecord2D& b)
{
    // Pairs with IDs (9, 4) and (4, 7) compare as (4, 9) and (4, 7), so the second is reported
    // first.
    int a0 = InstanceIDOf(a.colliderA), a1 = InstanceIDOf(a.colliderB);
    int b0 = InstanceIDOf(b.colliderA), b1 = InstanceIDOf(b.colliderB);
    if (a0 > a1)
        std::swap(a0, a1);
    if (b0 > b1)
        std::swap(b0, b1);
    return a0 != b0 ? a0 < b0 : a1 < b1;
}

CollisionListener2D* s_Listener = nullptr;
} // namespace

// Builds the collision as the receiving side sees it: the other side's body and collider, a normal
// pointing towards the receiver, and the receiver's velocity minus the other's. The record holds
// the normal from A to B and B's velocity minus A's, so only side A needs both negated. If B falls
// at (0, -5) onto a resting A, B reads (0, -5) and A reads (0, 5).
ScriptCollision2D CreateScriptCollision2D(const ContactRecord2D& record)
{
    ScriptCollision2D collision;
    Collider2D* own;
    Vector2f normal = record.normal;
    if (record.fromASide)
    {
        collision.rigidbody = record.rigidbodyB;
        collision.collider = record.colliderB;
        own = record.colliderA;
        normal = Vector2f(-normal.x, -normal.y);
        collision.relativeVelocity = Vector2f(-record.relativeVelocity.x, -record.relativeVelocity.y);
    }
    else
    {
        collision.rigidbody = record.rigidbodyA;
        collision.collider = record.colliderA;
        own = record.colliderB;
        collision.relativeVelocity = record.relativeVelocity;
    }
    collision.contactCount = std::clamp(record.pointCount, 0, 2);
    for (int i = 0; i < collision.contactCount; ++i)
        collision.contacts[i] = ScriptContactPoint2D{record.points[i], normal, collision.collider, own};
    return collision;
}

bool ContactFixturesMayCollide2D(b2Fixture& fixtureA, b2Fixture& fixtureB)
{
    // Two bodies that are both static or kinematic can't push each other, so their fixtures pair
    // only when a sensor is involved.
    if (fixtureA.GetBody()->GetType() != b2_dynamicBody && fixtureB.GetBody()->GetType() != b2_dynamicBody &&
        !fixtureA.IsSensor() && !fixtureB.IsSensor())
        return false;
    const Collider2D* a = ColliderOf(fixtureA);
    const Collider2D* b = ColliderOf(fixtureB);
    if ((a != nullptr && !a->GetEnabled()) || (b != nullptr && !b->GetEnabled()))
        return false;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // Layers can't be compared without settings, colliders and game objects, so the pair is
    // allowed.
    if (settings == nullptr || a == nullptr || b == nullptr || a->GetGameObjectPtr() == nullptr ||
        b->GetGameObjectPtr() == nullptr)
        return true;
    int layerA = int(a->GetGameObject().GetLayer());
    int layerB = int(b->GetGameObject().GetLayer());
    // Both orders are asked, so an ignore flag set in either one blocks the pair.
    return !settings->GetIgnoreLayerCollision(layerA, layerB) &&
           !settings->GetIgnoreLayerCollision(layerB, layerA);
}

size_t CollisionListener2D::PairHash::operator()(const PairKey& key) const
{
    // Aligned pointers share zero low bits, and a multiplication alone keeps them zero. The final
    // shift folds high bits back down so that the low bits vary too. The result depends on
    // addresses, hence the sort before reporting.
    uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(key.first)) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(reinterpret_cast<uintptr_t>(key.second)) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    return size_t(h ^ (h >> 29));
}

CollisionListener2D::CollisionListener2D() : m_Reports(kMemDynamicArray)
{
    // Both reserved keys must be set before the map is used. No real pair equals them, since
    // contacts with a null collider are turned away before a key is made.
    m_Contacts.set_empty_key(PairKey{nullptr, nullptr});
    const Collider2D* allOnes = reinterpret_cast<const Collider2D*>(~uintptr_t(0));
    m_Contacts.set_deleted_key(PairKey{allOnes, allOnes});
    s_Listener = this;
}

CollisionListener2D::~CollisionListener2D()
{
    // A newer listener may have taken the pointer over; it must not be cleared then.
    if (s_Listener == this)
        s_Listener = nullptr;
}

CollisionListener2D* GetCollisionListener2D()
{
    return s_Listener;
}

CollisionListener2D::PairKey CollisionListener2D::MakeKey(const Collider2D* a, const Collider2D* b)
{
    // std::less gives a total order even for unrelated pointers, which the plain operator doesn't
    // promise. Only the key is ordered by address: the record's A and B follow the contact's
    // fixtures.
    return std::less<const Collider2D*>()(a, b) ? PairKey{a, b} : PairKey{b, a};
}

CollisionListener2D::ContactMap::iterator CollisionListener2D::Find(b2Contact& contact)
{
    const Collider2D* a = ColliderOf(*contact.GetFixtureA());
    const Collider2D* b = ColliderOf(*contact.GetFixtureB());
    // A key with nulls could equal the map's empty key, which must not be looked up.
    if (a == nullptr || b == nullptr)
        return m_Contacts.end();
    return m_Contacts.find(MakeKey(a, b));
}

const ContactRecord2D* CollisionListener2D::FindRecord(const Collider2D& a, const Collider2D& b) const
{
    ContactMap::const_iterator it = m_Contacts.find(MakeKey(&a, &b));
    return it != m_Contacts.end() ? &it->second : nullptr;
}

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    b2Fixture& fixtureA = *contact->GetFixtureA();
    b2Fixture& fixtureB = *contact->GetFixtureB();
    Collider2D* colliderA = ColliderOf(fixtureA);
    Collider2D* colliderB = ColliderOf(fixtureB);
    // Fixtures that belong to no collider (the ground's own, a test's raw fixtures) report nothing.
    if (colliderA == nullptr || colliderB == nullptr)
        return;

    ContactRecord2D& record = m_Contacts[MakeKey(colliderA, colliderB)];
    // The pair already touches through other fixtures, so only the count rises and no second enter
    // follows.
    if (record.state == ContactRecord2D::kEnter || record.state == ContactRecord2D::kStay)
    {
        ++record.touchingFixtures;
        return;
    }
    bool resume = record.state == ContactRecord2D::kRecreating;
    record.rigidbodyA = colliderA->GetAttachedRigidbody();
    record.rigidbodyB = colliderB->GetAttachedRigidbody();
    record.colliderA = colliderA;
    record.colliderB = colliderB;
    record.touchingFixtures = 1;
    record.fromASide = false;
    // A pair whose fixtures were rebuilt goes on as a stay and keeps enterReported, so scripts
    // don't hear another enter. Any other record starts over as an enter.
    record.state = resume ? ContactRecord2D::kStay : ContactRecord2D::kEnter;
    record.isTrigger = fixtureA.IsSensor() || fixtureB.IsSensor();
    // PreSolve fills the contact data later. Box2D doesn't call it for sensors, so trigger records
    // keep zero points and zero velocity.
    record.pointCount = 0;
    record.relativeVelocity = Vector2f(0.0f, 0.0f);
    if (!resume)
        record.enterReported = false;
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    ContactMap::iterator it = Find(*contact);
    if (it == m_Contacts.end())
        return;
    ContactRecord2D& record = it->second;
    // Only the last touching fixture pair goes on: with two, the first call lowers the count from
    // 2 to 1 and returns, the second finds 1 and continues.
    if (record.touchingFixtures-- != 1)
        return;
    if (!IsLive(record.colliderA) || !IsLive(record.colliderB))
    {
        // ReportCollisions erases kNone records without sending anything.
        record.state = ContactRecord2D::kNone;
        return;
    }
    // kRecreating has to survive the end of the old fixtures' contacts, or BeginContact couldn't
    // resume the pair.
    if (record.state == ContactRecord2D::kNone || record.state == ContactRecord2D::kRecreating)
        return;
    // An exit is due only if scripts were told of the enter. A touch that began and ended between
    // two reports vanishes unheard.
    if (record.enterReported)
        record.state = ContactRecord2D::kExit;
    else
        m_Contacts.erase(it);
}

// Refreshes the pair's contact data before the solver changes the velocities, so scripts get the
// approach speed rather than the result of the impact. When several fixture pairs of the same
// colliders touch, the last call's data stays.
void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    ContactMap::iterator it = Find(*contact);
    ContactRecord2D* record = it != m_Contacts.end() ? &it->second : nullptr;
    if (record == nullptr ||
        (record->state != ContactRecord2D::kEnter && record->state != ContactRecord2D::kStay &&
         record->state != ContactRecord2D::kRecreating))
        return;

    b2Fixture& fixtureA = *contact->GetFixtureA();
    b2Fixture& fixtureB = *contact->GetFixtureB();
    const b2Body& bodyA = *fixtureA.GetBody();
    const b2Body& bodyB = *fixtureB.GetBody();
    const b2Manifold& manifold = *contact->GetManifold();
    b2WorldManifold world;
    // The manifold is stored in local coordinates; the body transforms and the shapes' radii turn
    // it into world points, normal and separations.
    world.Initialize(&manifold, bodyA.GetTransform(), fixtureA.GetShape()->m_radius, bodyB.GetTransform(),
                     fixtureB.GetShape()->m_radius);

    record->pointCount = std::clamp(manifold.pointCount, 0, 2);
    record->normal = Vector2f(world.normal.x, world.normal.y);
    // Both slots are copied whatever the count; readers must go by pointCount.
    for (int i = 0; i < 2; ++i)
    {
        record->points[i] = Vector2f(world.points[i].x, world.points[i].y);
        record->separations[i] = world.separations[i];
    }
    // A collider's fixtures hang on its rigid body's Box2D body, or on the ground body without one.
    b2Vec2 relative = PointVelocity(bodyB, world.points[0]) - PointVelocity(bodyA, world.points[0]);
    // Taken at the first contact point only, as B's velocity minus A's; CreateScriptCollision2D
    // relies on that sign.
    record->relativeVelocity = Vector2f(relative.x, relative.y);
}

void CollisionListener2D::ReportCollisions()
{
    // Erasing inside the loop is fine because the table only marks the entry as deleted and its
    // iterators stay valid. No message is sent until this loop has ended, so receivers can change
    // the map freely.
    for (ContactMap::iterator it = m_Contacts.begin(); it != m_Contacts.end(); ++it)
    {
        ContactRecord2D& record = it->second;
        switch (record.state)
        {
        case ContactRecord2D::kNone:
            m_Contacts.erase(it);
            break;
        case ContactRecord2D::kRecreating:
            // The rebuilt fixtures haven't touched again by now, so the pair has really parted.
            record.state = ContactRecord2D::kExit;
            [[fallthrough]];
        case ContactRecord2D::kExit:
            m_Reports.push_back(record);
            m_Contacts.erase(it);
            break;
        default:
        {
            record.enterReported = true;
            // Stays stop only when both sides have a rigid body and both sleep. A sleeping body on
            // a collider without one still gets a stay each pass.
            bool bothSleep = record.rigidbodyA != nullptr && record.rigidbodyB != nullptr &&
                             record.rigidbodyA->IsSleeping() && record.rigidbodyB->IsSleeping();
            if (record.state == ContactRecord2D::kEnter || !bothSleep)
                m_Reports.push_back(record);
            // The list took its copy first, so it still says kEnter while the map already moves on
            // to kStay.
            record.state = ContactRecord2D::kStay;
            break;
        }
        }
    }
    std::sort(m_Reports.begin(), m_Reports.end(), ReportBefore);

    const Physics2DSettings* settings = GetPhysics2DSettings();
    bool changeStopsCallbacks = settings != nullptr && settings->GetChangeStopsCallbacks();
    // Goes by index because receivers may neutralise reports that are still to come; SendReport
    // skips those.
    for (size_t i = 0; i < m_Reports.size(); ++i)
        SendReport(i, changeStopsCallbacks);
    // The capacity stays for the next pass: a steady scene reports without allocating.
    m_Reports.clear();
}

void CollisionListener2D::SendReport(size_t index, bool changeStopsCallbacks)
{
    ContactRecord2D& report = m_Reports[index];
    if (report.state == ContactRecord2D::kNone)
        return;

    // A collider on its rigid body's own game object hears the message once, through the body.
    Component* receivers[4] = {report.rigidbodyA, report.colliderA, report.rigidbodyB, report.colliderB};
    if (report.rigidbodyA != nullptr && report.colliderA != nullptr &&
        report.colliderA->GetGameObjectPtr() == report.rigidbodyA->GetGameObjectPtr())
        receivers[1] = nullptr;
    if (report.rigidbodyB != nullptr && report.colliderB != nullptr &&
        report.colliderB->GetGameObjectPtr() == report.rigidbodyB->GetGameObjectPtr())
        receivers[3] = nullptr;
    // Scripts only schedule destruction while reports run, but engine code called from a receiver may
    // destroy any of the four objects at once: each send first checks through the instance IDs that all
    // of them still live (a message carries the other side's objects too).
    const Component* involved[4] = {report.rigidbodyA, report.colliderA, report.rigidbodyB, report.colliderB};
    // The IDs are read before the first send, while the pointers can still be followed. Afterwards
    // allAlive only compares addresses with what the lookup returns and never follows a pointer
    // that may have gone stale.
    int involvedIDs[4];
    for (int i = 0; i < 4; ++i)
        involvedIDs[i] = involved[i] != nullptr ? involved[i]->GetInstanceID() : 0;
    auto allAlive = [&]()
    {
        for (int i = 0; i < 4; ++i)
            if (involved[i] != nullptr && Object::LookupInstanceID(involvedIDs[i]) != involved[i])
                return false;
        return true;
    };

    // Chosen once, before any send, so all receivers of this report get the same message even if a
    // callback sets its state to kNone.
    const MessageIdentifier* message;
    if (report.isTrigger)
        message = report.state == ContactRecord2D::kEnter  ? &EngineMessages::kOnTriggerEnter2D
                  : report.state == ContactRecord2D::kExit ? &EngineMessages::kOnTriggerExit2D
                                                           : &EngineMessages::kOnTriggerStay2D;
    else
        message = report.state == ContactRecord2D::kEnter  ? &EngineMessages::kOnCollisionEnter2D
                  : report.state == ContactRecord2D::kExit ? &EngineMessages::kOnCollisionExit2D
                                                           : &EngineMessages::kOnCollisionStay2D;
    // Counts each new touch once, not once per receiver, and leaves stays and exits out.
    if (report.state == ContactRecord2D::kEnter)
        ++(report.isTrigger ? GetPlayerRunStatistics().triggers2D : GetPlayerRunStatistics().collisions2D);

    for (int side = 0; side < 4; ++side)
    {
        if (side > 0 && !allAlive())
            return;
        // Read through the index every time: a callback may neutralise this report.
        ContactRecord2D& current = m_Reports[index];
        if (receivers[side] != nullptr)
        {
            bool aSide = side < 2;
            MessageData data;
            if (current.isTrigger)
                data.SetObject(aSide ? current.colliderB : current.colliderA, ClassID::Collider2D);
            else
            {
                // All receivers share one record, so the side is set just before each send for
                // CreateScriptCollision2D to read. The pointer leads into m_Reports, which is
                // emptied after the pass, so a receiver must not keep it.
                current.fromASide = aSide;
                data.SetPointer(&current, kMessageParamCollision2D);
            }
            receivers[side]->SendMessageToGameObject(*message, data);
        }
        // With the setting on, a callback that neutralises this report, for example by disabling a
        // collider in it, silences the receivers still to come. With it off they hear the message
        // as long as all involved objects live.
        if (side < 3 && changeStopsCallbacks && m_Reports[index].state == ContactRecord2D::kNone)
            return;
    }
}

// Moves the collider's records to the given state, such as kRecreating ahead of a rebuild. Records
// already at kNone stay there, so a dropped pair isn't revived. Reports waiting in the current
// pass are neutralised whatever the state.
void CollisionListener2D::SetColliderContactsState(const Collider2D& collider, int state)
{
    for (ContactMap::iterator it = m_Contacts.begin(); it != m_Contacts.end(); ++it)
    {
        if (Involves(it->second, &collider) && it->second.state != ContactRecord2D::kNone)
            it->second.state = state;
    }
    NeutraliseReports(&collider);
}

void CollisionListener2D::RemoveColliderContacts(const Collider2D& collider)
{
    EraseRecords(&collider);
    NeutraliseReports(&collider);
}

void CollisionListener2D::RemoveRigidbodyContacts(const Rigidbody2D& body)
{
    EraseRecords(&body);
    NeutraliseReports(&body);
}

// Compares addresses only, so one test serves colliders and rigid bodies on either side.
bool CollisionListener2D::Involves(const ContactRecord2D& record, const void* object)
{
    return record.colliderA == object || record.colliderB == object || record.rigidbodyA == object ||
           record.rigidbodyB == object;
}

void CollisionListener2D::EraseRecords(const void* object)
{
    for (ContactMap::iterator it = m_Contacts.begin(); it != m_Contacts.end(); ++it)
    {
        if (Involves(it->second, object))
            m_Contacts.erase(it);
    }
}

// Keeps the entries in place: SendReport may be working on one of them by index, with a pointer to
// it handed to a receiver.
void CollisionListener2D::NeutraliseReports(const void* object)
{
    for (ContactRecord2D& report : m_Reports)
    {
        if (Involves(report, object))
            report.state = ContactRecord2D::kNone;
    }
}

void CollisionListener2D::Clear()
{
    // The map can be emptied at once, but the reports are only marked, since this may be called
    // from a receiver in the middle of a pass.
    m_Contacts.clear();
    for (ContactRecord2D& report : m_Reports)
        report.state = ContactRecord2D::kNone;
}
