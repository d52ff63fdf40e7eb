// The host program's command line: the input is its arguments after the program path, each ended by a
// NUL (a last one without). A parse either fails with a message or gives options whose counts stay in
// their stated range, with the program path first among the engine arguments; the statistics endpoint
// given is put through the report's check.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Host/HostOptions.h"
#include "Runtime/iOS/HardwareStatistics.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: host options %s\n", what);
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
    std::vector<std::string> arguments = {"kavra-player"};
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t begin = 0; begin < text.size();)
    {
        size_t end = text.find('\0', begin);
        if (end == std::string::npos)
            end = text.size();
        arguments.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());

    HostOptions options;
    std::string error;
    if (!ParseHostOptions(int(argv.size()), argv.data(), options, error))
    {
        if (error.empty())
            Fail("refused without a message");
        return 0;
    }
    if (options.engineArguments.empty() || options.engineArguments[0] != "kavra-player")
        Fail("engine arguments do not start with the program");
    if (options.engineArguments.size() > arguments.size())
        Fail("more engine arguments than arguments");
    if (options.ticks < -1 || options.ticks > 2147483647 || options.frames < -1 ||
        options.frames > 2147483647)
        Fail("count out of range");
    if (options.ticks >= 0 && options.frames >= 0)
        Fail("both ticks and frames");
    if (options.hwstatsSalt.size() != kHardwareStatisticsSaltLength)
        Fail("a statistics salt of another length");
    if (!(options.epoch >= 0.0 && options.epoch <= 1e11))
        Fail("epoch out of range");
    // The report's endpoint check takes any text the option held.
    if (IsAllowedStatisticsEndpoint(options.hwstatsURL) && options.hwstatsURL.find('@') != std::string::npos)
        Fail("an endpoint with user information allowed");
    return 0;
}
