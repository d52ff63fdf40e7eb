#pragma once

#include <cstddef>
#include <cstdint>

// CRC-32 of ISO 3309 / ITU-T V.42, the one zlib and PNG use: reflected polynomial 0xEDB88320, register
// started at 0xFFFFFFFF and complemented at the end. One process-wide 256-entry table serves every user
// (web-stream checks, shader property and animation name hashes).

// The table is built at compile time, so it is ready before any static constructor runs; the call is kept
// so that start-up code can state the dependency, and costs nothing.
void InitializeCRC32Table();
const uint32_t* GetCRC32Table();

inline uint32_t CRC32Begin()
{
    return 0xFFFFFFFFu;
}
uint32_t CRC32Update(uint32_t crc, const void* data, size_t length);
inline uint32_t CRC32End(uint32_t crc)
{
    return ~crc;
}

// CRC32End(CRC32Update(CRC32Begin(), data, length)).
uint32_t ComputeCRC32(const void* data, size_t length);
