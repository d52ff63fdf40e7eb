/*
 * Moves an upright capsule through a scene by sweeping it and sliding along what it meets. Move
 * splits a displacement into up, sideways and down passes that work on a local copy of the
 * position; MovePass runs each one as a short loop of SweepCapsule, Report and, when going down,
 * SurfaceUp. A MoveState gathers flags and hits for one attempt and is thrown away if the attempt
 * is redone. Only the accepted position is stored and passed to the kinematic actor, and the
 * callbacks run after that. The manager creates and destroys each controller together with its
 * actor.
 */
#include "Platform/PhysicsKit/Controller.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Platform/PhysicsKit/KitBullet.h"

namespace PhysicsKit
{
namespace
{
// How far above the step offset a move may end before its climb counts as too high [m]; it absorbs the
// sweeps' rounding.
constexpr double kClimbTolerance = 1e-3;
// Motions shorter than this count as finished, which also keeps the divisions by a motion's length
// away from zero.
constexpr float kTinyMotion = 1e-7f;
// Sweeps reach this far beyond the skin, so that a surface resting at the skin distance is still met
// through the sweep's rounding [m].
constexpr float kContactSlack = 0.01f;

// The user pointer is read as a Shape only when the user index carries the kit's tag; null and
// untagged shapes give null and are passed over by the sweeps.
const Shape* KitShapeOf(const btCollisionShape* shape)
{
    if (shape == nullptr || shape->getUserIndex() != kKitObjectTag)
        return nullptr;
    return static_cast<const Shape*>(shape->getUserPointer());
}

// Hands f each kit shape of an object with its Bullet shape and world transform. One level of
// compound is opened, and a child's transform is the object's times its own: an unrotated object
// at x = 10 with a child at x = 2 gives 12.
template <class F> void ForEachKitShape(const btCollisionObject* object, F&& f)
{
    if (object->getUserIndex3() != kKitObjectTag)
        return;
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE)
    {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
        {
            const btCollisionShape* child = compound->getChildShape(i);
            if (const Shape* kit = KitShapeOf(child))
                f(const_cast<Shape*>(kit), child, object->getWorldTransform() * compound->getChildTransform(i));
        }
    }
    else if (const Shape* kit = KitShapeOf(shape))
        f(const_cast<Shape*>(kit), shape, object->getWorldTransform());
}

struct Candidates : btBroadphaseAabbCallback
{
    bool process(const btBroadphaseProxy* proxy) override
    {
        objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    std::vector<const btCollisionObject*> objects;
};

// The nearest hit of the shapes swept so far.
struct NearestSweep : btCollisionWorld::ConvexResultCallback
{
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool) override
    {
        // The closest fraction carries over from shape to shape, so a later shape must be strictly
        // nearer to win; on a tie the first one met stays.
        if (result.m_hitFraction >= m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        // Bullet's result does not name the kit shape, so SweepCapsule must set current before
        // each query.
        shape = current;
        normal = result.m_hitNormalLocal; // in world space for convex sweeps
        point = result.m_hitPointLocal;
        return result.m_hitFraction;
    }
    Shape* current = nullptr;
    Shape* shape = nullptr;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
};

float Length(const Vec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

Vec3 Scaled(const Vec3& v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}

float Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 Minus(const Vec3& a, const Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

bool IsFiniteDouble3(const double p[3])
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}
} // namespace

// The fraction is a share of the vector given to SweepCapsule, which MovePass makes longer than
// the motion it wants, so it must be scaled by that reach and not by the motion's length.
struct Controller::Sweep
{
    float fraction = 1.0f;
    Vec3 normal;
    Vec3 point;
    Shape* shape = nullptr;
};

struct Controller::MoveState
{
    uint32_t flags = 0;
    // Holds a meaningful height only when the down pass also set its landed result.
    float landingHeight = 0.0f; // where the down pass stood on a surface
    std::vector<ControllerShapeHit> shapeHits;
    std::vector<Controller*> controllerHits;
};

bool CapsuleControllerDesc::IsValid() const
{
    // The finite tests are needed beside the range tests because infinity would pass a plain > 0.
    return IsFiniteDouble3(position) && std::isfinite(slopeLimit) && slopeLimit >= 0.0f &&
           std::isfinite(skinWidth) && skinWidth >= 0.0f && std::isfinite(stepOffset) && stepOffset >= 0.0f &&
           std::isfinite(radius) && radius > 0.0f && std::isfinite(height) && height > 0.0f;
}

Controller::Controller(ControllerManager& manager, Scene& scene, const CapsuleControllerDesc& desc, Actor& actor)
    : m_Manager(&manager), m_Scene(&scene), m_Actor(&actor), m_Position{desc.position[0], desc.position[1],
                                                                        desc.position[2]},
      m_SlopeLimit(desc.slopeLimit), m_SkinWidth(desc.skinWidth), m_StepOffset(desc.stepOffset),
      m_Callback(desc.callback), m_InteractionFlag(desc.interactionFlag), m_ClimbingMode(desc.climbingMode),
      m_UserData(desc.userData), m_Radius(desc.radius), m_Height(desc.height)
{
}

void Controller::GetPosition(double out[3]) const
{
    out[0] = m_Position[0];
    out[1] = m_Position[1];
    out[2] = m_Position[2];
}

void Controller::GetFilteredPosition(double out[3]) const
{
    GetPosition(out);
}

bool Controller::SetPosition(const double position[3])
{
    if (!IsFiniteDouble3(position))
    {
        KIT_ERROR(m_Scene->GetSdk(), kErrorInvalidParameter, "Controller::SetPosition: position is not finite");
        return false;
    }
    m_Position[0] = position[0];
    m_Position[1] = position[1];
    m_Position[2] = position[2];
    Place();
    return true;
}

bool Controller::SetRadius(float radius)
{
    if (!std::isfinite(radius) || radius <= 0.0f)
    {
        KIT_ERROR(m_Scene->GetSdk(), kErrorInvalidParameter, "Controller::SetRadius: radius must be finite and > 0");
        return false;
    }
    // The member feeds the controller's own sweeps, while the actor's capsule is what the rest of
    // the scene meets, so both must change together. The actor has exactly one shape, made in
    // CreateController, hence index 0.
    m_Radius = radius;
    m_Actor->GetShapes()[0]->IsCapsule()->SetRadius(radius);
    return true;
}

bool Controller::SetHeight(float height)
{
    if (!std::isfinite(height) || height <= 0.0f)
    {
        KIT_ERROR(m_Scene->GetSdk(), kErrorInvalidParameter, "Controller::SetHeight: height must be finite and > 0");
        return false;
    }
    // The centre stays where it is: going from height 1 to 2 lowers the capsule's bottom by 0.5
    // and raises its top as much.
    m_Height = height;
    m_Actor->GetShapes()[0]->IsCapsule()->SetHeight(height);
    return true;
}

// Rounds the position to the floats of the actor's pose. The double m_Position stays the master
// copy, so this rounding does not add up over many moves.
void Controller::Place()
{
    m_Actor->SetGlobalPosition({float(m_Position[0]), float(m_Position[1]), float(m_Position[2])});
}

// Collects candidates from the broadphase, then sweeps the capsule against each allowed shape and
// keeps the nearest hit. Returns false and leaves hit unchanged when nothing is met.
bool Controller::SweepCapsule(const double from[3], const Vec3& motion, uint32_t activeGroups, Sweep& hit) const
{
    btCapsuleShape capsule(m_Radius, m_Height);
    btTransform start = btTransform::getIdentity();
    start.setOrigin(btVector3(btScalar(from[0]), btScalar(from[1]), btScalar(from[2])));
    btTransform end = start;
    end.setOrigin(start.getOrigin() + ToBullet(motion));
    btVector3 low0, high0, low1, high1;
    capsule.getAabb(start, low0, high0);
    capsule.getAabb(end, low1, high1);
    // The capsule moves straight and does not turn, so the box around its two end poses covers the
    // whole path.
    low0.setMin(low1);
    high0.setMax(high1);
    const btVector3 skin(m_SkinWidth, m_SkinWidth, m_SkinWidth);
    Candidates candidates;
    m_Scene->GetBullet().broadphase.aabbTest(low0 - skin, high0 + skin, candidates);

    NearestSweep nearest;
    for (const btCollisionObject* object : candidates.objects)
        ForEachKitShape(object,
                        [&](Shape* shape, const btCollisionShape* bulletShape, const btTransform& world)
                        {
                            // The group test must come before the shift, which is undefined for 32
                            // and above; such groups never block. An activeGroups of 5 (binary
                            // 101) lets groups 0 and 2 block.
                            if (&shape->GetActor() == m_Actor || shape->IsTrigger() || shape->GetGroup() >= 32 ||
                                (activeGroups & (1u << shape->GetGroup())) == 0)
                                return;
                            nearest.current = shape;
                            // Each child of a compound is queried alone with its own world
                            // transform, so a hit belongs to the shape set as current.
                            btCollisionWorld::objectQuerySingle(&capsule, start, end,
                                                                const_cast<btCollisionObject*>(object), bulletShape,
                                                                world, nearest, 0.0f);
                        });
    if (nearest.shape == nullptr)
        return false;
    hit.fraction = float(nearest.m_closestHitFraction);
    btVector3 normal = nearest.normal;
    // A zero normal cannot be normalized and stays zero; MovePass copes with it through its lower
    // bound on facing.
    if (normal.length2() > 0.0f)
        normal.normalize();
    // Towards the controller: against the motion.
    if (normal.dot(ToBullet(motion)) > 0.0f)
        normal = -normal;
    hit.normal = FromBullet(normal);
    hit.point = FromBullet(nearest.point);
    hit.shape = nearest.shape;
    return true;
}

void Controller::Report(const Sweep& hit, const Vec3& dir, float length, MoveState& state)
{
    if (Controller* other = m_Manager->FindController(*hit.shape))
    {
        if (std::find(state.controllerHits.begin(), state.controllerHits.end(), other) == state.controllerHits.end())
            state.controllerHits.push_back(other);
        return;
    }
    // The first contact with a shape is the one kept: a shape met sideways and again on the way
    // down is reported with the sideways pass's direction and length.
    for (const ControllerShapeHit& known : state.shapeHits)
        if (known.shape == hit.shape)
            return;
    ControllerShapeHit record;
    record.controller = this;
    record.shape = hit.shape;
    record.worldPos[0] = hit.point.x;
    record.worldPos[1] = hit.point.y;
    record.worldPos[2] = hit.point.z;
    record.worldNormal = hit.normal;
    record.dir = dir;
    record.length = length;
    state.shapeHits.push_back(record);
}

// The up component of the surface normal under a downward contact, and the surface's height there: a
// short ray straight down just past the contact point (away from the capsule's axis) on the shape met;
// the contact's own normal and height when the ray misses.
float Controller::SurfaceUp(const Sweep& hit, const double position[3], float& height) const
{
    height = hit.point.y;
    // Steps 1 mm outward from the capsule's axis: a contact 0.3 m out is probed at 0.301 m, past
    // the edge and over the surface itself. A contact right under the axis has no outward
    // direction and is probed where it is.
    Vec3 outward{hit.point.x - float(position[0]), 0.0f, hit.point.z - float(position[2])};
    const float reach = Length(outward);
    outward = reach > 1e-6f ? Scaled(outward, 1e-3f / reach) : Vec3{};
    Ray ray;
    // Bullet's ray test misses surfaces a ray starts within about 1 cm of: the ray starts 10 cm up.
    ray.orig = {hit.point.x + outward.x, hit.point.y + 0.1f, hit.point.z + outward.z};
    ray.dir = {0.0f, -1.0f, 0.0f};
    RaycastHit surface;
    // The ray covers 10 cm above to 10 cm below the contact, so a surface further down counts as a
    // miss and the contact's own values are used.
    if (hit.shape->Raycast(ray, 0.2f, kRaycastNormal, surface, false))
    {
        // The ray's impact is nearer the true surface than the sweep's contact point.
        height = surface.worldImpact.y;
        return surface.worldNormal.y;
    }
    return hit.normal.y;
}

// Moves `position` along `motion`, sliding for up to kControllerSlideIterations sweeps; returns the
// distance moved along the first direction.
double Controller::MovePass(double position[3], Vec3 motion, uint32_t activeGroups, bool slideHorizontally,
                            uint32_t hitFlag, MoveState& state, bool& steepLanding, bool& landed)
{
    const float passLength = Length(motion);
    if (passLength < kTinyMotion)
        return 0.0;
    const Vec3 passDir = Scaled(motion, 1.0f / passLength);
    double along = 0.0;
    // Each round sweeps what is left of the motion. Whatever remains when the rounds run out is
    // dropped, not carried into the next move.
    for (int iteration = 0; iteration < kControllerSlideIterations; ++iteration)
    {
        const float length = Length(motion);
        if (length < kTinyMotion)
            break;
        const Vec3 dir = Scaled(motion, 1.0f / length);
        // The sweep reaches one skin width (and a little slack) beyond the motion, so that the move ends a
        // skin short of what lies just past its end, and what it rests against counts as met.
        const float reach = length + m_SkinWidth + kContactSlack;
        Sweep hit;
        if (!m_Collision || !SweepCapsule(position, Scaled(dir, reach), activeGroups, hit))
        {
            for (int i = 0; i < 3; ++i)
                position[i] += double((&motion.x)[i]);
            along += double(Dot(motion, passDir));
            break;
        }
        // The skin is kept along the surface's normal: met at a slant, the move stops further back.
        const float facing = std::max(std::fabs(Dot(dir, hit.normal)), 1e-3f);
        // With length 1, skin 0.1 and slack 0.01 the reach is 1.11; a hit at fraction 0.5 lies
        // 0.555 away. Head-on (facing 1) the move is 0.455; at facing 0.5 the skin costs 0.2 and
        // the move is 0.355. The clamps stop it from backing away when already inside the skin and
        // from passing the wanted length when the hit lies beyond it.
        const float moved = std::min(std::max(hit.fraction * reach - m_SkinWidth / facing, 0.0f), length);
        const Vec3 step = Scaled(dir, moved);
        for (int i = 0; i < 3; ++i)
            position[i] += double((&step.x)[i]);
        along += double(Dot(step, passDir));
        state.flags |= hitFlag;
        Report(hit, passDir, passLength, state);
        motion = Minus(motion, step);

        if (hitFlag == kControllerCollisionUp)
            break; // a ceiling ends the rise
        if (slideHorizontally)
        {
            // Only the horizontal part of the normal counts. A purely vertical normal gives no
            // direction to slide along, so the pass ends there.
            Vec3 horizontal = {hit.normal.x, 0.0f, hit.normal.z};
            const float h = Length(horizontal);
            if (h < 1e-6f)
                break;
            horizontal = Scaled(horizontal, 1.0f / h);
            // Removes the part of the motion that goes into the surface: against a normal of (-1,
            // 0, 0), a remainder of (0.3, 0, 0.4) becomes (0, 0, 0.4).
            motion = Minus(motion, Scaled(horizontal, Dot(motion, horizontal)));
            motion.y = 0.0f;
            continue;
        }
        // Downwards: a walkable surface is stood on, a steeper one slid down along its plane. The contact
        // normal on an edge or corner leans; the surface's own normal just past the contact decides.
        float surfaceHeight = 0.0f;
        const float surfaceUp = SurfaceUp(hit, position, surfaceHeight);
        // With the default limit of 0.707 flat ground (up 1) is stood on and a 60 degree slope (up
        // 0.5) is not. The second test matters for a limit of 0, where a vertical face or an
        // overhang would otherwise count as ground.
        if (surfaceUp >= m_SlopeLimit && surfaceUp > 0.0f)
        {
            landed = true;
            state.landingHeight = surfaceHeight;
            break;
        }
        // Stays set even if a later round lands on walkable ground, so both results can be true
        // after one pass. On a 60 degree slope with normal (0.866, 0.5, 0), a remainder of (0, -1,
        // 0) turns into (0.433, -0.75, 0).
        steepLanding = true;
        motion = Minus(motion, Scaled(hit.normal, Dot(motion, hit.normal)));
    }
    return along;
}

uint32_t Controller::Move(const Vec3& displacement, uint32_t activeGroups, float minDistance,
                          uint32_t& collisionFlags, float, const void*)
{
    // Cleared first so that the early returns below also leave a defined value.
    collisionFlags = 0;
    if (!IsFinite(displacement))
    {
        KIT_ERROR(m_Scene->GetSdk(), kErrorInvalidParameter, "Controller::Move: displacement is not finite");
        return 0;
    }
    if (Length(displacement) < minDistance)
        return 0;

    const float rise = std::max(displacement.y, 0.0f);
    const float fall = std::max(-displacement.y, 0.0f);
    const Vec3 lateral = {displacement.x, 0.0f, displacement.z};
    const bool sideways = Length(lateral) >= kTinyMotion;

    MoveState state;
    double position[3];
    // The first attempt may use the step offset, the second never does. Both start from
    // m_Position, which stays unchanged until one is accepted.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const bool stepping = attempt == 0 && sideways && m_StepOffset > 0.0f;
        state = MoveState();
        GetPosition(position);
        bool steep = false;
        bool landed = false;
        // The up and sideways passes leave the loop or start its next round before the landing
        // code, so one dummy can stand in for both of their results.
        bool unused = false;
        const double risen = MovePass(position, {0.0f, rise + (stepping ? m_StepOffset : 0.0f), 0.0f},
                                      activeGroups, false, kControllerCollisionUp, state, unused, unused);
        MovePass(position, lateral, activeGroups, true, kControllerCollisionSides, state, unused, unused);
        // Only the extra rise is taken back, not the move's own upward part. With rise 0.2, step
        // 0.5 and a ceiling met after 0.4, the down pass returns 0.2; if the ceiling stops it at
        // 0.1, nothing is taken back.
        const double stepPart = std::max(risen - double(rise), 0.0);
        MovePass(position, {0.0f, -float(stepPart + double(fall)), 0.0f}, activeGroups, false,
                 kControllerCollisionDown, state, steep, landed);
        if (!stepping)
            break;
        // The ground the move started from: one skin below the capsule's bottom.
        const double ground = m_Position[1] - double(m_Height) / 2.0 - double(m_Radius) - double(m_SkinWidth);
        const double climb = position[1] - m_Position[1] - double(rise);
        // Checks both the centre's climb and the height of the surface landed on. The round lower
        // cap can rest on an edge with the centre still lower than it would be when standing on
        // top, so the centre alone would understate the step. With the defaults, a centre at 1.1
        // puts the starting ground at 0, and a landing height above 0.501 is refused.
        const bool tooHigh = climb > double(m_StepOffset) + kClimbTolerance ||
                             (landed && double(state.landingHeight) - ground - double(rise) >
                                            double(m_StepOffset) + kClimbTolerance);
        // Meeting a steep surface is no reason to redo the move by itself; it must also have
        // gained height, or walking down past a steep slope would lose its step.
        const bool climbedSteep = steep && climb > kClimbTolerance;
        if (!tooHigh && !climbedSteep)
            break;
    }
    m_Position[0] = position[0];
    m_Position[1] = position[1];
    m_Position[2] = position[2];
    Place();
    collisionFlags = state.flags;
    // Runs after the new position is in place, so a callback that asks for it gets the end of this
    // move. The actions the callbacks return are not used.
    if (m_Callback != nullptr)
    {
        for (const ControllerShapeHit& hit : state.shapeHits)
            m_Callback->OnShapeHit(hit);
        for (Controller* other : state.controllerHits)
            m_Callback->OnControllerHit(ControllersHit{this, other});
    }
    return collisionFlags;
}

ControllerManager::~ControllerManager()
{
    // ReleaseController removes the entry from the list, which is what ends this loop; controllers
    // go in reverse order of the list.
    while (!m_Controllers.empty())
        ReleaseController(*m_Controllers.back());
}

Controller* ControllerManager::CreateController(Scene& scene, const CapsuleControllerDesc& desc)
{
    if (!desc.IsValid())
    {
        KIT_ERROR(scene.GetSdk(), kErrorInvalidParameter,
                  "ControllerManager::CreateController: invalid capsule controller description");
        return nullptr;
    }
    BodyDesc body;
    body.mass = 1.0f;
    body.massSpaceInertia = {1.0f, 1.0f, 1.0f};
    // Kinematic, so the simulation's forces do not move the actor; its position comes from Place.
    body.flags |= kBodyKinematic;
    CapsuleShapeDesc capsule;
    capsule.radius = desc.radius;
    capsule.height = desc.height;
    ActorDesc actorDesc;
    actorDesc.body = &body;
    actorDesc.globalPose.t = {float(desc.position[0]), float(desc.position[1]), float(desc.position[2])};
    actorDesc.shapes.push_back(&capsule);
    Actor* actor = scene.CreateActor(actorDesc);
    if (actor == nullptr)
        return nullptr;
    // Raw memory from the manager's allocator, built in place below; ReleaseController must
    // therefore call the destructor and Free instead of delete. If it cannot be had, the actor
    // just made is released again.
    void* memory = m_Allocator->Malloc(sizeof(Controller), MemoryType::kPersistent);
    if (memory == nullptr)
    {
        scene.ReleaseActor(*actor);
        return nullptr;
    }
    auto* controller = new (memory) Controller(*this, scene, desc, *actor);
    m_Controllers.push_back(controller);
    return controller;
}

void ControllerManager::ReleaseController(Controller& controller)
{
    auto found = std::find(m_Controllers.begin(), m_Controllers.end(), &controller);
    if (found == m_Controllers.end())
    {
        KIT_ERROR(controller.GetActor()->GetScene().GetSdk(), kErrorInvalidOperation,
                  "ControllerManager::ReleaseController: the controller is not one of this manager's");
        return;
    }
    m_Controllers.erase(found);
    // The actor and its scene are reached through the controller, so they must be used before the
    // controller is destroyed.
    Actor* actor = controller.GetActor();
    actor->GetScene().ReleaseActor(*actor);
    controller.~Controller();
    m_Allocator->Free(&controller);
}

// Lets Report tell another controller from an ordinary shape. Only this manager's controllers are
// searched, so a capsule from a different manager is reported as a plain shape.
Controller* ControllerManager::FindController(const Shape& shape) const
{
    for (Controller* controller : m_Controllers)
        if (controller->GetActor() == &shape.GetActor())
            return controller;
    return nullptr;
}

ControllerManager* CreateControllerManager(UserAllocator* allocator)
{
    if (allocator == nullptr)
        return nullptr;
    void* memory = allocator->Malloc(sizeof(ControllerManager), MemoryType::kPersistent);
    return memory != nullptr ? new (memory) ControllerManager(*allocator) : nullptr;
}

void ReleaseControllerManager(ControllerManager* manager)
{
    if (manager == nullptr)
        return;
    // Fetched before the destructor runs, because the manager holds the only pointer to it here.
    UserAllocator& allocator = manager->GetAllocator();
    manager->~ControllerManager();
    allocator.Free(manager);
}
} // namespace PhysicsKit
