/*
 * Builds a collider's Box2D fixtures, attaches them to the right body and replaces them when the
 * collider changes. A derived Create calls PrepareCreate for the body and matrix, makes its shape
 * and passes it to CreateFixtures, which records the results in m_Fixtures. Recreate destroys the
 * old fixtures before calling Create, because creation appends to that list. Requests made while
 * the world steps are queued and repeated afterwards. The file ends with the polygon check that
 * decides whether points can form a Box2D hull.
 */
#include "Runtime/Physics2D/Collider2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
// Used by GetSkinRadius while there is no settings object.
constexpr float kDefaultSkinRadius = 0.01f;

void HandleTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->TransformChanged(data.GetInt());
}

void HandleLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Collider2D*>(receiver)->OnLayersChanged();
}

// The game object's transform became another component: its colliders follow (the old one may be gone).
void TakeReplacedTransform(GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component != nullptr && component->IsDerivedFrom(ClassID::Collider2D))
            static_cast<Collider2D*>(component)->RefreshFixturesTransform();
    }
}

// The rotation by angle [rad] about z.
Quaternionf TurnAboutZ(float angle)
{
    // A quaternion holds the half angle: a quarter turn gives z = w = 0.7071.
    return Quaternionf(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
}

// Whether a rigid body can take fixtures: not the ignored one, on an active game object, with a body.
bool IsAcceptedBody(const Rigidbody2D* body, const Rigidbody2D* ignore)
{
    return body != nullptr && body != ignore && body->IsActive() && body->GetBody() != nullptr;
}

// Looks for the exact class, which is what makes the static_cast valid.
Rigidbody2D* RigidbodyOn(GameObject& gameObject)
{
    return static_cast<Rigidbody2D*>(gameObject.FindComponentExactClass(ClassID::Rigidbody2D));
}

// Inside the world's step Box2D refuses fixture changes: the re-creation follows the step, when the
// collider still exists then. True when deferred.
bool DeferRecreateWhileStepping(Collider2D& collider, bool keepContacts, const Rigidbody2D* ignore)
{
    // The ground body serves only as a handle to the world here. Without one there is no step to
    // wait for, and the caller carries on at once.
    b2Body* ground = GetPhysics2DGroundBody();
    if (ground == nullptr)
        return false;
    // The queued change holds instance IDs, not pointers, since either object may be destroyed
    // before it runs. ID 0 stands for no ignored body.
    const int colliderID = collider.GetInstanceID();
    const int ignoreID = ignore != nullptr ? ignore->GetInstanceID() : 0;
    return Box2DAdapter::DeferWhileStepping(
        *ground,
        [colliderID, keepContacts, ignoreID]()
        {
            auto* later = ObjectDynamicCast<Collider2D>(Object::LookupInstanceID(colliderID));
            if (later == nullptr)
                return;
            const Rigidbody2D* ignored =
                ignoreID != 0 ? ObjectDynamicCast<Rigidbody2D>(Object::LookupInstanceID(ignoreID)) : nullptr;
            // The step is over by now, so Recreate's own deferral test lets this call through. If
            // the ignored body has gone meanwhile, nothing is ignored.
            later->Recreate(keepContacts, ignored);
        });
}

// The mass the body's mass rule keeps: its Rigidbody2D's, 1 for the ground body (static: unused).
float BodyMass(const b2Body& body)
{
    const Rigidbody2D* owner = Box2DAdapter::GetUserData<Rigidbody2D>(body);
    return owner != nullptr ? owner->GetMass() : 1.0f;
}
} // namespace

Collider2D::Collider2D(MemoryLabel label, ObjectCreateMode mode)
    : Behaviour(label, mode), m_IsTrigger(false), m_Fixtures(kMemDynamicArray), m_FixturesTransform(nullptr)
{
}

// The fixtures are gone by now: the engine deactivates a component before destroying it.
Collider2D::~Collider2D()
{
    // Destroyed without deactivation (the whole scene goes, or its game object was inactive): no contact
    // record or ignored pair may keep this collider. A pair left behind would be hashed through this
    // freed collider at the next rehash, and a new collider at the same address would inherit it.
    if (Physics2DManager* manager = GetPhysics2DManager())
    {
        manager->RemoveColliderContacts(*this);
        manager->RemoveIgnoredPairs(*this);
    }
}

void Collider2D::RegisterMessages()
{
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kTransformChanged, &HandleTransformChanged,
                                       kMessageParamInt);
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kLayersChanged, &HandleLayersChanged,
                                       kMessageParamNone);
    AddTransformReplacedHook(&TakeReplacedTransform);
}

void Collider2D::CleanupClass()
{
    RemoveTransformReplacedHook(&TakeReplacedTransform);
}

