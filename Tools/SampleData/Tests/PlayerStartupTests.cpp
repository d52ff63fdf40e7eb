// What the player's own start-up installs: the player is started as kavra-player starts it (host, shell,
// engine, runtime) on the sample bundle, and in its first frame every seam through which a later layer
// fills a lower one is looked at. The tables below say, one row per seam, which are installed and which
// are knowingly absent, with the subsystem that will fill each absent one.
//
// A work that installs a service turns its row from kAbsent to kInstalled in the same change. A new seam
// needs a new row: the setters are found in the headers by their names (Set…Services, Set…Hooks,
// Set…Function, Set…Callback(s), Set…Factory, Set…Reader, Set…Query, Set…Pump, Set…Registration,
// Set…Interface, Set…Device, Set…Source, Set…Clock, Set…Handler(s), Set…Dispatcher, Set…Listener(s),
// Set…Provider, Set…Table, Set…Backend, Set…Delegate, Set…Observer, Set…Maker, Set…Builder and the module slots SetI…), the loop
// hook slots by their count and the script-behaviour services by the table's size, and a seam without a
// row fails.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>
#include <map>
#include <regex>
#include <array>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include "Classes/Kavra/CameraCapture.h"
#include "Classes/KavraShell.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/Host/Application.h"
#include "Platform/UiKit/UiDynamicFont.h"
#include "Platform/UiKit/UiKit.h"
#include "Platform/VideoShare/VideoShare.h"
#include "Classes/Tests/ShellTestSupport.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/Video/WebCamTexture.h"
#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Animation/Binding/AnimationBindingTables.h"
#include "Runtime/Camera/RendererAnimationBinding.h"
#include "Runtime/Camera/Renderers/BlendshapePropertyBinding.h"
#include "Runtime/Camera/SpriteRenderer.h"
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"
#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/Cloning/CloneObject.h"
#include "Runtime/Foundation/DelayedCalls/FrameClock.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Modules/AnimationBinding.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/TexEnvServices.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Graphics/CameraServices.h"
#include "Runtime/Graphics/GraphicsServices.h"
#include "Runtime/Graphics/MeshFilterMesh.h"
#include "Runtime/Graphics/RendererBounds.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TexEnv.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/SkinnedClothHook.h"
#include "Runtime/Physics/TerrainColliderHook.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Player/AssetBundle/AssetBundle.h"
#include "Runtime/Player/Loading/LoadingHooks.h"
#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Player/PlayerLoop/PlayerState.h"
#include "Runtime/Player/Screenshot/ScreenshotImage.h"
#include "Runtime/Player/Screenshot/ScreenshotServices.h"
#include "Runtime/Player/SerializedFile/AwakeFromLoadQueue.h"
#include "Runtime/Player/Settings/SettingsServices.h"
#include "Runtime/Player/Unload/UnloadUnusedAssets.h"
#include "Runtime/Player/Web/WWW.h"
#include "Runtime/Player/Web/WWWBackend.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/Bindings/WebBindings.h"
#include "Runtime/Scripting/ScriptBehaviourServices.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culling/Culling.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Lighting/LightSceneSettings.h"
#include "Runtime/Camera/RenderPipelineHooks.h"
#include "Runtime/Camera/CameraGUILayerHook.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/Scripting/Bindings/GUIStyleBindings.h"
#include "Runtime/IMGUI/GUILayer.h"
#include "Runtime/Scripting/ScriptMethodCache.h"
#include "Runtime/iOS/GameCenter.h"
#include "Runtime/iOS/KavraEngineInterface.h"
#include "Runtime/iOS/KavraShellCallbacks.h"
#include "Runtime/iOS/ScreenKeyboard.h"
#include "Runtime/iOS/iPhoneWWW.h"
#include "Runtime/iOS/WebCamFrames.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontShellServices.h"
#include "Runtime/Text/FontSystem.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Procedural/ProceduralMaterial.h"
#include "Runtime/Shaders/Procedural/ProceduralTexture.h"
#include "Runtime/Shaders/Procedural/SubstanceSystem.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Platform/Vantor/VantorInternalCalls.h"
#include "Game/GameImage.h"
#include "Managed/KavraEngine/GUI/GUI.h"
#include "Managed/KavraEngine/GUI/GUISkin.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Runtime/iOS/DeviceIdentity.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/RectTransform.h"
#include "Tools/SampleData/SampleData.h"
#include "Tools/SampleData/Scripts/SampleScripts.h"
#include "Tools/SampleData/SampleContent.h"
#include "Tools/SampleData/Tests/SampleRunSupport.h"

