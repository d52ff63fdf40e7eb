// Texture upload of the OpenGL ES 2.0 device: 2D chains, sub-rectangles, cube maps, deletion. Formats the
// GPU cannot take are decoded or converted through the image services first.

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/OpenGLES/TextureFormatsGLES.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"

namespace
{
// Uploads texture data to GL ES 2.0 by checking the description first, then walking the mip chain
// and preparing each level in a format the GPU takes. The 2D and cube entry points share one level
// loop, which reports the bytes it walked and whether it had to stop. Checks run before any GL
// call, so a rejected chain leaves the existing texture as it was. Whole 2D uploads also record
// the texture's size, which later sub-rectangle uploads are checked against and deletion erases.
// Each whole upload replaces the texture's tracked allocation instead of adding to it.
void ErrorFormatNotSupported(unsigned format)
{
    ErrorString(FormatString("Format not supported: %u!", format));
}

// Prepares one level for GL: decoded (RGBA) or converted into the upload format, else the source itself.
// Null (with an error) when the level cannot be prepared. The buffer is grown only when a level needs more.
const uint8_t* PrepareLevel(const uint8_t* source, int sourceBytes, int width, int height,
                            TextureFormat format, TextureFormat uploadFormat, bool decompress, bool swapLine,
                            std::vector<uint8_t>& buffer)
{
    // The result points into the caller's data here and into the buffer otherwise, so it is valid
    // only until the source goes away or the buffer is used for the next level.
    if (uploadFormat == format)
        return source;
    IGfxImageServices* images = GetGfxImageServices();
    if (decompress)
    {
        // Decoders write whole blocks, so both sides are rounded up to a multiple of the minimum,
        // which is at least 4. With a minimum of 4, a 6x6 level decodes as 8x8 and a 2x2 level as
        // 4x4.
        const int minimum = std::max(4, TextureFormatMinDecompressSize(format));
        const int blockWidth = (std::max(width, minimum) + minimum - 1) / minimum * minimum;
        const int blockHeight = (std::max(height, minimum) + minimum - 1) / minimum * minimum;
        const size_t decodedBytes = size_t(blockWidth) * size_t(blockHeight) * 4;
        const size_t levelBytes = size_t(width) * size_t(height) * 4;
        // One buffer holds the decoded blocks and, behind them, room for the tightly packed level.
        // For 6x6 decoded as 8x8 that is 256 + 144 = 400 bytes.
        if (buffer.size() < decodedBytes + levelBytes)
            buffer.resize(decodedBytes + levelBytes);
        if (images == nullptr || !images->DecompressImage(format, width, height, source, sourceBytes,
                                                          blockWidth, blockHeight, buffer.data()))
        {
            ErrorString(FormatString("Texture format %u could not be decompressed: nothing uploaded",
                                     unsigned(format)));
            return nullptr;
        }
        // The decoders deliver R, G, B, A for every family already: the channel swap is announced but needs
        // no byte reversal.
        if (swapLine)
            PrintfConsole("swapping DXT channels\n");
        // When the level already fills whole blocks its rows are contiguous, and the second copy
        // is skipped.
        if (blockWidth == width && blockHeight == height)
            return buffer.data();
        // ES 2.0 has no unpack row length: the w x h rectangle is packed tightly behind the decoded block.
        uint8_t* packed = buffer.data() + decodedBytes;
        // Rows are read at the block width and written at the level width. For 6x6 in an 8x8
        // block, row 1 comes from byte 32 and goes to byte 24 of the packed part.
        for (int y = 0; y < height; ++y)
            std::memcpy(packed + size_t(y) * size_t(width) * 4,
                        buffer.data() + size_t(y) * size_t(blockWidth) * 4, size_t(width) * 4);
        return packed;
    }
    // Uncompressed formats the GPU cannot take are converted by a blit between two views of the
    // same size, one over the source and one over the buffer.
    const int bytes = CalculateImageSize(width, height, uploadFormat);
    if (buffer.size() < size_t(bytes))
        buffer.resize(size_t(bytes));
    // The view takes a non-const pointer, hence the cast; this view is passed as the source of the
    // blit.
    const ImageReference sourceView(width, height, TextureFormatRowBytes(width, format), format,
                                    const_cast<uint8_t*>(source));
    const ImageReference destinationView(width, height, TextureFormatRowBytes(width, uploadFormat),
                                         uploadFormat, buffer.data());
    if (images == nullptr || !sourceView.IsValid() || !destinationView.IsValid() ||
        !images->BlitImage(destinationView, sourceView))
    {
        ErrorString(FormatString("Texture format %u could not be converted to format %u: nothing uploaded",
                                 unsigned(format), unsigned(uploadFormat)));
        return nullptr;
    }
    return buffer.data();
}

// Sum of the levels' source sizes; -1 when a level has no size (a format without a size rule).
int64_t ChainBytes(int width, int height, TextureFormat format, int mipCount, bool square)
{
    int64_t total = 0;
    for (int level = 0; level < mipCount; ++level)
    {
        // Each side halves per level but stops at 1, so 8x2 gives 8x2, 4x1, 2x1 and 1x1. Cube
        // faces use the width for both sides.
        const int w = std::max(1, width >> level);
        const int h = square ? w : std::max(1, height >> level);
        // 64-bit sizes: sides near the int range must not wrap into a small claim.
        const uint64_t bytes = CalculateImageSize64(w, h, format);
        // Each level must fit a positive int because the upload loop later computes the same sizes
        // with the int version. The running total is 64-bit, so the sum of several large levels
        // does not wrap.
        if (bytes == 0 || bytes > uint64_t(INT32_MAX))
            return -1;
        total += int64_t(bytes);
    }
    return total;
}

// The GL levels an upload makes: from the first level not skipped, those within the maximum size.
int CountGLLevels(int width, int height, int mipCount, int skipMipLevels)
{
    // The skip is limited to leave at least the last level. With no levels mipCount - 1 is -1, and
    // the outer max turns that into 0.
    const int skip = std::max(0, std::min(mipCount - 1, skipMipLevels));
    const int maxSize = GetGraphicsCaps().maxTextureSize;
    int count = 0;
    for (int level = skip; level < mipCount; ++level)
    {
        const int w = std::max(1, width >> level);
        const int h = std::max(1, height >> level);
        // A maximum of 0 or less means no limit. With a 4096x4096 texture of 13 levels, no skip
        // and a maximum of 2048, level 0 is left out and 12 are counted.
        count += maxSize <= 0 || (w <= maxSize && h <= maxSize) ? 1 : 0;
    }
    return count;
}

bool CheckFormatCode(int format)
{
    // The range test comes first so that only codes inside the table range are cast and looked up.
    if (format < 0 || format >= int(kTexFormatCodeCount) || !IsValidTextureFormat(TextureFormat(format)))
    {
        ErrorFormatNotSupported(unsigned(format));
        return false;
    }
    return true;
}

// Bad chain descriptions get an error and no upload: sides, mip counts, data shorter than the levels.
bool CheckChain(const uint8_t* data, int dataSize, int width, int height, int format, int& mipCount,
                bool square)
{
    if (width <= 0 || height <= 0)
    {
        ErrorString(FormatString("Texture size %dx%d is not valid: nothing uploaded", width, height));
        return false;
    }
    // mipCount is a reference: an excessive count is lowered for the caller too, which then
    // uploads, and in the 2D case records, the lowered count.
    const int maxLevels = CalculateMipMapCount(width, height, 1);
    if (mipCount > maxLevels)
    {
        ErrorString(FormatString("Texture of %dx%d has %d mip levels; only %d are uploaded", width, height,
                                 mipCount, maxLevels));
        mipCount = maxLevels;
    }
    // An empty chain is accepted without looking at the data, which may be null. Callers therefore
    // test mipCount again before they read from it.
    if (mipCount < 1)
        return true;
    const int64_t needed = ChainBytes(width, height, TextureFormat(format), mipCount, square);
    if (needed < 0)
    {
        ErrorString(FormatString("Texture of %dx%d in format %d is too large: nothing uploaded", width, height,
                                 format));
        return false;
    }
    // The data may be longer than needed but not shorter. A 4x4 chain of three levels at 4 bytes
    // per pixel needs 64 + 16 + 4 = 84 bytes.
    if (data == nullptr || int64_t(dataSize) < needed)
    {
        ErrorString(FormatString("Texture data is %d bytes, its levels need %lld: nothing uploaded", dataSize,
                                 static_cast<long long>(needed)));
        return false;
    }
    return true;
}
} // namespace

