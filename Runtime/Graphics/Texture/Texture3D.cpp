/*
 * Keeps a volume's pixels, with all mip levels, in one CPU block and sends that block whole to the
 * graphics device. The block comes either from Create, which fills it with a fixed byte, or from
 * reading the stored form, which accepts it only if its byte count fits the sizes, format and mip
 * flag. SetPixels and RebuildMipmaps change only the CPU block, so an upload through Apply has to
 * follow before the device sees the result. The GPU texture can be dropped and uploaded again from
 * the block, and the uploaded flag tracks whether there is one to delete. The sparse texture at
 * the end shares the delete pattern but stores only its description.
 */
#include "Runtime/Graphics/Texture/Texture3D.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/ImageBuffer.h"
#include "Runtime/Graphics/Image/ImagePixels.h"

namespace
{
constexpr int kMaxVolumeSide = 1024;
// Highest format number accepted, both by Create and when reading stored data.
constexpr int kMaxVolumeFormat = 9;
constexpr int kFreshVolumeByte = 205;

// Clearing the lowest set bit leaves 0 for a power of two: 64 & 63 is 0, while 48 & 47 is 32. Zero
// passes too, so an empty volume is allowed.
bool IsPowerOfTwoOrZero(int value)
{
    return (value & (value - 1)) == 0;
}

int LevelSide(int side, int level)
{
    return std::max(side >> level, 1);
}

// Returns null for more than 32 bits of bytes, so a size that was computed in 64 bits is never cut
// short: 1024×1024×1024 at 4 bytes per pixel is one byte over the limit. The caller owns the block
// and releases it with KAVRA_FREE under the same label.
uint8_t* AllocateVolumeBlock(uint64_t bytes)
{
    if (bytes > uint64_t(UINT32_MAX))
        return nullptr;
    return static_cast<uint8_t*>(KAVRA_MALLOC_ALIGNED(kMemTexture, size_t(bytes), 32));
}
} // namespace

// Adds up the slices of each level, with depth halving along with width and height. A 4×4×4 volume
// at 4 bytes per pixel with 3 levels takes 256 + 32 + 4 = 292 bytes. Any side of zero or less
// gives 0.
uint64_t Texture3D::CalculateVolumeDataSize(int width, int height, int depth, TextureFormat format, int mipCount)
{
    if (width <= 0 || height <= 0 || depth <= 0)
        return 0;
    uint64_t total = 0;
    for (int level = 0; level < mipCount; ++level)
        total += CalculateImageSize64(LevelSide(width, level), LevelSide(height, level), format) *
                 uint64_t(LevelSide(depth, level));
    return total;
}

Texture3D::Texture3D(MemoryLabel label, ObjectCreateMode mode) : Texture(label, mode) {}

Texture3D::~Texture3D()
{
    FreeBlock();
    DeleteGpuTexture();
}

void Texture3D::FreeBlock()
{
    if (m_VolumeData != nullptr)
        KAVRA_FREE(kMemTexture, m_VolumeData);
    m_VolumeData = nullptr;
}

// Clears the flag even when no device is present, so later calls, such as the one from the
// destructor after ReleaseMainThreadResources, do not delete the same texture twice.
void Texture3D::DeleteGpuTexture()
{
    if (m_IsUploaded && IsGfxDevicePresent())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_IsUploaded = false;
}

bool Texture3D::ReleaseMainThreadResources()
{
    DeleteGpuTexture();
    return Super::ReleaseMainThreadResources();
}

void Texture3D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

int Texture3D::CountMipmaps() const
{
    return m_MipMap ? CalculateMipMapCount(m_Width, m_Height, m_Depth) : 1;
}

