/*
 * Holds a scene's fog, ambient, skybox, halo and flare values and pushes them to where drawing
 * reads them: the global fog mode, the device's built-in vectors and the global property sheet.
 * Loading ends in OnAfterLoad, which pushes the fog and the textures, while the ambient colour
 * waits for ApplyAmbient. The plain setters only store, so code that changes a fog field through
 * them has to call ApplyFog before the device sees it. The light manager is reached through a hook
 * table whose pointer and entry are both tested at each use.
 */
#include "Runtime/Camera/RenderSettings.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/PropertySheet.h"

namespace
{
// Borrowed pointer, read anew at each use, so the table has to stay alive until another one or
// null is installed.
const RenderSettingsLightHooks* s_LightHooks = nullptr;

// The instance ID of the built-in "Soft.psd" cookie last found (0: none yet).
int s_SoftCookieID = 0;

void SetBuiltinVectorAll(GfxDevice& device, const char* name, float value)
{
    // A name that is not a built-in vector is skipped silently; a known one gets the value in all
    // four components, so a shader may read whichever it likes.
    int index = -1;
    if (FindBuiltinVector(name, index))
        device.GetBuiltinParamValues().GetVector(index) = Vector4f(value, value, value, value);
}

void SetGlobalTexture(const char* name, Texture* texture)
{
    // Before the global sheet exists the texture is dropped without an error, so the call has to
    // be repeated once there is one.
    Surfex::PropertySheet* sheet = Surfex::GetGlobalPropertySheet();
    if (sheet != nullptr)
        sheet->SetTexture(ShaderPropertyName::Init(name), texture);
}
} // namespace

void SetRenderSettingsLightHooks(const RenderSettingsLightHooks* hooks)
{
    s_LightHooks = hooks;
}

const RenderSettingsLightHooks* GetRenderSettingsLightHooks()
{
    return s_LightHooks;
}

ColorRGBAf ColorForActiveColorSpace(const ColorRGBAf& color)
{
    if (GetActiveColorSpace() != kLinearColorSpace)
        return color;
    // The gamma curve applies to colour only, so alpha is passed through.
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}

// Colours and strengths start at 0 here but at visible values in Reset (fog grey 0.5, ambient
// 0.2), so an object that was neither reset nor loaded is black.
RenderSettings::RenderSettings(MemoryLabel label, ObjectCreateMode mode)
    : LevelGameManager(label, mode), m_Fog(false), m_FogColor(0.0f, 0.0f, 0.0f, 0.0f), m_FogMode(3),
      m_FogDensity(0.01f), m_LinearFogStart(0.0f), m_LinearFogEnd(300.0f), m_AmbientLight(0.0f, 0.0f, 0.0f, 0.0f),
      m_HaloStrength(0.0f), m_FlareStrength(0.0f), m_FlareFadeSpeed(3.0f)
{
}

RenderSettings::~RenderSettings() = default;

void RenderSettings::InitializeClass()
{
    // Lets data that names the field "m_Ambient" load into the name Transfer uses; it has to be
    // registered before such data is read.
    RegisterFieldNameConversion("RenderSettings", "m_Ambient", "m_AmbientLight");
    if (s_LightHooks != nullptr && s_LightHooks->createLightManager != nullptr)
        s_LightHooks->createLightManager();
}

void RenderSettings::CleanupClass()
{
    if (s_LightHooks != nullptr && s_LightHooks->destroyLightManager != nullptr)
        s_LightHooks->destroyLightManager();
}

void RenderSettings::Reset()
{
    Super::Reset();
    m_Fog = false;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_FogMode = 3;
    m_FogDensity = 0.01f;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    m_SkyboxMaterial = PPtr<Kavra::Material>();
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_HaloTexture = PPtr<Texture2D>();
    m_SpotCookie = PPtr<Texture2D>();
}

void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN is out of range too: it becomes 0.
    m_FogDensity = m_FogDensity >= 0.0f ? std::min(m_FogDensity, 1.0f) : 0.0f;
    // The comparison is false for NaN, so 1.7 becomes 1, while -0.2 and NaN both become 0.
    m_HaloStrength = m_HaloStrength >= 0.0f ? std::min(m_HaloStrength, 1.0f) : 0.0f;
}

void RenderSettings::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    SetGlobalTexture("_LightTextureB0", GetAttenuationTexture());
    ApplyFog();
    ApplyHaloTexture();
    // The device is optional here as in ApplyFog and ApplyAmbient; without one the global textures
    // and the fog mode are still set.
    if (IsGfxDevicePresent())
        GetGfxDevice().DisableLights(0);
    if ((mode & 1) == 0 && s_LightHooks != nullptr && s_LightHooks->refreshLoadedLights != nullptr)
        s_LightHooks->refreshLoadedLights();
}

