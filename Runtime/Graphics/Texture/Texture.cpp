/*
 * Holds the part of a texture that is common to its kinds: its device ID, its sampler settings,
 * the list of bindings that show it, and the process-wide limits and reload hooks. A changed
 * setting goes through ApplySettings, which sends the sampler state to the device and then passes
 * the mip bias to the listed bindings. Process-wide changes update the shared state first and then
 * walk the loaded textures to reapply or reload them. The constructor takes the device ID, and
 * ReleaseMainThreadResources gives it back and cuts the links to the bindings.
 */
#include "Runtime/Graphics/Texture/Texture.h"

#include <algorithm>
#include <vector>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// The range used by aniso mode 2: textures that ask for less than 9 are raised to it.
constexpr int kForcedMinAniso = 9;
constexpr int kForcedMaxAniso = 16;

struct TextureProcessState
{
    int masterTextureLimit = 0;
    int anisoMode = 1;
    int userMinAniso = 1;
    int userMaxAniso = 16;
    std::map<TextureID, Texture*> idMap;
    Texture::ReloadHooks hooks;
};

// The state is built on the first call, so code that runs during static initialization can already
// use it.
TextureProcessState& State()
{
    static TextureProcessState state;
    return state;
}

// The sprite hook takes no flags and runs after an unload without a load too.
void RunReloadHooks(bool unload, bool load)
{
    const Texture::ReloadHooks& hooks = State().hooks;
    if (hooks.reloadProceduralMaterials != nullptr)
        hooks.reloadProceduralMaterials(unload, load);
    if (hooks.markAllSpritesForUVRefresh != nullptr)
        hooks.markAllSpritesForUVRefresh();
}
} // namespace

// Out-of-range values move to the nearest end, so a filter mode of 5 becomes 2. Aniso and mip bias
// are left as they are.
void GLTextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapMode = std::clamp(m_WrapMode, 0, 1);
}

// An aniso of 0 or filter mode 0 opts out and gives 1 even when a higher minimum is forced.
// Otherwise the value is held within the process limits: an aniso of 4 gives 9 with limits 9 to
// 16, 4 with 1 to 16, and 1 with 1 to 1.
int GLTextureSettings::GetEffectiveAniso() const
{
    if (m_Aniso == 0 || m_FilterMode == 0)
        return 1;
    int minimum = 0;
    int maximum = 0;
    Texture::GetAnisoLimits(minimum, maximum);
    if (m_Aniso < minimum)
        return minimum;
    return std::min(m_Aniso, maximum);
}

void GLTextureSettings::Apply(TextureID texture, int dimension, bool hasMipMap, int colorSpace) const
{
    if (!IsGfxDevicePresent())
        return;
    GetGfxDevice().SetTextureParams(texture, dimension, m_FilterMode, m_WrapMode, GetEffectiveAniso(), hasMipMap,
                                    colorSpace);
}

void TextureIdMap::Insert(TextureID texture, Texture* owner)
{
    // An ID already in the map keeps its first owner, since emplace does not replace; Erase must
    // come first to change it.
    State().idMap.emplace(texture, owner);
}

void TextureIdMap::Erase(TextureID texture)
{
    State().idMap.erase(texture);
}

Texture* TextureIdMap::Find(TextureID texture)
{
    auto it = State().idMap.find(texture);
    return it != State().idMap.end() ? it->second : nullptr;
}

size_t TextureIdMap::Count()
{
    return State().idMap.size();
}

// The stored color space counts only while the active one is 1; otherwise the device is given 0.
int TextureColorSpaceForDevice(int storedColorSpace)
{
    return GetActiveColorSpace() == 1 ? storedColorSpace : 0;
}

// Mipmapped textures need the full level 2. At level 1 a texture without mipmaps passes and one
// with them does not.
bool NonPowerOfTwoSupported(bool hasMipMap)
{
    const int level = GetGraphicsCaps().npotSupport;
    return hasMipMap ? level == 2 : level > 0;
}

Texture::Texture(MemoryLabel label, ObjectCreateMode mode) : NamedObject(label, mode)
{
    // Without a device (headless runs) the texture has no GPU ID and makes no device calls.
    if (IsGfxDevicePresent())
        m_TexID = GetRealGfxDevice().CreateTextureID();
}

Texture::~Texture()
{
    Texture::ReleaseMainThreadResources();
}

