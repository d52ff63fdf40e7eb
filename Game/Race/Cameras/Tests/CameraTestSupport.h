#pragma once

// What the race-camera tests share: camera objects (camera and audio listener, both off as the scene
// holds them), a kinematic car body with a drivetrain whose messages are off (the tests set its speed), a
// director over trackside children, the enabled state of a camera and its listener, and the class-wide
// state the cameras read put back after each test.

#include <cmath>
#include <string>
#include <vector>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Race/Cameras/CameraDirector.h"
#include "Game/Race/Cameras/FollowCameras.h"
#include "Game/Race/Cameras/TracksideCameras.h"
#include "Game/Race/Tests/RaceTestSupport.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Input/InputHelpers.h"
#include "Game/Vehicle/Input/TouchSteering.h"
#include "Managed/KavraEngine/Audio/AudioListener.h"
#include "Managed/KavraEngine/Math/AnimationCurve.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Tests/GameObject/SceneCleanup.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/PlayerLoop/PlayerLoop.h"

namespace cameratest
{
namespace ke = kavraengine;

// The shortest signed difference a - b of two angles in degrees.
inline float AngleGap(float a, float b)
{
    float d = std::fmod(a - b, 360.0f);
    if (d > 180.0f)
        d -= 360.0f;
    if (d < -180.0f)
        d += 360.0f;
    return d;
}

// A curve of one key: the value at every time.
inline ke::AnimationCurve* ConstantCurve(float value)
{
    vantor::ArrayOf<ke::Keyframe>* keys = vantor::ArrayOf<ke::Keyframe>::New(1);
    (*keys)[0] = ke::Keyframe(0.0f, value);
    return ke::AnimationCurve::New(keys);
}

class CameraTest : public servicestest::ServicesTest
{
protected:
    // Touch steering unless a test turns tilt steering on: the tilt roll needs a steering response.
    void SetUp() override
    {
        ServicesTest::SetUp();
        game::GameGlobals::ControlScheme = 1;
    }
    void TearDown() override
    {
        game::CameraDirector::instance = nullptr;
        game::ChaseCamera::instance = nullptr;
        game::ChaseCameraAlt::instance = nullptr;
        game::CameraSway::state = nullptr;
        game::CameraSwayAlt::state = nullptr;
        game::SteeringResponse::Instance = nullptr;
        game::TouchTracker::Instance = nullptr;
        game::GameGlobals::RacePhase = 0;
        game::GameGlobals::ControlScheme = 0;
        game::GameGlobals::CameraTiltOption = true;
        game::PlayerProfile::paused = false;
        game::LookSlider::lookValue = 0.0f;
        ServicesTest::TearDown();
    }

    // A camera object (camera and listener off) under the parent at the local position.
    static ::GameObject& CameraObject(const char* name, ::GameObject* parent, const Vector3f& position)
    {
        ::GameObject& object = racetest::MakeChild(name, parent, position, "Camera", "AudioListener");
        Lens(object)->set_enabled(false);
        Ears(object)->set_enabled(false);
        return object;
    }
    static ke::Camera* Lens(::GameObject& object)
    {
        return racetest::WrapperOf<ke::Camera>(object.QueryComponent<::Camera>());
    }
    static ke::AudioListener* Ears(::GameObject& object)
    {
        return Lens(object)->GetComponent<ke::AudioListener>();
    }
    static ke::Transform* Pose(::GameObject& object)
    {
        return racetest::WrapperOf<ke::Transform>(&object.GetTransform());
    }
    // Camera and listener both on.
    static bool Live(::GameObject& object)
    {
        return Lens(object)->get_enabled() && Ears(object)->get_enabled();
    }
    static bool Off(::GameObject& object)
    {
        return !Lens(object)->get_enabled() && !Ears(object)->get_enabled();
    }

    // The car body: kinematic, with a drivetrain that receives no messages.
    ::GameObject& CarBody(const Vector3f& position)
    {
        ::GameObject& body = racetest::MakeChild("Body", nullptr, position, "BoxCollider", "Rigidbody");
        body.QueryComponent<::Rigidbody>()->SetIsKinematic(true);
        drivetrain = AddBehaviour<game::Drivetrain>(body);
        drivetrain->set_enabled(false);
        return body;
    }

    // A director (awake) whose children are trackside cameras at the positions (each with a TracksideCamera).
    game::CameraDirector* Director(const std::vector<Vector3f>& tracksidePositions)
    {
        directorObject = &racetest::MakeChild("Director", nullptr, Vector3f(0, 0, 0));
        for (const Vector3f& p : tracksidePositions)
        {
            ::GameObject& child = CameraObject(game::texts::kTracksideCameraName, directorObject, p);
            trackside.push_back(&child);
            game::TracksideCamera* camera = AddBehaviour<game::TracksideCamera>(child);
            camera->swayEnabled = false; // on only where a test starts a CameraSway
            tracksideCameras.push_back(camera);
        }
        return AddBehaviour<game::CameraDirector>(*directorObject);
    }

    // One frame of `seconds` on the virtual clock.
    void RunLongFrame(double seconds)
    {
        clock.AdvanceSeconds(seconds);
        ASSERT_TRUE(PlayerLoop());
    }

    game::Drivetrain* drivetrain = nullptr;
    ::GameObject* directorObject = nullptr;
    std::vector<::GameObject*> trackside;
    std::vector<game::TracksideCamera*> tracksideCameras;
};
} // namespace cameratest
