#include "Runtime/Camera/RegisterCameraClasses.h"

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/Effects/Flare.h"
#include "Runtime/Camera/Effects/Halo.h"
#include "Runtime/Camera/Effects/WindZone.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/LineRenderer.h"
#include "Runtime/Camera/LOD/LODGroup.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Camera/Renderers/MeshRenderer.h"
#include "Runtime/Camera/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/SpriteRenderer.h"
#include "Runtime/Camera/TrailRenderer.h"

void RegisterCameraClasses()
{
    // The render manager lives from this class's initialise callback to its clean-up callback.
    RegisterClassCallbacks(GraphicsSettings::kClassID, &GraphicsSettings::RegisterClass, &CreateRenderManager,
                           nullptr, &DestroyRenderManager);
    RegisterClassCallbacks(Camera::kClassID, &Camera::RegisterClass, &Camera::InitializeClass, nullptr, nullptr);
    RegisterClassCallbacks(Pipeline::kClassID, &Pipeline::RegisterClass, nullptr, nullptr, nullptr);
    // The renderer's message handlers, its property-block words for the scene's hash and the local-bounds
    // provider; the hidden identity transform from post-initialise to clean-up.
    RegisterClassCallbacks(Renderer::kClassID, &Renderer::RegisterClass, &Renderer::InitializeClass,
                           &Renderer::PostInitializeClass, &Renderer::CleanupClass);
    // The filter's "OnDidAddComponent" handler, old stored name and mesh reader; the renderer's transform
    // and mesh message handlers and renderer type 1's batch routine.
    RegisterClassCallbacks(MeshFilter::kClassID, &MeshFilter::RegisterClass, &MeshFilter::InitializeClass, nullptr,
                           &MeshFilter::CleanupClass);
    RegisterClassCallbacks(MeshRenderer::kClassID, &MeshRenderer::RegisterClass, &MeshRenderer::InitializeClass,
                           nullptr, &MeshRenderer::CleanupClass);
    // The skinned renderer's mesh and transform message handlers and old stored names, the blend-shape
    // animation binding and the device's CPU-skinning services.
    RegisterClassCallbacks(SkinnedMeshRenderer::kClassID, &SkinnedMeshRenderer::RegisterClass,
                           &SkinnedMeshRenderer::InitializeClass, nullptr, &SkinnedMeshRenderer::CleanupClass);
    // The default sprite material's loader after engine initialisation and renderer type 4's batch routine.
    RegisterClassCallbacks(SpriteRenderer::kClassID, &SpriteRenderer::RegisterClass, &SpriteRenderer::InitializeClass,
                           nullptr, &SpriteRenderer::CleanupClass);
    // The old stored name of the world-space flag; the trail's own "OnTransformChanged" handler.
    RegisterClassCallbacks(LineRenderer::kClassID, &LineRenderer::RegisterClass, &LineRenderer::InitializeClass,
                           nullptr, nullptr);
    RegisterClassCallbacks(TrailRenderer::kClassID, &TrailRenderer::RegisterClass, &TrailRenderer::InitializeClass,
                           nullptr, nullptr);
    // The light's "OnTransformChanged" handler; the light manager comes with the render settings below.
    RegisterClassCallbacks(Light::kClassID, &Light::RegisterClass, &Light::InitializeClass, nullptr,
                           &Light::CleanupClass);
    RegisterClassCallbacks(LightProbes::kClassID, &LightProbes::RegisterClass, nullptr, nullptr, nullptr);
    InstallLightManagerHooks();
    // The renderer scene lives from this class's initialise callback to its clean-up callback.
    RegisterClassCallbacks(SceneSettings::kClassID, &SceneSettings::RegisterClass, &CreateRendererScene, nullptr,
                           &DestroyRendererScene);
    // The light manager lives from this class's initialise callback to its clean-up callback.
    RegisterClassCallbacks(RenderSettings::kClassID, &RenderSettings::RegisterClass, &RenderSettings::InitializeClass,
                           nullptr, &RenderSettings::CleanupClass);
    // The lightmap query of lights and probes and the level loader's lightmap hooks.
    RegisterClassCallbacks(LightmapSettings::kClassID, &LightmapSettings::RegisterClass,
                           &LightmapSettings::InitializeClass, nullptr, &LightmapSettings::CleanupClass);
    RegisterClassCallbacks(LightProbeGroup::kClassID, &LightProbeGroup::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(Skybox::kClassID, &Skybox::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(Projector::kClassID, &Projector::RegisterClass, &Projector::InitializeClass, nullptr,
                           nullptr);
    RegisterClassCallbacks(OcclusionPortal::kClassID, &OcclusionPortal::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(OcclusionArea::kClassID, &OcclusionArea::RegisterClass, nullptr, nullptr, nullptr);
    // The active wind-zone list, empty from start-up and emptied at clean-up.
    RegisterClassCallbacks(WindZone::kClassID, &WindZone::RegisterClass, &WindZone::InitializeClass, nullptr,
                           &WindZone::CleanupClass);
    // Halos: the component's "OnTransformChanged" handler; the scene's manager is a camera renderable.
    RegisterClassCallbacks(Halo::kClassID, &Halo::RegisterClass, &Halo::InitializeClass, nullptr, nullptr);
    RegisterClassCallbacks(HaloLayer::kClassID, &HaloLayer::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(HaloManager::kClassID, &HaloManager::RegisterClass, nullptr, nullptr, nullptr);
    // Flares: the source's "OnTransformChanged" handler, the "_FlareTexture" name and the lights' halo and
    // flare calls from initialise to clean-up; the flare manager emptied at both.
    RegisterClassCallbacks(Flare::kClassID, &Flare::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(LensFlare::kClassID, &LensFlare::RegisterClass, &LensFlare::InitializeClass, nullptr,
                           &LensFlare::CleanupClass);
    RegisterClassCallbacks(FlareLayer::kClassID, &FlareLayer::RegisterClass, nullptr, nullptr, nullptr);
    // The LOD group manager and the group's "OnTransformChanged" handler live from this class's initialise
    // callback to its clean-up callback.
    RegisterClassCallbacks(LODGroup::kClassID, &LODGroup::RegisterClass, &LODGroup::InitializeClass, nullptr,
                           &LODGroup::CleanupClass);
}
