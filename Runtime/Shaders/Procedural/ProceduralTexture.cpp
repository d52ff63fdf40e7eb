/*
 * Moves a procedural texture between its content states: nothing, a one-pixel placeholder, baked
 * data, or a computed output, all shown through one texture ID. Loading picks the texture format
 * and uploads the baked data or the placeholder. UploadOutput later puts a computed result in
 * their place and records its size, level count and format, so that a following result that
 * matches can replace the pixels without a new device texture. A copy made for another material
 * starts without pixels and takes over the source's slots in that material at its first computed
 * upload.
 */
#include "Runtime/Shaders/Procedural/ProceduralTexture.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Procedural/ProceduralMaterial.h"
#include "Runtime/Shaders/Procedural/SubstanceSystem.h"
#include "Runtime/Shaders/PropertySheet.h"

namespace
{
constexpr uint32_t kUploadCreate = 1;
constexpr uint32_t kUploadReplace = 0;

// The largest level count up to `levels` whose chain fits in `bytes` (0 when not even the top level does).
int LevelsThatFit(int width, int height, TextureFormat format, int levels, size_t bytes)
{
    // Tries the full chain first and drops one level at a time. For 4x4 RGBA32 with 3 levels and
    // 64 bytes, 84 and 80 bytes are too many and 64 fits, so the answer is 1. A stored count of 0
    // still tries the top level, and a computed size of 0 is not accepted.
    for (int count = std::max(levels, 1); count >= 1; --count)
    {
        const uint64_t size = CalculateImageMipMapSize64(width, height, format, count);
        if (size != 0 && size <= bytes)
            return count;
    }
    return 0;
}
} // namespace

ProceduralTexture::ProceduralTexture(MemoryLabel label, ObjectCreateMode mode) : Texture(label, mode) {}

// Entered with the object registry locked, and leaves it locked again.
ProceduralTexture::~ProceduralTexture()
{
    // The direct pointer may not have been set yet. Without this lookup the system would not be
    // told, and the material's list would keep a dangling pointer.
    if (m_Material == nullptr && m_SubstanceMaterial.GetInstanceID() != 0)
        m_Material = ObjectDynamicCast<ProceduralMaterial>(
            Object::LookupInstanceID(m_SubstanceMaterial.GetInstanceID()));
    if (SubstanceSystem* system = GetSubstanceSystem(); system != nullptr && m_Material != nullptr)
    {
        // The worker may need the registry (an input texture) to finish the computation being waited for.
        UnlockObjectRegistry();
        system->ForgetTexture(this);
        LockObjectRegistry();
    }
    // The material (forgotten by the system now) no longer points at this texture.
    if (m_Material != nullptr)
        for (ProceduralTexture*& texture : m_Material->GetTextures())
            if (texture == this)
                texture = nullptr;
    UnloadFromGfxDevice(false);
    m_BakedData.clear();
    m_BakedData.shrink_to_fit();
}

template <class TransferFunction> void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    // Remapping references needs just the material reference above. For the other transfers, the
    // order of the calls and the Align steps define the stored layout, so moving one would misread
    // existing data.
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_SubstanceTextureUID, "m_SubstanceTextureUID");
        transfer.Transfer(m_Type, "Type");
        transfer.Transfer(m_AlphaSource, "AlphaSource");
        transfer.Transfer(m_AlphaSourceUID, "m_AlphaSourceUID");
        transfer.Transfer(m_AlphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
        transfer.Align();
        transfer.Transfer(m_Mipmaps, "m_Mipmaps");
        transfer.Transfer(m_Format, "Format");
    }
    // Brings an out-of-range stored value back to 0: a stored 7 becomes 0, which
    // SelectTextureFormat turns into PVRTC_RGBA4.
    if (m_Format > 3)
        m_Format = 0;
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_BakedData, "m_BakedData");
        transfer.Align();
        transfer.Transfer(m_BakedParameters, "m_BakedParameters");
        transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ProceduralTexture)

void ProceduralTexture::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // The result is dropped; the call is made to resolve the reference to the material.
    if ((mode & 2) == 0)
        (void)m_SubstanceMaterial.Get();
    if (m_BakedParameters.width != 0 && !m_BakedData.empty())
    {
        // A computed output already on show is not overwritten by the older baked data.
        if (m_ContentState == kProceduralContentNone || m_ContentState == kProceduralContentPlaceholder)
            UploadBakedData();
    }
    else if (m_ContentState == kProceduralContentNone)
        UploadPlaceholder();
    // Can follow the upload because UploadBakedData takes its format from the baked parameters,
    // not from m_TextureFormat.
    SelectTextureFormat();
}

void ProceduralTexture::OnAfterLoadThreaded()
{
    Super::OnAfterLoadThreaded();
    SelectTextureFormat();
}

