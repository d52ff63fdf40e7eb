#pragma once

// The light manager: every light that is enabled on an active game object, in one circular list in the
// order the lights were added. Each culling that asks for lights turns the list into the camera's active
// lights (CullLights), then gives every visible node the active lights that touch it and marks the lights
// that cast shadows (SelectPerObjectLights). The manager exists from CreateLightManager to
// DestroyLightManager; main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Camera/Lighting/ActiveLights.h"
#include "Runtime/Camera/Lighting/LightListElement.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class Camera;
class Light;
struct CullResults;
struct SceneCullingParameters;
struct VisibleNode;

class LightManager
{
public:
    LightManager();
    // Unlinks every light first (their links become null).
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // Appends the light (unlinking it first when it is linked anywhere).
    void AddLight(Light& light);
    // Unlinks the light when it is linked.
    void RemoveLight(Light& light);

    // The lights in list order.
    Light* GetFirstLight() const;
    Light* GetNextLight(const Light& light) const;
    size_t GetLightCount() const;

    // The lights of that type whose culling mask has bit (layer & 31), in list order.
    DynamicArray<Light*> GetLightsOfType(int type, int layer) const;

private:
    LightListElement m_Head;
};

// Made and destroyed with the render settings class; creation also fills culling's per-object light
// step, destruction empties it.
void CreateLightManager();
void DestroyLightManager();
LightManager& GetLightManager();
LightManager* GetLightManagerPtr();
// Hands the render settings the manager's creation and destruction and the loaded lights' halo and flare
// refresh (the camera classes' registration does so before any class callback runs), unless a table is
// installed already.
void InstallLightManagerHooks();
// Every loaded light's halo and flare brought up to date.
void RefreshLoadedLights();

// The camera values light culling uses.
struct LightCullingCamera
{
    Vector3f position;
    // Unit direction the camera looks along.
    Vector3f viewDirection;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    uint32_t cullingMask = 0xFFFFFFFFu;
    float shadowDistance = 0.0f;
    Matrix4x4f worldToClip;
};
// The camera's values; the shadow distance is the quality level's.
void GetLightCullingCamera(Camera& camera, LightCullingCamera& out);

// Fills the active lights for one camera from the manager's list: culled by type, lightmapping, layers,
// intensity and volume, by the culling planes (visible, off-screen within twice the radius, dropped) and,
// with occlusion for lights, by the occlusion data.
void CullLights(const SceneCullingParameters& parameters, const LightCullingCamera& camera,
                ActiveLights& activeLights);

// The viewport-relative rectangle (x, y, width, height in 0..1) that a point or spot light's volume covers
// on screen, clipped to just in front of the near plane; false when it is empty.
bool ComputeLightScreenRect(const Light& light, const LightCullingCamera& camera, Rectf& rect);

// One local (spot or point) light's record.
void FillLocalActiveLight(ActiveLight& out, Light& light, const Vector3f& sphereCentre, float sphereRadius,
                          bool visible, const Rectf& rect, float fade, const LightCullingCamera& camera,
                          bool shadowsPossible);

// Culling's per-object light step: the active lights, then for every visible node its lights and the
// shadow-casting lights.
void SelectPerObjectLights(const LightCullingCamera& camera, CullResults& results);
// The per-object light step as culling calls it (the camera taken from the cull parameters).
void CullPerObjectLights(CullResults& results);

// Appends the indices of the active lights that light one node. A point light's sphere is read from its
// record's bounds (its position and range), as culling made them.
void FindNodeLights(const ActiveLights& activeLights, const VisibleNode& node, int rendererType, uint32_t layerMask,
                    bool excludeAutoLights, bool dualLightmaps, DynamicArray<int>& out);

// FindNodeLights for many nodes against one set of active lights: the local lights' boxes and spheres are
// gathered once, four lights to a group, and each node tests a group at a time. Every node gets exactly the
// indices FindNodeLights gives it. Prepare again whenever the active lights change; the storage is kept.
class NodeLightFinder
{
public:
    void Prepare(const ActiveLights& activeLights);
    void Find(const VisibleNode& node, int rendererType, uint32_t layerMask, bool excludeAutoLights,
              bool dualLightmaps, DynamicArray<int>& out) const;

private:
    struct alignas(16) LightGroup
    {
        float centreX[4], centreY[4], centreZ[4];
        float extentX[4], extentY[4], extentZ[4];
        uint32_t cullingMasks[4];
        // One bit per lane: the lane holds a light; the light is a spot light; an auto light.
        int lanes, spots, autos;
    };
    const ActiveLights* m_Lights = nullptr;
    std::vector<LightGroup> m_Groups;
    size_t m_LocalCount = 0;
};

// The light's lightmap mode as the active lights keep it.
int GetActiveLightLightmapMode(const Light& light);
