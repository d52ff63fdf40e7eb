// The stored forms of the legacy particle components read from outside bytes. The first input byte picks
// the component (ellipsoid emitter, mesh emitter, animator, world collider, renderer; the abstract
// emitter's fields are read through both emitters), the second what the object is then put through
// (bit 0: frames of the emitter with animator, collider and renderer on its object; bit 1: the renderer's
// bounds and quads of every frame); the rest is the stored form (the in-memory form, without the
// game-object link). Whatever was read must keep its settings within their limits, be stable (written,
// read back and written again it gives the same bytes) and never hold more than 16250 particles.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Particles/Legacy/LegacyEmitters.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"
#include "Runtime/Particles/RegisterParticleClasses.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: legacy particles read back inconsistent: %s\n", what);
    std::abort();
}

const int kPickedClasses[] = {ClassID::EllipsoidParticleEmitter, ClassID::MeshParticleEmitter,
                              ClassID::ParticleAnimator, ClassID::WorldParticleCollider,
                              ClassID::ParticleRenderer};

void CheckStable(Object& object)
{
    ByteArray first(kMemTempAlloc);
    ByteArray second(kMemTempAlloc);
    if (WriteObjectToByteArray(object, first, kTransferInMemoryCopy) &&
        ReadObjectFromByteArray(object, first, kTransferInMemoryCopy) &&
        WriteObjectToByteArray(object, second, kTransferInMemoryCopy) &&
        (first.size() != second.size() || !std::equal(first.begin(), first.end(), second.begin())))
        Fail("written form changed after reading it back");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine(&RegisterParticleClasses);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    const int classID = kPickedClasses[input.U8() % 5];
    const uint8_t pick = input.U8();
    const char* emitterName =
        classID == ClassID::MeshParticleEmitter ? "MeshParticleEmitter" : "EllipsoidParticleEmitter";
    GameObject* gameObject =
        CreateGameObjectWithHideFlags("Legacy", true, 0, "Transform", emitterName, "ParticleAnimator",
                                      "WorldParticleCollider", "ParticleRenderer", nullptr);
    if (gameObject == nullptr)
        return 0;
    const int gameObjectID = gameObject->GetInstanceID();
    auto* read = gameObject->FindComponentExactClass(classID);
    auto* emitter =
        static_cast<ParticleEmitter*>(gameObject->FindComponentDerivedFrom(ClassID::ParticleEmitter));
    auto* animator =
        static_cast<ParticleAnimator*>(gameObject->FindComponentExactClass(ClassID::ParticleAnimator));
    auto* renderer =
        static_cast<ParticleRenderer*>(gameObject->FindComponentExactClass(ClassID::ParticleRenderer));
    if (read == nullptr || emitter == nullptr || animator == nullptr || renderer == nullptr)
    {
        DestroyGameObjectHierarchy(*gameObject);
        fuzz::ResetObjects();
        return 0;
    }
    ByteArray stored(kMemTempAlloc);
    stored.assign(input.Rest(), input.Rest() + input.RestSize());
    ReadObjectFromByteArray(*read, stored, kTransferInMemoryCopy);
    read->CheckConsistency();
    read->OnAfterLoad(0);

    if (!(animator->GetDamping() >= 0.0f && animator->GetDamping() <= 1.0f))
        Fail("damping outside 0..1");
    if (animator->GetAutodestructState() < 0 || animator->GetAutodestructState() > 2)
        Fail("autodestruct state outside 0..2");
    if (renderer->xTile < 1 || renderer->yTile < 1 || !(renderer->cycles >= 0.0f) ||
        !(renderer->maxParticleSize >= 0.0f))
        Fail("renderer settings outside their limits");
    if (renderer->GetUVFrameCount() > 0)
    {
        const Rectf last = renderer->GetUVFrame(renderer->GetUVFrameCount() - 1);
        if (!(last.x >= 0.0f && last.x < 1.0f && last.y >= -1e-6f && last.y < 1.0f))
            Fail("a sheet frame outside the texture");
    }
    CheckStable(*read);

    if ((pick & 1) != 0)
    {
        // Kept to a fuzzer's pace: the sorted mode is quadratic in the particle count.
        emitter->maxEmission = std::min(emitter->maxEmission, 2000.0f);
        emitter->minEmission = std::min(emitter->minEmission, 2000.0f);
        Camera* camera = (pick & 2) != 0 ? static_cast<Camera*>(Object::CreateByClassID(
                                               ClassID::Camera, 0, kMemBaseObject, kCreateObjectDefault))
                                         : nullptr;
        Matrix4x4f view;
        view.SetIdentity();
        view.Get(2, 2) = -1.0f;
        std::vector<LegacyParticleVertex> vertices;
        const float frames[] = {0.1f, 1.0f / 60.0f, 0.00001f, std::nanf(""), 0.5f, 0.1f};
        for (float dt : frames)
        {
            if (Object::LookupInstanceID(gameObjectID) == nullptr)
                break;
            emitter->UpdateParticles(dt);
            if (emitter->GetParticles().size() > kMaxLegacyParticles)
                Fail("more than 16250 particles");
            if (camera != nullptr)
            {
                renderer->BoundsChanged();
                renderer->UpdateTransformInfo();
                LegacyParticleArray& particles = emitter->GetParticles();
                if (renderer->stretchParticles == kLegacySortedBillboard)
                    ParticleRenderer::SortBackToFront(particles, view);
                vertices.resize(particles.size() * 4);
                renderer->BuildQuads(particles, view, *camera, Vector3f(1.0f, 0.0f, 0.0f), vertices.data());
            }
        }
        if (camera != nullptr)
            DestroySingleObject(camera);
    }
    if (Object::LookupInstanceID(gameObjectID) != nullptr)
        DestroyGameObjectHierarchy(*gameObject);
    fuzz::ResetObjects();
    return 0;
}