void ProceduralTexture::SelectTextureFormat()
{
    // After a threaded load the loading thread has already chosen the format and may have queued the
    // material, so the worker can be linking it and reading the format while the main-thread step runs:
    // the same choice then stores nothing.
    TextureFormat selected = kTexFormatRGBA32;
    // 0 gives PVRTC with alpha and 2 gives PVRTC without it; 1 and 3 keep RGBA32.
    if (m_Format == 0)
        selected = kTexFormatPVRTC_RGBA4;
    else if (m_Format == 2)
        selected = kTexFormatPVRTC_RGB4;
    if (m_TextureFormat != selected)
        m_TextureFormat = selected;
    // Running this a second time changes nothing, as 4 stays 4; that matters because both load
    // steps come through here.
    if (m_LightmapFormat == 3)
        m_LightmapFormat = 4;
}

// Replaces the low 32 bits of the shared 64-bit word and keeps the high half: 0x0000000500000009
// with uid 12 becomes 0x000000050000000C. A failed exchange reloads the value, so a change another
// thread made to the high half in between is kept.
void ProceduralTexture::SetCurrentUID(uint32_t uid)
{
    uint64_t value = UIDRef().load(std::memory_order_acquire);
    while (!UIDRef().compare_exchange_weak(value, (value & 0xFFFFFFFF00000000ull) | uid,
                                           std::memory_order_acq_rel))
    {
    }
}

// The first material attached stays; later calls have no effect.
void ProceduralTexture::AttachMaterial(ProceduralMaterial* material)
{
    if (m_Material == nullptr)
        m_Material = material;
}

// After this no real output matches the recorded size, so the next UploadOutput creates the device
// texture anew.
void ProceduralTexture::ForgetUploadedSize()
{
    m_UploadedWidth = 0;
    m_UploadedHeight = 0;
    m_UploadedMipCount = 0;
    m_UploadedFormat = kProceduralNoTextureFormat;
}

// Also runs when there is no graphics device, so the flag alone does not prove that a device
// texture exists; UnloadFromGfxDevice checks for the device as well.
void ProceduralTexture::MarkUploaded()
{
    TextureIdMap::Insert(m_TexID, this);
    m_RunFlags |= kUploaded;
}

void ProceduralTexture::UnloadFromGfxDevice(bool)
{
    if ((m_RunFlags & kUploaded) != 0 && IsGfxDevicePresent())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_RunFlags &= ~uint32_t(kUploaded);
    // With the state back at none, OnAfterLoad may upload baked data or the placeholder again.
    m_ContentState = kProceduralContentNone;
}

void ProceduralTexture::UploadToGfxDevice()
{
    if (m_BakedParameters.width == 0)
        return;
    // UploadBakedData empties the data once it is uploaded while the parameters stay, so a nonzero
    // width with no data means the pixels have to be read from disk again.
    if (m_BakedData.empty())
    {
        if (PersistentManager* manager = GetPersistentManagerPtr())
            manager->ReloadFromDisk(this);
        return;
    }
    UploadBakedData();
}

void ProceduralTexture::UploadOutput(SubstanceOutputTexture& output)
{
    const int width = output.level0Width;
    const int height = output.level0Height;
    // A count of 0 means not given; the computed count is also written back into the caller's
    // output.
    if (output.mipCount == 0)
        output.mipCount = uint8_t(CalculateMipMapCount(width, height, 1));
    const int mipCount = output.mipCount;
    uint32_t flags = kUploadReplace;
    // Replacing pixels in place needs the same width, height, level count and format; a difference
    // in one of them deletes the old texture first.
    if (m_UploadedWidth != width || m_UploadedHeight != height || m_UploadedMipCount != mipCount ||
        m_UploadedFormat != int(m_TextureFormat))
    {
        UnloadFromGfxDevice(false);
        flags = kUploadCreate;
    }
    const int size = CalculateImageMipMapSize(width, height, m_TextureFormat, mipCount);
    const int colorSpace = TextureColorSpaceForDevice(m_ColorSpace);
    // The first level used is limited to the last one present: a master limit of 2 with a single
    // level gives 0.
    if (IsGfxDevicePresent())
        GetGfxDevice().UploadTexture2D(m_TexID, 2, static_cast<const uint8_t*>(output.pixels), size, width,
                                       height, int(m_TextureFormat), mipCount, flags,
                                       std::min(GetMasterTextureLimit(), mipCount - 1), m_LightmapFormat,
                                       colorSpace);
    MarkUploaded();
    m_UploadedWidth = width;
    m_UploadedHeight = height;
    m_UploadedMipCount = mipCount;
    m_UploadedFormat = int(m_TextureFormat);

    // Keeps a CPU copy for a readable material, limited to the two formats with four bytes per
    // pixel. Just the top level is copied, 262144 bytes for 256x256, although the parameters
    // record the full level count; LevelsThatFit settles that difference when the copy is
    // uploaded.
    if (m_Material != nullptr && m_Material->HasFlag(kProceduralMaterialReadable) &&
        (m_TextureFormat == kTexFormatRGBA32 || m_TextureFormat == kTexFormatARGB32))
    {
        const size_t top = size_t(width) * size_t(height) * 4;
        const uint8_t* pixels = static_cast<const uint8_t*>(output.pixels);
        m_BakedData.assign(pixels, pixels + top);
        m_BakedParameters.width = width;
        m_BakedParameters.height = height;
        m_BakedParameters.mipLevels = mipCount;
        m_BakedParameters.textureFormat = int(m_TextureFormat);
    }
    // Waits until the pixels are uploaded, so the material does not switch to a copy that has
    // nothing to show.
    if ((m_RunFlags & kRebindPending) != 0)
        RebindMaterialTextures();
    m_TextureSettings.Apply(m_TexID, 2, mipCount != 1, colorSpace);
    m_ContentState = kProceduralContentComputed;
}

