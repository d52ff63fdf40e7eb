#pragma once
// Builds downloadable containers ("KavraWeb" with an LZMA payload, "KavraRaw" without) the way the
// build pipeline writes them, for tests and for the fuzz seeds. The player never links it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace webcontainer
{
using Bytes = std::vector<uint8_t>;
using NamedFile = std::pair<std::string, Bytes>;

// Directory (count, name\0, offset, size, big-endian) followed by the files one after another.
Bytes BuildPayload(const std::vector<NamedFile>& files);
// 13-byte LZMA header (5 property bytes, 8-byte little-endian size) and raw LZMA1 data without end
// marker. Throws std::runtime_error when the encoder refuses.
Bytes CompressLzma(const Bytes& payload, uint32_t dictionarySize = 1u << 20);

struct ContainerOptions
{
    bool compressed = true;
    uint32_t formatVersion = 3;
    int levelsRequired = 1;
    // Level ends in the uncompressed payload; empty means one level ending at the payload's end.
    std::vector<uint32_t> levelEnds;
};
Bytes BuildContainer(const Bytes& payload, const ContainerOptions& options);
} // namespace webcontainer
