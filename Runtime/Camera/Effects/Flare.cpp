/*
 * Draws lens flares as camera-facing quads and fades them in and out for each camera. Lights
 * (through the hook table) and lens flare components each own a slot in one shared manager and
 * push their state into it whenever it changes. A flare layer registers its camera there, which
 * gives that camera its own brightness value for each slot. When a camera renders, the manager
 * first moves those values towards visible or hidden, then draws the slots that are above zero.
 * Slot handles are plain indices, so the slot array and each camera's brightness array must keep
 * the same length and order.
 */
#include "Runtime/Camera/Effects/Flare.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Effects/Halo.h"
#include "Runtime/Camera/Effects/HiddenEffectMaterial.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Foundation/Geometry/Ray.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Position, colour and uv0: the 24-byte flare vertex.
constexpr uint32_t kFlareChannels = 0x0D;
static_assert(sizeof(FlareVertex) == 24, "the dynamic buffer's vertex of channels 0x0D");
// How far a directional flare's ray reaches.
constexpr float kDirectionalRayLength = 10000.0f;

HiddenEffectMaterial& FlareMaterial()
{
    static HiddenEffectMaterial s_Material("Hidden/Internal-Flare");
    return s_Material;
}

// NaN and both infinities become 0, so a bad input cannot spread through the fade and size
// arithmetic that uses the value on later frames.
float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// The cast relies on InitializeClass registering this handler for the LensFlare class ID only.
void OnTransformChangedHandler(Object* receiver, int, MessageData&)
{
    static_cast<LensFlare*>(receiver)->UpdateSlot();
}

// The lights' halo records and flare slots.
int LightAddHalo()
{
    // Halo calls go through a pointer that may be null. Without a manager the handle is 0, and
    // updates and deletes do nothing.
    HaloManager* manager = GetHaloManagerPtr();
    return manager != nullptr ? manager->AddHalo() : 0;
}

void LightUpdateHalo(int handle, const Vector3f& position, const uint8_t color[4], uint32_t layerMask,
                     float size)
{
    // The argument order differs between the two sides: the hook takes the layer mask before the
    // size, the manager takes the size first.
    if (HaloManager* manager = GetHaloManagerPtr())
        manager->UpdateHalo(handle, position, ColorRGBA32(color[0], color[1], color[2], color[3]), size,
                            layerMask);
}

void LightDeleteHalo(int handle)
{
    if (HaloManager* manager = GetHaloManagerPtr())
        manager->DeleteHalo(handle);
}

int LightAddFlare()
{
    // The flare manager comes back as a reference to a function-local static, so the flare hooks
    // need no null test, unlike the halo hooks above.
    return GetFlareManager().AddFlare();
}

void LightUpdateFlare(int handle, int flareInstanceID, const Vector3f& positionOrDirection, bool directional,
                      const ColorRGBAf& color, uint32_t layerMask, uint32_t ignoreLayers, float brightness,
                      float fadeSpeed)
{
    GetFlareManager().UpdateFlare(handle, flareInstanceID, positionOrDirection, directional, color, layerMask,
                                  ignoreLayers, brightness, fadeSpeed);
}

void LightDeleteFlare(int handle)
{
    GetFlareManager().DeleteFlare(handle);
}

bool LightFlareResolves(int flareInstanceID)
{
    return PPtr<Flare>::Dereference(flareInstanceID) != nullptr;
}

// The entries are matched by position, so their order must follow the member order of the hook
// struct. The table has static storage because the light code keeps its address and CleanupClass
// compares against it.
const LightHaloFlareHooks kLightHooks = {&LightAddHalo,      &LightUpdateHalo,  &LightDeleteHalo,
                                         &LightAddFlare,     &LightUpdateFlare, &LightDeleteFlare,
                                         &LightFlareResolves};
} // namespace

// Looked up on use, never kept: the property names die with the shader system, and a later start-up hands
// "_FlareTexture" a new ID (a kept one put the texture under a stale name, so the program sampled its
// default texture).
int FlareTextureName()
{
    return ShaderPropertyName::Init("_FlareTexture");
}

