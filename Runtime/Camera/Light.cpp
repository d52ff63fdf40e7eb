/*
 * Holds a light's settings and derives from them what rendering needs: final colour, light
 * texture, keyword, spot factors and a cached vertex-light block. Setters and loading store the
 * fields and then run Precalc(), which recomputes the derived values and brings the halo and flare
 * into line. Transform changes reach the light by message and refresh its cached world position
 * and matrix while it is registered with the light manager. Halos and flares live behind a table
 * of hooks, and the light owns the handles it gets from there. The device functions at the end
 * read the derived values, so Precalc() must have run before them.
 */
#include "Runtime/Camera/Light.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/LightSceneSettings.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Stands in when no hooks are installed, so the table pointer is never null. Its entries are null,
// which is why each call through the table tests its entry first.
const LightHaloFlareHooks kNoHaloFlareHooks = {};
const LightHaloFlareHooks* s_HaloFlareHooks = &kNoHaloFlareHooks;

ShaderPropertyNameID s_LightTexture0 = -1;

ShaderPropertyNameID LightTexture0Name()
{
    // -1 means not looked up yet; CleanupClass() returns to that state and the next call fetches
    // the ID again.
    if (s_LightTexture0 == -1)
        s_LightTexture0 = ShaderPropertyName::Init("_LightTexture0");
    return s_LightTexture0;
}

int BuiltinVectorIndex(const char* name)
{
    int index = -1;
    return FindBuiltinVector(name, index) ? index : -1;
}

void OnTransformChangedHandler(Object* receiver, int, MessageData&)
{
    static_cast<Light*>(receiver)->TransformChanged();
}

// A clamp that takes NaN to the lower bound.
float ClampOrLow(float value, float low, float high)
{
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}

uint8_t ChannelByte(float value)
{
    const float clamped = ClampOrLow(value, 0.0f, 1.0f);
    // Adding 0.5 rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128.
    return uint8_t(clamped * 255.0f + 0.5f);
}

bool IsCubemap(const Texture& texture)
{
    return texture.GetClassID() == ClassID::Cubemap;
}

bool GameObjectActive(const Light& light)
{
    const GameObject* gameObject = light.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}
} // namespace

void SetLightHaloFlareHooks(const LightHaloFlareHooks* hooks)
{
    s_HaloFlareHooks = hooks != nullptr ? hooks : &kNoHaloFlareHooks;
}

const LightHaloFlareHooks& GetLightHaloFlareHooks()
{
    return *s_HaloFlareHooks;
}

Light::Light(MemoryLabel label, ObjectCreateMode mode) : Behaviour(label, mode)
{
}

Light::~Light()
{
    // The light leaves its list and gives back both handles, so neither a list entry nor a halo or
    // flare outlives it.
    RemoveFromList();
    DeleteHaloAndFlare();
}

void Light::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kTransformChanged, &OnTransformChangedHandler,
                                       kMessageParamInt);
    LightTexture0Name();
}

void Light::CleanupClass()
{
    // The property names die with the shader system: a later start-up hands "_LightTexture0" a new ID,
    // and a light setting the old one would leave the programs' cookie sampler on the default texture.
    s_LightTexture0 = -1;
}

void Light::Reset()
{
    Super::Reset();
    m_Shadows.Reset();
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    // The cotangent and inverse cosine of 15 degrees, half the default spot angle, equal to what
    // Precalc() computes for 30. A new default angle needs both changed.
    m_CotanHalfSpotAngle = 3.7320508f;
    m_InvCosHalfSpotAngle = 1.0352762f;
    m_CookieSize = 10.0f;
    m_Lightmapping = kLightmappingAuto;
    m_RenderMode = kLightRenderModeAuto;
    m_DrawHalo = false;
    m_Type = kLightPoint;
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_VertexLightDataValid = false;
}

template <class TransferFunction> void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Type, "m_Type", kMetaManagerSettings);
    transfer.Transfer(m_Color, "m_Color", kMetaManagerSettings);
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range", kMetaManagerSettings);
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", kMetaManagerSettings);
    transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", kMetaManagerSettings);
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped", kMetaDebugOnly);
    // Pads the stream after the flags so that m_Flare starts at an aligned position. The order of
    // these calls is the stored order, so moving one changes the layout.
    transfer.Align();
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
}

