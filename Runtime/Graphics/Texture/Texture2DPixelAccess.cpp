// The script-facing pixel operations of Texture2D on its CPU copy: the readability check, single pixels
// and rectangles, read-back of the active render target, and encoding to PNG or JPG.

#include <algorithm>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/CameraServices.h"
#include "Runtime/Graphics/Image/ImageBuffer.h"
#include "Runtime/Graphics/Image/ImagePixels.h"
#include "Runtime/Graphics/Texture/ImageCoding.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

namespace
{
// Result of GetPixel and GetPixelBilinear for a missing CPU copy or a bad image index. White is
// also a valid pixel, so the caller can tell the two apart only by the logged error.
const ColorRGBAf kFailedRead(1.0f, 1.0f, 1.0f, 1.0f);
const char* const kUnsupportedWriteFormat = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";

// Maps 0…255 to 0…1 by dividing by 255, so 255 gives exactly 1.0 and 51 gives 0.2.
ColorRGBAf ToColorf(const ColorRGBA32& c)
{
    return ColorRGBAf(float(c.r) / 255.0f, float(c.g) / 255.0f, float(c.b) / 255.0f, float(c.a) / 255.0f);
}
} // namespace

bool Texture2D::CheckReadable()
{
    // The pointer decides, not m_IsReadable: a texture already marked not readable still passes
    // while its CPU copy exists. The flag only selects the message below.
    if (m_TexData != nullptr)
        return true;
    if (m_IsReadable)
        ErrorFormat("Texture '%s' has no data", GetName());
    else
        ErrorFormat("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can "
                    "make the texture readable in the Texture Import Settings.",
                    GetName());
    return false;
}

void Texture2D::SetPixel(int imageIndex, int x, int y, const ColorRGBAf& color)
{
    if (!CheckReadable())
        return;
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        ErrorFormat("SetPixel called on an undefined image (valid values are 0 - %d", m_ImageCount - 1);
        return;
    }
    ImageReference image;
    // The CPU copy is known to exist here, so a compressed format is the expected reason for a
    // refusal and gets its own message.
    if (!GetImageReference(image, imageIndex, 0))
    {
        if (IsCompressedTextureFormat(m_TextureFormat))
            ErrorString(kUnsupportedWriteFormat);
        else
            ErrorString("Unable to retrieve image reference");
        return;
    }
    // The view points into m_TexData, so the write changes the CPU copy in place. x and y are not
    // checked here; the wrap flag goes along to settle coordinates outside the image.
    SetImagePixel(image, x, y, m_TextureSettings.m_WrapMode == 1, color);
}

ColorRGBAf Texture2D::GetPixel(int imageIndex, int x, int y)
{
    if (!CheckReadable())
        return kFailedRead;
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        ErrorFormat("GetPixel called on an undefined image (valid values are 0 - %d", m_ImageCount - 1);
        return kFailedRead;
    }
    // Images lie one after another, each m_CompleteImageSize bytes long with its mip chain: at
    // 1000 bytes per image, image 2 starts at byte 2000. The factors are widened before
    // multiplying so that the product is not limited to int.
    const uint8_t* data = m_TexData + size_t(imageIndex) * size_t(m_CompleteImageSize);
    return ToColorf(GetImagePixel(data, m_Width, m_Height, m_TextureFormat, m_TextureSettings.m_WrapMode == 1, x, y));
}

ColorRGBAf Texture2D::GetPixelBilinear(int imageIndex, float u, float v)
{
    if (!CheckReadable())
        return kFailedRead;
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        ErrorFormat("GetPixelBilinear called on an undefined image (valid values are 0 - %d", m_ImageCount - 1);
        return kFailedRead;
    }
    const uint8_t* data = m_TexData + size_t(imageIndex) * size_t(m_CompleteImageSize);
    // The filtered colour is already in floats, so it needs no ToColorf as in GetPixel.
    return GetImagePixelBilinear(data, m_Width, m_Height, m_TextureFormat, m_TextureSettings.m_WrapMode == 1, u, v);
}

void Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, int colorCount, const ColorRGBAf* colors,
                          int mipLevel, int imageIndex)
{
    // Tested before readability, so an empty block logs nothing even on a texture without a CPU
    // copy.
    if (blockWidth == 0 || blockHeight == 0)
        return;
    if (!CheckReadable())
        return;
    // The CPU copy holds the data's chain; GL levels past it (padded textures) are not addressable here.
    if (mipLevel < 0 || mipLevel >= CountDataMipmaps())
    {
        ErrorString("Invalid mip level");
        return;
    }
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        ErrorFormat("SetPixels called on an undefined image (valid values are 0 - %d", m_ImageCount - 1);
        return;
    }
    // Start of the image plus the offset of the level within that image's chain. Both indices must
    // have passed the checks above, or the pointer would leave the block.
    uint8_t* data = m_TexData + size_t(imageIndex) * size_t(m_CompleteImageSize) +
                    size_t(CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, mipLevel));
    // Each side is halved per level but never drops below 1: a 16×4 image at level 3 has 16 >> 3 =
    // 2 and 4 >> 3 = 0, giving 2×1. The rectangle is not compared with these sides here; it is
    // handed on together with colorCount.
    SetImagePixels(data, std::max(1, m_Width >> mipLevel), std::max(1, m_Height >> mipLevel), m_TextureFormat, x, y,
                   blockWidth, blockHeight, colorCount, colors);
}

