/*
 * Gives newly appended legacy particles their energy, position, velocity, spin, colour and size,
 * starting from a point in an ellipsoid or on a mesh. Both InitNewParticles overrides touch only
 * the elements from first on and widen m_FrameState's bounds by the positions they set. They read
 * m_EmitDeltaTime and the previous and current emitter positions, which must be set before the
 * call. The mesh emitter resolves mesh, matrices and fallbacks once into an Emission, then takes a
 * vertex, triangle or strip path that ends in InitFromPoint. Adding, dropping or reordering one
 * random draw changes the particles that follow.
 */
#include "Runtime/Particles/Legacy/LegacyEmitters.h"

#include <cmath>
#include <vector>

#include "Runtime/Foundation/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Serialize/TransferFunctions.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

namespace
{
constexpr float kTwoPi = 6.28318530718f;

// Called after a level has loaded, so the sequence restarts at a fixed point whatever earlier
// levels drew from it.
void ReseedEllipsoid()
{
    LegacyEllipsoidRandom().SetSeed(3);
}

// The seed differs from the ellipsoid generator's 3, so the two kinds of emitter do not start on
// the same sequence.
void ReseedMesh()
{
    LegacyMeshRandom().SetSeed(4);
}

// A zero vector has no direction and comes back as zero instead of being divided by 0; a NaN
// length fails the comparison and gives zero too. (0, 3, 4) has length 5 and becomes (0, 0.6,
// 0.8).
Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? v * (1.0f / length) : Vector3f(0.0f, 0.0f, 0.0f);
}
} // namespace

// --- Ellipsoid -----------------------------------------------------------------------------------------------

EllipsoidParticleEmitter::EllipsoidParticleEmitter(MemoryLabel label, ObjectCreateMode mode)
    : ParticleEmitter(label, mode)
{
}

// Registers once for the class, not per emitter. CleanupClass has to pass the same function
// pointer to undo it.
void EllipsoidParticleEmitter::InitializeClass()
{
    GetGlobalCallbacks().afterLevelLoaded().Register(&ReseedEllipsoid);
}

void EllipsoidParticleEmitter::CleanupClass()
{
    GetGlobalCallbacks().afterLevelLoaded().Unregister(&ReseedEllipsoid);
}

template <class TransferFunction> void EllipsoidParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The align and the order of the fields are part of the stored form; moving one would misread
    // existing binary data.
    transfer.Align();
    transfer.Transfer(ellipsoid, "m_Ellipsoid", kMetaManagerSettings);
    transfer.Transfer(minEmitterRange, "m_MinEmitterRange");
}

IMPLEMENT_OBJECT_SERIALIZE(EllipsoidParticleEmitter)

void EllipsoidParticleEmitter::InitNewParticles(LegacyParticleArray& particles, const Vector3f& startVelocity,
                                                const Matrix3x3f& orientation, size_t first)
{
    const float dt = m_EmitDeltaTime;
    // Particles before first are already in flight and must keep their state.
    for (size_t i = first; i < particles.size(); ++i)
    {
        InitParticle(particles[i], startVelocity, orientation, dt);
        m_FrameState.Encapsulate(particles[i].position);
    }
}