// The order of the transfers is the stored layout, so it must stay the same for reading and
// writing. Sizes, format and mip flag come before the image data because the check of its byte
// count needs them.
template <class TransferFunction> void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemappingReferences())
        return;
    else
    {
        transfer.Transfer(m_Width, "m_Width", kMetaReadOnly);
        transfer.Transfer(m_Height, "m_Height", kMetaReadOnly);
        transfer.Transfer(m_Depth, "m_Depth", kMetaReadOnly);
        // The format is stored as 32 bits unsigned, and goes through a local for that. When
        // reading, the local also lets the range check below see the raw number.
        uint32_t format = uint32_t(m_Format);
        transfer.Transfer(format, "m_Format", kMetaReadOnly);
        m_Format = TextureFormat(format);
        transfer.Transfer(m_MipMap, "m_MipMap", kMetaReadOnly);
        transfer.Align();
        transfer.Transfer(m_DataSize, "m_DataSize", kMetaReadOnly);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");

        if constexpr (TransferFunction::IsReading())
        {
            int32_t size = 0;
            transfer.TransferTypelessDataSize(size, "image data", kMetaHidden);
            // The old block and GPU texture go before the new data is judged, so a rejected read
            // leaves no pixels of the former volume behind.
            FreeBlock();
            DeleteGpuTexture();
            // Every reader of the block addresses it by the sizes, format and mip flag: a byte count that
            // is not what they lay out keeps nothing.
            const bool validShape = uint32_t(m_Width) <= kMaxVolumeSide && uint32_t(m_Height) <= kMaxVolumeSide &&
                                    uint32_t(m_Depth) <= kMaxVolumeSide && format >= 1 &&
                                    format <= kMaxVolumeFormat && IsValidTextureFormat(m_Format);
            const uint64_t expected =
                validShape ? CalculateVolumeDataSize(m_Width, m_Height, m_Depth, m_Format, CountMipmaps()) : 0;
            if (!validShape || size < 0 || uint64_t(uint32_t(size)) != expected)
            {
                LogEngineMessageFormat(kLogError, GetInstanceID(), __LINE__,
                                       "Texture3D '%s' has image data that does not match its size and format "
                                       "(%d bytes for %dx%dx%d, format %u); the pixels are dropped",
                                       GetName(), size, m_Width, m_Height, m_Depth, unsigned(format));
                // The byte count is still handed on, with no destination, so that the transfer
                // accounts for the data in the stream.
                transfer.TransferTypelessDataBytes(size, nullptr);
                m_DataSize = 0;
                // Sides are cleared only if the shape itself is invalid. With a valid shape and a
                // wrong byte count they stay, and the texture has a size but no pixels.
                if (!validShape)
                    m_Width = m_Height = m_Depth = 0;
                m_TexelSizeX = m_Width > 0 ? 1.0f / float(m_Width) : 1.0f;
                m_TexelSizeY = m_Height > 0 ? 1.0f / float(m_Height) : 1.0f;
                return;
            }
            m_DataSize = uint32_t(size);
            // One extra pixel is allocated behind the data. m_DataSize does not count it, so it is
            // neither stored nor uploaded. An empty volume (size 0) gets no block at all.
            if (size > 0)
                m_VolumeData = AllocateVolumeBlock(uint64_t(size) + uint64_t(TextureFormatBytesPerPixel(m_Format)));
            m_TexelSizeX = m_Width > 0 ? 1.0f / float(m_Width) : 1.0f;
            m_TexelSizeY = m_Height > 0 ? 1.0f / float(m_Height) : 1.0f;
            transfer.TransferTypelessDataBytes(size, m_VolumeData);
        }
        else if constexpr (TransferFunction::IsWriting())
        {
            // Without a block the image data is written with length 0, whatever m_DataSize says.
            int32_t size = m_VolumeData != nullptr ? int32_t(m_DataSize) : 0;
            transfer.TransferTypelessDataSize(size, "image data", kMetaHidden);
            transfer.TransferTypelessDataBytes(size, m_VolumeData);
        }
        else
        {
            int32_t size = 0;
            transfer.TransferTypelessDataSize(size, "image data", kMetaHidden);
            transfer.TransferTypelessDataBytes(size, nullptr);
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Texture3D)

bool Texture3D::Create(int width, int height, int depth, TextureFormat format, bool mipMaps)
{
    // The tests run in this order and the first failure decides the message: a side of 2048 passes
    // here and is reported as out of range further down.
    if (!IsPowerOfTwoOrZero(width) || !IsPowerOfTwoOrZero(height) || !IsPowerOfTwoOrZero(depth))
    {
        ErrorStringObject("Texture3D has non-power of two size", GetInstanceID());
        return false;
    }
    if (format > kMaxVolumeFormat || !IsValidTextureFormat(format))
    {
        ErrorStringObject("Invalid texture format for Texture3D", GetInstanceID());
        return false;
    }
    if (uint32_t(width) > kMaxVolumeSide || height < 0 || height > kMaxVolumeSide || depth < 0 ||
        depth > kMaxVolumeSide)
    {
        ErrorStringObject("Texture3D has out of range width / height / depth", GetInstanceID());
        return false;
    }
    const int mipCount = mipMaps ? CalculateMipMapCount(width, height, depth) : 1;
    const uint64_t dataSize = CalculateVolumeDataSize(width, height, depth, format, mipCount);
    const uint64_t blockSize = dataSize + uint64_t(TextureFormatBytesPerPixel(format));
    uint8_t* block = AllocateVolumeBlock(blockSize);
    // Nothing changes unless the new block exists: size, format and mip flag always describe the block held.
    if (block == nullptr)
        return false;
    std::memset(block, kFreshVolumeByte, size_t(blockSize));
    FreeBlock();
    // Dropping the GPU texture also clears m_IsUploaded, so the next upload of the new size and
    // format counts as a first upload.
    DeleteGpuTexture();
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipMap = mipMaps;
    m_VolumeData = block;
    m_DataSize = uint32_t(dataSize);
    m_TexelSizeX = width > 0 ? 1.0f / float(width) : 1.0f;
    m_TexelSizeY = height > 0 ? 1.0f / float(height) : 1.0f;
    return true;
}

void Texture3D::SetPixels(int colorCount, const ColorRGBAf* colors, int mipLevel)
{
    if (colorCount == 0 || colors == nullptr)
        return;
    if (m_VolumeData == nullptr)
    {
        ErrorStringObject("Texture has no data", GetInstanceID());
        return;
    }
    if (mipLevel < 0 || mipLevel >= CountMipmaps())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return;
    }
    // Sums the levels before the requested one, each measured as a volume with a single level. For
    // 8×8×8 at 4 bytes per pixel, level 2 starts at 2048 + 256 = 2304.
    uint64_t offset = 0;
    for (int level = 0; level < mipLevel; ++level)
        offset += CalculateVolumeDataSize(LevelSide(m_Width, level), LevelSide(m_Height, level),
                                          LevelSide(m_Depth, level), m_Format, 1);
    const int width = LevelSide(m_Width, mipLevel);
    // The slices follow each other without gaps, so the level can be filled as one tall image: a
    // 2×2×2 level becomes 2 wide and 4 high.
    const int height = LevelSide(m_Height, mipLevel) * LevelSide(m_Depth, mipLevel);
    SetImagePixels(m_VolumeData + offset, width, height, m_Format, 0, 0, width, height, colorCount, colors);
}

