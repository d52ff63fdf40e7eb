#pragma once

// Light (class 108): the component that lights renderers. It stores the light's kind, colour, intensity,
// range, spot angle, cookie, shadow settings, flare, halo and lightmapping choice, and keeps the values
// derived from them current: the colour the shaders receive, the texture and matrix that shape the light,
// the shader keyword of its kind and a cached fixed-function light record. While it is enabled on an
// active game object it is linked into the light manager's list, from which every camera picks the lights
// it sees; the render loops call its set-up operations to put it on the device for one pass.
// Main thread only.

#include <cstdint>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/LightListElement.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Texture/Texture.h"

class GfxDevice;

enum LightType : int
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,
};

enum LightShadows : int
{
    kLightShadowsNone = 0,
    kLightShadowsHard = 1,
    kLightShadowsSoft = 2,
};

enum LightRenderMode : int
{
    kLightRenderModeAuto = 0,
    kLightRenderModeImportant = 1,
    kLightRenderModeNotImportant = 2,
};

// How an actually lightmapped light still lights in real time.
enum LightmappingMode : int
{
    kLightmappingRealtimeOnly = 0,
    kLightmappingAuto = 1,
    kLightmappingBakedOnly = 2,
};

// The matrix a light's texture is sampled through (GetLightMatrix).
enum LightTextureMatrixMode : int
{
    kLightMatrixSpot = 0,
    kLightMatrixPoint = 1,
    kLightMatrixDirectionalCookie = 2,
    kLightMatrixNone = 3,
};

// The light keywords, in keyword-index order: "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT",
// "POINT_COOKIE".
enum LightKeyword : int
{
    kLightKeywordSpot = 0,
    kLightKeywordDirectional = 1,
    kLightKeywordDirectionalCookie = 2,
    kLightKeywordPoint = 3,
    kLightKeywordPointCookie = 4,
    kLightKeywordCount = 5
};

// A light's shadow settings: six 4-byte fields.
struct LightShadowSettings
{
    int m_Type = kLightShadowsNone;
    // -1: the quality level's shadow resolution.
    int m_Resolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_Softness = 4.0f;
    float m_SoftnessFade = 1.0f;

    void Reset() { *this = LightShadowSettings(); }

    static const char* GetTypeString() { return "ShadowSettings"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 24;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Type, "m_Type", kMetaManagerSettings);
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_Strength, "m_Strength");
        transfer.Transfer(m_Bias, "m_Bias");
        transfer.Transfer(m_Softness, "m_Softness");
        transfer.Transfer(m_SoftnessFade, "m_SoftnessFade");
    }
};

// The light's flare asset reference, stored as "PPtr<Flare>". The flare asset class is the flares'; the
// light only keeps the instance ID and asks whether it resolves.
struct FlareReference
{
    int32_t m_InstanceID = 0;
    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }
    static const char* GetTypeString() { return "PPtr<Flare>"; }
    bool IsNull() const { return m_InstanceID == 0; }
};

// The halo and flare managers as a light reaches them. An empty entry does nothing: a light then has no
// halo record (handle 0) and no flare slot (-1). Installed by the flares and halos; not copied.
struct LightHaloFlareHooks
{
    // A new halo record's handle; 0 = none could be made.
    int (*addHalo)();
    void (*updateHalo)(int handle, const Vector3f& position, const uint8_t color[4], uint32_t layerMask,
                       float size);
    void (*deleteHalo)(int handle);
    // A new flare slot; -1 = none.
    int (*addFlare)();
    void (*updateFlare)(int handle, int flareInstanceID, const Vector3f& positionOrDirection, bool directional,
                        const ColorRGBAf& color, uint32_t layerMask, uint32_t ignoreLayers, float brightness,
                        float fadeSpeed);
    void (*deleteFlare)(int handle);
    // Whether a flare asset reference resolves (loaded on demand).
    bool (*flareResolves)(int flareInstanceID);
};
// Null uninstalls.
void SetLightHaloFlareHooks(const LightHaloFlareHooks* hooks);
const LightHaloFlareHooks& GetLightHaloFlareHooks();

