/*
 * Turns a camera's settings, transform and render target into matrices, pixel rectangles and point
 * conversions, and passes culling and rendering on to the installed pipeline hooks. Matrices are
 * computed on demand: setters and transform messages raise dirty flags, and the const getters
 * refresh the cached copies. The world-to-clip matrix is the product of two other caches, so a
 * change to either must reach it. The pixel rectangle, measured from the target or the window,
 * feeds both the implicit aspect and the screen conversions. A registered camera whose depth or
 * target changes is removed from the render manager and added again.
 */
#include "Runtime/Camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderPipelineHooks.h"
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"

namespace
{
// The conversions divide by w only when its magnitude is above this; otherwise they return their
// fallback value.
constexpr float kConversionEpsilon = 1e-7f;

void HandleTransformChanged(Object* receiver, int, MessageData&)
{
    // The cast relies on InitializeClass registering this handler under the camera's own class ID.
    CameraTransformChanged(*static_cast<Camera*>(receiver));
}

// The dot product of a matrix row with (p, 1).
float RowDot(const Matrix4x4f& m, int row, const Vector3f& p)
{
    return m(row, 0) * p.x + m(row, 1) * p.y + m(row, 2) * p.z + m(row, 3);
}

// x / y, or 0 when y is 0 (a zero-size rectangle gives no position inside it).
float SafeDivide(float x, float y)
{
    return y != 0.0f ? x / y : 0.0f;
}
} // namespace

void CameraTransformChanged(Camera& camera)
{
    camera.m_WorldToCameraDirty = true;
    // Both flags are needed. GetWorldToCameraMatrix clears only its own, so without this one a
    // call to it before GetWorldToClipMatrix would leave the old clip matrix in use.
    camera.m_WorldToClipDirty = true;
}

Camera* DereferenceCameraOrNull(int instanceID)
{
    // Cull and Render keep an instance ID across their callbacks and look it up here, which tells
    // them whether the camera still exists without touching its memory.
    if (instanceID == 0)
        return nullptr;
    return ObjectDynamicCast<Camera>(Object::LookupInstanceID(instanceID));
}

Rectf GetScreenViewportRect(const Camera* camera)
{
    if (camera != nullptr)
        return camera->GetPixelRect(true);
    // With no camera the result is the whole window moved to a zero origin, matching the
    // zero-origin rectangle a camera returns.
    const RenderManager* manager = GetRenderManager();
    return manager != nullptr ? Rectf{0.0f, 0.0f, manager->GetWindowRect().width, manager->GetWindowRect().height}
                              : Rectf{};
}

Camera::Camera(MemoryLabel label, ObjectCreateMode mode)
    : Behaviour(label, mode), m_ClearFlags(kCameraClearSkybox),
      m_BackGroundColor(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f),
      m_NormalizedViewPortRect(0.0f, 0.0f, 1.0f, 1.0f), m_NearClip(0.3f), m_FarClip(1000.0f),
      m_FieldOfView(60.0f), m_Orthographic(false), m_OrthographicSize(5.0f), m_Depth(0.0f), m_RenderingPath(-1),
      m_TargetDisplay(0), m_HDR(false), m_OcclusionCulling(true), m_StereoConvergence(10.0f),
      m_StereoSeparation(0.022f), m_RenderLoop(std::make_unique<RenderLoop>(*this))
{
    m_WorldToCameraMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldToClipMatrix.SetIdentity();
    m_NonObliqueProjection.SetIdentity();
    if (IsGfxDevicePresent())
    {
        m_TargetColorBuffers[0] = GetGfxDevice().GetBackBufferColorSurface();
        m_TargetDepthBuffer = GetGfxDevice().GetBackBufferDepthSurface();
    }
    m_TargetColorBufferCount = 1;
}

Camera::~Camera() = default;

void Camera::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kTransformChanged, &HandleTransformChanged,
                                       kMessageParamInt);
    // Data that stores the flag under the first name is read into the field that Transfer calls
    // "orthographic".
    RegisterFieldNameConversion("Camera", "is ortho graphic", "orthographic");
    SetRenderLoopPathHooks(&GetPlayerRenderLoopPathHooks());
}

