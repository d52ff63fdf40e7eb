#include "Runtime/Player/Screenshot/ScreenshotImage.h"

#include <climits>
#include <cstring>
#include <csetjmp>
#include <png.h>

#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Files/File.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

ScreenshotImage::ScreenshotImage(int width, int height, Format format)
    : m_Width(width > 0 ? width : 0), m_Height(height > 0 ? height : 0), m_Format(format), m_Pixels(nullptr)
{
    const size_t bytes = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * GetBytesPerPixel();
    if (bytes > 0)
        m_Pixels = static_cast<uint8_t*>(
            AllocateLabeled(bytes, 16, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
}

ScreenshotImage::~ScreenshotImage()
{
    FreeLabeled(m_Pixels, kMemTexture);
}

void ScreenshotImage::Reformat(Format format)
{
    if (format == m_Format || m_Pixels == nullptr)
    {
        m_Format = format;
        return;
    }
    const size_t pixels = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height);
    if (format == kFormatRGB24)
    {
        // Shrinks in place: each write lands at or before the pixel it reads.
        for (size_t i = 0; i < pixels; ++i)
        {
            m_Pixels[3 * i + 0] = m_Pixels[4 * i + 0];
            m_Pixels[3 * i + 1] = m_Pixels[4 * i + 1];
            m_Pixels[3 * i + 2] = m_Pixels[4 * i + 2];
        }
    }
    else
    {
        uint8_t* wider = static_cast<uint8_t*>(
            AllocateLabeled(pixels * 4, 16, kMemTexture, kAllocateOptionNone, "", __LINE__));
        for (size_t i = 0; i < pixels; ++i)
        {
            wider[4 * i + 0] = m_Pixels[3 * i + 0];
            wider[4 * i + 1] = m_Pixels[3 * i + 1];
            wider[4 * i + 2] = m_Pixels[3 * i + 2];
            wider[4 * i + 3] = 255;
        }
        FreeLabeled(m_Pixels, kMemTexture);
        m_Pixels = wider;
    }
    m_Format = format;
}

namespace
{
void AppendPNGBytes(png_structp png, png_bytep data, png_size_t length)
{
    DynamicArray<uint8_t>& out = *static_cast<DynamicArray<uint8_t>*>(png_get_io_ptr(png));
    const size_t start = out.size();
    out.resize_uninitialized(start + length);
    std::memcpy(out.data() + start, data, length);
}

void FlushNothing(png_structp) {}

// Kept free of objects with destructors: libpng leaves it through longjmp.
bool EncodeRows(png_structp png, png_infop info, const ScreenshotImage& image, DynamicArray<uint8_t>* out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, &AppendPNGBytes, &FlushNothing);
    const int colorType =
        image.GetFormat() == ScreenshotImage::kFormatRGBA32 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.GetWidth()),
                 static_cast<png_uint_32>(image.GetHeight()), 8, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // PNG stores the top row first; the image holds the bottom row first.
    for (int row = image.GetHeight() - 1; row >= 0; --row)
        png_write_row(
            png, const_cast<png_bytep>(image.GetPixels() + static_cast<size_t>(row) * image.GetRowBytes()));
    png_write_end(png, info);
    return true;
}
} // namespace

bool EncodeScreenshotPNG(const ScreenshotImage& image, DynamicArray<uint8_t>& out)
{
    out.clear();
    if (!image.IsValid())
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    const bool ok = EncodeRows(png, info, image, &out);
    png_destroy_write_struct(&png, &info);
    return ok;
}

bool WriteScreenshotPNG(const ScreenshotImage& image, const char* path)
{
    DynamicArray<uint8_t> bytes(kMemTexture);
    if (!EncodeScreenshotPNG(image, bytes) || bytes.size() > static_cast<size_t>(INT_MAX))
        return false;
    if (!WriteBytesToFile(bytes.data(), static_cast<int>(bytes.size()), path))
    {
        if (IsFileCreated(path))
            DeleteFileOrDirectory(path);
        return false;
    }
    return true;
}
