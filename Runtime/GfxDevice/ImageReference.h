#pragma once

// A non-owning view of pixels: format, width, height, row bytes and the first byte of row 0 (row 0 is the
// bottom row of the picture). The view keeps its data pointer only when the pointer is non-null, both
// sides are positive and the format is one a view can hold (IsImageViewTextureFormat); otherwise it holds
// null and every operation on it does nothing. Converting copies, flips and clears live with the image
// layer (Runtime/Graphics/Image/Image.h).

#include <cstdint>

#include "Runtime/GfxDevice/TextureFormat.h"

struct ImageReference
{
    ImageReference() = default;
    ImageReference(int width, int height, int rowBytes, TextureFormat format, void* data);

    TextureFormat GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Image; }
    // Row y's first byte (row 0 at the bottom); null without data.
    uint8_t* GetRowPtr(int y) const { return m_Image != nullptr ? m_Image + intptr_t(m_RowBytes) * y : nullptr; }
    bool IsValid() const { return m_Image != nullptr; }

    // The sub-view of a rectangle: x clamped to 0…width and y to 0…height, the sides cut to end inside the
    // image (never negative). A view without data gives an empty view of the same format.
    static ImageReference ClipImage(const ImageReference& image, int x, int y, int width, int height);

    TextureFormat m_Format = kTexFormatNone;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Image = nullptr;
};
