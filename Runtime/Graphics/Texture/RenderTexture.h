#pragma once

// The render texture (class 84): a texture the graphics device draws into. For now only what cameras
// read of it: its size and dimension, its colour and depth surfaces, whether those exist, and which
// render texture is the active target. Creating the surfaces from a format, the stored form and the
// temporary pool come with the render-texture work, which grows this class in place.
//
// Not registered with the player's classes: a stored render texture read through this identity would be
// read as something it is not, so files holding render textures keep refusing them. Main thread only.

#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class RenderTexture : public Texture
{
    DECLARE_OBJECT_CLASS(RenderTexture, Texture)

    RenderTexture(MemoryLabel label, ObjectCreateMode mode);
    ~RenderTexture() override;

    // 2 for a flat texture, 4 for a cube map.
    int GetDimension() const override { return m_Dimension; }
    bool ExtractImage(ImageReference&, int) override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    // Negative sizes are stored as 0.
    void SetWidth(int width) { m_Width = width > 0 ? width : 0; }
    void SetHeight(int height) { m_Height = height > 0 ? height : 0; }
    void SetDimension(int dimension) { m_Dimension = dimension; }

    RenderSurfaceHandle GetColorSurfaceHandle() const { return m_ColorHandle; }
    RenderSurfaceHandle GetDepthSurfaceHandle() const { return m_DepthHandle; }
    // Surfaces made elsewhere (not owned); the texture counts as created once it has a colour surface.
    void SetSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth)
    {
        m_ColorHandle = color;
        m_DepthHandle = depth;
    }
    bool IsCreated() const { return m_ColorHandle != nullptr; }

    // The active target: null is the back buffer. SetActive binds the texture's surfaces (or the back
    // buffer's) on the device and records the texture as the device's active render texture; a texture
    // without surfaces is refused (false, nothing changes). face -1: not a cube face.
    static RenderTexture* GetActive();
    static bool SetActive(RenderTexture* texture, int mipLevel = 0, int face = -1, uint32_t flags = 0);

private:
    int m_Width = 256;
    int m_Height = 256;
    int m_Dimension = 2;
    RenderSurfaceHandle m_ColorHandle = nullptr;
    RenderSurfaceHandle m_DepthHandle = nullptr;
};
