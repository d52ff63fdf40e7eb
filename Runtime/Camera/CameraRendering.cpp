// One camera's render: the target it draws into, its clear, the render loop of its path, the built-in
// camera values, the camera callbacks, and the three ways a render starts (the render manager's passes,
// a script's explicit render and the render into a cube map).

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraGUILayerHook.h"
#include "Runtime/Camera/Culling/Culling.h"
#include "Runtime/Camera/Effects/Flare.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/CameraServices.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
constexpr float kPi = 3.14159265358979f;

// Falls back to 0 when no quality level is available, which the callers treat as no multisampling.
int QualityAntiAliasing()
{
    const QualitySetting* quality = GetCurrentQualityLevel();
    return quality != nullptr ? quality->antiAliasing : 0;
}

// A built-in parameter's name as a template argument: its index is looked up once per name (the tables of
// built-in names are fixed), not on every camera's render.
template <size_t N> struct BuiltinName
{
    // Copying the literal into an array member lets a string serve as a template argument. N
    // counts the terminating zero, so text can be passed on as a C string.
    constexpr BuiltinName(const char (&name)[N]) { std::copy_n(name, N, text); }
    char text[N];
};

// Each name instantiates its own copy of the function, and so its own s_Index. A name that the
// lookup does not find leaves s_Index at -1, and the call then writes nothing.
template <BuiltinName kName> void SetBuiltinVector(GfxDevice& device, float x, float y, float z, float w)
{
    static const int s_Index = [] { int index = -1; return FindBuiltinVector(kName.text, index) ? index : -1; }();
    if (s_Index >= 0)
        device.GetBuiltinParamValues().GetVector(s_Index) = Vector4f(x, y, z, w);
}

template <BuiltinName kName> void SetBuiltinMatrix(GfxDevice& device, const Matrix4x4f& matrix)
{
    static const int s_Index = [] { int index = -1; return FindBuiltinMatrix(kName.text, index) ? index : -1; }();
    if (s_Index >= 0)
        device.GetBuiltinParamValues().GetMatrix(s_Index) = matrix;
}

// The transform's local-to-world matrix without scale (identity without a transform).
Matrix4x4f CameraToWorldWithoutScale(const Camera& camera)
{
    const GameObject* gameObject = camera.GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (transform != nullptr)
        return transform->GetLocalToWorldMatrixNoScale();
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

// Inverts a rotation plus translation without a general matrix inverse: the rotation is transposed
// and the translation is turned through it and negated. With no rotation and a translation of (1,
// 2, 3) the result moves by (-1, -2, -3). It holds only for a matrix without scale, so its input
// comes from CameraToWorldWithoutScale.
Matrix4x4f InverseRigid(const Matrix4x4f& m)
{
    Matrix4x4f r;
    r.SetIdentity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r(i, j) = m(j, i);
    for (int i = 0; i < 3; ++i)
        r(i, 3) = -(r(i, 0) * m(0, 3) + r(i, 1) * m(1, 3) + r(i, 2) * m(2, 3));
    return r;
}

// Keeps the step away from zero because the caller also stores its reciprocal. A delta of 0, as
// without a time manager, becomes 0.005 and gives 200; a long hitch of 1 second becomes 0.2 and
// gives 5.
float ClampDelta(float dt)
{
    return std::clamp(dt, 0.005f, 0.2f);
}

// The state an explicit render saves and restores.
struct SavedCameraState
{
    GfxRect viewport;
    RenderTexture* activeTexture = nullptr;
    // Kept as an instance ID rather than a pointer, since callbacks during the render may destroy
    // that camera; the ID then resolves to null in Restore.
    int currentCameraID = 0;
    Matrix4x4f world, view, projection;

    void Save(GfxDevice& device)
    {
        device.GetViewport(viewport);
        activeTexture = RenderTexture::GetActive();
        const RenderManager* manager = GetRenderManager();
        currentCameraID = manager != nullptr ? manager->GetCurrentCameraID() : 0;
        world = device.GetWorldMatrix();
        view = device.GetViewMatrix();
        projection = device.GetProjectionMatrix();
    }
    // The order matters. SetupRender overwrites the device's view and projection with those of the
    // previous camera, so the saved target, viewport and matrices go in after it.
    void Restore(GfxDevice& device)
    {
        RenderManager* manager = GetRenderManager();
        Camera* camera = DereferenceCameraOrNull(currentCameraID);
        if (manager != nullptr)
            manager->SetCurrentCamera(camera);
        // Brings the previous camera's built-in shader values back, which are not part of the
        // saved state. Flag 0 leaves the bound target and the device viewport alone.
        if (camera != nullptr)
            camera->SetupRender(0);
        RenderTexture::SetActive(activeTexture);
        device.SetViewport(viewport);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
        // The clip planes are refreshed last, after the saved projection and view are in place.
        UpdateDeviceClipPlanes(device);
    }
};

int SoftParticlesKeyword()
{
    static const int keyword = GetShaderKeywordIndex("SOFTPARTICLES_ON");
    return keyword;
}
} // namespace

