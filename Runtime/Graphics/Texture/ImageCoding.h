#pragma once

// PNG and JPEG conversion: encoded bytes into a Texture2D's pixels, and image views into PNG or JPEG
// bytes or a PNG file. The one place that calls libpng and libjpeg. Images lie bottom row first; both
// file formats store the top row first, so every decoder and encoder flips on the way.
//
// Library errors end in a jump back to the function that called the library, which cleans up and
// answers false; libjpeg prints its own message through its standard routine, libpng warnings are
// ignored. Decoding refuses sides the texture cannot hold (InitImages' limit) instead of writing rows
// into an image of another size.

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/ImageReference.h"

class Texture2D;

// Decodes the bytes (JPEG first, then PNG) into the texture and uploads it with mip generation. Bytes
// neither decoder takes leave the texture as the 8×8 RGB24 placeholder (a red question mark on white) and
// still answer true. markNonReadable drops the CPU copy after the upload and keeps the device copy through
// unload and reload. compress asks for a compressed texture; this system has no compressor, so the request
// is never honoured (see ImageCoding.cpp).
bool LoadImageIntoTexture(Texture2D& texture, const void* data, size_t size, bool compress, bool markNonReadable);

// The two decoders. Without compress they write into image 0, mip 0 of the texture, re-initialising it at
// the file's size unless it already has that size and the decoder's format (JPEG RGB24, PNG ARGB32; the
// mip setting is kept). With compress the pixels go to an RGBA32 buffer of the full mip chain returned in
// scratch, which the caller frees with FreeImageCodingScratch.
bool DecodeJPEGIntoTexture(Texture2D& texture, const void* data, size_t size, bool compress, uint8_t*& scratch);
bool DecodePNGIntoTexture(Texture2D& texture, const void* data, size_t size, bool compress, uint8_t*& scratch);
void FreeImageCodingScratch(uint8_t*& scratch);

// The 8×8 RGB24 placeholder picture, image row 0 first (192 bytes).
const uint8_t* GetImageCodingPlaceholder();

// Appends a PNG of the view (zlib level 1; RGB for RGB24, BGR24 and RGB565 sources, RGBA otherwise) to
// out. True when out then holds at least one byte and the library reported no error.
bool EncodeImageToPNG(const ImageReference& image, DynamicArray<uint8_t>& out);
// Appends a baseline JPEG of the view at the library's quality (0-100, passed through) to out. False on a
// library error (for example an empty image).
bool EncodeImageToJPEG(const ImageReference& image, DynamicArray<uint8_t>& out, int quality);
// Encodes to PNG in memory, then writes the whole file at path (created or replaced). False when either
// step fails.
bool SaveImageAsPNG(const ImageReference& image, const char* path);
