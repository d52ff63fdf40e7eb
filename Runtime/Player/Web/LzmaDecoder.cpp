/*
 * Decodes raw LZMA1 data step by step through liblzma and supplies the memory that liblzma works
 * in. Init turns the property bytes and the known output size into a decoder, Decode is then
 * called repeatedly, and Free returns everything. One dictionary block of the usual size is kept
 * between decoders, so that consecutive downloads need not allocate it again. A mutex guards that
 * block and its in-use flag across threads; a single decoder has no lock of its own.
 */
#include "Runtime/Player/Web/LzmaDecoder.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Utilities/StaticInitCleanup.h"

#include <lzma.h>

#include <algorithm>
#include <cstring>

namespace
{
const size_t kCachedDictionarySize = 8 * 1024 * 1024;
// The decoder may round the dictionary up a little; such requests still take
// the kept block.
const size_t kCachedDictionarySlack = 4096;
// The property bytes come from the download. A dictionary never needs to be
// larger than the output it decodes, so a larger request is cut to the known
// uncompressed size (never below the usual 8 MiB, which the kept block
// serves). What is left above this ceiling [bytes] is refused.
const uint64_t kMaxDictionarySize = 64 * 1024 * 1024;

// Created on first use and never destroyed, so it is still valid when the kept block is released
// at shutdown.
Mutex& DictionaryMutex()
{
    static Mutex* mutex = new Mutex;
    return *mutex;
}
void* g_CachedDictionary = nullptr;
// True only while a decoder holds the kept block; read and written under DictionaryMutex, like the
// pointer.
bool g_CachedDictionaryInUse = false;

void* AllocCallback(void*, size_t count, size_t size)
{
    // Refuses a product that would wrap around and yield a block smaller than requested. liblzma
    // takes null as out of memory.
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    return LzmaDictionaryAlloc(count * size);
}

void FreeCallback(void*, void* block)
{
    LzmaDictionaryFree(block);
}

const lzma_allocator kAllocator = {AllocCallback, FreeCallback, nullptr};

// The kept block goes at engine shutdown.
StaticInitCleanupRegistration s_DictionaryCacheRegistration(nullptr, &ReleaseLzmaDictionaryCache, 0);
} // namespace

// Requests from 8388608 to 8392704 bytes may take the kept block, which is allocated at the upper
// size so that it fits them all. If it is taken or cannot be allocated, the request gets a block
// of its own, as does any other size.
void* LzmaDictionaryAlloc(size_t size)
{
    if (size >= kCachedDictionarySize && size <= kCachedDictionarySize + kCachedDictionarySlack)
    {
        Mutex::AutoLock lock(DictionaryMutex());
        if (!g_CachedDictionaryInUse)
        {
            if (!g_CachedDictionary)
                g_CachedDictionary = AllocateLabeled(kCachedDictionarySize + kCachedDictionarySlack, 16,
                                                     kMemFile, kAllocateOptionReturnNullIfOutOfMemory);
            if (g_CachedDictionary)
            {
                g_CachedDictionaryInUse = true;
                return g_CachedDictionary;
            }
        }
    }
    return AllocateLabeled(size, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory);
}

void LzmaDictionaryFree(void* block)
{
    if (!block)
        return;
    {
        Mutex::AutoLock lock(DictionaryMutex());
        // The address alone tells the kept block from the others; it is only marked idle, ready
        // for the next decoder.
        if (block == g_CachedDictionary)
        {
            g_CachedDictionaryInUse = false;
            return;
        }
    }
    FreeLabeled(block, kMemFile);
}

void ReleaseLzmaDictionaryCache()
{
    Mutex::AutoLock lock(DictionaryMutex());
    // A block in use is left alone, since a running decoder still reads and writes it.
    if (!g_CachedDictionaryInUse)
    {
        FreeLabeled(g_CachedDictionary, kMemFile);
        g_CachedDictionary = nullptr;
    }
}

bool IsLzmaDictionaryCacheAllocated()
{
    Mutex::AutoLock lock(DictionaryMutex());
    return g_CachedDictionary != nullptr;
}

