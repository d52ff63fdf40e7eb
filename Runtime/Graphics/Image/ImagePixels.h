#pragma once

// Single-pixel, bilinear and rectangle reads and writes on raw image data of a given width, height and
// format (rows of width × bytes per pixel; compressed data as CalculateImageSize lays it out). clamp
// chooses what happens to coordinates outside the image: true clamps each to 0…size−1, false wraps it by
// a non-negative modulo; a size of 0 gives 0. Errors are logged with no context object.

#include <cstdint>

#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/GfxDevice/ImageReference.h"

// A coordinate brought inside 0…size−1.
int ClampOrWrapCoordinate(int value, int size, bool clamp);
// A float channel as a byte: below 0 gives 0, above 1 gives 255, else truncate(value × 255 + 0.5).
uint8_t FloatChannelToByte(float value);

// Writes one colour. Alpha8 (alpha only), RGB24, RGBA32, ARGB32 and RGB565; other formats log
// "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8" and write nothing.
void SetImagePixel(const ImageReference& image, int x, int y, bool clamp, const ColorRGBAf& color);
// Reads one pixel. Alpha8, ARGB4444, RGB24, RGBA32, ARGB32, RGB565, RGBA4444, BGRA32 and DXT1/3/5; any
// other format logs "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or
// DXT" and gives opaque white.
ColorRGBA32 GetImagePixel(const uint8_t* data, int width, int height, TextureFormat format, bool clamp, int x,
                          int y);
// Bilinear read at (u × width, v × height). Alpha8, RGB24, RGBA32, ARGB32, BGRA32 and DXT; any other
// format logs the read message above and gives (1, 1, 1, 1).
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, TextureFormat format, bool clamp,
                                 float u, float v);
// Reads a blockWidth × blockHeight rectangle into colors, row by row from row y up. Alpha8, RGB24, RGBA32,
// ARGB32, RGB565, BGRA32 and DXT. False with a logged message for a bad rectangle or format.
bool GetImagePixels(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                    int blockHeight, ColorRGBAf* colors);
// Writes a rectangle from colors in the same order. Alpha8 (alpha only), RGB24, RGBA32, ARGB32, RGB565.
// False with a logged message for a compressed format, a bad rectangle, too few colours or another format.
bool SetImagePixels(uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                    int blockHeight, int colorCount, const ColorRGBAf* colors);
