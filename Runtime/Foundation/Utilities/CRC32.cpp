/*
 * Computes CRC-32 values from tables that the compiler fills in. ComputeCRC32 passes the start
 * value through CRC32Update and complements the result. A caller with data in pieces can do the
 * same three steps itself, handing each returned register to the next update.
 */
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

// Slicing by 8: table k advances the register over byte n followed by k zero bytes, so eight bytes are
// folded with eight independent look-ups. Table 0 is the standard table; results are identical.
constexpr std::array<std::array<uint32_t, 256>, 8> BuildSlicingTables()
{
    std::array<std::array<uint32_t, 256>, 8> tables{};
    tables[0] = kCRC32Table;
    // Each table is derived from the one before it, so k must rise.
    for (int k = 1; k < 8; ++k)
    {
        for (uint32_t n = 0; n < 256; ++n)
        {
            uint32_t previous = tables[k - 1][n];
            tables[k][n] = (previous >> 8) ^ kCRC32Table[previous & 0xFFu];
        }
    }
    return tables;
}

constexpr std::array<std::array<uint32_t, 256>, 8> kSlicingTables = BuildSlicingTables();
} // namespace

void InitializeCRC32Table() {}

const uint32_t* GetCRC32Table()
{
    return kCRC32Table.data();
}

uint32_t CRC32Update(uint32_t crc, const void* data, size_t length)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    const auto& t = kSlicingTables;
    for (; length >= 8; length -= 8, bytes += 8)
    {
        // The register overlaps only the first four bytes, lowest byte first; building the word by
        // shifts gives the same value on any host. bytes[0] has seven bytes after it in the group,
        // hence table 7; bytes[7] has none, hence table 0.
        uint32_t low = crc ^ (uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
                              (uint32_t(bytes[3]) << 24));
        crc = t[7][low & 0xFFu] ^ t[6][(low >> 8) & 0xFFu] ^ t[5][(low >> 16) & 0xFFu] ^ t[4][low >> 24] ^
              t[3][bytes[4]] ^ t[2][bytes[5]] ^ t[1][bytes[6]] ^ t[0][bytes[7]];
    }
    // At most seven bytes are left: 13 bytes make one group of eight and five single steps.
    for (; length != 0; --length, ++bytes)
        crc = kCRC32Table[(crc ^ *bytes) & 0xFFu] ^ (crc >> 8);
    return crc;
}

uint32_t ComputeCRC32(const void* data, size_t length)
{
    return CRC32End(CRC32Update(CRC32Begin(), data, length));
}
