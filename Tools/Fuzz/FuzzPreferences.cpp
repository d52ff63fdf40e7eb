// The preferences file. A CRC-32 guards the file, so nearly every mutation would stop at the checksum:
// each input is parsed as given and again with its last four bytes replaced by the checksum of the rest.
// The input is also stored as a text and read through the typed reads that parse texts.

#include <cstring>
#include <vector>

#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Foundation/Utilities/CRC32.h"
#include "Tools/Fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* reason = nullptr;
    PlayerPrefs::ParseStoreBytes(reinterpret_cast<const char*>(data), size, &reason);
    if (size >= 4)
    {
        std::vector<char> sealed(data, data + size);
        const uint32_t crc = ComputeCRC32(sealed.data(), size - 4);
        for (int i = 0; i < 4; ++i)
            sealed[size - 4 + size_t(i)] = char((crc >> (8 * i)) & 0xFFu);
        PlayerPrefs::ParseStoreBytes(sealed.data(), sealed.size(), &reason);
    }
    // A stored text read as a number and a bool with the defaults store's conversions.
    const EngineString text(reinterpret_cast<const char*>(data), size);
    if (PlayerPrefs::SetString("fuzz", text))
    {
        PlayerPrefs::GetDouble("fuzz");
        PlayerPrefs::GetInt64("fuzz");
        PlayerPrefs::GetBool("fuzz");
        PlayerPrefs::DeleteKey("fuzz");
    }
    fuzz::ResetObjects();
    return 0;
}
