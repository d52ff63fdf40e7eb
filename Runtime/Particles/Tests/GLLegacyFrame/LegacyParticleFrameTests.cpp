// A white legacy particle over a cleared target: the emitter's frame emits it and queues its renderer,
// the scene registration makes the renderer renderable, and a camera frame culls it by its bounds and
// draws its camera-facing quad through the device's dynamic buffer with a vertex-colour program. The
// quad covers the projection of the particle's square and nothing else.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Particles/Legacy/LegacyEmitters.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/RegisterParticleClasses.h"
#include "Runtime/Shaders/Material.h"

namespace
{
std::string VertexColorShaderText()
{
    return "Shader \"Test/ParticleVertexColor\" { SubShader { Pass { Tags { \"LightMode\"=\"Always\" } Cull "
           "Off "
           "ZWrite Off " +
           pixeltest::Program(pixeltest::VertexColorBody()) + " } } }";
}

class LegacyParticleFrame : public pixeltest::CameraPixelTest
{
protected:
    void RegisterMoreClasses() override { RegisterParticleClasses(); }
};

TEST_F(LegacyParticleFrame, AWhiteParticleOverAClearedTarget)
{
    if (!IsStarted())
        GTEST_SKIP();
    Camera& camera = MakeCamera("Main", Vector3f(0, 0, 0), Quaternionf::identity(), ColorRGBAf(0, 0, 0, 1));
    Kavra::Material* material = MakeMaterial(MakeShader(VertexColorShaderText()));
    ASSERT_NE(material, nullptr);

    GameObject* gameObject = CreateGameObjectWithHideFlags(
        "Puff", true, 0, "Transform", "EllipsoidParticleEmitter", "ParticleRenderer", nullptr);
    gameObject->GetTransform().SetPosition(Vector3f(0.5f, 0.25f, 5.0f));
    auto* emitter = static_cast<EllipsoidParticleEmitter*>(
        gameObject->FindComponentExactClass(ClassID::EllipsoidParticleEmitter));
    emitter->ellipsoid = Vector3f(0, 0, 0);
    emitter->oneShot = true;
    emitter->minEmission = emitter->maxEmission = 1.0f;
    emitter->minSize = emitter->maxSize = 1.0f;
    emitter->ResetEmitterPosition();
    auto* renderer =
        static_cast<ParticleRenderer*>(gameObject->FindComponentExactClass(ClassID::ParticleRenderer));
    renderer->Reset();
    renderer->SetMaterialCount(1);
    renderer->SetMaterialAtIndex(material->GetInstanceID(), 0);

    UpdateLegacyParticles(0.1f);
    ASSERT_EQ(emitter->GetParticles().size(), 1u);
    Renderer::UpdatePendingSceneRegistrations();
    ASSERT_TRUE(renderer->GetVisible());
    RenderFrame();
    const pixeltest::Image image = ReadBackBuffer();

    // The square of side 1 around the particle, facing the camera.
    const Vector3f centre(0.5f, 0.25f, 5.0f);
    const pixeltest::PixelRect square =
        ProjectedRect(camera, {centre + Vector3f(-0.5f, -0.5f, 0), centre + Vector3f(0.5f, 0.5f, 0)});
    ExpectCoverage(image, square, pixeltest::Rgb{0, 0, 0}, 8, 1);
    const Vector3f middle = ScreenPoint(camera, centre);
    ExpectPixel(image, int(middle.x), int(middle.y), pixeltest::Rgb{255, 255, 255}, 2);
    ExpectOutside(image, square, 1, pixeltest::Rgb{0, 0, 0}, 2);
}
} // namespace
