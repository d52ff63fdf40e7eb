#pragma once

// The simplest valid PVRTC encoding at 4 bits a pixel: each 4 x 4 block stores the mean of its pixels as
// both colours and modulation 0, so a decoder's result is the bilinear blend of neighbouring block means.
// Images smaller than 8 x 8 take 8 x 8 bytes-wise (2 x 2 blocks), their pixels repeating. Blocks are stored
// twiddled: bits of the block x in the even positions and of the block y in the odd ones, for as many bits
// as the lesser block count needs, the larger coordinate's remaining bits above them.

#include <cstddef>
#include <cstdint>

namespace prockit
{
size_t PvrtcLevelBytes(uint32_t width, uint32_t height);
// rgba: width x height pixels of four bytes; out: PvrtcLevelBytes(width, height) bytes.
void EncodePvrtc4(const uint8_t* rgba, uint32_t width, uint32_t height, uint8_t* out);
// The 64-bit block word of one colour (both halves of the colour word, modulation 0).
uint64_t PvrtcBlockWord(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
uint32_t PvrtcTwiddle(uint32_t blocksAcross, uint32_t blocksDown, uint32_t x, uint32_t y);
} // namespace prockit
