#pragma once

// Video textures: textures whose pixels change while the game runs. The base keeps a CPU image of 32-bit
// pixels and uploads it into a GPU texture that may be padded to powers of two; the webcam texture
// (WebCamTexture.h) attaches the shell's native frame textures instead. Every live video texture is in
// one process-wide list, walked by the audio module's three video passes. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Graphics/Texture/Texture.h"

class BaseVideoTexture : public Texture
{
public:
    using Super = Texture;

    BaseVideoTexture(MemoryLabel label, ObjectCreateMode mode);
    // Frees the image buffer, leaves the list and deletes the GPU texture of the texture ID.
    ~BaseVideoTexture() override;

    int GetMemoryFootprint() const override { return m_TextureWidth * m_TextureHeight * 4; }
    int GetDimension() const override { return 2; }
    // With an image buffer: the video-sized image (row length the buffer width) copied into the
    // destination; false without one.
    bool ExtractImage(ImageReference& destination, int imageIndex) override;
    int GetDataWidth() const override { return m_VideoWidth; }
    int GetDataHeight() const override { return m_VideoHeight; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool /*forceUnloadAll*/) override {}
    void UploadToGfxDevice() override {}

    // Added operations, in this order.
    // The picture size; the GPU texture (padded to powers of two where the device needs it) and, when the
    // texture uses one, an image buffer one column and one row larger than the picture (within the
    // texture) filled with 0x000000FF pixels. A size whose buffer cannot be counted logs "integer overflow
    // in addition" or "integer overflow in multiplication" and changes nothing further.
    virtual void SetVideoSize(int width, int height);
    virtual void ReleaseImageBuffer();
    // Buffer width x buffer height pixels, row 0 the bottom row; null when there is none.
    virtual uint32_t* GetImageBuffer();
    virtual void UpdateFrame() = 0;
    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }
    virtual bool IsPlaying() const { return m_IsPlaying; }
    virtual int GetVideoRotationDegrees() { return 0; }
    virtual bool IsFrameFlippedVertically() { return false; }
    virtual TextureFormat GetBufferTextureFormat() const { return kTexFormatARGB32; }
    // Answers whether the readable state may change; changes nothing.
    virtual bool CanSetReadable(bool readable) const { return readable; }

    // (Re)makes the GPU texture at the texture size (from the buffer when the sizes match, else from a
    // 0x000000FF picture, followed by UploadImageBuffer when uploadBuffer is set), sets its sampling and
    // hands the UV scale to the materials that use the texture.
    void CreateDeviceTexture(bool uploadBuffer);
    // Copies the last image row and column into the extra row and column, then uploads the whole buffer.
    void UploadImageBuffer();

    int GetVideoWidth() const { return m_VideoWidth; }
    int GetVideoHeight() const { return m_VideoHeight; }
    int GetTextureWidth() const { return m_TextureWidth; }
    int GetTextureHeight() const { return m_TextureHeight; }
    int GetBufferWidth() const { return m_BufferWidth; }
    int GetBufferHeight() const { return m_BufferHeight; }
    bool IsUpdatedThisFrame() const { return m_UpdatedThisFrame; }
    bool UsesImageBuffer() const { return m_UsesImageBuffer; }

    // The live video textures in construction order.
    static const std::vector<BaseVideoTexture*>& GetVideoTextures();

protected:
    friend void UpdateVideoTextures();

    // Frees the old buffer and allocates width x height pixels of the object's label (alignment 16) with
    // a leading unused row, the image one row in. The counts are checked first: an overflow logs its
    // error and leaves no buffer. The pixels are not written.
    uint32_t* AllocateImageBuffer(int width, int height);
    // Every GPU texture of the image buffer (a temporary or the buffer itself) goes through here.
    void UploadTexturePixels(const uint8_t* pixels);
    int DeviceColorSpace() const;

    uint32_t* m_ImageBuffer = nullptr;
    int m_VideoWidth = 16;
    int m_VideoHeight = 16;
    int m_TextureWidth = 16;
    int m_TextureHeight = 16;
    int m_BufferWidth = 0;
    int m_BufferHeight = 0;
    bool m_IsPlaying = false;
    bool m_UpdatedThisFrame = false;
    bool m_UsesImageBuffer = true;

private:
    // The allocation behind m_ImageBuffer (one row before it), the pointer that is freed.
    void* m_ImageBlock = nullptr;
};

// The audio module's video passes over the list. Update: each texture's updated flag cleared, then
// UpdateFrame when it plays (a texture a call adds or removes is taken into account). Pause: Pause on
// each. Stop: Stop on each, then its unload and upload operations.
void UpdateVideoTextures();
void PauseVideoTextures();
void StopVideoTextures();
