#pragma once

// The two concrete legacy emitters: particles inside an ellipsoid (or its shell) around the emitter, or on
// the vertices or triangle surfaces of a mesh. Each draws from its own generator, in a fixed order, so the
// same seeds and inputs give the same particles.

#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"

class Mesh;

class EllipsoidParticleEmitter : public ParticleEmitter
{
    DECLARE_OBJECT_CLASS(EllipsoidParticleEmitter, ParticleEmitter)

    EllipsoidParticleEmitter(MemoryLabel label, ObjectCreateMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // The emitter's stored form, align, "m_Ellipsoid", "m_MinEmitterRange".
    DECLARE_OBJECT_SERIALIZE()

    Vector3f ellipsoid = Vector3f(1.0f, 1.0f, 1.0f);
    // The cube of the inner relative radius (0: the whole ellipsoid, 1: its surface). Below 0 counts as 0.
    float minEmitterRange = 0.0f;

protected:
    void InitNewParticles(LegacyParticleArray& particles, const Vector3f& startVelocity, const Matrix3x3f& orientation,
                          size_t first) override;

private:
    void InitParticle(LegacyParticle& particle, const Vector3f& startVelocity, const Matrix3x3f& orientation, float dt);
};

class MeshParticleEmitter : public ParticleEmitter
{
    DECLARE_OBJECT_CLASS(MeshParticleEmitter, ParticleEmitter)

    MeshParticleEmitter(MemoryLabel label, ObjectCreateMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // The emitter's stored form, then "m_InterpolateTriangles", "m_Systematic" (align),
    // "m_MinNormalVelocity", "m_MaxNormalVelocity", "m_Mesh"; the reference pass adds the mesh.
    DECLARE_OBJECT_SERIALIZE()
    // The four settings' defaults.
    void Reset() override;

    // Called by the mesh filter of the game object whenever its mesh is set.
    void SetMesh(const PPtr<Mesh>& mesh) { m_Mesh = mesh; }
    const PPtr<Mesh>& GetMesh() const { return m_Mesh; }
    int GetVertexCursor() const { return m_VertexCursor; }

    bool interpolateTriangles = false;
    bool systematic = false;
    float minNormalVelocity = 0.0f;
    float maxNormalVelocity = 0.0f;

protected:
    void InitNewParticles(LegacyParticleArray& particles, const Vector3f& startVelocity, const Matrix3x3f& orientation,
                          size_t first) override;

private:
    struct Emission;
    void InitFromPoint(LegacyParticle& particle, const Emission& emission, const Vector3f& p, const Vector3f* n);
    void InitFromVertex(LegacyParticle& particle, const Emission& emission, uint32_t vertex);
    void InitFromTriangles(LegacyParticle& particle, const Emission& emission, uint32_t triangleCount);
    void InitFromStrip(LegacyParticle& particle, const Emission& emission, uint32_t indexCount);
    void InitFromCorners(LegacyParticle& particle, const Emission& emission, uint16_t i0, uint16_t i1, uint16_t i2);

    int m_VertexCursor = 0;
    PPtr<Mesh> m_Mesh;
};
