#include "Runtime/Graphics/Texture/ImageCoding.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "Runtime/Foundation/Files/File.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Graphics/Blitter/JpegMemorySource.h"
#include "Runtime/Graphics/Image/ImageBuffer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

// The library calls live in small C-style functions that hold no object with a destructor: both libraries
// leave them through longjmp. What such a function changes after its setjmp lives behind a pointer (a job
// record of the caller), never in its own locals.

namespace
{
constexpr int kPlaceholderSide = 8;
constexpr size_t kJpegOutputBufferBytes = 65535;
constexpr size_t kPngInitialReserve = 4096;
constexpr int kPngCompressionLevel = 1;

// Compression on load needs a texture compressor, which this system does not have: a request is never
// honoured (the device capability that would permit it counts as clear).
constexpr bool kCompressionOnLoadPermitted = false;

const uint8_t kPlaceholderPixels[kPlaceholderSide * kPlaceholderSide * 3] = {
#define W 0xFF, 0xFF, 0xFF
#define R 0xFF, 0x00, 0x00
    W, W, W, R, R, W, W, W, // image row 0 (the bottom of the picture)
    W, W, W, R, R, W, W, W, //
    W, W, W, W, W, W, W, W, //
    W, W, W, R, R, W, W, W, //
    W, W, W, W, R, R, W, W, //
    W, R, R, W, W, R, R, W, //
    W, R, R, W, W, R, R, W, //
    W, W, R, R, R, R, W, W, // image row 7 (the top)
#undef W
#undef R
};

// Appends bytes, growing the capacity to the larger of twice the old one and the size needed.
void AppendBytes(DynamicArray<uint8_t>& out, const uint8_t* bytes, size_t count)
{
    const size_t needed = out.size() + count;
    if (needed > out.capacity())
        out.reserve(std::max(out.capacity() * 2, needed));
    const size_t start = out.size();
    out.resize_uninitialized(needed);
    if (count > 0)
        std::memcpy(out.data() + start, bytes, count);
}

// Where a decoder writes: the texture's level 0 or the compression scratch buffer (RGBA32, full chain).
struct DecodeTarget
{
    uint8_t* pixels;
    size_t rowBytes;
    int bytesPerPixel;
};

// Re-initialises the texture unless it already holds one image of this size and format with a CPU copy,
// then finds the target. False when InitImages refuses (a side above its limit), when the texture offers
// no view of the whole image, or when the scratch buffer cannot be had.
bool PrepareDecodeTarget(Texture2D& texture, int width, int height, TextureFormat format, bool compress,
                         uint8_t** scratch, DecodeTarget& target)
{
    const int flags = texture.HasMipMap() ? kTexture2DMipMaps : 0;
    if (texture.GetDataWidth() != width || texture.GetDataHeight() != height ||
        texture.GetTextureFormat() != format || texture.GetImageCount() < 1 || !texture.HasCPUCopy())
    {
        if (!texture.InitImages(width, height, format, flags, 1))
            return false;
    }
    if (!compress)
    {
        ImageReference view;
        if (!texture.GetImageReference(view, 0, 0) || view.GetWidth() != width || view.GetHeight() != height)
            return false;
        target = DecodeTarget{view.GetImageData(), size_t(view.GetRowBytes()),
                              TextureFormatBytesPerPixel(view.GetFormat())};
        return true;
    }
    if (uint32_t(width) > 0xFFFFFFFCu || uint32_t(height) > 0xFFFFFFFCu)
        return false;
    const uint64_t bytes = CalculateImageMipMapSize64(width, height, kTexFormatRGBA32,
                                                      CalculateMipMapCount(width, height, 1));
    if (bytes == 0 || bytes > uint64_t(INT32_MAX))
        return false;
    *scratch = static_cast<uint8_t*>(KAVRA_MALLOC_NULL(kMemNewDelete, size_t(bytes)));
    if (*scratch == nullptr)
        return false;
    target = DecodeTarget{*scratch, size_t(width) * 4, 4};
    return true;
}

// JPEG decoding.

struct JpegErrorJump
{
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void JumpBackOnJpegError(j_common_ptr info)
{
    (*info->err->output_message)(info);
    longjmp(reinterpret_cast<JpegErrorJump*>(info->err)->jump, 1);
}

// One decoded scanline into a target row of another layout: grey written to red, green and blue, and
// four-byte targets with alpha 255.
void CopyJpegRow(const uint8_t* source, uint8_t* destination, int width, int components, int bytesPerPixel)
{
    for (int x = 0; x < width; ++x, destination += bytesPerPixel)
    {
        if (components == 3)
        {
            destination[0] = source[3 * x + 0];
            destination[1] = source[3 * x + 1];
            destination[2] = source[3 * x + 2];
        }
        else
            destination[0] = destination[1] = destination[2] = source[x];
        if (bytesPerPixel == 4)
            destination[3] = 255;
    }
}

struct JpegDecodeJob
{
    Texture2D* texture;
    const void* data;
    size_t size;
    bool compress;
    uint8_t** scratch;
};

bool RunJpegDecode(jpeg_decompress_struct* info, JpegErrorJump* error, JpegDecodeJob* job)
{
    std::memset(info, 0, sizeof(*info));
    info->err = jpeg_std_error(&error->manager);
    error->manager.error_exit = &JumpBackOnJpegError;
    if (setjmp(error->jump))
    {
        jpeg_destroy_decompress(info);
        return false;
    }
    jpeg_create_decompress(info);
    SetJpegMemorySource(info, job->data, job->size);
    jpeg_read_header(info, TRUE);
    // The library delivers three-component rows red, green, blue: the texture's order, so RGB24 targets
    // take them as they are. (Asking for blue, green, red and reversing every pixel afterwards gives the
    // same bytes and costs a third more decoding time.)
    jpeg_start_decompress(info);

    const uint64_t stride = uint64_t(info->output_width) * uint64_t(info->output_components);
    const int components = info->output_components;
    const int width = int(std::min<JDIMENSION>(info->output_width, INT_MAX));
    const int height = int(std::min<JDIMENSION>(info->output_height, INT_MAX));
    DecodeTarget target{};
    if (stride == 0 || stride > uint64_t(UINT_MAX) || (components != 1 && components != 3) || height <= 0 ||
        !PrepareDecodeTarget(*job->texture, width, height, job->compress ? kTexFormatDXT1 : kTexFormatRGB24,
                             job->compress, job->scratch, target))
    {
        jpeg_destroy_decompress(info);
        return false;
    }
    JSAMPARRAY row = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                                JDIMENSION(stride), 1);
    // Three-component rows of an RGB24 target are read straight into the target row; other layouts go
    // through the library's row.
    const bool direct = components == 3 && target.bytesPerPixel == 3;
    while (info->output_scanline < info->output_height)
    {
        const int k = int(info->output_scanline);
        uint8_t* destination = target.pixels + size_t(height - 1 - k) * target.rowBytes;
        JSAMPROW rows[1] = {direct ? destination : row[0]};
        if (jpeg_read_scanlines(info, rows, 1) != 1)
        {
            jpeg_destroy_decompress(info);
            return false;
        }
        if (!direct)
            CopyJpegRow(row[0], destination, width, components, target.bytesPerPixel);
    }
    jpeg_finish_decompress(info);
    jpeg_destroy_decompress(info);
    return true;
}

// PNG decoding.

struct PngReadCursor
{
    const uint8_t* data;
    size_t left;
};

// A read past the end copies what is left and fails the decode: libpng must not go on with bytes that
// were never written.
void ReadPngFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    PngReadCursor* cursor = static_cast<PngReadCursor*>(png_get_io_ptr(png));
    const size_t copied = std::min(size_t(count), cursor->left);
    if (copied > 0)
        std::memcpy(out, cursor->data, copied);
    cursor->data += copied;
    cursor->left -= copied;
    if (copied < count)
        png_error(png, "Read Error");
}

