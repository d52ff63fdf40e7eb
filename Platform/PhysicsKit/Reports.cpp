/*
 * Turns the state of the Bullet world after a step into queued notifications and hands them to the
 * user's receivers later. BeforeStep stores velocities, AfterStep compares sleep states and pairs
 * with those it kept and fills the queues, and Deliver empties the queues through the callbacks.
 * Scene::Simulate calls the first two around the step, and Scene::FetchResults calls Deliver. The
 * queues and the kept state hold raw pointers to actors and shapes, so ForgetActor and ForgetShape
 * have to run before such an object is destroyed.
 */
#include <algorithm>
#include <unordered_map>

#include "Platform/PhysicsKit/KitBullet.h"

// Contact, trigger and sleep reports. After each step the dispatcher's manifolds are walked: a manifold
// of two kit objects names its two shapes (compound children by the point's child index). A contact pair
// of two actors touches while one of its manifolds holds a point within the skin width; a trigger pair
// overlaps while a point is at distance <= 0. Each pair's state is kept in creation order, so that two
// runs of the same scene report in the same order, and compared with the last step.

namespace PhysicsKit
{
namespace
{
// Gives null for a collision object or shape without the kit's tag, since only the tag tells that
// the user pointer is a Shape. The child index matters only for a compound, where a value outside
// the children, such as -1, gives null as well.
const Shape* ShapeOf(const btCollisionObject* object, int childIndex)
{
    if (object->getUserIndex3() != kKitObjectTag)
        return nullptr;
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE)
    {
        const btCompoundShape* compound = static_cast<const btCompoundShape*>(shape);
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes())
            return nullptr;
        shape = compound->getChildShape(childIndex);
    }
    if (shape->getUserIndex() != kKitObjectTag)
        return nullptr;
    return static_cast<const Shape*>(shape->getUserPointer());
}

// Finds the shape's position in its actor's list by a linear search. AfterStep sorts by it, so the
// order of shape pairs follows the actor's list and not addresses or the order of the manifolds.
int ChildIndexOf(const Shape* shape)
{
    const Actor& actor = shape->GetActor();
    for (uint32_t i = 0; i < actor.GetNbShapes(); ++i)
        if (actor.GetShapes()[i] == shape)
            return int(i);
    return -1;
}

using Touch = SceneReports::Touch;

// The sort of `index` and the binary search in it must both use this order, or known pairs would
// be missed and reported as new.
bool KeyLess(const SceneReports::IndexEntry& a, const SceneReports::IndexEntry& b)
{
    return a.key < b.key;
}
} // namespace

void SceneReports::BeforeStep(Scene& scene)
{
    // Taken before the solver changes them, so that a contact report can tell how fast the actors
    // moved before the step in which they met.
    velocities.clear();
    for (uint32_t i = 0; i < scene.GetNbActors(); ++i)
        if (scene.GetActors()[i]->IsDynamic())
            velocities.emplace_back(scene.GetActors()[i], scene.GetActors()[i]->GetLinearVelocity());
    std::sort(velocities.begin(), velocities.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; }); // looked up by address
}

