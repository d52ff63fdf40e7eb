#pragma once

// Ready-to-render game objects of six simple shapes: a mesh filter with a built-in mesh, a matching
// collider and a mesh renderer with the default diffuse material.

class GameObject;

enum PrimitiveType
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2, // carries a capsule collider
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
    kPrimitiveQuad = 5,
};

// The new active game object; null for a type outside 0-5 (nothing created). Components that cannot be
// added are reported by the component code and the steps that need them are skipped.
GameObject* CreatePrimitive(int type);
