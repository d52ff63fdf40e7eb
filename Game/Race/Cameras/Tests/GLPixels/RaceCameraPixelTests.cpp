// The race cameras in pixels on the 64 x 64 target: a red cube on the car's body, seen by the chase camera
// (black background, placed by its snap), and a green square in front of the bumper view (blue background)
// far from the car. Each frame only the camera the director made live draws: the other one, drawn after it
// by depth when it is not switched off, would cover the whole target.

#include "Game/Race/Cameras/CameraDirector.h"
#include "Game/Race/Cameras/FollowCameras.h"
#include "Game/Tests/Support/GamePixelTest.h"
#include "Managed/KavraEngine/Audio/AudioListener.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace racecamerapixeltest
{
namespace
{
namespace ke = kavraengine;
using uikittest::AddKit;

const pixeltest::Rgb kRed{255, 0, 0};
const pixeltest::Rgb kGreen{0, 255, 0};
const pixeltest::Rgb kBlack{0, 0, 0};

template <class T> T* Wrapper(::Object& object)
{
    return static_cast<T*>(ScriptingWrapperForObject(&object));
}

class RaceCameraPixels : public gametest::GamePixelTest
{
protected:
    void TearDown() override
    {
        game::CameraDirector::instance = nullptr;
        game::ChaseCamera::instance = nullptr;
        if (IsStarted())
            DestroyScene();
        CameraPixelTest::TearDown();
    }

    // A camera of the scene (off, with its listener off) at the position and depth.
    ::Camera& ViewCamera(const char* name, const Vector3f& position, const ColorRGBAf& background,
                         float depth)
    {
        ::Camera& camera = MakeCamera(name, position, Quaternionf::identity(), background);
        AddComponent(camera.GetGameObject(), ClassID::AudioListener, nullptr, nullptr);
        ke::Camera* lens = Wrapper<ke::Camera>(camera);
        lens->set_depth(depth);
        lens->set_enabled(false);
        vantor::Ref<ke::AudioListener>(lens->GetComponent<ke::AudioListener>())->set_enabled(false);
        return camera;
    }
};

TEST_F(RaceCameraPixels, TheLiveCameraIsTheOneThatDraws)
{
    ASSERT_TRUE(IsStarted());
    Shader* unlit = MakeShader(pixeltest::UnlitShaderText());
    // The car's body at the origin with a red cube on it; the bumper view looks at a green square 100 m
    // away.
    ::GameObject& body = uikittest::MakeObject("Body");
    pixeltest::TestMeshRenderer& cube =
        MakeMeshObject("Cube", MakeCube(1.0f), MakeMaterial(unlit, ColorRGBAf(1, 0, 0, 1)), Vector3f(0, 0, 0),
                       Quaternionf::identity());
    cube.GetGameObject().GetTransform().SetParent(&body.GetTransform());
    MakeMeshObject("Board", MakeQuad(20.0f), MakeMaterial(unlit, ColorRGBAf(0, 1, 0, 1)), Vector3f(100, 0, 5),
                   Quaternionf::identity());
    ::GameObject& directorObject = uikittest::MakeObject("Director");
    game::CameraDirector* director = AddKit<game::CameraDirector>(directorObject);
    ::Camera& chaseCamera = ViewCamera("CameraChase", Vector3f(0, 40, 0), ColorRGBAf(0, 0, 0, 1), 0.0f);
    ke::Camera* chaseLens = Wrapper<ke::Camera>(chaseCamera);
    ke::Camera* bumperLens =
        Wrapper<ke::Camera>(ViewCamera("CameraBumper", Vector3f(100, 0, -5), ColorRGBAf(0, 0, 1, 1), 1.0f));
    game::ChaseCamera* chase = AddKit<game::ChaseCamera>(chaseCamera.GetGameObject());
    uikittest::Send(chase, "Start");
    director->AddView(chaseLens);
    director->AddView(bumperLens);
    director->target = uikittest::Wrap<ke::Transform>(body.GetTransform());

    // The chase view: placed by its snap on the enable edge, 8.7 m behind and 0.66 up, pitched 1.65 down.
    director->ActivateCurrentView();
    uikittest::Send(chase, "LateUpdate");
    EXPECT_NEAR(chaseCamera.GetGameObject().GetTransform().GetPosition().z, -8.7f, 1e-4f);
    RenderFrame();
    pixeltest::Image image = ReadBackBuffer();
    ExpectPixel(image, 32, 32, kRed, 1);
    ExpectPixel(image, 2, 2, kBlack, 1);
    ExpectPixel(image, 61, 61, kBlack, 1);

    // The bumper view, and the chase camera drawn last if it were still on.
    director->NextView();
    chaseLens->set_depth(2.0f);
    RenderFrame();
    image = ReadBackBuffer();
    ExpectPixel(image, 32, 32, kGreen, 1);
    ExpectPixel(image, 2, 2, kGreen, 1);
    EXPECT_FALSE(chaseLens->get_enabled());
}
} // namespace
} // namespace racecamerapixeltest
