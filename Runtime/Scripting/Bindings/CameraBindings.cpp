// The callbacks of KavraEngine.Camera: the camera's settings, its coordinate conversions, manual
// rendering and the list of cameras the render manager knows. Setters store what they are given.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Player/Utilities/GameObjectQueries.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
// The camera behind the wrapper; a null or destroyed one raises System.NullReferenceException.
Camera& Self(ScriptingObjectPtr self)
{
    return *WrapperToNativeObjectOrThrow<Camera>(self);
}

// Both render-manager lists: the off-screen cameras and the on-screen ones.
int CameraCount()
{
    const RenderManager* manager = GetRenderManager();
    if (manager == nullptr)
        return 0;
    return int(manager->GetOffscreenCameras().size() + manager->GetOnscreenCameras().size());
}
} // namespace

float Camera_get_fieldOfView(ScriptingObjectPtr self)
{
    return Self(self).GetFov();
}

void Camera_set_fieldOfView(ScriptingObjectPtr self, float value)
{
    Self(self).SetFov(value);
}

float Camera_get_nearClipPlane(ScriptingObjectPtr self)
{
    return Self(self).GetNear();
}

void Camera_set_nearClipPlane(ScriptingObjectPtr self, float value)
{
    Self(self).SetNear(value);
}

float Camera_get_farClipPlane(ScriptingObjectPtr self)
{
    return Self(self).GetFar();
}

void Camera_set_farClipPlane(ScriptingObjectPtr self, float value)
{
    Self(self).SetFar(value);
}

// The effective state: the flag, render-texture support, the HDR format and anti-aliasing off (or the
// light pre-pass path).
ScriptingBool Camera_get_hdr(ScriptingObjectPtr self)
{
    return ToScriptingBool(Self(self).CalculateUsingHDR());
}

float Camera_get_orthographicSize(ScriptingObjectPtr self)
{
    return Self(self).GetOrthographicSize();
}

void Camera_set_orthographicSize(ScriptingObjectPtr self, float value)
{
    Self(self).SetOrthographicSize(value);
}

ScriptingBool Camera_get_orthographic(ScriptingObjectPtr self)
{
    return ToScriptingBool(Self(self).GetOrthographic());
}

void Camera_set_orthographic(ScriptingObjectPtr self, ScriptingBool value)
{
    Self(self).SetOrthographic(value != 0);
}

int32_t Camera_get_transparencySortMode(ScriptingObjectPtr self)
{
    return Self(self).GetTransparencySortMode();
}

void Camera_set_transparencySortMode(ScriptingObjectPtr self, int32_t value)
{
    Self(self).SetTransparencySortMode(value);
}

float Camera_get_depth(ScriptingObjectPtr self)
{
    return Self(self).GetDepth();
}

// Re-sorts the render manager's lists only while the camera is enabled on an active game object.
void Camera_set_depth(ScriptingObjectPtr self, float value)
{
    Self(self).SetDepth(value);
}

float Camera_get_aspect(ScriptingObjectPtr self)
{
    return Self(self).GetAspect();
}

// A user aspect: the automatic one stays off until reset.
void Camera_set_aspect(ScriptingObjectPtr self, float value)
{
    Self(self).SetAspect(value);
}

int32_t Camera_get_cullingMask(ScriptingObjectPtr self)
{
    return int32_t(Self(self).GetCullingMask());
}

void Camera_set_cullingMask(ScriptingObjectPtr self, int32_t value)
{
    Self(self).SetCullingMask(uint32_t(value));
}

int32_t Camera_get_eventMask(ScriptingObjectPtr self)
{
    return int32_t(Self(self).GetEventMask());
}

void Camera_set_eventMask(ScriptingObjectPtr self, int32_t value)
{
    Self(self).SetEventMask(uint32_t(value));
}

void Camera_INTERNAL_set_backgroundColor(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    Self(self).SetBackgroundColor(*value);
}

void Camera_INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* value)
{
    *value = Self(self).GetNormalizedViewportRect();
}

void Camera_INTERNAL_set_rect(ScriptingObjectPtr self, const Rectf* value)
{
    Self(self).SetNormalizedViewportRect(*value);
}

// In the target's pixels, without the window's origin.
void Camera_INTERNAL_get_pixelRect(ScriptingObjectPtr self, Rectf* value)
{
    *value = Self(self).GetPixelRect(true);
}

ScriptingObjectPtr Camera_get_targetTexture(ScriptingObjectPtr self)
{
    return ScriptingWrapperForObject(PPtr<RenderTexture>::Dereference(Self(self).GetTargetTextureID()));
}

