// A downloaded container as the loader thread handles one kept in memory: the header, then the payload
// fed to the in-memory stream in pieces (directory, LZMA decoding, CRC check), then every entry read back.
// The input is the container itself, so container files serve as seeds unchanged; the piece sizes come
// from a generator seeded with the input's CRC-32, so every mutation also changes where pieces end.

#include <memory>
#include <vector>

#include "Runtime/Foundation/Utilities/CRC32.h"
#include "Runtime/Player/Web/FileStream.h"
#include "Runtime/Player/Web/LzmaDecoder.h"
#include "Runtime/Player/Web/WebStreamLoader.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
// Announced payloads above this are refused, far inside libFuzzer's memory limit.
const uint64_t kFuzzPayloadLimit = 2u << 20;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    SetWebStreamPayloadLimitForTests(kFuzzPayloadLimit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WebFileHeader header;
    if (ParseWebStreamHeader(header, data, data + size) != kWebStreamHeaderParsed)
        return 0;
    if (!header.compressed && header.completeFileSize < header.headerSize)
        return 0;

    std::unique_ptr<FileStream> stream;
    if (header.compressed)
        stream.reset(new CompressedFileStreamMemory);
    else
    {
        auto* plain = new UncompressedFileStream;
        plain->SetExpectedSize(uint64_t(header.completeFileSize) - header.headerSize);
        stream.reset(plain);
    }
    uint32_t state = ComputeCRC32(data, size);
    // Half of the inputs check a CRC that cannot match, so the mismatch report runs too.
    stream->SetExpectedCRC((state & 1) != 0 ? 0 : state | 1);

    const uint8_t* payload = data + header.headerSize;
    size_t left = size - header.headerSize;
    while (left > 0 && !stream->HasError())
    {
        state = state * 1664525u + 1013904223u;
        // Mostly small pieces, sometimes a whole download chunk.
        size_t piece = (state >> 28) == 0 ? kDownloadChunkSize : size_t(1 + (state >> 8) % 4096);
        if (piece > left)
            piece = left;
        stream->Feed(payload, piece);
        payload += piece;
        left -= piece;
    }
    if (!stream->HasError() && stream->GetProcessedSize() == stream->GetExpectedSize())
        stream->Finish();
    if (stream->HasError())
        stream->Abort();
    else
    {
        std::vector<uint8_t> bytes;
        for (const FileStreamEntry& entry : stream->GetEntries())
            stream->CopyEntryBytes(entry.name, bytes);
    }
    stream.reset();
    ReleaseLzmaDictionaryCache();
    fuzz::ResetObjects();
    return 0;
}
