#include "Runtime/Graphics/Texture/Texture2D.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/ImageBuffer.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"

namespace
{
constexpr int kMaxTextureSide = 10000;
constexpr int kFreshImageByte = 205;
// Queued uploads above this many bytes keep the queue locked while they run, holding the loading thread.
constexpr int64_t kPendingUploadUnlockedBytes = 524288;

Mutex& PendingUploadMutex()
{
    static Mutex mutex;
    return mutex;
}

std::vector<Texture2D*>& PendingUploads()
{
    static std::vector<Texture2D*> queue;
    return queue;
}

bool IsPowerOfTwoSide(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

int NextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

int CeilLog2(int value)
{
    int log = 0;
    while ((1 << log) < value && log < 31)
        ++log;
    return log;
}

// The compressed-format rule of restricted non-power-of-two devices: compressed textures need
// power-of-two sizes.
bool CompressedNeedsPowerOfTwo()
{
    return GetGraphicsCaps().imageFlag;
}
} // namespace

Texture2D::Texture2D(MemoryLabel label, ObjectCreateMode mode) : Texture(label, mode)
{
    if (IsGfxDevicePresent())
        m_UnscaledTexID = GetRealGfxDevice().CreateTextureID();
    UpdateGLSize();
}

Texture2D::~Texture2D()
{
    {
        // A texture destroyed before its queued upload ran leaves the queue.
        Mutex::AutoLock lock(PendingUploadMutex());
        std::vector<Texture2D*>& queue = PendingUploads();
        queue.erase(std::remove(queue.begin(), queue.end(), this), queue.end());
    }
    FreeImageBlock();
    Texture2D::ReleaseMainThreadResources();
}

bool Texture2D::ReleaseMainThreadResources()
{
    UnloadImages();
    if (m_UnscaledTexID != 0)
    {
        TextureIdMap::Erase(m_UnscaledTexID);
        if (IsGfxDevicePresent())
            GetRealGfxDevice().FreeTextureID(m_UnscaledTexID);
        m_UnscaledTexID = 0;
    }
    return Texture::ReleaseMainThreadResources();
}

void Texture2D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

MemoryLabel Texture2D::ImageMemoryLabel() const
{
    return GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
}

uint8_t* Texture2D::AllocateImageBlock(size_t bytes)
{
    return static_cast<uint8_t*>(KAVRA_MALLOC_ALIGNED(ImageMemoryLabel(), bytes, 32));
}

void Texture2D::FreeImageBlock()
{
    if (m_TexData != nullptr)
        KAVRA_FREE(ImageMemoryLabel(), m_TexData);
    m_TexData = nullptr;
}

int Texture2D::ComputeGLSize(int size, bool mipMaps, TextureFormat format)
{
    const int block = TextureFormatBlockSize(format);
    // Sides of dropped stored data may be anything; no device has textures of 2^30 texels a side.
    size = std::clamp(size, 0, 1 << 30);
    size = (size + block - 1) / block * block;
    const int level = GetGraphicsCaps().npotSupport;
    if (IsCompressedTextureFormat(format) && level < 2 && CompressedNeedsPowerOfTwo())
        size = NextPowerOfTwo(size);
    if (!(mipMaps ? level == 2 : level > 0))
        size = NextPowerOfTwo(size);
    return size;
}

bool Texture2D::CanUseNonPowerOfTwoSize() const
{
    const int level = GetGraphicsCaps().npotSupport;
    if (level == 0)
        return false;
    if (level == 1 && CompressedNeedsPowerOfTwo() && IsCompressedTextureFormat(m_TextureFormat))
        return false;
    return m_MipMap ? level == 2 : level > 0;
}

void Texture2D::UpdatePowerOfTwoState()
{
    m_IsPowerOfTwo = IsPowerOfTwoSide(m_Width) && IsPowerOfTwoSide(m_Height);
    if (!m_IsPowerOfTwo && !m_MipMap && GetGraphicsCaps().npotSupport == 1)
        m_TextureSettings.m_WrapMode = 1;
}

void Texture2D::UpdateGLSize()
{
    m_glWidth = ComputeGLSize(m_Width, m_MipMap, m_TextureFormat);
    m_glHeight = ComputeGLSize(m_Height, m_MipMap, m_TextureFormat);
    m_TexelSizeX = m_glWidth > 0 ? 1.0f / float(m_glWidth) : 1.0f;
    m_TexelSizeY = m_glHeight > 0 ? 1.0f / float(m_glHeight) : 1.0f;
}

int Texture2D::CountMipmaps() const
{
    return m_MipMap ? CalculateMipMapCount(m_glWidth, m_glHeight, 1) : 1;
}

int Texture2D::CountDataMipmaps() const
{
    return m_MipMap ? CalculateMipMapCount(m_Width, m_Height, 1) : 1;
}

uint64_t Texture2D::RequiredImageBytes() const
{
    const uint64_t one = m_MipMap ? CalculateImageMipMapSize64(m_Width, m_Height, m_TextureFormat,
                                                               CalculateMipMapCount(m_Width, m_Height, 1))
                                  : CalculateImageSize64(m_Width, m_Height, m_TextureFormat);
    return one * uint64_t(std::max(0, m_ImageCount));
}

template <class TransferFunction> void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemappingReferences())
        return;
    else
    {
        transfer.Transfer(m_Width, "m_Width", kMetaReadOnly);
        transfer.Transfer(m_Height, "m_Height", kMetaReadOnly);
        transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize", kMetaReadOnly);
        int32_t format = int32_t(m_TextureFormat);
        transfer.Transfer(format, "m_TextureFormat", kMetaHidden);
        m_TextureFormat = TextureFormat(format);
        transfer.Transfer(m_MipMap, "m_MipMap", kMetaReadOnly);
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", kMetaReadOnly);
        transfer.Align();
        transfer.Transfer(m_ImageCount, "m_ImageCount", kMetaReadOnly);
        transfer.Transfer(m_TextureDimension, "m_TextureDimension", kMetaHidden);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");

        if constexpr (TransferFunction::IsReading())
        {
            int32_t size = 0;
            transfer.TransferTypelessDataSize(size, "image data", kMetaHidden);
            FreeImageBlock();
            UnloadImages();
            // The byte count must be what the header says one image takes, times the image count, and
            // cover the images the format and size address; otherwise nothing of it is kept.
            const uint64_t declared = uint64_t(uint32_t(std::max(0, m_ImageCount))) *
                                      uint64_t(uint32_t(std::max(0, m_CompleteImageSize)));
            const bool valid = IsValidTextureFormat(m_TextureFormat) && uint32_t(m_Width) <= kMaxTextureSide &&
                               uint32_t(m_Height) <= kMaxTextureSide && m_ImageCount >= 0 &&
                               m_CompleteImageSize >= 0 && uint64_t(uint32_t(size)) == declared &&
                               declared >= RequiredImageBytes();
            if (!valid)
            {
                LogEngineMessageFormat(kLogError, GetInstanceID(), __LINE__,
                                       "Texture '%s' has image data that does not match its size, format and "
                                       "image count (%d bytes for %dx%d, format %u, %d images of %d bytes); "
                                       "the pixels are dropped",
                                       GetName(), size, m_Width, m_Height, unsigned(m_TextureFormat), m_ImageCount,
                                       m_CompleteImageSize);
                transfer.TransferTypelessDataBytes(size, nullptr);
                m_CompleteImageSize = 0;
                UpdateGLSize();
                return;
            }
            if (size > 0)
                m_TexData = AllocateImageBlock(size_t(size) + size_t(TextureFormatBytesPerPixel(m_TextureFormat)));
            UpdateGLSize();
            transfer.TransferTypelessDataBytes(size, m_TexData);
            UpdatePowerOfTwoState();
        }
        else if constexpr (TransferFunction::IsWriting())
        {
            const uint64_t bytes = uint64_t(uint32_t(std::max(0, m_ImageCount))) *
                                   uint64_t(uint32_t(std::max(0, m_CompleteImageSize)));
            int32_t size = (m_TexData != nullptr && bytes <= uint64_t(INT32_MAX)) ? int32_t(bytes) : 0;
            transfer.TransferTypelessDataSize(size, "image data", kMetaHidden);
            transfer.TransferTypelessDataBytes(size, m_TexData);
        }
        else
        {
            int32_t size = 0;
            transfer.TransferTypelessDataSize(size, "image data", kMetaHidden);
            transfer.TransferTypelessDataBytes(size, nullptr);
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Texture2D)

bool Texture2D::InitImages(int width, int height, TextureFormat format, int flags, int imageCount,
                           intptr_t nativeTexture)
{
    if (uint32_t(width) > kMaxTextureSide || uint32_t(height) > kMaxTextureSide)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    const bool mipMaps = (flags & kTexture2DMipMaps) != 0;
    const uint64_t imageSize = mipMaps ? CalculateImageMipMapSize64(width, height, format,
                                                                    CalculateMipMapCount(width, height, 1))
                                       : CalculateImageSize64(width, height, format);
    // Sizes past 32 bits fail without a message.
    if (imageCount < 0 || imageSize > UINT32_MAX)
        return false;
    const uint64_t total = imageSize * uint64_t(imageCount);
    if (total > UINT32_MAX || total + uint64_t(TextureFormatBytesPerPixel(format)) > UINT32_MAX ||
        imageSize > uint64_t(INT32_MAX) || total > uint64_t(INT32_MAX))
        return false;

    uint8_t* block = nullptr;
    if (nativeTexture != 0)
    {
        if (IsGfxDevicePresent())
        {
            GfxDevice& device = GetGfxDevice();
            device.RegisterNativeTexture(m_TexID, device.ResolveNativeTexturePointer(nativeTexture));
        }
    }
    else
    {
        const size_t bytes = size_t(total) + size_t(TextureFormatBytesPerPixel(format));
        const bool callerWrites = (flags & kTexture2DCallerWritesFirstImage) != 0;
        const size_t oldBytes = m_TexData == nullptr ? 0
                                                     : size_t(m_CompleteImageSize) * size_t(m_ImageCount) +
                                                           size_t(TextureFormatBytesPerPixel(m_TextureFormat));
        // A caller that writes image 0 anyway may as well write it where the old one was.
        if (callerWrites && oldBytes == bytes)
        {
            block = m_TexData;
            m_TexData = nullptr;
        }
        else
            block = AllocateImageBlock(bytes);
        const size_t unfilled = callerWrites ? size_t(imageSize) : 0;
        std::memset(block + unfilled, kFreshImageByte, bytes - unfilled);
    }

    // The old CPU copy goes in every case (keeping it referenced nowhere would leak it); the keep flag
    // only spares the GPU images.
    FreeImageBlock();
    if ((flags & kTexture2DKeepGpuImages) == 0)
        UnloadImages();
    m_TextureDimension = 2;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_CompleteImageSize = int(imageSize);
    m_TexData = block;
    m_MipMap = mipMaps;
    m_InitFlags = flags & ~kTexture2DCallerWritesFirstImage;
    m_ImageCount = imageCount;
    UpdatePowerOfTwoState();
    UpdateGLSize();
    return true;
}

bool Texture2D::GetImageReference(ImageReference& image, int imageIndex, int mipLevel)
{
    // An image with a zero side has no pixels (its levels would be addressed at 1 × 1 and more).
    if (m_TexData == nullptr || IsCompressedTextureFormat(m_TextureFormat) || m_Width <= 0 || m_Height <= 0)
        return false;
    const int width = std::max(1, m_Width >> mipLevel);
    const int height = std::max(1, m_Height >> mipLevel);
    uint8_t* data = m_TexData + size_t(imageIndex) * size_t(m_CompleteImageSize) +
                    size_t(CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, mipLevel));
    image = ImageReference(width, height, TextureFormatRowBytes(width, m_TextureFormat), m_TextureFormat, data);
    return true;
}