template <class TransferFunction> void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // The target texture is the one field here that refers to another object, so a pass that only
    // remaps references can skip the plain values.
    if constexpr (TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    }
    else
    {
        transfer.Transfer(m_ClearFlags, "m_ClearFlags", kMetaManagerSettings);
        transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", kMetaManagerSettings);
        transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
        transfer.Transfer(m_NearClip, "near clip plane");
        transfer.Transfer(m_FarClip, "far clip plane");
        transfer.Transfer(m_FieldOfView, "field of view", kMetaManagerSettings);
        transfer.Transfer(m_Orthographic, "orthographic");
        // The bool before this takes less room than the float after it, so padding is needed. The
        // order of the fields and these Align calls make up the stored layout; moving one changes
        // how existing data is read.
        transfer.Align();
        transfer.Transfer(m_OrthographicSize, "orthographic size");
        transfer.Transfer(m_Depth, "m_Depth");
        transfer.Transfer(m_CullingMask, "m_CullingMask");
        transfer.Transfer(m_RenderingPath, "m_RenderingPath");
        transfer.Transfer(m_TargetTexture, "m_TargetTexture");
        transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
        transfer.Transfer(m_HDR, "m_HDR");
        transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
        transfer.Align();
        transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
        transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Camera)

void Camera::Reset()
{
    Super::Reset();
    // These values repeat the constructor's defaults, so a change to one belongs in both. The
    // target texture, culling mask, occlusion flag and stereo values are not reset here.
    m_ClearFlags = kCameraClearSkybox;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_NormalizedViewPortRect = CameraViewportRect(0.0f, 0.0f, 1.0f, 1.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_FieldOfView = 60.0f;
    m_Orthographic = false;
    m_OrthographicSize = 5.0f;
    m_Depth = 0.0f;
    m_RenderingPath = -1;
    m_TargetDisplay = 0;
    m_HDR = false;
    m_Aspect = 1.0f;
    m_TransparencySortMode = 0;
    SetDirty();
}

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, -1, 2);
    // The comparison is negated so that a NaN near plane is replaced as well. An orthographic
    // camera is exempt and may have a near plane at zero or behind it.
    if (!m_Orthographic && !(m_NearClip >= 0.01f))
        m_NearClip = 0.01f;
    // Runs after the near plane is settled because it builds on it: a near plane of 0.3 with a far
    // plane of 0.2 gives a far plane of 0.31.
    if (!(m_FarClip >= m_NearClip + 0.01f))
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    // Loading may have changed values the camera was registered with, such as its depth, so a
    // registered camera is removed and added again.
    if ((awakeMode & 1) == 0 && IsAddedToManager())
    {
        if (RenderManager* manager = GetRenderManager())
        {
            manager->RemoveCamera(*this);
            manager->AddCamera(*this);
        }
    }
    SetDirty();
    // The loaded viewport rectangle or target can change the pixel size. An aspect set through
    // SetAspect is left alone.
    if (m_ImplicitAspect)
        ResetAspect();
    if (m_HDR)
        WarnAboutHDR();
}

void Camera::WarnAboutHDR()
{
    // Only logs; m_HDR keeps its value. A path of -1 defers to the player settings, or to 1 when
    // there are none, so the antialiasing check below tests the path in effect.
    int path = m_RenderingPath;
    if (path == -1)
    {
        PlayerSettings* settings = GetPlayerSettingsPtr();
        path = settings != nullptr ? settings->GetRenderingPath() : 1;
    }
    const QualitySetting* quality = GetCurrentQualityLevel();
    if (quality != nullptr && quality->antiAliasing > 0 && path == 1)
        WarningStringObject("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This "
                            "camera will render without HDR buffers. Disable Antialiasing in the Quality settings "
                            "if you want to use HDR.",
                            GetInstanceID());
    const int hdrFormat = IsGfxDevicePresent() ? GetGfxDevice().GetDefaultHDRRTFormat() : 9;
    // The range tests come first so that a format outside the table is reported as unsupported
    // instead of being used as an index.
    const bool supported = hdrFormat >= 0 && hdrFormat < kRenderTextureFormatCount &&
                           GetGraphicsCaps().supportsRenderTextureFormat[hdrFormat];
    if (!supported)
        WarningStringObject("HDR RenderTexture format is not supported on this platform. This camera will render "
                            "without HDR buffers.",
                            GetInstanceID());
}

// Registration ----------------------------------------------------------------------------------------