// Maps image index k of a texture layout to its cell, as u and v ranges pulled in by the inset so
// that filtering does not bleed in neighbouring cells. Layouts 0 and 1 are fixed mosaics; layout 2
// and up is a square grid with layout - 1 cells a side. Returns false and leaves rect untouched
// for an index past the last cell or a negative layout.
bool GetFlareImageRect(int layout, uint32_t k, Vector2f inset, FlareImageRect& rect)
{
    const float iu = inset.x;
    const float iv = inset.y;
    if (layout == 0)
    {
        if (k == 0)
        {
            rect = {iu, 1.0f - iu, iv, 0.5f - iv};
            return true;
        }
        // Four small cells, two per row, fill the second half of v. For k = 4, j is 3, so column 1
        // and row 1 give u 0.5 to 1 and v 0.75 to 1 before the inset.
        const uint32_t j = k - 1;
        if (j >= 4)
            return false;
        const float column = float(j & 1u);
        const float row = float(j >> 1);
        rect = {column * 0.5f + iu, (column + 1.0f) * 0.5f - iu, 0.5f + row * 0.25f + iv,
                0.5f + (row + 1.0f) * 0.25f - iv};
        return true;
    }
    if (layout == 1)
    {
        switch (k)
        {
        case 0:
            rect = {0.0f, 1.0f - iu, 0.0f, 0.5f - iv};
            return true;
        case 1:
            rect = {0.0f, 0.5f - iu, 0.5f, 0.75f - iv};
            return true;
        case 2:
            rect = {0.0f, 0.5f - iu, 0.75f, 1.0f - iv};
            return true;
        default:
            break;
        }
        // Eight cells fill the quadrant where u and v are both above 0.5. For k = 10, j is 7, so
        // column 1 and row 3 give u 0.75 to 1 and v 0.875 to 1 before the inset.
        const uint32_t j = k - 3;
        if (j >= 8)
            return false;
        const float column = float(j & 1u);
        const float row = float(j >> 1);
        rect = {0.5f + column * 0.25f + iu, 0.5f + (column + 1.0f) * 0.25f - iu, 0.5f + row * 0.125f + iv,
                0.5f + (row + 1.0f) * 0.125f - iv};
        return true;
    }
    if (layout < 2)
        return false;
    // Layout 2 gives g = 1, the whole texture as one image. Layout 3 gives a 2 x 2 grid, where k =
    // 2 is column 0 of row 1.
    const uint32_t g = uint32_t(layout - 1);
    // 64-bit: g x g of a large layout does not wrap.
    if (uint64_t(k) >= uint64_t(g) * uint64_t(g))
        return false;
    const float size = float(g);
    const float column = float(k % g);
    const float row = float(k / g);
    rect = {column / size + iu, (column + 1.0f) / size - iu, row / size + iv, (row + 1.0f) / size - iv};
    return true;
}

// Flare --------------------------------------------------------------------------------------------------

Flare::Flare(MemoryLabel label, ObjectCreateMode mode) : NamedObject(label, mode), m_Elements(label) {}

Flare::~Flare() = default;

void Flare::Reset()
{
    Super::Reset();
    // A reset flare holds exactly one default element rather than an empty list.
    m_Elements.clear();
    m_Elements.push_back(FlareElement());
    m_TextureLayout = 0;
    m_UseFog = true;
}

void Flare::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // An x of -1 marks the inset as not computed. Render works it out from the texture on the next
    // draw, so loaded data that names another texture does not keep the old texel size.
    m_HalfTexelInset = Vector2f(-1.0f, -1.0f);
}

template <class TransferFunction> void Flare::Transfer(TransferFunction& transfer)
{
    // The half-texel inset is not transferred, as it is derived from the texture.
    Super::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture", kMetaManagerSettings);
    transfer.Transfer(m_TextureLayout, "m_TextureLayout", kMetaManagerSettings);
    transfer.Transfer(m_Elements, "m_Elements", kMetaManagerSettings);
    transfer.Transfer(m_UseFog, "m_UseFog");
}

