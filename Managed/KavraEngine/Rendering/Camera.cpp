/*
 * Gives scripts access to a camera's projection, viewport, clearing, picking and manual rendering
 * by forwarding each method to one native internal call. Nothing is cached on this side, so what a
 * getter returns comes from the native camera at that moment. Structs go over by address, while
 * bools and enums are converted at the boundary. Several operations exist twice, as a by-value
 * method and as an INTERNAL_ twin taking pointers; both reach the same native entry, so a change
 * to how that entry is called must be made in both.
 */
#include "Managed/KavraEngine/Rendering/Camera.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Rendering/RenderTexture.h"

namespace kavraengine
{
float Camera::get_fieldOfView()
{
    return icall::Get_Camera_get_fieldOfView()(this);
}

float Camera::get_nearClipPlane()
{
    return icall::Get_Camera_get_nearClipPlane()(this);
}

float Camera::get_farClipPlane()
{
    return icall::Get_Camera_get_farClipPlane()(this);
}

float Camera::get_orthographicSize()
{
    return icall::Get_Camera_get_orthographicSize()(this);
}

float Camera::get_depth()
{
    return icall::Get_Camera_get_depth()(this);
}

float Camera::get_aspect()
{
    return icall::Get_Camera_get_aspect()(this);
}

int32_t Camera::get_cullingMask()
{
    return icall::Get_Camera_get_cullingMask()(this);
}

int32_t Camera::get_eventMask()
{
    return icall::Get_Camera_get_eventMask()(this);
}

bool Camera::get_hdr()
{
    // BoolResult turns the native call's answer into a C++ bool; BoolArg does the reverse in the
    // setters.
    return icall::BoolResult(icall::Get_Camera_get_hdr()(this));
}

bool Camera::get_orthographic()
{
    return icall::BoolResult(icall::Get_Camera_get_orthographic()(this));
}

TransparencySortMode Camera::get_transparencySortMode()
{
    // The enum is backed by int32_t, so the cast keeps the number unchanged, even one that no
    // enumerator names.
    return static_cast<TransparencySortMode>(icall::Get_Camera_get_transparencySortMode()(this));
}

CameraClearFlags Camera::get_clearFlags()
{
    return static_cast<CameraClearFlags>(icall::Get_Camera_get_clearFlags()(this));
}

DepthTextureMode Camera::get_depthTextureMode()
{
    // Depth and DepthNormals are separate bits, so an answer of 3 (1 | 2) would survive the cast
    // although no enumerator has that value.
    return static_cast<DepthTextureMode>(icall::Get_Camera_get_depthTextureMode()(this));
}

void Camera::set_fieldOfView(float value)
{
    icall::Get_Camera_set_fieldOfView()(this, value);
}

void Camera::set_nearClipPlane(float value)
{
    icall::Get_Camera_set_nearClipPlane()(this, value);
}

void Camera::set_farClipPlane(float value)
{
    icall::Get_Camera_set_farClipPlane()(this, value);
}

void Camera::set_orthographicSize(float value)
{
    icall::Get_Camera_set_orthographicSize()(this, value);
}

void Camera::set_depth(float value)
{
    icall::Get_Camera_set_depth()(this, value);
}

void Camera::set_aspect(float value)
{
    icall::Get_Camera_set_aspect()(this, value);
}

void Camera::set_cullingMask(int32_t value)
{
    // The int carries 32 separate bits: -1 has all of them set, 0 has none, and 1 << 8 (256) has
    // only bit 8.
    icall::Get_Camera_set_cullingMask()(this, value);
}

void Camera::set_eventMask(int32_t value)
{
    icall::Get_Camera_set_eventMask()(this, value);
}

void Camera::set_orthographic(bool value)
{
    icall::Get_Camera_set_orthographic()(this, icall::BoolArg(value));
}

void Camera::set_transparencySortMode(TransparencySortMode value)
{
    icall::Get_Camera_set_transparencySortMode()(this, static_cast<int32_t>(value));
}

void Camera::set_clearFlags(CameraClearFlags value)
{
    icall::Get_Camera_set_clearFlags()(this, static_cast<int32_t>(value));
}

void Camera::set_depthTextureMode(DepthTextureMode value)
{
    icall::Get_Camera_set_depthTextureMode()(this, static_cast<int32_t>(value));
}

// Calls the same entry as get_orthographic, so the two agree unless the flag changes between the
// calls.
bool Camera::GetOrthographicSecondAccessor()
{
    return icall::BoolResult(icall::Get_Camera_get_orthographic()(this));
}

void Camera::set_backgroundColor(Color value)
{
    // The address is that of the parameter copy, so the caller's colour is out of the native
    // side's reach.
    icall::Get_Camera_INTERNAL_set_backgroundColor()(this, &value);
}

// Hands on the caller's own pointer instead of a copy, so the colour has to stay valid until the
// call returns.
void Camera::INTERNAL_set_backgroundColor(Color* value)
{
    icall::Get_Camera_INTERNAL_set_backgroundColor()(this, value);
}

Rect Camera::get_rect()
{
    Rect value{};
    icall::Get_Camera_INTERNAL_get_rect()(this, &value);
    return value;
}

void Camera::set_rect(Rect value)
{
    icall::Get_Camera_INTERNAL_set_rect()(this, &value);
}

void Camera::INTERNAL_get_rect(Rect* value)
{
    // The native side writes straight into the caller's rectangle, where get_rect fills a local
    // and returns it.
    icall::Get_Camera_INTERNAL_get_rect()(this, value);
}

void Camera::INTERNAL_set_rect(Rect* value)
{
    icall::Get_Camera_INTERNAL_set_rect()(this, value);
}

Rect Camera::get_pixelRect()
{
    Rect value{};
    icall::Get_Camera_INTERNAL_get_pixelRect()(this, &value);
    return value;
}

void Camera::INTERNAL_get_pixelRect(Rect* value)
{
    icall::Get_Camera_INTERNAL_get_pixelRect()(this, value);
}

RenderTexture* Camera::get_targetTexture()
{
    // A compile-time downcast with no type check; a null answer stays null.
    return static_cast<RenderTexture*>(icall::Get_Camera_get_targetTexture()(this));
}

void Camera::set_targetTexture(RenderTexture* value)
{
    icall::Get_Camera_set_targetTexture()(this, value);
}

Vector3 Camera::WorldToScreenPoint(Vector3 position)
{
    // Unlike get_rect, the native entry returns its result by value, so no local is needed.
    return icall::Get_Camera_INTERNAL_CALL_WorldToScreenPoint()(this, &position);
}

// Static, with the camera as an ordinary argument, so self reaches the native call exactly as the
// caller passed it.
Vector3 Camera::INTERNAL_CALL_WorldToScreenPoint(Camera* self, Vector3* position)
{
    return icall::Get_Camera_INTERNAL_CALL_WorldToScreenPoint()(self, position);
}

Vector3 Camera::WorldToViewportPoint(Vector3 position)
{
    return icall::Get_Camera_INTERNAL_CALL_WorldToViewportPoint()(this, &position);
}

Vector3 Camera::INTERNAL_CALL_WorldToViewportPoint(Camera* self, Vector3* position)
{
    return icall::Get_Camera_INTERNAL_CALL_WorldToViewportPoint()(self, position);
}

Vector3 Camera::ViewportToWorldPoint(Vector3 position)
{
    return icall::Get_Camera_INTERNAL_CALL_ViewportToWorldPoint()(this, &position);
}

Vector3 Camera::INTERNAL_CALL_ViewportToWorldPoint(Camera* self, Vector3* position)
{
    return icall::Get_Camera_INTERNAL_CALL_ViewportToWorldPoint()(self, position);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 position)
{
    return icall::Get_Camera_INTERNAL_CALL_ScreenToWorldPoint()(this, &position);
}

Vector3 Camera::INTERNAL_CALL_ScreenToWorldPoint(Camera* self, Vector3* position)
{
    return icall::Get_Camera_INTERNAL_CALL_ScreenToWorldPoint()(self, position);
}

Vector3 Camera::ScreenToViewportPoint(Vector3 position)
{
    return icall::Get_Camera_INTERNAL_CALL_ScreenToViewportPoint()(this, &position);
}

Vector3 Camera::INTERNAL_CALL_ScreenToViewportPoint(Camera* self, Vector3* position)
{
    return icall::Get_Camera_INTERNAL_CALL_ScreenToViewportPoint()(self, position);
}

Ray Camera::ScreenPointToRay(Vector3 position)
{
    return icall::Get_Camera_INTERNAL_CALL_ScreenPointToRay()(this, &position);
}

Ray Camera::INTERNAL_CALL_ScreenPointToRay(Camera* self, Vector3* position)
{
    return icall::Get_Camera_INTERNAL_CALL_ScreenPointToRay()(self, position);
}

Camera* Camera::get_main()
{
    // No receiver is passed: the engine is asked for the camera on each call, and callers must be
    // ready for null.
    return static_cast<Camera*>(icall::Get_Camera_get_main()());
}

Camera* Camera::get_current()
{
    return static_cast<Camera*>(icall::Get_Camera_get_current()());
}

int32_t Camera::get_allCamerasCount()
{
    return icall::Get_Camera_get_allCamerasCount()();
}

int32_t Camera::GetAllCameras(vantor::ManagedArray* cameras)
{
    // Sizing the array with get_allCamerasCount first avoids the exception raised for a short one.
    return icall::Get_Camera_GetAllCameras()(cameras);
}

void Camera::Render()
{
    icall::Get_Camera_Render()(this);
}

bool Camera::RenderToCubemap(RenderTexture* cubemap, int32_t faceMask)
{
    // A faceMask of 33 (bits 0 and 5) selects faces 0 and 5; 63 selects all six.
    return icall::BoolResult(icall::Get_Camera_Internal_RenderToCubemapRT()(this, cubemap, faceMask));
}

bool Camera::Internal_RenderToCubemapRT(RenderTexture* cubemap, int32_t faceMask)
{
    return icall::BoolResult(icall::Get_Camera_Internal_RenderToCubemapRT()(this, cubemap, faceMask));
}

// No fields are listed because Camera declares none of its own.
VANTOR_CLASS_BEGIN(Camera, "KavraEngine", "Camera", Behaviour, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
} // namespace kavraengine

VANTOR_ENUM_BEGIN(kavraengine::CameraClearFlags, "KavraEngine", "CameraClearFlags")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(kavraengine::TransparencySortMode, "KavraEngine", "TransparencySortMode")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(kavraengine::DepthTextureMode, "KavraEngine", "DepthTextureMode")
VANTOR_CLASS_END()
