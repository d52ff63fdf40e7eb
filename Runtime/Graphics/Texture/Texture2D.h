#pragma once

// The two-dimensional texture asset (class 28): one or more images of one size and format, each with an
// optional mip chain, kept as one CPU copy and uploaded to the graphics device. Cube maps reuse the
// storage with six images. Main thread, except the loading thread's pending-upload queue.

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Graphics/Texture/Texture.h"

// Bits of InitImages' flags.
enum Texture2DInitFlags
{
    kTexture2DMipMaps = 1,
    kTexture2DKeepGpuImages = 4, // the GPU images of the previous images stay (atlas packing)
    kTexture2DUploadHint = 8,    // passed to the device as upload flag bit 1
    // Image 0 is left as allocated (or as it was, when the CPU copy keeps its byte size and is reused), for
    // a caller that writes every byte of it at once; the bytes after it still get the fresh fill. Not kept
    // in the stored flags.
    kTexture2DCallerWritesFirstImage = 16,
};

class Texture2D : public Texture
{
    DECLARE_OBJECT_CLASS(Texture2D, Texture)

    Texture2D(MemoryLabel label, ObjectCreateMode mode);
    ~Texture2D() override;

    bool ReleaseMainThreadResources() override;
    // Uploads, except for mode bit 2 alone without a CPU copy, and with bit 1 when already uploaded.
    void OnAfterLoad(int awakeMode) override;
    // Joins the pending-upload queue and sleeps 1 ms.
    void OnAfterLoadThreaded() override;
    void Reset() override;

    // Stored form after the NamedObject part (see Texture2D.cpp). Reading checks the image data against
    // the size, format and count read before it.
    DECLARE_OBJECT_SERIALIZE()