void SceneReports::AfterStep(Scene& scene, float dt)
{
    // Sleep and wake against the state after the last step (a wake-up between steps counts too); a new
    // actor starts from its state now.
    // `sleeping` is sorted by address; the scratch vectors keep their storage from step to step, so a
    // step of known pairs allocates nothing.
    std::vector<std::pair<Actor*, bool>>& now = scratchSleeping;
    now.clear();
    for (uint32_t i = 0; i < scene.GetNbActors(); ++i)
    {
        Actor* actor = scene.GetActors()[i];
        if (!actor->IsDynamic())
            continue;
        const bool asleep = actor->IsSleeping();
        now.emplace_back(actor, asleep);
        const auto found = std::lower_bound(sleeping.begin(), sleeping.end(), actor,
                                            [](const std::pair<Actor*, bool>& entry, const Actor* key) {
                                                return entry.first < key;
                                            });
        if (found == sleeping.end() || found->first != actor)
            continue;
        // Only a change is queued: awake before and asleep now goes to `slept`, the reverse goes
        // to `woken`, and an unchanged actor goes to neither.
        if (asleep && !found->second)
            slept.push_back(actor);
        else if (!asleep && found->second)
            woken.push_back(actor);
    }
    // The next step searches these entries by address, so they must be sorted before they become
    // `sleeping`. The swap leaves the old states in the scratch vector, which is cleared on the
    // next call.
    std::sort(now.begin(), now.end(),
              [](const std::pair<Actor*, bool>& a, const std::pair<Actor*, bool>& b) { return a.first < b.first; });
    sleeping.swap(now);

    const float skin = scene.GetSdk().GetParameter(Parameter::kSkinWidth);
    btCollisionDispatcher& dispatcher = scene.GetBullet().dispatcher;
    // Each pair has to be found again: the walk over the manifolds sets the mark, and a pair still
    // unmarked after the walk has ended.
    for (PairState& state : pairs)
        state.touching = false;
    // Touches of this step per contact pair, in the order of `pairs` (inner lists keep their storage).
    if (touches.size() < pairs.size())
        touches.resize(pairs.size());
    // `touches` never shrinks here and can be longer than `pairs`; addPair clears a surplus list
    // when it comes into use.
    for (size_t i = 0; i < pairs.size(); ++i)
        touches[i].clear();
    // The known pairs by key, sorted; pairs found this step are searched in `added` (few). Trigger keys
    // hold shapes, contact keys actors: never the same pointers.
    index.clear();
    // `pairs` must stay in creation order, so a sorted copy of the keys is searched instead, each
    // entry carrying the position of its pair.
    for (size_t i = 0; i < pairs.size(); ++i)
        index.push_back(IndexEntry{{pairs[i].key[0], pairs[i].key[1]}, i});
    std::sort(index.begin(), index.end(), KeyLess);
    added.clear();
    // Returns the pair's position, or pairs.size() if it is unknown. The order within a key
    // counts: {a, b} does not find a pair stored as {b, a}.
    auto find = [&](const void* a, const void* b, bool) -> size_t {
        const IndexEntry wanted{{a, b}, 0};
        const auto found = std::lower_bound(index.begin(), index.end(), wanted, KeyLess);
        if (found != index.end() && found->key == wanted.key)
            return found->position;
        for (const IndexEntry& entry : added)
            if (entry.key == wanted.key)
                return entry.position;
        return pairs.size();
    };
    // The new pair lands at the old size, which is also what a failed find returned, so the caller
    // can go on using that number. With 4 pairs, find returns 4 and the added pair becomes
    // pairs[4].
    auto addPair = [&](const void* a, const void* b, bool trigger) {
        added.push_back(IndexEntry{{a, b}, pairs.size()});
        pairs.push_back(PairState{{a, b}, trigger, false});
        if (touches.size() < pairs.size())
            touches.emplace_back();
        touches[pairs.size() - 1].clear();
    };
    // Has to be read before the walk adds pairs: positions below it were carried over from the
    // last step, positions from it on are new.
    const size_t oldCount = pairs.size();
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m)
    {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        if (manifold->getNumContacts() == 0)
            continue;
        const btManifoldPoint& first = manifold->getContactPoint(0);
        // The indices of the first point stand for the whole manifold, so its points are all
        // credited to one pair of shapes.
        const Shape* shape0 = ShapeOf(manifold->getBody0(), first.m_index0);
        const Shape* shape1 = ShapeOf(manifold->getBody1(), first.m_index1);
        if (shape0 == nullptr || shape1 == nullptr)
            continue;
        // The nearest point decides for the manifold. Distances are negative in penetration, so
        // points at 0.03 and -0.01 give -0.01.
        float nearest = manifold->getContactPoint(0).getDistance();
        for (int p = 1; p < manifold->getNumContacts(); ++p)
            nearest = std::min(nearest, manifold->getContactPoint(p).getDistance());
        // Trigger pairs are keyed by shape and leave the loop in this branch, so a trigger shape
        // takes no part in contact reports.
        if (shape0->IsTrigger() || shape1->IsTrigger())
        {
            if (nearest > 0.0f)
                continue;
            const Shape* trigger = shape0->IsTrigger() ? shape0 : shape1;
            const Shape* other = trigger == shape0 ? shape1 : shape0;
            const size_t found = find(trigger, other, true);
            if (found == pairs.size())
                addPair(trigger, other, true);
            pairs[found].touching = true;
            continue;
        }
        // With a skin width of 0.025, a nearest point at 0.02 still counts as touching although
        // the surfaces are apart, and one at 0.03 does not.
        if (nearest > skin)
            continue;
        const Actor* actor0 = &shape0->GetActor();
        const Actor* actor1 = &shape1->GetActor();
        if (actor0 == actor1)
            continue;
        const uint32_t flags = (actor0->GetGroup() == 0 && actor1->GetGroup() == 0)
                                   ? 0
                                   : scene.GetActorGroupPairFlags(actor0->GetGroup(), actor1->GetGroup());
        // A pair without notify flags is not tracked. If the flags are cleared while a pair
        // touches, it stays unmarked here and drops out in the diff below, with no event because
        // the flags are read again there.
        if ((flags & (kNotifyOnStartTouch | kNotifyOnEndTouch | kNotifyOnTouch)) == 0)
            continue;
        bool swapped = false;
        size_t found = find(actor0, actor1, false);
        // Bullet may name the two bodies in either order, while a pair keeps the order it was
        // created in. `swapped` notes that only the reverse key was known, so that shapes, normal,
        // position and friction can be turned to the pair's order.
        if (found == pairs.size())
        {
            found = find(actor1, actor0, false);
            swapped = found != pairs.size();
        }
        if (found == pairs.size())
            addPair(actor0, actor1, false);
        pairs[found].touching = true;
        Touch touch{manifold, {const_cast<Shape*>(shape0), const_cast<Shape*>(shape1)}, swapped};
        if (swapped)
            std::swap(touch.shapes[0], touch.shapes[1]);
        touches[found].push_back(touch);
    }

    // The diff, in creation order. A pair found this step for the first time starts touching; pairs are
    // kept only while touching, so every pair known before this step was touching.
    auto wasTouching = [oldCount](size_t i) { return i < oldCount; };
    std::vector<PairState>& kept = scratchPairs;
    kept.clear();
    const bool contactReceiver = scene.GetUserContactReport() != nullptr;
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        PairState& state = pairs[i];
        if (state.trigger)
        {
            Shape* trigger = const_cast<Shape*>(static_cast<const Shape*>(state.key[0]));
            Shape* other = const_cast<Shape*>(static_cast<const Shape*>(state.key[1]));
            uint32_t status = 0;
            // With an old count of 3, a marked pair at position 1 stays, a marked one at position
            // 3 enters, and an unmarked one at position 2 leaves.
            if (state.touching)
                status = wasTouching(i) ? kTriggerStatusStay : kTriggerStatusEnter;
            else
                status = kTriggerStatusLeave;
            const uint32_t wanted = status == kTriggerStatusEnter   ? kTriggerOnEnter
                                    : status == kTriggerStatusLeave ? kTriggerOnLeave
                                                                    : kTriggerOnStay;
            // The flags only decide whether the event is queued. The pair is kept either way, so a
            // flag set later does not turn a long overlap into a new enter.
            if ((trigger->GetFlags() & wanted) != 0)
                triggers.push_back(PendingTrigger{trigger, other, status});
            if (state.touching)
                kept.push_back(state);
            continue;
        }
        Actor* actor0 = const_cast<Actor*>(static_cast<const Actor*>(state.key[0]));
        Actor* actor1 = const_cast<Actor*>(static_cast<const Actor*>(state.key[1]));
        const uint32_t flags = scene.GetActorGroupPairFlags(actor0->GetGroup(), actor1->GetGroup());
        uint32_t events = 0;
        if (state.touching)
        {
            if (!wasTouching(i))
                events |= flags & kNotifyOnStartTouch;
            events |= flags & kNotifyOnTouch;
            // Kept before the receiver is checked, so that a receiver set later does not see an
            // old touch as a new one.
            kept.push_back(state);
        }
        else
            events |= flags & kNotifyOnEndTouch;
        // Without a receiver there is no one to build the stream for.
        if (events == 0 || !contactReceiver)
            continue;
        PendingContact pending;
        pending.events = events;
        ContactPair& pair = pending.pair;
        pair.actors[0] = actor0;
        pair.actors[1] = actor1;
        for (int side = 0; side < 2; ++side)
            if (pair.actors[side]->IsDynamic())
            {
                const auto found = std::lower_bound(
                    velocities.begin(), velocities.end(), pair.actors[side],
                    [](const std::pair<const Actor*, Vec3>& entry, const Actor* key) { return entry.first < key; });
                if (found != velocities.end() && found->first == pair.actors[side])
                    pair.linearVelocities[side] = found->second;
            }
        // Shape pairs in child order.
        std::vector<Touch>& list = touches[i];
        std::stable_sort(list.begin(), list.end(), [](const Touch& a, const Touch& b) {
            const int a0 = ChildIndexOf(a.shapes[0]), b0 = ChildIndexOf(b.shapes[0]);
            return a0 != b0 ? a0 < b0 : ChildIndexOf(a.shapes[1]) < ChildIndexOf(b.shapes[1]);
        });
        // A pair that has ended has no touches in its list, so its report carries an empty stream
        // and zero forces.
        btVector3 normalForce(0, 0, 0), frictionForce(0, 0, 0);
        for (const Touch& touch : list)
        {
            ContactShapePair shapes;
            shapes.shapes[0] = touch.shapes[0];
            shapes.shapes[1] = touch.shapes[1];
            for (int p = 0; p < touch.manifold->getNumContacts(); ++p)
            {
                const btManifoldPoint& point = touch.manifold->getContactPoint(p);
                // The manifold was accepted for its nearest point; others in it may lie beyond the
                // skin and are left out.
                if (point.getDistance() > skin)
                    continue;
                // Bullet's normal points from body 1 to body 0.
                const btVector3 normal = touch.swapped ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
                // The position is taken on the surface of the pair's first actor, which is body 1
                // of the manifold when the order is swapped.
                const btVector3& onActor0 = touch.swapped ? point.m_positionWorldOnB : point.m_positionWorldOnA;
                // Consecutive points share a patch while their normals are exactly equal. Normals
                // n, n, m give two patches with 2 and 1 points, while n, m, n give three, since
                // only the last patch is compared.
                if (shapes.patches.empty() || !(ToBullet(shapes.patches.back().normal) == normal))
                    shapes.patches.push_back(ContactPatch{FromBullet(normal), {}});
                shapes.patches.back().points.push_back(ContactPoint{FromBullet(onActor0), point.getDistance()});
                // Impulse divided by step length gives force: an impulse of 0.5 over 0.02 adds 25
                // along the normal. A step of length zero would divide by zero, so its sums stay
                // zero.
                if (dt > 0.0f)
                {
                    const btVector3 friction = point.m_appliedImpulseLateral1 * point.m_lateralFrictionDir1 +
                                               point.m_appliedImpulseLateral2 * point.m_lateralFrictionDir2;
                    normalForce += normal * (point.m_appliedImpulse / dt);
                    frictionForce += (touch.swapped ? -friction : friction) / dt;
                }
            }
            pair.stream.push_back(std::move(shapes));
        }
        pair.sumNormalForce = FromBullet(normalForce);
        pair.sumFrictionForce = FromBullet(frictionForce);
        contacts.push_back(std::move(pending));
    }
    pairs.swap(kept);
}