namespace
{
CameraGUILayerHook s_GUILayerHook = nullptr;
} // namespace

void SetCameraGUILayerHook(CameraGUILayerHook hook)
{
    s_GUILayerHook = hook;
}

CameraGUILayerHook GetCameraGUILayerHook()
{
    return s_GUILayerHook;
}

// The fallbacks cascade, so their order counts: light pre-pass drops to forward, and forward may
// then drop to vertex-lit. An orthographic camera asking for 2 on a device with shader level below
// 20 goes from 2 to 1 and ends at 0.
int Camera::CalculateRenderingPath() const
{
    int path = m_RenderingPath;
    // -1 means that the camera follows the player settings; without settings it takes forward.
    if (path == -1)
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        path = settings != nullptr ? settings->GetRenderingPath() : 1;
    }
    if (path < 0 || path > 2)
        path = 1;
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    if (path == 2 && (!caps.hasPrePassRenderLoop || m_Orthographic || !RenderTexture::IsSupported()))
        path = 1;
    if (path == 1 && caps.shaderLevel < 20)
        path = 0;
    return path;
}

// The format is range-checked before it indexes the capability table. Multisampling rules HDR out
// except in the light pre-pass path: with 4 samples a forward camera gets false, while a pre-pass
// camera still gets true if the format is supported.
bool Camera::CalculateUsingHDR() const
{
    if (!m_HDR || !IsGfxDevicePresent())
        return false;
    const int format = GetGfxDevice().GetDefaultHDRRTFormat();
    const bool supported =
        format >= 0 && format < kRenderTextureFormatCount && GetGraphicsCaps().supportsRenderTextureFormat[format];
    return supported && (QualityAntiAliasing() == 0 || CalculateRenderingPath() == 2);
}

// Light pre-pass needs an intermediate target whatever the filters are. In the other paths
// multisampling takes precedence: with more than one sample the answer is false even when
// after-opaque filters exist.
bool Camera::NeedsIntermediateTarget() const
{
    if (CalculateRenderingPath() == 2)
        return true;
    if (GetGraphicsCaps().hasMultiSample && QualityAntiAliasing() > 1)
        return false;
    return m_RenderLoop->GetImageFilters().HasAfterOpaqueFilters();
}

// Answers whether SetupRender may skip the image filters' targets. That requires no intermediate
// target, no target texture and the back buffer as first colour surface. Even then a camera that
// clears with skybox or solid colour goes through the filters' target choice, unless the output is
// multisampled. A camera that clears depth only or nothing draws straight onto what is already
// there.
bool Camera::RendersDirectToBackBuffer(bool needIntermediate) const
{
    if (needIntermediate || GetTargetTexture() != nullptr || !IsGfxDevicePresent())
        return false;
    if (m_TargetColorBuffers[0] != GetGfxDevice().GetBackBufferColorSurface())
        return false;
    const bool multisampled = GetGraphicsCaps().hasMultiSample && QualityAntiAliasing() >= 2;
    return multisampled || (m_ClearFlags != kCameraClearSkybox && m_ClearFlags != kCameraClearSolidColor);
}

// Uses the sample count of the camera's own target texture, and 1 for a camera without one, for
// light pre-pass or for a device without multisampling.
int Camera::GetFilterAntiAliasing() const
{
    RenderTexture* target = GetTargetTexture();
    if (target != nullptr && GetGraphicsCaps().hasMultiSample && CalculateRenderingPath() != 2)
        return target->GetAntiAliasing();
    return 1;
}

Rectf Camera::GetTargetPixelRect() const
{
    if (m_CurrentTargetTexture == nullptr || m_CurrentTargetTexture == GetTargetTexture())
        return GetPixelRect(false);
    return Rectf{0.0f, 0.0f, float(m_CurrentTargetTexture->GetWidth()), float(m_CurrentTargetTexture->GetHeight())};
}

