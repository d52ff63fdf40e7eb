#pragma once

// Metal textures by texture ID: a compact registry entry per ID (the texture and its sampler settings)
// in the process-wide texture-name map, the pixel-format tables, uploads of every level with format
// conversion where Metal cannot take the engine's format, binding with the sampler of the settings, and
// the textures that render surfaces, the shell and plug-ins put under an ID. Main thread only.

#include <cstddef>
#include <cstdint>

#include "Platform/MetalShim/MetalShim.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/TextureFormat.h"

// The sampler part of an entry, also the key of the sampler-state cache: four zero bytes, filter (0 point,
// 1 bilinear, 2 trilinear), wrap (0 repeat, 1 clamp), anisotropy, flags (bit 0: has mip maps).
struct MetalSamplerKey
{
    uint8_t zero[4];
    uint8_t filter;
    uint8_t wrap;
    uint8_t anisotropy;
    uint8_t flags;
};
static_assert(sizeof(MetalSamplerKey) == 8, "sampler keys are compared byte for byte");

// 16 bytes, from MetalTextureEntryPool.
struct MetalTextureEntry
{
    MetalTexture texture;
    MetalSamplerKey sampler;
};
static_assert(sizeof(MetalTextureEntry) == 16, "the entry pool packs 255 entries in a 4096-byte block");

// Fixed-size allocator of entries: 4096-byte blocks of 255 entries, then the next block's address, the
// index of the first free entry and the count of free ones (a free entry's first byte holds the index of
// the next free one). Blocks are released only when the pool goes.
class MetalTextureEntryPool
{
public:
    static constexpr int kEntriesPerBlock = 255;
    static constexpr size_t kBlockBytes = 4096;

    MetalTextureEntryPool() = default;
    MetalTextureEntryPool(const MetalTextureEntryPool&) = delete;
    MetalTextureEntryPool& operator=(const MetalTextureEntryPool&) = delete;
    ~MetalTextureEntryPool();

    // A constructed entry (null texture, zero sampler bytes).
    MetalTextureEntry* Allocate();
    // Destroys the entry and puts it back; null is ignored.
    void Free(MetalTextureEntry* entry);
    size_t GetBlockCount() const;
    size_t GetLiveCount() const { return m_Live; }

    struct Block;

private:
    Block* FindBlockOf(const MetalTextureEntry* entry) const;

    Block* m_First = nullptr;
    Block* m_Current = nullptr;
    Block* m_LastFreed = nullptr;
    size_t m_Live = 0;
};
// The process's pool: made by the engine's static initialisation, released by its clean-up (made on
// first use when the static start-up has not run, as in tests).
MetalTextureEntryPool& GetMetalTextureEntryPool();

// Format tables.

// TextureFormat -> Metal pixel format (sRGB when colorSpace is 1) and the format the pixels are converted
// to before upload. Formats Metal has no form for give Invalid and keep their format.
MetalPixelFormat GetMetalPixelFormat(TextureFormat format, int colorSpace);
TextureFormat GetMetalUploadFormat(TextureFormat format);
// RenderTextureFormat -> Metal pixel format (sRGB column when srgb); Invalid outside 0..20.
MetalPixelFormat GetRenderTextureMetalFormat(int renderTextureFormat, bool srgb);
// The TextureFormat pixels read back from a texture of this format come in: RGBA16Float 17,
// RGBA8 (both) 4, everything else 14.
TextureFormat TextureFormatForMetalPixelFormat(MetalPixelFormat format);

// Registry.

// Puts the texture under the ID (replacing the texture of an existing entry).
void RegisterMetalTexture(TextureID id, const MetalTexture& texture);
// False when the ID was not registered.
bool UnregisterMetalTexture(TextureID id);
MetalTextureEntry* GetMetalTextureEntry(TextureID id);
// Null when the ID is not registered.
MetalTexture GetMetalTextureForID(TextureID id);
// An entry that is not in the registry (a native handle for a plug-in texture); freed by the caller with
// FreeMetalTextureEntry.
MetalTextureEntry* NewMetalTextureEntry(const MetalTexture& texture);
void FreeMetalTextureEntry(MetalTextureEntry* entry);
// Nothing when the ID is not registered.
void SetMetalTextureParams(TextureID id, int filter, int wrap, int anisotropy, bool hasMipMaps);
// Unregisters the tracked allocation, drops the texture, frees the entry.
void DeleteMetalTexture(TextureID id);
// Once per process a 4x4 BGRA8 texture without mip maps, registered under the ID (bilinear, clamp,
// anisotropy 1).
void SetPlaceholderMetalTexture(TextureID id);

// Uploads. Levels follow one another, largest first. srcSize bounds the bytes read: an upload whose levels
// do not fit is refused with an error.

// Creates the texture on first upload of the ID (a texture that exists is written as it is).
void UploadTexture2DMetal(TextureID id, const uint8_t* pixels, size_t srcSize, int width, int height,
                          TextureFormat format, int mipCount, int colorSpace);
void UploadTextureCubeMetal(TextureID id, const uint8_t* pixels, size_t srcSize, size_t faceStride, int size,
                            TextureFormat format, int mipCount, int colorSpace);
void UploadTexture3DMetal(TextureID id, const uint8_t* pixels, size_t srcSize, int width, int height, int depth,
                          TextureFormat format, int mipCount);
// One rectangle of one level, in the source format's rows (no conversion); nothing for an unknown ID.
void UploadTextureSubData2DMetal(TextureID id, const uint8_t* pixels, size_t srcSize, int mipLevel, int x, int y,
                                 int width, int height, TextureFormat format);
// The tracked size of a texture: level-0 bytes (24-bit formats as 32-bit) times 1.33 with more than one level.
size_t MetalTrackedTextureBytes(int width, int height, TextureFormat format, int mipCount);

// Drops every entry of the registry (the device's destruction and tests); the placeholder is made again
// on its next request.
void MetalReleaseAllTextures();
