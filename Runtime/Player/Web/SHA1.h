#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// SHA-1 (FIPS 180-1). Cache entry names are SHA1HexString digests.
class SHA1
{
public:
    SHA1();
    void Update(const void* data, size_t length);
    // Writes the 20-byte digest; the object is spent afterwards.
    void Final(uint8_t digest[20]);

private:
    void Block(const uint8_t* p);
    uint32_t m_State[5];
    uint64_t m_Length = 0; // bytes hashed so far
    uint8_t m_Buffer[64];
    size_t m_Buffered = 0;
};

// 40 lower-case hexadecimal characters.
std::string SHA1HexString(const void* bytes, size_t length);