// Works in three stages: choose m_CurrentTargetTexture, bind it with its viewport if
// kRenderFlagSetupTarget is given, then set the matrices and built-in values. Without that flag
// the caller's bound target stays, which RenderDepthTexture and SavedCameraState::Restore rely on.
void Camera::SetupRender(int renderFlags)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    RenderManager* manager = GetRenderManager();
    m_UsingHDR = CalculateUsingHDR();
    const bool needIntermediate = NeedsIntermediateTarget();
    ImageFilters& filters = m_RenderLoop->GetImageFilters();
    // Must precede the target choice below, which asks the same filters for their first or result
    // target.
    if ((renderFlags & kRenderFlagPrepareImageFilters) != 0)
        filters.Prepare(needIntermediate, m_UsingHDR, GetFilterAntiAliasing());
    m_CurrentTargetTexture = nullptr;
    if (!RendersDirectToBackBuffer(needIntermediate))
    {
        const bool result = (renderFlags & kRenderFlagImageFilterResult) != 0;
        // Null from the filters means that they supply no target, and the camera's own texture is
        // used. If that is null too, the target surfaces are bound further down.
        m_CurrentTargetTexture = result ? filters.GetResultTarget() : filters.GetFirstTarget();
        if (m_CurrentTargetTexture == nullptr)
            m_CurrentTargetTexture = GetTargetTexture();
        else if (!result && GetTargetTexture() != nullptr &&
                 (m_ClearFlags == kCameraClearDepthOnly || m_ClearFlags == kCameraClearNothing))
        {
            // The camera keeps what its target held: the filters' first target starts from it.
            ImageFilters::Blit(GetTargetTexture(), m_CurrentTargetTexture);
        }
    }
    // Written before the viewport is set below, because the back buffer case reads this value back
    // from the manager.
    if (manager != nullptr)
        manager->GetCurrentViewportForWriting() = RectToPixelRect(GetPixelRect(false));

    // A texture that cannot be created is dropped here, and the bind then falls through to the
    // camera's target surfaces.
    if ((renderFlags & kRenderFlagSetupTarget) != 0)
    {
        // Further display surfaces: this platform provides none, so a non-zero target display changes
        // nothing.
        if (m_CurrentTargetTexture != nullptr && RenderTexture::IsSupported() && !m_CurrentTargetTexture->IsCreated())
            if (!m_CurrentTargetTexture->Create())
                m_CurrentTargetTexture = nullptr;
        bool backBuffer = false;
        if (m_CurrentTargetTexture != nullptr)
        {
            // A face index is passed only for a cube texture (dimension 4); for others -1 is
            // given. RenderToCubemap sets m_CurrentCubemapFace before each face's render.
            const int face = m_CurrentTargetTexture->GetDimension() == 4 ? m_CurrentCubemapFace : -1;
            RenderTexture::SetActive(m_CurrentTargetTexture, 0, face, 0);
        }
        else
        {
            RenderTexture::SetActive(m_TargetColorBufferCount, m_TargetColorBuffers, m_TargetDepthBuffer,
                                     m_TargetBuffersOriginatingRT, 0, -1, 0);
            // From here on the member names the texture behind the first colour surface, or null
            // for the back buffer. GetTargetPixelRect reads it just below, so this assignment has
            // to come first.
            m_CurrentTargetTexture = m_TargetBuffersOriginatingRT[0];
            backBuffer = m_TargetColorBuffers[0] == device.GetBackBufferColorSurface();
        }
        if (m_TargetDisplay == 0)
        {
            GfxRect viewport = backBuffer && manager != nullptr ? manager->GetCurrentViewport()
                                                                : RectToPixelRect(GetTargetPixelRect());
            // The rectangle is converted to the device's vertical direction only for the device;
            // the manager keeps the unflipped one.
            FlipScreenRectY(device, viewport);
            device.SetViewport(viewport);
        }
    }
    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(GetWorldToCameraMatrix());
    SetCameraShaderProps();
}

