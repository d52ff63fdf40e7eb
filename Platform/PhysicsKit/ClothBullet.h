#pragma once

// The Bullet side of the kit's cloth: the soft body with our own state beside it. Only the kit's sources
// and its tests include this header.

#include <BulletSoftBody/btSoftBody.h>

#include <vector>

#include "Platform/PhysicsKit/Cloth.h"
#include "Platform/PhysicsKit/KitBullet.h"

namespace PhysicsKit
{
struct ClothAttachment
{
    const Shape* shape;
    const Actor* actor;
    btRigidBody* body;
    uint32_t flags;
    std::vector<uint32_t> nodes;
    std::vector<btVector3> locals; // each node's place in the body's frame
};

struct ClothBullet
{
    // Each cloth has its own world information: its gravity carries the cloth's gravity flag and external
    // acceleration, and its distance-field cache belongs to this cloth alone.
    btSoftBodyWorldInfo info;
    btSoftBody* body = nullptr;
    bool inWorld = false;
    // Our own rigid contacts after each substep (off only in the tests that compare with plain Bullet).
    bool projectContacts = true;
    int filterGroup = 0, filterMask = 0;
    uint32_t structuralLinks = 0;
    std::vector<btVector3> rest;    // rest position of each particle (a torn copy takes its parent's)
    std::vector<uint32_t> parents;  // the particle each was torn from (itself for the mesh's own)
    std::vector<uint32_t> faces;    // three particles per triangle, the mesh's order
    std::vector<btScalar> masses;   // each particle's own mass (one-way attachments pin with 0)
    std::vector<btVector3> lastFinite;
    bool lostReported = false;
    float restVolume = 0.0f;
    float meanRestLength = 0.0f;
    std::vector<btVector3> constrainPositions, constrainNormals;
    std::vector<ClothConstrainCoefficients> coefficients;
    std::vector<ClothAttachment> attachments;
    // The shapes the distance-field cache was built against (pointer and local bounds).
    std::vector<std::pair<const btCollisionShape*, btVector3>> sdfShapes;
};

// The volume stiffness behind the pressure: the cloth is driven towards pressure x its rest volume with
// this many N/m^5 per unit of density.
constexpr float kClothVolumeStiffness = 20.0f;
// Mass of a particle no triangle gives area to, per unit of density [kg].
constexpr float kClothLoneParticleMass = 1e-4f;

struct SceneCloths
{
    ~SceneCloths();
    std::vector<Cloth*> cloths;
};

// The particles' masses from the triangles' areas: density x a third of each adjacent triangle's area;
// a particle without area gets kClothLoneParticleMass x density. Exposed for the raw-Bullet twin tests.
std::vector<btScalar> ClothParticleMasses(const std::vector<btVector3>& points, const std::vector<uint32_t>& faces,
                                          float density);
// Bending links between the particles two links apart, in the order and form of Bullet's
// generateBendingConstraints(2) without its node-count-squared table.
void AppendBendingLinks(btSoftBody& body, btSoftBody::Material* material);
} // namespace PhysicsKit