void SceneReports::Deliver(Scene& scene)
{
    // A receiver that calls FetchResults from inside its callback returns here at once, instead of
    // walking queues that are being delivered.
    if (delivering)
        return;
    delivering = true;
    // Receivers may release objects: entries are read by index and checked each time.
    if (UserNotify* notify = scene.GetUserNotify())
    {
        std::vector<Actor*> list;
        list.swap(woken);
        // ForgetActor leaves a null for an actor released between the step and the delivery; the
        // receiver gets a list without these gaps.
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
        if (!list.empty())
            notify->OnWake(list.data(), uint32_t(list.size()));
        list.clear();
        list.swap(slept);
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
        if (!list.empty())
            notify->OnSleep(list.data(), uint32_t(list.size()));
    }
    // Needed when no receiver is set: the events are dropped and do not reach one that is set
    // later.
    woken.clear();
    slept.clear();
    for (size_t i = 0; i < triggers.size(); ++i)
    {
        // The copy keeps the arguments steady while the receiver runs, since releasing a shape
        // there makes ForgetShape write to this queue.
        const PendingTrigger entry = triggers[i];
        if (scene.GetUserTriggerReport() != nullptr && entry.trigger != nullptr && entry.other != nullptr)
            scene.GetUserTriggerReport()->OnTrigger(*entry.trigger, *entry.other, entry.status);
    }
    triggers.clear();
    // A contact is delivered even if an actor or shape in it is gone, marked by nulls and deleted
    // flags. A trigger entry is skipped once either of its shapes is gone.
    for (size_t i = 0; i < contacts.size(); ++i)
        if (scene.GetUserContactReport() != nullptr)
        {
            ContactPair pair = contacts[i].pair; // a copy: the receiver may release objects meanwhile
            scene.GetUserContactReport()->OnContactNotify(pair, contacts[i].events);
        }
    contacts.clear();
    delivering = false;
}

