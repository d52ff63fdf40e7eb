/*
 * Builds pixel views and cuts rectangles out of them; a sub-view shares its parent's memory and
 * row stride.
 */
#include "Runtime/GfxDevice/ImageReference.h"

#include <algorithm>

ImageReference::ImageReference(int width, int height, int rowBytes, TextureFormat format, void* data)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    if (data != nullptr && width > 0 && height > 0 && IsImageViewTextureFormat(format))
        m_Image = static_cast<uint8_t*>(data);
}

ImageReference ImageReference::ClipImage(const ImageReference& image, int x, int y, int width, int height)
{
    if (image.m_Image == nullptr)
        return ImageReference(0, 0, 0, image.m_Format, nullptr);
    x = std::clamp(x, 0, image.m_Width);
    y = std::clamp(y, 0, image.m_Height);
    // Needs the clamped x: in a 100-pixel row, x 90 and width 20 give 10, while x 120 becomes 100
    // and width 0, for which the constructor drops the pointer.
    width = std::max(0, std::min(width, image.m_Width - x));
    height = std::max(0, std::min(height, image.m_Height - y));
    uint8_t* data = image.m_Image + intptr_t(image.m_RowBytes) * y + intptr_t(x) * TextureFormatBytesPerPixel(image.m_Format);
    return ImageReference(width, height, image.m_RowBytes, image.m_Format, data);
}