    int GetDimension() const override { return m_TextureDimension; }
    bool ExtractImage(ImageReference& destination, int imageIndex) override;
    TextureID GetUnscaledTextureID() const override { return m_IsUnscaledUploaded ? m_UnscaledTexID : m_TexID; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool CanUseNonPowerOfTwoSize() const override;
    int GetGLWidth() const override { return m_glWidth; }
    int GetGLHeight() const override { return m_glHeight; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    // Added operations, in this order.
    virtual void UploadImageData(bool fullUpload);
    // Range-checked creation of the images (all bytes 205 unless kTexture2DCallerWritesFirstImage), or of a
    // native texture's wrapper.
    virtual bool InitImages(int width, int height, TextureFormat format, int flags, int imageCount,
                            intptr_t nativeTexture = 0);
    virtual void ApplyWithMipmaps();
    virtual void ApplyWithoutMipmaps();
    virtual void RebuildMipmaps();

    // A view of an uncompressed image's mip level; false without a CPU copy or for a compressed format.
    bool GetImageReference(ImageReference& image, int imageIndex, int mipLevel);
    int CountDataMipmaps() const;
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    // Not readable (the CPU copy goes at the next upload) and not reloadable (unload and reload leave the
    // device copy alone).
    void MarkNotReadable();
    bool Resize(int width, int height, TextureFormat format, bool mipMaps);
    // One mip of image 0 as RGBA32 into caller memory of max(level side, minimum decompress size) sides.
    bool ExtractMipRGBA32(int mipLevel, uint8_t* destination);
    // Copies the image into the destination view: bilinear scaling, or a copy with edges replicated.
    bool ExtractImageInternal(ImageReference& destination, bool scale, int imageIndex);

    // The GL size of one side: rounded to the format's block size, and to a power of two where the
    // device needs it.
    static int ComputeGLSize(int size, bool mipMaps, TextureFormat format);

    // The textures the loading thread queued; uploads those with a CPU copy. Main thread, from the
    // preload manager's update.
    static void ProcessPendingUploads();
    static size_t GetPendingUploadCount();

    // Pixel access on the CPU copy (Texture2DPixelAccess.cpp). Failures are logged as errors and leave the
    // texture unchanged; single-pixel reads then give opaque white, rectangle reads and encoding false.
    // Image indices run 0…image count − 1, mip levels 0…CountDataMipmaps() − 1 (the levels the CPU copy
    // holds). Changes reach the device at the next Apply.

    // True with a CPU copy; otherwise logs why there is none (no data, or not readable) and gives false.
    bool CheckReadable();
    // Coordinates outside the image are clamped or wrapped by the wrap mode.
    void SetPixel(int imageIndex, int x, int y, const ColorRGBAf& color);
    ColorRGBAf GetPixel(int imageIndex, int x, int y);
    // u and v are normalised (0…1 across the image).
    ColorRGBAf GetPixelBilinear(int imageIndex, float u, float v);
    // Colours run row by row from row y up. Zero-sized blocks do nothing (GetPixels answers true).
    void SetPixels(int x, int y, int blockWidth, int blockHeight, int colorCount, const ColorRGBAf* colors,
                   int mipLevel, int imageIndex);
    bool GetPixels(int x, int y, int blockWidth, int blockHeight, int mipLevel, ColorRGBAf* colors, int imageIndex);
    // Reads the active render target (the back buffer when none) from the source rectangle into level 0 at
    // (destX, destY), clipped to the texture; flip turns the written rows upside down; rebuildMipmaps
    // recomputes the chain. Nothing is uploaded.
    void ReadPixels(int imageIndex, int x, int y, int width, int height, int destX, int destY, bool flip,
                    bool rebuildMipmaps);
    enum EncodeKind
    {
        kEncodePNG = 0,
        kEncodeJPG = 1,
    };
    // Image 0, mip 0 as PNG or JPG (quality 0-100) appended to buffer.
    bool EncodeImage(DynamicArray<uint8_t>& buffer, int kind, int quality);
    bool EncodeToPNG(DynamicArray<uint8_t>& buffer) { return EncodeImage(buffer, kEncodePNG, 0); }

    TextureFormat GetTextureFormat() const { return m_TextureFormat; }
    int GetImageCount() const { return m_ImageCount; }
    int GetCompleteImageSize() const { return m_CompleteImageSize; }
    uint8_t* GetRawImageData() const { return m_TexData; }
    bool HasCPUCopy() const { return m_TexData != nullptr; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsUploaded() const { return m_IsUploaded; }
    bool IsUnscaledUploaded() const { return m_IsUnscaledUploaded; }
    bool IsDataDiscarded() const { return m_IsDataDiscarded; }
    bool IsPowerOfTwo() const { return m_IsPowerOfTwo; }
    TextureID GetUnscaledTextureIDField() const { return m_UnscaledTexID; }
    int GetInitFlags() const { return m_InitFlags; }

protected:
    // Deletes both GPU images (the IDs stay).
    void UnloadImages();

    // The cube map works on the same storage.
    MemoryLabel ImageMemoryLabel() const;
    uint8_t* AllocateImageBlock(size_t bytes);
    void FreeImageBlock();
    void UpdatePowerOfTwoState();
    void UpdateGLSize();
    // The bytes the layout addresses: image count × the size of one image (with its chain).
    uint64_t RequiredImageBytes() const;

    struct UploadSet
    {
        uint8_t* data = nullptr;
        int width = 0;
        int height = 0;
        TextureFormat format = 0;
        int imageSize = 0;
    };
    // Builds the scaled and padded sets when the CPU copy cannot go to the device as it is.
    bool PrepareUploadImages(UploadSet& main, UploadSet& scaled, UploadSet& padded);
    void FreeUploadSet(UploadSet& set);

    uint8_t* m_TexData = nullptr;
    int m_Width = 0;
    int m_Height = 0;
    TextureFormat m_TextureFormat = kTexFormatARGB32;
    int m_CompleteImageSize = 0;
    TextureID m_UnscaledTexID = 0;
    int m_ImageCount = 0;
    int m_TextureDimension = 0;
    int m_glWidth = 0;
    int m_glHeight = 0;
    int m_InitFlags = 0;
    bool m_MipMap = false;
    bool m_IsPowerOfTwo = true;
    bool m_IsUploaded = false;
    bool m_IsUnscaledUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool m_IsDataDiscarded = false;
};
