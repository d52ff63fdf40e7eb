/*
 * Extends the 2D texture to six square faces stored one after another, each with its own mip
 * chain, and uploads them together. The mip maps and the seam smoothing work on the CPU copy only,
 * so an upload has to follow before the device sees them. The order matters: rebuilding mip maps
 * after smoothing overwrites the smoothed smaller levels, and uploading a texture that is not
 * readable drops the CPU copy. The seam code itself works on plain float arrays and is driven by
 * tables of how face corners and sides meet.
 */
#include "Runtime/Graphics/Texture/Cubemap.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/ImageBuffer.h"
#include "Runtime/Graphics/Image/ImagePixels.h"

namespace
{
constexpr int kFaceCount = 6;

bool IsPowerOfTwoSize(int value)
{
    // Subtracting 1 flips the lowest set bit and those below it, so only a single-bit value gives
    // 0: 8 & 7 is 0, but 6 & 5 is 4. The first test rules out 0 and negatives.
    return value > 0 && (value & (value - 1)) == 0;
}

// The cube corner each face corner belongs to: top-left (first pixel of row 0), top-right, bottom-left
// (first pixel of the last row), bottom-right.
constexpr int kCornerGroup[kFaceCount][4] = {
    {7, 6, 5, 4}, {2, 3, 0, 1}, {2, 6, 3, 7}, {1, 5, 0, 4}, {3, 7, 1, 5}, {6, 2, 4, 0},
};

struct FaceSide
{
    int face;
    int side; // 0 column x = 0, 1 column x = N - 1, 2 row y = 0, 3 row y = N - 1
};

// The twelve cube edges in processing order, and the side each face side meets.
constexpr FaceSide kEdges[12] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1},
                                 {1, 2}, {1, 3}, {4, 2}, {4, 3}, {5, 2}, {5, 3}};
constexpr FaceSide kNeighbour[kFaceCount][4] = {
    {{4, 1}, {5, 0}, {2, 1}, {3, 1}}, {{5, 1}, {4, 0}, {2, 0}, {3, 0}}, {{1, 2}, {0, 2}, {5, 2}, {4, 2}},
    {{1, 3}, {0, 3}, {4, 3}, {5, 3}}, {{1, 1}, {0, 0}, {2, 3}, {3, 2}}, {{0, 1}, {1, 0}, {2, 2}, {3, 3}},
};

// The pixel at position `along` of a side, `inward` pixels towards the face's inside.
float* SidePixel(float* face, int size, int channels, int side, int along, int inward)
{
    // For sides 0 and 1 the position runs along y, for sides 2 and 3 along x. With size 8, side 1,
    // along 3 and inward 2, the pixel is (5, 3).
    int x = 0;
    int y = 0;
    switch (side)
    {
    case 0:
        x = inward;
        y = along;
        break;
    case 1:
        x = size - 1 - inward;
        y = along;
        break;
    case 2:
        x = along;
        y = inward;
        break;
    default:
        x = along;
        y = size - 1 - inward;
        break;
    }
    return face + (size_t(y) * size_t(size) + size_t(x)) * size_t(channels);
}

// Modes 2 and 4 use a smooth S-curve and others a straight line. At t = 0.25 the curve gives
// 0.0625 * 2.5 = 0.15625.
float SeamWeight(int mode, float t)
{
    return (mode == 2 || mode == 4) ? t * t * (3.0f - 2.0f * t) : t;
}
} // namespace

