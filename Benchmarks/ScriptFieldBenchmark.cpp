// Script field serialization: reading and writing ~50 mixed fields of a managed instance beside an engine
// class with the same fields through its own transfer routine, and 10k-element float, int and Vector3
// arrays beside memcpy of the same bytes.
// Goals: plain arrays read at >= 1/3 of memcpy's speed (ratio <= 3); mixed fields within 2x of the engine
// class.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Serialize/BinaryReadTransfer.h"
#include "Runtime/Foundation/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Foundation/Serialize/MemoryCacheStreams.h"
#include "Runtime/Scripting/ScriptMethodCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/Serialization/ScriptFieldSerialization.h"

namespace
{
// Shared by MakeArrayScript and ArrayBytes, so the managed arrays and the memcpy baseline stay the
// same size.
constexpr int kElementCount = 10000;

// A value type without an object base: three floats, 12 bytes, stored inline in MixedScript and in
// array elements. ArrayBytes relies on that size.
struct Vector3
{
    VANTOR_DECLARE_CLASS(Vector3);
    float x, y, z;
};

// 20 ints, 15 floats, 5 bools, 5 vectors, 5 strings.
#define MIXED_FIELDS(X)                                                                                      \
    X(int32_t, i0)                                                                                           \
    X(int32_t, i1) X(int32_t, i2) X(int32_t, i3) X(int32_t, i4) X(int32_t, i5) X(int32_t, i6) X(int32_t, i7) \
        X(int32_t, i8) X(int32_t, i9) X(int32_t, i10) X(int32_t, i11) X(int32_t, i12) X(int32_t, i13)        \
            X(int32_t, i14) X(int32_t, i15) X(int32_t, i16) X(int32_t, i17) X(int32_t, i18) X(int32_t, i19)  \
                X(float, f0) X(float, f1) X(float, f2) X(float, f3) X(float, f4) X(float, f5) X(float, f6)   \
                    X(float, f7) X(float, f8) X(float, f9) X(float, f10) X(float, f11) X(float, f12)         \
                        X(float, f13) X(float, f14) X(bool, b0) X(bool, b1) X(bool, b2) X(bool, b3)          \
                            X(bool, b4)

// Vectors and strings have lists of their own because their types differ between the two sides:
// Vector3 and managed string references in the script, Vector3f and EngineString in the engine
// class.
#define MIXED_VECTORS(X) X(v0) X(v1) X(v2) X(v3) X(v4)
#define MIXED_STRINGS(X) X(s0) X(s1) X(s2) X(s3) X(s4)

// Declaration, class description and EngineMixed all expand the same lists in the same order. A
// field added to a list therefore appears on both sides, at the same place in the sequence.
struct MixedScript : vantor::Object
{
    VANTOR_DECLARE_CLASS(MixedScript);
#define DECLARE_FIELD(T, NAME) T NAME;
    MIXED_FIELDS(DECLARE_FIELD)
#undef DECLARE_FIELD
#define DECLARE_VECTOR(NAME) Vector3 NAME;
    MIXED_VECTORS(DECLARE_VECTOR)
#undef DECLARE_VECTOR
#define DECLARE_STRING(NAME) vantor::Ref<vantor::ManagedString> NAME;
    MIXED_STRINGS(DECLARE_STRING)
#undef DECLARE_STRING
};

// MakeArrayScript fills one of the three arrays and leaves the others unset, so each run measures
// a single element type.
struct ArrayScript : vantor::Object
{
    VANTOR_DECLARE_CLASS(ArrayScript);
    vantor::Ref<vantor::ArrayOf<float>> floats;
    vantor::Ref<vantor::ArrayOf<int32_t>> ints;
    vantor::Ref<vantor::ArrayOf<Vector3>> vectors;
};

// The engine peer: the same fields through a transfer routine.
struct EngineMixed
{
// The braces zero the plain fields, so those MakeEngineMixed does not set have a defined value
// when written.
#define DECLARE_FIELD(T, NAME) T NAME{};
    MIXED_FIELDS(DECLARE_FIELD)
#undef DECLARE_FIELD
#define DECLARE_VECTOR(NAME) Vector3f NAME;
    MIXED_VECTORS(DECLARE_VECTOR)
#undef DECLARE_VECTOR
#define DECLARE_STRING(NAME) EngineString NAME;
    MIXED_STRINGS(DECLARE_STRING)
#undef DECLARE_STRING

