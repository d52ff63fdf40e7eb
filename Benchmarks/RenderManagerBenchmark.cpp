// The render manager's registration with 64 cameras (remove and add back one camera, the work of a depth
// change), and world-to-screen conversion of 100k points by a camera beside the same matrix product and
// viewport mapping written as a plain glm loop. Goal: the conversion within 1.2x of the glm loop.

#include <glm/glm.hpp>

#include <cmath>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CameraEngineStart.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"

namespace
{
// Whichever of Cameras and ConvertingCamera runs first starts the engine; the window rect is set
// only on a call where StartCameraEngineOnce returns true, so the benchmarks can run alone or in
// either order.
void StartEngineOnce()
{
    if (!StartCameraEngineOnce())
        return;
    GetRenderManager()->SetWindowRect(Rectf{0, 0, 1334, 750});
}

// The depth is set before Activate, so the camera already has its final depth when it becomes
// active.
Camera& MakeCamera(float depth)
{
    GameObject* gameObject = CreateGameObjectWithHideFlags("Camera", false, 0, "Transform", "Camera", nullptr);
    auto* camera = static_cast<Camera*>(gameObject->FindComponentExactClass(ClassID::Camera));
    camera->SetDepth(depth);
    gameObject->Activate();
    return *camera;
}

std::vector<Camera*>& Cameras()
{
    static std::vector<Camera*> s_Cameras;
    if (s_Cameras.empty())
    {
        StartEngineOnce();
        // 37 % 16 is 5, so the depths run 0, 5, 10, 15, 4 and so on: neighbours in creation order
        // differ in depth, and each of the 16 depths occurs four times among the 64 cameras.
        for (int i = 0; i < 64; ++i)
            s_Cameras.push_back(&MakeCamera(float((i * 37) % 16)));
    }
    return s_Cameras;
}

// One camera after another leaves the lists and comes back (the sorted insertion walks the list).
void BM_RemoveAndAddCamera(benchmark::State& state)
{
    // Cameras() has to come before GetRenderManager(), since its first call starts the engine.
    std::vector<Camera*>& cameras = Cameras();
    RenderManager& manager = *GetRenderManager();
    size_t next = 0;
    for (auto _ : state)
    {
        Camera& camera = *cameras[next];
        // Each iteration times one removal plus one insertion and leaves the camera registered
        // again, so the next iteration meets the same number of cameras.
        manager.RemoveCamera(camera);
        manager.AddCamera(camera);
        next = (next + 1) % cameras.size();
    }
    benchmark::DoNotOptimize(manager.GetOnscreenCameras().data());
}
BENCHMARK(BM_RemoveAndAddCamera);

constexpr size_t kPointCount = 100000;

const std::vector<Vector3f>& Points()
{
    static std::vector<Vector3f> s_Points = [] {
        std::vector<Vector3f> points(kPointCount);
        // x spans -48 to 48, y -44 to 44 and z 5 to 87. The periods 97, 89 and 83 are distinct
        // primes, so a point would repeat only after 716539 steps and all 100000 differ.
        for (size_t i = 0; i < kPointCount; ++i)
            points[i] = Vector3f(float(i % 97) - 48.0f, float(i % 89) - 44.0f, 5.0f + float(i % 83));
        return points;
    }();
    return s_Points;
}

Camera& ConvertingCamera()
{
    static Camera* s_Camera = nullptr;
    if (s_Camera == nullptr)
    {
        StartEngineOnce();
        s_Camera = &MakeCamera(100.0f);
        Transform& transform = s_Camera->GetGameObject().GetTransform();
        transform.SetPosition(Vector3f(1, 2, -3));
        // A turn of 15 degrees about y: 0.1305262 and 0.9914449 are the sine and cosine of the
        // half angle, 7.5 degrees.
        transform.SetRotation(Quaternionf(0.0f, 0.1305262f, 0.0f, 0.9914449f));
    }
    return *s_Camera;
}

void BM_CameraWorldToScreen(benchmark::State& state)
{
    Camera& camera = ConvertingCamera();
    const std::vector<Vector3f>& points = Points();
    // Sized once outside the loop, so the benchmark's own output buffer adds no allocation to the
    // timing.
    std::vector<Vector3f> out(points.size());
    for (auto _ : state)
    {
        camera.WorldToScreenPoints(points.data(), out.data(), points.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CameraWorldToScreen)->Unit(benchmark::kMicrosecond);

// The same product and mapping in glm, with the camera's matrix, viewport, position and forward axis read
// once outside the loop.
void BM_GlmWorldToScreen(benchmark::State& state)
{
    Camera& camera = ConvertingCamera();
    const Matrix4x4f& m = camera.GetWorldToClipMatrix();
    glm::mat4 clip;
    // glm indexes column first and Matrix4x4f row first, hence the swapped indices: the x
    // translation m(0, 3) lands in clip[3][0].
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            clip[column][row] = m(row, column);
    const Rectf pixels = camera.GetPixelRect(true);
    // The origin is rounded to a whole pixel (10.5 becomes 11), while the size stays unrounded.
    const glm::vec2 origin(std::floor(pixels.x + 0.5f), std::floor(pixels.y + 0.5f));
    const glm::vec2 size(pixels.width, pixels.height);
    const Vector3f p = camera.GetPosition();
    const glm::vec3 position(p.x, p.y, p.z);
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
    // View space looks along negative z, so the negated third row of the view matrix is the
    // forward axis in world space.
    const glm::vec3 forward(-view(2, 0), -view(2, 1), -view(2, 2));
    const std::vector<Vector3f>& points = Points();
    std::vector<glm::vec3> out(points.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < points.size(); ++i)
        {
            const glm::vec3 point(points[i].x, points[i].y, points[i].z);
            const glm::vec4 c = clip * glm::vec4(point, 1.0f);
            // A point in the camera's own plane has w near zero; it yields a zero vector instead
            // of a division by almost nothing.
            if (std::fabs(c.w) <= 1e-7f)
            {
                out[i] = glm::vec3(0.0f);
                continue;
            }
            // -1 maps to the viewport's origin and 1 to its far edge: with origin 0 and width
            // 1334, 0 gives x = 667. The third component is the distance along the forward axis,
            // not clip depth, and is negative behind the camera.
            out[i] = glm::vec3(origin.x + (1.0f + c.x / c.w) * size.x * 0.5f,
                               origin.y + (1.0f + c.y / c.w) * size.y * 0.5f, glm::dot(point - position, forward));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GlmWorldToScreen)->Unit(benchmark::kMicrosecond);
} // namespace

// The names must match the registered functions. If the glm loop takes 1000 microseconds, the goal
// allows the camera 1200; BM_RemoveAndAddCamera has no peer and is in no ratio.
KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_CameraWorldToScreen", "BM_GlmWorldToScreen", "<= 1.2"});
