/*
 * Names the cache files of computed outputs, works out their pixel size, and reads and writes
 * them. Reader and writer both derive the size from the head and the caller's format through one
 * function, so a file read back with a format that gives another size is refused. The reading
 * logic pulls its bytes through a callback in file order, head first and then pixels, and the file
 * variant merely supplies a callback over an open file.
 */
#include "Runtime/Shaders/Procedural/ProceduralCacheFile.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Foundation/Files/File.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"

EngineString ProceduralCacheFolderName(const Hash128& hash)
{
    EngineString name;
    // Room for the longest byte value, "255", and its terminator; bytes 0, 17 and 255 add "017255"
    // to the name.
    char number[4];
    for (uint8_t byte : hash.bytes)
    {
        std::snprintf(number, sizeof(number), "%u", unsigned(byte));
        name += number;
    }
    return name;
}

EngineString ProceduralCacheFilePath(const EngineString& folder, uint32_t packageUID)
{
    char file[24]; // "4294967295.cache"
    std::snprintf(file, sizeof(file), "%u.cache", packageUID);
    EngineString path = folder;
    path += "/";
    path += file;
    return path;
}

int64_t ProceduralCacheDataSize(const SubstanceOutputTexture& head, TextureFormat format)
{
    const int width = head.level0Width;
    const int height = head.level0Height;
    if (width == 0 || height == 0 || format <= 0 || format >= kTexFormatCodeCount)
        return -1;
    const int mipCount = head.mipCount != 0 ? head.mipCount : CalculateMipMapCount(width, height, 1);
    // Computed in 64 bits so that a large mip chain cannot wrap before it is compared with
    // 0x7FFFFFFF, the largest size the int32 field and the int read count can carry.
    const uint64_t size = CalculateImageMipMapSize64(width, height, format, mipCount);
    return size == 0 || size > 0x7FFFFFFFu ? -1 : int64_t(size);
}

bool ReadProceduralCache(ProceduralCacheRead read, void* user, TextureFormat format,
                         SubstanceOutputTexture& output, ProceduralCacheAllocate allocate,
                         ProceduralCacheFree release)
{
    uint8_t head[kProceduralCacheHeadBytes];
    if (read(user, head, kProceduralCacheHeadBytes) != kProceduralCacheHeadBytes)
        return false;
    SubstanceOutputTexture texture;
    std::memcpy(&texture, head, sizeof(texture));
    // The copied head brings along an address from the process that wrote the file, so it is
    // cleared before anything can follow it.
    texture.pixels = nullptr;
    // Put together byte by byte, so the result does not depend on the host's byte order: bytes 00
    // 01 00 00 give 256.
    const int32_t size = int32_t(uint32_t(head[16]) | uint32_t(head[17]) << 8 | uint32_t(head[18]) << 16 |
                                 uint32_t(head[19]) << 24);
    // The upload reads the size the head gives: a file of any other size is not this output.
    if (size <= 0 || size != ProceduralCacheDataSize(texture, format))
        return false;
    // Allocated after the size check, so the amount follows from the head and format rather than
    // from an arbitrary number in the file.
    void* pixels = allocate(size_t(size), 16);
    if (pixels == nullptr)
        return false;
    if (read(user, pixels, size) != size)
    {
        release(pixels);
        return false;
    }
    texture.pixels = pixels;
    output = texture;
    return true;
}

namespace
{
int ReadFromFile(void* user, void* buffer, int count)
{
    return static_cast<File*>(user)->ReadSequential(buffer, count);
}
} // namespace

bool ReadProceduralCacheFile(const char* path, TextureFormat format, SubstanceOutputTexture& output,
                             ProceduralCacheAllocate allocate, ProceduralCacheFree release)
{
    File file;
    if (!file.Open(path, kReadPermission, kSilentReturnOnOpenFail))
        return false;
    const bool read = ReadProceduralCache(&ReadFromFile, &file, format, output, allocate, release);
    file.Close();
    return read;
}

bool WriteProceduralCacheFile(const char* path, TextureFormat format, const SubstanceOutputTexture& output)
{
    const int64_t size = ProceduralCacheDataSize(output, format);
    if (size <= 0 || output.pixels == nullptr)
        return false;
    uint8_t head[kProceduralCacheHeadBytes];
    // The structure fills the first 16 bytes, pointer value included; the size goes into the four
    // bytes behind it, lowest byte first, as the reader expects.
    std::memcpy(head, &output, sizeof(output));
    for (int i = 0; i < 4; ++i)
        head[16 + i] = uint8_t(uint32_t(size) >> (8 * i));
    File file;
    if (!file.Open(path, kWritePermission, kSilentReturnOnOpenFail))
        return false;
    const bool written =
        file.Write(head, 16) && file.Write(head + 16, 4) && file.Write(output.pixels, int(size));
    // Closed even after a failed write, and a failed close counts as a failed write too. A file
    // cut short this way stays on disk, but the reader refuses it because its reads come up short.
    const bool closed = file.Close();
    if (!written || !closed)
        return false;
    SetNoBackupAttribute(PathToAbsolutePath(path).c_str());
    return true;
}