// Waits for the GL to complete earlier commands before a texture is changed, on devices whose caps
// ask for it. It waits only when the texture already has a GL name and no wait has been marked for
// this frame, since glFinish is costly.
void GfxDeviceGLES20::FinishBeforeTextureUpdate(TextureID texture)
{
    if (GetGraphicsCaps().finishBeforeTextureUpdate && !m_FinishedThisFrame && GetGLTextureName(texture) != 0)
    {
        glFinish();
        m_FinishedThisFrame = true;
    }
}

// Uploads one chain to one target, a 2D texture or a single cube face. trackedBytes and stop
// belong to the caller and carry over between faces: the bytes add up, and a failure on one face
// ends the whole upload. The caller must have bound the texture, set the unpack alignment and
// checked that the data covers the chain.
void GfxDeviceGLES20::UploadTextureLevels(TextureID, GLenum target, const uint8_t* srcData, int, int width,
                                          int height, int format, int mipCount, int skipMipLevels,
                                          int colorSpace, bool cube, int, size_t& trackedBytes, bool& stop)
{
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    const TextureFormat source = TextureFormat(format);
    const TextureFormat uploadFormat = ChooseUploadFormatGLES(source, caps);
    // A format change takes one of two routes: compressed sources are decoded, uncompressed ones
    // go through the image blit.
    const bool decompress = uploadFormat != source && IsCompressedTextureFormatGLES(source);
    const bool compressedUpload = IsCompressedTextureFormatGLES(uploadFormat);
    // The buffer is shared by all levels. GL copies the pixels during the upload call, so the next
    // level may overwrite them.
    std::vector<uint8_t> buffer;
    const int skip = cube ? 0 : std::max(0, std::min(mipCount - 1, skipMipLevels));
    const int maxSize = cube ? caps.maxCubeMapSize : caps.maxTextureSize;
    int dropped = 0;
    const uint8_t* data = srcData;
    for (int level = 0; level < mipCount && !stop; ++level)
    {
        const int w = std::max(1, width >> level);
        const int h = cube ? w : std::max(1, height >> level);
        const int sourceBytes = CalculateImageSize(w, h, source);
        const uint8_t* levelData = data;
        // The pointer and the byte count advance before any level is passed over, because skipped
        // and oversized levels still occupy space in the source. The tracked size is therefore
        // that of the source data, not of what GL received.
        data += sourceBytes;
        trackedBytes += size_t(sourceBytes);
        if (level < skip)
            continue;
        // Oversized 2D levels are left out instead of failing the upload. Sides never grow along
        // the chain, so these levels come before the first one that fits.
        if (!cube && maxSize > 0 && (w > maxSize || h > maxSize))
        {
            ++dropped;
            continue;
        }
        // GL levels must start at 0 without gaps. With a skip of 1 and one further level too
        // large, source level 2 becomes 2 - 1 - 1 = 0.
        const GLint glLevel = GLint(level - skip - dropped);
        const uint8_t* prepared = PrepareLevel(levelData, sourceBytes, w, h, source, uploadFormat, decompress,
                                               decompress && !cube && (source == 11 || source == 12), buffer);
        if (prepared == nullptr)
        {
            stop = true;
            break;
        }
        if (compressedUpload)
        {
            const GLenum internal = GetInternalFormatGLES(uploadFormat, colorSpace);
            // Zero means there is no GL format for this upload format. Later levels would fail the
            // same way, so the loop ends; levels already sent stay in place.
            if (internal == 0)
            {
                ErrorFormatNotSupported(uploadFormat);
                stop = true;
                break;
            }
            glCompressedTexImage2D(target, glLevel, internal, w, h, 0,
                                   CalculateCompressedUploadSizeGLES(w, h, uploadFormat), prepared);
        }
        else
        {
            const GLenum glFormat = GetTextureFormatGLESForColorSpace(uploadFormat, colorSpace);
            const GLenum internal = GetInternalFormatGLES(uploadFormat, colorSpace);
            if (glFormat == 0)
            {
                ErrorFormatNotSupported(uploadFormat);
                stop = true;
                break;
            }
            glTexImage2D(target, glLevel, GLint(internal), w, h, 0, glFormat,
                         GetTextureFormatGLES(uploadFormat).type, prepared);
        }
    }
}

