/*
 * Reads and writes single pixels, filtered samples and rectangles of pixels, converting between
 * stored bytes and colours on the CPU. Public functions check the format, bounds and data first,
 * because the helpers below them index memory without checks. Uncompressed formats go through one
 * per-pixel reader and one writer, while DXT data is decoded a 4×4 block at a time and can be read
 * but not written. Functions that take a raw data pointer assume tightly packed rows, whereas the
 * single-pixel write follows the row layout of its view. Failures with a message go to the error
 * log; missing data fails silently.
 */
#include "Runtime/Graphics/Image/ImagePixels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"

namespace
{
const char kUnsupportedWrite[] = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";
const char kUnsupportedRead[] = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";

// Widening of RGB565 fields by repeating their top bits.
uint8_t Widen5(uint32_t v)
{
    // The full range is reached at both ends: 0 stays 0 and 31 becomes 248 + 7 = 255. A middle
    // value such as 16 becomes 128 + 4 = 132.
    return uint8_t(v * 8 + v / 4);
}
uint8_t Widen6(uint32_t v)
{
    // Same idea for six bits: 63 becomes 252 + 3 = 255, and 32 becomes 128 + 2 = 130.
    return uint8_t(v * 4 + v / 16);
}

// Assembles the word from bytes, low byte first, so the result depends neither on the host's byte
// order nor on the pointer's alignment.
uint16_t ReadWord(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

// A pixel of an uncompressed supported format; the caller has checked the format.
inline ColorRGBA32 ReadPixel(const uint8_t* p, TextureFormat format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return ColorRGBA32(255, 255, 255, p[0]);
    case kTexFormatARGB4444:
        // Low byte: green high nibble, blue low; high byte: alpha high, red low. Low nibbles × 17, high × 16.
        return ColorRGBA32(uint8_t((p[1] & 0xF) * 17), uint8_t((p[0] >> 4) * 16), uint8_t((p[0] & 0xF) * 17),
                           uint8_t((p[1] >> 4) * 16));
    case kTexFormatRGBA4444:
        // Low byte: blue high nibble, alpha low; high byte: red high, green low.
        return ColorRGBA32(uint8_t((p[1] >> 4) * 16), uint8_t((p[1] & 0xF) * 17), uint8_t((p[0] >> 4) * 16),
                           uint8_t((p[0] & 0xF) * 17));
    case kTexFormatRGB24:
        return ColorRGBA32(p[0], p[1], p[2], 255);
    case kTexFormatRGBA32:
        return ColorRGBA32(p[0], p[1], p[2], p[3]);
    case kTexFormatARGB32:
        return ColorRGBA32(p[1], p[2], p[3], p[0]);
    case kTexFormatBGRA32:
        return ColorRGBA32(p[2], p[1], p[0], p[3]);
    case kTexFormatRGB565:
    {
        const uint32_t word = ReadWord(p);
        // Red sits in bits 11 to 15, green in 5 to 10 and blue in 0 to 4. The word 0xF800
        // therefore reads as pure red, (255, 0, 0), with opaque alpha.
        return ColorRGBA32(Widen5(word >> 11), Widen6((word >> 5) & 63), Widen5(word & 31), 255);
    }
    default:
        return ColorRGBA32(255, 255, 255, 255);
    }
}

inline ColorRGBAf ToFloat(ColorRGBA32 c)
{
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

// Reads that GetImagePixels accepts as RGBA bytes: Alpha8 r = g = b = 1, RGB24 and RGB565 a = 1.
bool IsRectangleReadFormat(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatBGRA32:
        return true;
    default:
        // The two 4444 formats end up here and are refused, although GetImagePixel reads them.
        // Adding a format to this list also needs a case in the switch of GetImagePixels, whose
        // default treats the rest as BGRA32.
        return IsDXTTextureFormat(format);
    }
}

// The formats WritePixel can store. BGRA32 is absent, so it can be read but not written. A new
// entry needs a case in WritePixel and one in SetImagePixels, whose default branch writes RGB565.
bool IsWriteFormat(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
        return true;
    default:
        return false;
    }
}

