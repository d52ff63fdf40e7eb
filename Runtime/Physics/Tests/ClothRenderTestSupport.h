#pragma once

// What the cloth tests with rendering share: the camera test start-up with the physics module, time
// manager and physics manager added, a device whose buffers keep their vertices in memory, and frames of
// an exact length.

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/GfxDevice/Tests/CpuFakeVBO.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace clothtest
{
constexpr float kNominalStep = 0.02f; // the time manager's nominal frame

// The next frame takes exactly `seconds` (the time manager's nominal step under a time scale).
inline void NextFrame(float seconds)
{
    TimeManager& time = GetTimeManager();
    time.SetTimeScale(seconds / kNominalStep);
    time.RequestNominalStep();
    time.Update();
    time.SetTimeScale(1.0f);
}

// A device whose buffers keep their vertices in memory.
class SkinDevice : public GfxDeviceRecorder
{
public:
    VBO* CreateVBO() override
    {
        auto* vbo = new CpuFakeVBO();
        vbos.push_back(vbo);
        return vbo;
    }
    void DeleteVBO(VBO* vbo) override
    {
        vbos.erase(std::remove(vbos.begin(), vbos.end(), vbo), vbos.end());
        delete vbo;
    }
    std::vector<CpuFakeVBO*> vbos;
};

inline std::vector<Vector3f> BufferPositions(const VBO* vbo)
{
    const auto* fake = static_cast<const CpuFakeVBO*>(vbo);
    std::vector<Vector3f> out;
    const uint32_t stride = fake->GetStream(0).stride;
    for (uint32_t v = 0; stride != 0 && v < fake->vertexCount; ++v)
    {
        Vector3f p;
        std::memcpy(&p, fake->streamBytes[0].data() + size_t(v) * stride, 12);
        out.push_back(p);
    }
    return out;
}

class ClothEngineTest : public cameratest::CameraTest
{
protected:
    void SetUp() override
    {
        cameratest::CameraTest::SetUp();
        SetGfxDevice(&skinDevice);
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateManagerFromCode(ClassID::TimeManager));
        physics = static_cast<PhysicsManager*>(CreateManagerFromCode(ClassID::PhysicsManager));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, physics);
        // The time manager's first frame keeps its time: take it here.
        GetTimeManager().Update();
        GetTimeManager().SetFixedDeltaTime(0.02f);
    }
    void TearDown() override
    {
        // Renderers give their buffers back to the device that made them.
        std::vector<Object*> objects;
        Object::FindAllDerivedObjects(ClassID::SkinnedCloth, &objects, false);
        Object::FindAllDerivedObjects(ClassID::Renderer, &objects, false);
        for (Object* object : objects)
            DestroySingleObject(object);
        SetGfxDevice(&device);
        cameratest::CameraTest::TearDown();
        ResetEngineModules();
        DestroyFieldNameConversionTable();
    }
    void RegisterMoreClasses() override
    {
        CreateFieldNameConversionTable();
        RegisterClassCallbacksOf<TimeManager>();
        ResetEngineModules();
        RegisterPhysicsModule();
        // The physics module's classes only: the camera classes above hold the others this needs.
        RegisterEngineModules();
        GetEngineModule(kPhysicsModule).registerClasses();
    }

    static GameObject& MakeObject(const char* name, const char* component = nullptr)
    {
        GameObject* gameObject =
            CreateGameObjectWithHideFlags(name, false, 0, "Transform", component, nullptr);
        gameObject->Activate();
        return *gameObject;
    }

    SkinDevice skinDevice;
    PhysicsManager* physics = nullptr;
};
} // namespace clothtest