void GfxDeviceGLES20::UploadTexture2D(TextureID texture, int dimension, const uint8_t* srcData, int srcSize,
                                      int width, int height, int format, int mipCount, uint32_t,
                                      int skipMipLevels, int, int colorSpace)
{
    if (dimension != 2)
    {
        ErrorString(FormatString("Incorrect texture dimension! (dimension = %d)", dimension));
        return;
    }
    // Validation comes before the first state change, and CheckChain may lower mipCount for
    // everything that follows.
    if (!CheckFormatCode(format) || !CheckChain(srcData, srcSize, width, height, format, mipCount, false))
        return;
    const TextureFormat uploadFormat = ChooseUploadFormatGLES(TextureFormat(format), GetGraphicsCaps());
    if (uploadFormat != TextureFormat(format) && IsCompressedTextureFormatGLES(TextureFormat(format)))
        PrintDecompressionLineGLES(TextureFormat(format));
    // This has to come before EnsureGLTextureName: a texture that is only now getting its name has
    // no earlier use to wait for, and the wait is decided by whether a name exists.
    FinishBeforeTextureUpdate(texture);
    // The previous upload's allocation is withdrawn first, so uploading a texture again does not
    // count its memory twice.
    UnregisterTrackedAllocation(texture, __FILE__, __LINE__);
    EnsureGLTextureName(texture);
    SetTexture(kShaderFragment, 0, 0, texture, 2, 0.0f);
    // Rows are passed without padding. At GL's default alignment of 4, a row of five 3-byte pixels
    // would be read as 16 bytes instead of 15, shifting each following row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The highest GL level is the last one uploaded: skipped and dropped levels would otherwise leave the
    // texture incomplete.
    if (GetGraphicsCaps().hasMipMaxLevel)
        glTexParameteri(GL_TEXTURE_2D, 0x813D /* GL_TEXTURE_MAX_LEVEL_APPLE */,
                        std::max(0, CountGLLevels(width, height, mipCount, skipMipLevels) - 1));
    size_t tracked = 0;
    if (mipCount >= 1)
    {
        bool stop = false;
        UploadTextureLevels(texture, GL_TEXTURE_2D, srcData, srcSize, width, height, format, mipCount,
                            skipMipLevels, colorSpace, false, 0, tracked, stop);
        // Stores the size of source level 0 and the checked level count. UploadTextureSubData2D
        // derives the bounds of a level from them.
        m_UploadedSizes[texture] = UploadedSizeGLES{width, height, mipCount};
    }
    // With no mip levels nothing was walked, and the texture is registered with 0 bytes.
    RegisterTrackedAllocation(texture, tracked, this, __FILE__, __LINE__);
}