class Light : public Behaviour, public LightListElement
{
    DECLARE_OBJECT_CLASS(Light, Behaviour)

    Light(MemoryLabel label, ObjectCreateMode mode);
    // Unlinks from the light list (the list element's destructor) and gives back halo and flare.
    ~Light() override;

    // The "OnTransformChanged" handler.
    static void InitializeClass();
    // Forgets the cached "_LightTexture0" name: it dies with the shader system's names.
    static void CleanupClass();

    // Behaviour's step; unless bit 0 of the mode is set, an added light refreshes its transform copy,
    // halo and flare; then the cached vertex light is dropped and Precalc runs.
    void OnAfterLoad(int mode) override;
    // Cookie kinds (a cube map only on a point light, a square cookie on a spot light) and the clamps.
    void CheckConsistency() override;
    // A white point light of range 10, intensity 1, spot angle 30, all layers, no shadows.
    void Reset() override;

    // Stored form (version 3) after Behaviour's: "m_Type", "m_Color", "m_Intensity", "m_Range",
    // "m_SpotAngle", "m_CookieSize", "m_Shadows", "m_Cookie", "m_DrawHalo", "m_ActuallyLightmapped"
    // (aligned after it), "m_Flare", "m_RenderMode", "m_CullingMask", "m_Lightmapping".
    DECLARE_OBJECT_SERIALIZE()

    // Recomputes the derived values: light texture, matrix mode and keyword by type, the final colour,
    // the spot cotangent and secant, then the halo and the flare.
    void Precalc();