// Channels the format lacks are dropped: Alpha8 keeps alpha alone, while RGB24 and RGB565 lose it.
// An unlisted format leaves the bytes untouched, so callers check IsWriteFormat first.
inline void WritePixel(uint8_t* p, TextureFormat format, const ColorRGBAf& color)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        p[0] = FloatChannelToByte(color.a);
        break;
    case kTexFormatRGB24:
        p[0] = FloatChannelToByte(color.r);
        p[1] = FloatChannelToByte(color.g);
        p[2] = FloatChannelToByte(color.b);
        break;
    case kTexFormatRGBA32:
        p[0] = FloatChannelToByte(color.r);
        p[1] = FloatChannelToByte(color.g);
        p[2] = FloatChannelToByte(color.b);
        p[3] = FloatChannelToByte(color.a);
        break;
    case kTexFormatARGB32:
        p[0] = FloatChannelToByte(color.a);
        p[1] = FloatChannelToByte(color.r);
        p[2] = FloatChannelToByte(color.g);
        p[3] = FloatChannelToByte(color.b);
        break;
    case kTexFormatRGB565:
    {
        // Clamping comes before the scaling so that no field can spill into its neighbour in the
        // packed word. Adding 0.5 rounds to nearest: red 0.5 gives 15.5 + 0.5 = 16, which Widen5
        // reads back as 132.
        const uint32_t r = uint32_t(std::clamp(color.r, 0.0f, 1.0f) * 31.0f + 0.5f);
        const uint32_t g = uint32_t(std::clamp(color.g, 0.0f, 1.0f) * 63.0f + 0.5f);
        const uint32_t b = uint32_t(std::clamp(color.b, 0.0f, 1.0f) * 31.0f + 0.5f);
        const uint32_t word = (r << 11) | (g << 5) | b;
        p[0] = uint8_t(word);
        p[1] = uint8_t(word >> 8);
        break;
    }
    default:
        break;
    }
}

// The DXT block holding (x, y), decoded into 16 RGBA32 pixels. Blocks are addressed with ceil(width/4)
// per row, the layout the data has for any width.
void DecodeDXTBlockAt(const uint8_t* data, int width, TextureFormat format, int x, int y, uint8_t* rgba)
{
    const size_t blocksAcross = size_t((width + 3) / 4);
    // For a width of 10 there are 3 blocks per row, so pixel (9, 5) lies in block 2 + 1 × 3 = 5.
    // The coordinates must already be inside the image.
    const size_t index = size_t(x / 4) + size_t(y / 4) * blocksAcross;
    DecodeDXTBlock(format, data + index * size_t(TextureFormatBlockBytes(format)), rgba);
}

// The rectangle checks shared by reads and writes (positive sides, inside the image). Reads format the
// message of the last failing bound test.
bool CheckRectangle(int width, int height, int x, int y, int blockWidth, int blockHeight, bool reading)
{
    if (x >= 0 && y >= 0 && x + blockWidth <= width && y + blockHeight <= height)
        return true;
    if (!reading)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    // Each failing test overwrites the message, so a rectangle that is out of bounds on several
    // sides reports just the last one in the order x, y, right, top.
    char message[256] = {};
    if (x < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", y);
    if (x + blockWidth > width)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth,
                      width);
    if (y + blockHeight > height)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight,
                      height);
    ErrorString(message);
    return false;
}

// Rectangle loops with the format fixed at compile time (the switch stays outside the loops).
template <TextureFormat kFormat>
void ReadRectangle(const uint8_t* data, int width, int x, int y, int blockWidth, int blockHeight, ColorRGBAf* out)
{
    // Any format not named here counts as 4 bytes per pixel, so an instantiation for another pixel
    // size needs its own entry.
    constexpr size_t kBytes = kFormat == kTexFormatAlpha8 ? 1 : (kFormat == kTexFormatRGB565 ? 2 : (kFormat == kTexFormatRGB24 ? 3 : 4));
    const size_t rowBytes = size_t(width) * kBytes;
    for (int row = y; row < y + blockHeight; ++row)
    {
        const uint8_t* p = data + rowBytes * size_t(row) + size_t(x) * kBytes;
        // Colours are stored without gaps, row after row from y upward, so the output needs
        // blockWidth × blockHeight entries.
        for (int column = 0; column < blockWidth; ++column, p += kBytes)
            *out++ = ToFloat(ReadPixel(p, kFormat));
    }
}