// The draws run in a fixed order: energy, the two path offsets, direction, radius, random
// velocity, spin, size. Each of this function's own draws has its own statement, because C++ does
// not fix the order in which function arguments are evaluated.
void EllipsoidParticleEmitter::InitParticle(LegacyParticle& particle, const Vector3f& startVelocity,
                                            const Matrix3x3f& orientation, float dt)
{
    XorShiftRandom& random = LegacyEllipsoidRandom();
    InitParticleEnergy(random, particle, dt);
    const float u1 = random.GetFloat();
    // Spreads the births over the step, so that a fast emitter leaves a trail and not one clump
    // per frame. With dt 0.1, a start velocity of 10 along x and u1 = 0.25, the particle begins
    // 0.75 units ahead. The emitter's own movement is spread separately by u2.
    particle.position = m_PreviousEmitterPosition + startVelocity * ((1.0f - u1) * dt);
    const float u2 = random.GetFloat();
    particle.position = particle.position + (m_EmitterPosition - m_PreviousEmitterPosition) * u2;

    // A cosine spread evenly over -1..1 gives directions spread evenly over the sphere; an evenly
    // spread angle would crowd them at the poles.
    const float cosPhi = 1.0f - 2.0f * random.GetFloat();
    // Rounding can push 1 - cosPhi * cosPhi slightly below 0, and the square root would then be
    // NaN.
    const float sinPhi = std::sqrt(std::max(0.0f, 1.0f - cosPhi * cosPhi));
    const float theta = (1.0f - random.GetFloat()) * kTwoPi;
    // A negative inner range would take the cube root of a negative number: it counts as 0.
    const float inner = minEmitterRange > 0.0f ? minEmitterRange : 0.0f;
    const float u5 = random.GetFloat();
    // Volume grows with the cube of the radius, so the cube root of an evenly spread value fills
    // the shell evenly. With inner = 0.125 the radius runs from 0.5 (u5 = 1) to 1 (u5 = 0).
    const float rho = std::pow(inner * u5 + (1.0f - u5), 1.0f / 3.0f);
    const Vector3f offset(sinPhi * std::cos(theta) * ellipsoid.x * rho, sinPhi * std::sin(theta) * ellipsoid.y * rho,
                          cosPhi * ellipsoid.z * rho);
    // The offset is in the emitter's own axes up to here; orientation turns it into the space of
    // the particle positions.
    particle.position = particle.position + orientation.MultiplyVector3(offset);

    particle.velocity = startVelocity + RandomVelocity(random, orientation);
    InitParticleSpin(random, particle);

    // The tangent velocities are derived from the unrotated offset and rotated afterwards, so they
    // follow the emitter's axes.
    const float x = offset.x, y = offset.y, z = offset.z;
    const float aroundY = std::sqrt(x * x + z * z);
    // On the y axis there is no direction around it, and the division would blow up; such a
    // particle gets no speed from this term. An offset of (1, 0, 0) gives the direction (0, 0,
    // -1).
    if (aroundY > 1e-5f)
        particle.velocity =
            particle.velocity + orientation.MultiplyVector3(Vector3f(z, 0.0f, -x) * (1.0f / aroundY)) * tangentVelocity.x;
    const float aroundZ = std::sqrt(x * x + y * y);
    if (aroundZ > 1e-5f)
        particle.velocity =
            particle.velocity + orientation.MultiplyVector3(Vector3f(x, 0.0f, -y) * (1.0f / aroundZ)) * tangentVelocity.y;
    // The third component pushes straight away from the centre, which on a stretched ellipsoid is
    // not the surface normal.
    const float away = std::sqrt(x * x + y * y + z * z);
    if (away > 1e-5f)
        particle.velocity = particle.velocity + orientation.MultiplyVector3(offset * (1.0f / away)) * tangentVelocity.z;

    particle.color = ColorRGBA32(255, 255, 255, 255);
    particle.size = LegacyLerp(minSize, maxSize, random.GetFloat());
}

// --- Mesh ----------------------------------------------------------------------------------------------------

// What one emission call reads: built once per call, not per particle.
struct MeshParticleEmitter::Emission
{
    float dt;
    Vector3f startVelocity;
    Matrix3x3f orientation; // M
    Matrix3x3f scale;       // S
    // Plain M · S would tilt normals off the surface under a non-uniform scale; the inverse
    // transpose keeps them perpendicular.
    Matrix3x3f normals;     // inverse transpose of M · S
    ChannelView<Vector3f> positionChannel;
    ChannelView<Vector3f> normalChannel;
    bool hasNormals = false;
    // Borrowed from the mesh, not owned: valid only during the emission call.
    const uint16_t* indices = nullptr;
};

