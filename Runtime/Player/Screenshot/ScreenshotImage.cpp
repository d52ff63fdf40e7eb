/*
 * Owns the pixels of a captured frame, converts them between four and three bytes each and passes
 * them to an installed PNG function. Construction may fail to get memory, which leaves the pixel
 * pointer null, so users test IsValid before touching pixels. WriteScreenshotPNG returns false
 * until SetSaveImageAsPNGFunction has installed an encoder.
 */
#include "Runtime/Player/Screenshot/ScreenshotImage.h"

#include <climits>

#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Files/File.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

ScreenshotImage::ScreenshotImage(int width, int height, Format format)
    : m_Width(width > 0 ? width : 0), m_Height(height > 0 ? height : 0), m_Format(format), m_Pixels(nullptr)
{
    const size_t bytes = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * GetBytesPerPixel();
    // Running out of memory is an expected outcome here: 16384 x 16384 pixels at 4 bytes take 1
    // GiB.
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
    // Without pixels only the format label changes.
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
            // Ascending order is essential: pixel 2 is read from bytes 8-10 and written to 6-8,
            // and byte 8 has been read before it is overwritten.
            m_Pixels[3 * i + 0] = m_Pixels[4 * i + 0];
            m_Pixels[3 * i + 1] = m_Pixels[4 * i + 1];
            m_Pixels[3 * i + 2] = m_Pixels[4 * i + 2];
        }
    }
    else
    {
        // Widening needs a new buffer, since writing pixel 1 to bytes 4-7 would destroy source
        // pixel 2 at bytes 6-8.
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
SaveImageAsPNGFunction gSaveImageAsPNG = nullptr;
} // namespace

void SetSaveImageAsPNGFunction(SaveImageAsPNGFunction function)
{
    gSaveImageAsPNG = function;
}

SaveImageAsPNGFunction GetSaveImageAsPNGFunction()
{
    return gSaveImageAsPNG;
}

bool WriteScreenshotPNG(const ScreenshotImage& image, const char* path)
{
    const SaveImageAsPNGFunction save = gSaveImageAsPNG;
    // The view below stores the row size as an int, so larger rows are refused.
    if (save == nullptr || !image.IsValid() || image.GetRowBytes() > static_cast<size_t>(INT_MAX))
        return false;
    const ImageReference view(image.GetWidth(), image.GetHeight(), static_cast<int>(image.GetRowBytes()),
                              static_cast<TextureFormat>(image.GetFormat()), const_cast<uint8_t*>(image.GetPixels()));
    if (!save(view, path))
    {
        // Removes whatever a failed save left at the path, so no partial file remains.
        if (IsFileCreated(path))
            DeleteFileOrDirectory(path);
        return false;
    }
    return true;
}