template <TextureFormat kFormat>
void WriteRectangle(uint8_t* data, int width, int x, int y, int blockWidth, int blockHeight, const ColorRGBAf* in)
{
    // The sizes have to agree with the bytes WritePixel stores for each format, otherwise
    // neighbouring pixels would overwrite each other.
    constexpr size_t kBytes = kFormat == kTexFormatAlpha8 ? 1 : (kFormat == kTexFormatRGB565 ? 2 : (kFormat == kTexFormatRGB24 ? 3 : 4));
    const size_t rowBytes = size_t(width) * kBytes;
    for (int row = y; row < y + blockHeight; ++row)
    {
        uint8_t* p = data + rowBytes * size_t(row) + size_t(x) * kBytes;
        for (int column = 0; column < blockWidth; ++column, p += kBytes)
            WritePixel(p, kFormat, *in++);
    }
}

// Decodes each block the rectangle touches once, instead of once per pixel as repeated
// GetImagePixel calls would. The rectangle must already lie inside the image, since the block
// addresses aren't checked.
void GetDXTPixels(const uint8_t* data, int width, TextureFormat format, int x, int y, int blockWidth,
                  int blockHeight, ColorRGBAf* colors)
{
    // The rectangle widened outward to whole blocks; one row of blocks at a time in a scratch buffer.
    const int left = x & ~3;
    // Rounding down for the start and up for the end covers partly used blocks. With x = 5 and
    // blockWidth = 6, left is 4 and right is 12, so two blocks are decoded per block row.
    const int bottom = y & ~3;
    const int right = (x + blockWidth + 3) & ~3;
    const int top = (y + blockHeight + 3) & ~3;
    const int scratchWidth = right - left;
    // Four pixel rows of 4 bytes per pixel, enough for one row of blocks; it is reused for each
    // blockY.
    const size_t scratchBytes = size_t(scratchWidth) * 4 * 4;
    alignas(16) uint8_t stackScratch[1984];
    uint8_t* scratch = stackScratch;
    // True exactly when scratchBytes exceeds the 1984 bytes on the stack. At 16 bytes per pixel of
    // width, rectangles widened to 124 pixels or fewer need no allocation.
    if (scratchBytes + 15 > 1999)
        scratch = static_cast<uint8_t*>(KAVRA_MALLOC(kMemTempAlloc, scratchBytes));
    uint8_t block[64];
    for (int blockY = bottom; blockY < top; blockY += 4)
    {
        for (int blockX = left; blockX < right; blockX += 4)
        {
            DecodeDXTBlockAt(data, width, format, blockX, blockY, block);
            // A decoded block row is 16 bytes, four RGBA pixels, and goes to its column offset in
            // the scratch buffer, so that neighbouring blocks form continuous pixel rows.
            for (int row = 0; row < 4; ++row)
                std::memcpy(scratch + (size_t(row) * size_t(scratchWidth) + size_t(blockX - left)) * 4, block + row * 16, 16);
        }
        // Rows decoded only to complete a block are skipped. For y = 5 and blockHeight = 2, the
        // block row starting at 4 contributes rows 5 and 6.
        for (int row = std::max(blockY, y); row < std::min(blockY + 4, y + blockHeight); ++row)
            for (int column = x; column < x + blockWidth; ++column)
            {
                const uint8_t* p = scratch + (size_t(row - blockY) * size_t(scratchWidth) + size_t(column - left)) * 4;
                colors[size_t(row - y) * size_t(blockWidth) + size_t(column - x)] =
                    ToFloat(ColorRGBA32(p[0], p[1], p[2], p[3]));
            }
    }
    // The pointer comparison tells whether the buffer came from the allocator; the stack array
    // must never be freed.
    if (scratch != stackScratch)
        KAVRA_FREE(kMemTempAlloc, scratch);
}
} // namespace

int ClampOrWrapCoordinate(int value, int size, bool clamp)
{
    // An empty side would make the remainder below divide by zero and give the clamp an upper
    // bound under its lower one.
    if (size <= 0)
        return 0;
    if (clamp)
        return std::clamp(value, 0, size - 1);
    // The remainder takes the sign of the value, so negatives need one more size added. With size
    // 4, -1 becomes 3, 5 becomes 1 and -4 becomes 0.
    const int wrapped = value % size;
    return wrapped < 0 ? wrapped + size : wrapped;
}

uint8_t FloatChannelToByte(float value)
{
    if (value < 0.0f)
        return 0;
    if (value > 1.0f)
        return 255;
    // Adding 0.5 rounds to nearest instead of truncating: 0.5 gives 127.5 + 0.5 = 128. The tests
    // above keep the result within 0 to 255.
    return uint8_t(value * 255.0f + 0.5f);
}