// Publishes the per-camera values that shaders read. It runs after SetupRender has set the
// projection and view, since the clip planes and the projection's sign are taken from the device's
// state.
void Camera::SetCameraShaderProps()
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    const Vector3f position = GetPosition();
    SetBuiltinVector<"_WorldSpaceCameraPos">(device, position.x, position.y, position.z, 0.0f);
    // These two matrices come from the transform, not from GetWorldToCameraMatrix, so a view
    // matrix supplied by a script does not show up in them. Scale is left out, which is what makes
    // InverseRigid valid here.
    const Matrix4x4f cameraToWorld = CameraToWorldWithoutScale(*this);
    SetBuiltinMatrix<"_WorldToCamera">(device, InverseRigid(cameraToWorld));
    SetBuiltinMatrix<"_CameraToWorld">(device, cameraToWorld);
    if (Surfex::PropertySheet* sheet = Surfex::GetGlobalPropertySheet())
    {
        // Keeps the camera's rotation alone: the translation is zeroed and the up axis is
        // mirrored.
        Matrix4x4f reflection = cameraToWorld;
        reflection(0, 3) = reflection(1, 3) = reflection(2, 3) = 0.0f;
        // × Scale(1, -1, 1): column 1 negated.
        for (int row = 0; row < 4; ++row)
            reflection(row, 1) = -reflection(row, 1);
        // Looked up per camera like the built-ins around it: a cached ID goes stale when the shader system restarts.
        const ShaderPropertyNameID reflectionID = ShaderPropertyName::Init("_Reflection");
        sheet->SetArray(reflectionID, 16, reflection.GetPtr());
    }
    UpdateDeviceClipPlanes(device);

    const TimeManager* time = GetTimeManagerPtr();
    const float t = time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
    // The same clock at four speeds. At t = 40 seconds the vector is (2, 40, 80, 120).
    SetBuiltinVector<"_Time">(device, t / 20.0f, t, t * 2.0f, t * 3.0f);
    SetBuiltinVector<"_SinTime">(device, std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t));
    SetBuiltinVector<"_CosTime">(device, std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t));
    // Wraps multiples of the time at pi so that the values stay small: at t = 4 the first
    // component is about 0.858.
    SetBuiltinVector<"_PiTime">(device, std::fmod(t, kPi), std::fmod(t * 2.0f, kPi), std::fmod(t * 3.0f, kPi),
                     std::fmod(t * 4.0f, kPi));
    const float dt = ClampDelta(time != nullptr ? time->GetDeltaTime() : 0.0f);
    const float sdt = ClampDelta(time != nullptr ? time->GetSmoothDeltaTime() : 0.0f);
    SetBuiltinVector<"kavra_DeltaTime">(device, dt, 1.0f / dt, sdt, 1.0f / sdt);

    const float nearPlane = GetProjectionNear();
    const float farPlane = GetProjectionFar();
    // The first component tells shaders whether the device currently flips the projection
    // vertically: -1 when it does, 1 otherwise.
    SetBuiltinVector<"_ProjectionParams">(device, device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, nearPlane,
                     farPlane, 1.0f / farPlane);
    const Rectf screen = GetPixelRect(true);
    // The last two components are one plus the size of a pixel: an 800 by 600 area gives (800,
    // 600, 1.00125, 1.00167).
    SetBuiltinVector<"_ScreenParams">(device, screen.width, screen.height, 1.0f + 1.0f / screen.width,
                     1.0f + 1.0f / screen.height);
    const float ratio = farPlane / nearPlane;
    // Lets a shader turn a depth-buffer value d into a linear one as 1 / (x * d + y). With near
    // 0.5 and far 100 the ratio is 200 and the vector is (-199, 200, -1.99, 2). A depth of 0 then
    // gives 0.005, which is near / far, and a depth of 1 gives 1.
    SetBuiltinVector<"_ZBufferParams">(device, 1.0f - ratio, ratio, (1.0f - ratio) / farPlane, ratio / farPlane);
    // Middle grey in the active colour space. In linear space it is the sRGB decoding of 0.5,
    // where (0.5 + 0.055) / 1.055 = 0.526 raised to 2.4 gives about 0.214.
    const float grey = GetActiveColorSpace() == kLinearColorSpace ? std::pow(0.52606636f, 2.4f) : 0.5f;
    SetBuiltinVector<"kavra_ColorSpaceGrey">(device, grey, grey, grey, 0.5f);
}

// The scissor confines the clear to the camera's rectangle, so other cameras' areas of the same
// target survive. It is disabled again at once, or later draws would be cut to this rectangle.
void ClearCameraRect(uint32_t mask, const ColorRGBAf& color, const Rectf& rect)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    GfxRect pixels = RectToPixelRect(rect);
    FlipScreenRectY(device, pixels);
    device.SetScissorRect(pixels);
    ClearTarget(mask, color, 0, 1.0f);
    device.DisableScissor();
}

// Bit 1 of the mask is colour and the other two bits are the rest of the target. Skybox and solid
// colour clear with 7, depth only with 6, which leaves the colour. With colourOnly a depth-only
// camera gets 6 & 1 = 0 and returns without clearing. A flag value outside the enum clears like
// solid colour.
void Camera::Clear(bool colourOnly)
{
    uint32_t mask = 7;
    if (m_ClearFlags == kCameraClearDepthOnly)
        mask = 6;
    else if (m_ClearFlags == kCameraClearNothing)
        mask = 0;
    if (colourOnly)
        mask &= 1u;
    if (mask == 0)
        return;
    ClearCameraRect(mask, ColorForActiveColorSpace(m_BackGroundColor), GetTargetPixelRect());
}

