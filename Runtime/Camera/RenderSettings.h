#pragma once

// RenderSettings (class 104): a scene's lighting environment, one per loaded scene (manager-context slot
// 18): fog, the ambient light, the default skybox material, halo and flare strengths, the halo falloff
// texture and the default spot-light cookie. Fog and its textures reach the graphics device and the global
// shader properties when the settings are loaded (OnAfterLoad) or changed through the script setters; the
// ambient light reaches the device only when a render loop calls ApplyAmbient before a camera's objects.
// Changing a field in memory in any other way has no visible effect until one of these runs.
// Main thread only.

#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"

namespace Kavra
{
class Material;
}
class Texture2D;
class GfxDevice;

class RenderSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(RenderSettings, LevelGameManager)

    // Fog off, mode 3, density 0.01, linear fog 0..300, flare fade speed 3, no references; the colours and
    // strengths are only set by Reset.
    RenderSettings(MemoryLabel label, ObjectCreateMode mode);
    ~RenderSettings() override;

    // The "m_Ambient" field-name conversion, then the light manager's creation (light hooks).
    static void InitializeClass();
    // The light manager's destruction (light hooks).
    static void CleanupClass();

    // Every value field to its default.
    void Reset() override;
    // The manager's step, then: the light attenuation texture as "_LightTextureB0", ApplyFog, the halo
    // texture as "_HaloFalloff", every fixed-function light off; outside a file load (bit 0 of the mode
    // clear) the loaded lights refresh their halos and flares (light hooks).
    void OnAfterLoad(int mode) override;
    // Density and halo strength clamped into 0..1.
    void CheckConsistency() override;

    // Stored form: 13 fields (see RenderSettings.cpp), the manager's (empty) part after them.
    DECLARE_OBJECT_SERIALIZE()

    // The global fog mode ("m_FogMode" with fog on, else 0) and the device's fog values: start, end and
    // density 10000, 20000 and 0 with fog off; the fog colour linearised in a linear colour space.
    void ApplyFog();
    // The ambient colour to the device: linearised in a linear colour space, then all four components
    // times 0.5.
    void ApplyAmbient();
    // The device ambient ApplyAmbient hands over.
    ColorRGBAf GetDeviceAmbient() const;
    // 0 with fog off; else 1 - exp(-(density * distance)^2), whatever the fog mode.
    float GetFogStrength(float distance) const;
    // "m_SpotCookie" when it resolves; else the built-in "Soft.psd" texture (see the .cpp for its cache).
    Texture2D* GetDefaultSpotCookie();

    // Script setters: the fog end distance applies at once; the ambient light at the next render loop's
    // ApplyAmbient (the setter re-applies the fog only).
    void SetFogEndDistanceFromScript(float distance);
    void SetAmbientLightFromScript(const ColorRGBAf& color);

    // Stored values.
    bool GetUseFog() const { return m_Fog; }
    void SetUseFog(bool fog) { m_Fog = fog; }
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    void SetFogColor(const ColorRGBAf& color) { m_FogColor = color; }
    int GetFogMode() const { return m_FogMode; }
    void SetFogMode(int mode) { m_FogMode = mode; }
    float GetFogDensity() const { return m_FogDensity; }
    void SetFogDensity(float density) { m_FogDensity = density; }
    float GetLinearFogStart() const { return m_LinearFogStart; }
    void SetLinearFogStart(float start) { m_LinearFogStart = start; }
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    void SetLinearFogEnd(float end) { m_LinearFogEnd = end; }
    const ColorRGBAf& GetAmbientLight() const { return m_AmbientLight; }
    void SetAmbientLight(const ColorRGBAf& color) { m_AmbientLight = color; }
    Kavra::Material* GetSkyboxMaterial() const;
    void SetSkyboxMaterial(Kavra::Material* material);
    float GetHaloStrength() const { return m_HaloStrength; }
    void SetHaloStrength(float strength) { m_HaloStrength = strength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    void SetFlareStrength(float strength) { m_FlareStrength = strength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
    void SetFlareFadeSpeed(float speed) { m_FlareFadeSpeed = speed; }
    int GetHaloTextureID() const { return m_HaloTexture.GetInstanceID(); }
    void SetHaloTexture(Texture2D* texture);
    int GetSpotCookieID() const { return m_SpotCookie.GetInstanceID(); }
    void SetSpotCookie(Texture2D* texture);

private:
    void ApplyHaloTexture();

    bool m_Fog;
    ColorRGBAf m_FogColor;
    int m_FogMode;
    float m_FogDensity;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    ColorRGBAf m_AmbientLight;
    PPtr<Kavra::Material> m_SkyboxMaterial;
    float m_HaloStrength;
    float m_FlareStrength;
    float m_FlareFadeSpeed;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Texture2D> m_SpotCookie;
};

// The current scene's render settings (manager-context slot 18), or null.
RenderSettings* GetRenderSettingsPtr();

// What the render settings call in the light manager: its creation and destruction with this class's
// initialise and clean-up callbacks, and the halo and flare refresh of every loaded light from OnAfterLoad
// outside a file load. Installed before the class callbacks run; not owned. Empty entries do nothing.
struct RenderSettingsLightHooks
{
    void (*createLightManager)();
    void (*destroyLightManager)();
    void (*refreshLoadedLights)();
};
// Null uninstalls. The table is not copied.
void SetRenderSettingsLightHooks(const RenderSettingsLightHooks* hooks);
const RenderSettingsLightHooks* GetRenderSettingsLightHooks();

// The gamma-to-linear conversion of r, g and b in a linear colour space (alpha unchanged); the colour as
// it is otherwise.
ColorRGBAf ColorForActiveColorSpace(const ColorRGBAf& color);
