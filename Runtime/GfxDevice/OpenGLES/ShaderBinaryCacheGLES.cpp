/*
 * Turns a pair of shader sources into a digest that serves both as the file name and as the
 * trailing check of a stored driver binary. InitShaderBinaryCache must run first, since it sets
 * the folder string that reading and storing test before they touch the disk. On a hit, the bytes
 * from ReadShaderBinaryCacheFile go to LoadProgramFromShaderBinary, which parses them before the
 * driver gets them. StoreProgramInShaderBinaryCache takes a linked program and writes the layout
 * that the parser expects.
 */
#include "Runtime/GfxDevice/OpenGLES/ShaderBinaryCacheGLES.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Utilities/Hash.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GLESEntryPoints.h"

namespace
{
// Empty means the cache is off. Otherwise it ends with a slash, so a file name can be appended
// directly.
std::string s_Folder;

constexpr size_t kFormatBytes = 4;
constexpr size_t kDigestBytes = sizeof(ShaderBinaryDigest);

std::string CacheFilePath(const ShaderBinaryDigest& digest)
{
    return s_Folder + ShaderBinaryCacheFileName(digest);
}

// Shifts the lowest byte out first, so the byte layout does not depend on the host: 0x0102 is
// stored as 02 01 and six zero bytes.
void StoreWord(uint8_t* to, uint64_t word)
{
    for (int index = 0; index < 8; ++index)
        to[index] = static_cast<uint8_t>(word >> (8 * index));
}
} // namespace

bool InitShaderBinaryCache(const GfxDeviceCaps& caps)
{
    // Cleared before the checks, so a call that fails after an earlier success still leaves the
    // cache off.
    s_Folder.clear();
    if (caps.rendererString.find("Immersion") != std::string::npos || caps.isVivanteGpu)
        return false;
    const GLESEntryPoints* table = g_GLESEntryPoints;
    if (table == nullptr || table->getProgramBinary == nullptr || table->programBinary == nullptr)
        return false;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS_OES, &formats);
    if (formats <= 0)
        return false;
    // Without a caches folder there is no safe place to write: the cache stays off rather than writing
    // below the file system's root.
    const EngineString caches = GetTemporaryCachePath();
    if (caches.empty())
        return false;
    s_Folder = std::string(caches.c_str()) + "/KavraShaderCache/";
    if (!IsDirectoryCreated(s_Folder.c_str()))
        CreateDirectoryAtPath(s_Folder.c_str());
    return true;
}

const std::string& GetShaderBinaryCacheFolder()
{
    return s_Folder;
}

ShaderBinaryDigest ComputeShaderBinaryDigest(const char* vertexSource, const char* fragmentSource)
{
    const char* vertex = vertexSource != nullptr ? vertexSource : "";
    const char* fragment = fragmentSource != nullptr ? fragmentSource : "";
    const size_t vertexLength = std::strlen(vertex);
    const size_t fragmentLength = std::strlen(fragment);
    // Two chains over both texts with different seeds; each text's length is mixed in by the hash, so
    // moving text from one source to the other changes the digest.
    uint64_t first = ComputeMurmurHash64(vertex, vertexLength, 0x4b61767261534243ull);
    first = ComputeMurmurHash64(fragment, fragmentLength, first);
    // The second chain takes the texts in the opposite order and folds the finished first chain
    // into its seed, so it must be computed after it.
    uint64_t second = ComputeMurmurHash64(fragment, fragmentLength, 0x9e3779b97f4a7c15ull);
    second = ComputeMurmurHash64(vertex, vertexLength, second ^ first);
    ShaderBinaryDigest digest;
    StoreWord(digest.bytes, first);
    StoreWord(digest.bytes + 8, second);
    return digest;
}

std::string ShaderBinaryCacheFileName(const ShaderBinaryDigest& digest)
{
    static const char kHex[] = "0123456789abcdef";
    std::string name;
    name.reserve(2 * kDigestBytes);
    for (uint8_t byte : digest.bytes)
    {
        // High nibble first: the byte 0xA7 adds "a7".
        name += kHex[byte >> 4];
        name += kHex[byte & 15];
    }
    return name;
}

