#pragma once

// PNG and JPEG fixtures written in memory with libpng and libjpeg, and readers that decode with the
// libraries alone, for the image-coding tests. Rows are given and returned top row first, as the files
// hold them.

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace imagefixture
{
struct PngSpec
{
    int width = 1;
    int height = 1;
    int depth = 8;
    int colorType = PNG_COLOR_TYPE_RGB;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<uint8_t> transparency; // tRNS alpha per palette entry
    double gamma = 0.0;                // gAMA when above 0
    std::vector<std::vector<uint8_t>> rows; // packed as the file's bit depth holds them, top first
};

namespace detail
{
inline void AppendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
inline void NoFlush(png_structp) {}

inline bool WritePngRows(png_structp png, png_infop info, const PngSpec* spec, std::vector<uint8_t>* out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, &AppendToVector, &NoFlush);
    png_set_IHDR(png, info, png_uint_32(spec->width), png_uint_32(spec->height), spec->depth, spec->colorType,
                 spec->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec->palette.empty())
        png_set_PLTE(png, info, spec->palette.data(), int(spec->palette.size()));
    if (!spec->transparency.empty())
        png_set_tRNS(png, info, spec->transparency.data(), int(spec->transparency.size()), nullptr);
    if (spec->gamma > 0.0)
        png_set_gAMA(png, info, spec->gamma);
    png_write_info(png, info);
    const int passes = spec->interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (const std::vector<uint8_t>& row : spec->rows)
            png_write_row(png, row.data());
    png_write_end(png, info);
    return true;
}
} // namespace detail

inline std::vector<uint8_t> WritePng(const PngSpec& spec)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const bool ok = detail::WritePngRows(png, info, &spec, &out);
    png_destroy_write_struct(&png, &info);
    if (!ok)
        out.clear();
    return out;
}

// An 8-bit RGB or RGBA PNG from top-first pixels of the given channel count.
inline std::vector<uint8_t> WritePngPixels(int width, int height, int channels, const std::vector<uint8_t>& pixels)
{
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB;
    for (int y = 0; y < height; ++y)
        spec.rows.emplace_back(pixels.begin() + size_t(y) * width * channels,
                               pixels.begin() + size_t(y + 1) * width * channels);
    return WritePng(spec);
}

// The IHDR fields of a PNG: width, height, bit depth, colour type; false when the file does not start with
// the signature and an IHDR chunk.
struct PngHeader
{
    uint32_t width = 0, height = 0;
    int depth = 0, colorType = -1;
};
inline bool ReadPngHeader(const uint8_t* bytes, size_t size, PngHeader& header)
{
    if (size < 33 || png_sig_cmp(bytes, 0, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return false;
    auto be32 = [&](size_t at) { return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3]; };
    header.width = be32(16);
    header.height = be32(20);
    header.depth = bytes[24];
    header.colorType = bytes[25];
    return true;
}

// Rewrites the IHDR width and its CRC.
inline void PatchPngWidth(std::vector<uint8_t>& png, uint32_t width)
{
    for (int i = 0; i < 4; ++i)
        png[16 + i] = uint8_t(width >> (24 - 8 * i));
    const uLong crc = crc32(crc32(0, nullptr, 0), png.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        png[29 + i] = uint8_t(crc >> (24 - 8 * i));
}

// Decodes with libpng's simplified reader to RGBA, top row first.
inline bool DecodePngRGBA(const std::vector<uint8_t>& bytes, int& width, int& height, std::vector<uint8_t>& rgba)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    width = int(image.width);
    height = int(image.height);
    return png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
}

// A baseline JPEG of top-first pixels: 3 components (RGB), 1 (grey) or 4 (CMYK).
inline std::vector<uint8_t> WriteJpeg(int width, int height, int components, const std::vector<uint8_t>& pixels,
                                      int quality = 95)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 3 ? JCS_RGB : components == 1 ? JCS_GRAYSCALE : JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < height; ++y)
    {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + size_t(y) * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

// Decodes with the stock library to RGB, top row first. Only for well-formed files.
inline bool DecodeJpegRGB(const std::vector<uint8_t>& bytes, int& width, int& height, std::vector<uint8_t>& rgb)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), (unsigned long)(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = int(info.output_width);
    height = int(info.output_height);
    rgb.resize(size_t(width) * height * 3);
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = rgb.data() + size_t(info.output_scanline) * width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// Rewrites the sample precision of the first start-of-frame marker (8 → 12 makes a 12-bit file).
inline bool PatchJpegPrecision(std::vector<uint8_t>& jpeg, uint8_t precision)
{
    for (size_t i = 2; i + 4 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC1))
        {
            jpeg[i + 4] = precision;
            return true;
        }
    return false;
}
} // namespace imagefixture
