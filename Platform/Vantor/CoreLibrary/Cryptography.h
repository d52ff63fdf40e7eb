#pragma once

// System.Security.Cryptography.MD5 over the engine's digest (RFC 1321). Kept for the formats and peers
// that store MD5 digests; nothing of our own should pick it for a secret.

#include <cstdint>

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace vantor
{
struct MD5 : Object
{
    VANTOR_DECLARE_CLASS(MD5);

    static MD5* Create();
    // The 16 digest bytes of the whole array; null raises System.ArgumentNullException.
    ArrayOf<uint8_t>* ComputeHash(ArrayOf<uint8_t>* buffer);
};
} // namespace vantor