void Camera::AddToManager()
{
    if (RenderManager* manager = GetRenderManager())
        manager->AddCamera(*this);
    if (m_ImplicitAspect)
        ResetAspect();
    // Velocity starts again from zero at the current position, so a move made while the camera was
    // unregistered does not count as motion.
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    IShellServices* shell = GetShellServices();
    const int displays = shell != nullptr ? shell->GetDisplayCount() : 1;
    // The negative count is tested before the cast, because -1 as an unsigned number would exceed
    // every display index and let any target through. Without shell services one display is
    // assumed, so only target display 0 stays enabled.
    if (displays < 0 || m_TargetDisplay >= uint32_t(displays))
        SetEnabled(false);
}

void Camera::RemoveFromManager()
{
    if (RenderManager* manager = GetRenderManager())
        manager->RemoveCamera(*this);
}

void Camera::WindowSizeHasChanged()
{
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::Cull(CullResults& results)
{
    // Stops a callback run by the hook from culling this camera again. The nested call returns
    // with its results untouched, and the outer one carries on.
    if (m_IsCulling)
    {
        ErrorStringObject("Recursive culling with the same camera is not possible.", GetInstanceID());
        return;
    }
    m_IsCulling = true;
    // Read before the hook runs, since afterwards the object may be gone and its ID could not be
    // asked for.
    const int id = GetInstanceID();
    if (const auto cull = GetRenderPipelineHooks().cullCamera)
        cull(*this, results);
    // A script may have destroyed the camera in a callback: touch nothing of it then.
    if (DereferenceCameraOrNull(id) == this)
        m_IsCulling = false;
}

void Camera::Render(CullResults& results, int renderFlags)
{
    // This flag is separate from the culling one, so a camera can be culled while it renders, but
    // a nested Render is refused with a warning.
    if (m_IsRendering)
    {
        WarningStringObject("Attempting to render from a camera that is currently rendering. Create a copy of the "
                            "camera (Camear.CopyFrom) if you wish to do this.",
                            GetInstanceID());
        return;
    }
    m_IsRendering = true;
    const int id = GetInstanceID();
    if (const auto render = GetRenderPipelineHooks().renderCamera)
        render(*this, results, renderFlags);
    // The same test as in Cull: the flag is written only if the ID still leads to this object.
    if (DereferenceCameraOrNull(id) == this)
        m_IsRendering = false;
}

void Camera::StandaloneRenderStereo(int renderFlags)
{
    // Each eye's render marks the camera as rendering.
    if (m_IsRendering)
        return;
    // m_IsRendering is not set here, because Render would then turn away each eye.
    if (const auto render = GetRenderPipelineHooks().renderCameraStereo)
        render(*this, renderFlags);
}

bool Camera::GetStereoEnabled() const
{
    IShellServices* shell = GetShellServices();
    return shell != nullptr && shell->IsStereoEnabled();
}

// Setters ---------------------------------------------------------------------------------------------

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = CameraViewportRect(rect.x, rect.y, rect.width, rect.height);
    // An implicit aspect follows the viewport's shape: on a 1920 x 1080 target, a normalized width
    // of 0.5 gives 960 / 1080, about 0.89.
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::SetNear(float value)
{
    // Stored without limits, as in the other setters here. CheckConsistency applies the limits,
    // and IsValidToRender turns down planes in the wrong order.
    m_NearClip = value;
    SetProjectionDirty();
}

void Camera::SetFar(float value)
{
    m_FarClip = value;
    SetProjectionDirty();
}

void Camera::SetFov(float value)
{
    m_FieldOfView = value;
    SetProjectionDirty();
}

void Camera::SetOrthographic(bool value)
{
    m_Orthographic = value;
    SetProjectionDirty();
}

void Camera::SetOrthographicSize(float value)
{
    m_OrthographicSize = value;
    SetProjectionDirty();
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    // From here on, changes to the window, viewport or target leave the aspect alone until
    // ResetAspect is called.
    m_ImplicitAspect = false;
    SetProjectionDirty();
}

void Camera::ResetAspect()
{
    const Rectf pixels = GetPixelRect(true);
    // A rectangle of zero height gives an aspect of 1 instead of a division by zero.
    m_Aspect = pixels.height != 0.0f ? pixels.width / pixels.height : 1.0f;
    // Calling this also switches an explicit aspect back to implicit, which is why callers that
    // only want a refresh test m_ImplicitAspect first.
    m_ImplicitAspect = true;
    SetProjectionDirty();
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    // Registering again lets the manager see the new depth. It also repeats the other steps of
    // AddToManager, so the velocity returns to zero and the target display is checked again.
    if (GetGameObjectPtr() != nullptr && IsActive() && GetEnabled())
    {
        RemoveFromManager();
        AddToManager();
    }
}

// Targets ---------------------------------------------------------------------------------------------

RenderTexture* Camera::GetTargetTexture() const
{
    // The texture is looked up by ID on each call. When the look-up gives null, GetPixelRect goes
    // on to the colour surface or the window.
    const int id = m_TargetTexture.GetInstanceID();
    return id != 0 ? ObjectDynamicCast<RenderTexture>(Object::LookupInstanceID(id)) : nullptr;
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    RenderSurfaceHandle color = nullptr;
    RenderSurfaceHandle depth = nullptr;
    if (texture != nullptr)
    {
        color = texture->GetColorSurfaceHandle();
        depth = texture->GetDepthSurfaceHandle();
    }
    else if (IsGfxDevicePresent())
    {
        color = GetGfxDevice().GetBackBufferColorSurface();
        depth = GetGfxDevice().GetBackBufferDepthSurface();
    }
    // The address of the local pointer serves as an array of one originating texture. When texture
    // is null that entry is null too, which SetTargetBuffers later reads as the back buffer.
    SetTargetBuffers(texture, 1, &color, depth, &texture);
}

void Camera::SetTargetBuffers(RenderTexture* texture, int count, const RenderSurfaceHandle* colorSurfaces,
                              RenderSurfaceHandle depthSurface, RenderTexture* const* originatingTextures)
{
    count = std::clamp(count, 0, int(kMaxTargetColorBuffers));
    const int newID = texture != nullptr ? texture->GetInstanceID() : 0;
    // With a texture, an equal ID is enough to return early. Without one, the ID is 0 for the back
    // buffer and for explicit surfaces alike, so the count and the surfaces are compared to tell
    // them apart.
    if (newID == m_TargetTexture.GetInstanceID())
    {
        bool same = count == m_TargetColorBufferCount && depthSurface == m_TargetDepthBuffer;
        for (int i = 0; same && i < count; ++i)
            same = colorSurfaces[i] == m_TargetColorBuffers[i];
        if (same || texture != nullptr)
            return;
    }
    // Describes the old target, so it has to be read before the fields below are overwritten.
    const bool renderedToBackBuffer =
        m_TargetTexture.GetInstanceID() == 0 && m_TargetBuffersOriginatingRT[0] == nullptr;

    m_TargetTexture.SetInstanceID(newID);
    for (int i = 0; i < kMaxTargetColorBuffers; ++i)
    {
        // Slots past the count are cleared, so no surface of the previous target stays behind:
        // going from four buffers to one empties slots 1 to 3.
        m_TargetColorBuffers[i] = i < count ? colorSurfaces[i] : nullptr;
        m_TargetBuffersOriginatingRT[i] =
            i < count && originatingTextures != nullptr ? originatingTextures[i] : nullptr;
    }
    m_TargetColorBufferCount = count;
    m_TargetDepthBuffer = depthSurface;

    // Must follow the assignments above, because ResetAspect measures the new target. With a full
    // viewport, a 512 x 256 texture gives an aspect of 2.
    if (m_ImplicitAspect)
        ResetAspect();

    RenderManager* manager = GetRenderManager();
    if (manager != nullptr && IsAddedToManager())
    {
        // Asked before the camera is removed, since removal can change which camera the manager
        // holds as current.
        const bool wasCurrent = manager->GetCurrentCameraID() == GetInstanceID();
        manager->RemoveCamera(*this);
        manager->AddCamera(*this);
        // The camera is made current again only when it goes from an off-screen target to a
        // texture, not when the back buffer is on either side of the change.
        if (wasCurrent && !renderedToBackBuffer && texture != nullptr)
            manager->SetCurrentCamera(this);
    }
}

// Matrices --------------------------------------------------------------------------------------------

Matrix4x4f Camera::GetImplicitProjection(float nearPlane, float farPlane) const
{
    Matrix4x4f m;
    // The orthographic size is half the height of the view: a size of 5 with an aspect of 2 spans
    // -10 to 10 across and -5 to 5 up.
    if (m_Orthographic)
        m.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize,
                   m_OrthographicSize, nearPlane, farPlane);
    else
        m.SetPerspective(m_FieldOfView, m_Aspect, nearPlane, farPlane);
    return m;
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    // A matrix given through SetProjectionMatrix is returned as it is, even with the dirty flag
    // set, so changes to the clip planes or field of view do not overwrite it.
    if (m_ProjectionDirty && m_ImplicitProjection)
    {
        m_ProjectionMatrix = GetImplicitProjection(m_NearClip, m_FarClip);
        m_ProjectionDirty = false;
    }
    return m_ProjectionMatrix;
}

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    if (m_WorldToCameraDirty && m_ImplicitWorldToCamera)
    {
        Matrix4x4f flip;
        // The transform's forward is +z but view space looks along -z, so z is negated: a point 5
        // units in front of the camera gets a view z of -5.
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        const GameObject* gameObject = GetGameObjectPtr();
        const Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
        // The matrix without scale keeps a scaled object from stretching the view. With no
        // transform, the flip alone describes a camera at the origin.
        if (transform != nullptr)
            MultiplyMatrices4x4(flip, transform->GetWorldToLocalMatrixNoScale(), m_WorldToCameraMatrix);
        else
            m_WorldToCameraMatrix = flip;
        m_WorldToCameraDirty = false;
    }
    return m_WorldToCameraMatrix;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f inverse;
    // An explicit view matrix may have no inverse; the identity is returned then.
    if (!InvertMatrix4x4Full(GetWorldToCameraMatrix(), inverse))
        inverse.SetIdentity();
    return inverse;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    // The source flags are tested too, so a pending change in either matrix is picked up. With an
    // explicit matrix its flag can stay set; the product is then computed again with the same
    // result.
    if (m_WorldToClipDirty || m_ProjectionDirty || m_WorldToCameraDirty)
    {
        MultiplyMatrices4x4(GetProjectionMatrix(), GetWorldToCameraMatrix(), m_WorldToClipMatrix);
        m_WorldToClipDirty = false;
    }
    return m_WorldToClipMatrix;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjection = false;
    m_WorldToClipDirty = true;
    // Zeros here mean the near plane is not tilted, so the matrix can serve GetProjectionWithNear
    // as its base. A tilted matrix leaves the earlier base in place.
    if (matrix(2, 0) == 0.0f && matrix(2, 1) == 0.0f)
    {
        m_NonObliqueProjection = matrix;
        m_ImplicitNonOblique = false;
    }
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjection = true;
    m_ImplicitNonOblique = true;
    SetProjectionDirty();
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCamera = false;
    // An explicit matrix has nothing to refresh; only the product with the projection is out of
    // date.
    m_WorldToCameraDirty = false;
    m_WorldToClipDirty = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCamera = true;
    m_WorldToCameraDirty = true;
    m_WorldToClipDirty = true;
}