    int GetType() const { return m_Type; }
    void SetType(int type);
    const ColorRGBAf& GetColor() const { return m_Color; }
    // Stores the colour, drops the cached vertex light, Precalc.
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Intensity; }
    // Clamped to 0..8 (NaN stores 0), then as SetColor.
    void SetIntensity(float intensity);
    float GetRange() const { return m_Range; }
    void SetRange(float range);
    float GetSpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float angle);
    float GetCookieSize() const { return m_CookieSize; }
    void SetCookieSize(float size);
    PPtr<Texture> GetCookie() const { return m_Cookie; }
    void SetCookie(PPtr<Texture> cookie);
    bool GetDrawHalo() const { return m_DrawHalo; }
    void SetDrawHalo(bool draw);
    FlareReference GetFlare() const { return m_Flare; }
    void SetFlare(int flareInstanceID);
    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode) { m_RenderMode = mode; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    int GetLightmappingMode() const { return m_Lightmapping; }
    void SetLightmappingMode(int mode) { m_Lightmapping = mode; }
    bool GetActuallyLightmapped() const { return m_ActuallyLightmapped; }
    void SetActuallyLightmapped(bool value) { m_ActuallyLightmapped = value; }

    const LightShadowSettings& GetShadowSettings() const { return m_Shadows; }
    int GetShadows() const { return m_Shadows.m_Type; }
    // Stores the shadow type only; nothing is recomputed.
    void SetShadows(int shadows) { m_Shadows.m_Type = shadows; }
    void SetShadowType(int shadows) { m_Shadows.m_Type = shadows; }
    float GetShadowStrength() const { return m_Shadows.m_Strength; }
    // Stored unclamped; nothing is recomputed.
    void SetShadowStrength(float strength) { m_Shadows.m_Strength = strength; }
    float& ShadowStrengthField() { return m_Shadows.m_Strength; }
    // The stored resolution, or the quality level's when it is -1 (0 without quality settings).
    int GetShadowResolution() const;

    // Derived values.
    const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }
    float GetCotanHalfSpotAngle() const { return m_CotanHalfSpotAngle; }
    float GetInvCosHalfSpotAngle() const { return m_InvCosHalfSpotAngle; }
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocalMatrix; }
    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    PPtr<Texture> GetLightTexture() const { return m_LightTexture; }
    int GetLightTextureMatrixMode() const { return m_LightTextureMatrixMode; }
    int GetLightKeyword() const { return m_LightKeyword; }
    int GetHaloHandle() const { return m_HaloHandle; }
    int GetFlareHandle() const { return m_FlareHandle; }
    bool IsVertexLightDataValid() const { return m_VertexLightDataValid; }
    const GfxVertexLight& GetCachedVertexLightData() const { return m_VertexLightData; }

    // The transform's forward (+z) axis in world space; (0, 0, 1) without a game object.
    Vector3f GetForwardDirection() const;
    // Minus the forward axis: where directional light comes from.
    Vector3f GetBackwardDirection() const { return -GetForwardDirection(); }
    // Whether the cookie resolves to a texture.
    bool HasCookie() const;

    // Spot lights need range and spot angle >= 0.001, point lights range >= 1e-8; directional and area
    // lights are always valid. NaN values are not valid.
    bool IsValidToRender() const;

    // "_LightColor0" = final colour times scale; a resolving light texture becomes "_LightTexture0" on the
    // global property sheet.
    void SetLightColorAndTexture(float scale) const;
    // Exactly this light's keyword among the five light keywords in the global keyword set.
    void SetLightKeyword() const;
    // The light's texture-space matrix times m into out; matrix mode 3 leaves out untouched.
    void GetLightMatrix(const Matrix4x4f& m, Matrix4x4f& out) const;
    // The fixed-function record; an unsupported type logs "Unsupported light type".
    void GetVertexLightData(GfxVertexLight& out) const;
    // The cached record (refilled when dropped) with its colour scaled, handed to the device's SetLight.
    void SetupVertexLight(int index, float scale);

    // Halo and flare records refreshed, made or given back by the light's state.
    void UpdateHalo();
    void UpdateFlare();

    // Refreshes the copy of the transform's world-to-light matrix (scale ignored) and position.
    void RefreshTransform();
    // The "OnTransformChanged" handler's work.
    void TransformChanged();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void DeleteHaloAndFlare();

    // Stored.
    int m_Type = kLightPoint;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    float m_SpotAngle = 30.0f;
    float m_CookieSize = 10.0f;
    LightShadowSettings m_Shadows;
    PPtr<Texture> m_Cookie;
    bool m_DrawHalo = false;
    bool m_ActuallyLightmapped = false;
    FlareReference m_Flare;
    int m_RenderMode = kLightRenderModeAuto;
    CameraLayerMask m_CullingMask;
    int m_Lightmapping = kLightmappingAuto;

    // Run time.
    Matrix4x4f m_WorldToLocalMatrix = Matrix4x4f::Identity();
    Vector3f m_WorldPosition{0.0f, 0.0f, 0.0f};
    ColorRGBAf m_FinalColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_CotanHalfSpotAngle = 3.7320508f;
    float m_InvCosHalfSpotAngle = 1.0352762f;
    PPtr<Texture> m_LightTexture;
    int m_LightTextureMatrixMode = kLightMatrixPoint;
    int m_LightKeyword = kLightKeywordDirectional;
    int m_HaloHandle = 0;
    int m_FlareHandle = -1;
    GfxVertexLight m_VertexLightData{};
    bool m_VertexLightDataValid = false;
};

// 25 / range² and 25: the quadratic falloff 1 / (1 + (25 / range²) d²) of point and spot lights.
inline float LightQuadraticAttenuation(float range)
{
    return 25.0f / (range * range);
}
float AttenuateDistanceSquared(const Light& light, float distanceSquared);
// The curve the built-in attenuation texture samples: 1 / (25 t + 1), faded to 0 between 0.64 and 1.
float AttenuationTextureCurve(float t);

// The scissor of one light's pass: the light's viewport-relative rectangle in the viewport's pixels,
// rounded, flipped to the device's origin, set on the device.
void SetScissorFromLightRect(const Rectf& lightRect, const GfxRect& viewport, GfxDevice& device);
// Puts the scissor state saved before the pass back.
void RestoreScissor(bool enabled, const GfxRect& rect, GfxDevice& device);
