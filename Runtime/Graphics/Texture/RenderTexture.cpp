#include "Runtime/Graphics/Texture/RenderTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
RenderTexture* s_Active = nullptr;
} // namespace

RenderTexture::RenderTexture(MemoryLabel label, ObjectCreateMode mode) : Texture(label, mode) {}

RenderTexture::~RenderTexture()
{
    if (s_Active == this)
        s_Active = nullptr;
}

RenderTexture* RenderTexture::GetActive()
{
    return s_Active;
}

bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int face, uint32_t flags)
{
    if (texture != nullptr && !texture->IsCreated())
        return false;
    if (IsGfxDevicePresent())
    {
        GfxDevice& device = GetGfxDevice();
        RenderSurfaceHandle color =
            texture != nullptr ? texture->GetColorSurfaceHandle() : device.GetBackBufferColorSurface();
        RenderSurfaceHandle depth =
            texture != nullptr ? texture->GetDepthSurfaceHandle() : device.GetBackBufferDepthSurface();
        if (color != nullptr)
            device.SetRenderTargetsWithFlags(1, &color, depth, mipLevel, face < 0 ? 0 : face, flags);
        void* active = texture;
        device.SetActiveRenderTextures(&active, 1);
    }
    s_Active = texture;
    return true;
}
