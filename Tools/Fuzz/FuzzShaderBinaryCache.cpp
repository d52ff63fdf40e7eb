// The program binary cache's files: the first byte chooses whether the file is checked against the
// digest of a fixed pair of sources (as a program of other sources would) or against the digest its own
// last 16 bytes claim (so that the accepted path is reached); the rest is the file.

#include <cstring>

#include "Runtime/GfxDevice/OpenGLES/ShaderBinaryCacheGLES.h"
#include "Tools/Fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    const bool ownDigest = (input.U8() & 1) != 0;
    const uint8_t* file = input.Rest();
    const size_t fileSize = input.RestSize();
    ShaderBinaryDigest expected = ComputeShaderBinaryDigest("vertex", "fragment");
    if (ownDigest && fileSize >= sizeof(expected.bytes))
        std::memcpy(expected.bytes, file + fileSize - sizeof(expected.bytes), sizeof(expected.bytes));
    GLenum format = 0;
    const uint8_t* binary = nullptr;
    size_t length = 0;
    if (ParseShaderBinaryCacheFile(file, fileSize, expected, format, binary, length))
    {
        // Every byte handed to the driver lies inside the file.
        unsigned sum = format;
        for (size_t i = 0; i < length; ++i)
            sum += binary[i];
        if (binary < file || binary + length > file + fileSize || length == 0)
            __builtin_trap();
        (void)sum;
    }
    return 0;
}