void Texture3D::RebuildMipmaps()
{
    if (!m_MipMap || m_VolumeData == nullptr)
        return;
    // Only the rebuild is refused: Apply goes on and uploads the block with the mip levels it
    // already holds.
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    CreateMipMap(m_VolumeData, m_Width, m_Height, m_Depth, m_Format);
}

void Texture3D::Apply(bool updateMipmaps)
{
    if (updateMipmaps)
        RebuildMipmaps();
    UploadTexture(false);
}

void Texture3D::UploadTexture(bool fullUpload)
{
    // A volume without pixels has nothing to send (the device would read the missing block).
    if (!GetGraphicsCaps().has3DTexture || !IsGfxDevicePresent() || m_VolumeData == nullptr)
        return;
    // Flag bit 0 is set for a forced upload and for the first one; a repeated Apply on an uploaded
    // texture leaves it clear.
    const uint32_t flags = (fullUpload || !m_IsUploaded) ? 1u : 0u;
    GetGfxDevice().UploadTexture3D(m_TexID, m_VolumeData, int(m_DataSize), m_Width, m_Height, m_Depth,
                                   int(m_Format), CountMipmaps(), flags);
    TextureIdMap::Insert(m_TexID, this);
    ApplySettings();
    // Set only after the device call, since DeleteGpuTexture relies on it to know that m_TexID has
    // a texture to delete.
    m_IsUploaded = true;
}

void Texture3D::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    // True for modes 0 and 4. Other modes go on to UploadTexture, which returns by itself when
    // there is no block.
    if ((awakeMode & ~4) == 0 && m_VolumeData == nullptr)
        return;
    UploadTexture(false);
}

bool Texture3D::ExtractImage(ImageReference& destination, int /*imageIndex*/)
{
    if (m_VolumeData == nullptr || m_Width <= 0 || m_Height <= 0)
        return false;
    // A view over the start of the block with the height of one slice, so only slice 0 of level 0
    // is seen. It does not own the memory; the image index is ignored.
    const ImageReference slice(m_Width, m_Height, m_Width * TextureFormatBytesPerPixel(m_Format), m_Format,
                               m_VolumeData);
    BlitImage(destination, slice, kImageBlitBilinear);
    return true;
}

// The CPU block stays, which is what lets UploadToGfxDevice restore the texture afterwards. Forced
// or not makes no difference.
void Texture3D::UnloadFromGfxDevice(bool /*forceUnloadAll*/)
{
    DeleteGpuTexture();
}

void Texture3D::UploadToGfxDevice()
{
    UploadTexture(true);
}

SparseTexture::SparseTexture(MemoryLabel label, ObjectCreateMode mode) : Texture(label, mode) {}

SparseTexture::~SparseTexture()
{
    DeleteGpuTexture();
}

// As with the volume texture, clearing the flag makes a second call do nothing, so release, unload
// and destructor can follow each other in any order.
void SparseTexture::DeleteGpuTexture()
{
    if (m_HasGPUTexture && IsGfxDevicePresent())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_HasGPUTexture = false;
}

bool SparseTexture::ReleaseMainThreadResources()
{
    DeleteGpuTexture();
    return Super::ReleaseMainThreadResources();
}

void SparseTexture::UnloadFromGfxDevice(bool /*forceUnloadAll*/)
{
    DeleteGpuTexture();
}

// Reading and writing share this one path, as there is no pixel data to check or allocate. The
// format again passes through a 32-bit local.
template <class TransferFunction> void SparseTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemappingReferences())
        return;
    else
    {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_MipCount, "m_MipCount");
        uint32_t format = uint32_t(m_Format);
        transfer.Transfer(format, "m_Format");
        m_Format = TextureFormat(format);
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(SparseTexture)