IMPLEMENT_OBJECT_SERIALIZE(Flare)

void Flare::SetTexture(PPtr<Texture> texture)
{
    m_FlareTexture = texture;
    m_HalfTexelInset = Vector2f(-1.0f, -1.0f);
}

// Writes four vertices per element whose image exists and returns the number written. Elements
// without an image leave no gap, so the count may be below four times the element count, but out
// must have room for all of them. p is the source in camera space.
int Flare::BuildVertices(const Vector3f& p, const ColorRGBAf& slotColor, float brightness, Vector2f inset,
                         FlareVertex* out) const
{
    // Unit direction from the screen centre to the source. Close to the centre the division would
    // be unstable, so the x axis stands in.
    Vector2f dir(1.0f, 0.0f);
    const float lengthSquared = p.x * p.x + p.y * p.y;
    if (lengthSquared > 1e-5f)
    {
        const float length = std::sqrt(lengthSquared);
        dir = Vector2f(p.x / length, p.y / length);
    }

    int written = 0;
    for (const FlareElement& element : m_Elements)
    {
        FlareImageRect image;
        if (!GetFlareImageRect(m_TextureLayout, element.m_ImageIndex, inset, image))
            continue;
        const float f = element.m_Position;
        // Scaling by depth cancels the perspective divide, so an element keeps its size on screen
        // however far away the source is.
        const float s = element.m_Size * p.z * (element.m_Zoom ? brightness * 0.01f : 0.01f);
        float ex = s;
        float ey = s;
        if (element.m_Rotate)
        {
            // Turns the quad so that one diagonal lies along dir. The factor 1.4, about the square
            // root of 2, is the half-diagonal of a square of half-side s, which keeps the size
            // equal to the unrotated case. With dir (1, 0) the corners are (-1.4s, 0), (0, -1.4s),
            // (1.4s, 0) and (0, 1.4s).
            ex = dir.x * 1.4f * s;
            ey = dir.y * 1.4f * s;
        }
        // Places the element on the line from the source through the screen centre: position 0 is
        // at the source, 1 at the centre, and 2 mirrored on the opposite side.
        const float x = (1.0f - f) * p.x;
        const float y = (1.0f - f) * p.y;
        const float z = p.z;

        ColorRGBAf scale;
        // The fade flag counts only together with the light colour. Without the light colour,
        // brightness scales all four channels regardless of the flag.
        if (element.m_UseLightColor)
            scale = slotColor * (element.m_Fade ? brightness : 1.0f);
        else
            scale = ColorRGBAf(brightness, brightness, brightness, brightness);
        const ColorRGBA32 color = ColorRGBAf(element.m_Color.r * scale.r, element.m_Color.g * scale.g,
                                             element.m_Color.b * scale.b, element.m_Color.a * scale.a)
                                      .ToColorRGBA32();

        FlareVertex* v = out + written;
        // Cell rows count from the top of the image while texture v runs from the bottom, hence 1
        // - v. The corners go round the quad in order, as the quad primitive requires.
        v[0] = {Vector3f(x - ex, y - ey, z), color, Vector2f(image.uMax, 1.0f - image.vMin)};
        v[1] = {Vector3f(x + ey, y - ex, z), color, Vector2f(image.uMin, 1.0f - image.vMin)};
        v[2] = {Vector3f(x + ex, y + ey, z), color, Vector2f(image.uMin, 1.0f - image.vMax)};
        v[3] = {Vector3f(x - ey, y + ex, z), color, Vector2f(image.uMax, 1.0f - image.vMax)};
        written += 4;
    }
    return written;
}