template <class TransferFunction> void RenderSettings::Transfer(TransferFunction& transfer)
{
    // A remapping pass visits references only. A new PPtr field has to be added to both branches,
    // or its ID would be stored but not remapped.
    if constexpr (TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kMetaManagerSettings);
        transfer.Transfer(m_HaloTexture, "m_HaloTexture");
        transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    }
    else
    {
        transfer.Transfer(m_Fog, "m_Fog", kMetaManagerSettings);
        // Pads after the one-byte bool so that the colour starts aligned. The order of these calls
        // is the stored layout.
        transfer.Align();
        transfer.Transfer(m_FogColor, "m_FogColor", kMetaManagerSettings);
        transfer.Transfer(m_FogMode, "m_FogMode", kMetaManagerSettings);
        transfer.Transfer(m_FogDensity, "m_FogDensity", kMetaManagerSettings);
        transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kMetaManagerSettings);
        transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kMetaManagerSettings);
        transfer.Transfer(m_AmbientLight, "m_AmbientLight", kMetaManagerSettings);
        transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kMetaManagerSettings);
        transfer.Transfer(m_HaloStrength, "m_HaloStrength");
        transfer.Transfer(m_FlareStrength, "m_FlareStrength");
        transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
        transfer.Transfer(m_HaloTexture, "m_HaloTexture");
        transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    }
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)

void RenderSettings::ApplyFog()
{
    // Fog off is expressed as mode 0 without touching m_FogMode, so switching fog on again brings
    // back the chosen mode.
    const int mode = m_Fog ? m_FogMode : 0;
    Surfex::SetGlobalFogMode(mode);
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    // With fog off the range is pushed far away: for linear fog, (end - d) / (end - start) at
    // distance 500 is 19500 / 10000 = 1.95, which clamps to 1, no fog. Density 0 does the same for
    // the exponential modes.
    SetBuiltinVectorAll(device, "kavra_FogStart", mode != 0 ? m_LinearFogStart : 10000.0f);
    SetBuiltinVectorAll(device, "kavra_FogEnd", mode != 0 ? m_LinearFogEnd : 20000.0f);
    SetBuiltinVectorAll(device, "kavra_FogDensity", mode != 0 ? m_FogDensity : 0.0f);
    int index = -1;
    if (FindBuiltinVector("kavra_FogColor", index))
    {
        const ColorRGBAf color = ColorForActiveColorSpace(m_FogColor);
        device.GetBuiltinParamValues().GetVector(index) = Vector4f(color.r, color.g, color.b, color.a);
    }
}

ColorRGBAf RenderSettings::GetDeviceAmbient() const
{
    const ColorRGBAf color = ColorForActiveColorSpace(m_AmbientLight);
    // In a gamma colour space the default ambient (0.2, 0.2, 0.2, 1) reaches the device as (0.1,
    // 0.1, 0.1, 0.5).
    return ColorRGBAf(color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, color.a * 0.5f);
}

void RenderSettings::ApplyAmbient()
{
    if (IsGfxDevicePresent())
        GetGfxDevice().SetAmbient(GetDeviceAmbient());
}

float RenderSettings::GetFogStrength(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    // With density 0.01 and distance 100, f is 1 and the strength 1 - 1/e, about 0.63. Squaring
    // makes the sign of the distance irrelevant.
    const float f = m_FogDensity * distance;
    return 1.0f - std::exp(-(f * f));
}

void RenderSettings::ApplyHaloTexture()
{
    // No built-in halo falloff texture exists yet: without a texture of its own nothing is bound.
    SetGlobalTexture("_HaloFalloff", m_HaloTexture.Get());
}

Texture2D* RenderSettings::GetDefaultSpotCookie()
{
    if (Texture2D* cookie = m_SpotCookie.Get())
        return cookie;
    // The registry is asked only while the remembered ID does not resolve.
    if (Texture2D* remembered = PPtr<Texture2D>::Dereference(s_SoftCookieID))
        return remembered;
    ILoadingServices* loading = GetLoadingServices();
    Object* found = loading != nullptr ? loading->GetBuiltinResource(ClassID::Texture2D, "Soft.psd") : nullptr;
    Texture2D* texture = ObjectDynamicCast<Texture2D>(found);
    // An ID is kept instead of a pointer, so a destroyed texture just stops resolving. A failed
    // lookup stores 0 and the next call asks again.
    s_SoftCookieID = texture != nullptr ? texture->GetInstanceID() : 0;
    return texture;
}

void RenderSettings::SetFogEndDistanceFromScript(float distance)
{
    m_LinearFogEnd = distance;
    ApplyFog();
}

void RenderSettings::SetAmbientLightFromScript(const ColorRGBAf& color)
{
    m_AmbientLight = color;
    ApplyFog();
}

Kavra::Material* RenderSettings::GetSkyboxMaterial() const
{
    return m_SkyboxMaterial.Get();
}

void RenderSettings::SetSkyboxMaterial(Kavra::Material* material)
{
    m_SkyboxMaterial = material;
}

// Stores the reference only; "_HaloFalloff" keeps the earlier texture until OnAfterLoad runs
// again.
void RenderSettings::SetHaloTexture(Texture2D* texture)
{
    m_HaloTexture = texture;
}

void RenderSettings::SetSpotCookie(Texture2D* texture)
{
    m_SpotCookie = texture;
}

RenderSettings* GetRenderSettingsPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
    // The context hands out a plain Object, so the class ID is checked before the static_cast; an
    // empty slot or an object of another class gives null.
    if (manager == nullptr || manager->GetClassID() != ClassID::RenderSettings)
        return nullptr;
    return static_cast<RenderSettings*>(manager);
}
