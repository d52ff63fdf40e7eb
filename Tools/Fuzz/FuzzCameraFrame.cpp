// Camera frame files (--camera DIR, the event script's camera-frame): the input's first two bytes are the
// session's frame width and height (1 to 256 each), the rest the file. A frame is made only of a PNG of
// exactly that size, and it is a padded BGRA buffer of that size.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/Host/CaptureDevice.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: camera frame %s\n", what);
    std::abort();
}

const std::string& FramePath()
{
    static const std::string s_Path = []
    {
        char pattern[] = "/tmp/kavra-fuzz-frame-XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd < 0)
            Fail("file cannot be made");
        ::close(fd);
        return std::string(pattern);
    }();
    return s_Path;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int width = 1 + data[0];
    const int height = 1 + data[1];
    std::FILE* file = std::fopen(FramePath().c_str(), "wb");
    if (file == nullptr)
        Fail("file cannot be written");
    if (size > 2 && std::fwrite(data + 2, 1, size - 2, file) != size - 2)
        Fail("file cannot be written");
    std::fclose(file);
    std::string reason;
    CVPixelBuffer* frame = LoadCameraFramePNG(FramePath(), width, height, reason);
    if (frame == nullptr)
    {
        if (reason.empty())
            Fail("refused without a reason");
        return 0;
    }
    if (frame->width != width || frame->height != height || frame->bytesPerRow < size_t(width) * 4)
        Fail("of another size");
    CVPixelBufferRelease(frame);
    return 0;
}