IMPLEMENT_OBJECT_SERIALIZE(Light)

void Light::CheckConsistency()
{
    Super::CheckConsistency();
    if (Texture* cookie = m_Cookie)
    {
        // A point light takes only a cubemap and the other types take anything but one. A spot
        // light with a cubemap compares false with true and loses its cookie.
        if ((m_Type == kLightPoint) != IsCubemap(*cookie))
            m_Cookie = PPtr<Texture>();
    }
    // The cookie is read again because the test above may just have cleared it.
    if (m_Type == kLightSpot)
        if (Texture* cookie = m_Cookie)
            if (cookie->GetDataWidth() != cookie->GetDataHeight())
            {
                ErrorStringObject("Spotlight cookies must be square (width and height must be equal)",
                                  GetInstanceID());
                m_Cookie = PPtr<Texture>();
            }
    // Negative and NaN ranges become 0, while there is no upper limit.
    m_Range = ClampOrLow(m_Range, 0.0f, std::numeric_limits<float>::infinity());
    m_SpotAngle = ClampOrLow(m_SpotAngle, 1.0f, 179.0f);
    m_CookieSize = ClampOrLow(m_CookieSize, 0.0f, std::numeric_limits<float>::infinity());
    m_Shadows.m_Bias = ClampOrLow(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_Softness = ClampOrLow(m_Shadows.m_Softness, 1.0f, 8.0f);
    m_Shadows.m_SoftnessFade = ClampOrLow(m_Shadows.m_SoftnessFade, 0.1f, 5.0f);
}

void Light::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // With bit 0 of the mode set, or for a disabled or inactive light, the cached transform is
    // left as it is.
    if ((mode & 1) == 0 && GetEnabled() && GameObjectActive(*this))
    {
        RefreshTransform();
        UpdateHalo();
        UpdateFlare();
    }
    m_VertexLightDataValid = false;
    // Runs in every mode, so the derived values follow the loaded fields. It updates halo and
    // flare once more, now with the new final colour.
    Precalc();
}

void Light::AddToManager()
{
    // Comes first so that position and matrix are current when the manager receives the light;
    // TransformChanged() skips lights that are not registered.
    RefreshTransform();
    if (LightManager* manager = GetLightManagerPtr())
        manager->AddLight(*this);
    UpdateHalo();
    UpdateFlare();
}

void Light::RemoveFromManager()
{
    // Without a manager the light unlinks itself, so it does not stay in a list.
    if (LightManager* manager = GetLightManagerPtr())
        manager->RemoveLight(*this);
    else
        RemoveFromList();
    DeleteHaloAndFlare();
}