MeshParticleEmitter::MeshParticleEmitter(MemoryLabel label, ObjectCreateMode mode) : ParticleEmitter(label, mode) {}

void MeshParticleEmitter::InitializeClass()
{
    GetGlobalCallbacks().afterLevelLoaded().Register(&ReseedMesh);
}

void MeshParticleEmitter::CleanupClass()
{
    GetGlobalCallbacks().afterLevelLoaded().Unregister(&ReseedMesh);
}

// The mesh and the vertex cursor keep their values.
void MeshParticleEmitter::Reset()
{
    Super::Reset();
    interpolateTriangles = false;
    systematic = false;
    minNormalVelocity = 0.0f;
    maxNormalVelocity = 0.0f;
}

template <class TransferFunction> void MeshParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(interpolateTriangles, "m_InterpolateTriangles");
    transfer.Transfer(systematic, "m_Systematic");
    // The two bools before this are single bytes; the align puts the floats back on their
    // boundary.
    transfer.Align();
    transfer.Transfer(minNormalVelocity, "m_MinNormalVelocity");
    transfer.Transfer(maxNormalVelocity, "m_MaxNormalVelocity");
    // m_VertexCursor is not stored, so a systematic walk does not resume where it stood when
    // saved.
    transfer.Transfer(m_Mesh, "m_Mesh");
}

IMPLEMENT_OBJECT_SERIALIZE(MeshParticleEmitter)

void MeshParticleEmitter::InitFromPoint(LegacyParticle& particle, const Emission& emission, const Vector3f& p,
                                        const Vector3f* n)
{
    XorShiftRandom& random = LegacyMeshRandom();
    const float u1 = random.GetFloat();
    particle.position = m_PreviousEmitterPosition + emission.startVelocity * ((1.0f - u1) * emission.dt);
    const float u2 = random.GetFloat();
    particle.position = particle.position + (m_EmitterPosition - m_PreviousEmitterPosition) * u2;
    // p is in mesh space: scale has to come before rotation, or a non-uniform scale would act
    // along the wrong axes.
    particle.position = particle.position + emission.orientation.MultiplyVector3(emission.scale.MultiplyVector3(p));

    // The normal speed is drawn also without normals.
    const float speed = LegacyLerp(minNormalVelocity, maxNormalVelocity, random.GetFloat());
    particle.velocity = emission.startVelocity;
    // The normal need not have unit length, as it is normalised after the transform. A zero normal
    // adds no speed.
    if (n != nullptr)
        particle.velocity = particle.velocity + NormalizedOrZero(emission.normals.MultiplyVector3(*n)) * speed;
    particle.velocity = particle.velocity + RandomVelocity(random, emission.orientation);
    InitParticleSpin(random, particle);
    particle.color = ColorRGBA32(255, 255, 255, 255);
    particle.size = LegacyLerp(minSize, maxSize, random.GetFloat());
}

// The random-vertex caller draws the index as an argument, so that draw comes before the energy
// draw here; the triangle and strip paths draw energy first.
void MeshParticleEmitter::InitFromVertex(LegacyParticle& particle, const Emission& emission, uint32_t vertex)
{
    InitParticleEnergy(LegacyMeshRandom(), particle, emission.dt);
    const Vector3f normal = emission.hasNormals ? emission.normalChannel[vertex] : Vector3f(0.0f, 0.0f, 0.0f);
    InitFromPoint(particle, emission, emission.positionChannel[vertex], emission.hasNormals ? &normal : nullptr);
}