// Keeps the rule that m_FixturesTransform is set only while there are fixtures, so it must be
// called after m_Fixtures has been filled.
void Collider2D::RefreshFixturesTransform()
{
    GameObject* gameObject = GetGameObjectPtr();
    m_FixturesTransform =
        !m_Fixtures.empty() && gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
}

void Collider2D::Reset()
{
    Super::Reset();
    m_Material = PPtr<PhysicsMaterial2D>();
    m_IsTrigger = false;
}

template <class TransferFunction> void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    // Pads after the bool, so that the fields a derived class transfers next start aligned.
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Collider2D)

void Collider2D::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    // Other awake modes leave the fixtures as they are. Of these three, only 16 asks for the
    // contacts to be kept.
    if (IsActive() && (awakeMode == 0 || awakeMode == 4 || awakeMode == 16))
        Recreate(awakeMode == 16, nullptr);
}

// Goes further than RemoveFromManager: the contact records and ignored pairs go as well as the
// fixtures, so a pair must be ignored again after reactivation.
void Collider2D::Deactivate(int operation)
{
    Super::Deactivate(operation);
    DestroyFixtures(false);
    if (Physics2DManager* manager = GetPhysics2DManager())
    {
        manager->RemoveColliderContacts(*this);
        manager->RemoveIgnoredPairs(*this);
    }
}

void Collider2D::AddToManager()
{
    // Existing fixtures are left alone, since a second Create would append duplicates. Inside a
    // step the queued Recreate does the work instead.
    if (m_Fixtures.empty() && !DeferRecreateWhileStepping(*this, false, nullptr))
        Create(nullptr);
}

void Collider2D::RemoveFromManager()
{
    DestroyFixtures(false);
}

void Collider2D::Recreate(bool keepContacts, const Rigidbody2D* ignore)
{
    if (DeferRecreateWhileStepping(*this, keepContacts, ignore))
        return;
    if (!IsActive())
    {
        DestroyFixtures(false);
        return;
    }
    // Contacts are kept only if new fixtures will follow; a disabled collider drops them.
    DestroyFixtures(keepContacts && GetEnabled());
    if (GetEnabled())
        Create(ignore);
}

void Collider2D::DestroyFixtures(bool keepContacts)
{
    if (m_Fixtures.empty())
        return;
    Physics2DManager* manager = GetPhysics2DManager();
    // Must come before the fixtures are destroyed: Box2D reports the end of touching contacts
    // during destruction, and by then the manager has to know whether they are dropped or only
    // being re-created.
    if (manager != nullptr)
        manager->SetColliderContactsState(*this, keepContacts ? kContactsRecreated : kContactsDropped);
    // Without a world the fixtures went with it.
    if (GetPhysics2DWorld() != nullptr)
    {
        // The fixtures of one collider share a body, so the first one identifies it. The mass is
        // passed on because the adapter applies the mass rule after each removal.
        b2Body* body = m_Fixtures[0]->GetBody();
        const float mass = BodyMass(*body);
        for (b2Fixture* fixture : m_Fixtures)
            Box2DAdapter::DestroyFixture(*body, fixture, mass);
    }
    // Cleared at once, even when the adapter puts off the destruction until after a step, so the
    // collider no longer holds those pointers.
    m_Fixtures.clear_dealloc();
    m_FixturesTransform = nullptr;
}