void GfxDeviceGLES20::UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize,
                                             int mipLevel, int x, int y, int width, int height, int format,
                                             int colorSpace)
{
    if (!CheckFormatCode(format))
        return;
    const TextureFormat source = TextureFormat(format);
    const TextureFormat uploadFormat = ChooseUploadFormatGLES(source, GetGraphicsCaps());
    const GLuint name = GetGLTextureName(texture);
    // A rectangle can only go into a texture that already has a GL name; otherwise the call
    // returns silently.
    if (name == 0)
        return;
    const auto known = m_UploadedSizes.find(texture);
    if (known != m_UploadedSizes.end())
    {
        // The level's size is derived from level 0, so a texture 256 wide is 64 wide at mip level
        // 2. A rectangle 16 wide may then start at x = 48 at most.
        const int levelWidth = std::max(1, known->second.width >> std::max(0, mipLevel));
        const int levelHeight = std::max(1, known->second.height >> std::max(0, mipLevel));
        // The position is compared with levelWidth - width, not x + width with levelWidth, because
        // the sum could overflow int for a large x. The width and height tests come first, so the
        // subtraction works on positive numbers.
        if (mipLevel < 0 || mipLevel >= known->second.mipCount || x < 0 || y < 0 || width <= 0 ||
            height <= 0 || x > levelWidth - width || y > levelHeight - height)
        {
            ErrorString(
                FormatString("Texture rectangle (%d, %d, %d, %d) is outside mip level %d: nothing uploaded",
                             x, y, width, height, mipLevel));
            return;
        }
    }
    else if (width <= 0 || height <= 0 || x < 0 || y < 0)
    {
        // No size was recorded for this texture, so only signs can be checked here and the upper
        // bounds are left to GL.
        ErrorString(FormatString("Texture rectangle (%d, %d, %d, %d) is not valid: nothing uploaded", x, y,
                                 width, height));
        return;
    }
    const int needed = CalculateImageSize(width, height, source);
    // The needed size is that of the rectangle alone, tightly packed, not of the whole level. A
    // result of 0 or less also catches formats without a usable size.
    if (srcData == nullptr || needed <= 0 || srcSize < needed)
    {
        ErrorString(FormatString("Texture data is %d bytes, the rectangle needs %d: nothing uploaded",
                                 srcSize, needed));
        return;
    }
    FinishBeforeTextureUpdate(texture);
    SetTexture(kShaderFragment, 0, 0, texture, 2, 0.0f);
    // glTexSubImage2D works on the active texture unit, so unit 0 is selected explicitly. The
    // cached unit number is updated with it to keep the state cache in step with GL.
    glActiveTexture(GL_TEXTURE0);
    GetState().activeTextureUnit = 0;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> buffer;
    const uint8_t* data = srcData;
    if (uploadFormat != source)
    {
        // Compressed data the GPU cannot take is refused for rectangles; decoding happens only in
        // whole-chain uploads.
        if (IsCompressedTextureFormatGLES(source))
        {
            ErrorFormatNotSupported(source);
            return;
        }
        data = PrepareLevel(srcData, needed, width, height, source, uploadFormat, false, false, buffer);
        if (data == nullptr)
            return;
    }
    const GLenum glFormat = GetTextureFormatGLESForColorSpace(uploadFormat, colorSpace);
    if (glFormat == 0)
    {
        ErrorFormatNotSupported(uploadFormat);
        return;
    }
    glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, glFormat,
                    GetTextureFormatGLES(uploadFormat).type, data);
}

