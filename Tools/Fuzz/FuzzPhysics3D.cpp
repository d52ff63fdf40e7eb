// 3D physics operation sequences through the engine's public calls: game objects with bodies, box, sphere
// and capsule colliders, fixed, hinge and spring joints, every joint, spring, body and gravity setter,
// activation, enabling, destruction, transform moves, steps and ray casts. Numbers are drawn from a table
// of hostile values (0, NaN, infinities, 1e20, 3e38 …) or taken raw.
//
// After each operation no hostile value may have got past the kit's rules: a static shape sits at a pose
// the kit places, and every joint, spring and gravity value is one the kit takes. After each input every
// object is destroyed and the scene must hold no actor or joint of it.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "Platform/PhysicsKit/Joints.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/RigidbodyKitMath.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Tools/Fuzz/FuzzObjects.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
// The upper limit for one input's operations, each of which is followed by a check of all pooled
// objects.
constexpr int kMaxOperations = 96;

// Ends the process through abort, which libFuzzer reports as a crash together with the input.
// Unlike assert, it also works in builds that define NDEBUG.
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

// Translates a joint's stored break value into the kit's terms before it is checked. Positive
// infinity means unbreakable and becomes kJointNoBreak. NaN and negative infinity pass through
// unchanged, so the kit's own check still gets to see them.
float BreakLimitForKit(float value)
{
    return std::isinf(value) && value > 0.0f ? PhysicsKit::kJointNoBreak : value;
}