void SetImagePixel(const ImageReference& image, int x, int y, bool clamp, const ColorRGBAf& color)
{
    const TextureFormat format = image.GetFormat();
    // The format is judged before the data, so an unsupported format logs an error even on a view
    // without pixels, while a supported one without pixels returns quietly.
    if (!IsWriteFormat(format))
    {
        ErrorString(kUnsupportedWrite);
        return;
    }
    if (!image.IsValid())
        return;
    x = ClampOrWrapCoordinate(x, image.GetWidth(), clamp);
    y = ClampOrWrapCoordinate(y, image.GetHeight(), clamp);
    // GetRowPtr supplies the row start, so views whose rows are longer than their pixels are
    // handled too.
    WritePixel(image.GetRowPtr(y) + size_t(x) * size_t(TextureFormatBytesPerPixel(format)), format, color);
}

// Out-of-range coordinates are never an error; they are clamped or wrapped into the image. Opaque
// white stands for every failure, so a caller can't tell it from a white pixel.
ColorRGBA32 GetImagePixel(const uint8_t* data, int width, int height, TextureFormat format, bool clamp, int x,
                          int y)
{
    const ColorRGBA32 white(255, 255, 255, 255);
    const bool plain = format == kTexFormatAlpha8 || format == kTexFormatARGB4444 || format == kTexFormatRGB24 ||
                       format == kTexFormatRGBA32 || format == kTexFormatARGB32 || format == kTexFormatRGB565 ||
                       format == kTexFormatRGBA4444 || format == kTexFormatBGRA32;
    if (!plain && !IsDXTTextureFormat(format))
    {
        ErrorString(kUnsupportedRead);
        return white;
    }
    if (data == nullptr || width <= 0 || height <= 0)
        return white;
    x = ClampOrWrapCoordinate(x, width, clamp);
    y = ClampOrWrapCoordinate(y, height, clamp);
    if (IsDXTTextureFormat(format))
    {
        uint8_t block[64];
        DecodeDXTBlockAt(data, width, format, x, y, block);
        // Position inside the decoded block, four RGBA pixels per row. Pixel (9, 5) is at column 1
        // of row 1, so its bytes start at (1 × 4 + 1) × 4 = 20.
        const uint8_t* p = block + ((y % 4) * 4 + (x % 4)) * 4;
        return ColorRGBA32(p[0], p[1], p[2], p[3]);
    }
    const size_t bytesPerPixel = size_t(TextureFormatBytesPerPixel(format));
    return ReadPixel(data + (size_t(y) * size_t(width) + size_t(x)) * bytesPerPixel, format);
}

ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, TextureFormat format, bool clamp,
                                 float u, float v)
{
    // Narrower than the list in GetImagePixel: RGB565 and both 4444 formats are refused here.
    const bool supported = format == kTexFormatAlpha8 || format == kTexFormatRGB24 || format == kTexFormatRGBA32 ||
                           format == kTexFormatARGB32 || format == kTexFormatBGRA32 || IsDXTTextureFormat(format);
    if (!supported)
    {
        ErrorString(kUnsupportedRead);
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
    if (data == nullptr || width <= 0 || height <= 0)
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // No half-pixel offset is applied, so whole coordinates hit a pixel exactly. With width 4, u =
    // 0.5 gives x = 2 and returns column 2 unmixed, while u = 0.625 gives 2.5 and blends columns 2
    // and 3 equally.
    const float x = u * float(width);
    const float y = v * float(height);
    // Floor rather than a plain cast keeps the fraction from 0 up to 1 for negative coordinates
    // too: x = -0.25 gives floor -1 and fraction 0.75.
    const float floorX = std::floor(x);
    const float floorY = std::floor(y);
    // Coordinates far outside int range (or NaN) are brought to the image edge first.
    auto toInt = [](float value) -> int
    {
        if (!(value == value))
            return 0;
        // The bound is 2^30, which fits an int and leaves room for the + 1 used for the
        // neighbouring pixel.
        return int(std::clamp(value, -1073741824.0f, 1073741824.0f));
    };
    const int x0 = toInt(floorX);
    const int y0 = toInt(floorY);
    const float fx = x - floorX;
    const float fy = y - floorY;
    auto read = [&](int px, int py)
    { return ToFloat(GetImagePixel(data, width, height, format, clamp, px, py)); };
    // Neighbours past the edge are resolved inside GetImagePixel. With width 4 and x0 = 3, column
    // 4 becomes 3 when clamping and 0 when wrapping, which makes repeated textures blend across
    // the seam.
    const ColorRGBAf c00 = read(x0, y0);
    const ColorRGBAf c10 = read(x0 + 1, y0);
    const ColorRGBAf c01 = read(x0, y0 + 1);
    const ColorRGBAf c11 = read(x0 + 1, y0 + 1);
    const float gx = 1.0f - fx;
    const float gy = 1.0f - fy;
    // Blends along x in both rows, then along y between them. The four weights add up to 1, so an
    // area of one colour keeps that colour apart from float rounding.
    auto mix = [&](float a, float b, float c, float d) { return (a * gx + b * fx) * gy + (c * gx + d * fx) * fy; };
    return ColorRGBAf(mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g),
                      mix(c00.b, c10.b, c01.b, c11.b), mix(c00.a, c10.a, c01.a, c11.a));
}