// Works in place on tightly packed faces. Corners are averaged first, then the edges between them,
// and then each edge's change is spread inwards over a band that `width` limits.
void SmoothCubeFaceSeams(float* const faces[6], int size, int channels, int mode, int width)
{
    if (mode == 0 || width == 0 || size <= 0 || channels <= 0)
        return;
    const size_t stride = size_t(channels);
    // With one pixel per face, that pixel touches all the seams at once, so all six are averaged
    // together.
    if (size == 1)
    {
        for (int c = 0; c < channels; ++c)
        {
            float sum = 0.0f;
            for (int f = 0; f < kFaceCount; ++f)
                sum += faces[f][c];
            const float average = sum / 6.0f;
            for (int f = 0; f < kFaceCount; ++f)
                faces[f][c] = average;
        }
        return;
    }

    const size_t last = size_t(size) - 1;
    auto corner = [&](int face, int which) -> float*
    {
        const size_t x = (which == 1 || which == 3) ? last : 0;
        const size_t y = which >= 2 ? last : 0;
        return faces[face] + (y * size_t(size) + x) * stride;
    };
    for (int group = 0; group < 8; ++group)
    {
        // Each group number occurs exactly three times in kCornerGroup, once for each face meeting
        // at that cube corner, so the three entries are always filled before they are read.
        float* members[3] = {};
        int count = 0;
        for (int f = 0; f < kFaceCount; ++f)
            for (int which = 0; which < 4; ++which)
                if (kCornerGroup[f][which] == group && count < 3)
                    members[count++] = corner(f, which);
        for (int c = 0; c < channels; ++c)
        {
            const float value = (members[0][c] + members[1][c] + members[2][c]) * 0.33333334f;
            for (float* member : members)
                member[c] = value;
        }
    }

    // Half the face is the limit, so bands from opposite sides cannot overlap: size 8 with width
    // 10 gives 4. A result below 2 averages only the border pixels.
    const int blend = std::min(size / 2, width);
    for (const FaceSide& edge : kEdges)
    {
        const FaceSide other = kNeighbour[edge.face][edge.side];
        // Positions run in opposite directions when both sides have the same number or pair up as
        // 0 with 3 or 1 with 2. For size 8, k = 1 then meets pixel 6 of the other face.
        const bool reversed = edge.side == other.side || edge.side + other.side == 3;
        // Starts at 1 and stops at size - 2 because the corner pixels already hold their
        // three-face average, which a two-face average would break.
        for (int k = 1; k <= size - 2; ++k)
        {
            const int otherK = reversed ? size - 1 - k : k;
            float* a = SidePixel(faces[edge.face], size, channels, edge.side, k, 0);
            float* b = SidePixel(faces[other.face], size, channels, other.side, otherK, 0);
            for (int c = 0; c < channels; ++c)
            {
                // The two old border values are kept because the border is overwritten next, while
                // modes 1 and 2 still need the originals to work out the shift.
                const float d = a[c];
                const float e = b[c];
                const float f = (d + e) * 0.5f;
                a[c] = f;
                b[c] = f;
                if (blend < 2)
                    continue;
                for (int i = 1; i < blend; ++i)
                {
                    // The weight falls with distance from the seam: a band of 4 gives t = 0.75,
                    // 0.5 and 0.25 for the pixels 1, 2 and 3 steps in.
                    const float t = float(blend - i) / float(blend);
                    const float weight = SeamWeight(mode, t);
                    float& p = SidePixel(faces[edge.face], size, channels, edge.side, k, i)[c];
                    float& q = SidePixel(faces[other.face], size, channels, other.side, otherK, i)[c];
                    // Modes 1 and 2 shift a pixel by the correction its border pixel received,
                    // which keeps local detail; the others pull it towards the border average.
                    // With d = 0.8, f = 0.6, p = 0.9 and weight 0.5, the first gives 0.8 and the
                    // second 0.75.
                    if (mode == 1 || mode == 2)
                    {
                        p -= (d - f) * weight;
                        q -= (e - f) * weight;
                    }
                    else
                    {
                        p -= (p - f) * weight;
                        q -= (q - f) * weight;
                    }
                }
            }
        }
    }
}

Cubemap::Cubemap(MemoryLabel label, ObjectCreateMode mode) : Texture2D(label, mode), m_SourceTextures(kFaceCount) {}

Cubemap::~Cubemap() = default;

template <class TransferFunction> void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Cubemap)