void IgnorePngWarning(png_structp, png_const_charp) {}

struct PngDecodeJob
{
    Texture2D* texture;
    bool compress;
    uint8_t** scratch;
    png_bytep* rows; // the row table, freed by the caller
};

bool RunPngDecode(png_structp png, png_infop info, PngDecodeJob* job)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);

    png_set_strip_16(png);
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparency)
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (!job->compress)
        png_set_swap_alpha(png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !transparency)
        png_set_filler(png, 0xFF, job->compress ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    double gamma = 0.0;
    if (png_get_gAMA(png, info, &gamma) != 0)
        png_set_gamma(png, 2.0, gamma);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    DecodeTarget target{};
    if (width == 0 || height == 0 || width > png_uint_32(INT_MAX) || height > png_uint_32(INT_MAX) ||
        png_get_rowbytes(png, info) != size_t(width) * 4 ||
        !PrepareDecodeTarget(*job->texture, int(width), int(height),
                             job->compress ? kTexFormatDXT5 : kTexFormatARGB32, job->compress, job->scratch, target))
        return false;
    job->rows = static_cast<png_bytep*>(KAVRA_MALLOC_NULL(kMemTempAlloc, sizeof(png_bytep) * size_t(height)));
    if (job->rows == nullptr)
        return false;
    for (png_uint_32 i = 0; i < height; ++i)
        job->rows[i] = target.pixels + size_t(height - 1 - i) * target.rowBytes;
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(png, job->rows, nullptr, height);
    png_read_end(png, nullptr);
    return true;
}