Matrix4x4f Camera::GetProjectionWithNear(float nearPlane) const
{
    if (m_ImplicitNonOblique)
        return GetImplicitProjection(nearPlane, m_FarClip);
    const Matrix4x4f& p = m_NonObliqueProjection;
    // An orthographic or degenerate projection has no frustum to rescale.
    if (p(3, 3) != 0.0f || p(0, 0) == 0.0f || p(1, 1) == 0.0f)
        return p;
    // Recovers the frustum's edges at the new near distance from the scale and offset terms. With
    // p(0, 0) = 1, p(0, 2) = 0.5 and a near plane of 2, left is 2 * -0.5 = -1 and right is 2 * 1.5
    // = 3.
    const float left = nearPlane * (p(0, 2) - 1.0f) / p(0, 0);
    const float right = nearPlane * (p(0, 2) + 1.0f) / p(0, 0);
    const float bottom = nearPlane * (p(1, 2) - 1.0f) / p(1, 1);
    const float top = nearPlane * (p(1, 2) + 1.0f) / p(1, 1);
    Matrix4x4f m;
    m.SetFrustum(left, right, top, bottom, nearPlane, m_FarClip);
    return m;
}

namespace
{
// The distance term of a projection plane (row 3 + sign × row 2), normalised by its normal's length.
bool PlaneDistance(const Matrix4x4f& m, float sign, float& out)
{
    // Take row 2 as (0, 0, -2, -3) and row 3 as (0, 0, -1, 0), which is near 1 and far 3. Sign +1
    // gives c = -3 and d = -3, so -1; sign -1 gives c = 1 and d = 3, so 3.
    const float a = m(3, 0) + sign * m(2, 0);
    const float b = m(3, 1) + sign * m(2, 1);
    const float c = m(3, 2) + sign * m(2, 2);
    const float d = m(3, 3) + sign * m(2, 3);
    const float length = std::sqrt(a * a + b * b + c * c);
    // A zero or NaN normal describes no plane, and the callers then use the clip setting instead.
    if (!(length > 0.0f))
        return false;
    out = d / length;
    return true;
}

bool HasOffDiagonalTerms(const Matrix4x4f& m)
{
    // Looks only at the upper 3 x 3 part, so the -1 in row 3 of a perspective matrix does not
    // count, but the offset of an off-centre frustum does.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (row != column && m(row, column) != 0.0f)
                return true;
    return false;
}
} // namespace

