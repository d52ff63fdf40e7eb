// JPEG decoding through the engine's memory source over cut and corrupt buffers. The bytes sit at the very
// end of a readable mapping followed by an inaccessible page, so a read past the buffer by the (not
// instrumented) decoder faults. The first byte chooses a skip request tried on the source before decoding.

#include <sys/mman.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#include "Runtime/Graphics/Blitter/JpegMemorySource.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
struct Errors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void Silent(j_common_ptr, int)
{
}

[[noreturn]] void Fail(j_common_ptr common)
{
    std::longjmp(reinterpret_cast<Errors*>(common->err)->jump, 1);
}

// Locals changed between setjmp and longjmp are unreliable afterwards: the state lives here.
jpeg_decompress_struct g_Decompressor;
Errors g_Errors;
JSAMPLE* g_Row = nullptr;

void Decode(const uint8_t* bytes, size_t size, long skip)
{
    std::memset(&g_Errors, 0, sizeof(g_Errors));
    g_Decompressor.err = jpeg_std_error(&g_Errors.manager);
    g_Errors.manager.emit_message = &Silent;
    g_Errors.manager.error_exit = &Fail;
    jpeg_create_decompress(&g_Decompressor);
    g_Decompressor.mem->max_memory_to_use = 64 << 20;
    if (setjmp(g_Errors.jump) == 0)
    {
        SetJpegMemorySource(&g_Decompressor, bytes, size);
        if (skip > 0)
        {
            g_Decompressor.src->skip_input_data(&g_Decompressor, skip);
            SetJpegMemorySource(&g_Decompressor, bytes, size);
        }
        jpeg_read_header(&g_Decompressor, TRUE);
        // Large images decode the same way; they only cost time.
        if (uint64_t(g_Decompressor.image_width) * g_Decompressor.image_height > (1u << 20))
            jpeg_abort_decompress(&g_Decompressor);
        else
        {
            jpeg_start_decompress(&g_Decompressor);
            g_Row = new JSAMPLE[size_t(g_Decompressor.output_width) * g_Decompressor.output_components];
            while (g_Decompressor.output_scanline < g_Decompressor.output_height)
            {
                JSAMPROW rows[1] = {g_Row};
                jpeg_read_scanlines(&g_Decompressor, rows, 1);
            }
            jpeg_finish_decompress(&g_Decompressor);
        }
    }
    delete[] g_Row;
    g_Row = nullptr;
    jpeg_destroy_decompress(&g_Decompressor);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    const uint8_t skipChoice = input.U8();
    const long skip = skipChoice < 0xF0 ? 0 : long(skipChoice - 0xF0) * 4099;
    const size_t length = input.RestSize();

    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t readable = (length + page - 1) / page * page;
    void* mapping = mmap(nullptr, readable + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return 0;
    uint8_t* base = static_cast<uint8_t*>(mapping);
    mprotect(base + readable, page, PROT_NONE);
    uint8_t* bytes = base + readable - length;
    std::memcpy(bytes, input.Rest(), length);
    Decode(bytes, length, skip);
    munmap(mapping, readable + page);
    return 0;
}
