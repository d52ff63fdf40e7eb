#pragma once

// A libjpeg source manager over one memory buffer. When the decoder asks for more than the buffer holds it
// raises the library's premature-end warning (JWRN_JPEG_EOF) through the error manager and supplies an
// end-of-image marker, so decoding finishes with what it has instead of failing.

#include <cstddef>

struct jpeg_decompress_struct;

// Installs the source on the decompressor (reusing one this function installed before) and points it at
// the buffer, which must outlive the decoding. Call after creating the decompressor, before reading the
// header.
void SetJpegMemorySource(jpeg_decompress_struct* decompressor, const void* data, size_t size);
