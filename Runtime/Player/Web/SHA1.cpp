/*
 * Hashes a byte stream into a 20-byte SHA-1 digest, one 64-byte block at a time. Update sends full
 * blocks to Block and keeps the remainder in m_Buffer, so a message may arrive in pieces of
 * whatever size. Final pads through Update too, which leaves the state used up.
 */
#include "Runtime/Player/Web/SHA1.h"

#include <cstring>

namespace
{
inline uint32_t Rol(uint32_t v, int n)
{
    // n must lie between 1 and 31, since shifting a 32-bit value by 32 is undefined.
    return (v << n) | (v >> (32 - n));
}
} // namespace

SHA1::SHA1() : m_State{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u} {}

void SHA1::Block(const uint8_t* p)
{
    uint32_t w[80];
    // Words are read big-endian whatever the host order: bytes 61 62 63 80 become 0x61626380.
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 | uint32_t(p[4 * i + 2]) << 8 |
               p[4 * i + 3];
    for (int i = 16; i < 80; ++i)
        w[i] = Rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = m_State[0], b = m_State[1], c = m_State[2], d = m_State[3], e = m_State[4];
    for (int i = 0; i < 80; ++i)
    {
        uint32_t f, k;
        if (i < 20)
        {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        }
        else if (i < 40)
        {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        }
        else if (i < 60)
        {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        }
        else
        {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        uint32_t t = Rol(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = Rol(b, 30);
        b = a;
        a = t;
    }
    m_State[0] += a;
    m_State[1] += b;
    m_State[2] += c;
    m_State[3] += d;
    m_State[4] += e;
}

void SHA1::Update(const void* data, size_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m_Length += length;
    if (m_Buffered)
    {
        size_t take = std::min(length, sizeof(m_Buffer) - m_Buffered);
        memcpy(m_Buffer + m_Buffered, p, take);
        m_Buffered += take;
        p += take;
        length -= take;
        if (m_Buffered < sizeof(m_Buffer))
            return;
        Block(m_Buffer);
        m_Buffered = 0;
    }
    for (; length >= 64; p += 64, length -= 64)
        Block(p);
    // Fewer than 64 bytes are left: 150 bytes into an empty buffer hash two blocks and keep 22.
    memcpy(m_Buffer, p, length);
    m_Buffered = length;
}

void SHA1::Final(uint8_t digest[20])
{
    // Taken before padding, because Update adds the padding to m_Length as well.
    uint64_t bits = m_Length * 8;
    static const uint8_t kPad[64] = {0x80};
    // Fills up to 56 bytes modulo 64, leaving room for the 8 length bytes. With 3 buffered it adds
    // 53; with 60 it adds 60 and spills into a second block. The result stays within 1 to 64, so
    // kPad suffices.
    size_t padLength = m_Buffered < 56 ? 56 - m_Buffered : 120 - m_Buffered;
    Update(kPad, padLength);
    uint8_t lengthBytes[8];
    for (int i = 0; i < 8; ++i)
        lengthBytes[i] = uint8_t(bits >> (56 - 8 * i));
    Update(lengthBytes, 8);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = uint8_t(m_State[i] >> (24 - 8 * j));
}

std::string SHA1HexString(const void* bytes, size_t length)
{
    SHA1 sha;
    sha.Update(bytes, length);
    uint8_t digest[20];
    sha.Final(digest);
    static const char kHex[] = "0123456789abcdef";
    std::string out(40, '0');
    for (int i = 0; i < 20; ++i)
    {
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 15];
    }
    return out;
}
