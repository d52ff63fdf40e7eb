// Managed calls through a scripting invocation beside the runtime's own invoke and a direct C++ call,
// and UTF-8 <-> UTF-16 conversion beside glibc iconv and ICU's converters.
// Goals: invocation within 1.5x of vantor::RuntimeInvoke; conversion at least as fast as iconv.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <string>
#include <unicode/ucnv.h>
#include <vector>

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Player/Utilities/UTF8.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
// Times calls to three static methods of a registered class, each made through the scripting
// wrapper, through the runtime's invoke and directly in C++, then converts the same texts in both
// directions with three converters. BenchClass() starts the runtime on first use, so benchmarks
// that touch managed strings or look up methods call it before their timed loop. The conversion
// benchmarks need no runtime: they take a text kind and a size from TextSizes and build their
// input before timing.
struct BenchTarget : vantor::Object
{
    VANTOR_DECLARE_CLASS(BenchTarget);
};

// Written by OneInt and OneString so that their calls have a lasting effect.
int32_t g_Sink = 0;

// noinline keeps the direct benchmark a real call, and the clobber gives the empty body an effect,
// so the compiler cannot drop the call.
[[gnu::noinline]] void NoArgument(void*, const vantor::Method*)
{
    benchmark::ClobberMemory();
}
// The direct benchmarks pass null for the first and last parameters, which works because none of
// the three bodies reads them.
[[gnu::noinline]] void OneInt(void*, int32_t value, const vantor::Method*)
{
    g_Sink += value;
}
[[gnu::noinline]] void OneString(void*, vantor::ManagedString* text, const vantor::Method*)
{
    g_Sink += vantor::StringLength(text);
}
} // namespace