void ProceduralTexture::UploadBakedData()
{
    if ((m_RunFlags & kUploaded) != 0)
        UnloadFromGfxDevice(false);
    const TextureParameters& baked = m_BakedParameters;
    const TextureFormat format = TextureFormat(baked.textureFormat);
    // A readable copy keeps only the top level of a computed output (and stored data may be short): only
    // the levels the data holds are uploaded.
    const int levels = LevelsThatFit(baked.width, baked.height, format, baked.mipLevels, m_BakedData.size());
    // Bad dimensions, an unknown format or data too short for even the top level fall back to the
    // placeholder, so the texture still has something to bind.
    if (baked.width <= 0 || baked.height <= 0 || format >= kTexFormatCodeCount || levels == 0)
    {
        UploadPlaceholder();
        return;
    }
    const int colorSpace = TextureColorSpaceForDevice(m_ColorSpace);
    if (IsGfxDevicePresent())
        GetGfxDevice().UploadTexture2D(m_TexID, 2, m_BakedData.data(), int(m_BakedData.size()), baked.width,
                                       baked.height, int(format), levels, kUploadCreate, 0, m_LightmapFormat,
                                       colorSpace);
    MarkUploaded();
    m_ContentState = kProceduralContentBaked;
    m_TextureSettings.Apply(m_TexID, 2, levels != 1, colorSpace);
    m_UploadedWidth = baked.width;
    m_UploadedHeight = baked.height;
    m_UploadedMipCount = levels;
    m_UploadedFormat = baked.textureFormat;
    // From here on the pixels are no longer held in this object; another upload has to reload
    // them.
    m_BakedData.clear();
}

// Gives the texture ID valid content until baked or computed pixels arrive.
void ProceduralTexture::UploadPlaceholder()
{
    if ((m_RunFlags & kUploaded) != 0)
        UnloadFromGfxDevice(false);
    static const uint8_t kPixel[4] = {0xFF, 0x00, 0x00, 0xFF};
    if (IsGfxDevicePresent())
        GetGfxDevice().UploadTexture2D(m_TexID, 2, kPixel, 4, 1, 1, kTexFormatARGB32, 1, kUploadCreate, 0,
                                       m_LightmapFormat, 0);
    MarkUploaded();
    m_ContentState = kProceduralContentPlaceholder;
    m_TextureSettings.Apply(m_TexID, 2, false, 0);
}

// Copies the settings but neither pixels nor baked data, and does not add the copy to the
// material's texture list. Returns null when the object cannot be created.
ProceduralTexture* ProceduralTexture::CreateCopy(ProceduralTexture& source, ProceduralMaterial& material)
{
    ProceduralTexture* copy = CreateRuntimeObject<ProceduralTexture>(4, kMemBaseObject);
    if (copy == nullptr)
        return nullptr;
    copy->m_SubstanceMaterial = PPtr<ProceduralMaterial>(&material);
    copy->m_Material = &material;
    copy->SetSubstanceTextureUID(source.GetSubstanceTextureUID());
    copy->m_Type = source.m_Type;
    copy->m_AlphaSource = source.m_AlphaSource;
    copy->m_AlphaSourceUID = source.m_AlphaSourceUID;
    copy->m_AlphaSourceIsGrayscale = source.m_AlphaSourceIsGrayscale;
    copy->m_Mipmaps = source.m_Mipmaps;
    copy->m_Format = source.m_Format;
    copy->m_TextureFormat = source.m_TextureFormat;
    // RebindMaterialTextures later uses this ID to find the slots that still point at the source.
    copy->m_SourceTextureID = source.m_TexID;
    copy->SetName(source.GetName());
    copy->m_RunFlags |= kRebindPending;
    copy->SetLightmapFormat(source.GetLightmapFormat());
    copy->SetStoredColorSpace(source.GetStoredColorSpace());
    return copy;
}

void ProceduralTexture::RebindMaterialTextures()
{
    if (m_Material != nullptr)
    {
        if (!m_Material->HasPropertySheet())
            m_Material->BuildProperties();
        if (Surfex::PropertySheet* sheet = m_Material->GetPropertySheetIfBuilt())
        {
            // Names are collected first because SetTexture may change the texture table that the
            // loop walks.
            std::vector<ShaderPropertyNameID> names;
            for (const auto& [name, entry] : sheet->GetTextures())
                if (entry.texEnv != nullptr && entry.texEnv->GetTextureID() == m_SourceTextureID)
                    names.push_back(name);
            for (ShaderPropertyNameID name : names)
                m_Material->SetTexture(name, this);
        }
    }
    // Cleared even without a material or a matching slot, so the search runs once per copy.
    m_RunFlags &= ~uint32_t(kRebindPending);
}