void Light::DeleteHaloAndFlare()
{
    // 0 marks no halo and -1 marks no flare. Each handle is reset even when its delete hook is
    // missing, so a second call does nothing.
    if (m_HaloHandle != 0)
    {
        if (s_HaloFlareHooks->deleteHalo != nullptr)
            s_HaloFlareHooks->deleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
    if (m_FlareHandle != -1)
    {
        if (s_HaloFlareHooks->deleteFlare != nullptr)
            s_HaloFlareHooks->deleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

void Light::RefreshTransform()
{
    const GameObject* gameObject = GetGameObjectPtr();
    // Without a transform the last position and matrix stay in place.
    if (gameObject == nullptr || gameObject->GetTransformPtr() == nullptr)
        return;
    const Transform& transform = gameObject->GetTransform();
    // The matrix leaves out the object's scale, so m_Range is measured in world units however the
    // object is scaled.
    m_WorldToLocalMatrix = transform.GetWorldToLocalMatrixNoScale();
    m_WorldPosition = transform.GetPosition();
}

void Light::TransformChanged()
{
    // An unregistered light catches up in AddToManager(). Precalc() is needed here because it
    // hands the new position to the halo and flare.
    if (IsAddedToManager())
    {
        RefreshTransform();
        Precalc();
    }
    // Dropped for unregistered lights too, since the block holds a direction read straight from
    // the transform.
    m_VertexLightDataValid = false;
}

Vector3f Light::GetForwardDirection() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetTransformPtr() == nullptr)
        return Vector3f(0.0f, 0.0f, 1.0f);
    return gameObject->GetTransform().TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
}

bool Light::HasCookie() const
{
    return m_Cookie.Get() != nullptr;
}

// Setters -----------------------------------------------------------------------------------------------

void Light::SetType(int type)
{
    // This setter shows the pattern for fields that feed derived values: store, drop the
    // vertex-light block, then recompute. Leaving out the second step would keep
    // SetupVertexLight() sending the old type, range or angle.
    m_Type = type;
    m_VertexLightDataValid = false;
    Precalc();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    m_VertexLightDataValid = false;
    Precalc();
}

void Light::SetIntensity(float intensity)
{
    m_Intensity = ClampOrLow(intensity, 0.0f, 8.0f);
    m_VertexLightDataValid = false;
    Precalc();
}

void Light::SetRange(float range)
{
    m_Range = ClampOrLow(range, 0.0f, std::numeric_limits<float>::infinity());
    m_VertexLightDataValid = false;
    Precalc();
}

void Light::SetSpotAngle(float angle)
{
    // The limits keep half the angle between 0.5 and 89.5 degrees, where neither the sine nor the
    // cosine that Precalc() divides by is zero.
    m_SpotAngle = ClampOrLow(angle, 1.0f, 179.0f);
    m_VertexLightDataValid = false;
    Precalc();
}

void Light::SetCookieSize(float size)
{
    // Nothing is recomputed, because GetLightMatrix() reads the size directly.
    m_CookieSize = ClampOrLow(size, 0.0f, std::numeric_limits<float>::infinity());
}

void Light::SetCookie(PPtr<Texture> cookie)
{
    // The vertex-light block stays valid, as it contains nothing taken from the cookie.
    m_Cookie = cookie;
    Precalc();
}

void Light::SetDrawHalo(bool draw)
{
    m_DrawHalo = draw;
    UpdateHalo();
}

void Light::SetFlare(int flareInstanceID)
{
    m_Flare.m_InstanceID = flareInstanceID;
    UpdateFlare();
}

int Light::GetShadowResolution() const
{
    // -1 means the light has no resolution of its own and follows the current quality level;
    // without quality settings the result is 0.
    if (m_Shadows.m_Resolution != -1)
        return m_Shadows.m_Resolution;
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->m_QualitySettings.empty())
        return 0;
    return quality->GetCurrent().shadowResolution;
}

bool Light::IsValidToRender() const
{
    // Rejects ranges so small that the division by m_Range in GetLightMatrix() would give infinite
    // or huge factors. Directional and area lights have no such limit.
    switch (m_Type)
    {
    case kLightSpot:
        return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
    case kLightPoint:
        return m_Range >= 1e-8f;
    default:
        return true;
    }
}

// Derived values ----------------------------------------------------------------------------------------