bool Texture2D::ExtractImage(ImageReference& destination, int imageIndex)
{
    return ExtractImageInternal(destination, true, imageIndex);
}

bool Texture2D::ExtractImageInternal(ImageReference& destination, bool scale, int imageIndex)
{
    if (m_TexData == nullptr)
    {
        ErrorString("Texture is not accessible.");
        return false;
    }
    if (imageIndex < 0 || imageIndex >= m_ImageCount || !destination.IsValid() || m_Width <= 0 || m_Height <= 0)
        return false;
    const int lastLevel = CountDataMipmaps() - 1;
    int level = std::max(0, std::max(CeilLog2(m_Width) - CeilLog2(destination.GetWidth()),
                                     CeilLog2(m_Height) - CeilLog2(destination.GetHeight())));
    level = std::min(level, lastLevel);
    const int width = std::max(1, m_Width >> level);
    const int height = std::max(1, m_Height >> level);
    const uint8_t* levelData = m_TexData + size_t(imageIndex) * size_t(m_CompleteImageSize) +
                               size_t(CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, level));

    Image decompressed;
    ImageReference source;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        const int roundedWidth = (width + 3) / 4 * 4;
        const int roundedHeight = (height + 3) / 4 * 4;
        decompressed.SetImage(roundedWidth, roundedHeight, kTexFormatRGBA32, false);
        if (!DecompressTextureImage(m_TextureFormat, width, height, levelData, roundedWidth, roundedHeight,
                                    decompressed.GetImageData()))
            return false;
        source = ImageReference::ClipImage(decompressed, 0, 0, width, height);
    }
    else
        source = ImageReference(width, height, TextureFormatRowBytes(width, m_TextureFormat), m_TextureFormat,
                                const_cast<uint8_t*>(levelData));

    if (scale)
        BlitImage(destination, source, kImageBlitBilinear);
    else
    {
        BlitImage(destination, source, kImageBlitCopy);
        PadImageEdges(destination, std::min(width, destination.GetWidth()), std::min(height, destination.GetHeight()));
    }
    return true;
}

