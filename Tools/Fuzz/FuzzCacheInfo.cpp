// The asset-bundle cache's info files: the first byte chooses the cache's own info or an entry's info,
// the rest is the file's text.

#include "Runtime/Player/Web/CachingManager.h"
#include "Tools/Fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    const bool entryInfo = (input.U8() & 1) != 0;
    const char* text = reinterpret_cast<const char*>(input.Rest());
    if (!entryInfo)
    {
        int64_t expiration = 0;
        int64_t oldest = 0;
        ParseCacheInfo(text, input.RestSize(), &expiration, &oldest);
    }
    else
    {
        int64_t lastUsed = 0;
        CacheFileNames files;
        ParseCacheEntryInfo(text, input.RestSize(), &lastUsed, &files);
        ParseCacheEntryInfo(text, input.RestSize(), nullptr, nullptr);
    }
    fuzz::ResetObjects();
    return 0;
}
