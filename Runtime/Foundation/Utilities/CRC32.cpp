#include "Runtime/Foundation/Utilities/CRC32.h"

#include <array>

namespace
{
constexpr std::array<uint32_t, 256> BuildCRC32Table()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n)
    {
        uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCRC32Table = BuildCRC32Table();
static_assert(kCRC32Table[1] == 0x77073096u && kCRC32Table[255] == 0x2D02EF8Du);
} // namespace

void InitializeCRC32Table() {}

const uint32_t* GetCRC32Table() { return kCRC32Table.data(); }

uint32_t CRC32Update(uint32_t crc, const void* data, size_t length)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < length; ++i)
        crc = kCRC32Table[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    return crc;
}

uint32_t ComputeCRC32(const void* data, size_t length)
{
    return CRC32End(CRC32Update(CRC32Begin(), data, length));
}