Kavra::Material* Camera::GetSkyboxMaterial() const
{
    if (GetGameObjectPtr() != nullptr)
    {
        // The exact-class search is what makes the static_cast valid. A Skybox that is disabled or
        // has no material does not hide the sky: the render settings' material is used instead.
        auto* skybox = static_cast<Skybox*>(GetGameObject().FindComponentExactClass(ClassID::Skybox));
        if (skybox != nullptr && skybox->GetEnabled() && skybox->GetMaterial() != nullptr)
            return skybox->GetMaterial();
    }
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

void Camera::RenderSkybox()
{
    if (m_ClearFlags != kCameraClearSkybox)
        return;
    if (Kavra::Material* material = GetSkyboxMaterial())
        DrawSkybox(material, *this);
}

void Camera::AddImageFilter(const ImageFilter& filter)
{
    m_RenderLoop->GetImageFilters().AddImageFilter(filter);
}

void Camera::RemoveImageFilter(Object* behaviour, ImageFilterRenderFunction render)
{
    m_RenderLoop->GetImageFilters().RemoveImageFilter(behaviour, render);
}

// Returns both textures to the pool and nulls the slots, so the getters give null after the
// render. Slots that are already null are skipped, so calling it twice does no harm.
void Camera::CleanupDepthTextures()
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    for (RenderTexture** slot : {&m_DepthTexture, &m_DepthNormalsTexture})
    {
        if (*slot != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(*slot);
        *slot = nullptr;
    }
}

// Runs before the camera's main SetupRender because the depth passes bind their own target. In the
// mode, bit 1 asks for the depth texture and bit 2 for depth-normals; both bits may be set.
void Camera::UpdateDepthTextures(CullResults& results)
{
    ShaderKeywordSet& keywords = GetGlobalShaderKeywords();
    // The keyword set is global, so the previous camera's choice is cleared first and turned on
    // again only if this camera qualifies.
    DisableShaderKeyword(keywords, SoftParticlesKeyword());
    const QualitySetting* quality = GetCurrentQualityLevel();
    const bool soft = quality != nullptr && quality->softParticles;
    const int path = CalculateRenderingPath();
    int mode = m_DepthTextureMode;
    if (soft && path == 2)
        EnableShaderKeyword(keywords, SoftParticlesKeyword());
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    if (path == 2)
    {
        // The pre-pass provides the depth-normals texture, and the depth texture where the device's
        // pre-pass does.
        if (caps.hasNativeDepthTexture)
            mode &= ~1;
        else
            mode |= 1;
        mode &= ~2;
    }
    if (mode == 0 || !RenderTexture::IsSupported() || caps.shaderLevel < 20 || !caps.supportsRenderTextureFormat[1])
        return;
    // Outside light pre-pass soft particles do not request a depth texture themselves; the keyword
    // goes on only if the mode already includes one.
    if ((mode & 1) != 0 && soft)
        EnableShaderKeyword(keywords, SoftParticlesKeyword());
    if (!IsValidToRender())
        return;
    if ((mode & 1) != 0)
        RenderDepthTexture(results, m_DepthTexture, 1, FindDepthTextureShader(), ColorRGBAf(1, 1, 1, 1),
                           "_CameraDepthTexture");
    if ((mode & 2) != 0)
        RenderDepthTexture(results, m_DepthNormalsTexture, 0, FindDepthNormalsTextureShader(),
                           ColorRGBAf(0.5f, 0.5f, 1, 1), "_CameraDepthNormalsTexture");
    // The passes above left their own texture active, so the camera's current target is bound
    // again.
    if (IsGfxDevicePresent() && GetGfxDevice().GetRenderer() != kGfxRendererMetal)
        RenderTexture::SetActive(m_CurrentTargetTexture, 0, -1, 0);
}

// The slot is a reference to a member, so the texture outlives this call and goes back to the pool
// in CleanupDepthTextures.
void Camera::RenderDepthTexture(CullResults& results, RenderTexture*& slot, int format, Shader* shader,
                                const ColorRGBAf& clearColor, const char* globalName)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (shader == nullptr || pool == nullptr || !IsGfxDevicePresent())
        return;
    // A texture still held from before goes back to the pool first, otherwise overwriting the slot
    // would lose it.
    if (slot != nullptr)
        pool->ReleaseTempBuffer(slot);
    slot = pool->GetTempBuffer(-1, -1, 2, format, 0, kRTReadWriteDefault, 1);
    if (slot == nullptr)
        return;
    slot->SetFilterMode(0);
    RenderTexture::SetActive(slot);
    GfxDevice& device = GetGfxDevice();
    device.Clear(kGfxClearAll, clearColor, 1.0f, 0);
    // Called after the bind and with flag 0, so it supplies this camera's matrices and built-in
    // values while the depth texture stays the target.
    SetupRender(0);
    RenderNodesWithShader(results.nodes, shader, "RenderType");
    device.SetNormalizationBackface(0, false);
    slot->SetGlobalShaderProperty(globalName);
}