bool Texture2D::ExtractMipRGBA32(int mipLevel, uint8_t* destination)
{
    if (destination == nullptr || mipLevel < 0 || mipLevel >= CountDataMipmaps() || m_Width <= 0 || m_Height <= 0)
        return false;
    ImageReference level;
    if (GetImageReference(level, 0, mipLevel))
    {
        BlitImage(ImageReference(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA32,
                                 destination),
                  level, kImageBlitCopy);
        return true;
    }
    if (m_TexData == nullptr || !IsCompressedTextureFormat(m_TextureFormat))
        return false;
    const int width = std::max(1, m_Width >> mipLevel);
    const int height = std::max(1, m_Height >> mipLevel);
    const int minimum = TextureFormatMinDecompressSize(m_TextureFormat);
    const int raisedWidth = std::max(width, minimum);
    const int raisedHeight = std::max(height, minimum);
    const uint8_t* levelData =
        m_TexData + size_t(CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, mipLevel));
    if (raisedWidth % minimum == 0 && raisedHeight % minimum == 0)
        return DecompressTextureImage(m_TextureFormat, width, height, levelData, raisedWidth, raisedHeight,
                                      destination);
    const int roundedWidth = (raisedWidth + minimum - 1) / minimum * minimum;
    const int roundedHeight = (raisedHeight + minimum - 1) / minimum * minimum;
    Image scratch(roundedWidth, roundedHeight, kTexFormatRGBA32);
    if (!DecompressTextureImage(m_TextureFormat, width, height, levelData, roundedWidth, roundedHeight,
                                scratch.GetImageData()))
        return false;
    for (int y = 0; y < raisedHeight; ++y)
        std::memcpy(destination + size_t(y) * size_t(raisedWidth) * 4, scratch.GetRowPtr(y), size_t(raisedWidth) * 4);
    return true;
}