bool IsLzmaDictionaryCacheInUse()
{
    Mutex::AutoLock lock(DictionaryMutex());
    return g_CachedDictionaryInUse;
}

struct LzmaRawDecoder::Stream
{
    // The initialiser is required by liblzma and also makes lzma_end valid when setting up the
    // decoder fails.
    lzma_stream strm = LZMA_STREAM_INIT;
    bool ended = false;
};

LzmaRawDecoder::LzmaRawDecoder() : m_Stream(nullptr) {}

LzmaRawDecoder::~LzmaRawDecoder()
{
    Free();
}

int LzmaRawDecoder::Init(const uint8_t props[5], uint64_t uncompressedSize)
{
    // Allows Init to be called again on a decoder that was already used.
    Free();
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_ret r = lzma_properties_decode(&filters[0], &kAllocator, props, 5);
    if (r != LZMA_OK)
        return r == LZMA_MEM_ERROR ? kErrorMemory : kErrorUnsupported;
    lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);
    // With 3 MiB of output, a 64 MiB request is cut to 8 MiB. With 100 MiB of output, a 128 MiB
    // request is cut to 100 MiB and then refused by the ceiling. The cast cannot lose bits,
    // because the bound is used only when it is below a 32-bit value.
    const uint64_t dictionaryBound = std::max<uint64_t>(uncompressedSize, kCachedDictionarySize);
    if (options->dict_size > dictionaryBound)
        options->dict_size = static_cast<uint32_t>(dictionaryBound);
    if (options->dict_size > kMaxDictionarySize)
    {
        kAllocator.free(nullptr, options);
        return kErrorMemory;
    }
    // The extended filter takes the output size, so decoding can end without an end marker; the
    // flag accepts data that has one anyway.
    filters[0].id = LZMA_FILTER_LZMA1EXT;
    options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    options->ext_size_low = static_cast<uint32_t>(uncompressedSize);
    options->ext_size_high = static_cast<uint32_t>(uncompressedSize >> 32);

    Stream* s = new Stream;
    s->strm.allocator = &kAllocator;
    r = lzma_raw_decoder(&s->strm, filters);
    // The options were allocated by lzma_properties_decode and serve only the setup, so they are
    // freed on success and failure alike.
    kAllocator.free(nullptr, options);
    if (r != LZMA_OK)
    {
        lzma_end(&s->strm);
        delete s;
        return r == LZMA_MEM_ERROR ? kErrorMemory : kErrorUnsupported;
    }
    // Stored only on success; after a failed Init, Decode finds no stream and reports kErrorData.
    m_Stream = s;
    return kOK;
}

int LzmaRawDecoder::Decode(const uint8_t* in, size_t inSize, size_t* inUsed, uint8_t* out, size_t outSize,
                           size_t* outProduced)
{
    *inUsed = 0;
    *outProduced = 0;
    if (!m_Stream)
        return kErrorData;
    // kOK with nothing consumed or produced, so a caller must not loop until its input is used up.
    if (m_Stream->ended || outSize == 0)
        return kOK;
    lzma_stream& strm = m_Stream->strm;
    strm.next_in = in;
    strm.avail_in = inSize;
    strm.next_out = out;
    strm.avail_out = outSize;
    // LZMA_RUN never declares the input finished. Data that stops early therefore still gives kOK,
    // and the caller has to compare the produced total with the expected size.
    lzma_ret r = lzma_code(&strm, LZMA_RUN);
    *inUsed = inSize - strm.avail_in;
    *outProduced = outSize - strm.avail_out;
    switch (r)
    {
    case LZMA_OK:
    case LZMA_BUF_ERROR: // no progress possible: more input is needed
        return kOK;
    case LZMA_STREAM_END:
        m_Stream->ended = true;
        return kOK;
    case LZMA_MEM_ERROR:
        return kErrorMemory;
    default:
        return kErrorData;
    }
}

void LzmaRawDecoder::Free()
{
    if (!m_Stream)
        return;
    // Hands the dictionary back through FreeCallback, which makes the kept block available again.
    lzma_end(&m_Stream->strm);
    delete m_Stream;
    m_Stream = nullptr;
}