// PNG encoding.

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length)
{
    AppendBytes(*static_cast<DynamicArray<uint8_t>*>(png_get_io_ptr(png)), data, length);
}

void FlushNothing(png_structp) {}

bool RunPngEncode(png_structp png, png_infop info, const ImageReference* image, DynamicArray<uint8_t>* out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, &AppendPngBytes, &FlushNothing);
    png_set_compression_level(png, kPngCompressionLevel);
    const int colorType = image->GetFormat() == kTexFormatRGB24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
    png_set_IHDR(png, info, png_uint_32(std::max(0, image->GetWidth())), png_uint_32(std::max(0, image->GetHeight())),
                 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = image->GetHeight() - 1; row >= 0; --row)
        png_write_row(png, image->GetRowPtr(row));
    png_write_end(png, info);
    return true;
}

// JPEG encoding.

struct JpegArrayDestination
{
    jpeg_destination_mgr manager;
    uint8_t* buffer;
    DynamicArray<uint8_t>* out;
    size_t pending; // bytes written since the last restart, counted at termination
};

void StartJpegDestination(j_compress_ptr info)
{
    JpegArrayDestination* destination = reinterpret_cast<JpegArrayDestination*>(info->dest);
    destination->manager.next_output_byte = destination->buffer;
    destination->manager.free_in_buffer = kJpegOutputBufferBytes;
}

boolean FlushFullJpegBuffer(j_compress_ptr info)
{
    JpegArrayDestination* destination = reinterpret_cast<JpegArrayDestination*>(info->dest);
    AppendBytes(*destination->out, destination->buffer, kJpegOutputBufferBytes);
    destination->manager.next_output_byte = destination->buffer;
    destination->manager.free_in_buffer = kJpegOutputBufferBytes;
    return TRUE;
}

void EndJpegDestination(j_compress_ptr info)
{
    JpegArrayDestination* destination = reinterpret_cast<JpegArrayDestination*>(info->dest);
    destination->pending = kJpegOutputBufferBytes - destination->manager.free_in_buffer;
}

bool RunJpegEncode(jpeg_compress_struct* info, JpegErrorJump* error, JpegArrayDestination* destination,
                   const ImageReference* image, int quality)
{
    std::memset(info, 0, sizeof(*info));
    info->err = jpeg_std_error(&error->manager);
    error->manager.error_exit = &JumpBackOnJpegError;
    if (setjmp(error->jump))
    {
        jpeg_destroy_compress(info);
        return false;
    }
    jpeg_create_compress(info);
    destination->manager.init_destination = &StartJpegDestination;
    destination->manager.empty_output_buffer = &FlushFullJpegBuffer;
    destination->manager.term_destination = &EndJpegDestination;
    info->dest = &destination->manager;
    info->image_width = JDIMENSION(std::max(0, image->GetWidth()));
    info->image_height = JDIMENSION(std::max(0, image->GetHeight()));
    info->input_components = 3;
    // Rows go in blue, green, red (set before the defaults, which read the colour space).
    info->in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(info);
    jpeg_set_quality(info, quality, FALSE);
    jpeg_start_compress(info, TRUE);
    for (int row = image->GetHeight() - 1; row >= 0; --row)
    {
        JSAMPROW rows[1] = {image->GetRowPtr(row)};
        jpeg_write_scanlines(info, rows, 1);
    }
    jpeg_finish_compress(info);
    AppendBytes(*destination->out, destination->buffer, destination->pending);
    jpeg_destroy_compress(info);
    return true;
}
} // namespace

const uint8_t* GetImageCodingPlaceholder()
{
    return kPlaceholderPixels;
}

void FreeImageCodingScratch(uint8_t*& scratch)
{
    if (scratch != nullptr)
        KAVRA_FREE(kMemNewDelete, scratch);
    scratch = nullptr;
}

