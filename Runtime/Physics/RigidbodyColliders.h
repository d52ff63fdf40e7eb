#pragma once

// What a rigid body asks of the colliders whose kit shapes sit on its actor (each shape's user data is
// its collider). The collider classes install their operations when they register; until then no shape
// carries a collider and a body only releases its actor with the shapes on it. Main thread only.

#include <cstddef>

class Object;
class Rigidbody;

struct RigidbodyColliderOperations
{
    // Releases the collider's shape (its static actor, its skeleton).
    void (*releaseShape)(Object& collider);
    // Whether the collider should have a shape now: enabled, on a game object active in the hierarchy.
    bool (*canBuildShape)(Object& collider);
    // Builds the shape on the body found for the collider, never on `ignoredBody`.
    void (*buildShape)(Object& collider, Rigidbody* ignoredBody);
    // Releases and builds the shape again.
    void (*rebuildShape)(Object& collider);
};

// Null (the default) while no collider class is registered.
void InstallRigidbodyColliderOperations(const RigidbodyColliderOperations* operations);
const RigidbodyColliderOperations* GetRigidbodyColliderOperations();

// How many shape gatherings so far needed a TempAlloc block (more shapes than fit on the stack).
size_t GetRigidbodyHeapGatherCount();
