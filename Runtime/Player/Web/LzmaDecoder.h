#pragma once

#include <cstddef>
#include <cstdint>

// Raw LZMA1 decoding of a payload whose uncompressed size is known and whose
// data may end without an end marker (the form behind a 13-byte LZMA header).
// Results are the LZMA SDK's codes so that messages keep their numbers:
// 0 fine, 1 data error, 2 out of memory, 4 unsupported properties.
class LzmaRawDecoder
{
public:
    enum
    {
        kOK = 0,
        kErrorData = 1,
        kErrorMemory = 2,
        kErrorUnsupported = 4
    };

    LzmaRawDecoder();
    ~LzmaRawDecoder();
    LzmaRawDecoder(const LzmaRawDecoder&) = delete;
    LzmaRawDecoder& operator=(const LzmaRawDecoder&) = delete;

    // props: the 5 property bytes in file order; size: uncompressed bytes.
    // The dictionary asked for is cut to max(size, 8 MiB); kErrorMemory when
    // that is still above 64 MiB.
    int Init(const uint8_t props[5], uint64_t uncompressedSize);
    // Decodes as far as input and output room allow; stops by itself at the
    // known size. inUsed and outProduced count what this call consumed and
    // wrote.
    int Decode(const uint8_t* in, size_t inSize, size_t* inUsed, uint8_t* out, size_t outSize,
               size_t* outProduced);
    void Free();
    bool IsInitialised() const { return m_Stream != nullptr; }

private:
    struct Stream;
    Stream* m_Stream;
};

// The decoder's dictionary goes through these. One process-wide block for an
// 8 MiB dictionary is kept and reused by whichever stream asks first; every
// other request is an ordinary allocation.
void* LzmaDictionaryAlloc(size_t size);
void LzmaDictionaryFree(void* block);
// Frees the kept block (engine shutdown).
void ReleaseLzmaDictionaryCache();
// For tests: whether the kept block exists and whether it is in use.
bool IsLzmaDictionaryCacheAllocated();
bool IsLzmaDictionaryCacheInUse();
