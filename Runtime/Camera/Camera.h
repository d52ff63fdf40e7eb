#pragma once

// Camera (class 20): the component through which anything is drawn. It says where the view is (its game
// object's transform), how it projects (perspective or orthographic, clip planes, field of view, aspect),
// where on its target it draws (a viewport in fractions of the screen or of its target texture), what it
// sees (a layer mask), how the target is cleared, in which order it renders among cameras (depth) and
// which rendering path it asks for. It registers with the render manager while it is enabled and its game
// object is active. Its matrices are computed lazily behind dirty flags; a matrix a script supplies
// (implicit flag off) is never rebuilt. Conversions between world, screen and viewport points report
// failure through their result (the zero vector or a fallback ray), never through the log.
// Main thread only.

#include <cstdint>
#include <memory>

#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Geometry/Ray.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Scripting/ScriptBehaviourServices.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"

struct CullResults;
class Shader;
namespace Kavra
{
class Material;
}

// Render flags of Camera::Render and Camera::SetupRender.
enum CameraRenderFlags : int
{
    kRenderFlagExplicit = 1,
    kRenderFlagSetupTarget = 2,
    kRenderFlagPrepareImageFilters = 4,
    kRenderFlagDontRestoreState = 8,
    kRenderFlagImageFilterResult = 16,
    kRenderFlagReplacement = 32,
    kRenderFlagKeepIntermediateRenderers = 64,
};

// The viewport's stored form: "Rectf" version 2, "x", "y", "width", "height".
struct CameraViewportRect : Rectf
{
    CameraViewportRect() = default;
    CameraViewportRect(float x_, float y_, float width_, float height_) : Rectf{x_, y_, width_, height_} {}

    static const char* GetTypeString() { return "Rectf"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 16;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};

// A layer mask's stored form: "BitField" version 2, "m_Bits".
struct CameraLayerMask
{
    uint32_t m_Bits = 0xFFFFFFFFu;

    static const char* GetTypeString() { return "BitField"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 4;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", static_cast<TransferMetaFlags>(0x400001u));
    }
};

enum CameraClearFlags : uint32_t
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepthOnly = 3,
    kCameraClearNothing = 4,
};

class Camera : public Behaviour
{
    DECLARE_OBJECT_CLASS(Camera, Behaviour)

    static constexpr int kMaxTargetColorBuffers = 4;

    Camera(MemoryLabel label, ObjectCreateMode mode);
    // Releases the render loop.
    ~Camera() override;

    // The "OnTransformChanged" handler and the "is ortho graphic" field-name conversion.
    static void InitializeClass();

    // Behaviour's step; outside a file load a registered camera re-registers; all matrices dirty; an
    // automatic aspect is recomputed; with HDR asked for, the two HDR warnings when they apply.
    void OnAfterLoad(int awakeMode) override;
    // Rendering path into -1..2; a perspective near plane at least 0.01; far at least near + 0.01.
    void CheckConsistency() override;
    // The stored fields except culling mask, target texture, occlusion flag and stereo values, plus
    // aspect 1, sort mode 0 and every matrix dirty.
    void Reset() override;

    // Stored form after the Behaviour part: 17 fields, type version 2 (see Camera.cpp).
    DECLARE_OBJECT_SERIALIZE()

    // Registration -----------------------------------------------------------------------------------
    // From the render manager's SetWindowRect: an automatic aspect is recomputed.
    void WindowSizeHasChanged();

    // One camera's culling and render, run by the render manager's passes (and by explicit renders).
    // Guarded against recursion (a camera culled from inside its own culling logs "Recursive culling
    // with the same camera is not possible."); the work itself is culling's and the camera frame's.
    void Cull(CullResults& results);
    // Set while the camera is being culled.
    bool IsCulling() const { return m_IsCulling; }
    void SetCulling(bool culling) { m_IsCulling = culling; }
    // Renders one culled camera (the camera frame's steps). A render started from inside the same
    // camera's render logs a warning and is skipped.
    void Render(CullResults& results, int renderFlags);
    void StandaloneRenderStereo(int renderFlags);
    // Whether the camera renders in stereo this frame: the shell renders for stereo output.
    bool GetStereoEnabled() const;