// Takes no colour count, so colors must have room for blockWidth × blockHeight entries. The
// failures tested here return before anything is written to it.
bool Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight, int mipLevel, ColorRGBAf* colors,
                          int imageIndex)
{
    if (blockWidth == 0 || blockHeight == 0)
        return true;
    if (!CheckReadable())
        return false;
    if (mipLevel < 0 || mipLevel >= CountDataMipmaps())
    {
        ErrorString("Invalid mip level");
        return false;
    }
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        ErrorFormat("GetPixels called on an undefined image (valid values are 0 - %d", m_ImageCount - 1);
        return false;
    }
    const uint8_t* data = m_TexData + size_t(imageIndex) * size_t(m_CompleteImageSize) +
                          size_t(CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, mipLevel));
    return GetImagePixels(data, std::max(1, m_Width >> mipLevel), std::max(1, m_Height >> mipLevel), m_TextureFormat,
                          x, y, blockWidth, blockHeight, colors);
}

// Validates the destination corner, rectangle, image index and format first, then clips the
// rectangle, and only then touches the device. An error that returns early therefore leaves the
// pixels unchanged.
void Texture2D::ReadPixels(int imageIndex, int x, int y, int width, int height, int destX, int destY, bool flip,
                           bool rebuildMipmaps)
{
    if (destX < 0 || destX >= GetDataWidth() || destY < 0 || destY >= GetDataHeight())
    {
        ErrorString("Trying to read pixels out of bounds");
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorString("Negative read pixels rectangle width|height");
        return;
    }
    const bool toBackBuffer = RenderTexture::GetActive() == nullptr;
    // Without a device the null renderer is assumed below, so the argument checks still run and
    // log; the read itself is skipped after clipping.
    GfxDevice* device = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
    if (toBackBuffer && (device == nullptr || !device->IsInsideFrame()))
        ErrorString("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.");
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        ErrorFormat("ReadPixels called on undefined image %d (valid values are 0 - %d", imageIndex, m_ImageCount - 1);
        return;
    }
    const int renderer = device != nullptr ? device->GetRenderer() : kGfxRendererNull;
    // Alpha8 is accepted as a read-back target on these three renderers only; ARGB32 and RGB24 are
    // accepted on all.
    const bool alphaAllowed = renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES30 ||
                              renderer == kGfxRendererMetal;
    if (m_TextureFormat != kTexFormatARGB32 && m_TextureFormat != kTexFormatRGB24 &&
        !(m_TextureFormat == kTexFormatAlpha8 && alphaAllowed))
    {
        ErrorString("Unsupported image format - the texture needs to be ARGB32 or RGB24");
        return;
    }
    ImageReference image;
    // CheckReadable is not called in this method, so a texture without a CPU copy ends here with
    // this message.
    if (!GetImageReference(image, imageIndex, 0))
    {
        ErrorString("Unable to retrieve image reference");
        return;
    }
    // Back buffer coordinates are relative to the window rectangle: with the window at (100, 50),
    // x = 10 becomes 110. This has to come before the clipping below, which tests the shifted
    // values.
    if (toBackBuffer)
        if (IGraphicsCameraServices* camera = GetGraphicsCameraServices())
        {
            const Rectf window = camera->GetWindowRect();
            x += int(window.x);
            y += int(window.y);
        }
    // Cuts off the columns left of the source: x = -10 with width 50 becomes x = 0 with width 40.
    // The width has to be reduced before x is cleared.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    // Keeps the write inside the texture: at destX = 200 in a 256-wide texture at most 56 columns
    // remain. destX and destY were checked against the sides, so this limit is at least 1.
    width = std::min(width, GetDataWidth() - destX);
    height = std::min(height, GetDataHeight() - destY);
    // A rectangle wholly outside the source leaves nothing to read.
    if (width <= 0 || height <= 0 || device == nullptr)
        return;
    device->ReadbackImage(image, x, y, width, height, destX, destY);
    // Flips only the rectangle just written, using the clipped sizes, so the pixels around it keep
    // their place.
    if (flip)
        FlipImageY(ImageReference::ClipImage(image, destX, destY, width, height));
    if (rebuildMipmaps && m_MipMap)
        RebuildMipmaps();
}

// Any kind other than kEncodePNG is encoded as JPG, and quality is used only there. A missing CPU
// copy is reported through the failed image reference.
bool Texture2D::EncodeImage(DynamicArray<uint8_t>& buffer, int kind, int quality)
{
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorString(kUnsupportedWriteFormat);
        return false;
    }
    ImageReference image;
    if (!GetImageReference(image, 0, 0))
    {
        ErrorString("Unable to retrieve image reference");
        return false;
    }
    const bool ok = kind == kEncodePNG ? EncodeImageToPNG(image, buffer) : EncodeImageToJPEG(image, buffer, quality);
    if (!ok)
        ErrorFormat("Failed to encode to %s", kind == kEncodePNG ? "PNG" : "JPG");
    return ok;
}
