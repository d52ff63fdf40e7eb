#pragma once

// Software decoders of block-compressed texture data into RGBA32 pixels (bytes r, g, b, a), for devices
// that cannot sample a format and for pixel reads of compressed textures.
//
// Every decoder reads one image (one mip level of one face or slice) laid out as CalculateImageSize
// (width, height, format) describes, so the source must hold at least that many bytes. The destination's
// rows are destinationWidth × 4 bytes apart, row 0 being the first row of blocks in the data; only
// pixels inside destinationWidth × destinationHeight are written. No decoder allocates memory.

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/TextureFormat.h"

// PVRTC 2 and 4 bits per pixel (30-33) and ETC2 (45-47). False, with the destination untouched, for
// every other format (DXT, ETC1, ATC, EAC and ASTC included) and for non-positive sizes.
bool DecompressPVRTCOrETC2Image(TextureFormat format, int width, int height, const uint8_t* source,
                                int destinationWidth, int destinationHeight, uint8_t* destination);
bool DecompressPVRTCOrETC2Image(TextureFormat format, int width, int height, const std::vector<uint8_t>& source,
                                int destinationWidth, int destinationHeight, uint8_t* destination);

// DXT1, DXT3 and DXT5 (10-12): 4×4 blocks in row-major order, ceil(width/4) per row. False, destination
// untouched, for every other format.
bool DecompressDXTImage(TextureFormat format, int width, int height, const uint8_t* source, int destinationWidth,
                        int destinationHeight, uint8_t* destination);

// Either of the two above: every format the software decoders know.
bool DecompressTextureImage(TextureFormat format, int width, int height, const uint8_t* source,
                            int destinationWidth, int destinationHeight, uint8_t* destination);
// Whether DecompressTextureImage decodes the format.
bool CanDecompressTextureFormat(TextureFormat format);

// One 4×4 block into 16 RGBA32 pixels (row-major, 64 bytes). DXT1 blocks are 8 bytes, DXT3 and DXT5 16.
void DecodeDXTBlock(TextureFormat format, const uint8_t* block, uint8_t* rgba);
// One ETC2 block (8 bytes for 45 and 46, 16 for 47 with the EAC alpha unit first) into 16 RGBA32 pixels.
void DecodeETC2Block(TextureFormat format, const uint8_t* block, uint8_t* rgba);