namespace
{
enum class Seam
{
    kInstalled, // the player's start-up fills it
    kAbsent,    // nothing fills it yet; the row's note names the subsystem that will
    kDefault,   // the built-in behaviour stands; only tests or the host's options replace it
};

struct SeamRow
{
    const char* name;
    bool (*installed)(); // null for kDefault rows
    Seam expected;
    const char* note;
};

constexpr Seam kInstalled = Seam::kInstalled;
constexpr Seam kAbsent = Seam::kAbsent;
constexpr Seam kDefault = Seam::kDefault;

// clang-format off
const SeamRow kSetterRows[] = {
    // Foundation
    {"SetConsolePrintCallback", nullptr, kDefault, "the shell's console choice; tests capture the log here"},
    {"SetLogPreprocessCallback", [] { return GetLogPreprocessCallback() != nullptr; }, kInstalled, "script manager"},
    {"SetIPhysics", [] { return GetIPhysics() != nullptr; }, kInstalled, "3D physics module"},
    {"SetIRaycast", [] { return GetIRaycast() != nullptr; }, kInstalled, "3D physics module"},
    {"SetITerrainManager", [] { return GetITerrainManager() != nullptr; }, kAbsent, "terrain (Runtime/Terrain)"},
    {"SetIAudio", [] { return GetIAudio() != nullptr; }, kInstalled, "audio module"},
    {"SetMeshParticleEmitterMeshHook", [] { return GetMeshParticleEmitterMeshHook() != nullptr; }, kInstalled, "legacy particle emitters"},
    {"SetIPhysics2D", [] { return GetIPhysics2D() != nullptr; }, kInstalled, "2D physics module"},
    {"SetIAnimation", [] { return GetIAnimation() != nullptr; }, kAbsent, "legacy animation (Runtime/Animation)"},
    {"SetIAnimationStateNetworkProvider", [] { return GetIAnimationStateNetworkProvider() != nullptr; }, kInstalled, "legacy animation (Runtime/Animation); networking's state synchronisation reads it"},
    {"SetColorSpaceSettingReader", [] { return GetColorSpaceSettingReader() != nullptr; }, kInstalled, "PlayerSettings class"},
    {"SetLinearRenderingSupportQuery", [] { return GetLinearRenderingSupportQuery() != nullptr; }, kAbsent, "graphics device layer (Runtime/GfxDevice back ends)"},
    {"SetMainInternalCallRegistration", [] { return GetMainInternalCallRegistration() != nullptr; }, kInstalled, "internal-call bindings"},
    {"SetModuleClassCallbacks", nullptr, kDefault, "one entry per class ID, filled by each module's registration"},
    {"SetAudioModuleFactory", [] { return GetAudioModuleFactory() != nullptr; }, kInstalled, "audio module"},
    {"SetSetupCloneScriptFunction", [] { return GetSetupCloneScriptFunction() != nullptr; }, kInstalled, "scripting bridge"},
    {"SetAwakeClonedObjectsFunction", [] { return GetAwakeClonedObjectsFunction() != nullptr; }, kInstalled, "awake-from-load queue"},
    {"SetMonotonicClockSource", nullptr, kDefault, "the host's clock (virtual under --frames)"},
    {"SetHostAudioBackend",
     [] {
         const AudioKit::HostAudioChoice choice = AudioKit::GetHostAudioBackend();
         return AudioKit::HostAudioBackendInstalled() && choice.output == AudioKit::HostOutput::kCaptureVirtual &&
                choice.clockSeconds != nullptr;
     },
     kInstalled, "the host: the audio kit's output (--audio; on the virtual clock the capture output)"},
    {"SetComponentScriptingHooks", [] { return GetComponentScriptingHooks() != nullptr; }, kInstalled, "scripting bridge"},
    {"SetPreDestroyHook", [] { return GetPreDestroyHook() != nullptr; }, kAbsent, "no landed subsystem owns it; left to the later subsystem that needs it"},
    {"SetAwakeQueuedObjectsFunction", [] { return GetAwakeQueuedObjectsFunction() != nullptr; }, kInstalled, "awake-from-load queue"},
    {"SetPersistentManagerInterface", [] { return GetPersistentManagerInterface() != nullptr; }, kInstalled, "persistent manager"},
    {"SetDestroyObjectImmediateFunction", [] { return GetDestroyObjectImmediateFunction() != nullptr; }, kInstalled, "game objects"},
    {"SetObjectScriptingHooks",
     [] {
         const ObjectScriptingHooks* hooks = GetObjectScriptingHooks();
         return hooks != nullptr && hooks->getRegistryGeneration != nullptr && hooks->setRegistryGeneration != nullptr;
     },
     kInstalled, "scripting bridge, with the wrappers' registry generation (a wrapper of an earlier run reads as destroyed)"},
    {"SetFrameClock", [] { return GetFrameClock() != nullptr; }, kInstalled, "time manager"},
    // Graphics device
    {"SetGfxDevice", [] { return IsGfxDevicePresent(); }, kInstalled, "engine interface: the device of the selected API (InitializeGfxDevice), the null device under --api none"},
    {"SetRealGfxDevice", nullptr, kDefault, "the main device stands; set only behind a threaded client (device selection, threaded device)"},
    {"SetGfxShellServices", [] { return GetGfxShellServices() != nullptr; }, kInstalled, "engine interface"},
    {"SetGfxPluginEventServices", [] { return GetGfxPluginEventServices() != nullptr; }, kInstalled, "player start-up (render plug-in events)"},
    {"SetGfxSkinningServices", [] { return GetGfxSkinningServices() != nullptr; }, kInstalled, "skinned mesh renderer (Runtime/Camera/Renderers): the skin job record and its deformation, installed with the renderer class"},
    {"SetGfxAssetServices", [] { return GetGfxAssetServices() != nullptr; }, kInstalled, "textures (Runtime/Graphics); the shader reload goes to the shader layer's function"},
    {"SetGfxRenderingServices", [] { return GetGfxRenderingServices() != nullptr; }, kInstalled, "render manager (Runtime/Camera): the window rectangle; quad clears go to the shader clear, which draws once the built-in clear shader exists (shader assets)"},
    {"SetGfxImageServices", [] { return GetGfxImageServices() != nullptr; }, kInstalled, "textures (Runtime/Graphics): the image blitter and software decoders for device uploads and read-backs"},
    {"SetGfxPropertySheetServices", [] { return GetGfxPropertySheetServices() != nullptr; }, kInstalled, "shader system (Runtime/Shaders): the global sheet display-list replays refresh from"},
    {"SetGfxShaderProgramServices", [] { return GetGfxShaderProgramServices() != nullptr; }, kInstalled, "shader system (Runtime/Shaders): how the devices free program variants"},
    {"SetShaderMaterialHooks", [] { return GetShaderMaterialHooks() != nullptr; }, kInstalled, "materials (Runtime/Shaders): every material drops its cached passes after shader releases and reloads, and recomputes its hashes after a reload"},
    {"SetFindShaderReferenceFunction", [] { return Surfex::GetFindShaderReferenceFunction() != nullptr; }, kInstalled, "shader assets (Runtime/Shaders): fallback and dependency look-up by name, baked shaders through their dependency list"},
    {"SetShaderBuilder", [] { return Surfex::GetShaderBuilder() != nullptr; }, kInstalled, "shader layer services (runtime shader builder)"},
    {"SetShaderReloadFunction", [] { return GetShaderReloadFunction() != nullptr; }, kInstalled, "shader assets (Runtime/Shaders): the device's shader reload bit reparses every shader"},
    {"SetGpuProgramMaker", [] { return GetGpuProgramMaker(kGpuProgramFamilyGLSLES) != nullptr || GetGpuProgramMaker(kGpuProgramFamilyMetal) != nullptr; }, kInstalled, "the OpenGL ES devices' factories install MakeGlslGpuProgramGLES (Runtime/GfxDevice/OpenGLES), the Metal device its maker"},
    {"SetTexEnvNameLookupFunction", [] { return Surfex::GetTexEnvNameLookupFunction() != nullptr; }, kInstalled, "shader system start-up"},
    {"SetDefaultTextureIDProvider", [] { return Surfex::GetDefaultTextureIDProvider() != nullptr; }, kInstalled, "textures (Runtime/Graphics): the built-in textures' default grey texture of each shape"},
    {"SetBuiltinTextureBinder", [] { return GetBuiltinTextureBinder() != nullptr; }, kInstalled, "shader system start-up: built-in textures bound to the device's built-in texture slots until live texture binding takes them over"},
    {"SetBuiltinTextureBindingTable", [] { return GetBuiltinTextureBinding(0) != nullptr; }, kInstalled, "shader system start-up"},
    {"SetTexEnvServices", [] { return GetTexEnvServices() != nullptr; }, kInstalled, "shader system start-up"},
    {"SetTextureUploadHooks", [] { return GetTextureUploadHooks() != nullptr; }, kInstalled, "textures (Runtime/Graphics): uploads queued by the loading thread"},
    // Graphics
    {"SetGraphicsCameraServices", [] { return GetGraphicsCameraServices() != nullptr; }, kInstalled, "render manager (Runtime/Camera): the current camera, window rectangle and rectangle flip for render textures and grab passes"},
    {"SetRenderTextureShaderHooks", [] { return GetRenderTextureShaderHooks() != nullptr; }, kInstalled, "shader system start-up: render textures set on the global sheet"},
    {"SetJpegMemorySource", nullptr, kDefault, "not a seam: points a JPEG decompressor at a memory buffer"},
    // Player
    {"SetRenderingServices", [] { return GetRenderingServices() != nullptr; }, kInstalled, "render manager (Runtime/Camera): the update and the two camera passes; the renderer-scene steps go through SetRenderPipelineHooks"},
    {"SetRenderPipelineHooks", [] { return GetRenderPipelineHooks().cullCamera != nullptr && GetRenderPipelineHooks().renderCamera != nullptr && GetRenderPipelineHooks().renderCameraStereo != nullptr && GetRenderPipelineHooks().rebuildOcclusionIfNeeded != nullptr && GetRenderPipelineHooks().applyPendingRemovals != nullptr && GetRenderPipelineHooks().rendererSceneBeginFrame != nullptr && GetRenderPipelineHooks().rendererSceneEndFrame != nullptr && GetRenderPipelineHooks().refreshChangedRenderers != nullptr && GetRenderPipelineHooks().syncParticleJobs != nullptr; }, kInstalled, "renderer scene and culling (Runtime/Camera/Culling: cull, occlusion rebuild, pending removals, frame steps), the Renderer's pending scene registrations (refresh), the camera frame's render and stereo render (Camera::RenderFrame, RenderStereoFrame), the particle systems' job wait (ParticleSystem::SyncJobs)"},
    {"SetCameraGUILayerHook", [] { return GetCameraGUILayerHook() == &RenderCameraGUILayer; }, kInstalled, "GUI layer (Runtime/IMGUI): installed with the GUILayer class; a camera's enabled GUILayer draws the GUI elements after the scene"},
    {"SetRenderLoopPathHooks", [] { return GetRenderLoopPathHooks() != nullptr && GetRenderLoopPathHooks()->renderVertexLit != nullptr && GetRenderLoopPathHooks()->renderPrePass != nullptr && GetRenderLoopPathHooks()->renderCameraDepthTextures != nullptr; }, kInstalled, "render loops (Runtime/Camera/RenderLoops): installed with the camera class: the vertex-lit loop, the light pre-pass loop and its camera depth textures"},
    {"SetCullingHooks", [] { return GetCullingHooks().cullPerObjectLights != nullptr && GetCullingHooks().computeLODMasks != nullptr && GetCullingHooks().getLODGroupCount != nullptr && GetCullingHooks().createShadowCullData != nullptr && GetCullingHooks().destroyShadowCullData != nullptr; }, kInstalled, "light manager (Runtime/Camera/Lighting): per-object lights, installed with the manager; LOD masks from the LOD group manager (Runtime/Camera/LOD); shadow cull data (Runtime/Camera/Shadows); still empty: pre-pass forward flag (Renderer component and materials)"},
    {"SetRenderSettingsLightHooks", [] { return GetRenderSettingsLightHooks() != nullptr; }, kInstalled, "light manager (Runtime/Camera/Lighting): its creation and destruction with the render settings class, the loaded lights' halo and flare refresh"},
    {"SetLightHaloFlareHooks", [] { return GetLightHaloFlareHooks().addHalo != nullptr && GetLightHaloFlareHooks().addFlare != nullptr && GetLightHaloFlareHooks().flareResolves != nullptr; }, kInstalled, "halos and flares (Runtime/Camera/Effects): the lights' halo records in the scene's halo manager and flare slots in the flare manager, installed with the lens flare class"},
    {"SetLightmapSceneQuery", [] { return GetLightmapSceneQuery().getLightProbes != nullptr; }, kInstalled, "lightmap settings (Runtime/Camera): the current light probes and lightmaps mode"},
    {"SetRendererPropertyBlockHooks", [] { return GetRendererPropertyBlockHooks() != nullptr; }, kInstalled, "Renderer class (Runtime/Camera): the property block's value words for the batching hash"},
    {"SetMeshFilterMeshReader", [] { return GetMeshFilterMeshReader() != nullptr; }, kInstalled, "mesh filter (Runtime/Camera/Renderers): the filter's mesh for the mesh collider's Reset"},
    {"SetLocalRendererBoundsProvider", [] { return GetLocalRendererBoundsProvider() != nullptr; }, kInstalled, "Renderer class (Runtime/Camera): the collider-fitting bounds, the renderer branch and the mesh filter's mesh"},
    {"SetTextureServices", [] { return GetTextureServices() != nullptr; }, kInstalled, "rendering layer (Runtime/Camera): the temporary render-texture pool, the mesh filters' shared meshes and the per-frame skinning of the visible skinned mesh renderers"},
    {"SetShaderServices", [] { return GetShaderServices() != nullptr; }, kInstalled, "shaders and materials (Runtime/Shaders): the shader system's start-up and shutdown, the built-in error shader, the end-of-frame shader release, the default material, the procedural system's per-frame update"},
    {"SetSubstanceMaterialHooks", [] { return GetSubstanceMaterialHooks() != nullptr && GetSubstanceMaterialHooks()->startComputation == GetProceduralMaterialHooks().startComputation; }, kInstalled, "procedural materials and textures (Runtime/Shaders/Procedural): linking a batch, computing, input images, animation and uploads"},
    {"SetGUIServices", [] { return GetGUIServices() != nullptr && GetDefaultFontID() != 0 && GetBuiltinGUIFont() != nullptr && GetDefaultFontID() == GetBuiltinGUIFont()->GetInstanceID() && GetGUIManagerPtr() != nullptr; }, kInstalled, "GUI layer (Runtime/IMGUI), installed with its classes over the text classes' (Runtime/Text): the text-mesh cache's aging and flush, the default GUI font (the graphics start-up's built-in font); the GUI manager made by the engine's start-up, its queued-event dispatch, mouse use and repaint"},
    {"SetGUIPendingDialogQuery", nullptr, kDefault, "GUI manager (Runtime/IMGUI): the user-authorization manager's pending dialog; tests stand a dialog in"},
    {"SetGUIObjectResolver", nullptr, kDefault, "GUI manager (Runtime/IMGUI): script behaviours' GUI entries; tests stand native objects in"},
    {"SetGUIWindowFunctionInvoker", nullptr, kDefault, "GUI windows (Runtime/IMGUI): the managed GUI.CallWindowDelegate; tests stand a native window function in"},
    {"SetManagedGUIStyleResolver", [] { return GetManagedGUIStyleResolver() == &NativeStyleOfManagedStyle; }, kInstalled, "the style bindings (Runtime/Scripting/Bindings), installed with the main internal-call list: a managed style's native style"},
    {"SetGUICursorLockQuery", nullptr, kDefault, "GUI manager (Runtime/IMGUI): no locked cursor, as the screen manager of this platform reports; tests lock it"},
    {"SetParticleServices", [] { return GetParticleServices() != nullptr; }, kInstalled, "particles (Runtime/Particles: ParticleSystem::UpdateAll, FinishAll; the legacy emitters with their animators, world colliders and renderers)"},
    {"SetShellServices", [] { return GetShellServices() != nullptr; }, kInstalled, "shell"},
    {"SetLoadingServices", [] { return GetLoadingServices() != nullptr; }, kInstalled, "player start-up"},
    {"SetPlayerScriptingServices", [] { return GetPlayerScriptingServices() != nullptr; }, kInstalled, "scripting bridge"},
    {"SetLoadingHooks", [] { return GetLoadingHooks().getRootDomain != nullptr; }, kInstalled, "scripting bridge"},
    {"SetLightmapLoadingHooks", [] { return GetLightmapLoadingHooks().appendLightmaps != nullptr; }, kInstalled, "lightmap settings (Runtime/Camera): the additive load's lightmap merge and the renderers' lightmap indices"},
    {"SetScriptExecutionOrderFunction", [] { return GetScriptExecutionOrderFunction() != nullptr; }, kInstalled, "scripting bridge"},
    {"SetUnloadScriptingHooks", [] { return GetUnloadScriptingHooks() != nullptr; }, kInstalled, "scripting bridge"},
    {"SetSettingsServices", [] { return GetSettingsServices() != nullptr; }, kInstalled, "screen manager"},
    {"SetAssetBundleScriptingHooks", [] { return GetAssetBundleScriptingHooks() != nullptr; }, kInstalled, "scripting bridge"},
    {"SetWebRequestPump", [] { return GetWebRequestPump() != nullptr; }, kInstalled, "shell's web connection layer"},
    {"SetCacheTimeSource", nullptr, kDefault, "the system clock; tests install a fake"},
    {"SetWWWBackendFactory", [] { return GetWWWBackendFactory() != nullptr; }, kInstalled, "engine's web requests"},
    {"SetWWWDelayedCallHooks", nullptr, kDefault, "the delayed-call manager; tests replace it"},
    {"SetSaveImageAsPNGFunction", [] { return GetSaveImageAsPNGFunction() != nullptr; }, kInstalled, "textures (Runtime/Graphics): the screenshot writer's PNG encoder"},
    {"SetScreenshotServices", [] { return GetScreenshotServices().device != nullptr; }, kInstalled, "engine interface: the device's read-back; the texture part is installed by Runtime/Graphics, the renderer part by the rendering pipeline (Runtime/Camera)"},
    // Scripting
    {"SetScriptRPCCallback", [] { return GetScriptRPCCallback() != nullptr; }, kAbsent, "networking (Runtime/Network)"},
    {"SetApplicationHostFunctions", [] { return GetApplicationHostFunctions().operatingSystemName != nullptr; }, kInstalled, "engine interface"},
    {"SetScreenHostFunctions", [] { return GetScreenHostFunctions().width != nullptr; }, kInstalled, "engine interface"},
    {"SetDisplayHostFunctions", [] { return GetDisplayHostFunctions().renderingSize != nullptr; }, kInstalled, "shell"},
    {"SetInputHostFunctions", [] { return GetInputHostFunctions().touchCount != nullptr && GetInputHostFunctions().touchSupported != nullptr; }, kInstalled, "engine interface (touch support from the device profile among them)"},
    {"SetGameCenterHostFunctions", [] { return GetGameCenterHostFunctions().authenticate != nullptr && GetGameCenterHostFunctions().leaderboardRelease != nullptr; }, kInstalled, "engine interface"},
    {"SetAbortProcessHook", nullptr, kDefault, "aborts the process; tests replace it"},
    {"SetWWWTextureFactory", [] { return GetWWWTextureFactory() != nullptr; }, kAbsent, "meshes and textures (Runtime/Graphics)"},
    {"SetCollisionMeshSourceReader", [] { return GetCollisionMeshSourceReader() != nullptr; }, kInstalled, "3D physics over the engine's meshes"},
    {"SetJointBreakHandler", [] { return GetJointBreakHandler() != nullptr; }, kInstalled, "3D joints"},
    {"SetTerrainDataSetterHook", [] { return GetTerrainDataSetterHook() != nullptr; }, kAbsent, "terrain (Runtime/Terrain)"},
    {"SetSkinnedClothVerticesHandler", [] { return GetSkinnedClothVerticesHandler() != nullptr; }, kInstalled, "skinned cloth (Runtime/Physics): the skinned vertices IPhysics hands over"},
    {"SetScriptBehaviourServices", [] { return GetScriptBehaviourServices().startCoroutine != nullptr; }, kInstalled, "scripting bridge"},
    // Engine's platform layer
    {"KavraSetShellCallbacks", [] { return KavraGetShellCallbacks().notifyPresent != nullptr && KavraGetShellCallbacks().presentOnRootViewController != nullptr; }, kInstalled, "shell"},
    {"SetFinalBlitFunction", [] { return GetFinalBlitFunction() != nullptr; }, kAbsent, "image filters' blit (Runtime/Camera: light pre-pass, replacement shaders, image filters and Blit, projectors): until then a lower-resolution target presents its clear"},
    {"KavraSetKeyboardFunctions", [] { return KavraGetKeyboardFunctions().isActive != nullptr; }, kInstalled, "shell's keyboard"},
    {"SetGlyphRenderFunction", nullptr, kDefault, "the font's own rasteriser; tests pack exact cells with theirs"},
    {"SetFontTextureRebuiltListener", nullptr, kDefault, "none: the scripts' callback is the font's own; tests and tools listen"},
    {"SetTextMeshRefreshFunction", [] { return GetTextMeshRefreshFunction() != nullptr; }, kInstalled, "text mesh (Runtime/Text): installed with the TextMesh class; every loaded text mesh rebuilds when a font's glyphs do"},
    {"SetFontShellServices", [] { return GetFontShellServices().lookupCatalogue != nullptr; }, kInstalled, "engine interface: the shell's font folders and fallback names, the system font catalogue"},
    {"SetCameraBeforeRenderHook", [] { return GetCameraBeforeRenderHook() == &UI::BeforeCameraRender; }, kInstalled, "canvas class: the on-demand camera render queues the canvases (Runtime/UI)"},
    {"SetWebCamFrameArrivedHandler", [] { return GetWebCamFrameArrivedHandler() == &WebCamTexture::OnCameraFrame; }, kInstalled, "engine interface: the camera frames to the webcam textures (Runtime/Audio/Video)"},
    {"SetWebCamCaptureFunctions", [] { return GetWebCamCaptureFunctions().init == &KavraCameraCaptureInit && GetWebCamCaptureFunctions().selectedRenderingAPI != nullptr; }, kInstalled, "shell's camera capture for the webcam textures"},
    // Host
    {"SetUncaughtExceptionHandler", [] { return GetUncaughtExceptionHandler() == &KavraUncaughtExceptionHandler; }, kInstalled, "shell"},
    {"SetVideoKitEventHandler", [] { return GetVideoKitEventHandler() != nullptr; }, kInstalled, "shell: the event script's video-kit line to the gameplay-video kit"},
    {"KavraSetWWWConnectionFunctions", [] { return KavraGetWWWConnectionFunctions().startGet != nullptr; }, kInstalled, "shell's web connection layer"},
    // UI kit
    {"SetDynamicFontSource", [] { return uikit::GetDynamicFontSource() != nullptr; }, kInstalled, "UI kit start-up (Platform/UiKit): the engine's fonts (Runtime/Text) lay out the kit's labels in TrueType fonts, their glyphs in the dynamic font texture"},
    // Gameplay-video client
    {"SetClock", nullptr, kDefault, "the video client's session clock: the steady clock; tests set their own"},
};

struct LoopSlotRow
{
    PlayerLoopSlot slot;
    Seam expected;
    const char* note;
};

const LoopSlotRow kLoopSlotRows[] = {
    {kAnimatorFixedEvaluateSecondPass, kAbsent, "animator (Runtime/Motorig)"},
    {kAnimatorEvaluateSecondPass, kAbsent, "animator (Runtime/Motorig)"},
    {kAnimatorEvaluateFirstPass, kAbsent, "animator (Runtime/Motorig)"},
    {kAnimatorFixedEvaluateFirstPass, kAbsent, "animator (Runtime/Motorig)"},
    {kPhysicsFixedUpdate, kInstalled, "3D physics module"},
    {kPhysicsInterpolate, kInstalled, "3D physics module"},
    {kPhysicsWhileTimeStopped, kInstalled, "3D physics module"},
    {kPhysicsFrameJobs, kInstalled, "3D physics module"},
    {kPhysicsResetInterpolatedPoses, kInstalled, "3D physics module"},
    {kPhysics2DUpdate, kInstalled, "2D physics module"},
    {kPhysics2DFixedUpdate, kInstalled, "2D physics module"},
    {kNavigationUpdate, kAbsent, "navigation (Runtime/NavMesh)"},
    {kAnimationUpdate, kInstalled, "legacy animation (Runtime/Animation)"},
    {kLegacyAnimationUpdate, kInstalled, "legacy animation (Runtime/Animation)"},
    {kPrepareWorldSpaceCanvases, kInstalled, "UI canvas (Runtime/UI)"},
    {kPrepareScreenSpaceCanvases, kInstalled, "UI canvas (Runtime/UI)"},
    {kDrawScreenOverlayCanvases, kInstalled, "UI canvas (Runtime/UI)"},
    {kCanvasStartOfFrame, kInstalled, "UI canvas (Runtime/UI)"},
    {kUpdateScreenSpaceCameraCanvases, kInstalled, "UI canvas (Runtime/UI)"},
    {kSendWillRenderCanvases, kInstalled, "UI canvas (Runtime/UI)"},
    {kAfterTimeUpdate, kAbsent, "no module fills it; this test looks from it"},
};
static_assert(std::size(kLoopSlotRows) == kPlayerLoopSlotCount, "one row per player-loop hook slot");

// The script behaviours' services, one row per entry of the table.
const SeamRow kBehaviourServiceRows[] = {
    {"addGUIBehaviour", [] { return GetScriptBehaviourServices().addGUIBehaviour != nullptr; }, kInstalled, "GUI manager (Runtime/IMGUI): installed when the engine's start-up makes the GUI manager; behaviours with an OnGUI join its list"},
    {"createObjectGUIState", [] { return GetScriptBehaviourServices().createObjectGUIState != nullptr; }, kInstalled, "immediate-mode GUI state (Runtime/IMGUI): installed with the GUIElement class"},
    {"destroyObjectGUIState", [] { return GetScriptBehaviourServices().destroyObjectGUIState != nullptr; }, kInstalled, "immediate-mode GUI state (Runtime/IMGUI): installed with the GUIElement class"},
    {"beginOnGUI", [] { return GetScriptBehaviourServices().beginOnGUI != nullptr; }, kInstalled, "immediate-mode GUI state (Runtime/IMGUI): installed with the GUIElement class"},
    {"endOnGUI", [] { return GetScriptBehaviourServices().endOnGUI != nullptr; }, kInstalled, "immediate-mode GUI state (Runtime/IMGUI): installed with the GUIElement class"},
    {"endOnGUIThroughException", [] { return GetScriptBehaviourServices().endOnGUIThroughException != nullptr; }, kInstalled, "immediate-mode GUI state (Runtime/IMGUI): installed with the GUIElement class"},
    {"beginObjectState", [] { return GetScriptBehaviourServices().beginObjectState != nullptr; }, kInstalled, "immediate-mode GUI state (Runtime/IMGUI): installed with the GUIElement class"},
    {"endObjectState", [] { return GetScriptBehaviourServices().endObjectState != nullptr; }, kInstalled, "immediate-mode GUI state (Runtime/IMGUI): installed with the GUIElement class"},
    {"currentEventType", [] { return GetScriptBehaviourServices().currentEventType != nullptr; }, kInstalled, "immediate-mode GUI state (Runtime/IMGUI): installed with the GUIElement class"},
    {"addRenderObjectBehaviour", [] { return GetScriptBehaviourServices().addRenderObjectBehaviour != nullptr; }, kInstalled, "render manager (Runtime/Camera)"},
    {"addImageFilter", [] { return GetScriptBehaviourServices().addImageFilter != nullptr; }, kInstalled, "rendering pipeline (Runtime/Camera)"},
    {"removeImageFilter", [] { return GetScriptBehaviourServices().removeImageFilter != nullptr; }, kInstalled, "rendering pipeline (Runtime/Camera)"},
    {"startCoroutine", [] { return GetScriptBehaviourServices().startCoroutine != nullptr; }, kInstalled, "scripting bridge"},
    {"stopAllCoroutines", [] { return GetScriptBehaviourServices().stopAllCoroutines != nullptr; }, kInstalled, "scripting bridge"},
};
// The makers of the managed arguments of the physics messages: one row per maker, answered by asking it
// for an object (the collision makers, reached through the module interfaces, for a record without
// colliders or points), or, for the character controller's hit made inside its move, by the class it
// makes being found in the player's script runtime.
const SeamRow kMessageMakerRows[] = {
    {"IPhysics::CreateScriptCollision", [] { CollisionRecord empty; IPhysics* module = GetIPhysics(); return module != nullptr && module->CreateScriptCollision(&empty) != nullptr; }, kInstalled, "3D physics module"},
    {"CharacterController hit (ControllerColliderHit)", [] { return GetCommonScriptingClasses().controllerColliderHit != nullptr; }, kInstalled, "3D physics module"},
    {"IPhysics2D::Collision2DToManaged", [] { ContactRecord2D empty; IPhysics2D* module = GetIPhysics2D(); return module != nullptr && module->Collision2DToManaged(&empty) != nullptr; }, kInstalled, "2D physics module"},
};

// The managed engine classes the script manager's start looks for and the engine image does not hold yet:
// one row per type named by an "Unable to find type [KavraEngine.dll]…" line of the start-up, with the
// work that will build it. A binding that adds a type removes its row in the same change; a type missing
// that has no row, or a row whose type is found, fails.
struct MissingTypeRow
{
    const char* type;
    const char* note;
};
const MissingTypeRow kMissingManagedTypes[] = {
    {"KavraEngine.AnimatorStateInfo", "animator state machines (Runtime/Motorig)"},
    {"KavraEngine.AnimatorTransitionInfo", "animator state machines (Runtime/Motorig)"},
    {"KavraEngine.CacheIndex", "managed web and cache API (Managed/KavraEngine)"},
    {"KavraEngine.HumanBone", "avatars (Runtime/Motorig)"},
    {"KavraEngine.Particle", "particles (Runtime/Particles)"},
    {"KavraEngine.Resolution", "managed screen API (Managed/KavraEngine)"},
    {"KavraEngine.SkeletonBone", "avatars (Runtime/Motorig)"},
};
// clang-format on
// Every entry of the table is a function pointer: its size counts them.
static_assert(sizeof(ScriptBehaviourServices) == std::size(kBehaviourServiceRows) * sizeof(void (*)()),
              "one row per script-behaviour service");

// What the first frame saw.
struct Snapshot
{
    bool taken = false;
    // The bundle's audio manager set the kit up on the host's output (the capture output here).
    bool audioManagerLoaded = false;
    int audioOutput = -1;
    bool audioGroups = false;
    // The audio classes the audio module registers (the webcam texture's comes with the video textures).
    std::vector<int> audioClassesMissing;
    std::map<std::string, bool> setters;
    std::map<int, bool> slots;
    std::map<std::string, bool> behaviourServices;
    std::map<std::string, bool> messageMakers;
    bool cgProgramRegistered = false;
    bool materialRegistered = false;
    int defaultMaterialClassID = 0;
    bool builtinTextures = false;
    bool defaultCubeTexture = false;
    bool spriteUVRefreshHook = false;
    bool spriteBatchRoutine = false;
    bool particleBatchRoutine = false;
    bool rendererAnimationBindings = false;
    bool blendShapeBinding = false;
    // The animation module's binding cache installed by the static start-up, the script behaviour's
    // enabled-state binding in it.
    bool animationBindingTables = false;
    bool scriptEnabledBinding = false;
    // The element classes of the arrays the mesh and renderer bindings hand out, and their element sizes
    // (a reference's size for the material class).
    std::map<std::string, int> arrayElementClasses;
    bool lineAndTrailClasses = false;
    bool particleSystemClass = false;
    bool legacyParticleClasses = false;
    bool fontClass = false;
    std::vector<std::string> builtinFontNames;
    int builtinFontGlyphs = 0;
    // The GUI materials' shaders as the built-in resources answer them, and the skin images' fill bytes.
    std::vector<std::string> guiMaterialShaders;
    std::set<std::vector<int>> skinFills;
    int skinImages = 0;
    // The GUI's default skin as the built-in resources answer it: its name and its button's background.
    std::string defaultSkin;
    std::string defaultSkinButton;
    bool fontSystem = false;
    bool uiKitImage = false;
    bool uiKitRenderer = false;
    bool videoClient = false;
    bool uiKitEventClasses = false;
    bool uiKitControlClasses = false;
    bool proceduralWorker = false;
    bool proceduralReloadHook = false;
    // What scripts read of the screen through the managed API.
    int screenWidth = 0;
    int screenHeight = 0;
    float screenDpi = 0.0f;
    float deviceDpi = -1.0f;
    // The UI module's rect transform class (its base) and level 0's rect transforms: name to the rect
    // and local position computed when the level loaded.
    int rectTransformBase = -1;
    // The bases of the four UI classes in the module's order, and the canvas class's manager.
    std::vector<int> uiClassBases;
    bool canvasManager = false;
    std::map<std::string, std::pair<Rectf, Vector3f>> uiRects;
    // The sign's procedural material and texture on the first frame.
    bool signMaterialLinked = false;
    int signTextureState = -1;
    int signTextureWidth = 0;
};

// The sign's material linked by the worker, and its texture's content state and uploaded width.
void SnapshotSignTexture(Snapshot& snapshot)
{
    const sampledata::SignValues& sign = sampledata::GetSignValues();
    std::vector<Object*> textures;
    Object::FindAllDerivedObjects(ClassID::ProceduralTexture, &textures, false);
    for (Object* object : textures)
    {
        const auto* texture = static_cast<ProceduralTexture*>(object);
        if (std::string(texture->GetName()) != sign.texture)
            continue;
        snapshot.signTextureState = texture->GetContentState();
        snapshot.signTextureWidth = texture->GetDataWidth();
        const auto* material = dynamic_cast<ProceduralMaterial*>(texture->GetSubstanceMaterialPPtr().Get());
        snapshot.signMaterialLinked = material != nullptr && std::string(material->GetName()) == sign.material &&
                                      material->GetHandle() != nullptr && !material->IsBroken();
    }
}

// The material-slot, material-property and sprite bindings of the renderer classes.
bool RendererAnimationBindingsRegistered()
{
    const AnimationBindingCache& cache = GetAnimationBindingCache();
    return dynamic_cast<RendererAnimationBinding*>(cache.FindCustomBinding(ClassID::Renderer, 21)) != nullptr &&
           dynamic_cast<RendererMaterialAnimationBinding*>(cache.FindCustomBinding(ClassID::Renderer, 22)) != nullptr &&
           dynamic_cast<SpriteRendererAnimationBinding*>(cache.FindCustomBinding(ClassID::SpriteRenderer, 23)) != nullptr;
}
Snapshot s_Snapshot;

void TakeSnapshot()
{
    if (s_Snapshot.taken)
        return;
    s_Snapshot.taken = true;
    if (AudioManager* audio = GetAudioManagerPtr())
    {
        s_Snapshot.audioManagerLoaded = audio->IsKitInitialized();
        audio->GetKitSystem()->getOutput(&s_Snapshot.audioOutput);
        s_Snapshot.audioGroups = audio->GetFXUseVolGroup() != nullptr && audio->GetNoFXUseVolGroup() != nullptr;
    }
    for (int classID : {ClassID::AudioManager, ClassID::AudioListener, ClassID::AudioSource, ClassID::AudioClip,
                        ClassID::AudioBehaviour, ClassID::AudioReverbFilter, ClassID::AudioHighPassFilter,
                        ClassID::AudioChorusFilter, ClassID::AudioReverbZone, ClassID::AudioEchoFilter,
                        ClassID::AudioLowPassFilter, ClassID::AudioDistortionFilter, ClassID::AudioFilter})
        if (Object::GetClassInfo(classID) == nullptr)
            s_Snapshot.audioClassesMissing.push_back(classID);
    s_Snapshot.cgProgramRegistered = Object::GetClassInfo(ClassID::CGProgram) != nullptr;
    s_Snapshot.materialRegistered = Object::GetClassInfo(ClassID::Material) != nullptr;
    s_Snapshot.screenWidth = kavraengine::Screen::get_width();
    s_Snapshot.screenHeight = kavraengine::Screen::get_height();
    s_Snapshot.screenDpi = kavraengine::Screen::get_dpi();
    s_Snapshot.deviceDpi = KavraDeviceDPI();
    if (IShaderServices* shaders = GetShaderServices())
        if (Object* material = Object::LookupInstanceID(shaders->GetDefaultDiffuseMaterial()))
            s_Snapshot.defaultMaterialClassID = material->GetClassID();
    s_Snapshot.builtinTextures = GetWhiteTexture() != nullptr && GetBuiltinTextures().black == GetBlackTextureID();
    s_Snapshot.defaultCubeTexture = Surfex::GetDefaultTextureID(4) != 0 && Surfex::GetDefaultTextureID(4) != Surfex::GetDefaultTextureID(2);
    s_Snapshot.spriteUVRefreshHook = Texture::GetReloadHooks().markAllSpritesForUVRefresh == &Sprite::MarkAllForUVRefresh;
    s_Snapshot.proceduralReloadHook = Texture::GetReloadHooks().reloadProceduralMaterials == &ProceduralMaterial::ReloadAll;
    s_Snapshot.spriteBatchRoutine = GetRendererBatchRoutine(kBatchRendererSprite) == &RenderSpriteBatches;
    s_Snapshot.particleBatchRoutine =
        GetRendererBatchRoutine(kBatchRendererParticleSystem) == &ParticleSystemRenderer::RenderBatch;
    s_Snapshot.rendererAnimationBindings = RendererAnimationBindingsRegistered();
    s_Snapshot.blendShapeBinding =
        dynamic_cast<BlendshapePropertyBinding*>(GetAnimationBindingCache().FindCustomBinding(ClassID::SkinnedMeshRenderer, 20)) != nullptr;
    s_Snapshot.animationBindingTables = dynamic_cast<AnimationBindingTables*>(&GetAnimationBindingCache()) != nullptr;
    s_Snapshot.scriptEnabledBinding = GetAnimationBindingCache().FindCustomBinding(ClassID::ScriptBehaviour, 24) != nullptr;
    {
        const CommonScriptingClasses& common = GetCommonScriptingClasses();
        const std::pair<const char*, ScriptingClassPtr> elements[] = {
            {"Int32", common.int_32},
            {"Vector2", common.vector2},
            {"Vector3", common.vector3},
            {"Color32", common.color32},
            {"Material", GetClassIDScriptingClass(ClassID::Material)},
        };
        for (const auto& element : elements)
            if (element.second != nullptr && std::string(ScriptingClassGetName(element.second)) == element.first)
                s_Snapshot.arrayElementClasses[element.first] = ScriptingClassGetValueSize(element.second);
    }
    // The UI kit: its image among the runtime's classes, its renderer in the render manager.
    s_Snapshot.uiKitImage = ScriptingFindAssemblyImage("KavraUiKit") != nullptr &&
                           ScriptingClassFromName(ScriptingFindAssemblyImage("KavraUiKit"), "", "UIWidget") != nullptr;
    s_Snapshot.uiKitRenderer = uikit::IsUiKitRendererInstalled() && uikit::GetUiKitShader() != nullptr;
    s_Snapshot.videoClient = videoshare::IsInitialized() && videoshare::IsReadyForRecording();
    // Its event side: the event camera, buttons, triggers, delegates and tools among the image's classes.
    s_Snapshot.uiKitEventClasses = true;
    for (const char* name : {"UICamera", "UIButton", "UIEventTrigger", "EventDelegate", "NGUITools"})
        s_Snapshot.uiKitEventClasses &= ScriptingFindAssemblyImage("KavraUiKit") != nullptr &&
                                        ScriptingClassFromName(ScriptingFindAssemblyImage("KavraUiKit"), "", name) != nullptr;
    s_Snapshot.uiKitControlClasses = true;
    for (const char* name : {"UITween", "TweenAlpha", "TweenScale", "TweenPosition", "TweenColor", "TweenWidth",
                             "TweenHeight", "UIGrid", "UIProgressBar", "UISlider", "UIPopupList", "UIInput"})
        s_Snapshot.uiKitControlClasses &= ScriptingFindAssemblyImage("KavraUiKit") != nullptr &&
                                          ScriptingClassFromName(ScriptingFindAssemblyImage("KavraUiKit"), "", name) != nullptr;
    s_Snapshot.lineAndTrailClasses = Object::GetClassInfo(ClassID::LineRenderer) != nullptr &&
                                     Object::GetClassInfo(ClassID::TrailRenderer) != nullptr;
    s_Snapshot.fontClass = Object::GetClassInfo(ClassID::Font) != nullptr;
    s_Snapshot.particleSystemClass = Object::GetClassInfo(ClassID::ParticleSystem) != nullptr;
    s_Snapshot.legacyParticleClasses = true;
    for (int classID : {ClassID::ParticleEmitter, ClassID::EllipsoidParticleEmitter, ClassID::MeshParticleEmitter,
                        ClassID::ParticleAnimator, ClassID::WorldParticleCollider, ClassID::ParticleRenderer})
        s_Snapshot.legacyParticleClasses &= Object::GetClassInfo(classID) != nullptr;
    s_Snapshot.fontSystem = IsFreeTypeInitialized() && GetFreeTypeLibrary() != nullptr;
    // The built-in font of the bundle, over DejaVu Sans, draws "Kavra".
    if (ILoadingServices* loading = GetLoadingServices())
        if (auto* font = dynamic_cast<Font*>(loading->GetBuiltinResource(ClassID::Font, "Arial.ttf")))
        {
            s_Snapshot.builtinFontNames = font->m_FontNames;
            for (char c : std::string("Kavra"))
            {
                const uint8_t* pixels = nullptr;
                uint32_t width = 0, height = 0, pitch = 0;
                Rectf vert;
                float advance = 0.0f;
                if (font->RenderGlyphBitmap(uint32_t(c), 0, 0, pixels, width, height, pitch, vert, advance) &&
                    pixels != nullptr && width > 0 && advance > 0.0f)
                    ++s_Snapshot.builtinFontGlyphs;
            }
        }
    for (Kavra::Material* material : {GetGUIClipMaterial(), GetGUIBlitMaterial(), GetGUITextMaterial()})
        s_Snapshot.guiMaterialShaders.push_back(material != nullptr && material->GetShader() != nullptr
                                                    ? material->GetShader()->GetName()
                                                    : "none");
    if (ILoadingServices* loading = GetLoadingServices())
        for (const char* name : {"GameSkin/button.png", "GameSkin/button hover.png", "GameSkin/button active.png",
                                 "GameSkin/button on.png", "GameSkin/box.png", "GameSkin/window.png"})
            if (auto* image = dynamic_cast<Texture2D*>(loading->GetBuiltinResource(ClassID::Texture2D, name)))
            {
                ++s_Snapshot.skinImages;
                const uint8_t* texels = image->GetRawImageData();
                if (texels != nullptr && image->GetDataWidth() == 16 && image->GetTextureFormat() == kTexFormatRGBA32)
                {
                    // The centre texel (the fill) and the corner (the darker frame).
                    const uint8_t* fill = texels + (8 * 16 + 8) * 4;
                    if (texels[0] < fill[0])
                        s_Snapshot.skinFills.insert({fill[0], fill[1], fill[2]});
                }
            }
    if (Object* skin = GetDefaultGUISkinObject())
    {
        s_Snapshot.defaultSkin = skin->GetName();
        if (auto* managed = static_cast<kavraengine::GUISkin*>(GetDefaultGUISkin()))
            if (kavraengine::GUIStyle* button = managed->GetSlot(kavraengine::GUI::kButtonSlot))
                if (kavraengine::Texture2D* background = button->GetStyleState(0)->get_background())
                    if (Object* image = Object::LookupInstanceID(background->GetInstanceID()))
                        s_Snapshot.defaultSkinButton = image->GetName();
    }
    if (const SubstanceSystem* procedural = GetSubstanceSystem())
        s_Snapshot.proceduralWorker = procedural->GetThread().IsRunning() &&
                                      std::string(procedural->GetThread().GetName()) == "KavraSubstanceThread";
    SnapshotSignTexture(s_Snapshot);
    if (Object::GetClassInfo(ClassID::RectTransform) != nullptr)
        s_Snapshot.rectTransformBase = Object::GetBaseClassID(ClassID::RectTransform);
    for (int classID : {ClassID::CanvasRenderer, ClassID::CanvasGroup, ClassID::RectTransform, ClassID::Canvas})
        if (Object::GetClassInfo(classID) != nullptr)
            s_Snapshot.uiClassBases.push_back(Object::GetBaseClassID(classID));
    s_Snapshot.canvasManager = UI::GetCanvasManager() != nullptr;
    {
        std::vector<Object*> rects;
        Object::FindAllDerivedObjects(ClassID::RectTransform, &rects, false);
        for (Object* object : rects)
        {
            auto* rect = static_cast<UI::RectTransform*>(object);
            if (rect->GetGameObjectPtr() != nullptr)
                s_Snapshot.uiRects[rect->GetGameObject().GetName()] = {rect->GetCachedRect(), rect->GetLocalPosition()};
        }
    }
    for (const SeamRow& row : kSetterRows)
        if (row.installed != nullptr)
            s_Snapshot.setters[row.name] = row.installed();
    const PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    for (int slot = 0; slot < kPlayerLoopSlotCount; ++slot)
        s_Snapshot.slots[slot] = loop.slots[slot] != nullptr && loop.slots[slot] != &TakeSnapshot;
    for (const SeamRow& row : kBehaviourServiceRows)
        s_Snapshot.behaviourServices[row.name] = row.installed();
    for (const SeamRow& row : kMessageMakerRows)
        s_Snapshot.messageMakers[row.name] = row.installed();
}

// The setters of seams that the headers of the engine, its platform layers and the shell declare.
std::set<std::string> DeclaredSeamSetters()
{
    const std::regex declaration(
        R"(^(?:void|bool) ((?:Kavra)?Set(?:I[A-Z]\w*|\w*(?:Services|Hooks|Hook|Function|Functions|Callback|)"
        R"(Callbacks|Factory|Reader|Query|Pump|Registration|Interface|Device|Source|Clock|Handler|Handlers|)"
        R"(Dispatcher|Listener|Listeners|Provider|Table|Backend|Delegate|Observer|Maker|Binder|Builder|Resolver|)"
        R"(Invoker)))\s*\()");
    std::set<std::string> names;
    for (const char* top : {"Runtime", "Platform", "Managed", "Classes"})
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(std::filesystem::path(KAVRA_SOURCE_DIR) / top))
        {
            const std::string path = entry.path().string();
            if (!entry.is_regular_file() || entry.path().extension() != ".h" ||
                path.find("/Tests/") != std::string::npos)
                continue;
            std::ifstream in(path);
            std::string line;
            std::smatch match;
            while (std::getline(in, line))
                if (std::regex_search(line, match, declaration))
                    names.insert(match[1]);
        }
    return names;
}