// Null (or a destroyed texture): the screen.
void Camera_set_targetTexture(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    Camera& camera = Self(self);
    camera.SetTargetTexture(WrapperToNativeObject<RenderTexture>(value));
}

int32_t Camera_get_clearFlags(ScriptingObjectPtr self)
{
    return int32_t(Self(self).GetClearFlags());
}

void Camera_set_clearFlags(ScriptingObjectPtr self, int32_t value)
{
    Self(self).SetClearFlags(uint32_t(value));
}

Vector3f Camera_INTERNAL_CALL_WorldToScreenPoint(ScriptingObjectPtr self, const Vector3f* position)
{
    return Self(self).WorldToScreenPoint(*position);
}

Vector3f Camera_INTERNAL_CALL_WorldToViewportPoint(ScriptingObjectPtr self, const Vector3f* position)
{
    return Self(self).WorldToViewportPoint(*position);
}

Vector3f Camera_INTERNAL_CALL_ViewportToWorldPoint(ScriptingObjectPtr self, const Vector3f* position)
{
    return Self(self).ViewportToWorldPoint(*position);
}

Vector3f Camera_INTERNAL_CALL_ScreenToWorldPoint(ScriptingObjectPtr self, const Vector3f* position)
{
    return Self(self).ScreenToWorldPoint(*position);
}

Vector3f Camera_INTERNAL_CALL_ScreenToViewportPoint(ScriptingObjectPtr self, const Vector3f* position)
{
    return Self(self).ScreenToViewportPoint(*position);
}

Ray Camera_INTERNAL_CALL_ScreenPointToRay(ScriptingObjectPtr self, const Vector3f* position)
{
    return Self(self).ScreenPointToRay(*position);
}

// The first enabled camera (exactly of class Camera) on a game object tagged "MainCamera"; else null.
ScriptingObjectPtr Camera_get_main()
{
    return ScriptingWrapperForObject(FindMainCamera());
}

// The camera rendering now, or null.
ScriptingObjectPtr Camera_get_current()
{
    const RenderManager* manager = GetRenderManager();
    const int id = manager != nullptr ? manager->GetCurrentCameraID() : 0;
    return id != 0 ? ScriptingWrapperForObject(PPtr<Camera>::Dereference(id)) : nullptr;
}

int32_t Camera_get_allCamerasCount()
{
    return CameraCount();
}

// The on-screen cameras from slot 0, then the off-screen ones, then nulls; a camera that no longer
// resolves leaves its slot null. Nothing is written before the length is known to suffice.
int32_t Camera_GetAllCameras(ScriptingArrayPtr cameras)
{
    if (cameras == nullptr)
        RaiseNullReferenceException("(null)");
    const int count = CameraCount();
    const int length = int(ScriptingArrayGetLength(cameras));
    if (length < count)
        RaiseArgumentException(
            "Passed in array to fill with cameras is to small to hold the number of cameras. "
            "Use Camera.allCamerasCount to get the needed size.");
    int slot = 0;
    if (const RenderManager* manager = GetRenderManager())
    {
        for (const RenderManager::CameraList* list :
             {&manager->GetOnscreenCameras(), &manager->GetOffscreenCameras()})
            for (const int id : *list)
                ScriptingArraySetElement(cameras, slot++,
                                         ScriptingWrapperForObject(PPtr<Camera>::Dereference(id)));
    }
    for (; slot < length; ++slot)
        ScriptingArraySetElement(cameras, slot, nullptr);
    return count;
}

// One frame of this camera now, into its target, without a replacement shader.
void Camera_Render(ScriptingObjectPtr self)
{
    Self(self).StandaloneRender(2, nullptr, "");
}

// The faces whose bits are set in the mask (bit i: face i) into a cube render texture.
ScriptingBool Camera_Internal_RenderToCubemapRT(ScriptingObjectPtr self, ScriptingObjectPtr cubemap,
                                                int32_t faceMask)
{
    Camera& camera = Self(self);
    RenderTexture* texture = WrapperToNativeObject<RenderTexture>(cubemap);
    if (texture == nullptr)
    {
        ErrorString("Cubemap must not be null");
        return ToScriptingBool(false);
    }
    return ToScriptingBool(camera.RenderToCubemap(texture, faceMask));
}

int32_t Camera_get_depthTextureMode(ScriptingObjectPtr self)
{
    return Self(self).GetDepthTextureMode();
}

void Camera_set_depthTextureMode(ScriptingObjectPtr self, int32_t value)
{
    Self(self).SetDepthTextureMode(value);
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/CameraBindings.def"
#undef KAVRA_BINDING
