/*
 * Keeps Metal textures under the engine's texture IDs and fills them with pixels. An ID leads
 * through the shared name map to a pooled entry that holds the texture and its sampler settings,
 * and a separate set of IDs tells those entries from the GL names in the same map, so map and set
 * have to change together. An upload checks the source size, finds or makes the texture, then
 * writes it level by level, converting the pixels where the texture stores another layout.
 * Shutdown releases the registered textures before it deletes the pool that holds their entries.
 */
#include "Runtime/GfxDevice/Metal/MetalTextures.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <vector>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/StaticInitCleanup.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/Metal/MetalFrame.h"
#include "Runtime/GfxDevice/TextureGLNameMap.h"

// Entry pool.

struct MetalTextureEntryPool::Block
{
    // Raw storage: Allocate constructs an entry in its slot and Free destroys it. While a slot is
    // free its first byte holds the index of the next free slot, so the free list costs no extra
    // memory. Indices and freeCount are bytes, which limits a block to 255 entries.
    alignas(16) unsigned char entries[kEntriesPerBlock][sizeof(MetalTextureEntry)];
    Block* next;
    uint8_t firstFree;
    uint8_t freeCount;

    Block() : next(nullptr), firstFree(0), freeCount(kEntriesPerBlock)
    {
        // Slot 0 links to 1, 1 to 2 and so on. The last link points one past the end but is not
        // followed, because freeCount reaches 0 first.
        for (int i = 0; i < kEntriesPerBlock; ++i)
            entries[i][0] = uint8_t(i + 1);
    }
    MetalTextureEntry* At(int index) { return reinterpret_cast<MetalTextureEntry*>(entries[index]); }
    bool Contains(const MetalTextureEntry* entry) const
    {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(entry);
        return p >= entries[0] && p < entries[0] + sizeof(entries);
    }
};
static_assert(sizeof(MetalTextureEntryPool::Block) <= MetalTextureEntryPool::kBlockBytes,
              "a pool block fits 4096 bytes");

MetalTextureEntryPool::~MetalTextureEntryPool()
{
    // Entries still live are not destroyed here, only their memory goes, so their owners have to
    // free them beforehand for the textures to be released.
    while (m_First != nullptr)
    {
        Block* next = m_First->next;
        m_First->~Block();
        FreeLabeled(m_First, kMemGfxDevice);
        m_First = next;
    }
}

MetalTextureEntry* MetalTextureEntryPool::Allocate()
{
    // Tries the block used last, then the first block with room, and only then adds a new one at
    // the end of the list. Blocks are kept until the pool goes, so entry addresses stay fixed.
    Block* block = m_Current != nullptr && m_Current->freeCount > 0 ? m_Current : nullptr;
    for (Block* b = m_First; block == nullptr && b != nullptr; b = b->next)
        if (b->freeCount > 0)
            block = b;
    if (block == nullptr)
    {
        void* memory = AllocateLabeled(kBlockBytes, 16, kMemGfxDevice, kAllocateOptionNone, "", __LINE__);
        block = new (memory) Block();
        Block** tail = &m_First;
        while (*tail != nullptr)
            tail = &(*tail)->next;
        *tail = block;
    }
    m_Current = block;
    const int index = block->firstFree;
    // The link must be read before the entry is constructed, since construction writes over that
    // byte.
    block->firstFree = block->entries[index][0];
    --block->freeCount;
    ++m_Live;
    return new (block->entries[index]) MetalTextureEntry();
}

MetalTextureEntryPool::Block* MetalTextureEntryPool::FindBlockOf(const MetalTextureEntry* entry) const
{
    if (m_LastFreed != nullptr && m_LastFreed->Contains(entry))
        return m_LastFreed;
    for (Block* b = m_First; b != nullptr; b = b->next)
        if (b->Contains(entry))
            return b;
    return nullptr;
}

void MetalTextureEntryPool::Free(MetalTextureEntry* entry)
{
    if (entry == nullptr)
        return;
    Block* block = FindBlockOf(entry);
    if (block == nullptr)
    {
        ErrorString("Metal: a texture entry that the pool did not make was freed");
        return;
    }
    // The entry is destroyed before the link goes into its first byte; the other way round the
    // destructor would work on a damaged entry. The freed slot becomes the head of the list: after
    // slot 3 is freed, the next Allocate from this block returns slot 3.
    entry->~MetalTextureEntry();
    const int index = int((reinterpret_cast<unsigned char*>(entry) - block->entries[0]) / sizeof(MetalTextureEntry));
    block->entries[index][0] = block->firstFree;
    block->firstFree = uint8_t(index);
    ++block->freeCount;
    --m_Live;
    m_LastFreed = block;
}

