// The managed runtime's metadata file, checked against this program's registrations. A hash guards the
// payload: each input is checked as given and again with the header's size and hash made to fit, so
// mutations reach the comparison.

#include <cstring>
#include <vector>

#include "Platform/Vantor/VantorRuntime.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
// Layout: signature (8 bytes), version, payload size, 64-bit FNV-1a hash of the payload, payload.
const size_t kHeaderSize = 8 + 4 + 4 + 8;

void PutLE(uint8_t* at, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = uint8_t(value >> (8 * i));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vantor::CheckGlobalMetadataBytes(data, size, "fuzz");
    if (size >= kHeaderSize)
    {
        std::vector<uint8_t> sealed(data, data + size);
        uint64_t hash = 0xcbf29ce484222325ull;
        for (size_t i = kHeaderSize; i < size; ++i)
        {
            hash ^= sealed[i];
            hash *= 0x100000001b3ull;
        }
        PutLE(sealed.data() + 12, uint64_t(size - kHeaderSize), 4);
        PutLE(sealed.data() + 16, hash, 8);
        vantor::CheckGlobalMetadataBytes(sealed.data(), sealed.size(), "fuzz");
    }
    fuzz::ResetObjects();
    return 0;
}