    static const char* GetTypeString()
    {
        return "EngineMixed";
    }
    // One routine serves both directions: WriteEngine passes a write transfer and ReadEngine a
    // read transfer, so the field order cannot drift between them.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
// Of the listed types only bool is one byte wide, so Align follows each of the five bools and is
// compiled out for the ints and floats.
#define TRANSFER_FIELD(T, NAME)                                                                              \
    transfer.Transfer(NAME, #NAME);                                                                          \
    if constexpr (sizeof(T) == 1)                                                                            \
        transfer.Align();
        MIXED_FIELDS(TRANSFER_FIELD)
#undef TRANSFER_FIELD
#define TRANSFER_OTHER(NAME) transfer.Transfer(NAME, #NAME);
        MIXED_VECTORS(TRANSFER_OTHER)
        MIXED_STRINGS(TRANSFER_OTHER)
#undef TRANSFER_OTHER
    }
};
} // namespace

// Described under the engine's namespace, not "Bench", and with ValueType as parent although the
// C++ struct has no base. StartRuntime records this class as the common vector3.
VANTOR_CLASS_BEGIN(Vector3, "KavraEngine", "Vector3", vantor::ValueType, vantor::kTypePublic)
VANTOR_FIELD(x, vantor::kFieldPublic)
VANTOR_FIELD(y, vantor::kFieldPublic)
VANTOR_FIELD(z, vantor::kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(MixedScript, "Bench", "MixedScript", vantor::Object, vantor::kTypePublic)
#define DESCRIBE_FIELD(T, NAME) VANTOR_FIELD(NAME, vantor::kFieldPublic)
MIXED_FIELDS(DESCRIBE_FIELD)
#undef DESCRIBE_FIELD
#define DESCRIBE_OTHER(NAME) VANTOR_FIELD(NAME, vantor::kFieldPublic)
MIXED_VECTORS(DESCRIBE_OTHER)
MIXED_STRINGS(DESCRIBE_OTHER)
#undef DESCRIBE_OTHER
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ArrayScript, "Bench", "ArrayScript", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(floats, vantor::kFieldPublic)
VANTOR_FIELD(ints, vantor::kFieldPublic)
VANTOR_FIELD(vectors, vantor::kFieldPublic)
VANTOR_CLASS_END()

namespace
{
const vantor::DescribeFn kBenchImage[] = {&Vector3::VantorDescribe, &MixedScript::VantorDescribe,
                                          &ArrayScript::VantorDescribe};

// Brings up the scripting runtime once per process. Every benchmark that touches a managed object
// calls it before creating one.
void StartRuntime()
{
    static bool started = []
    {
        vantor::RegisterImage("ScriptFieldBench.dll", kBenchImage);
        // mkdtemp replaces the X characters in place, so this has to be a writable array. The
        // returned pointer refers to the same array and is valid only inside this lambda.
        char pattern[] = "/tmp/kavra-script-field-bench-XXXXXX";
        const char* folder = mkdtemp(pattern);
        // The order matters: the folder must exist before the metadata is written, and the
        // metadata must be there before the runtime initializes from it. The short circuit stops
        // at the first failure, and the process aborts because no script benchmark could run.
        if (folder == nullptr || !vantor::WriteGlobalMetadataToFolder(folder) ||
            !ScriptingRuntimeInitialize(folder, folder, 0, nullptr))
            std::abort();
        // Filled in before the first transfer, since the benchmarks call StartRuntime ahead of
        // WriteScript and ReadScript.
        ScriptManagerRecord& record = GetScriptManagerRecord();
        record.images = {ScriptingFindAssemblyImage("ScriptFieldBench")};
        record.commonClasses.vector3 = vantor::ClassOf<Vector3>();
        record.commonClasses.systemObject = vantor::ClassOf<vantor::Object>();
        return true;
    }();
    (void)started;
}

// One method cache per class, kept for the process: the command lists are built once.
template <class T> ScriptMethodCache* CacheOf()
{
    // Each instantiation has its own static, so MixedScript and ArrayScript get separate caches.
    // WriteScript and ReadScript share the one for their type, which keeps setup of the cache out
    // of later iterations.
    static ScriptMethodCache* cache = []
    {
        ScriptMethodCache* made = new ScriptMethodCache();
        made->klass = vantor::ClassOf<T>();
        return made;
    }();
    return cache;
}

// The stream is declared before the transfer that uses it, so it is also destroyed after it.
// BeginTransfer and EndTransfer must bracket the instance transfer.
template <class T> void WriteScript(T* instance, ByteArray& bytes)
{
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer transfer;
    transfer.BeginTransfer(cache, kTransferNone);
    TransferScriptInstance(instance, vantor::ClassOf<T>(), CacheOf<T>(), transfer);
    transfer.EndTransfer();
}

template <class T> void ReadScript(T* instance, const ByteArray& bytes)
{
    MemoryCacheReader cache(bytes);
    BinaryReadTransfer transfer;
    // Reads the whole array from offset 0, so the bytes must hold exactly one written instance.
    transfer.BeginTransfer(cache, 0, bytes.size(), kTransferNone);
    TransferScriptInstance(instance, vantor::ClassOf<T>(), CacheOf<T>(), transfer);
    transfer.EndTransfer();
}

// The same steps as WriteScript apart from the middle call, so a difference in time comes from how
// the fields are transferred and not from the stream setup.
void WriteEngine(EngineMixed& object, ByteArray& bytes)
{
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer transfer;
    transfer.BeginTransfer(cache, kTransferNone);
    object.Transfer(transfer);
    transfer.EndTransfer();
}

void ReadEngine(EngineMixed& object, const ByteArray& bytes)
{
    MemoryCacheReader cache(bytes);
    BinaryReadTransfer transfer;
    transfer.BeginTransfer(cache, 0, bytes.size(), kTransferNone);
    object.Transfer(transfer);
    transfer.EndTransfer();
}

template <class T> T* NewManaged()
{
    return static_cast<T*>(ScriptingObjectNew(vantor::ClassOf<T>()));
}

// Sets one int, one float, one bool and one vector, and all five strings. The macro appends the
// field name, so s0 holds "field text s0", 13 characters.
MixedScript* MakeMixedScript()
{
    MixedScript* script = NewManaged<MixedScript>();
    script->i7 = 7;
    script->f3 = 3.0f;
    script->b2 = true;
    script->v4 = {1, 2, 3};
#define FILL_STRING(NAME) script->NAME = vantor::StringNew("field text " #NAME);
    MIXED_STRINGS(FILL_STRING)
#undef FILL_STRING
    return script;
}

// Must keep the same values as MakeMixedScript; strings of another length would give the two sides
// different amounts of work.
EngineMixed MakeEngineMixed()
{
    EngineMixed object;
    object.i7 = 7;
    object.f3 = 3.0f;
    object.b2 = true;
    object.v4 = Vector3f(1, 2, 3);
#define FILL_STRING(NAME) object.NAME = "field text " #NAME;
    MIXED_STRINGS(FILL_STRING)
#undef FILL_STRING
    return object;
}

// Arrays: argument 0 floats, 1 ints, 2 Vector3.
ArrayScript* MakeArrayScript(int which)
{
    // Any value other than 0 or 1 selects the vectors. The registrations below pass 0 to 2.
    ArrayScript* script = NewManaged<ArrayScript>();
    if (which == 0)
        script->floats = vantor::ArrayOf<float>::New(kElementCount);
    else if (which == 1)
        script->ints = vantor::ArrayOf<int32_t>::New(kElementCount);
    else
        script->vectors = vantor::ArrayOf<Vector3>::New(kElementCount);
    return script;
}

// Size of a written ArrayScript: a 4-byte length for each of the three arrays, including the two
// left unset, plus the elements. Floats or ints give 12 + 10000 * 4 = 40012 bytes, vectors 12 +
// 10000 * 12 = 120012.
size_t ArrayBytes(int which)
{
    return 4 * 3 + size_t(kElementCount) * (which == 2 ? 12 : 4);
}

// Writes into memory the array does not own, sized once, so the loop measures the transfer itself.
struct FixedStream
{
    // One extra writer block is added to the requested size, leaving the writer room past the last
    // byte of data.
    explicit FixedStream(size_t size) : storage(size + MemoryCacheWriter::kBlockSize)
    {
        bytes.assign_external(storage.data(), storage.size());
    }
    // Declared before bytes, which points into it. Members are destroyed in reverse order, so the
    // memory outlives the array that refers to it.
    std::vector<uint8_t> storage;
    ByteArray bytes;
};

void BM_Memcpy(benchmark::State& state)
{
    const size_t size = ArrayBytes(int(state.range(0)));
    std::vector<uint8_t> source(size, 1);
    std::vector<uint8_t> destination(size);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), size);
        // Exposing the pointer and then clobbering memory makes the compiler treat the copied
        // bytes as read. Without both it could drop the memcpy as a dead store.
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void BM_ReadArray(benchmark::State& state)
{
    StartRuntime();
    ArrayScript* source = MakeArrayScript(int(state.range(0)));
    ByteArray bytes;
    WriteScript(source, bytes);
    // The target keeps arrays of the stored length: reads reuse them, as loads of a scene do.
    ArrayScript* target = MakeArrayScript(int(state.range(0)));
    // An untimed read first, so one-time work on the target is done before the loop.
    ReadScript(target, bytes);
    for (auto _ : state)
    {
        ReadScript(target, bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_WriteArray(benchmark::State& state)
{
    StartRuntime();
    ArrayScript* source = MakeArrayScript(int(state.range(0)));
    // Created outside the loop and reused, so no iteration pays for allocating the output.
    FixedStream stream(ArrayBytes(int(state.range(0))));
    for (auto _ : state)
    {
        WriteScript(source, stream.bytes);
        benchmark::DoNotOptimize(stream.bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ArrayBytes(int(state.range(0)))));
}

void BM_ReadMixedEngine(benchmark::State& state)
{
    // No StartRuntime here: the engine side uses no managed objects.
    EngineMixed source = MakeEngineMixed();
    ByteArray bytes;
    WriteEngine(source, bytes);
    // Kept across iterations, so every read after the first overwrites strings that already hold
    // text of the same length.
    EngineMixed target;
    for (auto _ : state)
    {
        ReadEngine(target, bytes);
        benchmark::ClobberMemory();
    }
}

void BM_ReadMixedScript(benchmark::State& state)
{
    StartRuntime();
    MixedScript* source = MakeMixedScript();
    ByteArray bytes;
    WriteScript(source, bytes);
    // Starts without the source's values; the first iteration fills it and later ones overwrite
    // it.
    MixedScript* target = NewManaged<MixedScript>();
    for (auto _ : state)
    {
        ReadScript(target, bytes);
        benchmark::ClobberMemory();
    }
}

void BM_WriteMixedEngine(benchmark::State& state)
{
    EngineMixed source = MakeEngineMixed();
    // Ample for one object: 35 ints and floats take 140 bytes and five vectors 60, with five bools
    // and five 13-character strings on top.
    FixedStream stream(4096);
    for (auto _ : state)
    {
        WriteEngine(source, stream.bytes);
        benchmark::DoNotOptimize(stream.bytes.data());
        benchmark::ClobberMemory();
    }
}

void BM_WriteMixedScript(benchmark::State& state)
{
    StartRuntime();
    MixedScript* source = MakeMixedScript();
    // The same capacity as the engine benchmark, so both write into equal buffers.
    FixedStream stream(4096);
    for (auto _ : state)
    {
        WriteScript(source, stream.bytes);
        benchmark::DoNotOptimize(stream.bytes.data());
        benchmark::ClobberMemory();
    }
}
} // namespace

// DenseRange(0, 2) runs arguments 0, 1 and 2, the array kinds of MakeArrayScript. The three array
// benchmarks use the same range so that each has a memcpy run of equal size.
BENCHMARK(BM_Memcpy)->DenseRange(0, 2);
BENCHMARK(BM_ReadArray)->DenseRange(0, 2);
BENCHMARK(BM_WriteArray)->DenseRange(0, 2);
BENCHMARK(BM_ReadMixedEngine);
BENCHMARK(BM_ReadMixedScript);
BENCHMARK(BM_WriteMixedEngine);
BENCHMARK(BM_WriteMixedScript);
// Each pair gives the measured benchmark and then its baseline, and the strings must match the
// registered function names. No bounds are passed here.
KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_ReadArray", "BM_Memcpy"}, {"BM_WriteArray", "BM_Memcpy"},
                                 {"BM_ReadMixedScript", "BM_ReadMixedEngine"},
                                 {"BM_WriteMixedScript", "BM_WriteMixedEngine"})
