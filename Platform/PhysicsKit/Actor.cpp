/*
 * Wraps one Bullet rigid body per actor and keeps it in step with the actor's shapes, mass frame
 * and flags. Build turns a description into shapes, a mass frame, the body and its trigger
 * objects, and adds them to the scene's world; later edits to shapes or mass frame go through
 * RebuildCollision, which derives the body's collision shape and the triggers anew. Around a step,
 * BeforeStep hands over kinematic targets and trigger poses, and GuardAfterStep saves the
 * resulting pose or restores the last finite one. m_MassPose links the actor's frame to the
 * body's, so whoever changes it must read the actor pose first, rebuild, and then place the body
 * again.
 */
#include <algorithm>
#include <cstring>

#include "Platform/PhysicsKit/KitBullet.h"

// An actor is one btRigidBody (mass 0 for static actors). Bullet's body frame is the centre of mass on
// the principal axes, so the body's transform is the actor's pose times the mass frame, and each solid
// shape sits at (mass frame)^-1 x (its local pose) inside a btCompoundShape; a single solid shape that
// sits exactly at the mass frame is the body's shape itself. A static actor's mass frame is its single
// shape's local pose, so a static actor of one shape never needs a compound. Trigger shapes of an actor
// with solid shapes are collision objects of their own without contact response, posed from the actor
// before each step.