// False as soon as one component is NaN or infinite. Large finite values such as the float maximum
// pass.
bool IsFiniteVector(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Plays one input and checks the engine's state along the way. The calls have a fixed order: Run
// notes the actor count and performs the operations, the caller then destroys all objects, and
// CheckSceneEmpty compares the scene with the noted count. The object must therefore outlive the
// reset.
class Session
{
public:
    Session(const uint8_t* data, size_t size) : m_Input(data, size) {}

    void Run()
    {
        // Each input starts from fresh managers: the module's default gravity among them.
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateManagerFromCode(ClassID::TimeManager));
        // Replacing the manager drops the gravity that the previous input may have set, so a
        // failure can be repeated from its own data alone.
        SetManagerPtrInContext(ManagerContext::kPhysicsManager,
                               CreateManagerFromCode(ClassID::PhysicsManager));
        // The later operations use GetPhysicsManager() without a test of their own and rely on
        // this early return.
        PhysicsKit::Scene* scene = GetPhysicsScene();
        if (scene == nullptr || GetPhysicsManager() == nullptr)
            return;
        // Taken before the first operation, so actors that belong to the scene itself are not
        // blamed on the input. If the scene starts with one actor, one must be left at the end.
        m_Actors = scene->GetNbActors();
        for (int i = 0; i < kMaxOperations && m_Input.RestSize() > 0; ++i)
        {
            // Kinds 0 to 19. The reader's remaining size is tested before an operation, not inside
            // it.
            Operation(m_Input.U8() % 20);
            // Checking after every operation, not just at the end, means that a failure points to
            // the operation that has just run.
            CheckKeptRules();
        }
    }

    // With the input's objects gone, the scene holds what it held before.
    void CheckSceneEmpty() const
    {
        // Meaningful only after ResetObjects; before that the input's own objects still count.
        PhysicsKit::Scene* scene = GetPhysicsScene();
        // Actors are compared with the count from Run, but joints with 0, since no joint is
        // expected to exist outside an input.
        if (scene != nullptr && (scene->GetNbActors() != m_Actors || scene->GetNbJoints() != 0))
            Fail("the 3D scene still holds actors or joints of the input");
    }

private:
    float Number()
    {
        // Values on both sides of where float arithmetic breaks down: 1e18 squared is 1e36 and
        // fits, 1e20 squared overflows to infinity, and 3e38 overflows when doubled. The
        // infinities and NaN test the setters' own filters.
        static const float kValues[] = {0.0f,
                                        1.0f,
                                        -1.0f,
                                        0.5f,
                                        2.0f,
                                        10.0f,
                                        360.0f,
                                        1e6f,
                                        1e18f,
                                        1e20f,
                                        -1e30f,
                                        3e38f,
                                        9.5f,
                                        1e-30f,
                                        1e-45f,
                                        std::numeric_limits<float>::max(),
                                        std::numeric_limits<float>::quiet_NaN(),
                                        std::numeric_limits<float>::infinity(),
                                        -std::numeric_limits<float>::infinity(),
                                        -1e18f};
        // The size is computed from the array, so the table can grow without another change here.
        return fuzz::DrawNumber(m_Input, kValues, sizeof(kValues) / sizeof(kValues[0]));
    }
    // Drawn in order x, y, z: the order of a constructor's arguments is not fixed.
    Vector3f Vector()
    {
        const float x = Number();
        const float y = Number();
        const float z = Number();
        return Vector3f(x, y, z);
    }

    void Operation(int kind)
    {
        // As the pool can be empty and AddTo can give null, each case tests its pointer and
        // otherwise does nothing. An operation that stops early also leaves its remaining draws
        // unread, and the next operation starts with those bytes.
        switch (kind)
        {
        case 0:
            m_Pool.Make([this] { return Vector(); });
            break;
        case 1:
            if (GameObject* object = m_Pool.Pick())
                fuzz::AddTo<Rigidbody>(*object);
            break;
        case 2:
            if (GameObject* object = m_Pool.Pick())
                if (auto* box = fuzz::AddTo<BoxCollider>(*object))
                {
                    // Set on the attached collider, so each call has to update a component that
                    // may already have a shape in the scene.
                    box->SetSize(Vector());
                    box->SetCenter(Vector());
                }
            break;
        case 3:
            if (GameObject* object = m_Pool.Pick())
                if (auto* sphere = fuzz::AddTo<SphereCollider>(*object))
                {
                    sphere->SetRadius(Number());
                    sphere->SetCenter(Vector());
                }
            break;
        case 4:
            if (GameObject* object = m_Pool.Pick())
                if (auto* capsule = fuzz::AddTo<CapsuleCollider>(*object))
                {
                    capsule->SetRadius(Number());
                    capsule->SetHeight(Number());
                    // The one capsule value that stays within 0 to 2; radius and height are
                    // unrestricted and may be negative or NaN.
                    capsule->SetDirection(m_Input.U8() % 3);
                    capsule->SetCenter(Vector());
                }
            break;
        case 5:
            AddJoint();
            break;
        case 6:
            if (auto* joint = m_Pool.PickComponent<Kavra::Joint>())
                switch (m_Input.U8() % 6)
                {
                case 0:
                    joint->SetBreakForce(Number());
                    break;
                case 1:
                    joint->SetBreakTorque(Number());
                    break;
                case 2:
                    joint->SetAxis(Vector());
                    break;
                case 3:
                    joint->SetAnchor(Vector());
                    break;
                case 4:
                    // The flag is set first, so the anchor's setter is called both with automatic
                    // configuration on and with it off.
                    joint->SetAutoConfigureConnectedAnchor(m_Input.U8() & 1);
                    joint->SetConnectedAnchor(Vector());
                    break;
                default:
                {
                    GameObject* other = m_Pool.Pick();
                    // Connects to null when nothing was picked or the picked object has no body.
                    // The pick can also be the joint's own object.
                    joint->SetConnectedBody(other != nullptr ? other->QueryComponent<Rigidbody>() : nullptr);
                    break;
                }
                }
            break;
        case 7:
            if (auto* hinge = m_Pool.PickComponent<Kavra::HingeJoint>())
                switch (m_Input.U8() % 4)
                {
                case 0:
                {
                    // The declarators of one declaration are initialized one after the other, so
                    // the four draws have a fixed order. Note that it is minimum, its bounce,
                    // maximum, its bounce.
                    const float minimum = Number(), minBounce = Number(), maximum = Number(),
                                maxBounce = Number();
                    // The limits are passed on as drawn, so the minimum may exceed the maximum.
                    // The flag follows in a separate call, so limits can be stored while they are
                    // switched off.
                    hinge->SetLimits(JointLimits{minimum, minBounce, 0.0f, maximum, maxBounce, 0.0f});
                    hinge->SetUseLimits(m_Input.U8() & 1);
                    break;
                }
                case 1:
                {
                    const float velocity = Number(), force = Number();
                    hinge->SetMotor(JointMotor{velocity, force, int32_t(m_Input.U8() & 1)});
                    hinge->SetUseMotor(m_Input.U8() & 1);
                    break;
                }
                default:
                {
                    // Separate variables fix the order of the draws before the structure is
                    // filled.
                    const float spring = Number(), damper = Number(), target = Number();
                    hinge->SetSpring(JointSpring{spring, damper, target});
                    hinge->SetUseSpring(m_Input.U8() & 1);
                    break;
                }
                }
            break;
        case 8:
            if (auto* spring = m_Pool.PickComponent<Kavra::SpringJoint>())
                switch (m_Input.U8() % 4)
                {
                case 0:
                    spring->SetSpring(Number());
                    break;
                case 1:
                    spring->SetDamper(Number());
                    break;
                case 2:
                    // Minimum and maximum distance are changed by different operations, so a state
                    // with the minimum above the maximum can last through several steps.
                    spring->SetMinDistance(Number());
                    break;
                default:
                    spring->SetMaxDistance(Number());
                    break;
                }
            break;
        case 9:
            if (auto* body = m_Pool.PickComponent<Rigidbody>())
                switch (m_Input.U8() % 8)
                {
                case 0:
                    body->SetMass(Number());
                    break;
                case 1:
                    body->SetDrag(Number());
                    body->SetAngularDrag(Number());
                    break;
                case 2:
                    body->SetIsKinematic(m_Input.U8() & 1);
                    break;
                case 3:
                    body->SetVelocity(Vector());
                    body->SetAngularVelocity(Vector());
                    break;
                case 4:
                    // Drawn modes are 0 to 2, while the force itself can hold any number.
                    body->AddForce(Vector(), m_Input.U8() % 3);
                    break;
                case 5:
                    body->SetPosition(Vector());
                    break;
                case 6:
                {
                    // Half the angle in radians, as a quaternion needs it. The number 1 gives half
                    // = 0.5 and a rotation of about (0.479, 0, 0, 0.878) around x; 0 gives the
                    // identity. A finite number yields unit length up to rounding, but the sine
                    // and cosine of an infinity are NaN, so such a rotation reaches the setter as
                    // well.
                    const float half = Number() * 0.5f;
                    body->SetRotation(Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half)));
                    break;
                }
                default:
                    body->SetCollisionDetectionMode(m_Input.U8() % 3);
                    break;
                }
            break;
        case 10:
            // Hands over functions that draw on demand, so the pool decides how many numbers the
            // chosen move consumes.
            m_Pool.MoveTransform(
                1, [this] { return Vector(); }, [this] { return Number(); });
            break;
        case 11:
            if (GameObject* object = m_Pool.Pick())
                object->SetActive(m_Input.U8() & 1);
            break;
        case 12:
            if (auto* collider = m_Pool.PickComponent<Collider>())
            {
                // The first byte chooses between enabling and the trigger flag, the second is the
                // new value.
                if (m_Input.U8() & 1)
                    collider->SetEnabled(m_Input.U8() & 1);
                else
                    collider->SetIsTrigger(m_Input.U8() & 1);
            }
            break;
        case 13:
            if (GameObject* object = m_Pool.Pick())
                DestroyObjectImmediateChecked(object, false);
            break;
        case 14:
            if (GameObject* object = m_Pool.Pick())
                if (object->GetComponentCount() > 1)
                    DestroyObjectImmediateChecked(
                        &object->GetComponentAtIndex(1 + m_Input.U8() % (object->GetComponentCount() - 1)),
                        false);
            break;
        case 15:
            // The manager must keep its old gravity or a permitted one; CheckKeptRules tests that
            // right after this operation.
            GetPhysicsManager()->SetGravity(Vector());
            break;
        case 16:
        case 17:
            // Runs one to four steps, as the loop includes i = 0. A byte of 2 gives three calls.
            for (int i = m_Input.U8() % 4; i >= 0; --i)
                GetPhysicsManager()->FixedUpdate();
            break;
        case 18:
        {
            const Vector3f origin = Vector();
            // Not normalized, so rays with a zero, infinite or NaN direction are cast too.
            const Vector3f direction = Vector();
            const float distance = Number();
            RaycastHit hit;
            // The mask has all 32 bits set, so no layer is left out. Hits are ignored, as only the
            // handling of the ray itself is tried here.
            if (m_Input.U8() & 1)
                RaycastClosest(Ray(origin, direction), hit, 0xffffffffu, distance);
            else
                RaycastAll(Ray(origin, direction), 0xffffffffu, distance);
            break;
        }
        default:
            if (auto* box = m_Pool.PickComponent<BoxCollider>())
            {
                // Kind 19 changes a box that has existed for a while, so steps may have run with
                // its old shape. The centre comes before the size here, the reverse of kind 2.
                box->SetCenter(Vector());
                box->SetSize(Vector());
            }
            break;
        }
    }

    // Adds a joint and connects it. Its other values are left to kinds 6 to 8, which change them
    // on the existing joint.
    void AddJoint()
    {
        GameObject* object = m_Pool.Pick();
        if (object == nullptr)
            return;
        Kavra::Joint* joint = nullptr;
        switch (m_Input.U8() % 3)
        {
        case 0:
            joint = fuzz::AddTo<Kavra::FixedJoint>(*object);
            break;
        case 1:
            joint = fuzz::AddTo<Kavra::HingeJoint>(*object);
            break;
        default:
            if (auto* spring = fuzz::AddTo<Kavra::SpringJoint>(*object))
            {
                // The spring joint is the one kind that is reset here, and this happens before it
                // is connected, so it is connected with its reset values.
                spring->Reset();
                joint = spring;
            }
            break;
        }
        // Null when the component could not be added; there is then nothing to connect.
        if (joint == nullptr)
            return;
        GameObject* other = m_Pool.Pick();
        // A null body is passed on purpose when the pick yields none.
        joint->SetConnectedBody(other != nullptr ? other->QueryComponent<Rigidbody>() : nullptr);
    }

    // No hostile value got past the kit's rules into a static shape's pose or a stored joint, spring or
    // gravity value.
    void CheckKeptRules()
    {
        // Gravity is converted to the kit's vector type first, so the test is the kit's own and
        // not a copy of its limits.
        if (!PhysicsKit::IsInRange(kitmath::ToKit(GetPhysicsManager()->GetGravity())))
            Fail("the gravity holds a value the kit refuses");
        // Walks every ID the pool remembers, whether or not the last operation touched that
        // object, since a change to one object can affect another through a joint or a parent.
        for (int id : m_Pool.IDs())
        {
            // Destroyed objects leave their ID in the pool. The lookup then finds nothing and the
            // ID is skipped.
            auto* object = dynamic_cast<GameObject*>(Object::LookupInstanceID(id));
            if (object == nullptr)
                continue;
            for (int i = 0; i < object->GetComponentCount(); ++i)
            {
                Component& component = object->GetComponentAtIndex(i);
                if (auto* collider = dynamic_cast<Collider*>(&component))
                {
                    // Can be null, for example when no shape exists for the collider; there is
                    // then no pose to check.
                    PhysicsKit::Shape* shape = collider->GetShape();
                    // An actor without user data is the mark of a static shape. Shapes on other
                    // actors are passed over, because the rule checked here covers static poses
                    // alone.
                    if (shape != nullptr && shape->GetActor().GetUserData() == nullptr &&
                        !PhysicsKit::IsPlaceablePose(shape->GetGlobalPose()))
                        Fail("a static shape sits at a pose the kit refuses");
                }
                else if (auto* joint = dynamic_cast<Kavra::Joint*>(&component))
                {
                    // Both limits go through the translation first; without it a joint that cannot
                    // break, stored as infinity, might be reported as a failure.
                    if (!PhysicsKit::IsValidBreakLimit(BreakLimitForKit(joint->GetBreakForce())) ||
                        !PhysicsKit::IsValidBreakLimit(BreakLimitForKit(joint->GetBreakTorque())))
                        Fail("a joint holds a break value the kit refuses");
                    // Finite is all that is asked of the axis. A zero axis passes this test.
                    if (!IsFiniteVector(joint->GetAxis()) || !IsFiniteVector(joint->GetAnchor()))
                        Fail("a joint holds a frame value the kit refuses");
                    if (auto* spring = dynamic_cast<Kavra::SpringJoint*>(joint))
                        if (!PhysicsKit::SpringDesc{spring->GetSpring(), spring->GetDamper()}.IsValid() ||
                            !PhysicsKit::DistanceJointDesc::IsValidDistance(spring->GetMinDistance()) ||
                            !PhysicsKit::DistanceJointDesc::IsValidDistance(spring->GetMaxDistance()))
                            Fail("a spring joint holds a value the kit refuses");
                    if (auto* hinge = dynamic_cast<Kavra::HingeJoint*>(joint))
                    {
                        const JointMotor& motor = hinge->GetMotor();
                        const JointSpring& spring = hinge->GetSpring();
                        // Limits are tested for NaN alone, so an infinite limit passes, whereas
                        // the motor and spring values listed here must be finite.
                        if (!std::isfinite(motor.force) || !std::isfinite(motor.targetVelocity) ||
                            !std::isfinite(spring.spring) || !std::isfinite(spring.targetPosition) ||
                            std::isnan(hinge->GetLimits().min) || std::isnan(hinge->GetLimits().max))
                            Fail("a hinge joint holds a value the kit refuses");
                    }
                }
            }
        }
    }

    // Declared before m_Pool because the pool is constructed from it, and members are constructed
    // in the order of their declaration.
    fuzz::InputReader m_Input;
    fuzz::GameObjectPool m_Pool{m_Input};
    // The scene's actor count before the first operation. It is written once in Run and read in
    // CheckSceneEmpty.
    uint32_t m_Actors = 0;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // This program adds no component class of its own, so the engine starts without a registration
    // callback.
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A named object and not a temporary, because its actor count is needed after the reset.
    Session session(data, size);
    session.Run();
    // Must lie between Run and the scene check: it removes the input's objects, and the check then
    // shows whether their actors and joints went with them.
    fuzz::ResetObjects();
    session.CheckSceneEmpty();
    return 0;
}
