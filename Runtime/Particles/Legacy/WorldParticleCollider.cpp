/*
 * Tests an emitter's particles against the physics world, one ray per particle and call, and
 * writes bounces and kills straight into the emitter's own array. UpdateCollider casts in world
 * space: particles of a local-space emitter are turned by the game object's rotation and position
 * for the ray, and turned back after a hit. The particles must already have been moved for this
 * frame, since the ray is rebuilt backwards from the new position. Messages run handlers in the
 * middle of the loop, so the objects involved are tracked by instance ID and looked up again
 * afterwards.
 */
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"

#include <cmath>

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Geometry/Ray.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Serialize/TransferFunctions.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace
{
// The game object of the component or game object an instance ID names, or null when it is gone.
GameObject* GameObjectOfInstance(int instanceID)
{
    Object* object = Object::LookupInstanceID(instanceID);
    if (object == nullptr)
        return nullptr;
    if (object->GetClassID() == ClassID::GameObject)
        return static_cast<GameObject*>(object);
    if (Object::IsDerivedFromClassID(object->GetClassID(), ClassID::Component))
        return static_cast<Component*>(object)->GetGameObjectPtr();
    return nullptr;
}

// Both IDs are resolved anew on each call, so if the handler of one message destroys either side,
// the message in the other direction finds null and is dropped.
void SendCollision(int receiverInstanceID, int argumentInstanceID)
{
    GameObject* receiver = GameObjectOfInstance(receiverInstanceID);
    GameObject* argument = GameObjectOfInstance(argumentInstanceID);
    if (receiver == nullptr || argument == nullptr)
        return;
    MessageData data;
    data.SetObject(argument, ClassID::GameObject);
    receiver->SendMessageToComponents(EngineMessages::kOnParticleCollision, data);
}
} // namespace

WorldParticleCollider::WorldParticleCollider(MemoryLabel label, ObjectCreateMode mode)
    : Component(label, mode)
{
}

void WorldParticleCollider::Reset()
{
    Super::Reset();
    minKillVelocity = 0.0f;
    bounceFactor = 0.5f;
    collisionEnergyLoss = 0.0f;
    collidesWith.m_Bits = 0xFFFFFFFFu;
    sendCollisionMessage = false;
}

template <class TransferFunction> void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(bounceFactor, "m_BounceFactor");
    transfer.Transfer(collisionEnergyLoss, "m_CollisionEnergyLoss");
    transfer.Transfer(collidesWith, "m_CollidesWith");
    transfer.Transfer(sendCollisionMessage, "m_SendCollisionMessage");
    // The bool above takes one byte; without the alignment the float after it would not start on a
    // 4-byte boundary of the stored form.
    transfer.Align();
    transfer.Transfer(minKillVelocity, "m_MinKillVelocity");
}

IMPLEMENT_OBJECT_SERIALIZE(WorldParticleCollider)

void WorldParticleCollider::UpdateCollider(LegacyParticleArray& particles, EmitterFrameState& state, float dt)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    const bool local = !state.useWorldSpace;
    Quaternionf rotation;
    Vector3f translation(0.0f, 0.0f, 0.0f);
    if (local)
        if (Transform* transform = gameObject->GetTransformPtr())
            transform->GetPositionAndRotation(translation, rotation);
    // For a unit quaternion the conjugate is the inverse, so this takes world vectors back into
    // the emitter's space.
    const Quaternionf inverse = Conjugate(rotation);
    const float b = bounceFactor;
    const float killSpeedSquared = minKillVelocity * minKillVelocity;
    // Identities survive a handler that destroys the emitter, its game object or this component.
    const int selfID = GetInstanceID();
    Component* emitter =
        static_cast<Component*>(gameObject->FindComponentDerivedFrom(ClassID::ParticleEmitter));
    const int emitterID = emitter != nullptr ? emitter->GetInstanceID() : 0;

    // The index advances in the body, because a kill moves the last particle into slot i and that
    // one still has to be tested.
    for (size_t i = 0; i < particles.size();)
    {
        LegacyParticle* p = &particles[i];
        Vector3f step = p->velocity * dt;
        // Where the particle stood before this frame's step, so the ray covers the path just
        // travelled.
        Vector3f origin = p->position - step;
        if (local)
        {
            step = RotateVectorByQuat(rotation, step);
            // Positions are rotated and translated but steps only rotated; the transform's scale
            // plays no part.
            origin = RotateVectorByQuat(rotation, p->position) + translation - step;
        }
        const float d = Magnitude(step);
        IRaycast* raycast = GetIRaycast();
        // NaN steps are not cast either.
        if (!(d >= 1e-5f) || raycast == nullptr)
        {
            ++i;
            continue;
        }
        RaycastServiceHit hit;
        // The ray reaches half a size past the step, so the particle's edge hits rather than its
        // centre: size 0.2 and a step of 0.5 give 0.6.
        if (!raycast->Raycast(Ray(origin, step * (1.0f / d)), collidesWith.m_Bits, hit, p->size * 0.5f + d))
        {
            ++i;
            continue;
        }
        const Vector3f v = local ? RotateVectorByQuat(rotation, p->velocity) : p->velocity;
        const Vector3f bv = v * b;
        // Reflects the already damped velocity about the surface. With b 0.5 and normal (0, 1, 0),
        // v (3, -4, 0) becomes bv (1.5, -2, 0), the dot is -2, and the result is (1.5, 2, 0).
        const Vector3f bounced = bv - hit.normal * (2.0f * Dot(bv, hit.normal));
        const Vector3f placed = hit.point + hit.normal * (p->size * 0.51f);
        if (local)
        {
            p->position = RotateVectorByQuat(inverse, placed - translation);
            p->velocity = RotateVectorByQuat(inverse, bounced);
        }
        else
        {
            p->position = placed;
            p->velocity = bounced;
        }

        if (sendCollisionMessage)
        {
            SendCollision(selfID, hit.colliderInstanceID);
            SendCollision(hit.colliderInstanceID, selfID);
            // A handler may have destroyed this component or the emitter, or emitted or cleared particles.
            if (Object::LookupInstanceID(selfID) == nullptr ||
                (emitterID != 0 && Object::LookupInstanceID(emitterID) == nullptr))
                return;
            if (i >= particles.size())
                break;
            // Emitting in a handler may have reallocated the array, so the old pointer must not be
            // used again.
            p = &particles[i];
        }
        p->energy -= collisionEnergyLoss;

        // The negated test also kills a NaN energy. Speed is judged after the bounce: (1.5, 2, 0)
        // has square 6.25, so a kill speed of 3 (square 9) removes it.
        if (!(p->energy > 0.0f) || SqrMagnitude(bounced) < killSpeedSquared)
        {
            *p = particles.back();
            particles.pop_back();
            continue;
        }
        // Only bounced survivors get here; their new position may lie outside the bounds gathered
        // so far.
        state.Encapsulate(p->position);
        ++i;
    }
}
