// The engine's command line (the arguments the host forwards after "--"): the input is the arguments
// after the program path, each ended by a NUL. The engine's view keeps the vector as given; the
// first options the input names are looked up, and the answers must agree with each other.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Foundation/Utilities/CommandLine.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
[[noreturn]] void Fail(const char* what, const std::string& name)
{
    std::fprintf(stderr, "fuzz: engine command line %s (option \"%s\")\n", what, name.c_str());
    std::abort();
}

void CheckOption(const std::string& name)
{
    const bool present = HasCommandLineArgument(name.c_str());
    const DynamicArray<EngineString> values = GetCommandLineArgumentValues(name.c_str());
    const EngineString first = GetFirstCommandLineArgumentValue(name.c_str());
    if (!present && !values.empty())
        Fail("gives values of a missing option", name);
    if (values.empty() ? !first.empty() : first != values[0])
        Fail("first value differs from the values", name);
    for (const EngineString& value : values)
        if (!value.empty() && value[0] == '-')
            Fail("value starting with '-'", name);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Kept for the whole input: the engine keeps the vector, not a copy.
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

    ParseCommandLine(int(argv.size()), argv.data());
    if (IsInteractiveSession() == (IsBatchmode() || IsAutomated()))
        Fail("session kind disagrees with its switches", "");
    if (IsBatchmode() != HasCommandLineArgument("batchmode"))
        Fail("batchmode switch disagrees with the look-up", "batchmode");
    // Each look-up walks the whole vector: the first options named are enough.
    int checked = 0;
    for (const std::string& argument : arguments)
        if (!argument.empty() && argument[0] == '-' && checked++ < 32)
            CheckOption(argument.substr(1));
    for (const char* name : {"batchmode", "automated", "logFile", "", "-"})
        CheckOption(name);
    // The vector goes with this input: the engine must not keep pointing at it.
    ParseCommandLine(0, nullptr);
    if (HasCommandLineArgument("batchmode") || !IsInteractiveSession())
        Fail("an emptied command line still answers", "batchmode");
    return 0;
}
