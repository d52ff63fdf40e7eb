#pragma once

// The image layer's description of texture pixel layouts for the software blitter.

#include <cstdint>

#include "Runtime/Graphics/Blitter/BlitFormat.h"

struct MaskBitRange
{
    uint8_t bitCount; // bits from the lowest to the highest set bit; 0 for an empty mask
    uint8_t topBit;   // index of the highest set bit; 255 for an empty mask
};

// Bit span of a channel mask.
MaskBitRange GetMaskBitRange(uint32_t mask);

// A colour-layout format: flags = bits per pixel | channelTypeBit | kBlitColourLayout, the four masks
// and their derived bit counts and top bits. channelTypeBit is one of kBlitIntegerChannels,
// kBlitFloatChannels, kBlitHalfChannels; for float and half channels a mask is 1 << element index.
BlitFormat MakeColourBlitFormat(uint32_t bitsPerPixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                                uint32_t alphaMask, uint32_t channelTypeBit);

// The blitter's description of a texture format's pixels (codes 1-8, 13, 14 and 17): integer masks read
// as one little-endian word of the pixel's size, float and half kinds by element position. Every other
// code gives the all-zero format, which takes part in no conversion.
BlitFormat DescribePixelFormat(uint32_t textureFormat);
