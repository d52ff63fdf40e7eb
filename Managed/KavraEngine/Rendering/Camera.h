#pragma once

// KavraEngine.Camera: a camera component as scripts drive it (projection, viewport, clear, depth order,
// target texture, manual rendering, picking). Its state lives in the native camera; setters store what
// they are given. A destroyed camera raises System.NullReferenceException on the native side.

#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Ray.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Component.h"

namespace kavraengine
{
struct RenderTexture;

enum class CameraClearFlags : int32_t
{
    Skybox = 1,
    SolidColor = 2,
    Depth = 3,
    Nothing = 4,
};

enum class TransparencySortMode : int32_t
{
    Default = 0,
    Perspective = 1,
    Orthographic = 2,
};

enum class DepthTextureMode : int32_t
{
    None = 0,
    Depth = 1,
    DepthNormals = 2,
};

struct Camera : Behaviour
{
    VANTOR_DECLARE_CLASS(Camera);

    float get_fieldOfView();
    void set_fieldOfView(float value);
    float get_nearClipPlane();
    void set_nearClipPlane(float value);
    float get_farClipPlane();
    void set_farClipPlane(float value);
    // The effective state: the flag, and what the device and quality settings allow.
    bool get_hdr();
    float get_orthographicSize();
    void set_orthographicSize(float value);
    bool get_orthographic();
    void set_orthographic(bool value);
    TransparencySortMode get_transparencySortMode();
    void set_transparencySortMode(TransparencySortMode value);
    // The orthographic flag again, through get_orthographic's slot.
    bool GetOrthographicSecondAccessor();
    float get_depth();
    // Re-sorts the cameras while this one is enabled on an active game object.
    void set_depth(float value);
    float get_aspect();
    void set_aspect(float value);
    int32_t get_cullingMask();
    void set_cullingMask(int32_t value);
    int32_t get_eventMask();
    void set_eventMask(int32_t value);
    void set_backgroundColor(Color value);
    void INTERNAL_set_backgroundColor(Color* value);
    // Normalized viewport rectangle.
    Rect get_rect();
    void set_rect(Rect value);
    void INTERNAL_get_rect(Rect* value);
    void INTERNAL_set_rect(Rect* value);
    // In the target's pixels.
    Rect get_pixelRect();
    void INTERNAL_get_pixelRect(Rect* value);
    // Null: the screen.
    RenderTexture* get_targetTexture();
    void set_targetTexture(RenderTexture* value);
    CameraClearFlags get_clearFlags();
    void set_clearFlags(CameraClearFlags value);

    Vector3 WorldToScreenPoint(Vector3 position);
    Vector3 WorldToViewportPoint(Vector3 position);
    Vector3 ViewportToWorldPoint(Vector3 position);
    Vector3 ScreenToWorldPoint(Vector3 position);
    Vector3 ScreenToViewportPoint(Vector3 position);
    Ray ScreenPointToRay(Vector3 position);
    static Vector3 INTERNAL_CALL_WorldToScreenPoint(Camera* self, Vector3* position);
    static Vector3 INTERNAL_CALL_WorldToViewportPoint(Camera* self, Vector3* position);
    static Vector3 INTERNAL_CALL_ViewportToWorldPoint(Camera* self, Vector3* position);
    static Vector3 INTERNAL_CALL_ScreenToWorldPoint(Camera* self, Vector3* position);
    static Vector3 INTERNAL_CALL_ScreenToViewportPoint(Camera* self, Vector3* position);
    static Ray INTERNAL_CALL_ScreenPointToRay(Camera* self, Vector3* position);

    // The enabled camera of the first game object tagged "MainCamera"; may be null.
    static Camera* get_main();
    // The camera rendering now; may be null.
    static Camera* get_current();
    static int32_t get_allCamerasCount();
    // The on-screen cameras, then the off-screen ones, then nulls; the number of cameras. A null array
    // raises System.NullReferenceException, a short one System.ArgumentException (nothing written).
    static int32_t GetAllCameras(vantor::ManagedArray* cameras);

    // One frame now into the target.
    void Render();
    // The faces whose bits are set (bit i: face i) into a cube render texture; false (logged) for null
    // or a texture that is not a cube.
    bool RenderToCubemap(RenderTexture* cubemap, int32_t faceMask);
    bool Internal_RenderToCubemapRT(RenderTexture* cubemap, int32_t faceMask);
    DepthTextureMode get_depthTextureMode();
    void set_depthTextureMode(DepthTextureMode value);
};
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::CameraClearFlags);
VANTOR_DECLARE_ENUM(kavraengine::TransparencySortMode);
VANTOR_DECLARE_ENUM(kavraengine::DepthTextureMode);
