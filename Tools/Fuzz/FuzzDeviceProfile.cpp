// Device profile files (--device FILE): the input is the file's text. A profile that parses holds only
// values inside the ranges the format states, and its pixel sizes are computed without overflow.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/Host/DeviceProfile.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: device profile %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    DeviceProfile profile;
    std::string error;
    if (!ParseDeviceProfileText(text, "fuzz", profile, error))
    {
        if (error.rfind("device profile fuzz:", 0) != 0)
            Fail("error without its file name");
        return 0;
    }
    if (profile.screenWidthPoints < 1 || profile.screenWidthPoints > 16384 ||
        profile.screenHeightPoints < 1 || profile.screenHeightPoints > 16384)
        Fail("screen size out of range");
    if (!(profile.scale >= 1.0f && profile.scale <= 4.0f))
        Fail("scale out of range");
    if (profile.idiom != "phone" && profile.idiom != "pad")
        Fail("unknown idiom");
    if (profile.GetScreenWidthPixels() < 1 || profile.GetScreenHeightPixels() < 1)
        Fail("pixel size out of range");
    // The profile of the run is set and put back as it was.
    const DeviceProfile previous = GetDeviceProfile();
    SetDeviceProfile(profile);
    SetDeviceProfile(previous);
    return 0;
}