// Wraps the render loop in the pre-render and post-render messages. A replacement-shader render
// sends neither. The game object is checked again afterwards because a callback may have removed
// it.
void Camera::DoRender(CullResults& results, int renderFlags)
{
    const bool callbacks = (renderFlags & kRenderFlagReplacement) == 0 && GetGameObjectPtr() != nullptr;
    if (callbacks)
        SendMessageToGameObject(EngineMessages::kPreRender);
    m_RenderLoop->Render(CalculateRenderingPath(), results, false);
    if (callbacks && GetGameObjectPtr() != nullptr)
        SendMessageToGameObject(EngineMessages::kPostRender);
    if (IsGfxDevicePresent())
        GetGfxDevice().SetNormalizationBackface(0, false);
    Shader::ReleasePendingShaders();
}

// Order of one render: depth textures, target and matrices, the render loop with its callbacks,
// flares and render-object callbacks, image filters, GUI, then release of the temporary textures.
// Scripts run at several of these points, so the camera's existence is checked again before its
// members are used.
void Camera::RenderFrame(CullResults& results, int renderFlags)
{
    if (!IsValidToRender() || results.culled == 0 || !IsGfxDevicePresent())
        return;
    const Vector3f position = GetPosition();
    const TimeManager* time = GetTimeManagerPtr();
    const float invDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    // Distance since the last render times the inverse frame time: 0.5 units along x at 60 frames
    // per second gives 30 units per second. Without a time manager the velocity is zero.
    m_Velocity = Vector3f((position.x - m_LastPosition.x) * invDelta, (position.y - m_LastPosition.y) * invDelta,
                          (position.z - m_LastPosition.z) * invDelta);
    m_LastPosition = position;
    RenderManager* manager = GetRenderManager();
    if (manager != nullptr)
        manager->SetCurrentCamera(this);
    UpdateDepthTextures(results);
    SetupRender(renderFlags | kRenderFlagPrepareImageFilters);
    // Read up front, because after a callback this object may be gone. Resolving the ID and
    // comparing it with this detects that without touching a member.
    const int id = GetInstanceID();
    // Removals that the camera's callbacks ask for wait until the camera has rendered.
    RendererScene* scene = GetRendererScenePtr();
    if (scene != nullptr)
        scene->Lock(true);
    DoRender(results, renderFlags);
    // Unlocked before the check below, so that the scene does not stay locked when the camera was
    // destroyed.
    if (scene != nullptr)
        scene->Lock(false);
    // A script may have destroyed the camera in a callback.
    if (DereferenceCameraOrNull(id) != this)
        return;
    // A callback may have disabled the camera, and an ordinary render then leaves out its filters.
    // An explicit render goes on, as it may be made with a disabled camera.
    if ((renderFlags & kRenderFlagExplicit) != 0 || GetEnabled())
    {
        if (results.replacementShader == nullptr)
        {
            RenderCameraLensFlares(*this);
            if (manager != nullptr)
                manager->InvokeOnRenderObject();
        }
        // Comes after the flares and render-object callbacks, so the filters also process what
        // those drew.
        m_RenderLoop->RenderImageFilters(GetTargetTexture(), false);
    }
    m_CurrentTargetTexture = GetTargetTexture();
    // The GUI layer (when the game object has an enabled one).
    if (CameraGUILayerHook hook = GetCameraGUILayerHook())
    {
        hook(*this);
        if (DereferenceCameraOrNull(id) != this)
            return;
    }
    // A stereo render sets the flag for the left eye, since the right eye still has to draw the
    // same renderers.
    if ((renderFlags & kRenderFlagKeepIntermediateRenderers) == 0)
        m_IntermediateRenderers.Clear(0);
    m_RenderLoop->ReleaseTempTextures();
    CleanupDepthTextures();
}

// Culls for renders started on demand. The force flag makes culling accept a camera that is
// disabled or inactive.
void Camera::CullWithReplacement(Shader* shader, const char* tag, CullResults& results)
{
    CullingRequest request;
    request.camera = this;
    request.flags = kCullFlagForceEvenIfCameraIsNotActive | kCullFlagNeedsLighting |
                    (m_OcclusionCulling ? kCullFlagOcclusionCull : 0u);
    request.replacementShader = shader;
    if (shader != nullptr)
    {
        // A null tag is replaced so that the ID lookup and the first-character test get a valid
        // string.
        const char* text = tag != nullptr ? tag : "";
        request.replacementTagID = Surfex::GetShaderTagID(text);
        request.replacementTagSet = text[0] != '\0';
    }
    CullCamera(request, results);
}

