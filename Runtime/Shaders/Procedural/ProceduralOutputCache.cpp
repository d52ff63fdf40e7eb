// The output cache of procedural materials with loading behaviour 4 or 5: one folder of the current
// download cache per material state (named by m_Hash), one file per output, the folder's "__info" list of
// the files it holds. Runs on the procedural worker; nothing here is logged.

#include <algorithm>

#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Player/Web/CachingManager.h"
#include "Runtime/Shaders/Procedural/ProceduralMaterial.h"
#include "Runtime/Shaders/Procedural/ProceduralTexture.h"

namespace
{
// Handed to the cache file reader as its allocator. A block from here has to go back through
// FreeCachePixels, which uses the same memory label; the result is null when memory runs out.
void* AllocateCachePixels(size_t bytes, size_t alignment)
{
    return AllocateLabeled(bytes, alignment, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
}

void FreeCachePixels(void* pointer)
{
    FreeLabeled(pointer, kMemSubstance);
}

// The folder of the material state in the current cache, made when missing; empty without a cache.
EngineString CacheFolder(const std::shared_ptr<Cache>& cache, const ProceduralMaterial& material)
{
    if (cache == nullptr)
        return EngineString();
    return cache->GetCachePath(material.GetCacheFolderName().c_str(), true);
}

// Removes every occurrence of the path, and changes nothing when the list does not hold it, so
// callers need not look first.
void RemovePath(CacheFileNames& list, const EngineString& path)
{
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
}
} // namespace

// The path is filled in before the read because the caller deletes that file when this returns
// false. On success the results hold the pixel block; on failure they keep no entry for the
// texture.
bool ProceduralMaterial::ReadCachedOutput(EngineString& path, SubstanceResults& results,
                                          const EngineString& folder, ProceduralTexture& texture)
{
    path = ProceduralCacheFilePath(folder, texture.GetPackageUID());
    SubstanceOutputTexture output{};
    // Only a complete file with the size its head and the texture's format give is accepted.
    if (!ReadProceduralCacheFile(path.c_str(), texture.GetTextureFormat(), output, &AllocateCachePixels,
                                 &FreeCachePixels))
    {
        const auto entry = results.find(&texture);
        if (entry != results.end())
        {
            if (entry->second.pixels != nullptr)
                FreeCachePixels(entry->second.pixels);
            results.erase(entry);
        }
        return false;
    }
    SubstanceOutputTexture& slot = results[&texture];
    // A new entry starts with null pixels; an older one still holds a block that would leak if it
    // were simply overwritten.
    if (slot.pixels != nullptr)
        FreeCachePixels(slot.pixels);
    slot = output;
    return true;
}

// Returns true when every non-null texture was read. With three outputs and a damaged second file,
// the first and third UIDs go into the served set, the second file is deleted and unlisted, and
// the result is false; WriteCachedOutputs given the same set then skips the two served outputs.
bool ProceduralMaterial::ReadCachedOutputs(std::set<uint32_t>& served)
{
    if (!UsesOutputCache() || HasFlag(kProceduralMaterialInputChanged))
        return false;
    const std::shared_ptr<Cache> cache = GetCachingManager().GetCurrentCache();
    const EngineString folder = CacheFolder(cache, *this);
    if (folder.empty())
        return false;
    int64_t lastUsed = 0;
    CacheFileNames list;
    if (!ReadCacheEntryInfo(folder.c_str(), &lastUsed, &list) || list.empty())
        return false;
    SubstanceResults read;
    bool everything = true;
    for (ProceduralTexture* texture : m_Textures)
    {
        if (texture == nullptr)
            continue;
        EngineString path;
        if (ReadCachedOutput(path, read, folder, *texture))
            served.insert(texture->GetPackageUID());
        else
        {
            DeleteFileOrDirectory(path.c_str());
            RemovePath(list, path);
            everything = false;
        }
    }
    // The system takes over the pixel blocks; without one they are freed here, since the local map
    // would drop just the pointers.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->SetCurrentResults(read);
    else
        for (auto& [texture, output] : read)
            FreeCachePixels(output.pixels);
    if (list.empty())
    {
        DeleteFileOrDirectory(folder.c_str());
        return false;
    }
    // One time value goes to both the folder's list and the cache, so the two agree on the last
    // use.
    const int64_t now = GetCacheTime();
    WriteCacheEntryInfo(folder.c_str(), list, now);
    cache->UpdateTimestamp(folder.c_str(), now);
    return everything;
}

bool ProceduralMaterial::WriteCachedOutput(EngineString& path, const EngineString& folder,
                                           ProceduralTexture& texture, const SubstanceOutputTexture& output)
{
    path = ProceduralCacheFilePath(folder, texture.GetPackageUID());
    const int content = texture.GetContentState();
    // An existing file is kept and counts as written while the texture shows baked or computed
    // content; in the other states the output is written again.
    if (IsFileCreated(path.c_str()) &&
        (content == kProceduralContentBaked || content == kProceduralContentComputed))
        return true;
    const int64_t size = ProceduralCacheDataSize(output, texture.GetTextureFormat());
    if (size <= 0)
        return false;
    const std::shared_ptr<Cache> cache = GetCachingManager().GetCurrentCache();
    // Room is made for the head as well as the pixels. The size is positive here, so the cast to
    // unsigned keeps its value.
    if (cache == nullptr || !cache->FreeSpace(uint64_t(size) + kProceduralCacheHeadBytes))
        return false;
    return WriteProceduralCacheFile(path.c_str(), texture.GetTextureFormat(), output);
}

void ProceduralMaterial::WriteCachedOutputs(SubstanceResults& results, const std::set<uint32_t>& served)
{
    if (!UsesOutputCache() || HasFlag(kProceduralMaterialCacheWritten) ||
        HasFlag(kProceduralMaterialInputChanged))
        return;
    const std::shared_ptr<Cache> cache = GetCachingManager().GetCurrentCache();
    const EngineString folder = CacheFolder(cache, *this);
    if (folder.empty())
        return;
    int64_t lastUsed = 0;
    CacheFileNames list;
    // The result is ignored on purpose: a folder just made has no list yet, and starting from an
    // empty one is right.
    ReadCacheEntryInfo(folder.c_str(), &lastUsed, &list);
    for (ProceduralTexture* texture : m_Textures)
    {
        if (texture == nullptr || served.count(texture->GetPackageUID()) != 0)
            continue;
        const auto entry = results.find(texture);
        if (entry == results.end() || entry->second.pixels == nullptr)
            continue;
        EngineString path;
        if (WriteCachedOutput(path, folder, *texture, entry->second))
        {
            // An output whose file was kept may be listed already, and a second entry would name
            // the same file twice.
            if (std::find(list.begin(), list.end(), path) == list.end())
                list.push_back(path);
        }
        else
        {
            // A failed write may leave part of a file behind, so the file and its list entry go
            // together.
            DeleteFileOrDirectory(path.c_str());
            RemovePath(list, path);
        }
    }
    if (list.empty())
    {
        // Returns without setting the written flag, so a later call can try again.
        DeleteFileOrDirectory(folder.c_str());
        return;
    }
    WriteCacheEntryInfo(folder.c_str(), list, GetCacheTime());
    SetFlag(kProceduralMaterialCacheWritten);
}