void Light::Precalc()
{
    // 1. Texture, matrix mode and keyword; an area light keeps its values.
    Texture* cookie = m_Cookie;
    // Without a cookie a point light falls back to the attenuation texture and a spot light to the
    // scene's spot cookie. A directional light has no fallback and ends up with a null texture and
    // no light matrix.
    switch (m_Type)
    {
    case kLightPoint:
        m_LightTexture = cookie != nullptr ? PPtr<Texture>(cookie) : PPtr<Texture>(GetAttenuationTexture());
        m_LightTextureMatrixMode = kLightMatrixPoint;
        m_LightKeyword = cookie != nullptr ? kLightKeywordPointCookie : kLightKeywordPoint;
        break;
    case kLightDirectional:
        m_LightTexture = PPtr<Texture>(cookie);
        m_LightTextureMatrixMode = cookie != nullptr ? kLightMatrixDirectionalCookie : kLightMatrixNone;
        m_LightKeyword = cookie != nullptr ? kLightKeywordDirectionalCookie : kLightKeywordDirectional;
        break;
    case kLightSpot:
        m_LightTexture = cookie != nullptr ? PPtr<Texture>(cookie) : PPtr<Texture>(GetSceneSpotCookie());
        m_LightTextureMatrixMode = kLightMatrixSpot;
        m_LightKeyword = kLightKeywordSpot;
        break;
    default:
        break;
    }

    // 2. The final colour: linear when the colour space is, then times the intensity.
    ColorRGBAf color = m_Color;
    // Alpha is not converted, but it is multiplied by the intensity like the other channels.
    if (GetActiveColorSpace() == kLinearColorSpace)
    {
        color.r = GammaToLinearSpace(color.r);
        color.g = GammaToLinearSpace(color.g);
        color.b = GammaToLinearSpace(color.b);
    }
    m_FinalColor = ColorRGBAf(color.r * m_Intensity, color.g * m_Intensity, color.b * m_Intensity,
                              color.a * m_Intensity);

    // 3. Half the spot angle.
    const float halfAngle = m_SpotAngle * 0.5f / 360.0f * 2.0f * 3.14159265358979323846f;
    // For a spot angle of 90 degrees halfAngle is 0.785 radians, the cotangent 1 and the inverse
    // cosine about 1.414.
    m_CotanHalfSpotAngle = std::cos(halfAngle) / std::sin(halfAngle);
    m_InvCosHalfSpotAngle = 1.0f / std::cos(halfAngle);

    // 4. Halo and flare.
    UpdateHalo();
    // Must follow step 2, since the flare is given m_FinalColor.
    UpdateFlare();
}