const char* SeamName(Seam seam)
{
    return seam == kInstalled ? "installed" : seam == kAbsent ? "absent" : "default";
}

class PlayerStartupTest : public sampletest::SampleRunTest
{
};

TEST_F(PlayerStartupTest, EverySeamHasARowAndEveryRowNamesASeam)
{
    const std::set<std::string> declared = DeclaredSeamSetters();
    ASSERT_FALSE(declared.empty());
    std::set<std::string> rows;
    for (const SeamRow& row : kSetterRows)
    {
        EXPECT_TRUE(rows.insert(row.name).second) << "two rows for " << row.name;
        EXPECT_EQ(row.installed == nullptr, row.expected == kDefault) << row.name;
        EXPECT_NE(std::string(row.note), "") << row.name;
    }
    for (const std::string& name : declared)
        EXPECT_TRUE(rows.count(name) != 0) << name << " is a seam without a row in kSetterRows";
    for (const std::string& name : rows)
        EXPECT_TRUE(declared.count(name) != 0) << name << " has a row but no header declares it";
    for (size_t i = 0; i < std::size(kLoopSlotRows); ++i)
        EXPECT_EQ(int(kLoopSlotRows[i].slot), int(i)) << "loop slot rows are in slot order";
}

TEST_F(PlayerStartupTest, TheStartUpInstallsWhatTheTablesSay)
{
    s_Snapshot = Snapshot();
    options.frames = 2;
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &TakeSnapshot;
    ScopedLogCapture log;
    ASSERT_EQ(sampletest::RunHostInProcess(options, folder), 0) << log.All();
    ASSERT_TRUE(s_Snapshot.taken);
    // Scripts see the iphone6 profile's screen through the screen host functions.
    EXPECT_EQ(s_Snapshot.screenWidth, 750);
    EXPECT_EQ(s_Snapshot.screenHeight, 1334);
    EXPECT_GT(s_Snapshot.screenDpi, 0.0f);
    EXPECT_EQ(s_Snapshot.screenDpi, s_Snapshot.deviceDpi);
    // The bundle's audio manager set the kit up on the capture output the host chose.
    EXPECT_TRUE(s_Snapshot.audioManagerLoaded);
    EXPECT_EQ(s_Snapshot.audioOutput, AudioKit::kOutputCapture);
    EXPECT_TRUE(s_Snapshot.audioGroups);
    EXPECT_EQ(s_Snapshot.audioClassesMissing, std::vector<int>());
    // The shader layer's class list joined the start-up.
    EXPECT_TRUE(s_Snapshot.cgProgramRegistered);
    EXPECT_TRUE(s_Snapshot.materialRegistered);
    // The shader services hand out the default material.
    EXPECT_EQ(s_Snapshot.defaultMaterialClassID, ClassID::Material);
    // The built-in textures were made once graphics ran, and the sheets' defaults come from them.
    EXPECT_TRUE(s_Snapshot.builtinTextures);
    EXPECT_TRUE(s_Snapshot.defaultCubeTexture);
    // Sprites refresh their texture coordinates after texture reloads; sprite and particle renderers batch.
    EXPECT_TRUE(s_Snapshot.spriteUVRefreshHook);
    EXPECT_TRUE(s_Snapshot.proceduralReloadHook);
    EXPECT_TRUE(s_Snapshot.spriteBatchRoutine);
    EXPECT_TRUE(s_Snapshot.particleBatchRoutine);
    // The renderer classes' start-up registered their animation bindings and their clean-up freed them; the
    // line and trail renderers joined the camera classes.
    EXPECT_TRUE(s_Snapshot.rendererAnimationBindings);
    EXPECT_FALSE(RendererAnimationBindingsRegistered());
    EXPECT_EQ(GetAnimationBindingCache().FindCustomBinding(ClassID::Renderer, 21), nullptr);
    // The skinned renderer class's blend-shape binding, likewise.
    EXPECT_TRUE(s_Snapshot.blendShapeBinding);
    EXPECT_EQ(GetAnimationBindingCache().FindCustomBinding(ClassID::SkinnedMeshRenderer, 20), nullptr);
    EXPECT_TRUE(s_Snapshot.lineAndTrailClasses);
    // The binding cache of the animation module replaced the foundation's plain registry (it lives until
    // the static clean-up at exit).
    EXPECT_TRUE(s_Snapshot.animationBindingTables);
    EXPECT_TRUE(s_Snapshot.scriptEnabledBinding);
    // The mesh and renderer bindings' arrays find their element classes.
    EXPECT_EQ(s_Snapshot.arrayElementClasses,
              (std::map<std::string, int>{{"Color32", 4}, {"Int32", 4}, {"Material", 8}, {"Vector2", 8}, {"Vector3", 12}}));
    // The particle system's class comes with the engine interface's class lists (its renderer later).
    EXPECT_TRUE(s_Snapshot.particleSystemClass);
    // The legacy particle components, the abstract emitter first, with them.
    EXPECT_TRUE(s_Snapshot.legacyParticleClasses);
    // The font class's start-up made the FreeType library; its clean-up ended it.
    EXPECT_TRUE(s_Snapshot.fontClass);
    EXPECT_TRUE(s_Snapshot.fontSystem);
    EXPECT_EQ(s_Snapshot.builtinFontNames, (std::vector<std::string>{"DejaVu Sans", "Arial"}));
    EXPECT_EQ(s_Snapshot.builtinFontGlyphs, 5);
    // The GUI materials over the bundle's built-in GUI shaders; the skin's images, each framed, each filled
    // in a colour of its own.
    EXPECT_EQ(s_Snapshot.guiMaterialShaders, (std::vector<std::string>{"Hidden/Internal-GUITextureClip",
                                                                       "Hidden/Internal-GUITextureBlit",
                                                                       "Hidden/Internal-GUITextureClipText"}));
    EXPECT_EQ(s_Snapshot.skinImages, 6);
    EXPECT_EQ(s_Snapshot.skinFills.size(), 6u);
    // The default skin the GUI begins each callback with, styled over the skin images.
    EXPECT_EQ(s_Snapshot.defaultSkin, "GameSkin");
    EXPECT_EQ(s_Snapshot.defaultSkinButton, "GameSkin/button.png");
    EXPECT_FALSE(IsFreeTypeInitialized());
    EXPECT_TRUE(s_Snapshot.uiKitImage) << "the UI kit's image is registered";
    EXPECT_TRUE(s_Snapshot.uiKitRenderer) << "the UI kit's renderer is installed";
    EXPECT_TRUE(s_Snapshot.videoClient) << "the gameplay-video client is initialised and ready";
    EXPECT_TRUE(s_Snapshot.uiKitEventClasses) << "the UI kit's event camera, buttons, triggers and delegates are registered";
    EXPECT_TRUE(s_Snapshot.uiKitControlClasses)
        << "the UI kit's tweens, grid, progress bar, slider, popup list and input are registered";
    // The archive class's post-initialise made the procedural system with its worker; the clean-up ended it.
    EXPECT_TRUE(s_Snapshot.proceduralWorker);
    EXPECT_EQ(GetSubstanceSystem(), nullptr);
    // Level 0's load waited for the worker: on the first frame the sign's material is linked and its texture
    // holds the computed 4 x 4 output, not the placeholder.
    EXPECT_TRUE(s_Snapshot.signMaterialLinked);
    EXPECT_EQ(s_Snapshot.signTextureState, int(kProceduralContentComputed));
    EXPECT_EQ(s_Snapshot.signTextureWidth, 4);
    // The UI module registered the rect transform under the transform; level 0's hierarchy computed its
    // rectangles (never stored) as it loaded.
    EXPECT_EQ(s_Snapshot.rectTransformBase, ClassID::Transform);
    EXPECT_EQ(s_Snapshot.uiClassBases, (std::vector<int>{ClassID::Component, ClassID::Behaviour, ClassID::Transform,
                                                          ClassID::Behaviour}));
    EXPECT_TRUE(s_Snapshot.canvasManager);
    EXPECT_EQ(UI::GetCanvasManager(), nullptr) << "the canvas class's clean-up destroyed its manager";
    ASSERT_EQ(s_Snapshot.uiRects.size(), 3u);
    const struct
    {
        const char* name;
        Rectf rect;
        Vector3f local;
    } uiExpected[] = {
        {sampledata::kUIPanelNode, {-400, -300, 800, 600}, {0, 0, 0}},
        {sampledata::kUIBandNode, {-390, -290, 780, 580}, {0, 0, 0}},
        {sampledata::kUIBadgeNode, {0, 0, 50, 20}, {-380, -280, 0}},
    };
    for (const auto& expected : uiExpected)
    {
        const auto& [rect, local] = s_Snapshot.uiRects[expected.name];
        EXPECT_EQ(rect, expected.rect) << expected.name;
        EXPECT_EQ(local, expected.local) << expected.name;
    }
    // The managed engine types still missing are exactly the table's.
    const std::string missingPrefix = "Unable to find type [KavraEngine.dll]";
    std::set<std::string> missing;
    for (const std::string& text : log.Texts())
        if (text.rfind(missingPrefix, 0) == 0)
            missing.insert(text.substr(missingPrefix.size(), text.find_first_of(" \n", missingPrefix.size()) -
                                                                 missingPrefix.size()));
    std::set<std::string> listed;
    for (const MissingTypeRow& row : kMissingManagedTypes)
    {
        EXPECT_TRUE(listed.insert(row.type).second) << "two rows for " << row.type;
        EXPECT_TRUE(missing.count(row.type) != 0) << row.type << " is found now: remove its row (" << row.note << ")";
    }
    for (const std::string& type : missing)
        EXPECT_TRUE(listed.count(type) != 0) << type << " is missing at start-up and has no row in kMissingManagedTypes";
    for (const SeamRow& row : kSetterRows)
    {
        if (row.expected == kDefault)
            continue;
        EXPECT_EQ(s_Snapshot.setters[row.name], row.expected == kInstalled)
            << row.name << " should be " << SeamName(row.expected) << " (" << row.note << ")";
    }
    for (const LoopSlotRow& row : kLoopSlotRows)
        EXPECT_EQ(s_Snapshot.slots[row.slot], row.expected == kInstalled)
            << "loop slot " << int(row.slot) << " should be " << SeamName(row.expected) << " (" << row.note
            << ")";
    for (const SeamRow& row : kBehaviourServiceRows)
        EXPECT_EQ(s_Snapshot.behaviourServices[row.name], row.expected == kInstalled)
            << "script-behaviour service " << row.name << " should be " << SeamName(row.expected) << " ("
            << row.note << ")";
    for (const SeamRow& row : kMessageMakerRows)
        EXPECT_EQ(s_Snapshot.messageMakers[row.name], row.expected == kInstalled)
            << "message maker " << row.name << " should be " << SeamName(row.expected) << " (" << row.note
            << ")";
}

