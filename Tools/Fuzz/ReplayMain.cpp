// kavra-fuzz-replay TARGET PATH...: runs one fuzz target's entry point over fixed inputs, as a libFuzzer
// program does with -runs=0, without the fuzzer: the target's set-up once, the empty input once, then
// every file named or found below a named folder (folders are read recursively, each folder's files in
// name order). Each input is handed over in a heap block of exactly its size, so a read past its end is
// an AddressSanitizer finding, as under the fuzzer.
//
// Exits 0 when every input ran; a sanitizer report, a crash, an abort of the target's own checks or an
// input that runs past its time limit ends the program at once, naming the input. The targets are the
// fuzz programs' own sources, built into this program with their entry points renamed per target (see
// CMakeLists.txt).

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "Tools/Fuzz/ReplayTargets.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KAVRA_REPLAY_SANITIZER_REPORTS 1
#include <sanitizer/common_interface_defs.h>
#endif

#if defined(__SANITIZE_ADDRESS__)

// The fuzz programs' settings under the fuzzer, for the replay: the collector scans real stacks (objects
// kept only in fake stack frames would look unreachable), the thread-storage hook stays off for Mesa's
// drivers (Platform/Host/GLContext.cpp says why), and no single allocation may exceed the fuzzer's malloc
// limit of 2 GiB (an input that asks for more is a finding there, and so here). The environment's options
// still apply over these.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "detect_stack_use_after_return=0:intercept_tls_get_addr=0:max_allocation_size_mb=2048";
}
#endif

namespace
{
// An input's time limit, as the fuzz programs' -timeout.
constexpr unsigned kSecondsPerInput = 20;

// What a failure report names; plain buffers, written from signal handlers and the sanitizer's death
// callback with write(2).
char g_Target[128];
char g_Input[4096] = "(the empty input)";

void WriteText(const char* text)
{
    size_t length = std::strlen(text);
    while (length > 0)
    {
        const ssize_t written = ::write(STDERR_FILENO, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= size_t(written);
    }
}

void ReportInput(const char* what)
{
    WriteText("replay: ");
    WriteText(g_Target);
    WriteText(": ");
    WriteText(what);
    WriteText(" on ");
    WriteText(g_Input);
    WriteText("\n");
}

#if defined(KAVRA_REPLAY_SANITIZER_REPORTS)
void OnSanitizerDeath()
{
    ReportInput("sanitizer finding");
}
#endif

void OnTimeOut(int)
{
    ReportInput("time-out");
    std::_Exit(1);
}

// Aborts of the target's own checks (fuzz::ResetObjects) and crashes the sanitizer does not catch: name
// the input, then die of the same signal.
void OnFatalSignal(int signal)
{
    ReportInput(signal == SIGABRT ? "abort" : "crash");
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void CopyName(char* into, size_t capacity, const std::string& name)
{
    const size_t length = std::min(name.size(), capacity - 1);
    std::memcpy(into, name.data(), length);
    into[length] = '\0';
}

// Every regular file at path (a file, or a folder read recursively), folder contents in name order.
// False when path does not exist or a folder cannot be read.
bool CollectInputs(const std::filesystem::path& path, std::vector<std::filesystem::path>& inputs)
{
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error))
    {
        inputs.push_back(path);
        return true;
    }
    if (!std::filesystem::is_directory(path, error))
        return false;
    std::vector<std::filesystem::path> found;
    std::filesystem::recursive_directory_iterator it(path, error);
    if (error)
        return false;
    for (const std::filesystem::recursive_directory_iterator end; it != end; it.increment(error))
    {
        if (error)
            return false;
        if (it->is_regular_file(error))
            found.push_back(it->path());
    }
    if (error)
        return false;
    std::sort(found.begin(), found.end());
    inputs.insert(inputs.end(), found.begin(), found.end());
    return true;
}

bool ReadInput(const std::filesystem::path& path, std::vector<uint8_t>& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// One call of the entry point on a block of exactly size bytes. False when it returned neither 0 nor -1
// (the fuzzer stops on any other value). The block comes from the C library's allocator, which the
// address sanitizer watches to the byte: the engine's own operator new rounds small blocks up to their
// size class, and a read past the input into that room would go unseen.
bool RunOne(const fuzz::ReplayTarget& target, const uint8_t* data, size_t size)
{
    const std::unique_ptr<uint8_t, decltype(&std::free)> copy(static_cast<uint8_t*>(std::malloc(size)), &std::free);
    if (copy == nullptr && size > 0)
        return false;
    if (size > 0)
        std::memcpy(copy.get(), data, size);
    ::alarm(kSecondsPerInput);
    const int result = target.testOneInput(copy.get(), size);
    ::alarm(0);
    return result == 0 || result == -1;
}

int Usage(const char* program)
{
    std::fprintf(stderr, "usage: %s TARGET PATH...\n       %s --list\n", program, program);
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0)
    {
        for (const fuzz::ReplayTarget& target : fuzz::ReplayTargets())
            std::printf("%s\n", target.name);
        return 0;
    }
    if (argc < 3)
        return Usage(argv[0]);

    const fuzz::ReplayTarget* target = nullptr;
    for (const fuzz::ReplayTarget& candidate : fuzz::ReplayTargets())
        if (std::strcmp(candidate.name, argv[1]) == 0)
            target = &candidate;
    if (target == nullptr)
    {
        std::fprintf(stderr, "replay: no fuzz target \"%s\" (--list names them)\n", argv[1]);
        return 2;
    }
    CopyName(g_Target, sizeof(g_Target), target->name);

    std::vector<std::filesystem::path> inputs;
    for (int i = 2; i < argc; ++i)
        if (!CollectInputs(argv[i], inputs))
        {
            std::fprintf(stderr, "replay: %s: cannot read \"%s\"\n", target->name, argv[i]);
            return 2;
        }

#if defined(KAVRA_REPLAY_SANITIZER_REPORTS)
    __sanitizer_set_death_callback(&OnSanitizerDeath);
#endif
    std::signal(SIGALRM, &OnTimeOut);
    std::signal(SIGABRT, &OnFatalSignal);
    std::signal(SIGBUS, &OnFatalSignal);
    std::signal(SIGFPE, &OnFatalSignal);
    std::signal(SIGILL, &OnFatalSignal);

    if (target->initialize != nullptr)
        target->initialize(&argc, &argv);

    if (!RunOne(*target, nullptr, 0))
    {
        ReportInput("an entry-point result other than 0 or -1");
        return 1;
    }
    std::vector<uint8_t> bytes;
    for (const std::filesystem::path& input : inputs)
    {
        CopyName(g_Input, sizeof(g_Input), input.string());
        if (!ReadInput(input, bytes))
        {
            std::fprintf(stderr, "replay: %s: cannot read \"%s\"\n", target->name, g_Input);
            return 2;
        }
        if (!RunOne(*target, bytes.data(), bytes.size()))
        {
            ReportInput("an entry-point result other than 0 or -1");
            return 1;
        }
    }
    std::printf("replay: %s: %zu inputs and the empty input, no findings\n", target->name, inputs.size());
    return 0;
}