    // Camera rendering (CameraRendering.cpp) -------------------------------------------------------------
    // The thirteen steps of one culled camera's render (installed as the pipeline's camera render).
    void RenderFrame(CullResults& results, int renderFlags);
    // Both eyes of a stereo camera: each eye's view and projection moved apart by the separation and
    // converging at the convergence distance, culled, then (while the camera stays enabled) rendered into
    // the device's stereo target of the eye (the left eye keeps the intermediate renderers); the camera's
    // own matrices are put back. Installed as the pipeline's stereo render.
    void RenderStereoFrame(int renderFlags);
    // A script's explicit render: the state saved and restored unless flag 8, a frame begun and ended
    // when outside one; flags gain 1, and 32 with a replacement shader.
    void StandaloneRender(int renderFlags, Shader* replacementShader, const char* replacementTag);
    // The faces of faceMask into a cube render texture; false (and the error "Render texture must be a
    // cubemap") for another texture, false without device support or a valid device.
    bool RenderToCubemap(RenderTexture* renderTexture, int faceMask);
    // Culls with flags 5 (plus 2 with occlusion culling), the replacement shader and, with a shader, the
    // tag's ID and whether it is non-empty.
    void CullWithReplacement(Shader* shader, const char* tag, CullResults& results);
    // Makes the camera the device's current view (target, viewport, matrices, built-in values).
    void SetupRender(int renderFlags);
    // A script's "OnRenderImage" filter into, or out of, the render loop's image filters.
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(Object* behaviour, ImageFilterRenderFunction render);
    // Clears the camera's area of the current target by the clear flags (only colour with colourOnly).
    void Clear(bool colourOnly);
    // The skybox with GetSkyboxMaterial when the clear flags are 1.
    void RenderSkybox();
    // The enabled Skybox component's material, else the render settings'.
    Kavra::Material* GetSkyboxMaterial() const;
    // The device's built-in camera values.
    void SetCameraShaderProps();
    // The path after its fallbacks: 0 vertex-lit, 1 forward, 2 light pre-pass.
    int CalculateRenderingPath() const;
    bool CalculateUsingHDR() const;
    bool NeedsIntermediateTarget() const;
    bool RendersDirectToBackBuffer(bool needIntermediate) const;
    int GetFilterAntiAliasing() const;
    // GetPixelRect(false) when the current target is null or the camera's own texture; else the whole
    // current target.
    Rectf GetTargetPixelRect() const;
    // The depth textures the camera asks for (only the keyword part until the depth-texture pass exists).
    void UpdateDepthTextures(CullResults& results);
    void CleanupDepthTextures();
    // One depth texture of the camera: a pool texture of the camera's size with depth in the slot,
    // cleared, the visible nodes drawn into it with the shader (tag "RenderType"), then the global
    // texture of that name. Nothing without a shader or a pool texture.
    void RenderDepthTexture(CullResults& results, RenderTexture*& slot, int format, Shader* shader,
                            const ColorRGBAf& clearColor, const char* globalName);
    const Vector3f& GetVelocity() const { return m_Velocity; }
    bool IsRendering() const { return m_IsRendering; }