bool ParseShaderBinaryCacheFile(const uint8_t* bytes, size_t size, const ShaderBinaryDigest& expected,
                                GLenum& format, const uint8_t*& binary, size_t& binaryLength)
{
    // The smallest accepted size is 4 + 1 + 16 = 21 bytes. This has to be tested first, because
    // for a shorter buffer the digest address computed below would lie before its start.
    if (bytes == nullptr || size < kFormatBytes + 1 + kDigestBytes || size > kMaxShaderBinaryCacheFileSize)
        return false;
    if (std::memcmp(bytes + size - kDigestBytes, expected.bytes, kDigestBytes) != 0)
        return false;
    uint32_t storedFormat = 0;
    std::memcpy(&storedFormat, bytes, kFormatBytes);
    format = storedFormat;
    // Points into the caller's buffer, which must stay alive and unchanged while the binary is in
    // use. A 120-byte file gives a length of 120 - 4 - 16 = 100.
    binary = bytes + kFormatBytes;
    binaryLength = size - kFormatBytes - kDigestBytes;
    return true;
}

bool ReadShaderBinaryCacheFile(const ShaderBinaryDigest& digest, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (s_Folder.empty())
        return false;
    FILE* file = std::fopen(CacheFilePath(digest).c_str(), "rb");
    if (file == nullptr)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size > 0 && static_cast<unsigned long>(size) <= kMaxShaderBinaryCacheFileSize &&
         std::fseek(file, 0, SEEK_SET) == 0;
    if (ok)
    {
        bytes.resize(static_cast<size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    // A short read leaves no partial file behind in the vector.
    if (!ok)
        bytes.clear();
    return ok;
}

bool LoadProgramFromShaderBinary(GLuint program, const std::vector<uint8_t>& bytes,
                                 const ShaderBinaryDigest& digest)
{
    const GLESEntryPoints* table = g_GLESEntryPoints;
    GLenum format = 0;
    const uint8_t* binary = nullptr;
    size_t length = 0;
    if (table == nullptr || table->programBinary == nullptr ||
        !ParseShaderBinaryCacheFile(bytes.data(), bytes.size(), digest, format, binary, length))
        return false;
    // The length fits a GLint because the parser has already refused anything above 64 MiB.
    table->programBinary(program, format, binary, static_cast<GLint>(length));
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A rejected binary raises an error on some drivers; the program is compiled from source instead.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    return linked == GL_TRUE;
}

void StoreProgramInShaderBinaryCache(GLuint program, const ShaderBinaryDigest& digest)
{
    const GLESEntryPoints* table = g_GLESEntryPoints;
    if (s_Folder.empty() || table == nullptr || table->getProgramBinary == nullptr)
        return;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH_OES, &length);
    // The limit is reduced by the 20 bytes added around the binary, so a stored file is not too
    // large for the reader.
    if (length <= 0 || static_cast<size_t>(length) > kMaxShaderBinaryCacheFileSize - kFormatBytes - kDigestBytes)
        return;
    std::vector<uint8_t> bytes(kFormatBytes + static_cast<size_t>(length) + kDigestBytes);
    GLenum format = 0;
    GLsizei written = 0;
    table->getProgramBinary(program, length, &written, &format, bytes.data() + kFormatBytes);
    if (written <= 0 || written > length)
        return;
    // The driver may write less than it announced. The buffer is cut to the real length because
    // the parser looks for the digest in the last 16 bytes.
    bytes.resize(kFormatBytes + static_cast<size_t>(written) + kDigestBytes);
    const uint32_t storedFormat = format;
    std::memcpy(bytes.data(), &storedFormat, kFormatBytes);
    std::memcpy(bytes.data() + kFormatBytes + written, digest.bytes, kDigestBytes);

    const std::string path = CacheFilePath(digest);
    // The process ID keeps two processes that store the same program from writing into one
    // temporary file.
    const std::string temporary = path + ".tmp" + std::to_string(static_cast<long>(getpid()));
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed after a failed write too. Its result counts
    // because buffered bytes may fail to reach the disk only then.
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0)
        std::remove(temporary.c_str());
}
