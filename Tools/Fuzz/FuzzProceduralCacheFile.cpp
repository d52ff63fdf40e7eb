// Procedural output cache files: the first byte picks the texture format the file is read for (RGBA32,
// ARGB32, the two PVRTC 4-bpp formats, or the byte itself as a code), the rest is the file. A file that
// reads must hold exactly the pixels its head gives; nothing read may stay allocated.

#include <cstdlib>
#include <cstring>

#include "Runtime/Shaders/Procedural/ProceduralCacheFile.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
struct Memory
{
    const uint8_t* bytes;
    size_t size;
    size_t at;
};

int Read(void* user, void* buffer, int count)
{
    Memory& memory = *static_cast<Memory*>(user);
    const size_t n = std::min(size_t(count), memory.size - memory.at);
    if (n != 0)
        std::memcpy(buffer, memory.bytes + memory.at, n);
    memory.at += n;
    return int(n);
}

int g_Live = 0;

void* Allocate(size_t bytes, size_t alignment)
{
    void* memory = nullptr;
    if (posix_memalign(&memory, alignment, bytes) != 0)
        return nullptr;
    ++g_Live;
    return memory;
}

void Release(void* memory)
{
    --g_Live;
    std::free(memory);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    fuzz::InputReader input(bytes, size);
    const uint8_t choice = input.U8();
    const TextureFormat formats[4] = {kTexFormatRGBA32, kTexFormatARGB32, kTexFormatPVRTC_RGB4,
                                      kTexFormatPVRTC_RGBA4};
    const TextureFormat format = choice < 4 ? formats[choice] : TextureFormat(choice);
    Memory memory{input.Rest(), input.RestSize(), 0};
    SubstanceOutputTexture output{};
    if (ReadProceduralCache(&Read, &memory, format, output, &Allocate, &Release))
    {
        const int64_t expected = ProceduralCacheDataSize(output, format);
        if (output.pixels == nullptr || expected <= 0 ||
            memory.at != size_t(kProceduralCacheHeadBytes + expected))
            __builtin_trap();
        // Every pixel byte is readable.
        volatile uint8_t sum = 0;
        for (int64_t i = 0; i < expected; ++i)
            sum = uint8_t(sum + static_cast<const uint8_t*>(output.pixels)[i]);
        Release(output.pixels);
    }
    if (g_Live != 0)
        __builtin_trap();
    return 0;
}