void Texture2D::FreeUploadSet(UploadSet& set)
{
    if (set.data != nullptr)
        KAVRA_FREE(ImageMemoryLabel(), set.data);
    set = UploadSet();
}

bool Texture2D::PrepareUploadImages(UploadSet& main, UploadSet& scaled, UploadSet& padded)
{
    if (m_TextureDimension == 1)
        m_TextureDimension = 2;
    const int block = TextureFormatBlockSize(m_TextureFormat);
    if (m_Width % block == 0 && m_Height % block == 0 && (m_IsPowerOfTwo || CanUseNonPowerOfTwoSize()))
    {
        main = UploadSet{m_TexData, m_Width, m_Height, m_TextureFormat, m_CompleteImageSize};
        m_TexelSizeX = 1.0f / float(m_Width);
        m_TexelSizeY = 1.0f / float(m_Height);
        return true;
    }

    const int mipCount = CountMipmaps();
    auto makeSet = [&](UploadSet& set, TextureFormat format)
    {
        set.width = m_glWidth;
        set.height = m_glHeight;
        set.format = format;
        set.imageSize = CalculateImageMipMapSize(m_glWidth, m_glHeight, format, mipCount);
        const size_t bytes = size_t(set.imageSize) * size_t(m_ImageCount) + size_t(TextureFormatBytesPerPixel(format));
        set.data = AllocateImageBlock(bytes);
    };
    const bool compressed = IsCompressedTextureFormat(m_TextureFormat);
    const int lastDataLevel = CountDataMipmaps() - 1;

    // Padded: the source at the lower left, the edges repeated (uncompressed) or the block rows copied
    // into the larger grid (compressed).
    makeSet(padded, m_TextureFormat);
    for (int image = 0; image < m_ImageCount; ++image)
        for (int level = 0; level < mipCount; ++level)
        {
            const int width = std::max(1, m_glWidth >> level);
            const int height = std::max(1, m_glHeight >> level);
            uint8_t* target = padded.data + size_t(image) * size_t(padded.imageSize) +
                              size_t(CalculateMipMapOffset(m_glWidth, m_glHeight, m_TextureFormat, level));
            if (compressed && TextureFormatBlockSize(m_TextureFormat) != 4)
            {
                // Only 4×4-block data can be moved into a larger block grid (PVRTC is twiddled, ASTC has
                // other block sizes): such levels stay empty.
                std::memset(target, 0, size_t(CalculateImageSize(width, height, m_TextureFormat)));
            }
            else if (compressed)
            {
                const int sourceLevel = std::min(level, lastDataLevel);
                const uint8_t* source = m_TexData + size_t(image) * size_t(m_CompleteImageSize) +
                                        size_t(CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, sourceLevel));
                CopyCompressedImageBlocks(m_TextureFormat, source, std::max(1, m_Width >> sourceLevel),
                                          std::max(1, m_Height >> sourceLevel), target, width, height, true);
            }
            else
            {
                ImageReference view(width, height, TextureFormatRowBytes(width, m_TextureFormat), m_TextureFormat,
                                    target);
                ExtractImageInternal(view, false, image);
            }
        }

    if (m_LightmapFormat == 6)
    {
        main = padded;
        m_glWidth = padded.width;
        m_glHeight = padded.height;
        m_TexelSizeX = 1.0f / float(m_glWidth);
        m_TexelSizeY = 1.0f / float(m_glHeight);
        return true;
    }

    // Scaled: every level of every image resampled from the nearest source level.
    const TextureFormat scaledFormat = compressed ? TextureFormat(kTexFormatRGBA32) : m_TextureFormat;
    makeSet(scaled, scaledFormat);
    for (int image = 0; image < m_ImageCount; ++image)
        for (int level = 0; level < mipCount; ++level)
        {
            const int width = std::max(1, m_glWidth >> level);
            const int height = std::max(1, m_glHeight >> level);
            uint8_t* target = scaled.data + size_t(image) * size_t(scaled.imageSize) +
                              size_t(CalculateMipMapOffset(m_glWidth, m_glHeight, scaledFormat, level));
            ImageReference view(width, height, TextureFormatRowBytes(width, scaledFormat), scaledFormat, target);
            ExtractImageInternal(view, true, image);
        }
    main = scaled;
    return true;
}

