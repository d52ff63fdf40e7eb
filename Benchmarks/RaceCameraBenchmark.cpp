// One frame of the trackside view with 40 trackside cameras: the director's per-frame switch (the nearest
// of the 40 to the car, through the managed transforms) and the active camera's aim and zoom steps (look
// at the car, the smoothed angles, the automatic zoom, the rotation with the speed-scaled sway), beside a
// plain loop of the same 40 distances and the same look-at maths on the engine's native transforms. The
// car moves 0.25 m a frame along the row of cameras and back, so the switches happen as in a race.
// Goal: <= 2x the plain loop and no collector bytes per frame after warm-up (gc_bytes_per_call).

#include <benchmark/benchmark.h>

#include <gc/gc.h>

#include <cmath>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CollectorBytes.h"
#include "Game/GameTexts.h"
#include "Game/Race/Cameras/CameraDirector.h"
#include "Game/Race/Cameras/TracksideCameras.h"
#include "Game/Tests/Support/GameTestSupport.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Managed/KavraEngine/Math/AnimationCurve.h"
#include "Managed/KavraEngine/Math/Keyframe.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
namespace ke = kavraengine;

constexpr int kCameras = 40;
constexpr float kSpacing = 50.0f; // [m] along the road, 8 m beside it
constexpr float kStep = 0.25f;    // [m] per frame
constexpr float kDt = 1.0f / 60.0f;
constexpr float kRadiansToDegrees = 57.29578f;

// The game's rig outside a test.
struct Host : gametest::GameTest
{
    void TestBody() override {}
    void Start() { SetUp(); }
    void Frame() { RunFrame(); }
    static ::GameObject& Object(const char* name) { return MakeObject(name); }
    template <class T> static T* Add(::GameObject& target) { return AddScript<T>(target); }
};

template <class T> T* Wrapper(::Object* object)
{
    return static_cast<T*>(ScriptingWrapperForObject(object));
}

ke::AnimationCurve* Curve(float a, float b)
{
    vantor::ArrayOf<ke::Keyframe>* keys = vantor::ArrayOf<ke::Keyframe>::New(2);
    (*keys)[0] = ke::Keyframe(0.0f, a);
    (*keys)[1] = ke::Keyframe(1.0f, b);
    return ke::AnimationCurve::New(keys);
}

// The peer's state of one camera: its smoothed angles and field of view.
struct PlainCamera
{
    ::Transform* transform;
    float pitch = 0.0f;
    float yaw = 0.0f;
    float fieldOfView = 5.0f;
};

struct Scene
{
    Scene()
    {
        host.Start();
        ::GameObject& swayObject = Host::Object("Sway");
        game::CameraSway* sway = Host::Add<game::CameraSway>(swayObject);
        sway->curveA = Curve(-0.5f, 0.5f);
        sway->curveB = Curve(0.3f, -0.3f);
        ::GameObject& directorObject = Host::Object("Director");
        for (int i = 0; i < kCameras; ++i)
        {
            ::GameObject& child = *CreateGameObjectWithComponents(
                game::texts::kTracksideCameraName, "Transform", "Camera", "AudioListener", nullptr);
            child.GetTransform().SetParent(&directorObject.GetTransform());
            child.GetTransform().SetPosition(Vector3f(8.0f, 3.0f, kSpacing * float(i)));
            ke::Camera* lens = Wrapper<ke::Camera>(child.QueryComponent<::Camera>());
            lens->set_enabled(false);
            cameras.push_back(Host::Add<game::TracksideCamera>(child));
            plain.push_back(PlainCamera{&child.GetTransform()});
        }
        director = Host::Add<game::CameraDirector>(directorObject);
        car = CreateGameObjectWithComponents("Body", "Transform", "BoxCollider", "Rigidbody", nullptr);
        car->QueryComponent<::Rigidbody>()->SetIsKinematic(true);
        game::Drivetrain* drivetrain = Host::Add<game::Drivetrain>(*car);
        drivetrain->set_enabled(false);
        drivetrain->speedKmh = 120.0f;
        director->target = Wrapper<ke::Transform>(&car->GetTransform());
        ::GameObject& entry = *CreateGameObjectWithComponents(game::texts::kTracksideEntryName, "Transform",
                                                              "Camera", "AudioListener", nullptr);
        director->AddView(Wrapper<ke::Camera>(entry.QueryComponent<::Camera>()));
        host.Frame(); // the behaviours start
        director->ActivateCurrentView();
    }

    // The car's next position: forth and back along the row.
    void MoveCar()
    {
        z += kStep * direction;
        if (z > kSpacing * float(kCameras - 1) || z < 0.0f)
            direction = -direction;
        car->GetTransform().SetPosition(Vector3f(0.0f, 0.5f, z));
    }

    void Behaviours()
    {
        MoveCar();
        director->UpdateTrackside();
        game::TracksideCamera* active = cameras[size_t(director->tracksideIndex)];
        active->TrackCar();
        active->Step();
    }

    // The same work on the native transforms: 40 distances and the nearest, then look-at angles, the
    // smoothing, the zoom and the rotation of the nearest camera.
    void Plain()
    {
        MoveCar();
        const Vector3f target = car->GetTransform().GetPosition();
        float best = 999999.0f;
        int nearest = current;
        for (int i = 0; i < kCameras; ++i)
        {
            const float d = Magnitude(plain[size_t(i)].transform->GetPosition() - target);
            if (d < best)
            {
                best = d;
                nearest = i;
            }
        }
        current = nearest;
        PlainCamera& camera = plain[size_t(current)];
        const Vector3f to = target - camera.transform->GetPosition();
        const float yaw = std::atan2(to.x, to.z) * kRadiansToDegrees;
        const float pitch = -std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * kRadiansToDegrees;
        camera.pitch += (pitch - camera.pitch) * 8.0f * kDt;
        camera.yaw += (yaw - camera.yaw) * 12.0f * kDt;
        const float d = Magnitude(to);
        if (d > 45.0f)
            camera.fieldOfView = std::fmax(camera.fieldOfView - 8.0f * kDt, 5.0f);
        if (d < 20.0f)
            camera.fieldOfView = std::fmin(camera.fieldOfView + 8.0f * kDt, 25.0f);
        camera.transform->SetRotation(EulerToQuaternion(
            Vector3f(camera.pitch + 0.3f, camera.yaw + 0.5f, 0.0f) * (3.14159265f / 180.0f)));
    }

    Host host;
    game::CameraDirector* director = nullptr;
    std::vector<game::TracksideCamera*> cameras;
    std::vector<PlainCamera> plain;
    ::GameObject* car = nullptr;
    float z = 0.0f;
    float direction = 1.0f;
    int current = 0;
};

Scene& TheScene()
{
    static Scene* s_Scene = new Scene(); // lives for the program (the engine's teardown is not timed)
    return *s_Scene;
}

void BM_TracksideFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (int i = 0; i < 8000; ++i) // one sweep past every camera: each name read once
        scene.Behaviours();
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        scene.Behaviours();
        benchmark::ClobberMemory();
    }
    benchcounters::SetCollectorBytesCounter(state, before);
}
BENCHMARK(BM_TracksideFrame);

void BM_PlainTracksideLoop(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (int i = 0; i < 8000; ++i) // one sweep past every camera: each name read once
        scene.Plain();
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        scene.Plain();
        benchmark::ClobberMemory();
    }
    benchcounters::SetCollectorBytesCounter(state, before);
}
BENCHMARK(BM_PlainTracksideLoop);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_TracksideFrame", "BM_PlainTracksideLoop", "<= 2"});
