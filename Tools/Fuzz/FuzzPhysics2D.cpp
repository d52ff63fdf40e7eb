// 2D physics operation sequences through the engine's public calls: game objects with bodies, colliders
// of every kind (polygon paths and edge points as the input gives them), joints, type and mass changes,
// activation, enabling, destruction, cloning, transform moves, settings, ignored pairs, steps and every
// query. Numbers are drawn from a table of hostile values (0, NaN, infinities, 1e30, 6e23 …) or taken raw.
// After each input every object is destroyed and the world must hold nothing (fuzz::ResetObjects).
//
// Contact receivers (a component of this program's own) react to the contact reports from engine code,
// not through the scripts' deferred destruction: they destroy or deactivate a game object at once, or
// disable a collider, while the report walk is still going.

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <box2d/box2d.h>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Cloning/CloneObject.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/PolygonPaths.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"
#include "Tools/Fuzz/FuzzObjects.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
// Bounds the work of one input. An operation runs at most four fixed steps, so an input can cause
// at most 96 * 4 = 384 of them, however long its data is.
constexpr int kMaxOperations = 96;

// InitializeClass registers the same handler for each message in this table, so a message added
// here reaches Receive with no other change.
const MessageIdentifier* const kContactMessages[] = {
    &EngineMessages::kOnCollisionEnter2D, &EngineMessages::kOnCollisionStay2D,
    &EngineMessages::kOnCollisionExit2D,  &EngineMessages::kOnTriggerEnter2D,
    &EngineMessages::kOnTriggerStay2D,    &EngineMessages::kOnTriggerExit2D};

// Hears every contact message of its game object and, at the first one, acts on its target game object
// (which may be its own) from inside the report.
class ContactReceiver2D : public Component
{
public:
    using Super = Component;
    // A class ID no class of the engine registers.
    static constexpr int kClassID = ClassID::Pipeline;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<ContactReceiver2D>(); }
    static void InitializeClass()
    {
        // Messages are bound to the class ID, not to an instance, so this runs once for the class.
        // The parameter class ID is taken from the message itself and so agrees with what the
        // message declares.
        for (const MessageIdentifier* message : kContactMessages)
            GameObject::RegisterMessageHandler(kClassID, *message, &Receive, message->parameterClassID);
    }
    static void RegisterCallbacks()
    {
        // Hands the two static functions to the engine's class tables. LLVMFuzzerInitialize passes
        // this function to StartEngine, so the class is known before the first input adds a
        // receiver.
        RegisterClassCallbacks(kClassID, &RegisterClass, &InitializeClass, nullptr, nullptr);
    }

    ContactReceiver2D(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode) {}

    // The values count up from 0 without gaps, because Operation stores a drawn byte % 3 as the
    // action. A new action needs a larger divisor there and its own case in Receive.
    enum Action
    {
        kDestroy,
        kDeactivate,
        kDisableCollider,
    };
    // An instance ID and not a pointer, since the target can be destroyed by another operation or
    // receiver before a contact is reported. 0 means there is no target.
    int targetID = 0;
    int action = kDestroy;

private:
    // Runs inside the engine's contact report, in the middle of a physics step. It acts once: the
    // target is cleared before the action, so the later reports of the same contact, or of others,
    // find nothing left to do.
    static void Receive(Object* receiver, int, MessageData&)
    {
        auto& self = *static_cast<ContactReceiver2D*>(receiver);
        const int id = self.targetID;
        // Must come before the action. The target may be the receiver's own game object, and
        // destroying that also destroys self, so no member may be touched after the switch has
        // acted. Clearing first also stops a second action if the destruction itself sends an exit
        // message back here.
        self.targetID = 0;
        // A dynamic_cast of null gives null, so the one test below covers both an ID that finds no
        // object and an object that is not a game object.
        auto* target = dynamic_cast<GameObject*>(Object::LookupInstanceID(id));
        if (target == nullptr)
            return;
        switch (self.action)
        {
        case kDestroy:
            // Takes the whole hierarchy at once, with bodies and colliders that the running report
            // may still have ahead of it.
            DestroyGameObjectHierarchy(*target);
            break;
        case kDeactivate:
            target->SetActive(false);
            break;
        default:
            // The target may have no collider, or have lost it since it was picked; then the
            // message has no effect.
            if (auto* collider = target->QueryComponent<Collider2D>())
                collider->SetEnabled(false);
            break;
        }
    }
};