// Returns false without touching the output when a check fails. Unlike GetImagePixel, it rejects
// coordinates outside the image instead of clamping or wrapping them.
bool GetImagePixels(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                    int blockHeight, ColorRGBAf* colors)
{
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    if (!CheckRectangle(width, height, x, y, blockWidth, blockHeight, true))
        return false;
    if (!IsRectangleReadFormat(format))
    {
        ErrorString(kUnsupportedRead);
        return false;
    }
    if (data == nullptr || colors == nullptr)
        return false;
    if (IsDXTTextureFormat(format))
    {
        GetDXTPixels(data, width, format, x, y, blockWidth, blockHeight, colors);
        return true;
    }
    switch (format)
    {
    case kTexFormatAlpha8:
        ReadRectangle<kTexFormatAlpha8>(data, width, x, y, blockWidth, blockHeight, colors);
        break;
    case kTexFormatRGB24:
        ReadRectangle<kTexFormatRGB24>(data, width, x, y, blockWidth, blockHeight, colors);
        break;
    case kTexFormatRGBA32:
        ReadRectangle<kTexFormatRGBA32>(data, width, x, y, blockWidth, blockHeight, colors);
        break;
    case kTexFormatARGB32:
        ReadRectangle<kTexFormatARGB32>(data, width, x, y, blockWidth, blockHeight, colors);
        break;
    case kTexFormatRGB565:
        ReadRectangle<kTexFormatRGB565>(data, width, x, y, blockWidth, blockHeight, colors);
        break;
    // Once DXT has been handled above, BGRA32 is the one format that IsRectangleReadFormat still
    // lets through to this branch.
    default:
        ReadRectangle<kTexFormatBGRA32>(data, width, x, y, blockWidth, blockHeight, colors);
        break;
    }
    return true;
}

bool SetImagePixels(uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                    int blockHeight, int colorCount, const ColorRGBAf* colors)
{
    // Compressed formats are refused before any size check, so that message wins over the others.
    // An uncompressed format that can't be written, such as BGRA32, is reported only once the
    // rectangle has passed.
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kUnsupportedWrite);
        return false;
    }
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // The product is taken in 64 bits because two large sides could overflow int and slip past the
    // comparison. Extra colours are allowed and ignored.
    if (int64_t(colorCount) < int64_t(blockWidth) * int64_t(blockHeight))
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (!CheckRectangle(width, height, x, y, blockWidth, blockHeight, false))
        return false;
    if (!IsWriteFormat(format))
    {
        ErrorString(kUnsupportedWrite);
        return false;
    }
    if (data == nullptr || colors == nullptr)
        return false;
    switch (format)
    {
    case kTexFormatAlpha8:
        WriteRectangle<kTexFormatAlpha8>(data, width, x, y, blockWidth, blockHeight, colors);
        break;
    case kTexFormatRGB24:
        WriteRectangle<kTexFormatRGB24>(data, width, x, y, blockWidth, blockHeight, colors);
        break;
    case kTexFormatRGBA32:
        WriteRectangle<kTexFormatRGBA32>(data, width, x, y, blockWidth, blockHeight, colors);
        break;
    case kTexFormatARGB32:
        WriteRectangle<kTexFormatARGB32>(data, width, x, y, blockWidth, blockHeight, colors);
        break;
    // IsWriteFormat has already limited the format, so only RGB565 can arrive here.
    default:
        WriteRectangle<kTexFormatRGB565>(data, width, x, y, blockWidth, blockHeight, colors);
        break;
    }
    return true;
}