// Can run more than once: the destructor calls it again after an explicit release, and by then the
// ID is 0 and the list is empty. The map entry goes before the ID is freed, so a reissued ID
// cannot lead back to this texture.
bool Texture::ReleaseMainThreadResources()
{
    if (m_TexID != 0)
    {
        TextureIdMap::Erase(m_TexID);
        if (IsGfxDevicePresent())
            GetRealGfxDevice().FreeTextureID(m_TexID);
        m_TexID = 0;
    }
    // The bindings that show the texture forget it and its ID; destroying them later touches nothing.
    for (int i = 0; i < m_TexEnvUserCount; ++i)
        m_TexEnvUsers[i]->OnTextureDestroyed();
    m_TexEnvUserCount = 0;
    if (m_TexEnvUsers != nullptr)
        KAVRA_FREE(kMemTexture, m_TexEnvUsers);
    m_TexEnvUsers = nullptr;
    m_TexEnvUserCapacity = 0;
    return true;
}

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

void Texture::Reset()
{
    Super::Reset();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

void Texture::ApplyTextureSettings(const GLTextureSettings& settings, TextureID texture, int dimension,
                                   bool hasMipMap, int colorSpace)
{
    settings.Apply(texture, dimension, hasMipMap, TextureColorSpaceForDevice(colorSpace));
}

// The bindings keep their own copy of the mip bias, so they are told here as well, even when there
// is no device.
void Texture::ApplySettings()
{
    ApplyTextureSettings(m_TextureSettings, m_TexID, GetDimension(), HasMipMap(), m_ColorSpace);
    NotifyMipBiasChanged();
}

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetMipBias(float bias)
{
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetLightmapFormat(int format)
{
    if (m_LightmapFormat == format)
        return;
    m_LightmapFormat = format;
    ApplySettings();
}

void Texture::SetStoredColorSpace(int colorSpace)
{
    if (m_ColorSpace == colorSpace)
        return;
    m_ColorSpace = colorSpace;
    ApplySettings();
}

void* Texture::GetNativeTexturePtr()
{
    return IsGfxDevicePresent() ? GetGfxDevice().GetNativeTexturePointer(m_TexID) : nullptr;
}

uint32_t Texture::GetNativeTextureID()
{
    return IsGfxDevicePresent() ? GetGfxDevice().GetNativeTextureID(m_TexID) : 0;
}

// The list stores plain addresses and does not look for duplicates, so a binding must leave its
// previous list before it is added. Capacity doubles from 1 (1, 2, 4, 8), and the first allocation
// is a realloc of null.
void Texture::AddTexEnvUser(Surfex::TexEnv* user)
{
    if (user == nullptr)
        return;
    if (m_TexEnvUserCount == m_TexEnvUserCapacity)
    {
        const int capacity = m_TexEnvUserCapacity == 0 ? 1 : m_TexEnvUserCapacity * 2;
        m_TexEnvUsers = static_cast<Surfex::TexEnv**>(
            KAVRA_REALLOC(kMemTexture, m_TexEnvUsers, sizeof(Surfex::TexEnv*) * size_t(capacity)));
        m_TexEnvUserCapacity = capacity;
    }
    user->m_Texture = this;
    user->m_UserIndex = m_TexEnvUserCount;
    m_TexEnvUsers[m_TexEnvUserCount++] = user;
}

// Constant-time removal: the last entry fills the gap, so list order is not kept. Removing A at
// index 0 from A, B, C leaves C, B, with C's index now 0. A wrong index or a binding that is not
// at it changes nothing.
void Texture::RemoveTexEnvUser(Surfex::TexEnv* user, int index)
{
    if (user == nullptr || index < 0 || index >= m_TexEnvUserCount || m_TexEnvUsers[index] != user)
        return;
    Surfex::TexEnv* last = m_TexEnvUsers[m_TexEnvUserCount - 1];
    m_TexEnvUsers[index] = last;
    last->m_UserIndex = index;
    --m_TexEnvUserCount;
    // Cleared after the move because the removed binding may itself be the last entry, whose index
    // was just written.
    user->m_Texture = nullptr;
    user->m_UserIndex = -1;
}

// Only the links are cut: the bindings keep their texture IDs, and the array keeps its capacity
// for reuse. Until they are assigned again, they get no mip bias or UV scale notices.
void Texture::DetachTexEnvUsers()
{
    for (int i = 0; i < m_TexEnvUserCount; ++i)
    {
        m_TexEnvUsers[i]->m_Texture = nullptr;
        m_TexEnvUsers[i]->m_UserIndex = -1;
    }
    m_TexEnvUserCount = 0;
}

// Each call can reach the binding's owner. That owner must not remove bindings from this list
// meanwhile, since the entry moved into the gap would be skipped.
void Texture::NotifyMipBiasChanged()
{
    for (int i = 0; i < m_TexEnvUserCount; ++i)
        m_TexEnvUsers[i]->SetMipBias(m_TextureSettings.m_MipBias);
}

void Texture::NotifyUVScaleChanged()
{
    for (int i = 0; i < m_TexEnvUserCount; ++i)
        m_TexEnvUsers[i]->SetUVScale(m_UVScaleX, m_UVScaleY);
}

int Texture::GetMasterTextureLimit()
{
    return State().masterTextureLimit;
}

void Texture::SetMasterTextureLimit(int limit, bool reloadTextures)
{
    TextureProcessState& state = State();
    if (state.masterTextureLimit == limit)
        return;
    state.masterTextureLimit = limit;
    if (!reloadTextures)
        return;
    // IDs are collected instead of pointers and looked up one by one, so an object that is gone by
    // its turn gives null and is skipped. The new limit is already stored when the uploads run.
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(ClassID::Texture, &ids, false);
    for (int id : ids)
    {
        Texture* texture = static_cast<Texture*>(Object::LookupInstanceID(id));
        if (texture == nullptr || texture->GetClassID() == ClassID::ProceduralTexture)
            continue;
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
    RunReloadHooks(true, true);
}

// Unload and load happen per texture, not in two passes over the whole set. With unload set,
// bindings are detached before the upload, so they must be assigned again to follow the texture.
void Texture::ReloadAll(bool unload, bool load, bool forceUnloadAll)
{
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(ClassID::Texture, &ids, true);
    for (int id : ids)
    {
        Texture* texture = static_cast<Texture*>(Object::LookupInstanceID(id));
        if (texture == nullptr || texture->GetClassID() == ClassID::ProceduralTexture)
            continue;
        if (unload)
        {
            texture->UnloadFromGfxDevice(forceUnloadAll);
            texture->DetachTexEnvUsers();
        }
        if (load)
            texture->UploadToGfxDevice();
    }
    RunReloadHooks(unload, load);
}

// The limits must be in place before the textures are walked, because ApplySettings reads them
// through GetEffectiveAniso. Setting the current mode again returns early and leaves limits set
// through SetAnisoLimits alone.
void Texture::SetAnisoFilteringMode(int mode)
{
    TextureProcessState& state = State();
    if (state.anisoMode == mode)
        return;
    state.anisoMode = mode;
    if (mode == 2)
        SetAnisoLimits(kForcedMinAniso, kForcedMaxAniso);
    else if (mode == 1)
        SetAnisoLimits(1, 16);
    else
        SetAnisoLimits(1, 1);
    std::vector<Object*> textures;
    Object::FindAllDerivedObjects(ClassID::Texture, &textures, false);
    for (Object* object : textures)
        static_cast<Texture*>(object)->ApplySettings();
}

int Texture::GetAnisoFilteringMode()
{
    return State().anisoMode;
}

// Stores the limits without touching existing textures; they take effect when a texture next
// applies its settings. Values outside 1 to 16 are logged but still stored.
void Texture::SetAnisoLimits(int minimum, int maximum)
{
    TextureProcessState& state = State();
    state.userMinAniso = minimum;
    state.userMaxAniso = maximum;
    if (minimum <= 0)
        ErrorString("gUserMinAniso < 1");
    if (maximum >= 17)
        ErrorString("gUserMaxAniso > 16");
}

void Texture::GetAnisoLimits(int& minimum, int& maximum)
{
    minimum = State().userMinAniso;
    maximum = State().userMaxAniso;
}

// The reload hooks are kept, and no texture is reloaded or reapplied.
void Texture::ResetProcessState()
{
    TextureProcessState& state = State();
    state.masterTextureLimit = 0;
    state.anisoMode = 1;
    state.userMinAniso = 1;
    state.userMaxAniso = 16;
    state.idMap.clear();
}

void Texture::SetReloadHooks(const ReloadHooks& hooks)
{
    State().hooks = hooks;
}

const Texture::ReloadHooks& Texture::GetReloadHooks()
{
    return State().hooks;
}