// Chooses the body and the matrix from collider space to body space. The collider's own rigid body
// comes first, then the nearest accepted one among its ancestors, then the ground body. Passing a
// body as ignore makes the search go past it.
void Collider2D::CalculateColliderTransform(b2Body*& body, Matrix4x4f& matrix,
                                            const Rigidbody2D* ignore) const
{
    Transform& transform = GetGameObject().GetTransform();
    const Matrix4x4f local = transform.GetLocalToWorldMatrix();

    Rigidbody2D* own = RigidbodyOn(GetGameObject());
    if (IsAcceptedBody(own, ignore))
    {
        body = own->GetBody();
        // The body sits at this transform, so position drops out and only the turn about z is
        // undone; scale stays in the matrix. For an object turned 90 degrees with scale 2, local
        // (1, 0) becomes (0, 2) and then, turned back, (2, 0).
        Matrix4x4f withoutTranslation = local;
        withoutTranslation.SetPosition(Vector3f::zero());
        Matrix4x4f unturn;
        unturn.SetTR(Vector3f::zero(), TurnAboutZ(-RotationToAngle2D(transform.GetRotation())));
        MultiplyMatrices4x4(unturn, withoutTranslation, matrix);
        return;
    }
    for (Transform* ancestor = transform.GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
    {
        GameObject* owner = ancestor->GetGameObjectPtr();
        if (owner == nullptr)
            continue;
        Rigidbody2D* candidate = RigidbodyOn(*owner);
        if (!IsAcceptedBody(candidate, ignore))
            continue;
        body = candidate->GetBody();
        Vector3f position;
        Quaternionf rotation;
        ancestor->GetPositionAndRotation(position, rotation);
        Matrix4x4f toBody;
        // Inverts only the ancestor's position and z turn, because a Box2D body has no scale and
        // the shape must carry it. With a body at (10, 0) turned 90 degrees, world point (10, 2)
        // is (2, 0) in body space.
        toBody.SetTRInverse(position, TurnAboutZ(RotationToAngle2D(rotation)));
        MultiplyMatrices4x4(toBody, local, matrix);
        return;
    }
    // Without a rigid body the shape is built in world coordinates. The body may be null here,
    // which PrepareCreate passes on.
    body = GetPhysics2DGroundBody();
    matrix = local;
}

// A null result tells Create to make nothing. The matrix is filled in only when the collider is
// active.
b2Body* Collider2D::PrepareCreate(Matrix4x4f& matrix, const Rigidbody2D* ignore) const
{
    if (!IsActive())
        return nullptr;
    b2Body* body = nullptr;
    CalculateColliderTransform(body, matrix, ignore);
    return body;
}

// With shapes null, the shape already in def makes one fixture; otherwise def is a template for
// count shapes. The remaining fields used here are overwritten, so callers only set the shape.
void Collider2D::CreateFixtures(b2FixtureDef& def, b2Body& body, b2Shape* const* shapes, int count)
{
    if (!IsActive() || !GetEnabled())
        return;
    PhysicsMaterial2D* material = m_Material;
    Physics2DSettings* settings = GetPhysics2DSettings();
    // The collider's own material wins, then the settings' default, then the class constants.
    if (material == nullptr && settings != nullptr)
        material = settings->GetDefaultMaterial();
    def.friction = material != nullptr ? material->GetFriction() : PhysicsMaterial2D::kDefaultFriction;
    def.restitution = material != nullptr ? material->GetBounciness() : PhysicsMaterial2D::kDefaultBounciness;
    // An equal density makes fixtures weigh by area, while the mass rule fixes the total. Areas 1
    // and 3 put the centre of mass three quarters of the way towards the larger one.
    def.density = 1.0f;
    def.isSensor = m_IsTrigger;
    // This is how code holding a fixture finds its collider, so fixtures must not outlive the
    // collider.
    Box2DAdapter::SetUserData(def, this);
    if (settings != nullptr)
        Box2DAdapter::SetVelocityThreshold(def, settings->GetVelocityThreshold());

    const float mass = BodyMass(body);
    if (shapes == nullptr)
    {
        // A refused creation returns null, and null must stay out of m_Fixtures because other
        // methods dereference its entries unchecked.
        if (b2Fixture* fixture = Box2DAdapter::CreateFixture(body, def, mass, GetInstanceID()))
            m_Fixtures.push_back(fixture);
    }
    else
    {
        m_Fixtures.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
        {
            b2FixtureDef copy = def;
            copy.shape = shapes[i];
            if (b2Fixture* fixture = Box2DAdapter::CreateFixture(body, copy, mass, GetInstanceID()))
                m_Fixtures.push_back(fixture);
        }
    }
    RefreshFixturesTransform();
}

float Collider2D::GetSkinRadius()
{
    Physics2DSettings* settings = GetPhysics2DSettings();
    return settings != nullptr ? settings->GetPolygonRadius() : kDefaultSkinRadius;
}

void Collider2D::SetIsTrigger(bool trigger)
{
    if (trigger == m_IsTrigger)
        return;
    m_IsTrigger = trigger;
    // The flag reaches Box2D only through CreateFixtures. Rebuilding also updates the body's mass
    // data, which leaves triggers out. An inactive or disabled collider just stores the flag for
    // its next creation.
    if (IsActive() && GetEnabled())
        Recreate(true, nullptr);
}

void Collider2D::SetMaterial(PhysicsMaterial2D* material)
{
    // Existing fixtures keep their values until the next re-creation.
    m_Material = material;
}

// Null when no material is set, even though the fixtures then use a default one.
PhysicsMaterial2D* Collider2D::GetMaterial() const
{
    return m_Material;
}

// Answers from the fixtures, not the hierarchy: without fixtures, or on a static body such as the
// ground, it returns null.
Rigidbody2D* Collider2D::GetAttachedRigidbody() const
{
    if (m_Fixtures.empty())
        return nullptr;
    b2Body* body = m_Fixtures[0]->GetBody();
    if (body->GetType() == b2_staticBody)
        return nullptr;
    return Box2DAdapter::GetUserData<Rigidbody2D>(*body);
}

bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    if (!IsActive())
        return false;
    // The point is in world space, and one hit is enough. Box2D edge shapes have no inside and do
    // not report a hit.
    for (b2Fixture* fixture : m_Fixtures)
        if (fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), b2Vec2(point.x, point.y)))
            return true;
    return false;
}