size_t MetalTextureEntryPool::GetBlockCount() const
{
    size_t count = 0;
    for (Block* b = m_First; b != nullptr; b = b->next)
        ++count;
    return count;
}

namespace
{
MetalTextureEntryPool* s_Pool = nullptr;

void CreateMetalTextureEntryPool()
{
    // Does nothing when the pool exists, so it can serve both the startup registration and
    // GetMetalTextureEntryPool, whichever runs first.
    if (s_Pool == nullptr)
        s_Pool = new MetalTextureEntryPool();
}

void DestroyMetalTextureEntryPool()
{
    // Must come first, since releasing the textures gives their entries back to the pool.
    MetalReleaseAllTextures();
    delete s_Pool;
    s_Pool = nullptr;
}

StaticInitCleanupRegistration s_PoolRegistration(CreateMetalTextureEntryPool, DestroyMetalTextureEntryPool, 0);

// The IDs the Metal code put in the shared texture-name map (the map also holds GL names).
std::set<TextureID>& MetalIDs()
{
    static std::set<TextureID> ids;
    return ids;
}

MetalTextureEntry* EntryOf(NativeTextureHandle handle)
{
    // Valid only for the handles of IDs in MetalIDs: a GL name from the shared map is not a
    // pointer, which is why lookups ask the set first.
    return reinterpret_cast<MetalTextureEntry*>(handle);
}
} // namespace

MetalTextureEntryPool& GetMetalTextureEntryPool()
{
    CreateMetalTextureEntryPool();
    return *s_Pool;
}

// Format tables.