void GfxDeviceGLES20::UploadTextureCube(TextureID texture, const uint8_t* srcData, int srcSize,
                                        int faceDataSize, int size, int format, int mipCount, uint32_t,
                                        int colorSpace)
{
    if (!CheckFormatCode(format))
        return;
    if (size <= 0)
    {
        ErrorString(FormatString("Cube map faces of size %d are not valid: nothing uploaded", size));
        return;
    }
    // The check covers one face, so mip levels of a face must fit within faceDataSize; the total
    // for six faces is checked next.
    if (!CheckChain(srcData, faceDataSize, size, size, format, mipCount, true))
        return;
    // The product is computed in 64 bits: faces of 400,000,000 bytes need 2,400,000,000 in total,
    // which does not fit a 32-bit int.
    if (mipCount >= 1 && (faceDataSize <= 0 || int64_t(srcSize) < int64_t(faceDataSize) * 6))
    {
        ErrorString(FormatString("Cube map data is %d bytes, six faces of %d need more: nothing uploaded",
                                 srcSize, faceDataSize));
        return;
    }
    const TextureFormat uploadFormat = ChooseUploadFormatGLES(TextureFormat(format), GetGraphicsCaps());
    if (uploadFormat != TextureFormat(format) && IsCompressedTextureFormatGLES(TextureFormat(format)))
        PrintDecompressionLineGLES(TextureFormat(format));
    FinishBeforeTextureUpdate(texture);
    UnregisterTrackedAllocation(texture, __FILE__, __LINE__);
    EnsureGLTextureName(texture);
    SetTexture(kShaderFragment, 0, 0, texture, 4, 0.0f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    size_t tracked = 0;
    bool stop = false;
    // The GL face targets are consecutive, starting at positive X, and the source holds the faces
    // in that order, each faceDataSize bytes after the last. Face 2 therefore starts at 2 *
    // faceDataSize. The loop body is not entered when there are no mip levels, so null data is not
    // touched.
    for (int face = 0; face < 6 && mipCount >= 1 && !stop; ++face)
        UploadTextureLevels(texture, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face),
                            srcData + size_t(face) * size_t(faceDataSize), faceDataSize, size, size, format,
                            mipCount, 0, colorSpace, true, face, tracked, stop);
    // One allocation covers all six faces, since tracked was summed across the calls.
    RegisterTrackedAllocation(texture, tracked, this, __FILE__, __LINE__);
}

void GfxDeviceGLES20::UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, int, uint32_t)
{
    ErrorString("3D textures are not supported by OpenGLES!");
}

// Deletes the GL texture and everything the device remembers about it. The name is looked up first
// because both the deletion and the unit scan need it, and the ID's entry is removed only
// afterwards. A texture without a GL name is ignored, so a second delete does nothing.
void GfxDeviceGLES20::DeleteTexture(TextureID texture)
{
    const GLuint name = GetGLTextureName(texture);
    if (name == 0)
        return;
    UnregisterTrackedAllocation(texture, __FILE__, __LINE__);
    glDeleteTextures(1, &name);
    const int units = std::clamp(GetGraphicsCaps().maxTexUnits, 1, 32);
    // GL may hand the deleted name out again. A unit still remembering it would then make a new
    // texture look already bound, so the matching units are reset.
    for (int unit = 0; unit < units; ++unit)
        if (GetState().units[unit].boundName == int64_t(name))
            GetState().units[unit].Reset();
    RemoveGLTextureName(texture);
    // Without this, an ID used again would have its rectangles checked against the deleted
    // texture's size.
    m_UploadedSizes.erase(texture);
}
