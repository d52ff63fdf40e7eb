#pragma once

// What the legacy particle tests share: the particle scene with the legacy generators at their seeds,
// game objects with legacy components, meshes of given positions and indices, all destroyed at the end.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Particles/Legacy/LegacyEmitters.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

namespace legacytest
{
class LegacyParticleTest : public particletest::ParticleSceneTest
{
protected:
    void SetUp() override
    {
        particletest::ParticleSceneTest::SetUp();
        LegacyEmissionRandom().SetSeed(5);
        LegacyEllipsoidRandom().SetSeed(3);
        LegacyMeshRandom().SetSeed(4);
        LegacyAnimatorRandom().SetSeed(2);
    }
    void TearDown() override
    {
        // Objects a test destroyed (autodestruction, handlers) are gone from the registry.
        for (int id : objectIDs)
            if (auto* gameObject = static_cast<GameObject*>(Object::LookupInstanceID(id)))
                DestroyGameObjectHierarchy(*gameObject);
        objectIDs.clear();
        objects.clear();
        for (Mesh* mesh : meshes)
            DestroySingleObject(mesh);
        meshes.clear();
        particletest::ParticleSceneTest::TearDown();
    }

    // A game object with a transform and the named components (class names, in order).
    template <class... Names> GameObject& MakeObject(const char* name, bool active, Names... classNames)
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, active, 0, "Transform", classNames...,
                                                               static_cast<const char*>(nullptr));
        objects.push_back(gameObject);
        objectIDs.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }
    template <class T> static T& Get(GameObject& gameObject)
    {
        return *static_cast<T*>(gameObject.FindComponentExactClass(T::kClassID));
    }
    template <class T> T& MakeEmitter(const char* className, const char* name = "Emitter", bool active = true)
    {
        return Get<T>(MakeObject(name, active, className));
    }
    EllipsoidParticleEmitter& MakeEllipsoid(const char* name = "Emitter", bool active = true)
    {
        return MakeEmitter<EllipsoidParticleEmitter>("EllipsoidParticleEmitter", name, active);
    }

    // A mesh of the given positions (and up normals when asked) and one sub-mesh of 16-bit indices.
    Mesh& MakeMesh(const std::vector<Vector3f>& positions, const std::vector<uint16_t>& indices, int topology,
                   bool normals = true)
    {
        auto* mesh = static_cast<Mesh*>(
            Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        meshes.push_back(mesh);
        mesh->SetVertices(positions.data(), int(positions.size()));
        if (normals)
        {
            std::vector<Vector3f> up(positions.size(), Vector3f(0.0f, 1.0f, 0.0f));
            mesh->SetNormals(up.data(), int(up.size()));
        }
        mesh->SetSubMeshCount(1, false);
        if (!indices.empty())
            mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, topology, 0x01);
        return *mesh;
    }

    static float Length(const Vector3f& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

    std::vector<Mesh*> meshes;
    std::vector<int> objectIDs;
};
} // namespace legacytest
