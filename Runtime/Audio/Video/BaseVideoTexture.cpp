/*
 * Keeps a picture in main memory and a device texture in step for textures whose content changes
 * while they play. SetVideoSize derives the texture and buffer sides from the video size,
 * allocates and fills the buffer and makes the device texture; UploadImageBuffer later pads the
 * buffer and sends it as a sub-image. The upload paths read the size fields, so these have to be
 * set first. Constructor and destructor maintain a process-wide list of pointers it does not own,
 * and the free functions at the end walk it to update, pause or stop the textures. The updated
 * flag is cleared by each update pass and set again by an upload.
 */
#include "Runtime/Audio/Video/BaseVideoTexture.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/ImageBuffer.h"

namespace
{
// The fill of a fresh buffer and of the temporary picture: bytes FF 00 00 00.
constexpr uint32_t kVideoFillPixel = 255;
// Temporary pictures below this many bytes live on the stack.
constexpr size_t kStackPictureBytes = 2000;

std::vector<BaseVideoTexture*>& VideoTextureList()
{
    // Built on first use, so a texture created during static initialisation in another source file
    // still finds a list.
    static std::vector<BaseVideoTexture*> list;
    return list;
}

// The next power of two not below size (a power of two stays): the bits of size - 1 smeared down, plus 1.
int NextPowerOfTwo(int size)
{
    // For 100, 99 smears to 127 and gives 128; for 128, 127 stays and gives 128. For 0 the
    // subtraction wraps to all ones and the addition wraps back to 0, which unsigned arithmetic
    // allows.
    uint32_t v = uint32_t(size) - 1u;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return int(v + 1u);
}

// The buffer side: one more than the video side, lowered to the texture side when the video is not below
// it. Counted wide, so that a side at the top of the range does not wrap here.
int BufferSide(int video, int texture)
{
    // With a texture side of 8, a video side of 5 gives 6; with a texture side of 4, 3 gives 4;
    // 128 in 128 stays 128 and has no padding.
    const int64_t wanted = int64_t(video) + 1;
    return video >= texture ? texture : int(std::min<int64_t>(wanted, INT_MAX));
}
} // namespace

BaseVideoTexture::BaseVideoTexture(MemoryLabel label, ObjectCreateMode mode) : Texture(label, mode)
{
    VideoTextureList().push_back(this);
}

BaseVideoTexture::~BaseVideoTexture()
{
    ReleaseImageBuffer();
    std::vector<BaseVideoTexture*>& list = VideoTextureList();
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end())
        list.erase(it);
    // At shutdown the device can be gone before the last texture, so its presence is checked
    // before the delete.
    if (m_TexID != 0 && IsGfxDevicePresent())
        GetGfxDevice().DeleteTexture(m_TexID);
}

const std::vector<BaseVideoTexture*>& BaseVideoTexture::GetVideoTextures()
{
    return VideoTextureList();
}

bool BaseVideoTexture::ExtractImage(ImageReference& destination, int /*imageIndex*/)
{
    // Fetched before the size fields are read, so that if the call resizes the buffer, the sizes
    // below still match it.
    uint32_t* buffer = GetImageBuffer();
    if (buffer == nullptr)
        return false;
    // The row length comes from the buffer width and the picture size from the video, so the
    // padding column and row are left out of the copy.
    const ImageReference source(m_VideoWidth, m_VideoHeight, m_BufferWidth * 4, GetBufferTextureFormat(),
                                buffer);
    BlitImage(destination, source, kImageBlitCopy);
    return true;
}

