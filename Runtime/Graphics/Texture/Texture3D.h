#pragma once

// The volume texture (class 117): one block of width × height × depth pixels with an optional mip chain,
// filled whole per mip level and uploaded as a three-dimensional GPU texture; and the sparse texture
// (class 171), a stored description only (no GPU image is made for it here). Main thread only.

#include <cstdint>

#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Graphics/Texture/Texture.h"

class Texture3D : public Texture
{
    DECLARE_OBJECT_CLASS(Texture3D, Texture)

    Texture3D(MemoryLabel label, ObjectCreateMode mode);
    ~Texture3D() override;

    bool ReleaseMainThreadResources() override;
    void Reset() override;
    // Uploads, except for mode bit 2 alone without a block.
    void OnAfterLoad(int awakeMode) override;

    // Stored form after the NamedObject part: sizes, format, mip flag, data size, sampler settings and the
    // block ("image data"). A block that is not what the sizes, format and mip flag address is dropped
    // (logged) and the texture keeps no pixels.
    DECLARE_OBJECT_SERIALIZE()

    int GetDimension() const override { return 3; }
    // The first slice of level 0, scaled bilinearly into the destination.
    bool ExtractImage(ImageReference& destination, int imageIndex) override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    // Power-of-two sides (0 passes) up to 1024, formats 1-9: "Texture3D has non-power of two size",
    // "Invalid texture format for Texture3D", "Texture3D has out of range width / height / depth". The new
    // block has every byte 205. A block that can not be allocated leaves the texture as it was (false).
    bool Create(int width, int height, int depth, TextureFormat format, bool mipMaps);
    // One whole mip level from colours, the slices stacked downwards as one image of width × height·depth.
    void SetPixels(int colorCount, const ColorRGBAf* colors, int mipLevel);
    // Optionally rebuilds the mip chain, then uploads (not forced).
    void Apply(bool updateMipmaps);
    void RebuildMipmaps();

    int GetDepth() const { return m_Depth; }
    TextureFormat GetTextureFormat() const { return m_Format; }
    uint32_t GetDataSize() const { return m_DataSize; }
    const uint8_t* GetVolumeData() const { return m_VolumeData; }
    uint8_t* GetVolumeDataForWriting() { return m_VolumeData; }
    bool IsUploaded() const { return m_IsUploaded; }
    // Bytes of all levels of a volume (64 bits: never overflows for sides up to 1024).
    static uint64_t CalculateVolumeDataSize(int width, int height, int depth, TextureFormat format, int mipCount);

private:
    void UploadTexture(bool fullUpload);
    void DeleteGpuTexture();
    void FreeBlock();

    int m_Width = 0;
    int m_Height = 0;
    int m_Depth = 0;
    TextureFormat m_Format = kTexFormatARGB32;
    uint8_t* m_VolumeData = nullptr;
    uint32_t m_DataSize = 0;
    bool m_MipMap = false;
    bool m_IsUploaded = false;
};

class SparseTexture : public Texture
{
    DECLARE_OBJECT_CLASS(SparseTexture, Texture)

    SparseTexture(MemoryLabel label, ObjectCreateMode mode);
    ~SparseTexture() override;

    bool ReleaseMainThreadResources() override;

    // Stored form after the NamedObject part: "m_Width", "m_Height", "m_MipCount", "m_Format",
    // "m_ColorSpace", "m_TextureSettings".
    DECLARE_OBJECT_SERIALIZE()

    int GetDimension() const override { return 2; }
    bool ExtractImage(ImageReference&, int) override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipCount > 1; }
    int CountMipmaps() const override { return m_MipCount; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override {}

    TextureFormat GetTextureFormat() const { return m_Format; }
    bool HasGPUTexture() const { return m_HasGPUTexture; }

private:
    void DeleteGpuTexture();

    int m_Width = 0;
    int m_Height = 0;
    int m_MipCount = 1;
    TextureFormat m_Format = kTexFormatARGB32;
    bool m_HasGPUTexture = false;
};