void Flare::Render(const Vector3f& p, const ColorRGBAf& slotColor, const VertexChannelBindings& channels,
                   float brightness)
{
    // A texture of no size has no texel size to inset by: nothing is drawn.
    const Texture* texture = m_FlareTexture.Get();
    if (texture == nullptr || texture->GetDataWidth() <= 0 || texture->GetDataHeight() <= 0)
        return;
    // Computed once per texture and kept until SetTexture or a load marks it stale.
    if (m_HalfTexelInset.x == -1.0f)
        m_HalfTexelInset = Vector2f(texture->GetTexelSizeX() * 0.5f, texture->GetTexelSizeY() * 0.5f);
    if (m_Elements.empty() || !IsGfxDevicePresent())
        return;

    // Fog reduces the brightness before the vertices are built, so it also shrinks elements that
    // zoom with brightness.
    if (m_UseFog)
        if (const RenderSettings* settings = GetRenderSettingsPtr())
            brightness *= 1.0f - settings->GetFogStrength(p.z);

    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // Reserves room for the worst case, every element having an image. The true count is only
    // known after building and is passed on release.
    if (!vbo.GetChunk(kFlareChannels, uint32_t(m_Elements.size() * 4), 0, kPrimitiveQuads, &vertices,
                      &indices))
        return;
    const int written =
        BuildVertices(p, slotColor, brightness, m_HalfTexelInset, static_cast<FlareVertex*>(vertices));
    // The chunk is released even when nothing was written, since it was already obtained. Drawing
    // comes after the release.
    vbo.ReleaseChunk(uint32_t(written), 0);
    if (written > 0)
        vbo.DrawChunk(channels.GetSourceMask());
}

// FlareManager -------------------------------------------------------------------------------------------

FlareManager& GetFlareManager()
{
    static FlareManager s_Manager;
    return s_Manager;
}

// Takes the lowest free slot before growing the array. With slots 0 to 2 in use and 1 deleted, the
// next two calls return 1 and 3. The new slot's contents are only meaningful once UpdateFlare has
// run.
int FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Slots.size(); ++i)
    {
        if (m_Slots[i].used)
            continue;
        m_Slots[i].used = true;
        // A reused slot must start dark for every camera, or the new flare would inherit the fade
        // level of the previous owner.
        for (auto& entry : m_CameraBrightness)
            entry.second[i] = 0.0f;
        return int(i);
    }
    FlareEntry entry;
    entry.used = true;
    m_Slots.push_back(entry);
    // Grows each camera's array along with the slots; Update and RenderFlares index it by slot
    // without a bounds check.
    for (auto& camera : m_CameraBrightness)
        camera.second.push_back(0.0f);
    return int(m_Slots.size() - 1);
}

void FlareManager::UpdateFlare(int handle, int flareInstanceID, const Vector3f& position, bool directional,
                               const ColorRGBAf& color, uint32_t layerMask, uint32_t ignoreLayers,
                               float brightness, float fadeSpeed)
{
    // Out-of-range handles, including -1, and freed slots are ignored.
    if (handle < 0 || size_t(handle) >= m_Slots.size() || !m_Slots[size_t(handle)].used)
        return;
    FlareEntry& slot = m_Slots[size_t(handle)];
    slot.flare = flareInstanceID;
    // For a directional flare this holds the direction the light travels, not a place.
    slot.position = position;
    slot.directional = directional;
    slot.color = color;
    slot.layerMask = layerMask;
    slot.ignoreLayers = ignoreLayers;
    slot.brightness = FiniteOrZero(brightness);
    slot.fadeSpeed = FiniteOrZero(fadeSpeed);
}

// Only marks the slot free. The array never shrinks here, so other handles stay valid. The owner
// must forget its handle afterwards, because AddFlare hands the same index out again.
void FlareManager::DeleteFlare(int handle)
{
    if (handle < 0 || size_t(handle) >= m_Slots.size())
        return;
    m_Slots[size_t(handle)].used = false;
}

// Sizes the array to the current slots, all dark. Registering a camera again restarts its fades
// from zero.
void FlareManager::AddCamera(int cameraInstanceID)
{
    m_CameraBrightness[cameraInstanceID].assign(m_Slots.size(), 0.0f);
}

void FlareManager::RemoveCamera(int cameraInstanceID)
{
    m_CameraBrightness.erase(cameraInstanceID);
}

const std::vector<float>* FlareManager::GetCameraBrightness(int cameraInstanceID) const
{
    // Null for a camera that was never registered. The pointer refers to the live array, so read
    // it before flares or cameras are added or removed.
    auto it = m_CameraBrightness.find(cameraInstanceID);
    return it != m_CameraBrightness.end() ? &it->second : nullptr;
}

