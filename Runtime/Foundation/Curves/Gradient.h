#pragma once

// Colour gradient: up to 8 colour keys and 8 alpha keys on a 0..65535 time axis (0 = start, 65535 = end)
// with 8-bit colours. Colour key i uses the r, g, b bytes of key[i], alpha key i the a byte of key[i].
// Keys in use are expected in ascending time order. For sampling, build an OptimizedGradient.

#include <cstdint>

#include "Runtime/Foundation/Curves/ColorRGBA32.h"

class Gradient
{
public:
    static constexpr int kMaxKeys = 8;

    // Two white opaque keys of each kind at 0 and 65535.
    Gradient() { SetDefaultKeys(); }
    ~Gradient() = default;

    void SetDefaultKeys();

    ColorRGBA32 key[kMaxKeys];
    uint16_t ctime[kMaxKeys];
    uint16_t atime[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;

    // The holder gives the node its type name ("GradientNEW").
    static const char* GetTypeString() { return "GradientNEW"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 66;

    // 68 bytes from a 4-byte boundary: 8 packed colours, 8 + 8 times, the two counts, padding. Reading
    // limits the counts to 8 and turns a count below 2 into two keys spanning the whole range.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    void RepairKeyCounts();
};

// A gradient compiled for sampling: the merged key times with the colour at each, and integer
// reciprocals of the spans.
struct OptimizedGradient
{
    static constexpr int kMaxTimes = 16;

    uint32_t colors[kMaxTimes];      // packed r + g 2^8 + b 2^16 + a 2^24
    uint32_t times[kMaxTimes];       // 0..65535, unique, ascending
    uint32_t reciprocals[kMaxTimes]; // [i] = 2^24 / (times[i] - times[i-1]) + 1 for 1 <= i < count
    int32_t count;

    // Counts above 8 are treated as 8, so at most 16 times result.
    static void Build(const Gradient& gradient, OptimizedGradient& out);

    // Packed colour at t (0..65535): the blend of the span around t with the fraction
    // (reciprocals[i] (t - times[i-1])) >> 16 (0..256); before the first or after the last time, that
    // time's colour.
    uint32_t Evaluate(uint32_t t) const;
};

// c0 + floor((c1 - c0) frac / 256) for each of the four channels of two packed colours; frac 0..256.
inline uint32_t BlendPackedColor(uint32_t c0, uint32_t c1, uint32_t frac)
{
    uint32_t rb0 = c0 & 0x00FF00FFu;
    uint32_t d = ((c1 & 0x00FF00FFu) - rb0) * frac;
    uint32_t red = (c0 + (d >> 8)) & 0xFFu;
    uint32_t blue = (rb0 + (d >> 8)) & 0xFF0000u;
    uint32_t ga0 = c0 & 0xFF00FF00u;
    uint32_t s = ga0 + (((c1 >> 8) & 0x00FF00FFu) - (ga0 >> 8)) * frac;
    uint32_t green = s & 0xFF00u;
    uint32_t alpha = s >> 24;
    return red | green | blue | (alpha << 24);
}