namespace
{
CameraBeforeRenderHook s_CameraBeforeRenderHook = nullptr;
} // namespace

void SetCameraBeforeRenderHook(CameraBeforeRenderHook hook)
{
    s_CameraBeforeRenderHook = hook;
}

CameraBeforeRenderHook GetCameraBeforeRenderHook()
{
    return s_CameraBeforeRenderHook;
}

// The renderers are updated and the hook is run before culling, so that their changes are already
// seen by this render. The camera need not be enabled.
void Camera::StandaloneRender(int renderFlags, Shader* replacementShader, const char* replacementTag)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    RenderManager* manager = GetRenderManager();
    if (manager != nullptr)
        manager->UpdateAllRenderers();
    if (CameraBeforeRenderHook hook = GetCameraBeforeRenderHook())
        hook(*this);
    SavedCameraState saved;
    const bool restore = (renderFlags & kRenderFlagDontRestoreState) == 0;
    // Saved before this camera becomes the current one, otherwise Restore would bring back this
    // camera instead of the previous one.
    if (restore)
        saved.Save(device);
    if (manager != nullptr)
        manager->SetCurrentCamera(this);
    // The target's size may have changed since the aspect was last computed; culling uses the
    // projection, so this has to come first.
    if (m_ImplicitAspect)
        ResetAspect();
    CullResults results;
    CullWithReplacement(replacementShader, replacementTag, results);
    // A script may call this in the middle of a frame. Only a frame begun here is ended here.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    if (!device.IsValidState())
    {
        if (beganFrame)
            device.EndFrame();
        return;
    }
    Render(results, renderFlags | kRenderFlagExplicit | (replacementShader != nullptr ? kRenderFlagReplacement : 0));
    if (restore)
        saved.Restore(device);
    if (beganFrame)
        device.EndFrame();
}

