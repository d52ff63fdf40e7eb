#include "Runtime/Graphics/Blitter/JpegMemorySource.h"

#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace
{
struct JpegMemorySource
{
    jpeg_source_mgr manager; // first: the library sees only this part
    JOCTET endOfImage[2];
};

void InitSource(j_decompress_ptr)
{
}

void TermSource(j_decompress_ptr)
{
}

boolean FillInputBuffer(j_decompress_ptr decompressor)
{
    JpegMemorySource* source = reinterpret_cast<JpegMemorySource*>(decompressor->src);
    WARNMS(decompressor, JWRN_JPEG_EOF);
    source->endOfImage[0] = 0xFF;
    source->endOfImage[1] = JPEG_EOI;
    source->manager.next_input_byte = source->endOfImage;
    source->manager.bytes_in_buffer = 2;
    return TRUE;
}

// Marker lengths are 16-bit, so a skip past the end refills at most about 32768 times.
void SkipInputData(j_decompress_ptr decompressor, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = decompressor->src;
    size_t remaining = size_t(count);
    while (remaining > source->bytes_in_buffer)
    {
        remaining -= source->bytes_in_buffer;
        FillInputBuffer(decompressor);
    }
    source->next_input_byte += remaining;
    source->bytes_in_buffer -= remaining;
}
} // namespace

void SetJpegMemorySource(jpeg_decompress_struct* decompressor, const void* data, size_t size)
{
    // Only a source of our own is reused: a different source manager may be smaller than ours.
    if (decompressor->src == nullptr || decompressor->src->fill_input_buffer != &FillInputBuffer)
    {
        void* memory = (*decompressor->mem->alloc_small)(reinterpret_cast<j_common_ptr>(decompressor),
                                                         JPOOL_PERMANENT, sizeof(JpegMemorySource));
        decompressor->src = &static_cast<JpegMemorySource*>(memory)->manager;
    }
    jpeg_source_mgr* source = decompressor->src;
    source->init_source = &InitSource;
    source->fill_input_buffer = &FillInputBuffer;
    source->skip_input_data = &SkipInputData;
    source->resync_to_restart = &jpeg_resync_to_restart;
    source->term_source = &TermSource;
    source->next_input_byte = static_cast<const JOCTET*>(data);
    source->bytes_in_buffer = size;
}