void SceneReports::ForgetShape(const Shape& shape)
{
    // Entries are set to null and not erased, because Deliver may be in the middle of this queue
    // and counts by position.
    for (PendingTrigger& entry : triggers)
    {
        if (entry.trigger == &shape)
            entry.trigger = nullptr;
        if (entry.other == &shape)
            entry.other = nullptr;
    }
    for (PendingContact& entry : contacts)
        for (ContactShapePair& shapes : entry.pair.stream)
            for (int side = 0; side < 2; ++side)
                if (shapes.shapes[side] == &shape)
                {
                    shapes.shapes[side] = nullptr;
                    shapes.flags |= side == 0 ? kContactShape0Deleted : kContactShape1Deleted;
                }
    // Without this the next step would read the flags of a destroyed trigger, or take a new shape
    // at the same address for the old one. The overlap ends without a leave event.
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                               [&](const PairState& state) {
                                   return state.trigger && (state.key[0] == &shape || state.key[1] == &shape);
                               }),
                pairs.end());
}

void SceneReports::ForgetActor(const Actor& actor)
{
    // Needs the actor's shape list, so the actor must still be whole when this is called.
    for (uint32_t i = 0; i < actor.GetNbShapes(); ++i)
        ForgetShape(*actor.GetShapes()[i]);
    for (PendingContact& entry : contacts)
        for (int side = 0; side < 2; ++side)
            if (entry.pair.actors[side] == &actor)
            {
                entry.pair.actors[side] = nullptr;
                entry.pair.isDeletedActor[side] = true;
            }
    for (Actor*& entry : woken)
        if (entry == &actor)
            entry = nullptr;
    for (Actor*& entry : slept)
        if (entry == &actor)
            entry = nullptr;
    velocities.erase(std::remove_if(velocities.begin(), velocities.end(),
                                    [&](const auto& entry) { return entry.first == &actor; }),
                     velocities.end());
    // Erasing keeps the rest in address order for the binary search, and a new actor at the same
    // address does not inherit the old sleep state.
    sleeping.erase(std::remove_if(sleeping.begin(), sleeping.end(),
                                  [&](const auto& entry) { return entry.first == &actor; }),
                   sleeping.end());
    // Contact pairs are keyed by actor, so ForgetShape does not touch them. They go without an
    // end-touch event.
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                               [&](const PairState& state) {
                                   return !state.trigger && (state.key[0] == &actor || state.key[1] == &actor);
                               }),
                pairs.end());
}

void Scene::ForgetShape(const Shape& shape)
{
    // Wheels are told as well as the reports, since both can refer to a shape found in an earlier
    // step.
    m_Reports->ForgetShape(shape);
    for (WheelShape* wheel : m_Wheels)
        wheel->Forget(shape);
}

void Scene::ForgetActor(const Actor& actor)
{
    m_Reports->ForgetActor(actor);
    for (uint32_t i = 0; i < actor.GetNbShapes(); ++i)
        for (WheelShape* wheel : m_Wheels)
            wheel->Forget(*actor.GetShapes()[i]);
}
} // namespace PhysicsKit