float Camera::GetProjectionNear() const
{
    const Matrix4x4f& m = GetProjectionMatrix();
    float distance = 0.0f;
    if (m_ImplicitProjection || HasOffDiagonalTerms(m) || !PlaneDistance(m, 1.0f, distance))
        return m_NearClip;
    // A near plane in front of the camera has a negative distance term, hence the change of sign;
    // the far plane's term in GetProjectionFar is already positive.
    return -distance;
}

float Camera::GetProjectionFar() const
{
    const Matrix4x4f& m = GetProjectionMatrix();
    float distance = 0.0f;
    if (m_ImplicitProjection || HasOffDiagonalTerms(m) || !PlaneDistance(m, -1.0f, distance))
        return m_FarClip;
    return distance;
}

Vector3f Camera::GetPosition() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

// Rectangles and conversions --------------------------------------------------------------------------

Rectf Camera::GetRenderRect() const
{
    // With a target texture this is the whole texture, whatever the viewport rectangle says;
    // without one the viewport applies.
    if (const RenderTexture* texture = GetTargetTexture())
        return Rectf{0.0f, 0.0f, float(texture->GetWidth()), float(texture->GetHeight())};
    return GetPixelRect(true);
}

Rectf Camera::GetPixelRect(bool zeroOrigin) const
{
    float originX = 0.0f;
    float originY = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    const RenderSurfaceHandle firstColor = m_TargetColorBufferCount > 0 ? m_TargetColorBuffers[0] : nullptr;
    if (const RenderTexture* texture = GetTargetTexture())
    {
        width = float(texture->GetWidth());
        height = float(texture->GetHeight());
    }
    else if (firstColor != nullptr && !firstColor->backBuffer)
    {
        width = float(firstColor->width);
        height = float(firstColor->height);
    }
    else if (const RenderManager* manager = GetRenderManager())
    {
        // No display surfaces beyond the main one on this platform: a camera aimed at another display
        // measures the window too.
        const Rectf& window = manager->GetWindowRect();
        width = window.width;
        height = window.height;
        // Only the window can have an offset; for textures and surfaces both values of zeroOrigin
        // give the same rectangle.
        if (!zeroOrigin)
        {
            originX = window.x;
            originY = window.y;
        }
    }
    const Rectf& v = m_NormalizedViewPortRect;
    Rectf r{originX + v.x * width, originY + v.y * height, v.width * width, v.height * height};
    // The far edges are taken before the origin is clamped, or the clipped part would be kept in
    // the size. For x = -0.25 and width 1 on 800 pixels, the rectangle starts at -200, right is
    // 600, and the result is x = 0 with width 600.
    const float right = std::min(r.x + r.width, originX + width);
    const float top = std::min(r.y + r.height, originY + height);
    r.x = std::max(r.x, originX);
    r.y = std::max(r.y, originY);
    // A viewport wholly outside the target would give a negative size; it becomes zero.
    r.width = std::max(0.0f, right - r.x);
    r.height = std::max(0.0f, top - r.y);
    return r;
}