bool Cubemap::InitImages(int width, int height, TextureFormat format, int flags, int /*imageCount*/,
                         intptr_t nativeTexture)
{
    // Both checks come before the base class is called, so a refused size leaves the existing
    // image data alone. The caller's image count is ignored and six is always used.
    if (!IsPowerOfTwoSize(width) || !IsPowerOfTwoSize(height))
    {
        ErrorStringObject("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    return Texture2D::InitImages(width, width, format, flags, kFaceCount, nativeTexture);
}

void Cubemap::UploadImageData(bool fullUpload)
{
    if (m_TexData == nullptr)
    {
        ErrorString("No Texture memory available to upload");
        return;
    }
    // The device reads six faces of the GL size: anything else (a stored cube map of other faces or of a
    // size the device would pad) would send it past the CPU copy.
    if (GetGLWidth() != GetGLHeight() || m_ImageCount != kFaceCount || m_Width != GetGLWidth() ||
        m_Height != GetGLHeight() || m_Width <= 0)
    {
        ErrorString("GetGLWidth() != GetGLHeight() || m_ImageCount != 6");
        return;
    }
    // Without a device this returns quietly and m_IsUploaded keeps its value, so a first upload
    // later still counts as a full one.
    if (!IsGfxDevicePresent())
        return;
    const uint32_t flags = (fullUpload || !m_IsUploaded) ? 1u : 0u;
    GetGfxDevice().UploadTextureCube(m_TexID, m_TexData, kFaceCount * m_CompleteImageSize, m_CompleteImageSize,
                                     GetGLWidth(), int(m_TextureFormat), CountMipmaps(), flags,
                                     TextureColorSpaceForDevice(m_ColorSpace));
    TextureIdMap::Insert(m_TexID, this);
    m_TextureSettings.m_WrapMode = 1;
    ApplySettings();
    m_IsUploaded = true;
    // Once the device has the data, a texture that is not readable gives up its CPU copy, so pixel
    // changes have to be made before this point.
    if (!m_IsReadable)
    {
        FreeImageBlock();
        m_CompleteImageSize = 0;
    }
}

void Cubemap::RebuildMipmaps()
{
    if (m_TexData == nullptr || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_ImageCount != kFaceCount)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    // Each face has its own chain inside its m_CompleteImageSize bytes, so the levels are built
    // face by face and never mix pixels of two faces.
    for (int face = 0; face < kFaceCount; ++face)
        CreateMipMap(m_TexData + size_t(face) * size_t(m_CompleteImageSize), m_Width, m_Width, 1, m_TextureFormat);
}

void Cubemap::SmoothEdges(int width)
{
    if (m_TexData == nullptr || !m_MipMap || m_Width <= 0)
        return;
    const int size = m_Width;
    // Sized for the largest level and reused for the smaller ones, which are packed by levelSize
    // at the start of each face's block.
    const size_t faceFloats = size_t(size) * size_t(size) * 4;
    std::vector<float> storage(faceFloats * kFaceCount);
    float* faces[kFaceCount];
    for (int f = 0; f < kFaceCount; ++f)
        faces[f] = storage.data() + size_t(f) * faceFloats;

    // The levels the CPU copy holds.
    const int levels = CountDataMipmaps();
    int levelSize = size;
    for (int level = 0; level < levels; ++level)
    {
        ImageReference views[kFaceCount];
        for (int f = 0; f < kFaceCount; ++f)
        {
            // Pixels are written back only after all six faces of a level have been read, so a
            // failure here leaves this level unchanged, though larger levels may already be
            // smoothed.
            if (f >= m_ImageCount || !GetImageReference(views[f], f, level))
            {
                ErrorStringObject("Can't draw into cubemap", GetInstanceID());
                return;
            }
            const ImageReference& view = views[f];
            for (int y = 0; y < levelSize; ++y)
                for (int x = 0; x < levelSize; ++x)
                {
                    const ColorRGBA32 pixel = GetImagePixel(view.GetImageData(), view.GetWidth(), view.GetHeight(),
                                                            view.GetFormat(), true, x, y);
                    float* out = faces[f] + (size_t(y) * size_t(levelSize) + size_t(x)) * 4;
                    out[0] = float(pixel.r) / 255.0f;
                    out[1] = float(pixel.g) / 255.0f;
                    out[2] = float(pixel.b) / 255.0f;
                    out[3] = float(pixel.a) / 255.0f;
                }
        }
        // The same width applies at each level, so the band takes a larger share of small levels
        // until half the face caps it: width 4 blends over 4 pixels at size 64 but only 2 at size
        // 4.
        SmoothCubeFaceSeams(faces, levelSize, 4, 4, width);
        for (int f = 0; f < kFaceCount; ++f)
            for (int y = 0; y < levelSize; ++y)
                for (int x = 0; x < levelSize; ++x)
                {
                    const float* in = faces[f] + (size_t(y) * size_t(levelSize) + size_t(x)) * 4;
                    SetImagePixel(views[f], x, y, true, ColorRGBAf(in[0], in[1], in[2], in[3]));
                }
        levelSize = std::max(1, levelSize / 2);
    }
}