void Light::UpdateHalo()
{
    // Brings the halo to the wanted state from any earlier one: created on first need, updated
    // while wanted, deleted once the light is disabled, inactive or no longer draws it. If
    // creation fails the handle stays 0 and the next update tries again.
    if (m_DrawHalo && GameObjectActive(*this) && GetEnabled())
    {
        if (m_HaloHandle == 0)
        {
            if (s_HaloFlareHooks->addHalo == nullptr)
                return;
            m_HaloHandle = s_HaloFlareHooks->addHalo();
            if (m_HaloHandle == 0)
                return;
        }
        const float strength = GetSceneHaloStrength();
        const float scale = strength * m_Intensity * m_Color.a;
        // The halo uses m_Color as entered, without the linear conversion. Strength 0.5, intensity
        // 1 and colour (1, 0.5, 0, 1) give a scale of 0.5 and the bytes 128, 64, 0, 128.
        const uint8_t color[4] = {ChannelByte(m_Color.r * scale), ChannelByte(m_Color.g * scale),
                                  ChannelByte(m_Color.b * scale), ChannelByte(m_Color.a * scale)};
        // The mask keeps the shift below 32; layer 5 gives the mask 32.
        const uint32_t layerMask = 1u << (GetGameObject().GetLayer() & 31u);
        if (s_HaloFlareHooks->updateHalo != nullptr)
            s_HaloFlareHooks->updateHalo(m_HaloHandle, GetGameObject().GetTransform().GetPosition(), color, layerMask,
                                         strength * m_Range);
    }
    else if (m_HaloHandle != 0)
    {
        if (s_HaloFlareHooks->deleteHalo != nullptr)
            s_HaloFlareHooks->deleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
}

void Light::UpdateFlare()
{
    // A flare that is unset or does not resolve counts as unwanted, so the branch below deletes a
    // handle left from an earlier flare.
    const bool resolves = !m_Flare.IsNull() && s_HaloFlareHooks->flareResolves != nullptr &&
                          s_HaloFlareHooks->flareResolves(m_Flare.m_InstanceID);
    if (resolves && GameObjectActive(*this) && GetEnabled())
    {
        const bool directional = m_Type == kLightDirectional;
        // A directional light has no meaningful position, so its forward direction is passed
        // instead, and the directional flag tells the hook which of the two it got.
        const Vector3f where = directional ? GetForwardDirection() : GetGameObject().GetTransform().GetPosition();
        if (m_FlareHandle == -1)
        {
            if (s_HaloFlareHooks->addFlare == nullptr)
                return;
            m_FlareHandle = s_HaloFlareHooks->addFlare();
            if (m_FlareHandle == -1)
                return;
        }
        if (s_HaloFlareHooks->updateFlare != nullptr)
            s_HaloFlareHooks->updateFlare(m_FlareHandle, m_Flare.m_InstanceID, where, directional, m_FinalColor,
                                          1u << (GetGameObject().GetLayer() & 31u), 6u, GetSceneFlareStrength(),
                                          GetSceneFlareFadeSpeed());
    }
    else if (m_FlareHandle != -1)
    {
        if (s_HaloFlareHooks->deleteFlare != nullptr)
            s_HaloFlareHooks->deleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

// Device set-up -----------------------------------------------------------------------------------------

void Light::SetLightColorAndTexture(float scale) const
{
    // Looked up once per process; a negative index means the name is not a built-in vector, and
    // the colour is then not written.
    static const int s_LightColor0 = BuiltinVectorIndex("_LightColor0");
    GfxDevice& device = GetGfxDevice();
    if (s_LightColor0 >= 0)
        device.GetBuiltinParamValues().GetVector(s_LightColor0) =
            Vector4f(m_FinalColor.r * scale, m_FinalColor.g * scale, m_FinalColor.b * scale, m_FinalColor.a * scale);
    // A null texture, as on a directional light without a cookie, leaves the previous
    // _LightTexture0 in the global sheet.
    if (Texture* texture = m_LightTexture)
        if (Surfex::PropertySheet* sheet = Surfex::GetGlobalPropertySheet())
            sheet->SetTexture(LightTexture0Name(), texture);
}

void Light::SetLightKeyword() const
{
    ShaderKeywordSet& keywords = GetGlobalShaderKeywords();
    // Clears the low five bits before the light's own keyword is enabled, so one set there for an
    // earlier light does not stay on beside it. The other keywords are untouched.
    keywords &= ~ShaderKeywordSet(0x1F);
    EnableShaderKeyword(keywords, m_LightKeyword);
}

void Light::GetLightMatrix(const Matrix4x4f& m, Matrix4x4f& out) const
{
    // The scale is applied after m. In mode kLightMatrixNone nothing is written to out, so a
    // caller must not rely on its content.
    switch (m_LightTextureMatrixMode)
    {
    case kLightMatrixDirectionalCookie:
    {
        const float inverseSize = 1.0f / m_CookieSize;
        Matrix4x4f scale;
        // Maps a square of side m_CookieSize around the light's axis to 0..1 and flattens z: with
        // size 10, x = 5 gives 1 and x = -5 gives 0.
        scale.SetScale(Vector3f(inverseSize, inverseSize, 0.0f));
        scale.SetPosition(Vector3f(0.5f, 0.5f, 0.0f));
        MultiplyMatrices4x4(scale, m, out);
        break;
    }
    case kLightMatrixPoint:
    {
        // After this scale a point at distance m_Range from the light has length 1.
        const float inverseRange = 1.0f / m_Range;
        Matrix4x4f scale;
        scale.SetScale(Vector3f(inverseRange, inverseRange, inverseRange));
        MultiplyMatrices4x4(scale, m, out);
        break;
    }
    case kLightMatrixSpot:
    {
        const float inverseRange = 1.0f / m_Range;
        Matrix4x4f scale;
        scale.SetScale(Vector3f(inverseRange, inverseRange, inverseRange));
        Matrix4x4f projection = Matrix4x4f::Identity();
        // Makes w equal to 2 * tan(half angle) * z, so dividing by w puts the cone's edge at 0.5.
        // At 90 degrees w is 2z, and an edge point with x = z gives 0.5.
        projection(3, 2) = 2.0f / m_CotanHalfSpotAngle;
        projection(3, 3) = 0.0f;
        Matrix4x4f scaled;
        MultiplyMatrices4x4(scale, m, scaled);
        MultiplyMatrices4x4(projection, scaled, out);
        break;
    }
    default:
        break;
    }
}

void Light::GetVertexLightData(GfxVertexLight& out) const
{
    out.type = m_Type;
    // A w of 1 marks a position and 0 a direction. Lights without a cone get a spot angle of -1.
    // An area light sets only type, colour and range, so the other fields of out keep what they
    // held.
    switch (m_Type)
    {
    case kLightSpot:
    {
        const Vector3f forward = GetForwardDirection();
        out.position = Vector4f(m_WorldPosition.x, m_WorldPosition.y, m_WorldPosition.z, 1.0f);
        out.spotDirection = Vector4f(forward.x, forward.y, forward.z, 0.0f);
        out.spotAngle = m_SpotAngle;
        out.quadAtten = LightQuadraticAttenuation(m_Range);
        break;
    }
    case kLightDirectional:
    {
        const Vector3f forward = GetForwardDirection();
        out.position = Vector4f(forward.x, forward.y, forward.z, 0.0f);
        out.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        out.quadAtten = 0.0f;
        out.spotAngle = -1.0f;
        break;
    }
    case kLightPoint:
        out.position = Vector4f(m_WorldPosition.x, m_WorldPosition.y, m_WorldPosition.z, 1.0f);
        out.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        out.quadAtten = LightQuadraticAttenuation(m_Range);
        out.spotAngle = -1.0f;
        break;
    case kLightArea:
        break;
    default:
        ErrorStringObject("Unsupported light type", GetInstanceID());
        break;
    }
    out.color = Vector4f(m_FinalColor.r, m_FinalColor.g, m_FinalColor.b, m_FinalColor.a);
    out.range = m_Range;
}

void Light::SetupVertexLight(int index, float scale)
{
    if (!m_VertexLightDataValid)
    {
        GetVertexLightData(m_VertexLightData);
        m_VertexLightDataValid = true;
    }
    // The colour is written on each call because scale may differ while the block stays valid.
    // Alpha keeps the unscaled value from GetVertexLightData().
    m_VertexLightData.color.x = m_FinalColor.r * scale;
    m_VertexLightData.color.y = m_FinalColor.g * scale;
    m_VertexLightData.color.z = m_FinalColor.b * scale;
    GetGfxDevice().SetLight(index, m_VertexLightData);
}

// Shared functions --------------------------------------------------------------------------------------

float AttenuateDistanceSquared(const Light& light, float distanceSquared)
{
    // Gives 1 at distance 0 and falls smoothly without reaching 0, even at the light's range.
    return 1.0f / (1.0f + LightQuadraticAttenuation(light.GetRange()) * distanceSquared);
}

float AttenuationTextureCurve(float t)
{
    const float start = 0.64000005f;
    const float a = 1.0f / (25.0f * t + 1.0f);
    if (t < start)
        return a;
    if (t > 1.0f)
        return 0.0f;
    // Pulls the tail down linearly so the curve ends at 0 when t is 1, where a alone would still
    // be 1 / 26. At t = 0.82, a is 0.0465 and the factor 0.5, giving about 0.023.
    return a * (1.0f - (t - start) / 0.35999995f);
}

void SetScissorFromLightRect(const Rectf& lightRect, const GfxRect& viewport, GfxDevice& device)
{
    const float left = float(viewport.x) + lightRect.x * float(viewport.width);
    const float bottom = float(viewport.y) + lightRect.y * float(viewport.height);
    const float right = float(viewport.x) + (lightRect.x + lightRect.width) * float(viewport.width);
    const float top = float(viewport.y) + (lightRect.y + lightRect.height) * float(viewport.height);
    GfxRect rect;
    // Edges are rounded rather than sizes, so neighbouring rectangles meet without a gap. In a
    // viewport 101 wide, x 0.25 and width 0.25 give edges 25.25 and 50.5, rounded to 25 and 51, so
    // the width is 26.
    rect.x = int(std::floor(left + 0.5f));
    rect.y = int(std::floor(bottom + 0.5f));
    rect.width = int(std::floor(right + 0.5f)) - rect.x;
    rect.height = int(std::floor(top + 0.5f)) - rect.y;
    // The flip needs the finished position and height, so it comes after the rounding.
    FlipScreenRectY(device, rect);
    device.SetScissorRect(rect);
}

void RestoreScissor(bool enabled, const GfxRect& rect, GfxDevice& device)
{
    // Puts back a scissor state the caller noted earlier. The rectangle is set without a flip, so
    // it must already be in the form SetScissorRect() takes.
    if (enabled)
        device.SetScissorRect(rect);
    else
        device.DisableScissor();
}