uint32_t* BaseVideoTexture::AllocateImageBuffer(int width, int height)
{
    ReleaseImageBuffer();
    // Checked before height + 1 is computed below, which is int arithmetic and would overflow.
    if (height == INT_MAX)
    {
        ErrorString("integer overflow in addition");
        return nullptr;
    }
    // The pixels and their bytes both have to be counted in a signed 32-bit size.
    const int64_t pixels = int64_t(width) * int64_t(height + 1);
    if (width < 0 || height < 0 || pixels * 4 > int64_t(INT_MAX))
    {
        ErrorString("integer overflow in multiplication");
        return nullptr;
    }
    const size_t rowBytes = size_t(width) * 4;
    // A picture without pixels still gets a block: the buffer exists, sized 0.
    void* block = AllocateLabeled(std::max<size_t>(size_t(pixels) * 4, 16), 16, GetMemoryLabel(),
                                  kAllocateOptionNone, "", __LINE__);
    if (block == nullptr)
        return nullptr;
    // Both pointers are kept: the block is what has to be freed, while the buffer starts one row
    // into it and must not be given to the allocator.
    m_ImageBlock = block;
    m_ImageBuffer = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(block) + rowBytes);
    return m_ImageBuffer;
}

void BaseVideoTexture::ReleaseImageBuffer()
{
    if (m_ImageBlock != nullptr)
        FreeLabeled(m_ImageBlock, GetMemoryLabel());
    // Cleared so that a second release does nothing; the destructor and each new allocation call
    // this without checking.
    m_ImageBlock = nullptr;
    m_ImageBuffer = nullptr;
}

uint32_t* BaseVideoTexture::GetImageBuffer()
{
    return m_ImageBuffer;
}

void BaseVideoTexture::SetVideoSize(int width, int height)
{
    m_VideoWidth = width;
    m_VideoHeight = height;
    const bool npot = NonPowerOfTwoSupported(false);
    m_TextureWidth = npot ? width : NextPowerOfTwo(width);
    m_TextureHeight = npot ? height : NextPowerOfTwo(height);
    m_BufferWidth = BufferSide(m_VideoWidth, m_TextureWidth);
    m_BufferHeight = BufferSide(m_VideoHeight, m_TextureHeight);
    if (m_UsesImageBuffer)
    {
        uint32_t* buffer = AllocateImageBuffer(m_BufferWidth, m_BufferHeight);
        // Leaves before the device texture is touched; the allocation has already logged the
        // reason.
        if (buffer == nullptr)
            return;
        std::fill_n(buffer, size_t(m_BufferWidth) * size_t(m_BufferHeight), kVideoFillPixel);
    }
    CreateDeviceTexture(false);
}

int BaseVideoTexture::DeviceColorSpace() const
{
    return TextureColorSpaceForDevice(m_ColorSpace);
}

void BaseVideoTexture::UploadTexturePixels(const uint8_t* pixels)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    // The ID is kept and used again for the upload, so whoever holds it sees the new picture
    // without being told.
    device.DeleteTexture(m_TexID);
    // A side of 0 (or below) has no picture to upload.
    if (m_TextureWidth > 0 && m_TextureHeight > 0)
    {
        const int64_t bytes = int64_t(m_TextureWidth) * m_TextureHeight * 4;
        device.UploadTexture2D(m_TexID, 2, pixels, int(std::min<int64_t>(bytes, INT_MAX)), m_TextureWidth,
                               m_TextureHeight, GetBufferTextureFormat(), 1, 1u, 0, 0, DeviceColorSpace());
    }
    TextureIdMap::Insert(m_TexID, this);
}