// Empties both containers together to keep their lengths in step. Handles given out earlier are
// void afterwards.
void FlareManager::Clear()
{
    m_CameraBrightness.clear();
    m_Slots.clear();
}

// Advances the fades of one camera by deltaTime: each slot's target is 1 when its source is on
// screen and unobstructed, otherwise 0. An unregistered camera is ignored.
void FlareManager::Update(const Camera& camera, float deltaTime)
{
    auto it = m_CameraBrightness.find(camera.GetInstanceID());
    if (it == m_CameraBrightness.end())
        return;
    std::vector<float>& brightness = it->second;
    const Vector3f cameraPosition = camera.GetPosition();
    IRaycast* raycast = GetIRaycast();
    for (size_t i = 0; i < m_Slots.size(); ++i)
    {
        const FlareEntry& slot = m_Slots[i];
        // A flare whose own layers are all ignored is neither tested nor faded. With ignore bits
        // 6, an object whose mask is 2 or 4 is skipped, so a fresh slot stays at 0.
        if (!slot.used || (slot.layerMask & ~slot.ignoreLayers) == 0)
            continue;

        float target = 0.0f;
        // A directional source lies against its direction, where the ray goes and the flare is drawn. A
        // point behind the camera projects mirrored through the centre: it is not on screen.
        const Vector3f viewport =
            camera.WorldToViewportPoint(slot.directional ? cameraPosition - slot.position : slot.position);
        // The far plane limits point sources only, as a directional source has no real distance.
        const bool inFront = viewport.z > 0.0f && (slot.directional || viewport.z < camera.GetFar());
        if (inFront && viewport.x > 0.0f && viewport.x < 1.0f && viewport.y > 0.0f && viewport.y < 1.0f)
        {
            target = 1.0f;
            // Without a raycast service nothing can block a flare, so being on screen is enough.
            if (raycast != nullptr)
            {
                Vector3f direction;
                float distance;
                if (slot.directional)
                {
                    direction = -slot.position;
                    distance = kDirectionalRayLength;
                }
                else
                {
                    direction = slot.position - cameraPosition;
                    // The ray stops at the source, so objects behind it do not hide the flare.
                    distance = Magnitude(direction);
                }
                const float length = Magnitude(direction);
                // A source exactly at the camera has no direction to normalise. The ray is skipped
                // and the flare counts as visible.
                if (length > 0.0f && std::isfinite(length))
                {
                    RaycastServiceHit hit;
                    // Colliders on ignored layers do not block the flare.
                    if (raycast->Raycast(Ray(cameraPosition, direction / length), ~slot.ignoreLayers, hit,
                                         distance))
                        target = 0.0f;
                }
            }
        }

        // Fading out runs at half the speed of fading in. With fade speed 3 and a delta of 0.1 s
        // the step is 0.3: 0 reaches 1 in four updates, while 1 needs seven updates of 0.15 to
        // reach 0. The clamps absorb the overshoot.
        const float step = slot.fadeSpeed * deltaTime;
        float& current = brightness[i];
        if (target > current)
            current = std::min(current + step, 1.0f);
        else if (target < current)
            current = std::max(current - step * 0.5f, 0.0f);
        // A NaN would compare false against every target and stay forever, so it is put back to 0.
        if (!std::isfinite(current))
            current = 0.0f;
    }
}