// In the first frame of a player run: a game object made inactive with two recorders whose scripts run
// late (order 10, added first) and early (order -5), then activated, then cloned.
struct WakeRun
{
    int frame = 0;
    std::vector<std::string> onActivation;
    std::vector<std::string> onClone;
};
WakeRun s_Wake;

ScriptBehaviour* AddRecorder(GameObject& gameObject, ScriptAsset& script, const char* label)
{
    auto* behaviour = static_cast<ScriptBehaviour*>(
        Object::CreateByClassID(ClassID::ScriptBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->Reset();
    behaviour->SetScript(script.GetInstanceID());
    gameObject.AttachComponent(*behaviour);
    static_cast<samplescripts::WakeRecorder*>(behaviour->GetInstance())->label = vantor::StringNew(label);
    return behaviour;
}

void WakeRecordersInTheFirstFrame()
{
    if (++s_Wake.frame != 1)
        return;
    ScriptingClassPtr recorder = ScriptingClassFromName(ScriptingFindAssemblyImage(samplescripts::kImageName),
                                                        samplescripts::kNamespace, "WakeRecorder");
    ScriptAsset* late = CreateScriptAssetForClass(recorder);
    late->SetExecutionOrder(10);
    ScriptAsset* early = CreateScriptAssetForClass(recorder);
    early->SetExecutionOrder(-5);
    GameObject* gameObject = CreateGameObjectWithComponents("Wake", "Transform", nullptr);
    gameObject->Deactivate();
    AddRecorder(*gameObject, *late, "late");
    AddRecorder(*gameObject, *early, "early");
    samplescripts::WakeLog().clear();
    gameObject->Activate();
    s_Wake.onActivation = samplescripts::WakeLog();
    samplescripts::WakeLog().clear();
    CloneObject(*gameObject);
    s_Wake.onClone = samplescripts::WakeLog();
}

// A webcam texture made through the class registry on the first frame and played on the host's fake
// camera: the player loop's video update takes its frames, the CPU copy is the synthetic picture bottom
// row first, the audio module's pause pass pauses it.
struct WebCamRun
{
    WebCamTexture* texture = nullptr;
    int calls = 0;
    bool registeredUnderTexture = false;
    int videoWidth = 0;
    int updatedFrames = 0;
    bool pausedByTheAudioModule = false;
    // The CPU copy held one of the synthetic frames, bottom row first.
    bool copyIsASyntheticFrame = false;
};
WebCamRun s_WebCam;

// Whether the copy is frame k of the synthetic picture for some k, its rows bottom first.
bool IsSyntheticFrameBottomUp(const uint32_t* copy, int width, int height)
{
    if (copy == nullptr || width <= 0 || height <= 0)
        return false;
    for (uint64_t frame = 0; frame < 64; ++frame)
    {
        bool same = true;
        for (int y = 0; y < height && same; ++y)
            for (int x = 0; x < width && same; ++x)
            {
                const CameraPixel expected = SyntheticCameraPixel(width, height, frame, x, height - 1 - y);
                uint8_t got[4];
                std::memcpy(got, &copy[size_t(y) * size_t(width) + size_t(x)], 4);
                same = got[0] == expected.b && got[1] == expected.g && got[2] == expected.r && got[3] == expected.a;
            }
        if (same)
            return true;
    }
    return false;
}

void StepWebCam()
{
    ++s_WebCam.calls;
    if (s_WebCam.calls == 1)
    {
        s_WebCam.registeredUnderTexture = Object::GetBaseClassID(ClassID::WebCamTexture) == ClassID::Texture;
        s_WebCam.texture = static_cast<WebCamTexture*>(
            Object::CreateByClassID(ClassID::WebCamTexture, 0, kMemTexture, kCreateObjectDefault));
        if (s_WebCam.texture != nullptr)
            s_WebCam.texture->Play();
        return;
    }
    if (s_WebCam.texture == nullptr)
        return;
    // The flag of the previous frame's update pass.
    s_WebCam.updatedFrames += s_WebCam.texture->IsUpdatedThisFrame() ? 1 : 0;
    s_WebCam.videoWidth = s_WebCam.texture->GetVideoWidth();
    if (s_WebCam.calls == 8)
        s_WebCam.copyIsASyntheticFrame = IsSyntheticFrameBottomUp(
            s_WebCam.texture->GetImageBuffer(), s_WebCam.texture->GetBufferWidth(), s_WebCam.texture->GetBufferHeight());
    if (s_WebCam.calls == 10)
    {
        GetIAudio()->PauseVideoTextures();
        s_WebCam.pausedByTheAudioModule = !s_WebCam.texture->IsPlaying() && s_WebCam.texture->IsCaptureOpen();
        DestroySingleObject(s_WebCam.texture);
        s_WebCam.texture = nullptr;
    }
}

TEST_F(PlayerStartupTest, TheVideoUpdateReachesAPlayingWebCamTexture)
{
    s_WebCam = WebCamRun();
    options.frames = 12;
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &StepWebCam;
    ScopedLogCapture log;
    ASSERT_EQ(sampletest::RunHostInProcess(options, folder), 0) << log.All();
    EXPECT_GE(s_WebCam.calls, 10);
    EXPECT_TRUE(s_WebCam.registeredUnderTexture);
    EXPECT_EQ(s_WebCam.texture, nullptr);
    // The back camera's frames at the preset nearest the requested width (none: the smallest).
    EXPECT_EQ(s_WebCam.videoWidth, 352);
    EXPECT_GE(s_WebCam.updatedFrames, 2);
    EXPECT_TRUE(s_WebCam.pausedByTheAudioModule);
    EXPECT_TRUE(s_WebCam.copyIsASyntheticFrame);
}

// The player's start-up installs the awake-from-load queue's order for activation and cloning: script
// behaviours by their scripts' execution order, not in component order.
TEST_F(PlayerStartupTest, ActivatedAndClonedBehavioursWakeInExecutionOrder)
{
    s_Wake = WakeRun();
    options.frames = 2;
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &WakeRecordersInTheFirstFrame;
    ScopedLogCapture log;
    ASSERT_EQ(sampletest::RunHostInProcess(options, folder), 0) << log.All();
    EXPECT_EQ(s_Wake.onActivation, (std::vector<std::string>{"early", "late"})) << log.All();
    EXPECT_EQ(s_Wake.onClone, (std::vector<std::string>{"early", "late"})) << log.All();
}

// A new active game object with a behaviour of the sample script class.
void AddSampleBehaviour(const char* gameObjectName, const char* className)
{
    ScriptingClassPtr klass = ScriptingClassFromName(ScriptingFindAssemblyImage(samplescripts::kImageName),
                                                     samplescripts::kNamespace, className);
    ScriptAsset* script = CreateScriptAssetForClass(klass);
    GameObject* gameObject = CreateGameObjectWithComponents(gameObjectName, "Transform", nullptr);
    gameObject->Deactivate();
    auto* behaviour = static_cast<ScriptBehaviour*>(
        Object::CreateByClassID(ClassID::ScriptBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->Reset();
    behaviour->SetScript(script->GetInstanceID());
    gameObject->AttachComponent(*behaviour);
    gameObject->Activate();
}

// A social reporter added to a new game object in the first frame: it signs in, reports a score and loads
// the board through the managed platform, the bindings the start-up installed and the kit's data file.
int s_SocialFrame = 0;

void AddSocialReporterInTheFirstFrame()
{
    if (++s_SocialFrame == 1)
        AddSampleBehaviour("Social", "SocialReporter");
}

// The reporter's "Social: " log lines of one run with the kit's arguments.
std::vector<std::string> RunSocialReporter(sampletest::SampleRunOptions options, TemporaryFolder& folder,
                                           const std::vector<std::string>& kit, std::string& all)
{
    ResetGameCenterForNewRun();
    s_SocialFrame = 0;
    options.frames = 90;
    options.extra = {"--api", "none"};
    options.extra.insert(options.extra.end(), kit.begin(), kit.end());
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &AddSocialReporterInTheFirstFrame;
    ScopedLogCapture log;
    EXPECT_EQ(sampletest::RunHostInProcess(options, folder), 0) << log.All();
    ResetGameCenterForNewRun();
    all = log.All();
    std::vector<std::string> social;
    std::istringstream lines(all);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Social: ", 0) == 0)
            social.push_back(line);
    return social;
}

TEST_F(PlayerStartupTest, ASampleBehaviourSignsInReportsAScoreAndLoadsTheBoard)
{
    const std::string data = folder / "gamecenter.json";
    {
        std::ofstream file(data);
        file << R"({"localPlayer": {"alias": "Driver", "playerID": "G:7"},
            "leaderboards": {"laps": {"title": "Lap times", "maxRange": 2,
                "scores": [{"playerID": "G:2", "value": 90, "formattedValue": "1:30", "rank": 1}],
                "localPlayerScore": {"value": 95, "formattedValue": "1:35", "rank": 2}}}})";
    }
    std::string all;
    std::vector<std::string> social = RunSocialReporter(options, folder, {"--gamecenter", data}, all);
    ASSERT_EQ(social.size(), 3u) << all;
    EXPECT_EQ(social[0], "Social: signed in true as Driver (G:7)");
    EXPECT_EQ(social[1], "Social: score reported true");
    // The board holds the data file's entry and the score the run reported (the kit ranks it 0).
    EXPECT_EQ(social[2].rfind("Social: board loaded true, title Lap times, ", 0), 0u) << social[2];
    EXPECT_NE(social[2].find("Value: '90' Category: 'laps' PlayerID: 'G:2'"), std::string::npos) << social[2];
    EXPECT_NE(social[2].find("; mine: Rank: '"), std::string::npos) << social[2];
    EXPECT_NE(social[2].find("Category: 'laps' PlayerID: 'G:7'"), std::string::npos) << social[2];
}

// With the kit off the sign-in is refused at once; the local user takes the service's empty answers.
TEST_F(PlayerStartupTest, WithTheKitOffTheSampleBehavioursSignInIsRefused)
{
    std::string all;
    std::vector<std::string> social = RunSocialReporter(options, folder, {"--gamecenter", "off"}, all);
    EXPECT_EQ(social, (std::vector<std::string>{"Social: signed in false as  ()"})) << all;
}

// The curve calls of the game's tyre, torque and response curves, by the full names the managed wrappers
// ask for first.
const char* const kCurveCallNames[] = {
    "KavraEngine.AnimationCurve::Init(KavraEngine.Keyframe[])",
    "KavraEngine.AnimationCurve::Cleanup()",
    "KavraEngine.AnimationCurve::Evaluate(System.Single)",
    "KavraEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal(KavraEngine.AnimationCurve,KavraEngine.Keyframe&)",
    "KavraEngine.AnimationCurve::SmoothTangents(System.Int32,System.Single)",
};

// What the first frame saw, in fixed storage: memory the engine gave out during the run is not handed back
// after it.
struct CurveCallLookUp
{
    bool entryUnderCutName = false;
    const void* byFullName = nullptr;
    const void* byCutName = nullptr;
};
struct StartupLookUp
{
    bool taken = false;
    std::array<CurveCallLookUp, std::size(kCurveCallNames)> curveCalls;
    std::array<bool, 3> imagesFound{};
};
StartupLookUp s_LookUp;

// The script images the player registers, in the order registered: the engine's, then the handed-over
// ones of the sample and the game.
const char* const kRegisteredImages[] = {"KavraEngine.dll", samplescripts::kImageName, game::kGameImageName};

std::string CutName(const char* name)
{
    return std::string(name, std::strchr(name, '('));
}

void LookUpInTheFirstFrame()
{
    if (s_LookUp.taken)
        return;
    s_LookUp.taken = true;
    for (size_t i = 0; i < std::size(kRegisteredImages); ++i)
        s_LookUp.imagesFound[i] = ScriptingFindAssemblyImage(kRegisteredImages[i]) != nullptr;
    std::set<std::string> entries;
    for (uint32_t i = 0; i < vantor::GetInternalCallCount(); ++i)
        entries.insert(vantor::GetInternalCallName(i));
    for (size_t i = 0; i < std::size(kCurveCallNames); ++i)
    {
        const std::string cut = CutName(kCurveCallNames[i]);
        CurveCallLookUp& look = s_LookUp.curveCalls[i];
        look.entryUnderCutName = entries.count(cut) != 0 && entries.count(kCurveCallNames[i]) == 0;
        look.byFullName = vantor::ResolveInternalCall(kCurveCallNames[i]);
        look.byCutName = vantor::ResolveInternalCall(cut.c_str());
    }
}

// The player registers the engine's, the sample's and the game's images; its binding list registers each
// curve call once under its cut name, and the wrappers' full name finds the same function.
TEST_F(PlayerStartupTest, TheImagesAreRegisteredAndTheCurveCallsFoundByTheirFullAndCutNames)
{
    s_LookUp = StartupLookUp();
    options.frames = 1;
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &LookUpInTheFirstFrame;
    ScopedLogCapture log;
    ASSERT_EQ(sampletest::RunHostInProcess(options, folder), 0) << log.All();
    ASSERT_TRUE(s_LookUp.taken);
    for (size_t i = 0; i < std::size(kRegisteredImages); ++i)
        EXPECT_TRUE(s_LookUp.imagesFound[i]) << kRegisteredImages[i] << " is not registered";
    for (size_t i = 0; i < std::size(kCurveCallNames); ++i)
    {
        const CurveCallLookUp& look = s_LookUp.curveCalls[i];
        EXPECT_TRUE(look.entryUnderCutName) << kCurveCallNames[i];
        EXPECT_NE(look.byCutName, nullptr) << kCurveCallNames[i];
        EXPECT_EQ(look.byFullName, look.byCutName) << kCurveCallNames[i];
    }
}

// The canvas calls of the main list, looked up by name while the player runs.
struct CanvasCallLookUp
{
    bool taken = false;
    size_t rows = 0;
    std::vector<std::string> missing;
};
CanvasCallLookUp s_CanvasLookUp;

void LookUpCanvasCallsInTheFirstFrame()
{
    if (s_CanvasLookUp.taken)
        return;
    s_CanvasLookUp.taken = true;
    const std::set<std::string> groups = {"Canvas", "CanvasGroup", "CanvasRenderer", "RectTransform",
                                          "RectTransformUtility"};
    size_t count = 0;
    const BindingRow* rows = GetMainBindingTable(count);
    for (size_t i = 0; i < count; ++i)
    {
        if (groups.count(rows[i].group) == 0)
            continue;
        ++s_CanvasLookUp.rows;
        if (vantor::ResolveInternalCall(rows[i].name) == nullptr)
            s_CanvasLookUp.missing.push_back(rows[i].name);
    }
}

TEST_F(PlayerStartupTest, TheCanvasCallsAreInThePlayersInternalCallTable)
{
    s_CanvasLookUp = CanvasCallLookUp();
    options.frames = 1;
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &LookUpCanvasCallsInTheFirstFrame;
    ScopedLogCapture log;
    ASSERT_EQ(sampletest::RunHostInProcess(options, folder), 0) << log.All();
    ASSERT_TRUE(s_CanvasLookUp.taken);
    EXPECT_EQ(s_CanvasLookUp.rows, 38u);
    EXPECT_EQ(s_CanvasLookUp.missing, std::vector<std::string>());
}

// A canvas watcher added in the first frame listens to the two canvas events the engine fires by name; a
// rect transform deactivated in the third frame asks for its driven values again.
int s_CanvasFrame = 0;

void WatchCanvasesFromTheFirstFrame()
{
    ++s_CanvasFrame;
    if (s_CanvasFrame == 1)
        AddSampleBehaviour("Watcher", "CanvasWatcher");
    if (s_CanvasFrame == 3)
        CreateGameObjectWithComponents("Driven", "RectTransform", nullptr)->Deactivate();
}

TEST_F(PlayerStartupTest, TheCanvasEventsReachAManagedWatcherOncePerFrame)
{
    s_CanvasFrame = 0;
    samplescripts::CanvasWatchLog().clear();
    options.frames = 6;
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &WatchCanvasesFromTheFirstFrame;
    ScopedLogCapture log;
    ASSERT_EQ(sampletest::RunHostInProcess(options, folder), 0) << log.All();
    std::vector<std::string> heard = samplescripts::CanvasWatchLog();
    samplescripts::CanvasWatchLog().clear();
    // Every frame after the watcher started: its update, then one will-render call before the canvases
    // are drawn; the driven rect transform in between.
    std::vector<std::string> frames;
    for (const std::string& line : heard)
        if (line != "reapplied Driven")
            frames.push_back(line);
    ASSERT_GE(frames.size(), 8u) << log.All();
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i], i % 2 == 0 ? "update" : "will render") << i;
    // The deactivation in the third frame (the run's tear-down may ask again).
    EXPECT_GE(std::count(heard.begin(), heard.end(), "reapplied Driven"), 1);
}
} // namespace
