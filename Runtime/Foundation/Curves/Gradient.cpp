/*
 * A gradient keeps two independent key lists in one array: slot i gives r, g, b at ctime[i] and
 * alpha at atime[i], and each list has its own count. Reading the stored form ends by repairing
 * the counts, so both lists then hold 2 to 8 keys. OptimizedGradient::Build merges the two time
 * lists into one ascending table of packed colours with a reciprocal per span, and Evaluate
 * samples that table without dividing. The table is a snapshot, so Build has to run again after
 * the keys change.
 */
#include "Runtime/Foundation/Curves/Gradient.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Foundation/Serialize/TransferFunctions.h"

void Gradient::SetDefaultKeys()
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        key[i] = ColorRGBA32();
        ctime[i] = 0;
        atime[i] = 0;
    }
    key[0] = key[1] = ColorRGBA32(255, 255, 255, 255);
    ctime[1] = atime[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

void Gradient::RepairKeyCounts()
{
    // Stored data is outside input: the key arrays have 8 slots.
    m_NumColorKeys = std::min<uint8_t>(m_NumColorKeys, kMaxKeys);
    m_NumAlphaKeys = std::min<uint8_t>(m_NumAlphaKeys, kMaxKeys);
    if (m_NumColorKeys <= 1)
    {
        m_NumColorKeys = 2;
        // Copies only r, g, b, because key[1].a may belong to a valid alpha list. The single
        // colour then holds over 0..65535.
        key[1].r = key[0].r;
        key[1].g = key[0].g;
        key[1].b = key[0].b;
        ctime[0] = 0;
        ctime[1] = 65535;
    }
    if (m_NumAlphaKeys <= 1)
    {
        m_NumAlphaKeys = 2;
        key[1].a = key[0].a;
        atime[0] = 0;
        atime[1] = 65535;
    }
}

template <class TransferFunction> void Gradient::Transfer(TransferFunction& transfer)
{
    // All 8 slots are stored whatever the counts say, and the order of these calls is the binary
    // layout.
    char name[16];
    for (int i = 0; i < kMaxKeys; ++i)
    {
        std::snprintf(name, sizeof(name), "key%d", i);
        transfer.Transfer(key[i], name, kMetaHidden);
    }
    for (int i = 0; i < kMaxKeys; ++i)
    {
        std::snprintf(name, sizeof(name), "ctime%d", i);
        transfer.Transfer(ctime[i], name, kMetaHidden);
    }
    for (int i = 0; i < kMaxKeys; ++i)
    {
        std::snprintf(name, sizeof(name), "atime%d", i);
        transfer.Transfer(atime[i], name, kMetaHidden);
    }
    transfer.Transfer(m_NumColorKeys, "m_NumColorKeys", kMetaHidden);
    transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys", kMetaHidden);
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        RepairKeyCounts();
}

template void Gradient::Transfer(BinaryWriteTransfer&);
template void Gradient::Transfer(BinaryReadTransfer&);
template void Gradient::Transfer(RemapPPtrTransfer&);
template void Gradient::Transfer(TypeTreeBuildTransfer&);
// Arrays of trivially copyable structures holding one are probed for a plain layout.
template void Gradient::Transfer(PlainLayoutProbe&);


namespace
{
// (t - from) as a fraction 0..256 of the span to `to`; a zero span counts as 1.
uint32_t SpanFraction(uint32_t t, uint32_t from, uint32_t to)
{
    // With times in 0..65535 the product below stays under 2^32. For t = 16384 in 0..65535 it
    // gives 16384 >> 8 = 64, a quarter.
    uint32_t span = to - from;
    if (span == 0)
        span = 1;
    return (((t - from) * 65536u) / span) >> 8;
}
} // namespace

void OptimizedGradient::Build(const Gradient& gradient, OptimizedGradient& out)
{
    const int colorKeys = std::min<int>(gradient.m_NumColorKeys, Gradient::kMaxKeys);
    const int alphaKeys = std::min<int>(gradient.m_NumAlphaKeys, Gradient::kMaxKeys);

    uint32_t times[kMaxTimes];
    int count = 0;
    for (int i = 0; i < colorKeys; ++i)
        times[count++] = gradient.ctime[i];
    for (int i = 0; i < alphaKeys; ++i)
        times[count++] = gradient.atime[i];

    for (int i = 0; i < count - 1; ++i)
    {
        int j = i + 1;
        while (j < count)
        {
            if (times[j] == times[i])
            {
                // The last entry fills the duplicate's place, so j stays put to test it next. This
                // loses the order, hence the sort below.
                std::swap(times[j], times[count - 1]);
                --count;
            }
            else
            {
                ++j;
            }
        }
    }

    // Neighbour exchange: at most 16 entries.
    for (int i = 1; i < count;)
    {
        if (times[i - 1] > times[i])
        {
            std::swap(times[i - 1], times[i]);
            if (i > 1)
                --i;
        }
        else
        {
            ++i;
        }
    }

    // Every key time of both lists is in the table, so between neighbouring entries neither colour
    // nor alpha changes segment.
    for (int i = 0; i < count; ++i)
    {
        const uint32_t h = times[i];
        uint32_t color = 0xFFFFFFFFu;
        if (colorKeys > 1)
        {
            const uint32_t tc =
                std::min<uint32_t>(gradient.ctime[colorKeys - 1], std::max<uint32_t>(gradient.ctime[0], h));
            for (int j = 0; j < colorKeys - 1; ++j)
            {
                if (tc <= gradient.ctime[j + 1])
                {
                    uint32_t frac = SpanFraction(tc, gradient.ctime[j], gradient.ctime[j + 1]);
                    color =
                        BlendPackedColor(gradient.key[j].GetPacked(), gradient.key[j + 1].GetPacked(), frac);
                    break;
                }
            }
        }
        if (alphaKeys >= 2)
        {
            const uint32_t ta =
                std::min<uint32_t>(gradient.atime[alphaKeys - 1], std::max<uint32_t>(gradient.atime[0], h));
            for (int k = 0; k < alphaKeys - 1; ++k)
            {
                if (ta <= gradient.atime[k + 1])
                {
                    uint32_t frac = SpanFraction(ta, gradient.atime[k], gradient.atime[k + 1]);
                    uint32_t a0 = gradient.key[k].a;
                    uint32_t a1 = gradient.key[k + 1].a;
                    // A falling alpha wraps a1 - a0 below zero, and the mask removes the wrapped
                    // high bits: 255 to 0 at frac 128 gives 127.
                    uint32_t alpha = (a0 + (((a1 - a0) * frac) >> 8)) & 0xFFu;
                    color = (color & 0x00FFFFFFu) | (alpha << 24);
                    break;
                }
            }
        }
        out.colors[i] = color;
        out.times[i] = h;
    }

    out.count = count;
    for (int i = 1; i < count; ++i)
    {
        uint32_t span = times[i] - times[i - 1];
        if (span == 0)
            span = 1;
        // Belongs to the span ending at times[i]; slot 0 is not written. The + 1 makes up for the
        // truncated division: for span 3, 5592405 * 3 >> 16 would end at 255, while 5592406 * 3 >>
        // 16 reaches 256.
        out.reciprocals[i] = 16777216u / span + 1u;
    }
}

uint32_t OptimizedGradient::Evaluate(uint32_t t) const
{
    if (count <= 0)
        return 0xFFFFFFFFu;
    // Also ensures t > times[i - 1] in the loop, so the unsigned difference cannot wrap.
    if (t <= times[0])
        return colors[0];
    for (int i = 1; i < count; ++i)
    {
        if (t <= times[i])
        {
            uint32_t frac = std::min<uint32_t>((reciprocals[i] * (t - times[i - 1])) >> 16, 256u);
            return BlendPackedColor(colors[i - 1], colors[i], frac);
        }
    }
    return colors[count - 1];
}