bool Camera::IsValidToRender() const
{
    const Rectf& v = m_NormalizedViewPortRect;
    // The tests are negated comparisons so that NaN fails them too.
    if (!(v.width > 1e-5f) || !(v.height > 1e-5f))
        return false;
    // The viewport must overlap the unit square; touching an edge is not enough, so x = -1 with
    // width 1 is refused.
    if (!(v.x < 1.0f) || !(v.x + v.width > 0.0f) || !(v.y < 1.0f) || !(v.y + v.height > 0.0f))
        return false;
    if (!(m_FarClip > m_NearClip))
        return false;
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 1e-6f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 1e-6f;
}

namespace
{
Vector3f ForwardOf(const Matrix4x4f& worldToCamera)
{
    // Row 2 of the view matrix is the camera's z axis in world space, and the camera looks along
    // its negative. An explicit matrix with scale gives a vector that is not of unit length.
    return Vector3f(-worldToCamera(2, 0), -worldToCamera(2, 1), -worldToCamera(2, 2));
}
} // namespace

namespace
{
// What every world-to-screen conversion of one camera state shares: the viewport's origin and half size
// (pixels, from the rounded rectangle), the world-to-clip matrix, the camera's position and forward axis.
struct ScreenProjection
{
    float originX, originY, halfWidth, halfHeight;
    Matrix4x4f clip;
    Vector3f position;
    Vector3f forward;
};

// The zero vector and false for a point on the camera plane (|w| <= 1e-7, or w not a number).
inline bool ProjectToScreen(const ScreenProjection& projection, const Vector3f& point, Vector3f& out)
{
    const Matrix4x4f& clip = projection.clip;
    const float w = RowDot(clip, 3, point);
    if (!(std::fabs(w) > kConversionEpsilon))
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    // Clip x / w runs from -1 to 1 across the viewport, so 0.5 with origin 0 and half width 400
    // lands on pixel 600. The z returned is the distance along the forward axis in world units,
    // not a depth-buffer value.
    out = Vector3f(projection.originX + (1.0f + RowDot(clip, 0, point) / w) * projection.halfWidth,
                   projection.originY + (1.0f + RowDot(clip, 1, point) / w) * projection.halfHeight,
                   Dot(point - projection.position, projection.forward));
    // A point behind the camera also returns true; its negative z is what tells it apart.
    return true;
}
} // namespace

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* visible) const
{
    Vector3f out;
    WorldToScreenPoints(&point, &out, 1, visible);
    return out;
}