namespace
{
// A texture is created with linear or srgb, and its bytes must arrive laid out as upload. Where
// upload differs from format the pixels are converted: RGB24 is stored as RGBA8, so each pixel is
// widened to RGBA32. Where both pixel formats are the same, asking for sRGB changes nothing.
struct TextureFormatRow
{
    TextureFormat format;
    MetalPixelFormat linear;
    MetalPixelFormat srgb;
    TextureFormat upload;
};

using PF = MetalPixelFormat;

const TextureFormatRow kTextureFormats[] = {
    {kTexFormatAlpha8, PF::A8Unorm, PF::A8Unorm, kTexFormatAlpha8},
    {kTexFormatARGB4444, PF::ABGR4Unorm, PF::ABGR4Unorm, kTexFormatRGBA4444},
    {kTexFormatRGB24, PF::RGBA8Unorm, PF::RGBA8Unorm_sRGB, kTexFormatRGBA32},
    {kTexFormatRGBA32, PF::RGBA8Unorm, PF::RGBA8Unorm_sRGB, kTexFormatRGBA32},
    {kTexFormatARGB32, PF::RGBA8Unorm, PF::RGBA8Unorm_sRGB, kTexFormatRGBA32},
    // A, R, G, B floats: swizzled into R, G, B, A on upload.
    {kTexFormatARGBFloat, PF::RGBA32Float, PF::RGBA32Float, kTexFormatARGBFloat},
    {kTexFormatRGB565, PF::B5G6R5Unorm, PF::B5G6R5Unorm, kTexFormatRGB565},
    {kTexFormatBGR24, PF::RGBA8Unorm, PF::RGBA8Unorm_sRGB, kTexFormatRGBA32},
    // Two 8-bit channels.
    {kTexFormatAlphaLum16, PF::RG8Unorm, PF::RG8Unorm, kTexFormatAlphaLum16},
    {kTexFormatRGBA4444, PF::ABGR4Unorm, PF::ABGR4Unorm, kTexFormatRGBA4444},
    {kTexFormatBGRA32, PF::BGRA8Unorm, PF::BGRA8Unorm_sRGB, kTexFormatBGRA32},
    {kTexFormatRGBAHalf, PF::RGBA16Float, PF::RGBA16Float, kTexFormatRGBAHalf},
    {kTexFormatPVRTC_RGB2, PF::PVRTC_RGB_2BPP, PF::PVRTC_RGB_2BPP_sRGB, kTexFormatPVRTC_RGB2},
    {kTexFormatPVRTC_RGBA2, PF::PVRTC_RGBA_2BPP, PF::PVRTC_RGBA_2BPP_sRGB, kTexFormatPVRTC_RGBA2},
    {kTexFormatPVRTC_RGB4, PF::PVRTC_RGB_4BPP, PF::PVRTC_RGB_4BPP_sRGB, kTexFormatPVRTC_RGB4},
    {kTexFormatPVRTC_RGBA4, PF::PVRTC_RGBA_4BPP, PF::PVRTC_RGBA_4BPP_sRGB, kTexFormatPVRTC_RGBA4},
    {kTexFormatEAC_R, PF::EAC_R11Unorm, PF::EAC_R11Unorm, kTexFormatEAC_R},
    {kTexFormatEAC_R_SIGNED, PF::EAC_R11Snorm, PF::EAC_R11Snorm, kTexFormatEAC_R_SIGNED},
    {kTexFormatEAC_RG, PF::EAC_RG11Unorm, PF::EAC_RG11Unorm, kTexFormatEAC_RG},
    {kTexFormatEAC_RG_SIGNED, PF::EAC_RG11Snorm, PF::EAC_RG11Snorm, kTexFormatEAC_RG_SIGNED},
    {kTexFormatETC2_RGB, PF::ETC2_RGB8, PF::ETC2_RGB8_sRGB, kTexFormatETC2_RGB},
    {kTexFormatETC2_RGBA1, PF::ETC2_RGB8A1, PF::ETC2_RGB8A1_sRGB, kTexFormatETC2_RGBA1},
    {kTexFormatETC2_RGBA8, PF::EAC_RGBA8, PF::EAC_RGBA8_sRGB, kTexFormatETC2_RGBA8},
};

const TextureFormatRow* FindRow(TextureFormat format)
{
    for (const TextureFormatRow& row : kTextureFormats)
        if (row.format == format)
            return &row;
    return nullptr;
}

struct RenderFormatRow
{
    MetalPixelFormat linear;
    MetalPixelFormat srgb;
};

// The render texture format number is the index, so rows cannot be moved, and the upper bound in
// GetRenderTextureMetalFormat has to follow the row count.
const RenderFormatRow kRenderTextureFormats[21] = {
    {PF::BGRA8Unorm, PF::BGRA8Unorm_sRGB},   // 0
    {PF::Invalid, PF::Invalid},              // 1 depth
    {PF::RGBA16Float, PF::RGBA16Float},      // 2
    {PF::Invalid, PF::Invalid},              // 3 shadow map
    {PF::B5G6R5Unorm, PF::B5G6R5Unorm},      // 4
    {PF::ABGR4Unorm, PF::ABGR4Unorm},        // 5
    {PF::A1BGR5Unorm, PF::A1BGR5Unorm},      // 6
    {PF::RGBA8Unorm, PF::RGBA8Unorm_sRGB},   // 7
    {PF::RGB10A2Unorm, PF::RGB10A2Unorm},    // 8
    {PF::RG11B10Float, PF::RG11B10Float},    // 9
    {PF::Invalid, PF::Invalid},              // 10
    {PF::RGBA32Float, PF::RGBA32Float},      // 11
    {PF::RG32Float, PF::RG32Float},          // 12
    {PF::RG16Float, PF::RG16Float},          // 13
    {PF::R32Float, PF::R32Float},            // 14
    {PF::R16Float, PF::R16Float},            // 15
    {PF::R8Unorm, PF::R8Unorm_sRGB},         // 16
    {PF::RGBA32Sint, PF::RGBA32Sint},        // 17
    {PF::RG32Sint, PF::RG32Sint},            // 18
    {PF::R32Sint, PF::R32Sint},              // 19
    {PF::BGRA8Unorm, PF::BGRA8Unorm_sRGB},   // 20
};

bool IsPVRTC(TextureFormat format)
{
    // Relies on the enum keeping the PVRTC formats together, with nothing else between these two
    // ends.
    return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
}

uint64_t LevelBytes(int width, int height, TextureFormat format)
{
    return CalculateImageSize64(width, height, format);
}

// Bytes of the levels' chain (source format), or 0 for an empty chain.
uint64_t ChainBytes(int width, int height, TextureFormat format, int levels)
{
    // Each side halves but stops at 1. At 4 bytes a pixel, 4x4 with 3 levels is 64 + 16 + 4 = 84
    // bytes. The 64-bit total keeps a large chain from wrapping before it is compared with the
    // source size.
    uint64_t total = 0;
    for (int i = 0; i < levels; ++i)
    {
        total += LevelBytes(width, height, format);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    return total;
}

// Writes one level (or one depth plane of a 3D level) into the texture, converting the pixels to the
// upload format first where they differ.
void UploadMetalTextureLevel(const uint8_t* pixels, TextureFormat sourceFormat, int width, int height,
                             MetalTexture texture, TextureFormat uploadFormat, int level, int slice,
                             int depthOffset)
{
    if (!texture)
        return;
    std::vector<uint8_t> converted;
    const uint8_t* data = pixels;
    // This format is its own upload format in the table, so the test below would see nothing to
    // convert; the channel order is changed here instead. A pixel stored as 1, 0.2, 0.3, 0.4
    // becomes 0.2, 0.3, 0.4, 1. Copying through memcpy lets the source be unaligned.
    if (sourceFormat == kTexFormatARGBFloat)
    {
        // A, R, G, B floats to R, G, B, A.
        const size_t count = size_t(width) * size_t(height);
        converted.resize(count * 16);
        for (size_t i = 0; i < count; ++i)
        {
            float argb[4];
            std::memcpy(argb, pixels + i * 16, 16);
            const float rgba[4] = {argb[1], argb[2], argb[3], argb[0]};
            std::memcpy(converted.data() + i * 16, rgba, 16);
        }
        data = converted.data();
    }
    else if (sourceFormat != uploadFormat)
    {
        IGfxImageServices* images = GetGfxImageServices();
        const int sourceRow = TextureFormatRowBytes(width, sourceFormat);
        const int destinationRow = TextureFormatRowBytes(width, uploadFormat);
        converted.resize(size_t(destinationRow) * size_t(height) + size_t(ImageAllocationPadding()));
        const ImageReference source(width, height, sourceRow, sourceFormat, const_cast<uint8_t*>(pixels));
        const ImageReference destination(width, height, destinationRow, uploadFormat, converted.data());
        // On failure only this level stays unwritten; the callers carry on with the next one.
        if (images == nullptr || !images->BlitImage(destination, source))
        {
            ErrorString(FormatString("Metal: texture level of format %u could not be converted to format %u",
                                     unsigned(sourceFormat), unsigned(uploadFormat)));
            return;
        }
        data = converted.data();
    }
    // Metal wants 0 for both row and image bytes with PVRTC. For the other compressed formats a
    // row means a row of 4x4 blocks: width 10 makes (10 + 3) / 4 = 3 blocks, which is 24 bytes at
    // 8 bytes a block.
    const bool pvrtc = IsPVRTC(uploadFormat);
    uint64_t rowBytes = pvrtc ? 0 : uint64_t(TextureFormatRowBytes(width, uploadFormat));
    if (!pvrtc && IsCompressedTextureFormat(uploadFormat))
        rowBytes = uint64_t((width + 3) / 4) * uint64_t(TextureFormatBlockBytes(uploadFormat));
    const uint64_t imageBytes = pvrtc ? 0 : LevelBytes(width, height, uploadFormat);
    texture.replaceRegion(
        MetalRegion::Make3D(0, 0, uint64_t(depthOffset), uint64_t(width), uint64_t(height), 1), uint64_t(level),
        uint64_t(slice), data, rowBytes, imageBytes);
}

bool CheckSourceSize(uint64_t needed, size_t srcSize, const char* what)
{
    if (needed <= srcSize)
        return true;
    ErrorString(FormatString("Metal: %s upload needs %llu bytes of pixels but was given %llu; refused", what,
                             (unsigned long long)needed, (unsigned long long)srcSize));
    return false;
}

MetalTexture NewTexture(MetalTextureType type, MetalPixelFormat format, int width, int height, int depth, int levels)
{
    MetalTextureDescriptor d;
    d.textureType = type;
    d.pixelFormat = format;
    d.width = uint64_t(width);
    d.height = uint64_t(height);
    d.depth = uint64_t(depth);
    d.arrayLength = 1;
    d.mipmapLevelCount = uint64_t(std::max(levels, 1));
    return MetalGetFrameDevice().newTextureWithDescriptor(d);
}

// A new entry for the ID with the texture, its size tracked under the ID.
void RegisterNewTexture(TextureID id, const MetalTexture& texture, size_t trackedBytes)
{
    RegisterMetalTexture(id, texture);
    RegisterTrackedAllocation(id, trackedBytes, reinterpret_cast<const void*>(uintptr_t(id)), "", __LINE__);
}
} // namespace

MetalPixelFormat GetMetalPixelFormat(TextureFormat format, int colorSpace)
{
    const TextureFormatRow* row = FindRow(format);
    if (row == nullptr)
        return MetalPixelFormat::Invalid;
    return colorSpace == 1 ? row->srgb : row->linear;
}

TextureFormat GetMetalUploadFormat(TextureFormat format)
{
    // An unknown format comes back as itself, so no conversion is tried for it.
    const TextureFormatRow* row = FindRow(format);
    return row != nullptr ? row->upload : format;
}

MetalPixelFormat GetRenderTextureMetalFormat(int renderTextureFormat, bool srgb)
{
    if (renderTextureFormat < 0 || renderTextureFormat > 20)
        return MetalPixelFormat::Invalid;
    const RenderFormatRow& row = kRenderTextureFormats[renderTextureFormat];
    return srgb ? row.srgb : row.linear;
}

TextureFormat TextureFormatForMetalPixelFormat(MetalPixelFormat format)
{
    switch (format)
    {
    case MetalPixelFormat::RGBA16Float:
        return kTexFormatRGBAHalf;
    case MetalPixelFormat::RGBA8Unorm:
    case MetalPixelFormat::RGBA8Unorm_sRGB:
        return kTexFormatRGBA32;
    default:
        return kTexFormatBGRA32;
    }
}

size_t MetalTrackedTextureBytes(int width, int height, TextureFormat format, int mipCount)
{
    // A full mip chain adds about a third (1/4 + 1/16 + ...), hence the factor: 262144 bytes with
    // mips are counted as 348651. It is an estimate, the same for 2 levels as for 10.
    const double bytes = double(CalculateDeviceImageSize(width, height, format));
    return size_t(mipCount >= 2 ? bytes * 1.33 : bytes);
}

// Registry.

void RegisterMetalTexture(TextureID id, const MetalTexture& texture)
{
    if (!IsValidTextureGLNameKey(id))
    {
        ErrorString(FormatString("Metal: texture ID %u cannot be registered", unsigned(id)));
        return;
    }
    TextureGLNameMap& map = GetTextureGLNameMap();
    const auto it = map.find(id);
    // An ID that already has a Metal entry keeps it, so its sampler settings and pointers to the
    // entry survive and only the texture is swapped. If the map has the ID as a GL name only, the
    // code goes on and replaces that name with a new entry.
    if (it != map.end() && MetalIDs().count(id) != 0)
    {
        EntryOf(it->second)->texture = texture;
        return;
    }
    MetalTextureEntry* entry = GetMetalTextureEntryPool().Allocate();
    entry->texture = texture;
    map[id] = reinterpret_cast<NativeTextureHandle>(entry);
    MetalIDs().insert(id);
}

bool UnregisterMetalTexture(TextureID id)
{
    MetalTextureEntry* entry = GetMetalTextureEntry(id);
    if (entry == nullptr)
        return false;
    // An ID left in both the map and the set would make GetMetalTextureEntry hand out a freed
    // entry, so both drop it here. The tracked size is not touched: callers that registered one
    // have to remove it themselves.
    GetMetalTextureEntryPool().Free(entry);
    GetTextureGLNameMap().erase(id);
    MetalIDs().erase(id);
    return true;
}

MetalTextureEntry* GetMetalTextureEntry(TextureID id)
{
    if (MetalIDs().count(id) == 0)
        return nullptr;
    TextureGLNameMap& map = GetTextureGLNameMap();
    const auto it = map.find(id);
    return it != map.end() ? EntryOf(it->second) : nullptr;
}

MetalTexture GetMetalTextureForID(TextureID id)
{
    MetalTextureEntry* entry = GetMetalTextureEntry(id);
    return entry != nullptr ? entry->texture : MetalTexture();
}

// The entry gets no ID, so MetalReleaseAllTextures does not find it; whoever asks for it has to
// give it back through FreeMetalTextureEntry.
MetalTextureEntry* NewMetalTextureEntry(const MetalTexture& texture)
{
    MetalTextureEntry* entry = GetMetalTextureEntryPool().Allocate();
    entry->texture = texture;
    return entry;
}

void FreeMetalTextureEntry(MetalTextureEntry* entry)
{
    GetMetalTextureEntryPool().Free(entry);
}

void SetMetalTextureParams(TextureID id, int filter, int wrap, int anisotropy, bool hasMipMaps)
{
    MetalTextureEntry* entry = GetMetalTextureEntry(id);
    if (entry == nullptr)
        return;
    // Starting from a fresh key drops the old settings. The values are clamped before they are cut
    // down to bytes: an anisotropy of 256 would otherwise turn into 0 instead of 255.
    entry->sampler = MetalSamplerKey{};
    entry->sampler.filter = uint8_t(std::clamp(filter, 0, 2));
    entry->sampler.wrap = uint8_t(std::clamp(wrap, 0, 1));
    entry->sampler.anisotropy = uint8_t(std::clamp(anisotropy, 0, 255));
    entry->sampler.flags = hasMipMaps ? 1 : 0;
}

void DeleteMetalTexture(TextureID id)
{
    if (GetMetalTextureEntry(id) == nullptr)
        return;
    UnregisterTrackedAllocation(id, "", __LINE__);
    UnregisterMetalTexture(id);
}

void SetPlaceholderMetalTexture(TextureID id)
{
    static MetalTexture s_Placeholder;
    // One 4x4 texture is made on first use and shared by the IDs given a placeholder; a failed
    // creation is tried again on the next call.
    if (!s_Placeholder)
        s_Placeholder = NewTexture(MetalTextureType::Type2D, MetalPixelFormat::BGRA8Unorm, 4, 4, 1, 1);
    RegisterMetalTexture(id, s_Placeholder);
    SetMetalTextureParams(id, 1, 1, 1, false);
}

// Uploads.

void UploadTexture2DMetal(TextureID id, const uint8_t* pixels, size_t srcSize, int width, int height,
                          TextureFormat format, int mipCount, int colorSpace)
{
    if (width <= 0 || height <= 0)
        return;
    mipCount = std::max(mipCount, 1);
    // The whole chain is measured in the source format before anything is made, so a refused
    // upload leaves no new entry behind.
    if (pixels == nullptr || !CheckSourceSize(ChainBytes(width, height, format, mipCount), srcSize, "2D texture"))
        return;
    const TextureFormat upload = GetMetalUploadFormat(format);
    // An existing entry keeps its texture and is only written into, so the size, format and level
    // count must fit what it was created with, and colorSpace then has no effect.
    MetalTextureEntry* entry = GetMetalTextureEntry(id);
    MetalTexture texture = entry != nullptr ? entry->texture : MetalTexture();
    if (entry == nullptr)
    {
        texture = NewTexture(MetalTextureType::Type2D, GetMetalPixelFormat(format, colorSpace), width, height, 1,
                             mipCount);
        RegisterNewTexture(id, texture, MetalTrackedTextureBytes(width, height, format, mipCount));
    }
    for (int level = 0; level < mipCount; ++level)
    {
        UploadMetalTextureLevel(pixels, format, width, height, texture, upload, level, 0, 0);
        // Steps by the source format's size, not the upload format's, since the caller's buffer is
        // unconverted.
        pixels += LevelBytes(width, height, format);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
}

void UploadTextureCubeMetal(TextureID id, const uint8_t* pixels, size_t srcSize, size_t faceStride, int size,
                            TextureFormat format, int mipCount, int colorSpace)
{
    if (size <= 0 || pixels == nullptr)
        return;
    mipCount = std::max(mipCount, 1);
    // Levels smaller than a block (16 for PVRTC) are left out. With 4-pixel blocks m is 3, for the
    // sizes 4, 2 and 1, so a cube of side 64 with 7 levels keeps 7 - 3 + 1 = 5, down to 4x4. For
    // PVRTC m is 5 and 3 levels remain, down to 16x16. With fewer than m levels, just the first is
    // used.
    const int minimum = IsPVRTC(format) ? 16 : TextureFormatBlockSize(format);
    const int m = CalculateMipMapCount(minimum, minimum, 1);
    const int levels = m > mipCount ? 1 : mipCount - m + 1;
    const uint64_t faceBytes = ChainBytes(size, size, format, levels);
    // The last face needs only its own levels, not a full stride, hence five strides plus one
    // face. A stride shorter than a face's levels would make the faces overlap.
    if (faceStride < faceBytes || !CheckSourceSize(uint64_t(faceStride) * 5 + faceBytes, srcSize, "cube texture"))
    {
        if (faceStride < faceBytes)
            ErrorString("Metal: cube texture faces overlap; refused");
        return;
    }
    const TextureFormat upload = GetMetalUploadFormat(format);
    MetalTextureEntry* entry = GetMetalTextureEntry(id);
    MetalTexture texture = entry != nullptr ? entry->texture : MetalTexture();
    if (entry == nullptr)
    {
        texture = NewTexture(MetalTextureType::TypeCube, GetMetalPixelFormat(format, colorSpace), size, size, 1, levels);
        RegisterNewTexture(id, texture, MetalTrackedTextureBytes(size, size, format, levels) * 6);
    }
    for (int face = 0; face < 6; ++face)
    {
        const uint8_t* data = pixels + size_t(face) * faceStride;
        int side = size;
        for (int level = 0; level < levels; ++level)
        {
            UploadMetalTextureLevel(data, format, side, side, texture, upload, level, face, 0);
            data += LevelBytes(side, side, format);
            side = std::max(side / 2, 1);
        }
    }
}

void UploadTexture3DMetal(TextureID id, const uint8_t* pixels, size_t srcSize, int width, int height, int depth,
                          TextureFormat format, int mipCount)
{
    if (width <= 0 || height <= 0 || depth <= 0 || pixels == nullptr)
        return;
    mipCount = std::max(mipCount, 1);
    uint64_t needed = 0;
    // Depth halves along with width and height: 4x4x4 at 4 bytes a pixel with 3 levels needs 64 *
    // 4 + 16 * 2 + 4 = 292 bytes.
    for (int level = 0, w = width, h = height, d = depth; level < mipCount; ++level)
    {
        needed += LevelBytes(w, h, format) * uint64_t(d);
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
        d = std::max(d / 2, 1);
    }
    if (!CheckSourceSize(needed, srcSize, "3D texture"))
        return;
    const TextureFormat upload = GetMetalUploadFormat(format);
    MetalTextureEntry* entry = GetMetalTextureEntry(id);
    MetalTexture texture = entry != nullptr ? entry->texture : MetalTexture();
    if (entry == nullptr)
    {
        texture = NewTexture(MetalTextureType::Type3D, GetMetalPixelFormat(format, 0), width, height, depth, mipCount);
        RegisterNewTexture(id, texture, MetalTrackedTextureBytes(width, height, format, mipCount) * size_t(depth));
    }
    for (int level = 0; level < mipCount; ++level)
    {
        // Each depth plane goes up as its own region, one deep, with the array slice at 0. The
        // loop bound is the current level's depth, so it may only be halved after the level is
        // done.
        for (int slice = 0; slice < depth; ++slice)
        {
            UploadMetalTextureLevel(pixels, format, width, height, texture, upload, level, 0, slice);
            pixels += LevelBytes(width, height, format);
        }
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        depth = std::max(depth / 2, 1);
    }
}

void UploadTextureSubData2DMetal(TextureID id, const uint8_t* pixels, size_t srcSize, int mipLevel, int x, int y,
                                 int width, int height, TextureFormat format)
{
    MetalTextureEntry* entry = GetMetalTextureEntry(id);
    // The rectangle goes in as given, so its pixels must already be in the layout the texture
    // stores, the one GetMetalUploadFormat names. Offsets are checked only for being negative, so
    // the caller has to keep the rectangle inside the level.
    if (entry == nullptr || pixels == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0 || mipLevel < 0)
        return;
    const int rowBytes = TextureFormatRowBytes(width, format);
    if (!CheckSourceSize(uint64_t(rowBytes) * uint64_t(height), srcSize, "texture rectangle"))
        return;
    entry->texture.replaceRegion(MetalRegion::Make2D(uint64_t(x), uint64_t(y), uint64_t(width), uint64_t(height)),
                                 uint64_t(mipLevel), pixels, uint64_t(rowBytes));
}

void MetalReleaseAllTextures()
{
    // Works on a copy, because UnregisterMetalTexture erases from the set and would invalidate the
    // iterator of a loop over the set itself.
    std::set<TextureID> ids = MetalIDs();
    for (TextureID id : ids)
    {
        UnregisterTrackedAllocation(id, "", __LINE__);
        UnregisterMetalTexture(id);
    }
}