bool Camera::RenderToCubemap(RenderTexture* renderTexture, int faceMask)
{
    if (renderTexture == nullptr || renderTexture->GetDimension() != 4)
    {
        ErrorStringObject("Render texture must be a cubemap", GetInstanceID());
        return false;
    }
    if (!GetGraphicsCaps().hasRenderToCubemap || !IsGfxDevicePresent())
        return false;
    GfxDevice& device = GetGfxDevice();
    SavedCameraState saved;
    saved.Save(device);
    RenderManager* manager = GetRenderManager();
    if (manager != nullptr)
        manager->SetCurrentCamera(this);

    // The camera's own settings are borrowed for the six faces and put back by the lambda below.
    // The view matrix is not among them; it is reset after the face loop.
    const PPtr<RenderTexture> oldTarget = m_TargetTexture;
    const int oldPath = m_RenderingPath;
    const float oldFov = m_FieldOfView;
    const float oldAspect = m_Aspect;
    const bool oldImplicitAspect = m_ImplicitAspect;
    auto putBack = [&] {
        // SetTargetTexture rebinds the surfaces, and the stored reference is then assigned again
        // so that it equals the old one even if Get() resolved to null. The aspect is restored
        // after the call, so its outcome does not depend on it.
        SetTargetTexture(oldTarget.Get());
        m_TargetTexture = oldTarget;
        m_RenderingPath = oldPath;
        m_FieldOfView = oldFov;
        m_Aspect = oldAspect;
        m_ImplicitAspect = oldImplicitAspect;
        SetProjectionDirty();
    };
    // Asked before anything is changed, and through the computed path, so a camera that gets light
    // pre-pass from the player settings is switched to forward too.
    const bool prePass = CalculateRenderingPath() == 2;
    SetTargetTexture(renderTexture);
    // Ninety degrees at aspect 1 makes each face's edges meet those of its neighbours, so six
    // faces cover all directions.
    m_FieldOfView = 90.0f;
    m_Aspect = 1.0f;
    m_ImplicitAspect = false;
    SetProjectionDirty();
    if (prePass)
        m_RenderingPath = 1;

    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    if (!device.IsValidState())
    {
        if (beganFrame)
            device.EndFrame();
        putBack();
        return false;
    }

    // World-to-camera rotations in the order +x, -x, +y, -y, +z, -z. The camera looks along its
    // negative z axis, so the third row is the opposite of the face's direction.
    static const float kFaceRows[6][3][3] = {
        {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    };
    const int id = GetInstanceID();
    for (int face = 0; face < 6; ++face)
    {
        // One bit per face: a mask of 5 renders faces 0 and 2, and 63 renders all six.
        if ((faceMask & (1 << face)) == 0)
            continue;
        m_CurrentCubemapFace = face;
        RenderTexture::SetActive(renderTexture, 0, face, 0);
        device.SetUserBackfaceMode(true);
        const Vector3f p = GetPosition();
        Matrix4x4f view;
        view.SetIdentity();
        for (int row = 0; row < 3; ++row)
        {
            const float* r = kFaceRows[face][row];
            for (int column = 0; column < 3; ++column)
                view(row, column) = r[column];
            // Moves the camera's position to the origin after rotation. For face 0 with the camera
            // at (1, 2, 3) the column is (3, 2, 1), so the world point (6, 2, 3) becomes (0, 0,
            // -5), five units straight ahead.
            view(row, 3) = -(r[0] * p.x + r[1] * p.y + r[2] * p.z);
        }
        m_WorldToCameraMatrix = view;
        // Clean and not implicit keeps the getter from rebuilding the view from the transform. The
        // combined matrix is marked dirty because it still holds the previous face's view.
        m_WorldToCameraDirty = false;
        m_ImplicitWorldToCamera = false;
        m_WorldToClipDirty = true;
        CullResults results;
        CullWithReplacement(nullptr, "", results);
        Render(results, kRenderFlagExplicit);
        if (DereferenceCameraOrNull(id) != this)
            return false;
    }
    m_CurrentCubemapFace = -1;
    // Gives the view back to the transform; the dirty flags make the next getter rebuild it in
    // place of the last face's matrix.
    m_ImplicitWorldToCamera = true;
    m_WorldToCameraDirty = true;
    m_WorldToClipDirty = true;
    putBack();
    saved.Restore(device);
    device.SetUserBackfaceMode(false);
    if (beganFrame)
        device.EndFrame();
    return true;
}

void Camera::RenderStereoFrame(int renderFlags)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    // Taken as copies, because the getters return references to the members that the eye setters
    // below overwrite.
    const Matrix4x4f view = GetWorldToCameraMatrix();
    const Matrix4x4f projection = GetProjectionMatrix();
    // The setters used for each eye turn the implicit flags off and may replace the non-oblique
    // projection, so all three are remembered here.
    const bool implicitView = m_ImplicitWorldToCamera;
    const bool implicitProjection = m_ImplicitProjection;
    const Matrix4x4f nonOblique = m_NonObliqueProjection;
    const float s = m_StereoSeparation * 0.5f;
    const float halfFov = m_FieldOfView * 0.5f * 3.14159265f / 180.0f;
    const float k = -(s / m_StereoConvergence) / (std::tan(halfFov) * m_Aspect);
    Matrix4x4f eyeViews[2], eyeProjections[2];
    CullResults results[2];
    const int id = GetInstanceID();
    for (int eye = 0; eye < 2; ++eye)
    {
        const float sign = eye == 0 ? -1.0f : 1.0f;
        eyeViews[eye] = view;
        eyeViews[eye](0, 3) += sign * s;
        eyeProjections[eye] = projection;
        eyeProjections[eye](0, 2) += sign * k;
        SetWorldToCameraMatrix(eyeViews[eye]);
        SetProjectionMatrix(eyeProjections[eye]);
        // Both eyes are culled before either is drawn, which is why results and matrices are kept
        // per eye and the matrices are set a second time for the render.
        Cull(results[eye]);
        if (DereferenceCameraOrNull(id) != this)
            return;
    }
    // Scripts run during culling may have disabled the camera; the drawing is then skipped, but
    // the matrices are still put back.
    if (GetEnabled())
    {
        for (int eye = 0; eye < 2; ++eye)
        {
            device.SetStereoTarget(eye);
            SetWorldToCameraMatrix(eyeViews[eye]);
            SetProjectionMatrix(eyeProjections[eye]);
            Render(results[eye], renderFlags | (eye == 0 ? kRenderFlagKeepIntermediateRenderers : 0));
            if (DereferenceCameraOrNull(id) != this)
                return;
        }
        device.SetStereoTarget(0);
    }
    // Written to the members directly, since the setters would turn the implicit flags off again.
    // Marking everything dirty then lets implicit matrices be rebuilt from the current transform
    // and lens, and the combined matrix from the restored pair.
    m_WorldToCameraMatrix = view;
    m_ProjectionMatrix = projection;
    m_ImplicitWorldToCamera = implicitView;
    m_ImplicitProjection = implicitProjection;
    m_NonObliqueProjection = nonOblique;
    SetDirty();
}
