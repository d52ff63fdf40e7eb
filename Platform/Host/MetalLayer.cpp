#include "Platform/Host/MetalLayer.h"

#include "Platform/Host/View.h"

namespace
{
bool s_Unavailable = false;
} // namespace

MetalDrawable HostLayerNextDrawable(HostLayer& layer)
{
    if (s_Unavailable || !layer.hasDevice)
        return MetalDrawable();
    const uint64_t width = layer.drawableWidth > 0.0 ? uint64_t(layer.drawableWidth) : uint64_t(layer.GetPixelWidth());
    const uint64_t height =
        layer.drawableHeight > 0.0 ? uint64_t(layer.drawableHeight) : uint64_t(layer.GetPixelHeight());
    if (width == 0 || height == 0)
        return MetalDrawable();
    MetalTextureDescriptor descriptor =
        MetalTextureDescriptor::texture2DDescriptorWithPixelFormat(MetalPixelFormat(layer.pixelFormat), width, height, false);
    MetalTexture texture = MetalCreateSystemDefaultDevice().newTextureWithDescriptor(descriptor);
    return texture ? MetalDrawable::WithTexture(texture) : MetalDrawable();
}

void SetHostDrawablesUnavailableForTests(bool unavailable)
{
    s_Unavailable = unavailable;
}
