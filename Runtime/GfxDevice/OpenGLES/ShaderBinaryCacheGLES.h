#pragma once

// Linked GLSL programs kept on disk, so that the next creation of the same program loads the driver's
// binary instead of compiling. One file per program under <caches>/KavraShaderCache/, named by a digest
// of both source texts; fog variants have other sources and so files of their own. Every failure (no
// folder, no file, a damaged or foreign file, a binary the driver rejects, a file that cannot be written)
// falls back to compiling, silently.
//
// File: the binary format (u32, host order), the binary bytes, then the 16-byte digest of the two
// sources the binary was made from; a file whose digest is not its program's is never handed to the
// driver. Files are written under a temporary name and renamed into place, so a crash never leaves half
// a binary under the real name.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"

struct GfxDeviceCaps;

struct ShaderBinaryDigest
{
    uint8_t bytes[16];
};

// Whether the cache is used with these capabilities (false for an "Immersion" renderer, a Vivante GPU,
// a table without the binary functions, or no binary format); when it is, the folder is chosen and made.
// Called while the capabilities of an ES context are filled; the result becomes the record's flag.
bool InitShaderBinaryCache(const GfxDeviceCaps& caps);
// The folder in use, ending with "/"; "" unless the last InitShaderBinaryCache enabled the cache.
const std::string& GetShaderBinaryCacheFolder();

ShaderBinaryDigest ComputeShaderBinaryDigest(const char* vertexSource, const char* fragmentSource);
// The digest in lower-case hexadecimal: 32 characters, the file's name.
std::string ShaderBinaryCacheFileName(const ShaderBinaryDigest& digest);

// Largest file the cache reads.
constexpr size_t kMaxShaderBinaryCacheFileSize = 64u << 20;

// What a cache file holds, checked: at least one binary byte, at most the size limit, and the digest
// of the expected sources. False for anything else; the outputs then are unchanged.
bool ParseShaderBinaryCacheFile(const uint8_t* bytes, size_t size, const ShaderBinaryDigest& expected,
                                GLenum& format, const uint8_t*& binary, size_t& binaryLength);

// The program's cache file read whole, when there is one; false otherwise.
bool ReadShaderBinaryCacheFile(const ShaderBinaryDigest& digest, std::vector<uint8_t>& bytes);
// Loads a file read by ReadShaderBinaryCacheFile into the program (attribute locations bound before);
// true when the program is then linked.
bool LoadProgramFromShaderBinary(GLuint program, const std::vector<uint8_t>& bytes,
                                 const ShaderBinaryDigest& digest);
// Writes the linked program's binary for the sources; nothing when the binary cannot be had or the file
// cannot be written.
void StoreProgramInShaderBinaryCache(GLuint program, const ShaderBinaryDigest& digest);
