#pragma once

// ProceduralTexture (class 186): the texture that receives one output of a procedural material. Its pixels
// come from the procedural-texture kit through the procedural system, from data baked into the asset, or
// from a one-pixel placeholder (bytes FF 00 00 FF, ARGB32) until one of those is there. It never answers
// ExtractImage.
//
// m_SubstanceTextureUID: the high 32 bits are the output's UID in the package, the low 32 bits its current
// UID in the material's linked handle. The procedural worker reads the current UID, the texture format,
// m_Mipmaps and the alpha-source fields while linking and computing; the UID halves are accessed
// atomically, the other fields do not change while a material is linked or computed. Everything else runs
// on the main thread, except the threaded after-load step (the format choice).

#include <atomic>
#include <cstdint>

#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture.h"

class ProceduralMaterial;

// Stored as "width", "height", "mipLevels", "textureFormat" (ints).
struct TextureParameters
{
    int width = 0;
    int height = 0;
    int mipLevels = 0;
    int textureFormat = 60;

    static const char* GetTypeString() { return "TextureParameters"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 16;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        transfer.Transfer(textureFormat, "textureFormat");
    }
};

// Content states.
enum ProceduralTextureContent
{
    kProceduralContentNone = 0,
    kProceduralContentPlaceholder = 1,
    kProceduralContentBaked = 3,
    kProceduralContentComputed = 4,
};

constexpr int kProceduralNoTextureFormat = 60;

class ProceduralTexture : public Texture
{
    DECLARE_OBJECT_CLASS(ProceduralTexture, Texture)

    ProceduralTexture(MemoryLabel label, ObjectCreateMode mode);
    ~ProceduralTexture() override;

    void OnAfterLoad(int mode) override;
    void OnAfterLoadThreaded() override;
    bool IgnoreInGarbageCollectionTraversal() const override { return false; }

    // Stored form after NamedObject's: "m_SubstanceMaterial", "m_SubstanceTextureUID" (UInt64), "Type",
    // "AlphaSource", "m_AlphaSourceUID" (UInt64), "AlphaSourceIsGrayscale" (bool, aligned), "m_Mipmaps",
    // "Format", "m_TextureSettings", "m_BakedData" (vector of UInt8, aligned), "m_BakedParameters",
    // "m_LightmapFormat", "m_ColorSpace". Every pass reads a Format above 3 as 0; the reference pass remaps
    // only m_SubstanceMaterial.
    DECLARE_OBJECT_SERIALIZE()

    int GetDimension() const override { return 2; }
    bool ExtractImage(ImageReference&, int) override { return false; }
    int GetDataWidth() const override { return m_UploadedWidth.load(std::memory_order_acquire); }
    int GetDataHeight() const override { return m_UploadedHeight; }
    bool HasMipMap() const override { return m_UploadedMipCount != 1; }
    int CountMipmaps() const override { return m_UploadedMipCount; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    // Main thread: one computed output (its mip count 0 is replaced by the full chain's).
    void UploadOutput(SubstanceOutputTexture& output);
    void UploadBakedData();
    void UploadPlaceholder();
    // 0 -> PVRTC_RGBA4, 2 -> PVRTC_RGB4, else RGBA32; lightmap format 3 becomes 4.
    void SelectTextureFormat();
    // A texture for a copied material: the source's UIDs, kinds, mips, format and name, bit 2 (rebind) set.
    static ProceduralTexture* CreateCopy(ProceduralTexture& source, ProceduralMaterial& material);
    void RebindMaterialTextures();
    void AttachMaterial(ProceduralMaterial* material);
    // The material is going away (its destructor).
    void DetachMaterial(const ProceduralMaterial* material)
    {
        if (m_Material == material)
            m_Material = nullptr;
    }
    void ForgetUploadedSize();

    ProceduralMaterial* GetSubstanceMaterial() const { return m_Material; }
    PPtr<ProceduralMaterial> GetSubstanceMaterialPPtr() const { return m_SubstanceMaterial; }
    void SetSubstanceMaterialPPtr(PPtr<ProceduralMaterial> material) { m_SubstanceMaterial = material; }

    uint64_t GetSubstanceTextureUID() const { return UIDRef().load(std::memory_order_acquire); }
    void SetSubstanceTextureUID(uint64_t uid) { UIDRef().store(uid, std::memory_order_release); }
    uint32_t GetPackageUID() const { return uint32_t(GetSubstanceTextureUID() >> 32); }
    uint32_t GetCurrentUID() const { return uint32_t(GetSubstanceTextureUID()); }
    void SetCurrentUID(uint32_t uid);
    uint32_t GetSelectedUID() const { return m_SelectedUID; }
    void SetSelectedUID(uint32_t uid) { m_SelectedUID = uid; }

    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }
    int GetAlphaSource() const { return m_AlphaSource; }
    void SetAlphaSource(int source) { m_AlphaSource = source; }
    uint64_t GetAlphaSourceUID() const { return m_AlphaSourceUID; }
    void SetAlphaSourceUID(uint64_t uid) { m_AlphaSourceUID = uid; }
    bool GetAlphaSourceIsGrayscale() const { return m_AlphaSourceIsGrayscale; }
    void SetAlphaSourceIsGrayscale(bool grayscale) { m_AlphaSourceIsGrayscale = grayscale; }
    int GetMipmaps() const { return m_Mipmaps; }
    void SetMipmaps(int mipmaps) { m_Mipmaps = mipmaps; }
    int GetFormat() const { return m_Format; }
    void SetFormat(int format) { m_Format = format; }
    TextureFormat GetTextureFormat() const { return m_TextureFormat; }

    int GetContentState() const { return m_ContentState; }
    bool IsUploaded() const { return (m_RunFlags & kUploaded) != 0; }
    bool IsRebindPending() const { return (m_RunFlags & kRebindPending) != 0; }
    int GetUploadedWidth() const { return m_UploadedWidth.load(std::memory_order_acquire); }
    int GetUploadedTextureFormat() const { return m_UploadedFormat; }
    TextureID GetSourceTextureID() const { return m_SourceTextureID; }

    DynamicArray<uint8_t>& GetBakedData() { return m_BakedData; }
    TextureParameters& GetBakedParameters() { return m_BakedParameters; }

private:
    enum RunFlags : uint32_t
    {
        kUploaded = 1u << 1,
        kRebindPending = 1u << 2,
    };

    std::atomic_ref<uint64_t> UIDRef() const { return std::atomic_ref<uint64_t>(m_SubstanceTextureUID); }
    void MarkUploaded();

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    ProceduralMaterial* m_Material = nullptr;
    alignas(8) mutable uint64_t m_SubstanceTextureUID = 0;
    uint32_t m_SelectedUID = 0;
    int m_Type = 0;
    int m_AlphaSource = 0;
    uint64_t m_AlphaSourceUID = 0;
    bool m_AlphaSourceIsGrayscale = true;
    int m_Mipmaps = 0;
    uint32_t m_RunFlags = 0;
    int m_ContentState = kProceduralContentNone;
    int m_Format = 0;
    TextureFormat m_TextureFormat = kTexFormatRGBA32;
    std::atomic<int> m_UploadedWidth{0}; // the worker reads it: 0 means never uploaded
    int m_UploadedHeight = 0;
    int m_UploadedMipCount = 0;
    int m_UploadedFormat = kProceduralNoTextureFormat;
    DynamicArray<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;
    TextureID m_SourceTextureID = 0;
};