// Updates and draws the flares of the render manager's current camera. The fades advance here, so
// each call counts as one time step for that camera, and none is taken when an early return is
// hit.
void FlareManager::RenderFlares()
{
    Kavra::Material* material = FlareMaterial().Get();
    RenderManager* renderManager = GetRenderManager();
    Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
    if (material == nullptr || material->GetShader() == nullptr || camera == nullptr || !IsGfxDevicePresent())
        return;
    Shader* shader = material->GetShader();

    // Without a time manager every update counts as one second.
    const TimeManager* time = GetTimeManagerPtr();
    Update(*camera, time != nullptr ? time->GetDeltaTime() : 1.0f);
    auto it = m_CameraBrightness.find(camera->GetInstanceID());
    if (it == m_CameraBrightness.end())
        return;
    const std::vector<float>& brightness = it->second;

    GfxDevice& device = GetGfxDevice();
    // Both matrices are put back after the loop, so the loop must not return early.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // The flares are built in camera space under the camera's projection.
    device.SetViewMatrix(Matrix4x4f::Identity());
    device.SetWorldMatrix(Matrix4x4f::Identity());

    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    const Texture* lastTexture = nullptr;
    const VertexChannelBindings* channels = nullptr;
    for (size_t i = 0; i < m_Slots.size(); ++i)
    {
        const FlareEntry& slot = m_Slots[i];
        // Written as a negated comparison so that a NaN is skipped too.
        if (!slot.used || !(brightness[i] > 0.0f))
            continue;
        Flare* flare = PPtr<Flare>::Dereference(slot.flare);
        if (flare == nullptr)
            continue;
        Texture* texture = flare->GetTexture().Get();
        if (texture == nullptr)
            continue;
        const Vector3f p = slot.directional
                               ? worldToCamera.MultiplyVector3(slot.position * (-2.0f * camera->GetNear()))
                               : worldToCamera.MultiplyPoint3(slot.position);
        // The pass is set again only when the texture changes, so neighbouring slots that share a
        // texture share one setup. The texture goes into the global sheet first, for the pass to
        // pick it up.
        if (texture != lastTexture)
        {
            if (Surfex::PropertySheet* sheet = Surfex::GetGlobalPropertySheet())
                sheet->SetTexture(FlareTextureName(), texture);
            channels = material->SetPassWithShader(0, shader, shader->GetActiveSubShaderIndex());
            lastTexture = texture;
        }
        // If the pass could not be set, slots with this texture are skipped until another texture
        // triggers a new attempt.
        if (channels != nullptr)
            flare->Render(p, slot.color, *channels, brightness[i] * slot.brightness);
    }

    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void RenderCameraLensFlares(Camera& camera)
{
    // Flares appear only for a camera whose game object carries an enabled flare layer.
    // RenderFlares reads the camera from the render manager, so this camera must be the current
    // one when the call is made.
    const GameObject* gameObject = camera.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    const auto* layer =
        static_cast<const FlareLayer*>(gameObject->FindComponentExactClass(ClassID::FlareLayer));
    if (layer == nullptr || !layer->GetEnabled())
        return;
    GetFlareManager().RenderFlares();
}

// LensFlare ----------------------------------------------------------------------------------------------

LensFlare::LensFlare(MemoryLabel label, ObjectCreateMode mode) : Behaviour(label, mode) {}

LensFlare::~LensFlare()
{
    // Frees the slot if the component dies without RemoveFromManager having run; -1 means no slot
    // is held.
    if (m_FlareHandle != -1)
        GetFlareManager().DeleteFlare(m_FlareHandle);
}

void LensFlare::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kTransformChanged,
                                       &OnTransformChangedHandler, kMessageParamInt);
    // The manager outlives class initialisation, so it is emptied before the lights can reach it
    // through the hooks.
    GetFlareManager().Clear();
    SetLightHaloFlareHooks(&kLightHooks);
}

void LensFlare::CleanupClass()
{
    // Uninstalls the hooks only if they are still this table, leaving any replacement in place.
    if (&GetLightHaloFlareHooks() == &kLightHooks)
        SetLightHaloFlareHooks(nullptr);
    GetFlareManager().Clear();
}

void LensFlare::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f);
    m_Brightness = 1.0f;
    m_FadeSpeed = 3.0f;
    // 6 sets bits 1 and 2, so those two layers neither show this flare nor block it.
    m_IgnoreLayers.m_Bits = 6u;
    m_Directional = false;
}

void LensFlare::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // Pushes loaded values into the slot. Before the component holds one, UpdateSlot returns at
    // once, and AddToManager does the push later.
    if ((mode & 1) == 0)
        UpdateSlot();
}

