#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/ImageReference.h"

// The pixel buffer a capture fills and the writer thread encodes. Rows run
// from the bottom of the screen up, as the device reads them.
class ScreenshotImage
{
public:
    enum Format
    {
        kFormatRGB24 = 3,
        kFormatRGBA32 = 4
    };

    // width and height above 0; callers cap the size.
    ScreenshotImage(int width, int height, Format format);
    ~ScreenshotImage();
    ScreenshotImage(const ScreenshotImage&) = delete;
    ScreenshotImage& operator=(const ScreenshotImage&) = delete;

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    Format GetFormat() const { return m_Format; }
    int GetBytesPerPixel() const { return m_Format == kFormatRGBA32 ? 4 : 3; }
    size_t GetRowBytes() const { return static_cast<size_t>(m_Width) * GetBytesPerPixel(); }
    uint8_t* GetPixels() { return m_Pixels; }
    const uint8_t* GetPixels() const { return m_Pixels; }
    // Null when the pixel storage could not be allocated.
    bool IsValid() const { return m_Pixels != nullptr; }

    // Converts to another format at the same size; RGBA32 to RGB24 drops alpha.
    void Reformat(Format format);

private:
    int m_Width;
    int m_Height;
    Format m_Format;
    uint8_t* m_Pixels;
};

// Encodes an image view as PNG and writes the file at path (created or
// replaced); false when either step fails. The texture layer installs its
// PNG writer at start-up; without one no screenshot is stored.
typedef bool (*SaveImageAsPNGFunction)(const ImageReference& image, const char* path);
void SetSaveImageAsPNGFunction(SaveImageAsPNGFunction function);
SaveImageAsPNGFunction GetSaveImageAsPNGFunction();

// Writes the image through the installed PNG writer; a partly written file
// is removed. False on failure or without a writer.
bool WriteScreenshotPNG(const ScreenshotImage& image, const char* path);
