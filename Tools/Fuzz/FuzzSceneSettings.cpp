// Scene settings from outside: the stored form of class 29 (the occlusion data block and its two reference
// lists) read into the active scene settings, the renderer scene's occlusion rebuild from it, then one
// camera (position and gate override drawn from the input's first bytes) culled with occlusion culling
// on. The last entry of the portal list is pointed at a live portal, so that gate indices reach one.

#include <cstring>
#include <vector>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/Culling.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Tools/EngineSetup/EngineSetup.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
float Coordinate(uint8_t choice)
{
    // Around the sample scenes' volume (0..8 along each axis) and beyond it.
    return float(choice) / 16.0f - 4.0f;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // Five choice bytes: camera x, y, z, its heading and the gate override; the rest is the stored form.
    fuzz::InputReader input(bytes, size);
    const uint8_t choices[5] = {input.U8(), input.U8(), input.U8(), input.U8(), input.U8()};
    RendererScene* scene = GetRendererScenePtr();
    auto* settings = static_cast<SceneSettings*>(enginesetup::MakeInstance(ClassID::SceneSettings, "Fuzz"));
    if (settings == nullptr || scene == nullptr)
        __builtin_trap();

    GameObject* door = CreateGameObjectWithHideFlags("Door", false, 0, "Transform", "OcclusionPortal", nullptr);
    door->Activate();
    auto* portal = static_cast<OcclusionPortal*>(door->FindComponentExactClass(ClassID::OcclusionPortal));
    portal->SetOpen((choices[4] & 1) != 0);

    ByteArray stored(kMemTempAlloc);
    stored.assign(input.Rest(), input.Rest() + input.RestSize());
    ReadObjectFromByteArray(*settings, stored, kTransferNone);
    SceneSettings::PortalList portals = settings->GetPVSPortalsArray();
    if (!portals.empty())
    {
        portals.back() = PPtr<OcclusionPortal>(portal);
        settings->SetPVSPortalsArray(portals);
    }
    SetManagerPtrInContext(ManagerContext::kSceneSettings, settings);
    settings->OnAfterLoad(0);
    scene->RebuildOcclusionIfNeeded();

    GameObject* eye = CreateGameObjectWithHideFlags("Eye", false, 0, "Transform", "Camera", nullptr);
    eye->Activate();
    Transform& transform = eye->GetTransform();
    transform.SetLocalPosition(Vector3f(Coordinate(choices[0]), Coordinate(choices[1]), Coordinate(choices[2])));
    transform.SetLocalEulerAngles(Vector3f(0.0f, float(choices[3]) * (360.0f / 256.0f), 0.0f));
    auto* camera = static_cast<Camera*>(eye->FindComponentExactClass(ClassID::Camera));
    camera->SetOcclusionCulling(true);
    const uint32_t override[4] = {choices[4] * 0x01010101u, 0, 0, 0};
    CullingRequest request;
    request.camera = camera;
    request.flags = kCullFlagOcclusionCull | kCullFlagForceEvenIfCameraIsNotActive;
    // The override covers the first 32 gates; later ones read as closed.
    request.gateStateOverride = (choices[4] & 2) != 0 && occlusion::GetGateStateBytes(settings->GetOcclusionData()) <= 16
                                    ? override
                                    : nullptr;
    {
        CullResults results;
        CullCamera(request, results);
        if (results.culled == 0)
            __builtin_trap();
    }
    scene->ApplyPendingRemovals();

    // Written back, the block is the bytes that were loaded.
    ByteArray written(kMemTempAlloc);
    if (settings->GetOcclusionData() != nullptr && WriteObjectToByteArray(*settings, written, kTransferNone))
    {
        const uint32_t blockSize = occlusion::GetDataSize(settings->GetOcclusionData());
        if (written.size() < 4 + blockSize ||
            std::memcmp(written.data() + 4, occlusion::GetDataBytes(settings->GetOcclusionData()), blockSize) != 0)
            __builtin_trap();
    }

    DestroySingleObject(settings);
    if (scene->GetOcclusionData() != nullptr)
        __builtin_trap();
    scene->RebuildOcclusionIfNeeded();
    fuzz::ResetObjects();
    return 0;
}