namespace PhysicsKit
{
// A single-precision btTransform is three matrix rows and an origin of 4 floats each, 16 in total.
// SaveFinitePose and GuardAfterStep copy it as raw memory, so a build with another layout or a
// double btScalar has to stop here.
static_assert(sizeof(btTransform) == 16 * sizeof(float), "the saved pose copies a btTransform as 16 floats");

namespace
{
// Exact comparison: an inertia of (0, 0, 0) means "derive it from the shapes", while a tiny value
// on one axis already counts as given.
bool IsZero(const Vec3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// A NaN component fails the comparison, but infinity passes, so callers test IsFinite as well.
bool AtLeast(const Vec3& v, float minimum)
{
    return v.x >= minimum && v.y >= minimum && v.z >= minimum;
}

// -1 is the marker for "use the SDK's default", resolved in GetSleepLinearVelocity and
// GetSleepAngularVelocity. Zero is a real value, and other negatives such as -0.5 are refused.
bool ValidOptional(float value)
{
    return value == -1.0f || (std::isfinite(value) && value >= 0.0f);
}
} // namespace

bool BodyDesc::IsValid() const
{
    if (!IsPlaceablePose(massLocalPose) || !IsFinite(massSpaceInertia) || !std::isfinite(mass))
        return false;
    // Zero mass asks Build to derive it from the shapes. Anything else, negatives included, must
    // reach the minimum.
    if (mass != 0.0f && !(mass >= kMinimumMass))
        return false;
    // The inertia is either wholly absent or complete: (0, 0, 0) passes, (1, 0, 1) does not.
    if (!IsZero(massSpaceInertia) && !AtLeast(massSpaceInertia, kMinimumMass))
        return false;
    if (!IsInRange(linearVelocity) || !IsInRange(angularVelocity))
        return false;
    // A wake-up counter of 0 is valid and makes Build start the body asleep.
    if (!(std::isfinite(wakeUpCounter) && wakeUpCounter >= 0.0f) ||
        !(std::isfinite(linearDamping) && linearDamping >= 0.0f) ||
        !(std::isfinite(angularDamping) && angularDamping >= 0.0f))
        return false;
    // Unlike the sleep velocities, a maximum of 0 is refused; only -1 (the default) or a positive
    // limit will do.
    if (!(maxAngularVelocity == -1.0f || (std::isfinite(maxAngularVelocity) && maxAngularVelocity > 0.0f)))
        return false;
    if (!ValidOptional(sleepLinearVelocity) || !ValidOptional(sleepAngularVelocity))
        return false;
    // A CCD threshold of 0 is allowed and makes RefreshCCD fall back to the skeleton radius.
    return std::isfinite(CCDMotionThreshold) && CCDMotionThreshold >= 0.0f && solverIterationCount >= 1 &&
           solverIterationCount <= 255;
}

bool ActorDesc::IsValid() const
{
    if (!IsPlaceablePose(globalPose) || !std::isfinite(density) || density < 0.0f)
        return false;
    // Build dereferences these pointers without a test of its own, so a null entry has to be
    // refused here.
    for (const ShapeDesc* shape : shapes)
        if (shape == nullptr || !shape->IsValid())
            return false;
    // No body description means a static actor, and that needs at least one shape.
    if (body == nullptr)
        return !shapes.empty();
    if (!body->IsValid())
        return false;
    // Without shapes the body must bring its own mass and inertia.
    if (shapes.empty())
        return body->mass >= kMinimumMass && AtLeast(body->massSpaceInertia, kMinimumMass);
    return true;
}

// Sets plain members only. The Bullet objects come from Build, which can fail and reports it by
// its return value.
Actor::Actor(Scene& scene, const ActorDesc& desc)
    : m_Scene(&scene), m_Dynamic(desc.body != nullptr), m_UserData(desc.userData), m_Group(desc.group),
      m_Name("actor#" + std::to_string(scene.GetSdk().NextObjectId()))
{
}

// Tears down from the users to the used: trigger objects and body point at collision shapes, and
// the compound points at its children's shapes, so the shapes go after them.
Actor::~Actor()
{
    btSoftRigidDynamicsWorld& world = m_Scene->GetBullet().world;
    ReleaseTriggerObjects();
    // Build can return false before it makes the body, and the shapes made until then still have
    // to be freed below.
    if (m_Body != nullptr)
    {
        if (m_InWorld)
            world.removeRigidBody(m_Body);
        delete m_Body;
    }
    // A btCompoundShape does not own its children; their Bullet shapes belong with the Shape
    // objects deleted next.
    delete m_Compound;
    for (Shape* shape : m_Shapes)
    {
        // The skeleton is read from the shape, so its reference must be dropped before the shape
        // is deleted.
        GetSdk().DropSkeletonReference(shape->GetCCDSkeleton());
        delete shape;
    }
    delete m_EmptyShape;
}

Sdk& Actor::GetSdk() const
{
    return m_Scene->GetSdk();
}

// The text is evaluated only while the SDK is recording, so building the strings costs nothing
// otherwise and must have no side effects. Placed before the checks, as in SetMass, it records
// refused calls too. The do/while makes it a single statement that works under an unbraced if.
#define KIT_RECORD(text)                                                                                     \
    do                                                                                                       \
    {                                                                                                        \
        if (GetSdk().IsRecording())                                                                          \
            GetSdk().Record(m_Name + "." + (text));                                                          \
    } while (false)

// Reports the error itself, so callers just return. Callers put it first in an || chain, which
// stops at the first failed check and so raises one error per call.
bool Actor::CheckDynamic(const char* operation) const
{
    if (m_Dynamic)
        return true;
    KIT_ERROR(GetSdk(), kErrorInvalidOperation, std::string("Actor::") + operation + ": the actor is static");
    return false;
}

bool Actor::CheckVector(const Vec3& value, const char* operation) const
{
    if (IsInRange(value))
        return true;
    KIT_ERROR(GetSdk(), kErrorInvalidParameter,
              std::string("Actor::") + operation + ": value is not finite or out of range");
    return false;
}

bool Actor::CheckPose(const Mat34& pose, const char* operation) const
{
    if (IsPlaceablePose(pose))
        return true;
    KIT_ERROR(GetSdk(), kErrorInvalidParameter,
              std::string("Actor::") + operation + ": pose is not finite or out of range");
    return false;
}

// The bound is inclusive: with a minimum of 0, as the damping setters pass, zero is accepted
// despite the name.
bool Actor::CheckPositive(float value, float minimum, const char* operation) const
{
    if (std::isfinite(value) && value >= minimum)
        return true;
    KIT_ERROR(GetSdk(), kErrorInvalidParameter,
              std::string("Actor::") + operation + ": value is not finite or too small");
    return false;
}

// Creation ------------------------------------------------------------------------------------------------
namespace
{
// Masses of the solid shapes for the mass frame: volume-weighted and scaled to totalMass, or density
// times volume, or each shape's own mass or density. Bullet's principal-axis transform does the rest.
bool ComputeMassFrame(const std::vector<Shape*>& solid, float density, float totalMass,
                      btTransform& principal, float& mass, btVector3& inertia)
{
    // Works on local copies and writes its results through the references; the return value tells
    // whether they may be used.
    std::vector<btScalar> masses(solid.size());
    float volume = 0.0f;
    for (const Shape* shape : solid)
        volume += shape->GetVolume();
    // Meshes and height fields (on kinematic actors only) have no volume: an actor of nothing else takes
    // the given mass (else 1) with unit inertia at its frame; the caller moves it.
    const bool onlyMeshes = !solid.empty() && std::all_of(solid.begin(), solid.end(), [](const Shape* shape) {
        return shape->GetType() == ShapeType::kMesh || shape->GetType() == ShapeType::kHeightField;
    });
    // The emptiness test above matters because all_of is true for an empty list: without it, a
    // body with no solid shape would get a mass of 1 here instead of failing below.
    if (onlyMeshes)
    {
        principal.setIdentity();
        mass = totalMass > 0.0f ? totalMass : 1.0f;
        // The inertia equals the mass on each axis, so a given mass of 5 yields (5, 5, 5).
        inertia = btVector3(mass, mass, mass);
        return true;
    }
    float sum = 0.0f;
    for (size_t i = 0; i < solid.size(); ++i)
    {
        // A total mass wins over a density, and a density over the shapes' own values. Two shapes
        // of volume 1 and 3 get 2 and 6 from a total of 8; with a density of 2 instead they get 2
        // and 6 as well, but with a density of 3 they get 3 and 9.
        const float v = solid[i]->GetVolume();
        if (totalMass > 0.0f)
            masses[i] = totalMass * (v / volume);
        else if (density > 0.0f)
            masses[i] = density * v;
        else
            masses[i] =
                solid[i]->GetShapeMass() > 0.0f ? solid[i]->GetShapeMass() : solid[i]->GetDensity() * v;
        sum += masses[i];
    }
    // Tested after the loop, so a NaN from dividing by a zero volume is caught before it reaches
    // Bullet. The negated comparisons are true for NaN, which makes it fail too.
    if (!(volume > 0.0f) || !(sum >= kMinimumMass) || !std::isfinite(sum))
        return false;
    // A throwaway compound, built without an AABB tree, because Bullet offers the principal-axis
    // calculation on compounds. It borrows the shapes and leaves them intact when it goes.
    btCompoundShape compound(false, int(solid.size()));
    for (const Shape* shape : solid)
        compound.addChildShape(ToBullet(shape->GetLocalPose()), shape->GetBulletShape());
    // Fills principal with the centre of mass and principal axes in the actor's frame, and inertia
    // with the moments about those axes.
    compound.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    // Returns the requested total itself rather than the sum of the shares, which may differ by
    // rounding.
    mass = totalMass > 0.0f ? totalMass : sum;
    // Bullet takes a zero moment as an axis that cannot be turned, so each one is raised to the
    // minimum.
    for (int axis = 0; axis < 3; ++axis)
        inertia[axis] = std::max(inertia[axis], btScalar(kMinimumMass));
    return IsFinite(principal) && IsFinite(inertia);
}
} // namespace

std::vector<Shape*> Actor::SolidShapes() const
{
    std::vector<Shape*> solid;
    for (Shape* shape : m_Shapes)
        if (shape->IsSolid())
            solid.push_back(shape);
    return solid;
}

// Runs in a fixed order: shapes, mass frame, body, collision shape, world, then the settings that
// need the body in the world. On failure it returns false with the shapes made so far still in
// m_Shapes, where the destructor frees them.
bool Actor::Build(const ActorDesc& desc)
{
    // Shapes that need a kinematic actor look at the flags while they are made.
    if (m_Dynamic)
        m_BodyFlags = desc.body->flags;
    for (const ShapeDesc* shapeDesc : desc.shapes)
    {
        Shape* shape = MakeShape(*shapeDesc, "Scene::CreateActor");
        if (shape == nullptr)
            return false;
        m_Shapes.push_back(shape);
    }

    float mass = 0.0f;
    btVector3 inertia(0, 0, 0);
    if (m_Dynamic)
    {
        const BodyDesc& body = *desc.body;
        m_MassPose = body.massLocalPose;
        mass = body.mass;
        inertia = ToBullet(body.massSpaceInertia);
        // Either value missing is enough to run the calculation. A mass of 10 without inertia is
        // passed as the total and shared among the shapes; a mass of 0 is derived from the density
        // or from the shapes.
        if (mass == 0.0f || IsZero(body.massSpaceInertia))
        {
            btTransform principal;
            float computedMass = 0.0f;
            btVector3 computedInertia;
            if (!ComputeMassFrame(SolidShapes(), desc.density, body.mass, principal, computedMass,
                                  computedInertia))
            {
                KIT_ERROR(
                    GetSdk(), kErrorInvalidParameter,
                    "Scene::CreateActor: a body without mass or inertia needs solid shapes of some mass");
                return false;
            }
            mass = computedMass;
            // An inertia holds for the axes it was given in, so inertia and mass frame are
            // replaced together or not at all. With mass 0 and a given inertia, just the mass is
            // computed.
            if (IsZero(body.massSpaceInertia))
            {
                m_MassPose = FromBullet(principal);
                inertia = computedInertia;
            }
        }
        // The members keep the real mass and inertia because a kinematic body has mass 0 in
        // Bullet; ApplyMassProperties restores them when the flag is cleared.
        m_Mass = mass;
        m_Inertia = FromBullet(inertia);
        m_BodyFlags = body.flags;
        m_LinearDamping = body.linearDamping;
        m_AngularDamping = body.angularDamping;
        m_MaxAngularVelocity = body.maxAngularVelocity;
        m_SleepLinearVelocity = body.sleepLinearVelocity;
        m_SleepAngularVelocity = body.sleepAngularVelocity;
        m_SolverIterations = body.solverIterationCount;
        m_CCDMotionThreshold = body.CCDMotionThreshold;
        m_SleepEnergyThreshold = body.sleepEnergyThreshold;
        m_SleepDamping = body.sleepDamping;
        m_ContactReportThreshold = body.contactReportThreshold;
    }
    // Cached so that pose reads can skip the inverse. It has to be refreshed wherever m_MassPose
    // changes.
    m_MassPoseIsIdentity = IsIdentity(ToBullet(m_MassPose));

    m_EmptyShape = new btEmptyShape();
    // An actor at x = 10 with its mass frame at x = 2 puts the body at x = 12, both unrotated.
    // GetGlobalPose undoes this product.
    const btTransform start = ToBullet(desc.globalPose) * ToBullet(m_MassPose);
    // There is no motion state: poses are read from and written to the body directly. A mass of 0
    // is what makes the Bullet body static.
    btRigidBody::btRigidBodyConstructionInfo info(m_Dynamic ? btScalar(mass) : btScalar(0), nullptr,
                                                  m_EmptyShape, inertia);
    info.m_startWorldTransform = start;
    m_Body = new btRigidBody(info);
    // Trigger objects get the same pointer and tag, so both kinds of collision object lead back to
    // their actor.
    m_Body->setUserPointer(this);
    m_Body->setUserIndex3(kKitObjectTag);
    // This flag makes Bullet call the contact-added callback for the body's contacts.
    m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    RebuildCollision();

    btSoftRigidDynamicsWorld& world = m_Scene->GetBullet().world;
    const uint32_t groupBits = BodyGroupBits();
    world.addRigidBody(m_Body, int(groupBits), int(m_Scene->ActorFilterMask(groupBits)));
    m_InWorld = true;
    for (size_t i = 0; i < m_Triggers.size(); ++i)
    {
        // A trigger carries the bit of its own shape's group alone: group 3 gives 1 << 3 = 8.
        const uint32_t bits = 1u << m_TriggerShapes[i]->GetGroup();
        world.addCollisionObject(m_Triggers[i], int(bits), int(m_Scene->ActorFilterMask(bits)));
    }

    if (m_Dynamic)
    {
        const BodyDesc& body = *desc.body;
        m_Body->setDamping(m_LinearDamping, m_AngularDamping);
        // Passing 0 as the old flags makes each flag that is set count as changed. It runs after
        // addRigidBody, since adding a body gives it the world's gravity, and before the
        // velocities, which are multiplied by the factors set here.
        ApplyBodyFlags(0);
        m_Body->setLinearVelocity(ToBullet(body.linearVelocity) * m_Body->getLinearFactor());
        m_Body->setAngularVelocity(ToBullet(body.angularVelocity) * m_Body->getAngularFactor());
        RefreshSleepThresholds();
        RefreshCCD();
        if ((m_BodyFlags & kBodyKinematic) == 0)
        {
            // The counter is the time left before sleep, while Bullet counts slow time upwards. If
            // gDeactivationTime is 2, a counter of 0.4 starts Bullet's count at 1.6, and a counter
            // of 2 or more starts it at 0.
            if (body.wakeUpCounter == 0.0f)
                m_Body->setActivationState(ISLAND_SLEEPING);
            else
                m_Body->setDeactivationTime(std::max(0.0f, gDeactivationTime - body.wakeUpCounter));
        }
    }
    // Gives GuardAfterStep a pose to return to even if the first step goes wrong.
    SaveFinitePose();
    return true;
}

// Makes a shape for this actor without listing it: the caller must add the result to m_Shapes and
// rebuild the collision. Errors are reported under the operation name passed in, as Build and
// CreateShape share this path.
Shape* Actor::MakeShape(const ShapeDesc& desc, const char* operation)
{
    Sdk& sdk = GetSdk();
    if (!desc.IsValid())
    {
        KIT_ERROR(sdk, kErrorInvalidParameter, std::string(operation) + ": invalid shape description");
        return nullptr;
    }
    if (m_Scene->GetMaterialFromIndex(desc.materialIndex) == nullptr)
    {
        KIT_ERROR(sdk, kErrorInvalidParameter,
                  std::string(operation) + ": unknown material " + std::to_string(desc.materialIndex));
        return nullptr;
    }
    // Bullet's plane shape is infinite and meant for static objects. Kinematic actors are refused
    // too, since m_Dynamic is set for them.
    if (m_Dynamic && desc.GetType() == ShapeType::kPlane)
    {
        KIT_ERROR(sdk, kErrorInvalidParameter, std::string(operation) + ": a plane needs a static actor");
        return nullptr;
    }
    if (m_Dynamic && ShapeReach(desc) > kMaximumDynamicReach)
    {
        KIT_ERROR(sdk, kErrorInvalidParameter,
                  std::string(operation) + ": a dynamic shape must lie within 1e5 m of its actor");
        return nullptr;
    }
    Shape* shape = nullptr;
    switch (desc.GetType())
    {
    case ShapeType::kBox:
    {
        // The casts in this switch rely on GetType naming the description's concrete type.
        // btBoxShape takes half extents, so dimensions of (1, 2, 3) give a box of 2 x 4 x 6.
        const auto& box = static_cast<const BoxShapeDesc&>(desc);
        shape = new BoxShape(*this, box, new btBoxShape(ToBullet(box.dimensions)));
        break;
    }
    case ShapeType::kSphere:
    {
        const auto& sphere = static_cast<const SphereShapeDesc&>(desc);
        shape = new SphereShape(*this, sphere, new btSphereShape(sphere.radius));
        break;
    }
    case ShapeType::kCapsule:
    {
        // Bullet's capsule stands along Y, and its height runs between the centres of the caps:
        // radius 0.5 with height 2 is 3 long in all.
        const auto& capsule = static_cast<const CapsuleShapeDesc&>(desc);
        shape = new CapsuleShape(*this, capsule, new btCapsuleShape(capsule.radius, capsule.height));
        break;
    }
    case ShapeType::kPlane:
    {
        // The plane holds the points p with dot(normal, p) = d.
        const auto& plane = static_cast<const PlaneShapeDesc&>(desc);
        shape = new PlaneShape(*this, plane, new btStaticPlaneShape(ToBullet(plane.normal), plane.d));
        break;
    }
    default:
        shape = MakeMeshOrWheelShape(*this, desc, operation);
        if (shape == nullptr)
            return nullptr;
        break;
    }
    // This reference is given back through DropSkeletonReference, in ReleaseShape or the
    // destructor.
    if (desc.ccdSkeleton != nullptr)
        shape->SetSkeletonReference(desc.ccdSkeleton);
    return shape;
}

// Adds to the collision but leaves mass, inertia and, for a dynamic actor, the mass frame as they
// are; UpdateMassFromShapes brings those in line with the new set of shapes.
Shape* Actor::CreateShape(const ShapeDesc& desc)
{
    KIT_RECORD("CreateShape(" + Describe(desc) + ")");
    Shape* shape = MakeShape(desc, "Actor::CreateShape");
    if (shape == nullptr)
        return nullptr;
    m_Shapes.push_back(shape);
    RebuildCollision();
    return shape;
}

// Deletes the shape, so the reference and pointers to it are dead after a successful call. Like
// CreateShape, it leaves a dynamic actor's mass alone.
void Actor::ReleaseShape(Shape& shape)
{
    auto found = std::find(m_Shapes.begin(), m_Shapes.end(), &shape);
    if (found == m_Shapes.end())
    {
        KIT_ERROR(GetSdk(), kErrorInvalidOperation, "Actor::ReleaseShape: the shape is not on this actor");
        return;
    }
    // Recorded after the ownership check and before the deletion, because it reads the shape's
    // name.
    KIT_RECORD("ReleaseShape(" + std::string(shape.Name()) + ")");
    // The shape leaves the list first so that the rebuild works without it. The rebuild then drops
    // the old compound and trigger objects that may still point at its Bullet shape, and only
    // after that can the shape be deleted.
    m_Shapes.erase(found);
    m_Scene->ForgetShape(shape);
    RebuildCollision();
    GetSdk().DropSkeletonReference(shape.GetCCDSkeleton());
    delete &shape;
}

// m_Triggers and m_TriggerShapes are parallel: entry i of one belongs to entry i of the other, so
// they are emptied together. The trigger objects are owned here, their collision shapes are not.
void Actor::ReleaseTriggerObjects()
{
    btSoftRigidDynamicsWorld& world = m_Scene->GetBullet().world;
    for (btCollisionObject* trigger : m_Triggers)
    {
        if (m_InWorld)
            world.removeCollisionObject(trigger);
        delete trigger;
    }
    m_Triggers.clear();
    m_TriggerShapes.clear();
}

// Must run after a change to m_Shapes or m_MassPose. It sorts the shapes into solids and triggers,
// gives the body its collision shape, makes new trigger objects and refreshes filter and CCD. A
// caller that changed m_MassPose itself must set the actor's pose again afterwards, because the
// pose read here already uses the new mass frame with the old body transform.
void Actor::RebuildCollision()
{
    // Read before a static actor's mass frame changes below; later the same expression would give
    // another pose.
    const Mat34 actorPose = GetGlobalPose();
    const btTransform oldMassPose = ToBullet(m_MassPose);
    ReleaseTriggerObjects();

    // A static actor of one shape is that shape, trigger or not.
    const bool singleStatic = !m_Dynamic && m_Shapes.size() == 1;
    std::vector<Shape*> solid;
    for (Shape* shape : m_Shapes)
        if (singleStatic || shape->IsSolid())
            solid.push_back(shape);
        else if (shape->IsTrigger() && shape->GetType() != ShapeType::kWheel) // a wheel is never a trigger
            m_TriggerShapes.push_back(shape);

    if (!m_Dynamic)
    {
        // With two or more shapes, or none, a static actor's mass frame is the identity. Adding a
        // second shape therefore moves the body's origin from the first shape back to the actor's
        // origin.
        m_MassPose = solid.size() == 1 ? solid[0]->GetBulletLocalPose() : Mat34();
        m_MassPoseIsIdentity = IsIdentity(ToBullet(m_MassPose));
    }
    const btTransform massInverse = ToBullet(m_MassPose).inverse();
    btCollisionShape* collision = m_EmptyShape;
    btCompoundShape* compound = nullptr;
    // The relative pose decides: with the mass frame at x = 2, a single shape at x = 2 is used
    // directly, while one at x = 5 becomes a compound child at x = 3.
    if (solid.size() == 1 && IsIdentity(massInverse * ToBullet(solid[0]->GetBulletLocalPose())))
        collision = solid[0]->GetBulletShape();
    else if (!solid.empty())
    {
        // The first argument gives the compound an AABB tree, which lets Bullet find the touched
        // children without testing them one by one.
        compound = new btCompoundShape(true, int(solid.size()));
        for (Shape* shape : solid)
            compound->addChildShape(massInverse * ToBullet(shape->GetBulletLocalPose()), shape->GetBulletShape());
        collision = compound;
    }
    // The body takes the new shape before the old compound is deleted, since until then it points
    // at that compound.
    m_Body->setCollisionShape(collision);
    delete m_Compound;
    m_Compound = compound;

    // Worked out from scratch each time: a static actor that was a lone trigger gets its contact
    // response back once it has a second shape.
    int flags = m_Body->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (singleStatic && m_Shapes[0]->IsTrigger())
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    m_Body->setCollisionFlags(flags);
    // Changing a static actor's mass frame must not move the actor. If it stands at x = 10 and the
    // frame goes from x = 2 to the identity, the body has to go from x = 12 to x = 10.
    if (!(ToBullet(m_MassPose) == oldMassPose))
        SetBodyTransform(actorPose, true);

    for (Shape* shape : m_TriggerShapes)
    {
        btCollisionObject* trigger = new btCollisionObject();
        trigger->setCollisionShape(shape->GetBulletShape());
        trigger->setWorldTransform(ToBullet(actorPose) * ToBullet(shape->GetBulletLocalPose()));
        trigger->setUserPointer(this);
        trigger->setUserIndex3(kKitObjectTag);
        int triggerFlags =
            btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        // A dynamic actor's triggers are moved by BeforeStep, so they are kinematic and kept from
        // falling asleep.
        if (m_Dynamic)
        {
            triggerFlags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            trigger->setActivationState(DISABLE_DEACTIVATION);
        }
        else
            triggerFlags |= btCollisionObject::CF_STATIC_OBJECT;
        trigger->setCollisionFlags(triggerFlags);
        m_Triggers.push_back(trigger);
    }
    // During Build this is skipped, and Build adds the triggers itself once the body is in the
    // world.
    if (m_InWorld)
    {
        btSoftRigidDynamicsWorld& world = m_Scene->GetBullet().world;
        for (size_t i = 0; i < m_Triggers.size(); ++i)
        {
            const uint32_t bits = 1u << m_TriggerShapes[i]->GetGroup();
            world.addCollisionObject(m_Triggers[i], int(bits), int(m_Scene->ActorFilterMask(bits)));
        }
        // Forced, because the body's shape may have changed even where its group bits did not.
        RefreshFilter(true);
    }
    // The set of shapes, and with it the smallest skeleton radius, may be different now.
    RefreshCCD();
}

// Broadphase filter: the actor's groups are the union of its solid shapes' groups; child pairs are
// decided by the scene's table in the compound callbacks. A changed filter (or shape) gets a new proxy,
// which drops the old pairs and finds the overlaps anew.
void Actor::RefreshFilter(bool force)
{
    if (!m_InWorld)
        return;
    btSoftRigidDynamicsWorld& world = m_Scene->GetBullet().world;
    const uint32_t groupBits = BodyGroupBits();
    bool woken = false;
    auto apply = [&](btCollisionObject* object, uint32_t bits, bool forceObject)
    {
        // An object without a proxy is not in the broadphase and has nothing to refresh.
        btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        if (proxy == nullptr)
            return;
        const int group = int(bits);
        const int mask = int(m_Scene->ActorFilterMask(bits));
        if (!forceObject && proxy->m_collisionFilterGroup == group && proxy->m_collisionFilterMask == mask)
            return;
        // Written before the call below, which builds the new proxy from the group and mask stored
        // in the old one.
        proxy->m_collisionFilterGroup = group;
        proxy->m_collisionFilterMask = mask;
        world.refreshBroadphaseProxy(object);
        woken = true;
    };
    // A compound is refreshed even when its bits are unchanged: if two children swap groups 1 and
    // 2, the union is 2 | 4 = 6 before and after, yet the child pairs have changed.
    apply(m_Body, groupBits, force || m_Compound != nullptr);
    for (size_t i = 0; i < m_Triggers.size(); ++i)
        apply(m_Triggers[i], 1u << m_TriggerShapes[i]->GetGroup(), force);
    // A sleeping body whose contacts went with its old proxy must not float where they held it.
    if (woken && m_Dynamic && m_Body->getActivationState() == ISLAND_SLEEPING)
    {
        m_Body->setActivationState(ACTIVE_TAG);
        // Restarts the count, so the body does not fall asleep again on slow time from before.
        m_Body->setDeactivationTime(0);
    }
}

// The body's broadphase groups: one bit per group of the shapes it carries (none for the empty shape).
uint32_t Actor::BodyGroupBits() const
{
    // With zero bits, Bullet's group and mask test lets no pair through, so an actor of triggers
    // alone has a body that touches nothing.
    if (m_Body->getCollisionShape() == m_EmptyShape)
        return 0;
    const bool singleStatic = !m_Dynamic && m_Shapes.size() == 1;
    uint32_t bits = 0;
    // Shapes in groups 1 and 3 give 2 | 8 = 10. The shift needs groups below 32. A lone static
    // shape counts even as a trigger, because the body itself carries it.
    for (const Shape* shape : m_Shapes)
        if (singleStatic || shape->IsSolid())
            bits |= 1u << shape->GetGroup();
    return bits;
}

// Stores the actor's own group and refreshes no filter; BodyGroupBits reads the groups of the
// shapes.
void Actor::SetGroup(uint16_t group)
{
    KIT_RECORD("SetGroup(" + std::to_string(group) + ")");
    m_Group = group;
}

// Poses ---------------------------------------------------------------------------------------------------
Mat34 Actor::GetGlobalPose() const
{
    // The body's transform is actor pose times mass frame, so the inverse is multiplied from the
    // right. With an identity frame the two are the same, and the inverse is saved.
    if (m_MassPoseIsIdentity)
        return FromBullet(m_Body->getWorldTransform());
    return FromBullet(m_Body->getWorldTransform() * ToBullet(m_MassPose).inverse());
}

Vec3 Actor::GetGlobalPosition() const
{
    return GetGlobalPose().t;
}

Mat33 Actor::GetGlobalOrientation() const
{
    return GetGlobalPose().M;
}

Quat Actor::GetGlobalOrientationQuat() const
{
    return QuatFromMat33(GetGlobalPose().M);
}

// A teleport takes effect at once: body, triggers and, in the world, their bounding boxes.
// Otherwise only the world transform is written, and the interpolation transform stays behind;
// from the gap between the two Bullet derives a kinematic body's velocity in the step. Triggers
// are then left to BeforeStep.
void Actor::SetBodyTransform(const Mat34& actorPose, bool teleport)
{
    const btTransform body =
        m_MassPoseIsIdentity ? ToBullet(actorPose) : ToBullet(actorPose) * ToBullet(m_MassPose);
    if (teleport)
    {
        m_Body->setCenterOfMassTransform(body);
        for (size_t i = 0; i < m_Triggers.size(); ++i)
            m_Triggers[i]->setWorldTransform(ToBullet(actorPose) * ToBullet(m_TriggerShapes[i]->GetBulletLocalPose()));
        // Without this the broadphase would keep the old boxes until the next step, and queries
        // made before it would look in the old place.
        if (m_InWorld)
        {
            m_Scene->GetBullet().world.updateSingleAabb(m_Body);
            for (btCollisionObject* trigger : m_Triggers)
                m_Scene->GetBullet().world.updateSingleAabb(trigger);
        }
    }
    else
        m_Body->setWorldTransform(body);
}

void Actor::SetGlobalPose(const Mat34& pose)
{
    KIT_RECORD("SetGlobalPose(" + FormatPose(pose) + ")");
    PlacePose(pose, "SetGlobalPose");
}

// Keeps the current orientation. The pose is checked as a whole in PlacePose, so a bad position
// leaves the actor where it was.
void Actor::SetGlobalPosition(const Vec3& position)
{
    Mat34 pose = GetGlobalPose();
    pose.t = position;
    KIT_RECORD("SetGlobalPosition" + FormatVec(position));
    PlacePose(pose, "SetGlobalPosition");
}

void Actor::SetGlobalOrientation(const Mat33& orientation)
{
    Mat34 pose = GetGlobalPose();
    pose.M = orientation;
    KIT_RECORD("SetGlobalOrientation" + FormatPose(pose));
    PlacePose(pose, "SetGlobalOrientation");
}

// A checked pose becomes the body's at once and drops a pending kinematic target.
void Actor::PlacePose(const Mat34& pose, const char* operation)
{
    if (!CheckPose(pose, operation))
        return;
    SetBodyTransform(pose, true);
    m_HasTarget = false;
    // GuardAfterStep skips static and sleeping bodies, so a pose set by hand has to be saved here.
    // Otherwise a later recovery could return the body to where it stood before the move.
    SaveFinitePose();
}

void Actor::SetGlobalOrientationQuat(const Quat& q)
{
    // Tested before the conversion to a matrix. A finite quaternion is recorded by
    // SetGlobalOrientation, in matrix form.
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
    {
        KIT_RECORD("SetGlobalOrientationQuat(non-finite)");
        KIT_ERROR(GetSdk(), kErrorInvalidParameter,
                  "Actor::SetGlobalOrientationQuat: pose is not finite or out of range");
        return;
    }
    SetGlobalOrientation(Mat33FromQuat(q));
}

// Only stores the target; the actor moves when BeforeStep runs with stepping set. A second call
// before that replaces the first.
void Actor::MoveGlobalPose(const Mat34& pose)
{
    KIT_RECORD("MoveGlobalPose(" + FormatPose(pose) + ")");
    if (!CheckDynamic("MoveGlobalPose") || !CheckPose(pose, "MoveGlobalPose"))
        return;
    if ((m_BodyFlags & kBodyKinematic) == 0)
    {
        KIT_ERROR(GetSdk(), kErrorInvalidOperation, "Actor::MoveGlobalPose: the actor is not kinematic");
        return;
    }
    m_Target = pose;
    m_HasTarget = true;
}

void Actor::MoveGlobalPosition(const Vec3& position)
{
    // Builds on a pending target if there is one, so MoveGlobalPosition followed by
    // MoveGlobalOrientation before the same step reaches both. Starting from the current pose
    // would lose the first call.
    Mat34 pose = m_HasTarget ? m_Target : GetGlobalPose();
    pose.t = position;
    MoveGlobalPose(pose);
}

void Actor::MoveGlobalOrientation(const Mat33& orientation)
{
    Mat34 pose = m_HasTarget ? m_Target : GetGlobalPose();
    pose.M = orientation;
    MoveGlobalPose(pose);
}

void Actor::MoveGlobalOrientationQuat(const Quat& q)
{
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
    {
        KIT_ERROR(GetSdk(), kErrorInvalidParameter,
                  "Actor::MoveGlobalPose: pose is not finite or out of range");
        return;
    }
    MoveGlobalOrientation(Mat33FromQuat(q));
}

// Kinematic targets are reached in the step: the body starts the step at its target and Bullet derives
// its velocity from the move. Triggers follow the actor.
void Actor::BeforeStep(bool stepping)
{
    // Without stepping, the target stays pending and just the triggers are brought up to date.
    if (stepping && m_HasTarget)
    {
        SetBodyTransform(m_Target, false);
        m_HasTarget = false;
    }
    if (!m_Triggers.empty() && m_Dynamic)
    {
        // Read after the target has been applied, so the triggers start the step where the body
        // does. Static actors are left out, as their triggers are placed by RebuildCollision and
        // by teleports.
        const btTransform pose = ToBullet(GetGlobalPose());
        for (size_t i = 0; i < m_Triggers.size(); ++i)
            m_Triggers[i]->setWorldTransform(pose * ToBullet(m_TriggerShapes[i]->GetBulletLocalPose()));
    }
}

// Makes no check of its own: callers must come here with a finite transform. It stores the body's
// transform, not the actor's pose, so it has to be renewed when the mass frame changes.
void Actor::SaveFinitePose()
{
    std::memcpy(m_LastFinite, &m_Body->getWorldTransform(), sizeof(m_LastFinite));
}

// Meant to run after a step: it either saves the new pose or puts a lost body back at the saved
// one.
void Actor::GuardAfterStep()
{
    // A static body never moves; Bullet leaves a sleeping one as it was.
    if (!m_Dynamic || m_Body->getActivationState() == ISLAND_SLEEPING)
        return;
    // DISABLE_SIMULATION counts as lost because Bullet sets it on a body whose bounding box has
    // grown too large, even with finite numbers.
    const bool lost = !IsFinite(m_Body->getWorldTransform()) || !IsFinite(m_Body->getLinearVelocity()) ||
                      !IsFinite(m_Body->getAngularVelocity()) ||
                      m_Body->getActivationState() == DISABLE_SIMULATION;
    if (!lost)
    {
        SaveFinitePose();
        return;
    }
    btTransform last;
    std::memcpy(static_cast<void*>(&last), m_LastFinite, sizeof(m_LastFinite));
    // The velocities are cleared before the transform is set, because setCenterOfMassTransform
    // copies them into the interpolation velocities, where a NaN would live on.
    m_Body->setLinearVelocity(btVector3(0, 0, 0));
    m_Body->setAngularVelocity(btVector3(0, 0, 0));
    m_Body->clearForces();
    m_Body->setCenterOfMassTransform(last);
    const bool kinematic = (m_BodyFlags & kBodyKinematic) != 0;
    // Forced, since setActivationState does not leave DISABLE_SIMULATION or DISABLE_DEACTIVATION.
    m_Body->forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    m_Body->setDeactivationTime(0);
    m_Scene->GetBullet().world.updateSingleAabb(m_Body);
    // The recovery happens each time, the report once per actor, so a body that is lost in step
    // after step does not flood the error output.
    if (!m_LostReported)
    {
        m_LostReported = true;
        KIT_ERROR(GetSdk(), kErrorInternal,
                  "Scene::Simulate: " + m_Name +
                      " lost its pose or velocity in the step; it is back at its last "
                      "finite pose, at rest");
    }
}

bool Actor::IsAwakeDynamic() const
{
    // isActive is also true for DISABLE_DEACTIVATION, so kinematic actors have to be ruled out by
    // their flag.
    return m_Dynamic && (m_BodyFlags & kBodyKinematic) == 0 && m_Body->isActive();
}

// Body flags ----------------------------------------------------------------------------------------------
void Actor::RaiseBodyFlag(uint32_t flag)
{
    KIT_RECORD("RaiseBodyFlag(" + std::to_string(flag) + ")");
    if (!CheckDynamic("RaiseBodyFlag"))
        return;
    const uint32_t old = m_BodyFlags;
    m_BodyFlags |= flag;
    ApplyBodyFlags(old);
}

void Actor::ClearBodyFlag(uint32_t flag)
{
    KIT_RECORD("ClearBodyFlag(" + std::to_string(flag) + ")");
    if (!CheckDynamic("ClearBodyFlag"))
        return;
    // Only a call that would really end the kinematic state is checked. It is then refused as a
    // whole, so other bits in the same call stay set too.
    if ((flag & kBodyKinematic) != 0 && (m_BodyFlags & kBodyKinematic) != 0)
        for (const Shape* shape : m_Shapes)
            if (shape->GetType() == ShapeType::kMesh || shape->GetType() == ShapeType::kHeightField)
            {
                KIT_ERROR(GetSdk(), kErrorInvalidOperation,
                          "Actor::ClearBodyFlag: an actor with a triangle mesh or height field stays kinematic");
                return;
            }
    const uint32_t old = m_BodyFlags;
    m_BodyFlags &= ~flag;
    ApplyBodyFlags(old);
}

// Gravity off: BT_DISABLE_WORLD_GRAVITY and no gravity of the body's own. Frozen axes: Bullet's linear and
// angular factors (world axes), with the velocity along a newly frozen axis dropped. Kinematic: a body of
// infinite mass (inverse mass 0) flagged CF_KINEMATIC_OBJECT that never sleeps.
void Actor::ApplyBodyFlags(uint32_t old)
{
    // The exclusive or picks the bits that differ: old 0101 and new 0110 give 0011, and just those
    // are passed on to Bullet.
    const uint32_t changed = old ^ m_BodyFlags;
    // Gravity is set up even when no flag differs, as in Build for a body without flags. A later
    // call with old flags of 0 also lands here and sets the gravity again.
    const bool initial = old == 0 && !m_Body->isKinematicObject();
    if ((changed & kBodyDisableGravity) != 0 || initial)
    {
        if ((m_BodyFlags & kBodyDisableGravity) != 0)
        {
            m_Body->setFlags(m_Body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            m_Body->setGravity(btVector3(0, 0, 0));
        }
        else
        {
            m_Body->setFlags(m_Body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            m_Body->setGravity(ToBullet(m_Scene->GetGravity()));
        }
    }
    if ((changed & kBodyFrozen) != 0)
    {
        // A frozen Y position gives the linear factor (1, 0, 1): forces and velocity along Y are
        // multiplied by 0, the rest passes unchanged.
        const uint32_t f = m_BodyFlags;
        const btVector3 linear((f & kBodyFrozenPosX) ? 0 : 1, (f & kBodyFrozenPosY) ? 0 : 1,
                               (f & kBodyFrozenPosZ) ? 0 : 1);
        const btVector3 angular((f & kBodyFrozenRotX) ? 0 : 1, (f & kBodyFrozenRotY) ? 0 : 1,
                                (f & kBodyFrozenRotZ) ? 0 : 1);
        m_Body->setLinearFactor(linear);
        m_Body->setAngularFactor(angular);
        m_Body->setLinearVelocity(m_Body->getLinearVelocity() * linear);
        m_Body->setAngularVelocity(m_Body->getAngularVelocity() * angular);
    }
    if ((changed & kBodyKinematic) != 0)
    {
        // Comes first because setMassProps changes the static flag, and it already reads the new
        // m_BodyFlags.
        ApplyMassProperties();
        if ((m_BodyFlags & kBodyKinematic) != 0)
        {
            m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            m_Body->setLinearVelocity(btVector3(0, 0, 0));
            m_Body->setAngularVelocity(btVector3(0, 0, 0));
            // Bullet derives a kinematic body's velocity from this transform to the current one,
            // so a stale value would show up as a sudden velocity in the first kinematic step.
            m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
            m_Body->forceActivationState(DISABLE_DEACTIVATION);
        }
        else
        {
            m_Body->setCollisionFlags(m_Body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            // Forced, because setActivationState would leave a body in DISABLE_DEACTIVATION, and
            // it could then not fall asleep again.
            m_Body->forceActivationState(ACTIVE_TAG);
            m_Body->setDeactivationTime(0);
            m_HasTarget = false;
        }
        if ((m_BodyFlags & kBodyDisableGravity) == 0)
            m_Body->setGravity(ToBullet(m_Scene->GetGravity()));
    }
}

// Passes m_Mass and m_Inertia to Bullet, or zeros while the actor is kinematic. A mass set during
// that time is thus kept and takes effect when the flag is cleared.
void Actor::ApplyMassProperties()
{
    if ((m_BodyFlags & kBodyKinematic) != 0)
    {
        m_Body->setMassProps(0, btVector3(0, 0, 0));
        // setMassProps marks a massless body static; a kinematic body stays in the dynamic lists.
        m_Body->setCollisionFlags(m_Body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    }
    else
    {
        m_Body->setMassProps(m_Mass, ToBullet(m_Inertia));
        // Bullet holds a body's gravity as a force, mass times acceleration, so it is set again
        // for the new mass.
        if ((m_BodyFlags & kBodyDisableGravity) == 0)
            m_Body->setGravity(ToBullet(m_Scene->GetGravity()));
    }
    // Derives the world-space inverse inertia from the new values at once, for impulses applied
    // before the next step.
    m_Body->updateInertiaTensor();
}

// Velocities and damping
// --------------------------------------------------------------------------------------
void Actor::SetLinearVelocity(const Vec3& velocity)
{
    KIT_RECORD("SetLinearVelocity" + FormatVec(velocity));
    if (!CheckDynamic("SetLinearVelocity") || !CheckVector(velocity, "SetLinearVelocity"))
        return;
    // The factor is 0 on frozen axes, so a velocity set here cannot move the body along them.
    m_Body->setLinearVelocity(ToBullet(velocity) * m_Body->getLinearFactor());
    // Setting a zero velocity does not wake a sleeping body.
    if (!IsZero(velocity))
        m_Body->activate();
}

void Actor::SetAngularVelocity(const Vec3& velocity)
{
    KIT_RECORD("SetAngularVelocity" + FormatVec(velocity));
    if (!CheckDynamic("SetAngularVelocity") || !CheckVector(velocity, "SetAngularVelocity"))
        return;
    m_Body->setAngularVelocity(ToBullet(velocity) * m_Body->getAngularFactor());
    if (!IsZero(velocity))
        m_Body->activate();
}

Vec3 Actor::GetLinearVelocity() const
{
    return m_Dynamic ? FromBullet(m_Body->getLinearVelocity()) : Vec3();
}

Vec3 Actor::GetPendingForce() const
{
    // The sum of the forces applied to the body and not yet cleared, without the effect of
    // impulses, which change the velocity directly.
    return m_Dynamic ? FromBullet(m_Body->getTotalForce()) : Vec3();
}

Vec3 Actor::GetAngularVelocity() const
{
    return m_Dynamic ? FromBullet(m_Body->getAngularVelocity()) : Vec3();
}

void Actor::SetLinearDamping(float damping)
{
    KIT_RECORD("SetLinearDamping(" + FormatFloat(damping) + ")");
    if (!CheckDynamic("SetLinearDamping") || !CheckPositive(damping, 0.0f, "SetLinearDamping"))
        return;
    m_LinearDamping = damping;
    // Bullet takes both dampings in one call, so the other is passed again from its member. Bullet
    // clamps them to 0..1, while the member keeps the value as given: a damping of 3 is saved as 3
    // and acts as 1.
    m_Body->setDamping(m_LinearDamping, m_AngularDamping);
}

void Actor::SetAngularDamping(float damping)
{
    KIT_RECORD("SetAngularDamping(" + FormatFloat(damping) + ")");
    if (!CheckDynamic("SetAngularDamping") || !CheckPositive(damping, 0.0f, "SetAngularDamping"))
        return;
    m_AngularDamping = damping;
    m_Body->setDamping(m_LinearDamping, m_AngularDamping);
}

void Actor::SetMaxAngularVelocity(float maximum)
{
    KIT_RECORD("SetMaxAngularVelocity(" + FormatFloat(maximum) + ")");
    if (!CheckDynamic("SetMaxAngularVelocity"))
        return;
    if (!(maximum == -1.0f || (std::isfinite(maximum) && maximum > 0.0f)))
    {
        KIT_ERROR(GetSdk(), kErrorInvalidParameter,
                  "Actor::SetMaxAngularVelocity: value is not finite or too small");
        return;
    }
    m_MaxAngularVelocity = maximum;
}

// A stored -1 is resolved on each read, so a later change of the SDK parameter shows up for actors
// that use the default.
float Actor::GetMaxAngularVelocity() const
{
    return m_MaxAngularVelocity >= 0.0f ? m_MaxAngularVelocity
                                        : GetSdk().GetParameter(Parameter::kMaxAngularVelocity);
}

// Forces
// ------------------------------------------------------------------------------------------------------
namespace
{
// An enum class variable can hold a number outside its enumerators through a cast, so the mode is
// checked before it is used.
bool KnownMode(ForceMode mode)
{
    return mode == ForceMode::kForce || mode == ForceMode::kImpulse || mode == ForceMode::kVelocityChange ||
           mode == ForceMode::kAcceleration;
}

const char* ModeText(ForceMode mode)
{
    switch (mode)
    {
    case ForceMode::kForce:
        return "force";
    case ForceMode::kImpulse:
        return "impulse";
    case ForceMode::kVelocityChange:
        return "velocity change";
    case ForceMode::kAcceleration:
        return "acceleration";
    }
    // Reached for an invalid mode, since ApplyForce and ApplyTorque record the call before they
    // check it.
    return "unknown";
}
} // namespace

// Shared path of the force methods: record, check, bring the force into world axes, scale it by
// mode, then apply it. A null position means the centre of mass and thus no torque.
void Actor::ApplyForce(const Vec3& force, const Vec3* position, bool localForce, bool localPosition,
                       ForceMode mode, bool wakeUp, const char* operation)
{
    KIT_RECORD(std::string(operation) + FormatVec(force) +
               (position != nullptr ? " at " + FormatVec(*position) : "") + ", " + ModeText(mode) +
               (wakeUp ? "" : ", no wake"));
    if (!CheckDynamic(operation) || !CheckVector(force, operation) ||
        (position != nullptr && !CheckVector(*position, operation)))
        return;
    if (!KnownMode(mode))
    {
        KIT_ERROR(GetSdk(), kErrorInvalidParameter,
                  std::string("Actor::") + operation + ": unknown force mode");
        return;
    }
    // Kinematic actors ignore forces without an error. This comes after the checks, so bad
    // arguments are still reported for them.
    if ((m_BodyFlags & kBodyKinematic) != 0)
        return;
    // "Local" means the actor's frame, not the mass frame, which may be shifted and turned against
    // it.
    const btTransform actorPose = ToBullet(GetGlobalPose());
    btVector3 f = ToBullet(force);
    if (localForce)
        f = actorPose.getBasis() * f;
    // Bullet divides by the mass, so these modes multiply by it first. At mass 2, an acceleration
    // of 10 becomes a force of 20, and a velocity change of 3 becomes an impulse of 6 that adds 3
    // to the velocity.
    if (mode == ForceMode::kAcceleration || mode == ForceMode::kVelocityChange)
        f *= m_Mass;
    const bool impulse = mode == ForceMode::kImpulse || mode == ForceMode::kVelocityChange;
    if (position == nullptr)
    {
        if (impulse)
            m_Body->applyCentralImpulse(f);
        else
            m_Body->applyCentralForce(f);
    }
    else
    {
        const btVector3 point = localPosition ? actorPose * ToBullet(*position) : ToBullet(*position);
        // Bullet expects the lever arm from the centre of mass in world axes, not a point.
        const btVector3 offset = point - m_Body->getCenterOfMassPosition();
        if (impulse)
            m_Body->applyImpulse(f, offset);
        else
            m_Body->applyForce(f, offset);
    }
    // Without this, a body that sleeps stays asleep.
    if (wakeUp)
        m_Body->activate();
}

void Actor::ApplyTorque(const Vec3& torque, bool local, ForceMode mode, bool wakeUp, const char* operation)
{
    KIT_RECORD(std::string(operation) + FormatVec(torque) + ", " + ModeText(mode) +
               (wakeUp ? "" : ", no wake"));
    if (!CheckDynamic(operation) || !CheckVector(torque, operation))
        return;
    if (!KnownMode(mode))
    {
        KIT_ERROR(GetSdk(), kErrorInvalidParameter,
                  std::string("Actor::") + operation + ": unknown force mode");
        return;
    }
    if ((m_BodyFlags & kBodyKinematic) != 0)
        return;
    btVector3 t = ToBullet(torque);
    if (local)
        t = ToBullet(GetGlobalPose()).getBasis() * t;
    if (mode == ForceMode::kAcceleration || mode == ForceMode::kVelocityChange)
    {
        // World inertia times the angular acceleration (or velocity change).
        const btMatrix3x3& basis = m_Body->getWorldTransform().getBasis();
        // m_Inertia lies along the body's axes, so the vector is turned into them, scaled per axis
        // and turned back. For an unturned body of inertia (1, 2, 4), an acceleration of (0, 3, 0)
        // needs a torque of (0, 6, 0). The body's basis is used, not the actor's, as the mass
        // frame may be rotated.
        t = basis * ((basis.transpose() * t) * ToBullet(m_Inertia));
    }
    if (mode == ForceMode::kImpulse || mode == ForceMode::kVelocityChange)
        m_Body->applyTorqueImpulse(t);
    else
        m_Body->applyTorque(t);
    if (wakeUp)
        m_Body->activate();
}

// This and the wrappers that follow only choose the frames of force and point; "Local" before
// Force refers to the direction, "Local" before Pos to the point. Each passes its own name for the
// recording and the error messages.
void Actor::AddForce(const Vec3& force, ForceMode mode, bool wakeUp)
{
    ApplyForce(force, nullptr, false, false, mode, wakeUp, "AddForce");
}
void Actor::AddLocalForce(const Vec3& force, ForceMode mode, bool wakeUp)
{
    ApplyForce(force, nullptr, true, false, mode, wakeUp, "AddLocalForce");
}
void Actor::AddForceAtPos(const Vec3& force, const Vec3& position, ForceMode mode, bool wakeUp)
{
    ApplyForce(force, &position, false, false, mode, wakeUp, "AddForceAtPos");
}
void Actor::AddForceAtLocalPos(const Vec3& force, const Vec3& position, ForceMode mode, bool wakeUp)
{
    ApplyForce(force, &position, false, true, mode, wakeUp, "AddForceAtLocalPos");
}
void Actor::AddLocalForceAtPos(const Vec3& force, const Vec3& position, ForceMode mode, bool wakeUp)
{
    ApplyForce(force, &position, true, false, mode, wakeUp, "AddLocalForceAtPos");
}
void Actor::AddLocalForceAtLocalPos(const Vec3& force, const Vec3& position, ForceMode mode, bool wakeUp)
{
    ApplyForce(force, &position, true, true, mode, wakeUp, "AddLocalForceAtLocalPos");
}
void Actor::AddTorque(const Vec3& torque, ForceMode mode, bool wakeUp)
{
    ApplyTorque(torque, false, mode, wakeUp, "AddTorque");
}
void Actor::AddLocalTorque(const Vec3& torque, ForceMode mode, bool wakeUp)
{
    ApplyTorque(torque, true, mode, wakeUp, "AddLocalTorque");
}

// Mass ----------------------------------------------------------------------------------------------------
void Actor::SetMass(float mass)
{
    KIT_RECORD("SetMass(" + FormatFloat(mass) + ")");
    if (!CheckDynamic("SetMass") || !CheckPositive(mass, kMinimumMass, "SetMass"))
        return;
    m_Mass = mass;
    ApplyMassProperties();
}

// The three moments are about the axes of the mass frame, not those of the actor.
void Actor::SetMassSpaceInertiaTensor(const Vec3& inertia)
{
    KIT_RECORD("SetMassSpaceInertiaTensor" + FormatVec(inertia));
    if (!CheckDynamic("SetMassSpaceInertiaTensor"))
        return;
    if (!IsFinite(inertia) || !AtLeast(inertia, kMinimumMass))
    {
        KIT_ERROR(GetSdk(), kErrorInvalidParameter,
                  "Actor::SetMassSpaceInertiaTensor: value is not finite or too small");
        return;
    }
    m_Inertia = inertia;
    ApplyMassProperties();
}

// Keeps the rotation of the mass frame. The check here comes before the call below so that an
// error names this method; a valid call is recorded under both names.
void Actor::SetCMassOffsetLocalPosition(const Vec3& position)
{
    Mat34 pose = m_MassPose;
    pose.t = position;
    KIT_RECORD("SetCMassOffsetLocalPosition" + FormatVec(position));
    if (!CheckDynamic("SetCMassOffsetLocalPosition") || !CheckPose(pose, "SetCMassOffsetLocalPosition"))
        return;
    SetCMassOffsetLocalPose(pose);
}

// Moves the centre of mass within the actor while the actor stays in place. Mass and inertia keep
// their values, the inertia now about the new axes.
void Actor::SetCMassOffsetLocalPose(const Mat34& pose)
{
    KIT_RECORD("SetCMassOffsetLocalPose(" + FormatPose(pose) + ")");
    if (!CheckDynamic("SetCMassOffsetLocalPose") || !CheckPose(pose, "SetCMassOffsetLocalPose"))
        return;
    // Has to be read before m_MassPose changes, because GetGlobalPose divides the mass frame out
    // of the body's transform.
    const Mat34 actorPose = GetGlobalPose();
    const btVector3 linear = m_Body->getLinearVelocity(), angular = m_Body->getAngularVelocity();
    m_MassPose = pose;
    m_MassPoseIsIdentity = IsIdentity(ToBullet(m_MassPose));
    // The child poses in the compound are relative to the mass frame and must be worked out anew.
    RebuildCollision();
    // Corrects the body for the new frame: with the actor at x = 10 and the frame moved from x = 2
    // to x = 3, the body goes from x = 12 to x = 13. It also puts the triggers back, which the
    // rebuild placed from the uncorrected pose.
    SetBodyTransform(actorPose, true);
    m_Body->setLinearVelocity(linear);
    m_Body->setAngularVelocity(angular);
    // The transform saved earlier belongs to the old mass frame and would bring the actor back in
    // the wrong place.
    SaveFinitePose();
}

Vec3 Actor::GetCMassLocalPosition() const
{
    return m_MassPose.t;
}

Mat34 Actor::GetCMassLocalPose() const
{
    return m_MassPose;
}

Vec3 Actor::GetCMassGlobalPosition() const
{
    return FromBullet(m_Body->getCenterOfMassPosition());
}

// Derives mass, inertia and mass frame from the solid shapes. A positive total mass takes
// precedence over the density; with both 0, the shapes' own masses or densities count.
bool Actor::UpdateMassFromShapes(float density, float totalMass)
{
    KIT_RECORD("UpdateMassFromShapes(" + FormatFloat(density) + ", " + FormatFloat(totalMass) + ")");
    if (!CheckDynamic("UpdateMassFromShapes"))
        return false;
    // A total mass of 0 stands for "not given" and passes; a positive one below the minimum is
    // refused.
    if (!std::isfinite(density) || density < 0.0f || !std::isfinite(totalMass) || totalMass < 0.0f ||
        (totalMass > 0.0f && totalMass < kMinimumMass))
    {
        KIT_ERROR(GetSdk(), kErrorInvalidParameter,
                  "Actor::UpdateMassFromShapes: value is not finite or too small");
        return false;
    }
    btTransform principal;
    float mass = 0.0f;
    btVector3 inertia;
    // The results go into locals, so a failure leaves the actor unchanged.
    if (!ComputeMassFrame(SolidShapes(), density, totalMass, principal, mass, inertia))
    {
        KIT_ERROR(GetSdk(), kErrorInvalidOperation,
                  "Actor::UpdateMassFromShapes: the actor has no solid shape of some mass");
        return false;
    }
    // Same order as in SetCMassOffsetLocalPose: read the pose in the old frame, change the frame,
    // rebuild, place the body again.
    const Mat34 actorPose = GetGlobalPose();
    const btVector3 linear = m_Body->getLinearVelocity(), angular = m_Body->getAngularVelocity();
    m_Mass = mass;
    m_Inertia = FromBullet(inertia);
    m_MassPose = FromBullet(principal);
    m_MassPoseIsIdentity = IsIdentity(principal);
    // Uses the body's old axes for the world inertia; SetBodyTransform below has Bullet work it
    // out again once the new axes are in place.
    ApplyMassProperties();
    RebuildCollision();
    SetBodyTransform(actorPose, true);
    m_Body->setLinearVelocity(linear);
    m_Body->setAngularVelocity(angular);
    SaveFinitePose();
    return true;
}

// Sleep ---------------------------------------------------------------------------------------------------
void Actor::WakeUp(float wakeCounter)
{
    KIT_RECORD("WakeUp(" + FormatFloat(wakeCounter) + ")");
    if (!CheckDynamic("WakeUp") || !CheckPositive(wakeCounter, 0.0f, "WakeUp"))
        return;
    // A kinematic actor is kept awake by this state, so there is nothing to do and no error.
    if (m_Body->getActivationState() == DISABLE_DEACTIVATION)
        return;
    // If gDeactivationTime is 2, a counter of 0.5 sets Bullet's count to 1.5, leaving half a
    // second of slow motion before sleep; a counter of 5 sets it to 0.
    m_Body->setActivationState(ACTIVE_TAG);
    // Bullet counts the time spent slow upwards to gDeactivationTime; the counter is what remains.
    m_Body->setDeactivationTime(std::max(0.0f, gDeactivationTime - wakeCounter));
}

void Actor::PutToSleep()
{
    KIT_RECORD("PutToSleep()");
    if (!CheckDynamic("PutToSleep") || m_Body->getActivationState() == DISABLE_DEACTIVATION)
        return;
    // The velocities are cleared so that the body does not resume its old motion when something
    // wakes it.
    m_Body->setLinearVelocity(btVector3(0, 0, 0));
    m_Body->setAngularVelocity(btVector3(0, 0, 0));
    m_Body->setActivationState(ISLAND_SLEEPING);
}

bool Actor::IsSleeping() const
{
    return m_Dynamic && m_Body->getActivationState() == ISLAND_SLEEPING;
}

void Actor::SetSleepLinearVelocity(float velocity)
{
    KIT_RECORD("SetSleepLinearVelocity(" + FormatFloat(velocity) + ")");
    if (!CheckDynamic("SetSleepLinearVelocity"))
        return;
    // Passing -1 returns to the SDK's default.
    if (!ValidOptional(velocity))
    {
        KIT_ERROR(GetSdk(), kErrorInvalidParameter,
                  "Actor::SetSleepLinearVelocity: value is not finite or too small");
        return;
    }
    m_SleepLinearVelocity = velocity;
    RefreshSleepThresholds();
}

void Actor::SetSleepAngularVelocity(float velocity)
{
    KIT_RECORD("SetSleepAngularVelocity(" + FormatFloat(velocity) + ")");
    if (!CheckDynamic("SetSleepAngularVelocity"))
        return;
    if (!ValidOptional(velocity))
    {
        KIT_ERROR(GetSdk(), kErrorInvalidParameter,
                  "Actor::SetSleepAngularVelocity: value is not finite or too small");
        return;
    }
    m_SleepAngularVelocity = velocity;
    RefreshSleepThresholds();
}

// The SDK parameter holds the square of the velocity, hence the root: 0.0225 gives 0.15. The
// actor's own value is a plain velocity.
float Actor::GetSleepLinearVelocity() const
{
    return m_SleepLinearVelocity >= 0.0f
               ? m_SleepLinearVelocity
               : std::sqrt(GetSdk().GetParameter(Parameter::kDefaultSleepLinearVelocitySquared));
}

float Actor::GetSleepAngularVelocity() const
{
    return m_SleepAngularVelocity >= 0.0f
               ? m_SleepAngularVelocity
               : std::sqrt(GetSdk().GetParameter(Parameter::kDefaultSleepAngularVelocitySquared));
}

// Resolves the defaults at the time of the call and hands plain numbers to Bullet, so a later
// change of the SDK parameters reaches the body only when this runs again.
void Actor::RefreshSleepThresholds()
{
    if (m_Dynamic)
        m_Body->setSleepingThresholds(GetSleepLinearVelocity(), GetSleepAngularVelocity());
}

void Actor::SetSolverIterationCount(uint32_t count)
{
    KIT_RECORD("SetSolverIterationCount(" + std::to_string(count) + ")");
    if (!CheckDynamic("SetSolverIterationCount"))
        return;
    // The same range as in BodyDesc::IsValid, so a count saved by SaveBodyToDesc passes there.
    if (count < 1 || count > 255)
    {
        KIT_ERROR(GetSdk(), kErrorInvalidParameter,
                  "Actor::SetSolverIterationCount: count out of range (1-255)");
        return;
    }
    m_SolverIterations = count;
}

void Actor::SetCCDMotionThreshold(float threshold)
{
    KIT_RECORD("SetCCDMotionThreshold(" + FormatFloat(threshold) + ")");
    if (!CheckDynamic("SetCCDMotionThreshold") || !CheckPositive(threshold, 0.0f, "SetCCDMotionThreshold"))
        return;
    m_CCDMotionThreshold = threshold;
    RefreshCCD();
}

// With continuous collision detection on, a body with skeletons sweeps a sphere of the smallest inscribed
// radius among them, once it moves farther than its motion threshold (or that radius) in a step.
void Actor::RefreshCCD()
{
    if (!m_Dynamic || m_Body == nullptr)
        return;
    float radius = 0.0f;
    bool any = false;
    if (GetSdk().GetParameter(Parameter::kContinuousCollisionDetection) != 0.0f)
        for (const Shape* shape : m_Shapes)
            if (!shape->IsTrigger() && shape->GetCCDSkeleton() != nullptr)
            {
                // The smallest radius wins: skeletons of 0.5 and 0.2 sweep a sphere of 0.2. The
                // any flag lets the first radius in, as the starting value of 0 would otherwise
                // win each time.
                const float r = shape->GetCCDSkeleton()->GetInscribedRadius();
                radius = any ? std::min(radius, r) : r;
                any = true;
            }
    if (any && radius > 0.0f)
    {
        m_Body->setCcdSweptSphereRadius(radius);
        // A threshold of 0 means "not set" here. Passed on as it is, it would turn the sweep off,
        // since Bullet reads a zero motion threshold as no CCD.
        m_Body->setCcdMotionThreshold(m_CCDMotionThreshold > 0.0f ? m_CCDMotionThreshold : radius);
    }
    else
    {
        // Resets both values, so a body that lost its last skeleton, or whose SDK parameter was
        // turned off, stops sweeping.
        m_Body->setCcdSweptSphereRadius(0);
        m_Body->setCcdMotionThreshold(0);
    }
}

// The counterpart of Build: writes the state back into a description from which a like body can be
// made. For a static actor it returns false and leaves the description untouched.
bool Actor::SaveBodyToDesc(BodyDesc& desc) const
{
    if (!m_Dynamic)
        return false;
    desc.massLocalPose = m_MassPose;
    desc.massSpaceInertia = m_Inertia;
    // Taken from the member, because Bullet's own mass is 0 while the actor is kinematic.
    desc.mass = m_Mass;
    desc.linearVelocity = GetLinearVelocity();
    desc.angularVelocity = GetAngularVelocity();
    // Reverses the conversion in Build: a count of 1.6 out of 2 leaves 0.4. A sleeping body is
    // saved as 0, which Build reads as "start asleep".
    desc.wakeUpCounter =
        IsSleeping() ? 0.0f : std::max(0.0f, gDeactivationTime - m_Body->getDeactivationTime());
    desc.linearDamping = m_LinearDamping;
    desc.angularDamping = m_AngularDamping;
    // Saved as stored, with -1 kept for "default", so a body made from the description goes on
    // following the SDK's parameter. The sleep velocities below are treated alike.
    desc.maxAngularVelocity = m_MaxAngularVelocity;
    desc.CCDMotionThreshold = m_CCDMotionThreshold;
    desc.flags = m_BodyFlags;
    desc.sleepLinearVelocity = m_SleepLinearVelocity;
    desc.sleepAngularVelocity = m_SleepAngularVelocity;
    desc.solverIterationCount = m_SolverIterations;
    desc.sleepEnergyThreshold = m_SleepEnergyThreshold;
    desc.sleepDamping = m_SleepDamping;
    desc.contactReportThreshold = m_ContactReportThreshold;
    return true;
}
} // namespace PhysicsKit