// Plays one input as a sequence of operations. The bytes are read strictly in order: one selects
// the operation, and the operation then draws its objects, flags and numbers from the same reader.
// Because nothing else feeds the choices, the same bytes give the same sequence. Objects live in
// the pool, and an operation that finds no suitable object there does nothing.
class Session
{
public:
    Session(const uint8_t* data, size_t size) : m_Input(data, size) {}

    void Run()
    {
        // Each input starts from the same world: gravity as the module makes it, and fresh settings.
        if (b2World* world = GetPhysics2DWorld())
            world->SetGravity(b2Vec2(0.0f, -9.81f));
        // A new settings object replaces the one the previous input may have changed, such as its
        // iteration counts or layer masks. Without this a failure could depend on earlier inputs
        // and not repeat from its own data.
        auto* settings = static_cast<Physics2DSettings*>(CreateManagerFromCode(ClassID::Physics2DSettings));
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, settings);
        // The remaining size is tested between operations and not within one, so the last
        // operation may ask for more bytes than are left. The 25 kinds are 0 to 24.
        for (int i = 0; i < kMaxOperations && m_Input.RestSize() > 0; ++i)
            Operation(m_Input.U8() % 25);
    }

private:
    float Number()
    {
        // The table spans the edges of float arithmetic. 1e19 squared is 1e38 and still fits a
        // float, 1e30 squared overflows to infinity, 1e-30 squared underflows to 0, and 1e-45
        // becomes the smallest denormal.
        static const float kValues[] = {0.0f,
                                        1.0f,
                                        -1.0f,
                                        0.5f,
                                        2.0f,
                                        10.0f,
                                        300.0f,
                                        1e6f,
                                        1e19f,
                                        1e30f,
                                        -1e30f,
                                        6e23f,
                                        9.5f,
                                        1e-30f,
                                        1e-45f,
                                        std::numeric_limits<float>::max(),
                                        std::numeric_limits<float>::quiet_NaN(),
                                        std::numeric_limits<float>::infinity(),
                                        -std::numeric_limits<float>::infinity(),
                                        0.0001f};
        // The count comes from the array itself, so values can be added to the table freely. Doing
        // so changes what the bytes of stored inputs mean, though.
        return fuzz::DrawNumber(m_Input, kValues, sizeof(kValues) / sizeof(kValues[0]));
    }
    // Drawn in order x, y (z): the order of a constructor's arguments is not fixed.
    Vector2f Vector()
    {
        const float x = Number();
        const float y = Number();
        return Vector2f(x, y);
    }
    Vector3f Vector3()
    {
        // Reuses Vector for x and y, which keeps the draws in the order x, y, z.
        const Vector2f xy = Vector();
        const float z = Number();
        return Vector3f(xy.x, xy.y, z);
    }

    std::vector<Vector2f> Points(size_t most)
    {
        // The divisor is most + 1 so that most itself can occur. Points(12) gives 0 to 12 points:
        // a byte of 12 gives twelve, a byte of 13 none. Callers must cope with an empty list,
        // whose data() may be null.
        std::vector<Vector2f> points(m_Input.U8() % (most + 1));
        for (Vector2f& point : points)
            point = Vector();
        return points;
    }

    void Operation(int kind)
    {
        // Each case tests what it picked or added before use, since the pool may be empty and
        // AddTo may give null. Kinds that share a body, such as 16 and 17, come up about twice as
        // often as the others.
        switch (kind)
        {
        case 0:
            // Passes a function instead of a finished vector, so the pool draws the numbers itself
            // at the point where it needs them.
            m_Pool.Make([this] { return Vector3(); });
            break;
        case 1:
            if (GameObject* object = m_Pool.Pick())
                fuzz::AddTo<Rigidbody2D>(*object);
            break;
        case 2:
            if (GameObject* object = m_Pool.Pick())
                if (auto* box = fuzz::AddTo<BoxCollider2D>(*object))
                {
                    // The setters run after the collider has been attached, so they change a live
                    // component instead of preparing one. Two statements also fix the order of the
                    // draws.
                    box->SetSize(Vector());
                    box->SetCenter(Vector());
                }
            break;
        case 3:
            if (GameObject* object = m_Pool.Pick())
                if (auto* circle = fuzz::AddTo<CircleCollider2D>(*object))
                {
                    circle->SetRadius(Number());
                    circle->SetCenter(Vector());
                }
            break;
        case 4:
            if (GameObject* object = m_Pool.Pick())
                if (auto* polygon = fuzz::AddTo<PolygonCollider2D>(*object))
                {
                    PolygonPaths paths;
                    // Gives 0 to 3 paths. With 0 the loop is skipped and an empty set of paths is
                    // handed to the collider, which is a case of its own.
                    const int count = m_Input.U8() % 4;
                    paths.SetPathCount(count);
                    for (int i = 0; i < count; ++i)
                    {
                        // Every path draws its own length, so one polygon can mix empty paths,
                        // paths of one or two points and longer ones. Nothing here removes
                        // duplicate or crossing points.
                        std::vector<Vector2f> points = Points(12);
                        paths.SetPath(i, points.data(), points.size());
                    }
                    polygon->SetPoly(paths);
                }
            break;
        case 5:
            if (GameObject* object = m_Pool.Pick())
                if (auto* edge = fuzz::AddTo<EdgeCollider2D>(*object))
                {
                    std::vector<Vector2f> points = Points(12);
                    // The list may hold 0 or 1 points, too few to form an edge.
                    edge->SetPoints(points.data(), points.size());
                }
            break;
        case 6:
            AddJoint();
            break;
        case 7:
            if (auto* body = m_Pool.PickComponent<Rigidbody2D>())
            {
                switch (m_Input.U8() % 5)
                {
                case 0:
                    body->SetIsKinematic(m_Input.U8() & 1);
                    break;
                case 1:
                    body->SetMass(Number());
                    break;
                case 2:
                    body->SetFixedAngle(m_Input.U8() & 1);
                    break;
                case 3:
                    body->SetGravityScale(Number());
                    break;
                default:
                    // Force and rotation go together on one body, so both are pending when the
                    // next step runs.
                    body->AddForce(Vector());
                    body->MoveRotation(Number());
                    break;
                }
            }
            break;
        case 8:
            if (GameObject* object = m_Pool.Pick())
                object->SetActive(m_Input.U8() & 1);
            break;
        case 9:
            if (GameObject* object = m_Pool.Pick())
                if (object->GetComponentCount() > 0)
                {
                    // The count was tested above because % 0 is undefined. Index 0 is included
                    // here, so any component of the object can be chosen.
                    Component& component =
                        object->GetComponentAtIndex(m_Input.U8() % object->GetComponentCount());
                    // Not every component can be enabled. For one that is no Behaviour the
                    // operation ends without drawing the flag byte.
                    if (auto* behaviour = dynamic_cast<Behaviour*>(&component))
                        behaviour->SetEnabled(m_Input.U8() & 1);
                }
            break;
        case 10:
            if (GameObject* object = m_Pool.Pick())
                DestroyObjectImmediateChecked(object, false);
            break;
        case 11:
            if (GameObject* object = m_Pool.Pick())
                if (object->GetComponentCount() > 0)
                    DestroyObjectImmediateChecked(
                        &object->GetComponentAtIndex(m_Input.U8() % object->GetComponentCount()),
                        m_Input.U8() & 1);
            break;
        case 12:
            if (GameObject* object = m_Pool.Pick())
                m_Pool.Remember(dynamic_cast<GameObject*>(CloneObject(*object)));
            break;
        case 13:
            m_Pool.MoveTransform(2, [this] { return Vector3(); }, [this] { return Number(); });
            break;
        case 14:
            if (Physics2DSettings* settings = GetPhysics2DSettings())
            {
                switch (m_Input.U8() % 4)
                {
                case 0:
                    settings->SetGravity(Vector());
                    // Follows the setter so that the drawn gravity is already in the settings when
                    // it is applied.
                    settings->ApplyGravity();
                    break;
                case 1:
                    // The shift reaches very large counts without overflowing an int: the largest
                    // is 65535 << 15 = 2147450880, just below 2147483647. Small counts and 0 occur
                    // too.
                    settings->SetVelocityIterations(int(m_Input.U16()) << (m_Input.U8() % 16));
                    settings->SetPositionIterations(int(m_Input.U16()) << (m_Input.U8() % 16));
                    break;
                case 2:
                    // The layer runs from 0 to 33, so 32 and 33 lie beyond the bits of a 32-bit
                    // mask. The factor 0x10001 copies the 16 drawn bits into both halves: 0x00f0
                    // becomes 0x00f000f0.
                    settings->SetLayerCollisionMask(m_Input.U8() % 34, uint32_t(m_Input.U16()) * 0x10001u);
                    break;
                default:
                    settings->SetChangeStopsCallbacks(m_Input.U8() & 1);
                    break;
                }
            }
            break;
        case 15:
        {
            // The two picks are independent and may return the same collider, so a pair of a
            // collider with itself is possible.
            auto* a = m_Pool.PickComponent<Collider2D>();
            auto* b = m_Pool.PickComponent<Collider2D>();
            if (a != nullptr && b != nullptr && GetPhysics2DManager() != nullptr)
                GetPhysics2DManager()->IgnoreCollision(*a, *b, m_Input.U8() & 1);
            break;
        }
        case 16:
        case 17:
        {
            Physics2DManager* manager = GetPhysics2DManager();
            // Counts down to and including 0, which makes one to four steps. A byte of 7 gives i =
            // 3 and thus four calls. Contact receivers act during these steps.
            for (int i = m_Input.U8() % 4; i >= 0 && manager != nullptr; --i)
                manager->FixedUpdate();
            // One frame update follows the group of fixed steps, as in a frame that had to catch
            // up on several steps.
            if (manager != nullptr)
                manager->DynamicUpdate();
            break;
        }
        case 18:
        case 19:
            Query();
            break;
        case 20:
            if (auto* collider = m_Pool.PickComponent<Collider2D>())
                collider->SetIsTrigger(m_Input.U8() & 1);
            break;
        case 21:
            // Gives layers -1 to 32, one past each end of the range 0 to 31.
            if (GameObject* object = m_Pool.Pick())
                object->SetLayer(int(m_Input.U8() % 34) - 1);
            break;
        case 22:
            if (auto* joint = m_Pool.PickComponent<Joint2D>())
            {
                GameObject* other = m_Pool.Pick();
                // The picked object may lack a body, or be the joint's own object. In the first
                // case the joint is connected to null.
                joint->SetConnectedRigidBody(other != nullptr ? other->QueryComponent<Rigidbody2D>()
                                                              : nullptr);
                joint->SetCollideConnected(m_Input.U8() & 1);
                // Comes after both setters, so the joint is rebuilt with the new body and the new
                // flag.
                joint->Recreate(m_Input.U8() & 1);
            }
            break;
        case 24:
            if (GameObject* object = m_Pool.Pick())
            {
                // Picked independently of the object that gets the receiver. The two can be the
                // same, which is how a receiver comes to destroy its own game object during a
                // report.
                GameObject* target = m_Pool.Pick();
                if (auto* receiver = fuzz::AddTo<ContactReceiver2D>(*object))
                {
                    receiver->targetID = target != nullptr ? target->GetInstanceID() : 0;
                    // Yields 0 to 2, matching the three values of Action.
                    receiver->action = m_Input.U8() % 3;
                }
            }
            break;
        default:
            // Reached by kind 23, the one number below 25 without a case of its own. It moves the
            // anchors of a joint that already exists.
            if (auto* anchored = m_Pool.PickComponent<AnchoredJoint2D>())
            {
                anchored->SetAnchor(Vector());
                anchored->SetConnectedAnchor(Vector());
            }
            break;
        }
    }

    // Adds one of five joint kinds, gives it drawn settings, and then connects it in the part
    // shared by all kinds.
    void AddJoint()
    {
        GameObject* object = m_Pool.Pick();
        if (object == nullptr)
            return;
        // Stays null when AddTo gives no component, and the test after the switch then leaves
        // before the common part.
        Joint2D* joint = nullptr;
        switch (m_Input.U8() % 5)
        {
        case 0:
            if (auto* distance = fuzz::AddTo<DistanceJoint2D>(*object))
            {
                distance->SetDistance(Number());
                distance->SetMaxDistanceOnly(m_Input.U8() & 1);
                joint = distance;
            }
            break;
        case 1:
            if (auto* hinge = fuzz::AddTo<HingeJoint2D>(*object))
            {
                hinge->SetUseMotor(m_Input.U8() & 1);
                // Braces evaluate their elements from left to right, unlike the arguments of a
                // call, so two draws in one expression keep a fixed order here. Replacing them
                // with parentheses would lose that.
                hinge->SetMotor(JointMotor2D{Number(), Number()});
                hinge->SetUseLimits(m_Input.U8() & 1);
                // The two limits are not sorted, so the first can be greater than the second.
                hinge->SetLimits(JointAngleLimit2D{Number(), Number()});
                joint = hinge;
            }
            break;
        case 2:
            if (auto* slider = fuzz::AddTo<SliderJoint2D>(*object))
            {
                slider->SetAngle(Number());
                slider->SetUseMotor(m_Input.U8() & 1);
                slider->SetMotor(JointMotor2D{Number(), Number()});
                slider->SetUseLimits(m_Input.U8() & 1);
                slider->SetLimits(JointTranslationLimits2D{Number(), Number()});
                joint = slider;
            }
            break;
        case 3:
            if (auto* spring = fuzz::AddTo<SpringJoint2D>(*object))
            {
                spring->SetDistance(Number());
                spring->SetDampingRatio(Number());
                spring->SetFrequency(Number());
                joint = spring;
            }
            break;
        default:
            if (auto* wheel = fuzz::AddTo<WheelJoint2D>(*object))
            {
                wheel->SetSuspension(JointSuspension2D{Number(), Number(), Number()});
                wheel->SetUseMotor(m_Input.U8() & 1);
                wheel->SetMotor(JointMotor2D{Number(), Number()});
                joint = wheel;
            }
            break;
        }
        if (joint == nullptr)
            return;
        // Picks from the whole pool, so the joint may be tied to its own body, to another one or
        // to none.
        GameObject* other = m_Pool.Pick();
        joint->SetConnectedRigidBody(other != nullptr ? other->QueryComponent<Rigidbody2D>() : nullptr);
        // Last on purpose: the settings and the connected body must be in place before the joint
        // is built from them.
        joint->Recreate(false);
    }

    void Query()
    {
        Physics2DManager* manager = GetPhysics2DManager();
        if (manager == nullptr)
            return;
        // Repeats the 16 drawn bits in the upper half, so 0xffff gives all 32 bits and 0 gives an
        // empty mask.
        const int layerMask = int(uint32_t(m_Input.U16()) * 0x10001u);
        const Vector2f origin = Vector();
        // The kind is drawn before the remaining values, and all of them are drawn whichever query
        // runs. Each query therefore makes the same sequence of draws, and changing the kind byte
        // alone keeps the other arguments.
        const int kind = m_Input.U8() % 6;
        const Vector3f direction = Vector3();
        // 0 to 4, and must not exceed the four elements of the hits arrays below. 0 asks a query
        // to write into a buffer without room.
        const int capacity = m_Input.U8() % 5;
        const float distance = Number();
        const float minDepth = Number();
        const float maxDepth = Number();
        // The smallest depth doubles as the z of the 3D ray's origin, which saves a draw.
        const Vector3f origin3(origin.x, origin.y, minDepth);
        // The 2D ray casts drop z, so a direction along z alone becomes a zero vector for them.
        const Vector2f direction2(direction.x, direction.y);
        switch (kind)
        {
        case 0:
        {
            RaycastHit2D hits[4];
            manager->Raycast(origin, direction2, layerMask, hits, capacity, distance, minDepth, maxDepth);
            break;
        }
        case 1:
        {
            // The growing variants get an array from the temporary allocator. Its block ends with
            // the case, so it is released before the next operation.
            DynamicArray<RaycastHit2D> hits(kMemTempAlloc);
            manager->RaycastAll(origin, direction2, layerMask, hits, distance, minDepth, maxDepth);
            break;
        }
        case 2:
        {
            DynamicArray<RaycastHit2D> hits(kMemTempAlloc);
            manager->GetRayIntersection(origin3, direction, layerMask, hits, distance);
            break;
        }
        case 3:
        {
            RaycastHit2D hits[4];
            manager->GetRayIntersectionNonAlloc(origin3, direction, layerMask, hits, capacity, distance);
            break;
        }
        case 4:
            // The results of the queries are not examined: what counts is that the calls cope with
            // the arguments.
            manager->OverlapPoint(origin, layerMask, minDepth, maxDepth);
            break;
        default:
        {
            DynamicArray<Collider2D*> colliders(kMemTempAlloc);
            manager->OverlapPointAll(origin, layerMask, colliders, minDepth, maxDepth);
            break;
        }
        }
    }

    // Must stay declared before m_Pool. Members are constructed in the order of their declaration,
    // and the pool's initializer uses this reader.
    fuzz::InputReader m_Input;
    fuzz::GameObjectPool m_Pool{m_Input};
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // libFuzzer calls this function once before the first input, so the engine is started a single
    // time and shared by all inputs.
    fuzz::StartEngine(&ContactReceiver2D::RegisterCallbacks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The session is a temporary and ends with this statement, before ResetObjects destroys the
    // objects. An input of size 0 runs no operation but still gets the reset.
    Session(data, size).Run();
    fuzz::ResetObjects();
    return 0;
}
