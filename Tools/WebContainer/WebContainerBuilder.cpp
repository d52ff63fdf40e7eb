/*
 * Packs named files into a payload, optionally compresses it, and puts a header in front.
 * BuildPayload makes the bytes that BuildContainer takes, and BuildContainer calls CompressLzma
 * itself when compression is on. Directory and header integers are big-endian, while the size
 * inside the LZMA header is little-endian. Level ends count uncompressed bytes, but the total size
 * in the header counts the body as stored.
 */
#include "Tools/WebContainer/WebContainerBuilder.h"

#include <lzma.h>

#include <stdexcept>

namespace webcontainer
{
namespace
{
void PutBE32(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void PutText(Bytes& out, const std::string& s)
{
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}
} // namespace

Bytes BuildPayload(const std::vector<NamedFile>& files)
{
    // The directory's size must be known first, because offsets count from the payload's start.
    // One file named "a.txt" takes 4 + 5 + 1 + 8 = 18 bytes, so its data begins at offset 18.
    size_t directorySize = 4;
    for (const NamedFile& f : files)
        directorySize += f.first.size() + 1 + 8;
    Bytes out;
    PutBE32(out, uint32_t(files.size()));
    uint32_t offset = uint32_t(directorySize);
    for (const NamedFile& f : files)
    {
        PutText(out, f.first);
        PutBE32(out, offset);
        PutBE32(out, uint32_t(f.second.size()));
        offset += uint32_t(f.second.size());
    }
    // Same order as the directory loop, or the offsets written there would point at the wrong
    // data.
    for (const NamedFile& f : files)
        out.insert(out.end(), f.second.begin(), f.second.end());
    return out;
}

Bytes CompressLzma(const Bytes& payload, uint32_t dictionarySize)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    options.dict_size = dictionarySize;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    // With no flags set, the LZMA1EXT encoder writes no end marker, so a reader relies on the size
    // stored in the header.
    options.ext_flags = 0;
    options.ext_size_low = uint32_t(payload.size());
    options.ext_size_high = 0;

    Bytes out(13);
    // The property bytes are encoded under the plain LZMA1 id from the same options, so they
    // describe the stream produced below.
    lzma_filter propsFilter = {LZMA_FILTER_LZMA1, &options};
    if (lzma_properties_encode(&propsFilter, out.data()) != LZMA_OK)
        throw std::runtime_error("lzma_properties_encode");
    uint64_t size = payload.size();
    for (int i = 0; i < 8; ++i)
        out[5 + i] = uint8_t(size >> (8 * i));

    lzma_stream strm = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&strm, filters) != LZMA_OK)
        throw std::runtime_error("lzma_raw_encoder");
    size_t start = out.size();
    // The whole stream is encoded by a single lzma_code call, so the buffer needs room for data
    // that does not shrink: 1000 bytes get 2524. Anything short of LZMA_STREAM_END throws.
    out.resize(start + payload.size() + payload.size() / 2 + 1024);
    strm.next_in = payload.data();
    strm.avail_in = payload.size();
    strm.next_out = out.data() + start;
    strm.avail_out = out.size() - start;
    lzma_ret r = lzma_code(&strm, LZMA_FINISH);
    if (r != LZMA_STREAM_END)
        throw std::runtime_error("lzma_code");
    // Cuts off the unused tail, keeping the 13 header bytes and the encoded data.
    out.resize(out.size() - strm.avail_out);
    lzma_end(&strm);
    return out;
}

Bytes BuildContainer(const Bytes& payload, const ContainerOptions& options)
{
    Bytes body = options.compressed ? CompressLzma(payload) : payload;
    std::vector<uint32_t> levels = options.levelEnds;
    if (levels.empty())
        levels.push_back(uint32_t(payload.size()));
    Bytes header;
    PutText(header, options.compressed ? "KavraWeb" : "KavraRaw");
    PutBE32(header, options.formatVersion);
    PutText(header, "3.x.x");
    PutText(header, "4.7.2f1");
    PutBE32(header, 0xABCD);
    // The header's size is unknown until the level table and version fields are written, so a zero
    // holds its place and is overwritten below.
    size_t headerSizeAt = header.size();
    PutBE32(header, 0);
    PutBE32(header, uint32_t(options.levelsRequired));
    PutBE32(header, uint32_t(levels.size()));
    for (uint32_t end : levels)
    {
        PutBE32(header, 7);
        PutBE32(header, end);
    }
    size_t completeAt = header.size();
    // Version 2 adds the total size, also filled in later; version 3 adds one more field, which
    // stays zero.
    if (options.formatVersion >= 2)
        PutBE32(header, 0);
    if (options.formatVersion >= 3)
        PutBE32(header, 0);
    // With the compressed signature, version 3 and one level, the header is 59 bytes, and a
    // 100-byte body makes the total 159.
    uint32_t headerSize = uint32_t(header.size());
    uint32_t complete = uint32_t(header.size() + body.size());
    for (int i = 0; i < 4; ++i)
        header[headerSizeAt + i] = uint8_t(headerSize >> (24 - 8 * i));
    if (options.formatVersion >= 2)
        for (int i = 0; i < 4; ++i)
            header[completeAt + i] = uint8_t(complete >> (24 - 8 * i));
    header.insert(header.end(), body.begin(), body.end());
    return header;
}
} // namespace webcontainer