bool DecodeJPEGIntoTexture(Texture2D& texture, const void* data, size_t size, bool compress, uint8_t*& scratch)
{
    if (data == nullptr)
        size = 0;
    jpeg_decompress_struct info;
    JpegErrorJump error;
    JpegDecodeJob job{&texture, data, size, compress, &scratch};
    return RunJpegDecode(&info, &error, &job);
}

bool DecodePNGIntoTexture(Texture2D& texture, const void* data, size_t size, bool compress, uint8_t*& scratch)
{
    if (data == nullptr || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, &IgnorePngWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngReadCursor cursor{static_cast<const uint8_t*>(data), size};
    png_set_read_fn(png, &cursor, &ReadPngFromMemory);
    PngDecodeJob job{&texture, compress, &scratch, nullptr};
    const bool ok = RunPngDecode(png, info, &job);
    png_destroy_read_struct(&png, &info, nullptr);
    if (job.rows != nullptr)
        KAVRA_FREE(kMemTempAlloc, job.rows);
    return ok;
}

bool LoadImageIntoTexture(Texture2D& texture, const void* data, size_t size, bool compress, bool markNonReadable)
{
    const bool compressOnLoad = compress && kCompressionOnLoadPermitted;
    uint8_t* scratch = nullptr;
    bool decoded = DecodeJPEGIntoTexture(texture, data, size, compressOnLoad, scratch);
    if (!decoded)
    {
        FreeImageCodingScratch(scratch);
        decoded = DecodePNGIntoTexture(texture, data, size, compressOnLoad, scratch);
    }
    if (!decoded)
    {
        // Undecodable bytes are not an error: the texture shows the placeholder.
        texture.InitImages(kPlaceholderSide, kPlaceholderSide, kTexFormatRGB24, 0, 1);
        ImageReference view;
        if (texture.GetImageReference(view, 0, 0))
            for (int row = 0; row < kPlaceholderSide; ++row)
                std::memcpy(view.GetRowPtr(row), kPlaceholderPixels + row * kPlaceholderSide * 3,
                            kPlaceholderSide * 3);
    }
    if (IsDXTTextureFormat(texture.GetTextureFormat()))
    {
        // Only a compression request gets here; there is no compressor to fill the blocks.
        FreeImageCodingScratch(scratch);
        return false;
    }
    FreeImageCodingScratch(scratch);
    if (markNonReadable)
        texture.MarkNotReadable();
    texture.ApplyWithMipmaps();
    return true;
}

bool EncodeImageToPNG(const ImageReference& image, DynamicArray<uint8_t>& out)
{
    const size_t start = out.size();
    out.reserve(std::max(out.capacity(), size_t(kPngInitialReserve)));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    const TextureFormat source = image.GetFormat();
    const bool rgb = source == kTexFormatRGB24 || source == kTexFormatBGR24 || source == kTexFormatRGB565;
    Image temporary(image.GetWidth(), image.GetHeight(), rgb ? kTexFormatRGB24 : kTexFormatRGBA32);
    BlitImage(temporary, image, kImageBlitCopy);
    const bool ok = RunPngEncode(png, info, &temporary, &out);
    png_destroy_write_struct(&png, &info);
    if (!ok)
        out.resize_uninitialized(start);
    return ok && out.size() > start;
}

bool EncodeImageToJPEG(const ImageReference& image, DynamicArray<uint8_t>& out, int quality)
{
    const size_t start = out.size();
    Image temporary(image.GetWidth(), image.GetHeight(), kTexFormatBGR24);
    BlitImage(temporary, image, kImageBlitCopy);
    uint8_t* buffer = static_cast<uint8_t*>(KAVRA_MALLOC_NULL(kMemMallocFree, kJpegOutputBufferBytes));
    if (buffer == nullptr)
        return false;
    jpeg_compress_struct info;
    JpegErrorJump error;
    JpegArrayDestination destination{};
    destination.buffer = buffer;
    destination.out = &out;
    const bool ok = RunJpegEncode(&info, &error, &destination, &temporary, quality);
    KAVRA_FREE(kMemMallocFree, buffer);
    if (!ok)
        out.resize_uninitialized(start);
    return ok;
}

bool SaveImageAsPNG(const ImageReference& image, const char* path)
{
    DynamicArray<uint8_t> bytes(kMemTempAlloc);
    if (path == nullptr || !EncodeImageToPNG(image, bytes) || bytes.size() > size_t(INT_MAX))
        return false;
    return WriteBytesToFile(bytes.data(), int(bytes.size()), path);
}