// The quoted names are the keys for the later lookups: a rename here must also be made in
// BenchClass and in the ScriptingFindMethod calls.
VANTOR_CLASS_BEGIN(BenchTarget, "Bench", "BenchTarget", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_METHOD("NoArgument", &NoArgument)
VANTOR_STATIC_METHOD("OneInt", &OneInt)
VANTOR_STATIC_METHOD("OneString", &OneString)
VANTOR_CLASS_END()

namespace
{
const vantor::DescribeFn kBenchImage[] = {&BenchTarget::VantorDescribe};

// The static local runs the start-up once, whichever benchmark comes first, and later calls return
// the stored class.
ScriptingClassPtr BenchClass()
{
    static ScriptingClassPtr klass = []
    {
        // Registered before the metadata is written, because that metadata covers the images known
        // at that moment.
        vantor::RegisterImage("Bench.dll", kBenchImage);
        // mkdtemp replaces the X characters in place, so this must be a writable array. The folder
        // pointer refers to the same array and is valid only inside this lambda.
        char pattern[] = "/tmp/kavra-scripting-bench-XXXXXX";
        const char* folder = mkdtemp(pattern);
        // The order matters: a null folder is never passed on, and the runtime starts only after
        // its metadata was written.
        if (folder == nullptr || !vantor::WriteGlobalMetadataToFolder(folder) ||
            !ScriptingRuntimeInitialize(folder, folder, 0, nullptr))
            std::abort();
        // Grow the heap before measuring, so that no benchmark pays for the collector's first expansions.
        for (int i = 0; i < 200000; ++i)
            benchmark::DoNotOptimize(vantor::StringNew("warm-up"));
        // The image is looked up without the ".dll" it was registered with.
        return ScriptingClassFromName(ScriptingFindAssemblyImage("Bench"), "Bench", "BenchTarget");
    }();
    return klass;
}

// Invocation
// ---------------------------------------------------------------------------------------------------------

void BM_Invocation_NoArgument(benchmark::State& state)
{
    // Looked up outside the loop, so neither the search by name nor the runtime's start-up is
    // timed.
    ScriptingMethod method = ScriptingFindMethod(BenchClass(), "NoArgument", 0);
    for (auto _ : state)
    {
        // Built anew for each call, so the figure includes the cost of setting up the invocation.
        ScriptingInvocationNoArgs invocation(method);
        benchmark::DoNotOptimize(invocation.InvokeDiscardException());
    }
}
void BM_RuntimeInvoke_NoArgument(benchmark::State& state)
{
    const vantor::Method* method = ScriptingFindMethod(BenchClass(), "NoArgument", 0).method;
    for (auto _ : state)
    {
        // The two null arguments before the exception slot are the target object, absent for a
        // static method, and the argument array, absent without parameters.
        vantor::Object* exception = nullptr;
        benchmark::DoNotOptimize(vantor::RuntimeInvoke(method, nullptr, nullptr, &exception));
    }
}
void BM_Direct_NoArgument(benchmark::State& state)
{
    for (auto _ : state)
        NoArgument(nullptr, nullptr);
}

void BM_Invocation_OneInt(benchmark::State& state)
{
    ScriptingMethod method = ScriptingFindMethod(BenchClass(), "OneInt", 1);
    for (auto _ : state)
    {
        ScriptingInvocation invocation(method);
        invocation.arguments.AddInt(3);
        benchmark::DoNotOptimize(invocation.Invoke());
    }
}
void BM_RuntimeInvoke_OneInt(benchmark::State& state)
{
    const vantor::Method* method = ScriptingFindMethod(BenchClass(), "OneInt", 1).method;
    for (auto _ : state)
    {
        int32_t value = 3;
        // An int is passed by the address of its value, whereas the string in
        // BM_RuntimeInvoke_OneString is passed as the object pointer itself.
        void* arguments[1] = {&value};
        vantor::Object* exception = nullptr;
        benchmark::DoNotOptimize(vantor::RuntimeInvoke(method, nullptr, arguments, &exception));
    }
}
void BM_Direct_OneInt(benchmark::State& state)
{
    for (auto _ : state)
        OneInt(nullptr, 3, nullptr);
    benchmark::DoNotOptimize(g_Sink);
}

void BM_Invocation_OneString(benchmark::State& state)
{
    ScriptingMethod method = ScriptingFindMethod(BenchClass(), "OneString", 1);
    for (auto _ : state)
    {
        ScriptingInvocation invocation(method);
        // The method receives a managed string, so making one from the literal falls inside the
        // timed loop, as StringNew does in the two string benchmarks below.
        invocation.arguments.AddString("OnTriggerEnter");
        benchmark::DoNotOptimize(invocation.Invoke());
    }
}
void BM_RuntimeInvoke_OneString(benchmark::State& state)
{
    const vantor::Method* method = ScriptingFindMethod(BenchClass(), "OneString", 1).method;
    for (auto _ : state)
    {
        void* arguments[1] = {vantor::StringNew("OnTriggerEnter")};
        vantor::Object* exception = nullptr;
        benchmark::DoNotOptimize(vantor::RuntimeInvoke(method, nullptr, arguments, &exception));
    }
}
void BM_Direct_OneString(benchmark::State& state)
{
    // Called only for its side effect: StringNew needs the started runtime, and this benchmark may
    // be the only one selected.
    BenchClass();
    for (auto _ : state)
        OneString(nullptr, vantor::StringNew("OnTriggerEnter"), nullptr);
    benchmark::DoNotOptimize(g_Sink);
}

BENCHMARK(BM_Invocation_NoArgument);
BENCHMARK(BM_RuntimeInvoke_NoArgument);
BENCHMARK(BM_Direct_NoArgument);
BENCHMARK(BM_Invocation_OneInt);
BENCHMARK(BM_RuntimeInvoke_OneInt);
BENCHMARK(BM_Direct_OneInt);
BENCHMARK(BM_Invocation_OneString);
BENCHMARK(BM_RuntimeInvoke_OneString);
BENCHMARK(BM_Direct_OneString);

// UTF conversion
// ---------------------------------------------------------------------------------------------------------

// Texts of the four encoded widths, repeated to `bytes`: ASCII, Latin-1 (two bytes), CJK (three), emoji
// (four).
std::string Text(int kind, size_t bytes)
{
    static const char* const kPieces[] = {
        "The quick brown fox jumps over the lazy dog. ",
        "\xC3\xA9t\xC3\xA9 \xC3\xA0 l\xE2\x80\x99h\xC3\xB4tel na\xC3\xAFve ",
        "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\x8B\xE3\x81\xAA\xE4\xB8\xAD\xE6\x96\x87",
        "\xF0\x9F\x98\x80\xF0\x9F\x8F\x81\xF0\x9F\x9A\x97\xF0\x9F\x8F\x8E"};
    std::string text;
    // Adds whole pieces only, so no multi-byte character is cut, and the result can be shorter
    // than asked. The 45-byte ASCII piece fits 22 times into 1024 bytes, which gives 990.
    while (text.size() + std::strlen(kPieces[kind]) <= bytes)
        text += kPieces[kind];
    return text;
}

// One unit per input byte is always enough room: one to three bytes become one unit and four bytes
// become two. The vector is then cut to the count really written.
std::vector<uint16_t> Units(const std::string& text)
{
    std::vector<uint16_t> units(text.size());
    size_t count = 0;
    UTF8ToUTF16(text.data(), text.size(), units.data(), count);
    units.resize(count);
    return units;
}

void BM_UTF8ToUTF16_Engine(benchmark::State& state)
{
    const std::string text = Text(static_cast<int>(state.range(0)), static_cast<size_t>(state.range(1)));
    std::vector<uint16_t> out(text.size());
    for (auto _ : state)
    {
        size_t count = 0;
        UTF8ToUTF16(text.data(), text.size(), out.data(), count);
        benchmark::DoNotOptimize(count);
    }
    // Counts the real text length, not the requested size, which Text may not reach.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_UTF8ToUTF16_Iconv(benchmark::State& state)
{
    const std::string text = Text(static_cast<int>(state.range(0)), static_cast<size_t>(state.range(1)));
    std::vector<uint16_t> out(text.size());
    // The target encoding comes first. Naming the byte order keeps iconv from writing a byte order
    // mark, which plain "UTF-16" would add.
    iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    for (auto _ : state)
    {
        // iconv advances both pointers and lowers both counts, so all four are set again on each
        // pass; otherwise the second pass would find no input left.
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        char* o = reinterpret_cast<char*>(out.data());
        // iconv counts bytes, hence two per UTF-16 unit.
        size_t outLeft = out.size() * 2;
        iconv(cd, &in, &inLeft, &o, &outLeft);
        benchmark::DoNotOptimize(outLeft);
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_UTF8ToUTF16_ICU(benchmark::State& state)
{
    const std::string text = Text(static_cast<int>(state.range(0)), static_cast<size_t>(state.range(1)));
    // The extra unit is for the terminating zero that ICU appends; ASCII text fills all the
    // others.
    std::vector<UChar> out(text.size() + 1);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("UTF-8", &status);
    for (auto _ : state)
    {
        // ICU functions return at once when the status already holds an error, so one failure
        // would turn every later pass into an empty call.
        status = U_ZERO_ERROR;
        benchmark::DoNotOptimize(ucnv_toUChars(converter, out.data(), static_cast<int32_t>(out.size()),
                                               text.data(), static_cast<int32_t>(text.size()), &status));
    }
    ucnv_close(converter);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_UTF16ToUTF8_Engine(benchmark::State& state)
{
    const std::string text = Text(static_cast<int>(state.range(0)), static_cast<size_t>(state.range(1)));
    const std::vector<uint16_t> units = Units(text);
    // Three bytes per unit is the upper bound: a single unit needs at most three, and a surrogate
    // pair needs four for its two units.
    std::vector<char> out(units.size() * 3);
    for (auto _ : state)
    {
        size_t count = 0;
        UTF16ToUTF8(units.data(), units.size(), out.data(), out.size(), count);
        benchmark::DoNotOptimize(count);
    }
    // Counts UTF-8 bytes although the input is UTF-16, so the rates of both directions can be
    // compared.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_UTF16ToUTF8_Iconv(benchmark::State& state)
{
    const std::string text = Text(static_cast<int>(state.range(0)), static_cast<size_t>(state.range(1)));
    const std::vector<uint16_t> units = Units(text);
    std::vector<char> out(units.size() * 3);
    iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
    for (auto _ : state)
    {
        char* in = reinterpret_cast<char*>(const_cast<uint16_t*>(units.data()));
        size_t inLeft = units.size() * 2;
        char* o = out.data();
        size_t outLeft = out.size();
        iconv(cd, &in, &inLeft, &o, &outLeft);
        benchmark::DoNotOptimize(outLeft);
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_UTF16ToUTF8_ICU(benchmark::State& state)
{
    const std::string text = Text(static_cast<int>(state.range(0)), static_cast<size_t>(state.range(1)));
    const std::vector<uint16_t> units = Units(text);
    std::vector<char> out(units.size() * 3 + 1);
    UErrorCode status = U_ZERO_ERROR;
    // ICU converters translate between their own charset and UTF-16, so a UTF-8 converter serves
    // this direction too.
    UConverter* converter = ucnv_open("UTF-8", &status);
    for (auto _ : state)
    {
        status = U_ZERO_ERROR;
        benchmark::DoNotOptimize(ucnv_fromUChars(converter, out.data(), static_cast<int32_t>(out.size()),
                                                 reinterpret_cast<const UChar*>(units.data()),
                                                 static_cast<int32_t>(units.size()), &status));
    }
    ucnv_close(converter);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Kinds 0..3 (ASCII, Latin-1, CJK, emoji) at 1 KB and 1 MB.
void TextSizes(benchmark::internal::Benchmark* b)
{
    // The kind becomes range(0) and the size range(1), the order in which the benchmarks read
    // them; this gives eight runs per function.
    for (int kind = 0; kind < 4; ++kind)
        for (int64_t bytes : {int64_t(1) << 10, int64_t(1) << 20})
            b->Args({kind, bytes});
}

BENCHMARK(BM_UTF8ToUTF16_Engine)->Apply(TextSizes);
BENCHMARK(BM_UTF8ToUTF16_Iconv)->Apply(TextSizes);
BENCHMARK(BM_UTF8ToUTF16_ICU)->Apply(TextSizes);
BENCHMARK(BM_UTF16ToUTF8_Engine)->Apply(TextSizes);
BENCHMARK(BM_UTF16ToUTF8_Iconv)->Apply(TextSizes);
BENCHMARK(BM_UTF16ToUTF8_ICU)->Apply(TextSizes);
} // namespace

BENCHMARK_MAIN();
