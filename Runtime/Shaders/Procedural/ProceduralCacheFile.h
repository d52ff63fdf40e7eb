#pragma once

// One computed output kept on disk by the procedural output cache, "<folder>/<package UID>.cache":
// little-endian, no padding,
//   bytes 0-15   the output's SubstanceOutputTexture as it was in memory (the pixel pointer in bytes 0-7 is
//                meaningless on disk and replaced on reading);
//   bytes 16-19  the data size s (int32);
//   then s bytes: every mip level of the output.
// s must be the size the head and the texture's format give: CalculateImageMipMapSize (width, height,
// format, mip count), with the full chain when the head's mip count is 0. A file whose size field says
// otherwise is refused, so that an upload never reads beyond the pixels read.
//
// The folder of a material state is named by the 16 bytes of its hash, each as an unsigned decimal number
// without leading zeros, concatenated.

#include <cstddef>
#include <cstdint>

#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/GfxDevice/TextureFormat.h"

// 16 bytes identifying a procedural material's generated state; stored as "bytes[0]" to "bytes[15]" (UInt8).
struct Hash128
{
    uint8_t bytes[16] = {};

    static const char* GetTypeString() { return "Hash128"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 16;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]",
                                               "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
                                               "bytes[8]",  "bytes[9]",  "bytes[10]", "bytes[11]",
                                               "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(bytes[i], kNames[i]);
    }
};

constexpr int kProceduralCacheHeadBytes = 20;

EngineString ProceduralCacheFolderName(const Hash128& hash);
// folder + "/" + "%u.cache" of the package UID.
EngineString ProceduralCacheFilePath(const EngineString& folder, uint32_t packageUID);

// The pixel bytes the head describes in the format; -1 for a head or format that describes none (a zero
// side, a format without a size rule) or more than 2 GiB.
int64_t ProceduralCacheDataSize(const SubstanceOutputTexture& head, TextureFormat format);

using ProceduralCacheRead = int (*)(void* user, void* buffer, int count); // bytes read
using ProceduralCacheAllocate = void* (*)(size_t bytes, size_t alignment);
using ProceduralCacheFree = void (*)(void* pointer);

// Reads one cache file's bytes through `read`. True with `output` filled (pixels allocated through
// `allocate`, alignment 16, and owned by the caller) only when the head, a size equal to the computed one
// and all the pixels were read; false leaves `output` untouched and nothing allocated.
bool ReadProceduralCache(ProceduralCacheRead read, void* user, TextureFormat format,
                         SubstanceOutputTexture& output, ProceduralCacheAllocate allocate,
                         ProceduralCacheFree release);
// The same over a file (open failures are not reported).
bool ReadProceduralCacheFile(const char* path, TextureFormat format, SubstanceOutputTexture& output,
                             ProceduralCacheAllocate allocate, ProceduralCacheFree release);
// Writes the head, the computed size and the pixels, then marks the file as excluded from device backup.
// True when all three writes and the close succeeded; false for an output without pixels or size.
bool WriteProceduralCacheFile(const char* path, TextureFormat format, const SubstanceOutputTexture& output);
