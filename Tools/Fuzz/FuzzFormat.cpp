// The managed composite format (System.String.Format) and number formats, which scripts hand arbitrary
// texts: the input's first byte picks a number kind, the next eight bytes its value, the rest (up to a NUL)
// is the format text. The composite format gets arguments of every kind the runtime turns into text,
// objects whose ToString is a managed virtual call among them, so that the managed runtime's calls run
// under this tree's sanitizers (a call through the wrong function type stops the run). A malformed text
// must end in System.FormatException, never in a read past the text or the arguments.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Tools/Fuzz/FuzzSupport.h"

using namespace vantor;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    char pattern[] = "/tmp/kavra-fuzz-format-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (folder == nullptr || !WriteGlobalMetadataToFolder(folder) ||
        !RuntimeInitialize(folder, folder, 1, nullptr))
    {
        std::fprintf(stderr, "fuzz: the managed runtime did not start\n");
        std::abort();
    }
    DeleteFileOrDirectory(folder);
    return 0;
}

namespace
{
template <class Body> void Managed(Body body)
{
    try
    {
        body();
    }
    catch (const ManagedException&)
    {
        // System.FormatException and its kin: the expected answer to a malformed text.
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    const uint8_t kind = input.U8();
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= uint64_t(input.U8()) << (8 * i);
    // The texts are NUL-terminated in the engine: the first NUL ends it.
    const std::string format(reinterpret_cast<const char*>(input.Rest()),
                             strnlen(reinterpret_cast<const char*>(input.Rest()), input.RestSize()));

    Managed(
        [&]
        {
            switch (kind % 4)
            {
            case 0:
                FormatInt64(int64_t(bits), format.c_str());
                break;
            case 1:
                FormatUInt64(bits, format.c_str());
                break;
            case 2:
            {
                float value;
                std::memcpy(&value, &bits, 4);
                FormatSingle(value, format.c_str());
                break;
            }
            default:
            {
                double value;
                std::memcpy(&value, &bits, 8);
                FormatDouble(value, format.c_str());
                break;
            }
            }
        });
    Managed(
        [&]
        {
            double real;
            std::memcpy(&real, &bits, 8);
            Ref<ArrayOf<Ref<Object>>> args = ArrayOf<Ref<Object>>::New(kind % 12);
            Ref<Object> values[] = {Box<int32_t>(int32_t(bits)),
                                    StringNew("text"),
                                    nullptr,
                                    Box<double>(real),
                                    Box<float>(float(real)),
                                    Box<uint64_t>(bits),
                                    Box<bool>((bits & 1) != 0),
                                    Box<char16_t>(char16_t(bits)),
                                    New<Object>(),
                                    ExceptionNew(ClassOf<FormatException>(), "message"),
                                    Box<int8_t>(int8_t(bits)),
                                    ArrayOf<Ref<Object>>::New(1)};
            for (int32_t i = 0; i < int32_t(args->Length()); ++i)
                args->Elements()[i] = values[i];
            StringFormat(format.c_str(), args.ptr);
        });
    Managed([&] { ObjectToString(Box<int32_t>(int32_t(bits))); });
    return 0;
}