void Texture2D::UploadImageData(bool fullUpload)
{
    if (m_TexData == nullptr)
    {
        ErrorString("No Texture memory available to upload");
        return;
    }
    if (m_Width == 0 || m_Height == 0 || !IsGfxDevicePresent())
        return;
    UploadSet main;
    UploadSet scaled;
    UploadSet padded;
    PrepareUploadImages(main, scaled, padded);

    GfxDevice& device = GetGfxDevice();
    const int mipCount = CountMipmaps();
    const int skip = std::max(0, std::min(GetMasterTextureLimit(), mipCount - 1));
    const uint32_t hint = (m_InitFlags & kTexture2DUploadHint) != 0 ? 2u : 0u;
    const int colorSpace = TextureColorSpaceForDevice(m_ColorSpace);
    const uint32_t mainFlags = ((fullUpload || !m_IsUploaded) ? 1u : 0u) | hint;
    device.UploadTexture2D(m_TexID, GetDimension(), main.data, main.imageSize, main.width, main.height,
                           int(main.format), mipCount, mainFlags, skip, m_LightmapFormat, colorSpace);
    TextureIdMap::Insert(m_TexID, this);
    ApplyTextureSettings(m_TextureSettings, m_TexID, GetDimension(), HasMipMap(), m_ColorSpace);
    m_IsUploaded = true;

    if ((m_Width != m_glWidth || m_Height != m_glHeight) && m_LightmapFormat != 6 && padded.data != nullptr)
    {
        const uint32_t unscaledFlags = ((fullUpload || !m_IsUnscaledUploaded) ? 1u : 0u) | hint;
        device.UploadTexture2D(m_UnscaledTexID, GetDimension(), padded.data, padded.imageSize, padded.width,
                               padded.height, int(padded.format), mipCount, unscaledFlags, skip, m_LightmapFormat,
                               colorSpace);
        TextureIdMap::Insert(m_UnscaledTexID, this);
        ApplyTextureSettings(m_TextureSettings, m_UnscaledTexID, GetDimension(), HasMipMap(), m_ColorSpace);
        m_IsUnscaledUploaded = true;
    }

    FreeUploadSet(scaled);
    FreeUploadSet(padded);
    if (!m_IsReadable)
    {
        FreeImageBlock();
        m_CompleteImageSize = 0;
    }
}