void MeshParticleEmitter::InitFromCorners(LegacyParticle& particle, const Emission& emission, uint16_t i0, uint16_t i1,
                                          uint16_t i2)
{
    XorShiftRandom& random = LegacyMeshRandom();
    float a = random.GetFloat();
    float b = random.GetFloat();
    // Two draws cover a square, half of which lies outside the triangle. Folding that half back
    // keeps the points evenly spread and w from going negative: a = 0.8, b = 0.6 become 0.2 and
    // 0.4, leaving w = 0.4 instead of -0.4.
    if (a + b > 1.0f)
    {
        a = 1.0f - a;
        b = 1.0f - b;
    }
    const float w = 1.0f - a - b;
    const ChannelView<Vector3f>& P = emission.positionChannel;
    const Vector3f p = P[i0] * a + P[i1] * b + P[i2] * w;
    if (emission.hasNormals)
    {
        const ChannelView<Vector3f>& N = emission.normalChannel;
        const Vector3f n = N[i0] * a + N[i1] * b + N[i2] * w;
        InitFromPoint(particle, emission, p, &n);
    }
    else
        InitFromPoint(particle, emission, p, nullptr);
}

void MeshParticleEmitter::InitFromTriangles(LegacyParticle& particle, const Emission& emission, uint32_t triangleCount)
{
    InitParticleEnergy(LegacyMeshRandom(), particle, emission.dt);
    // The test only prevents a modulo by zero; three indices are read in either case, so the
    // caller has to ensure that a full triangle exists.
    const uint32_t t = triangleCount > 0 ? LegacyMeshRandom().Get() % triangleCount : 0;
    const uint16_t* I = emission.indices;
    InitFromCorners(particle, emission, I[3 * t], I[3 * t + 1], I[3 * t + 2]);
}

void MeshParticleEmitter::InitFromStrip(LegacyParticle& particle, const Emission& emission, uint32_t indexCount)
{
    XorShiftRandom& random = LegacyMeshRandom();
    InitParticleEnergy(random, particle, emission.dt);
    const uint16_t* I = emission.indices;
    // k names a triangle by its last corner, so it must be at least 2. Strips repeat indices to
    // join pieces, and the resulting triangles have no area.
    auto degenerate = [&](uint32_t k) { return I[k - 2] == I[k - 1] || I[k - 1] == I[k] || I[k - 2] == I[k]; };
    // With 6 indices this gives k = 2..5, the strip's four triangles.
    auto draw = [&] { return indexCount >= 3 ? 2 + random.Get() % (indexCount - 2) : 2u; };
    uint32_t k = draw();
    if (degenerate(k))
        for (;;)
        {
            // A new start, then the first usable triangle from there to the strip's end; none: draw again
            // (the caller made sure the strip holds one).
            uint32_t j = draw();
            // In the strip 0 1 2 2 3 4 a start at 3 skips (1, 2, 2) and (2, 2, 3) and stops at 5,
            // the triangle (2, 3, 4).
            while (j < indexCount && degenerate(j))
                ++j;
            if (j < indexCount)
            {
                k = j;
                break;
            }
        }
    InitFromCorners(particle, emission, I[k - 2], I[k - 1], I[k]);
}

namespace
{
// Whether a strip holds a triangle whose three indices differ.
bool StripHasTriangle(const uint16_t* indices, uint32_t count)
{
    // Has to apply the same test as degenerate in InitFromStrip, whose loop ends only if this
    // found a triangle. Fewer than three indices give false.
    for (uint32_t k = 2; k < count; ++k)
        if (indices[k - 2] != indices[k - 1] && indices[k - 1] != indices[k] && indices[k - 2] != indices[k])
            return true;
    return false;
}
} // namespace

