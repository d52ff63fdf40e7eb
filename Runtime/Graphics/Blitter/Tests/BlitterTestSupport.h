#pragma once

// Images for blitter tests: buffers of exactly the bytes a view spans (so AddressSanitizer reports any
// access outside it), layouts by name, and an independent statement of the general conversion rule.

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Graphics/Blitter/BlitFormat.h"
#include "Runtime/Graphics/Blitter/Blitter.h"
#include "Runtime/Graphics/Image/Image.h"

namespace blittest
{
inline BlitFormat Known(KnownBlitFormat index)
{
    return GetKnownBlitFormat(index);
}

// The same layout under a flag bit that no table entry carries (bits 16-26 are unused): the blitter then
// takes its general routines for it, which gives the specialised routines' reference.
inline BlitFormat Twin(const BlitFormat& format)
{
    BlitFormat twin = format;
    twin.flags |= 0x00020000;
    return twin;
}

inline BlitFormat Texture(uint32_t textureFormat)
{
    return DescribePixelFormat(textureFormat);
}

// An image whose buffer holds exactly the rows the view spans: |pitch| × (height − 1) + width × bytes.
class Image
{
public:
    Image(uint32_t width, uint32_t height, const BlitFormat& format, int32_t pitch = 0, bool bottomUp = false)
        : m_Format(format), m_Width(width), m_Height(height)
    {
        const uint32_t rowBytes = width * format.BytesPerPixel();
        m_Pitch = pitch != 0 ? pitch : int32_t(rowBytes);
        const size_t absPitch = size_t(m_Pitch < 0 ? -m_Pitch : m_Pitch);
        m_Size = height == 0 ? 0 : absPitch * (height - 1) + rowBytes;
        m_Bytes.reset(new uint8_t[m_Size == 0 ? 1 : m_Size]);
        std::memset(m_Bytes.get(), 0xCD, m_Size);
        if (bottomUp)
        {
            m_First = m_Bytes.get() + absPitch * (height - 1);
            m_Pitch = -int32_t(absPitch);
        }
        else
            m_First = m_Bytes.get();
    }

    BlitBitmap View() const { return BlitBitmap{m_Width, m_Height, m_Pitch, m_Format, m_First}; }
    uint8_t* Pixel(uint32_t x, uint32_t y) const { return m_First + int64_t(y) * m_Pitch + x * m_Format.BytesPerPixel(); }
    uint32_t Get(uint32_t x, uint32_t y) const
    {
        uint32_t v = 0;
        std::memcpy(&v, Pixel(x, y), m_Format.BytesPerPixel() < 4 ? m_Format.BytesPerPixel() : 4);
        return v;
    }
    void Set(uint32_t x, uint32_t y, uint32_t v) const
    {
        std::memcpy(Pixel(x, y), &v, m_Format.BytesPerPixel() < 4 ? m_Format.BytesPerPixel() : 4);
    }
    float GetFloat(uint32_t x, uint32_t y, int element) const
    {
        float f;
        std::memcpy(&f, Pixel(x, y) + element * 4, 4);
        return f;
    }
    void SetFloat(uint32_t x, uint32_t y, int element, float f) const { std::memcpy(Pixel(x, y) + element * 4, &f, 4); }
    uint16_t GetHalf(uint32_t x, uint32_t y, int element) const
    {
        uint16_t h;
        std::memcpy(&h, Pixel(x, y) + element * 2, 2);
        return h;
    }
    void SetHalf(uint32_t x, uint32_t y, int element, uint16_t h) const { std::memcpy(Pixel(x, y) + element * 2, &h, 2); }
    std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(m_Bytes.get(), m_Bytes.get() + m_Size); }
    void Fill(uint8_t value) const { std::memset(m_Bytes.get(), value, m_Size); }

private:
    BlitFormat m_Format;
    uint32_t m_Width;
    uint32_t m_Height;
    int32_t m_Pitch;
    size_t m_Size;
    std::unique_ptr<uint8_t[]> m_Bytes;
    uint8_t* m_First;
};

inline int TopBit(uint32_t mask)
{
    return 31 - std::countl_zero(mask);
}

// The general colour rule stated directly: each channel's bits moved so that the top bits line up.
inline uint32_t GeneralColourRule(const BlitFormat& d, const BlitFormat& s, uint32_t in)
{
    const bool lum = s.IsLuminance();
    const uint32_t sm[4] = {lum ? s.blueMask : s.redMask, lum ? s.blueMask : s.greenMask, s.blueMask, s.alphaMask};
    const uint32_t dm[4] = {d.redMask, d.greenMask, d.blueMask, d.alphaMask};
    uint32_t out = s.alphaMask == 0 ? d.alphaMask : 0;
    for (int c = 0; c < 4; ++c)
    {
        if (sm[c] == 0 || dm[c] == 0)
            continue;
        const int shift = TopBit(dm[c]) - TopBit(sm[c]);
        const uint32_t bits = in & sm[c];
        out |= (shift >= 0 ? bits << shift : bits >> -shift) & dm[c];
    }
    return out;
}

// First line of each captured log text.
inline std::vector<std::string> Lines(const ScopedLogCapture& log)
{
    std::vector<std::string> lines;
    for (const std::string& text : log.Texts())
        lines.push_back(text.substr(0, text.find('\n')));
    return lines;
}
} // namespace blittest