void Texture2D::ApplySettings()
{
    ApplyTextureSettings(m_TextureSettings, m_TexID, GetDimension(), HasMipMap(), m_ColorSpace);
    if (m_IsUnscaledUploaded)
        ApplyTextureSettings(m_TextureSettings, m_UnscaledTexID, GetDimension(), HasMipMap(), m_ColorSpace);
    NotifyMipBiasChanged();
}

void Texture2D::UnloadImages()
{
    if (IsGfxDevicePresent())
    {
        if (m_IsUploaded)
            GetGfxDevice().DeleteTexture(m_TexID);
        if (m_IsUnscaledUploaded)
            GetGfxDevice().DeleteTexture(m_UnscaledTexID);
    }
    m_IsUploaded = false;
    m_IsUnscaledUploaded = false;
}

void Texture2D::UnloadFromGfxDevice(bool forceUnloadAll)
{
    if (m_IsDataDiscarded && !forceUnloadAll)
        return;
    UnloadImages();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_IsDataDiscarded)
        return;
    if (m_TexData != nullptr || m_IsReadable)
    {
        UploadImageData(true);
        return;
    }
    // The CPU copy was freed at upload: read the stored texture again, keeping the current settings.
    const GLTextureSettings settings = m_TextureSettings;
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->ReloadFromDisk(this);
    m_TextureSettings = settings;
    ApplySettings();
}

void Texture2D::ApplyWithMipmaps()
{
    RebuildMipmaps();
    UploadImageData(false);
}

void Texture2D::ApplyWithoutMipmaps()
{
    UploadImageData(false);
}

void Texture2D::RebuildMipmaps()
{
    if (m_TexData == nullptr || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorString("Rebuilding mipmaps of compressed textures is not supported");
        return;
    }
    for (int image = 0; image < m_ImageCount; ++image)
        CreateMipMap(m_TexData + size_t(image) * size_t(m_CompleteImageSize), m_Width, m_Height, 1, m_TextureFormat);
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    if (makeNoLongerReadable)
        MarkNotReadable();
    if (updateMipmaps && !IsCompressedTextureFormat(m_TextureFormat))
        ApplyWithMipmaps();
    else
        ApplyWithoutMipmaps();
}

void Texture2D::MarkNotReadable()
{
    m_IsReadable = false;
    m_IsDataDiscarded = true;
}

bool Texture2D::Resize(int width, int height, TextureFormat format, bool mipMaps)
{
    if (!m_IsReadable)
    {
        ErrorString("Texture is not readable.");
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    return InitImages(width, height, format, mipMaps ? kTexture2DMipMaps : 0, 1);
}

void Texture2D::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    if ((awakeMode & ~4) == 0 && m_TexData == nullptr)
        return;
    if ((awakeMode & 2) != 0 && m_IsUploaded)
        return;
    UploadImageData(false);
}

void Texture2D::OnAfterLoadThreaded()
{
    {
        Mutex::AutoLock lock(PendingUploadMutex());
        PendingUploads().push_back(this);
    }
    Thread::Sleep(0.001);
}

void Texture2D::ProcessPendingUploads()
{
    Mutex& mutex = PendingUploadMutex();
    mutex.Lock();
    std::vector<Texture2D*> list;
    list.swap(PendingUploads());
    int64_t total = 0;
    for (Texture2D* texture : list)
        total += texture->m_CompleteImageSize;
    // Small batches let the loading thread go on at once; large ones hold it until they are uploaded.
    const bool holdLock = !list.empty() && total > kPendingUploadUnlockedBytes;
    if (!holdLock)
        mutex.Unlock();
    for (Texture2D* texture : list)
        if (texture->m_TexData != nullptr)
            texture->UploadImageData(false);
    if (holdLock)
        mutex.Unlock();
}

size_t Texture2D::GetPendingUploadCount()
{
    Mutex::AutoLock lock(PendingUploadMutex());
    return PendingUploads().size();
}
