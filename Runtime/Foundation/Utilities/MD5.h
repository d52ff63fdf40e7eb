#pragma once

// The MD5 digest (RFC 1321) of a byte range: the device identity's hashes and the class library's MD5
// share it. Not for secrets of our own: it is kept for the formats and peers that ask for it.

#include <cstddef>
#include <cstdint>

// The 16 digest bytes of length bytes at `bytes` (null is allowed for length 0). Always true.
bool ComputeMD5(const void* bytes, size_t length, uint8_t digest[16]);