// Systematic wins over interpolateTriangles when both are set; with neither, each particle takes a
// random vertex.
void MeshParticleEmitter::InitNewParticles(LegacyParticleArray& particles, const Vector3f& startVelocity,
                                           const Matrix3x3f& orientation, size_t first)
{
    Emission emission;
    emission.dt = m_EmitDeltaTime;
    emission.startVelocity = startVelocity;
    emission.orientation = orientation;
    emission.scale.SetIdentity();
    if (GetGameObjectPtr() != nullptr)
        if (Transform* transform = GetGameObject().GetTransformPtr())
            emission.scale = transform->GetWorldScaleMatrix3x3();
    emission.normals = orientation;
    emission.normals.MultiplyInPlace(emission.scale);
    emission.normals.InvertTranspose();

    Mesh* mesh = m_Mesh;
    // The order of the tests matters: sub-mesh 0 may be read only once the mesh and its sub-mesh
    // count have been checked.
    const bool usable = mesh != nullptr && mesh->GetSubMeshCount() > 0 && mesh->GetSubMesh(0).indexCount > 0 &&
                        mesh->HasVertexData();
    const uint32_t vertexCount = usable ? mesh->GetVertexCount() : 0;
    const uint32_t indexCount = usable ? mesh->GetSubMesh(0).indexCount : 0;
    const int topology = usable ? mesh->GetSubMesh(0).topology : kPrimitiveTriangles;
    if (usable)
    {
        const VertexData& data = mesh->GetVertexData();
        emission.positionChannel = data.GetVector3fChannel(kVertexChannelPosition);
        // Normals in another format cannot be read through a Vector3f view and are treated as
        // absent.
        emission.hasNormals = data.HasChannel(kVertexChannelNormal) &&
                              data.GetChannel(kVertexChannelNormal).format == kChannelFormatFloat;
        if (emission.hasNormals)
            emission.normalChannel = data.GetVector3fChannel(kVertexChannelNormal);
        emission.indices = mesh->GetSubMeshIndexData(0);
    }
    // A first sub-mesh with fewer indices than one triangle needs, a strip without a usable triangle or
    // indices past the vertices would read past the data or never finish: such a mesh emits as no mesh.
    bool surfaceUsable = usable && emission.indices != nullptr &&
                         ((topology == kPrimitiveTriangles && indexCount >= 3) ||
                          (topology == kPrimitiveTriangleStrip && indexCount >= 3 &&
                           StripHasTriangle(emission.indices, indexCount)));
    // Checks every index once per call, so the per-particle paths can read vertices without a
    // range test.
    if (surfaceUsable)
        for (uint32_t i = 0; i < indexCount; ++i)
            if (emission.indices[i] >= vertexCount)
                surfaceUsable = false;

    const Vector3f origin(0.0f, 0.0f, 0.0f);
    // A stand-alone emission from the emitter's position: a mesh point at the origin is unaffected
    // by scale and rotation. The view refers to the local origin, which must outlive the loop.
    Emission point = emission;
    point.positionChannel = ChannelView<Vector3f>(const_cast<Vector3f*>(&origin), 0);
    point.hasNormals = false;

    const bool asPoint = !usable ||
                         (interpolateTriangles && !systematic &&
                          (topology == kPrimitiveTriangles || topology == kPrimitiveTriangleStrip) && !surfaceUsable);
    // The cursor survives between calls, but the mesh may have been replaced by a smaller one: a
    // cursor of 50 is out of range for 24 vertices and restarts at 0.
    if (usable && systematic && vertexCount > 0 && m_VertexCursor >= int(vertexCount))
        m_VertexCursor = 0;
    for (size_t i = first; i < particles.size(); ++i)
    {
        LegacyParticle& particle = particles[i];
        if (asPoint)
            InitFromVertex(particle, point, 0);
        else if (vertexCount == 0)
            continue; // no vertices: nothing to initialise from
        else if (systematic)
        {
            InitFromVertex(particle, emission, uint32_t(m_VertexCursor));
            if (++m_VertexCursor >= int(vertexCount))
                m_VertexCursor = 0;
        }
        else if (interpolateTriangles)
        {
            if (topology == kPrimitiveTriangles)
                InitFromTriangles(particle, emission, indexCount / 3);
            else if (topology == kPrimitiveTriangleStrip)
                InitFromStrip(particle, emission, indexCount);
            else
                continue; // other topologies initialise nothing: the zero particle dies in the animator
        }
        else
            InitFromVertex(particle, emission, LegacyMeshRandom().Get() % vertexCount);
        // Particles skipped by continue do not get here, so their unset positions do not stretch
        // the bounds.
        m_FrameState.Encapsulate(particle.position);
    }
}