void BaseVideoTexture::CreateDeviceTexture(bool uploadBuffer)
{
    if (m_UsesImageBuffer)
    {
        if (m_TextureWidth == m_BufferWidth && m_TextureHeight == m_BufferHeight)
            UploadTexturePixels(reinterpret_cast<const uint8_t*>(m_ImageBuffer));
        else
        {
            // Buffer and texture differ in size here, so the buffer cannot serve as the full
            // picture. A filled temporary one of the texture size is uploaded instead, and the
            // buffer goes on top of it if asked for.
            const int64_t pixels = std::max<int64_t>(int64_t(m_TextureWidth) * m_TextureHeight, 0);
            const size_t bytes = size_t(pixels) * 4 + 3;
            alignas(16) uint8_t stackPicture[kStackPictureBytes];
            uint8_t* picture = stackPicture;
            // Compared in 64 bits before anything is allocated. On overflow the picture stays null
            // and both uploads are skipped.
            if (pixels * 4 > int64_t(INT_MAX))
            {
                ErrorString("integer overflow in multiplication");
                picture = nullptr;
            }
            else if (bytes >= kStackPictureBytes)
                picture = static_cast<uint8_t*>(
                    AllocateLabeled(bytes, 16, GetMemoryLabel(), kAllocateOptionNone, "", __LINE__));
            if (picture != nullptr)
            {
                std::fill_n(reinterpret_cast<uint32_t*>(picture), size_t(pixels), kVideoFillPixel);
                UploadTexturePixels(picture);
                // Only a picture from the allocator is freed; the stack one ends with the
                // function.
                if (picture != stackPicture)
                    FreeLabeled(picture, GetMemoryLabel());
                if (uploadBuffer)
                    UploadImageBuffer();
            }
        }
        m_UpdatedThisFrame = true;
    }
    if (IsGfxDevicePresent())
        GetGfxDevice().SetTextureParams(m_TexID, 2, 1, 1, 1, false, DeviceColorSpace());
    // A texture side of 0 uses nothing of the texture: the scale stays finite.
    const float scaleX = m_TextureWidth > 0 ? float(m_VideoWidth) / float(m_TextureWidth) : 0.0f;
    const float scaleY = m_TextureHeight > 0 ? float(m_VideoHeight) / float(m_TextureHeight) : 0.0f;
    // The part of the texture the video covers, such as 100 / 128 = 0.78125, so that materials do
    // not show the padding.
    SetUVScale(scaleX, scaleY);
    NotifyUVScaleChanged();
}

void BaseVideoTexture::UploadImageBuffer()
{
    if (m_ImageBuffer == nullptr)
    {
        // Without a buffer there is nothing to send. That counts as updated only for a texture
        // that does not use an image buffer.
        m_UpdatedThisFrame = !m_UsesImageBuffer;
        return;
    }
    const size_t row = size_t(m_BufferWidth);
    // The row and column just past the image repeat its edge. Otherwise a sampler that blends
    // neighbouring texels would mix the fill colour into the border. The sides are checked so that
    // a video without pixels never reads before the buffer.
    if (m_BufferHeight > m_VideoHeight && m_BufferHeight >= 2 && m_VideoHeight >= 1)
        std::memcpy(m_ImageBuffer + row * size_t(m_VideoHeight),
                    m_ImageBuffer + row * size_t(m_VideoHeight - 1), row * 4);
    if (m_BufferWidth > m_VideoWidth && m_BufferWidth >= 2 && m_VideoWidth >= 1)
        for (size_t y = 0; y < size_t(m_BufferHeight); ++y)
            m_ImageBuffer[y * row + size_t(m_VideoWidth)] = m_ImageBuffer[y * row + size_t(m_VideoWidth - 1)];
    if (IsGfxDevicePresent())
        GetGfxDevice().UploadTextureSubData2D(m_TexID, reinterpret_cast<const uint8_t*>(m_ImageBuffer),
                                              m_BufferWidth * m_BufferHeight * 4, 0, 0, 0, m_BufferWidth,
                                              m_BufferHeight, GetBufferTextureFormat(), DeviceColorSpace());
    m_UpdatedThisFrame = true;
}

void UpdateVideoTextures()
{
    const std::vector<BaseVideoTexture*>& list = VideoTextureList();
    // Goes by index and reads the size each time, because a texture created inside UpdateFrame can
    // make the vector move its storage, which would break an iterator.
    for (size_t i = 0; i < list.size(); ++i)
    {
        BaseVideoTexture* texture = list[i];
        // Cleared for stopped and paused textures too, so the flag never carries over from an
        // earlier frame.
        texture->m_UpdatedThisFrame = false;
        if (texture->IsPlaying())
            texture->UpdateFrame();
    }
}

void PauseVideoTextures()
{
    const std::vector<BaseVideoTexture*>& list = VideoTextureList();
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->Pause();
}

void StopVideoTextures()
{
    const std::vector<BaseVideoTexture*>& list = VideoTextureList();
    for (size_t i = 0; i < list.size(); ++i)
    {
        BaseVideoTexture* texture = list[i];
        // Stops first, so the texture is no longer playing when its device side is unloaded and
        // uploaded again.
        texture->Stop();
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
}