template <class TransferFunction> void LensFlare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Flare, "m_Flare", kMetaManagerSettings);
    transfer.Transfer(m_Color, "m_Color", kMetaManagerSettings);
    transfer.Transfer(m_Brightness, "m_Brightness");
    transfer.Transfer(m_FadeSpeed, "m_FadeSpeed");
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
    transfer.Transfer(m_Directional, "m_Directional");
}

IMPLEMENT_OBJECT_SERIALIZE(LensFlare)

void LensFlare::SetFlare(PPtr<Flare> flare)
{
    // As in the other setters, the member is stored first because UpdateSlot reads the members and
    // sends the complete state.
    m_Flare = flare;
    UpdateSlot();
}

void LensFlare::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    UpdateSlot();
}

void LensFlare::SetBrightness(float brightness)
{
    m_Brightness = brightness;
    UpdateSlot();
}

void LensFlare::SetFadeSpeed(float speed)
{
    m_FadeSpeed = speed;
    UpdateSlot();
}

void LensFlare::SetIgnoreLayers(uint32_t layers)
{
    m_IgnoreLayers.m_Bits = layers;
    UpdateSlot();
}

void LensFlare::SetDirectional(bool directional)
{
    m_Directional = directional;
    UpdateSlot();
}

void LensFlare::UpdateSlot()
{
    // Without a slot there is nothing to push, so setters may be called at any time; AddToManager
    // catches up.
    if (m_FlareHandle == -1 || GetGameObjectPtr() == nullptr)
        return;
    const GameObject& gameObject = GetGameObject();
    const Transform* transform = gameObject.GetTransformPtr();
    if (transform == nullptr)
        return;
    // A directional flare sends its forward axis in world space, which the manager treats as the
    // direction of the light.
    const Vector3f where =
        m_Directional ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : transform->GetPosition();
    // A reference that does not resolve is sent as 0 instead of its ID.
    const int flare = m_Flare.Get() != nullptr ? m_Flare.GetInstanceID() : 0;
    GetFlareManager().UpdateFlare(m_FlareHandle, flare, where, m_Directional, m_Color,
                                  gameObject.GetLayerMask(), m_IgnoreLayers.m_Bits, m_Brightness,
                                  m_FadeSpeed);
}

void LensFlare::AddToManager()
{
    // The handle must be stored before UpdateSlot, which does nothing while it is -1.
    m_FlareHandle = GetFlareManager().AddFlare();
    UpdateSlot();
}

void LensFlare::RemoveFromManager()
{
    GetFlareManager().DeleteFlare(m_FlareHandle);
    // With -1, later setters and transform messages no longer reach the slot, which may already
    // belong to another flare, and the destructor does not free it twice.
    m_FlareHandle = -1;
}

// FlareLayer ---------------------------------------------------------------------------------------------

FlareLayer::FlareLayer(MemoryLabel label, ObjectCreateMode mode) : Behaviour(label, mode) {}

FlareLayer::~FlareLayer()
{
    // An ID of 0 means no camera is registered.
    if (m_CameraID != 0)
        GetFlareManager().RemoveCamera(m_CameraID);
}

template <class TransferFunction> void FlareLayer::Transfer(TransferFunction& transfer)
{
    // The layer stores nothing of its own; the camera ID is runtime state set in AddToManager.
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(FlareLayer)

void FlareLayer::AddToManager()
{
    const GameObject* gameObject = GetGameObjectPtr();
    const Component* camera =
        gameObject != nullptr ? gameObject->FindComponentExactClass(ClassID::Camera) : nullptr;
    if (camera == nullptr)
        return;
    // The ID is kept so that removal does not have to find the camera component again, which may
    // be gone by then. On an object without a camera nothing is registered.
    m_CameraID = camera->GetInstanceID();
    GetFlareManager().AddCamera(m_CameraID);
}

void FlareLayer::RemoveFromManager()
{
    // Drops the camera's fade levels, so enabling the layer again fades its flares in from zero.
    if (m_CameraID != 0)
        GetFlareManager().RemoveCamera(m_CameraID);
    m_CameraID = 0;
}