void Collider2D::TransformChanged(int mask)
{
    Physics2DManager* manager = GetPhysics2DManager();
    if (!IsAddedToManager() || manager == nullptr || !manager->GetTransformMessagesEnabled())
        return;
    bool recreate = false;
    // A new parent alone matters only if it leads to a different rigid body. A move, turn or scale
    // rebuilds regardless, because the matrix is baked into the shapes.
    if ((mask & kParentChanged) != 0)
        recreate = FindAttachedRigidbody2D(GetGameObjectPtr(), nullptr) != GetAttachedRigidbody();
    if ((mask & (kPositionChanged | kRotationChanged | kScaleChanged)) != 0)
        recreate = true;
    if (recreate)
        Recreate(true, nullptr);
}

void Collider2D::OnLayersChanged()
{
    // CreateFixtures stores no layer in the fixture, so it is enough to have Box2D filter the
    // existing pairs again.
    for (b2Fixture* fixture : m_Fixtures)
        fixture->Refilter();
}

// Repeats the hull building in advance, so that bad points give false instead of reaching a Box2D
// assertion. It merges close points, wraps a hull round the rest, then checks its edges and area.
bool IsValidPolygonShape(const Vector2f* points, int count)
{
    // Squared distance: points closer than 0.05 merge. A box 0.04 wide and 1 high keeps two points
    // and is rejected.
    constexpr float kWeldSquared = 0.0025f;
    constexpr float kMinEdgeSquared = 1.4210855e-14f; // 2^-46
    constexpr float kMinArea = 1.1920929e-7f;         // 2^-23
    if (count < 3 || count > b2_maxPolygonVertices)
        return false;

    Vector2f kept[b2_maxPolygonVertices];
    int keptCount = 0;
    for (int i = 0; i < count; ++i)
    {
        bool unique = true;
        for (int j = 0; j < keptCount && unique; ++j)
        {
            const float dx = points[i].x - kept[j].x, dy = points[i].y - kept[j].y;
            // The negated test counts a NaN distance as unique; such points are caught further
            // down.
            unique = !(dx * dx + dy * dy < kWeldSquared);
        }
        if (unique)
            kept[keptCount++] = points[i];
    }
    if (keptCount < 3)
        return false;

    // Gift wrapping from the rightmost point (lowest on a tie), as Box2D builds its hull.
    int first = 0;
    for (int i = 1; i < keptCount; ++i)
        if (kept[i].x > kept[first].x || (kept[i].x == kept[first].x && kept[i].y < kept[first].y))
            first = i;
    int hull[b2_maxPolygonVertices];
    int hullCount = 0;
    int current = first;
    for (;;)
    {
        // Non-finite points can keep the wrap from closing.
        if (hullCount == b2_maxPolygonVertices)
            return false;
        hull[hullCount++] = current;
        int next = 0;
        for (int j = 1; j < keptCount; ++j)
        {
            // A candidate equal to the current corner gives no direction to compare against, so
            // the next point replaces it.
            if (next == current)
            {
                next = j;
                continue;
            }
            const float rx = kept[next].x - kept[current].x, ry = kept[next].y - kept[current].y;
            const float vx = kept[j].x - kept[current].x, vy = kept[j].y - kept[current].y;
            const float c = rx * vy - ry * vx;
            // A negative cross product means j lies to the right of the edge, so the hull runs
            // counterclockwise. From (1, 0) towards (0, 0), point (1, 1) gives -1 and takes over.
            // On a straight line the farther point wins, which skips those between.
            if (c < 0.0f || (c == 0.0f && vx * vx + vy * vy > rx * rx + ry * ry))
                next = j;
        }
        current = next;
        if (next == first)
            break;
    }
    // Points on one line wrap out and back, giving a hull of two.
    if (hullCount < 3)
        return false;

    float area = 0.0f;
    for (int i = 0; i < hullCount; ++i)
    {
        const Vector2f& a = kept[hull[i]];
        const Vector2f& b = kept[hull[(i + 1) % hullCount]];
        const float ex = b.x - a.x, ey = b.y - a.y;
        // Negated so that a NaN length fails as well.
        if (!(ex * ex + ey * ey > kMinEdgeSquared))
            return false;
        // Shoelace sum, positive for a counterclockwise hull; the unit square adds up to 1.
        area += 0.5f * (a.x * b.y - a.y * b.x);
    }
    return std::isfinite(area) && area > kMinArea;
}