void Camera::WorldToScreenPoints(const Vector3f* points, Vector3f* out, size_t count, bool* visible) const
{
    ScreenProjection projection;
    // The rectangle is rounded to whole pixels, as in ScreenToWorldPoint and ScreenPointToRay, so
    // that the two directions agree.
    const GfxRect viewport = RectToPixelRect(GetPixelRect(true));
    projection.originX = float(viewport.x);
    projection.originY = float(viewport.y);
    projection.halfWidth = float(viewport.width) * 0.5f;
    projection.halfHeight = float(viewport.height) * 0.5f;
    // The camera's state is read once for the whole batch. The out array may be the points array
    // itself, since each result is complete before it is written.
    projection.clip = GetWorldToClipMatrix();
    projection.position = GetPosition();
    projection.forward = ForwardOf(GetWorldToCameraMatrix());
    if (visible != nullptr)
    {
        for (size_t i = 0; i < count; ++i)
            visible[i] = ProjectToScreen(projection, points[i], out[i]);
    }
    else
    {
        for (size_t i = 0; i < count; ++i)
            ProjectToScreen(projection, points[i], out[i]);
    }
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point) const
{
    return ScreenToViewportPoint(WorldToScreenPoint(point));
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const
{
    const Rectf r = GetPixelRect(true);
    return Vector3f(SafeDivide(point.x - r.x, r.width), SafeDivide(point.y - r.y, r.height), point.z);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point) const
{
    const Rectf r = GetPixelRect(true);
    // The z passes through as a distance from the camera: on an 800 x 600 target, (0.5, 0.5, 10)
    // becomes the screen point (400, 300, 10).
    return ScreenToWorldPoint(Vector3f(r.x + point.x * r.width, r.y + point.y * r.height, point.z));
}

bool Camera::Unproject(const Rectf& viewport, const Matrix4x4f& clipToWorld, float x, float y, float distance,
                       Vector3f& out) const
{
    if (viewport.width == 0.0f || viewport.height == 0.0f)
        return false;
    const float ndcX = (x - viewport.x) * 2.0f / viewport.width - 1.0f;
    const float ndcY = (y - viewport.y) * 2.0f / viewport.height - 1.0f;
    // Any depth that unprojects would do: it only picks a point on the pixel's line, which is then
    // moved to the requested distance.
    const float ndcZ = 0.95f;
    const Vector3f ndc(ndcX, ndcY, ndcZ);
    const float w = RowDot(clipToWorld, 3, ndc);
    if (!(std::fabs(w) > kConversionEpsilon))
        return false;
    const Vector3f q(RowDot(clipToWorld, 0, ndc) / w, RowDot(clipToWorld, 1, ndc) / w,
                     RowDot(clipToWorld, 2, ndc) / w);
    const Vector3f position = GetPosition();
    const Vector3f forward = ForwardOf(GetWorldToCameraMatrix());
    // The distance of q along the forward axis, not along the line to it. It is a divisor below,
    // so a value near zero is refused.
    const float d = Dot(q - position, forward);
    if (!(std::fabs(d) >= 1e-6f))
        return false;
    // A bottom row of (0, 0, 0, 1) means there is no perspective divide. The test reads the matrix
    // and not m_Orthographic, so it also holds for explicit projections.
    const bool orthographic = clipToWorld(3, 0) == 0.0f && clipToWorld(3, 1) == 0.0f &&
                              clipToWorld(3, 2) == 0.0f && clipToWorld(3, 3) == 1.0f;
    if (orthographic)
        out = q + forward * (distance - d);
    else
        out = position + (q - position) * (distance / d);
    return true;
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point) const
{
    const GfxRect pixels = RectToPixelRect(GetPixelRect(true));
    const Rectf viewport{float(pixels.x), float(pixels.y), float(pixels.width), float(pixels.height)};
    Matrix4x4f clipToWorld;
    Vector3f out(0.0f, 0.0f, 0.0f);
    // A matrix without an inverse, an empty viewport or a degenerate point gives the zero vector,
    // which a caller cannot tell from a real hit on the origin.
    if (!InvertMatrix4x4Full(GetWorldToClipMatrix(), clipToWorld) ||
        !Unproject(viewport, clipToWorld, point.x, point.y, point.z, out))
        return Vector3f(0.0f, 0.0f, 0.0f);
    return out;
}

Ray Camera::ScreenPointToRay(const Vector3f& point) const
{
    const GfxRect pixels = RectToPixelRect(GetPixelRect(true));
    const Rectf viewport{float(pixels.x), float(pixels.y), float(pixels.width), float(pixels.height)};
    // Returned whenever the pixel cannot be unprojected: it starts at the camera and points along
    // world +z, whatever way the camera faces.
    const Ray fallback(GetPosition(), Vector3f(0.0f, 0.0f, 1.0f));
    Matrix4x4f clipToWorld;
    Vector3f p1;
    if (!InvertMatrix4x4Full(GetWorldToClipMatrix(), clipToWorld) ||
        !Unproject(viewport, clipToWorld, point.x, point.y, m_NearClip, p1))
        return fallback;
    // Orthographic rays are parallel, so the start on the near plane varies by pixel while the
    // direction does not. The axis is normalized because an explicit view matrix may carry scale.
    if (m_Orthographic)
        return Ray(p1, Normalize(ForwardOf(GetWorldToCameraMatrix())));
    Vector3f p2;
    // The same pixel 1000 units farther along the forward axis; the difference of the two points
    // gives the ray its direction.
    if (!Unproject(viewport, clipToWorld, point.x, point.y, m_NearClip + 1000.0f, p2))
        return fallback;
    const Vector3f direction = p2 - p1;
    const float length = Magnitude(direction);
    if (!(length > 0.0f))
        return fallback;
    return Ray(p1, direction / length);
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& point) const
{
    Matrix4x4f inverse;
    if (!InvertMatrix4x4Full(GetProjectionMatrix(), inverse))
        return Vector3f(0.0f, 0.0f, point.z);
    const Vector3f ndc(2.0f * point.x - 1.0f, 2.0f * point.y - 1.0f,
                       SafeDivide(2.0f * (point.z - m_NearClip), m_FarClip) - 1.0f);
    const float w = RowDot(inverse, 3, ndc);
    if (std::fabs(w) <= kConversionEpsilon)
        return Vector3f(0.0f, 0.0f, point.z);
    // Only x and y come from the unprojection; z is handed back as it was given.
    return Vector3f(RowDot(inverse, 0, ndc) / w, RowDot(inverse, 1, ndc) / w, point.z);
}

float Camera::GetFarPlaneWidth() const
{
    const Rectf r = GetPixelRect(true);
    // Measures between the two lower corners of the view at the far distance, so an explicit
    // projection is taken into account. If neither corner can be unprojected, both are zero and so
    // is the width.
    const Vector3f a = ScreenToWorldPoint(Vector3f(r.x, r.y, m_FarClip));
    const Vector3f b = ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_FarClip));
    return Magnitude(b - a);
}