    // Stored values ------------------------------------------------------------------------------------
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    // Not clamped; an automatic aspect is recomputed.
    void SetNormalizedViewportRect(const Rectf& rect);
    float GetNear() const { return m_NearClip; }
    float GetFar() const { return m_FarClip; }
    void SetNear(float value);
    void SetFar(float value);
    float GetFov() const { return m_FieldOfView; }
    void SetFov(float value);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value);
    float GetDepth() const { return m_Depth; }
    // Stores the depth; while active and enabled the camera re-registers (re-sorting).
    void SetDepth(float depth);
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    int GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    uint32_t GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(uint32_t display) { m_TargetDisplay = display; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    void SetOcclusionCulling(bool value) { m_OcclusionCulling = value; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    float GetAspect() const { return m_Aspect; }
    // A script's aspect: automatic aspect off.
    void SetAspect(float aspect);
    // Pixel width / height of GetPixelRect(true), 1 for a zero height; automatic aspect on.
    void ResetAspect();
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int mode) { m_TransparencySortMode = mode; }
    int GetDepthTextureMode() const { return m_DepthTextureMode; }
    // The depth and depth-normals textures of the render in progress (null outside one or when not made).
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    void SetDepthTextureMode(int mode) { m_DepthTextureMode = mode; }
    // Per-layer culling distances (0: the far plane), measured along the view axis or spherically.
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    // The cube face a render into a cube map is on (-1 outside one), and the frame's HDR and stencil state.
    int GetCurrentCubemapFace() const { return m_CurrentCubemapFace; }
    bool IsUsingHDR() const { return m_UsingHDR; }
    bool GetClearStencilAfterLightingPass() const { return m_ClearStencilAfterLightingPass; }

    // Targets -----------------------------------------------------------------------------------------
    int GetTargetTextureID() const { return m_TargetTexture.GetInstanceID(); }
    // The target texture when the reference resolves to a render texture, else null.
    RenderTexture* GetTargetTexture() const;
    // The texture's colour and depth surfaces, or the device back buffer's when null.
    void SetTargetTexture(RenderTexture* texture);
    // count colour surfaces (at most 4) with the render textures they belong to (null: back buffer).
    void SetTargetBuffers(RenderTexture* texture, int count, const RenderSurfaceHandle* colorSurfaces,
                          RenderSurfaceHandle depthSurface, RenderTexture* const* originatingTextures);
    int GetTargetColorBufferCount() const { return m_TargetColorBufferCount; }
    RenderSurfaceHandle GetTargetColorBuffer(int index) const { return m_TargetColorBuffers[index]; }
    RenderSurfaceHandle GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }
    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
    RenderLoop& GetRenderLoop() { return *m_RenderLoop; }
    // The renderers drawn by this camera only (culling list 3): emptied after each of its renders unless
    // the render's flags keep them (kRenderFlagKeepIntermediateRenderers), and when the camera goes.
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }

    // Matrices ----------------------------------------------------------------------------------------
    const Matrix4x4f& GetProjectionMatrix() const;
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    const Matrix4x4f& GetWorldToClipMatrix() const;
    // A script's projection: implicit projection off; without oblique terms (m[2][0] = m[2][1] = 0) it
    // is also the non-oblique projection.
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    // A script's view matrix: implicit view off.
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    const Matrix4x4f& GetNonObliqueProjection() const { return m_NonObliqueProjection; }
    // The implicit projection with the given planes.
    Matrix4x4f GetImplicitProjection(float nearPlane, float farPlane) const;
    // The projection with another near plane (for the skybox).
    Matrix4x4f GetProjectionWithNear(float nearPlane) const;
    float GetProjectionNear() const;
    float GetProjectionFar() const;
    bool IsImplicitAspect() const { return m_ImplicitAspect; }
    bool IsImplicitProjection() const { return m_ImplicitProjection; }
    // False while a script's view matrix stands.
    bool IsImplicitWorldToCamera() const { return m_ImplicitWorldToCamera; }

    Vector3f GetPosition() const;

    // Rectangles and conversions -----------------------------------------------------------------------
    // The viewport in pixels of the target (texture, first colour surface, display surface, window),
    // clamped into it; the window's origin only without zeroOrigin.
    Rectf GetPixelRect(bool zeroOrigin = true) const;
    // The whole target texture (0, 0, width, height) when the camera renders into one, else
    // GetPixelRect(true).
    Rectf GetRenderRect() const;
    bool IsValidToRender() const;

    Vector3f WorldToScreenPoint(const Vector3f& point, bool* visible = nullptr) const;
    // The same for count points of one camera state (visible: null, or count flags).
    void WorldToScreenPoints(const Vector3f* points, Vector3f* out, size_t count, bool* visible = nullptr) const;
    Vector3f WorldToViewportPoint(const Vector3f& point) const;
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Vector3f ViewportToWorldPoint(const Vector3f& point) const;
    Vector3f ScreenToWorldPoint(const Vector3f& point) const;
    Vector3f ViewportToCameraPoint(const Vector3f& point) const;
    Ray ScreenPointToRay(const Vector3f& point) const;
    float GetFarPlaneWidth() const;

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    friend void CameraTransformChanged(Camera& camera);
    void SetDirty()
    {
        m_WorldToCameraDirty = m_ProjectionDirty = m_WorldToClipDirty = true;
    }
    void SetProjectionDirty() { m_ProjectionDirty = m_WorldToClipDirty = true; }
    // (x, y, distance) to a world point through the unprojection; false when it fails.
    bool Unproject(const Rectf& viewport, const Matrix4x4f& clipToWorld, float x, float y, float distance,
                   Vector3f& out) const;
    void WarnAboutHDR();
    void DoRender(CullResults& results, int renderFlags);

    // Stored.
    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    CameraViewportRect m_NormalizedViewPortRect;
    float m_NearClip;
    float m_FarClip;
    float m_FieldOfView;
    bool m_Orthographic;
    float m_OrthographicSize;
    float m_Depth;
    CameraLayerMask m_CullingMask;
    int m_RenderingPath;
    PPtr<RenderTexture> m_TargetTexture;
    uint32_t m_TargetDisplay;
    bool m_HDR;
    bool m_OcclusionCulling;
    float m_StereoConvergence;
    float m_StereoSeparation;

    // Run-time.
    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldToClipMatrix;
    Matrix4x4f m_NonObliqueProjection;
    std::unique_ptr<RenderLoop> m_RenderLoop;
    IntermediateRenderers m_IntermediateRenderers;
    RenderSurfaceHandle m_TargetColorBuffers[kMaxTargetColorBuffers] = {};
    int m_TargetColorBufferCount = 0;
    RenderSurfaceHandle m_TargetDepthBuffer = nullptr;
    RenderTexture* m_TargetBuffersOriginatingRT[kMaxTargetColorBuffers] = {};
    RenderTexture* m_CurrentTargetTexture = nullptr;
    uint32_t m_EventMask = 0xFFFFFFFFu;
    Vector3f m_Velocity{0.0f, 0.0f, 0.0f};
    Vector3f m_LastPosition{0.0f, 0.0f, 0.0f};
    float m_LayerCullDistances[32] = {};
    bool m_LayerCullSpherical = false;
    float m_Aspect = 1.0f;
    int m_TransparencySortMode = 0;
    int m_CurrentCubemapFace = -1;
    int m_DepthTextureMode = 0;
    mutable bool m_WorldToCameraDirty = true;
    mutable bool m_ProjectionDirty = true;
    mutable bool m_WorldToClipDirty = true;
    bool m_ImplicitWorldToCamera = true;
    bool m_ImplicitProjection = true;
    bool m_ImplicitNonOblique = true;
    bool m_ImplicitAspect = true;
    bool m_UsingHDR = false;
    bool m_ClearStencilAfterLightingPass = false;
    bool m_IsRendering = false;
    bool m_IsCulling = false;
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;
};

// GetPixelRect(true) of the camera, or (0, 0, window width, window height) without one (the legacy GUI
// elements' screen area).
Rectf GetScreenViewportRect(const Camera* camera);

// The camera with that instance ID, or null for 0 or an ID that resolves to no camera (never loads).
Camera* DereferenceCameraOrNull(int instanceID);

// Run by a camera rendered on demand (Camera::StandaloneRender) before it culls: the canvas module places
// its camera canvases, lets the scripts update their graphics and queues its canvases for that camera.
// Null by default.
typedef void (*CameraBeforeRenderHook)(Camera& camera);
void SetCameraBeforeRenderHook(CameraBeforeRenderHook hook);
CameraBeforeRenderHook GetCameraBeforeRenderHook();
