// Throughput of the binary transfer functors over an in-memory stream, beside memcpy of the same bytes
// in the same run: a large array of small structures (element by element through each field's inline
// path) and a large array of plain floats (one block copy). The struct array is also written the way the
// engine writes an object, through WriteObjectToByteArray into one array written again and again (it keeps
// its memory between writes). Goal: WriteObjectToByteArray at least 35 % of memcpy's throughput, a time
// ratio of at most 2.86.
#include <benchmark/benchmark.h>


#include <cstring>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/Serialize/MemoryCacheStreams.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TransferFunctions.h"

#include "Benchmarks/BenchmarkRatios.h"

namespace
{
struct Particle
{
    float x = 0, y = 0, z = 0;
    int32_t id = 0;
    static const char* GetTypeString() { return "Particle"; }
    static constexpr bool kMightContainReference = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(id, "id");
    }
};

struct ParticleCloud
{
    std::vector<Particle> m_Particles;
    static const char* GetTypeString() { return "ParticleCloud"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Particles, "m_Particles");
    }
};

struct FloatArray
{
    std::vector<float> m_Values;
    static const char* GetTypeString() { return "FloatArray"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Values, "m_Values");
    }
};

// The same array held by an engine object.
class ParticleObject : public Object
{
public:
    ParticleObject(MemoryLabel label, ObjectCreateMode mode) : Object(label, mode) {}
    int GetClassID() const override { return 3101; }
    DECLARE_OBJECT_SERIALIZE()
    std::vector<Particle> m_Particles;
};

template <class TransferFunction> void ParticleObject::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Particles, "m_Particles");
}
IMPLEMENT_OBJECT_SERIALIZE(ParticleObject)

constexpr size_t kElementCount = 1 << 20;

ParticleCloud MakeCloud()
{
    ParticleCloud cloud;
    cloud.m_Particles.resize(kElementCount);
    for (size_t i = 0; i < kElementCount; ++i)
        cloud.m_Particles[i] = {float(i), float(i) * 0.5f, -float(i), int32_t(i)};
    return cloud;
}

FloatArray MakeFloats()
{
    FloatArray floats;
    floats.m_Values.resize(4 * kElementCount);
    for (size_t i = 0; i < floats.m_Values.size(); ++i)
        floats.m_Values[i] = float(i) * 0.25f;
    return floats;
}

template <class T> void Write(T& object, ByteArray& bytes)
{
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer transfer;
    transfer.BeginTransfer(cache, kTransferNone);
    transfer.TransferRoot(object, T::GetTypeString());
    transfer.EndTransfer();
}

template <class T> void Read(T& object, const ByteArray& bytes)
{
    MemoryCacheReader cache(bytes);
    BinaryReadTransfer transfer;
    transfer.BeginTransfer(cache, 0, bytes.size(), kTransferNone);
    transfer.TransferRoot(object, T::GetTypeString());
    transfer.EndTransfer();
}

// Writes into memory the array does not own, sized once: the stream never grows or trims, so the
// loop measures the transfer itself.
template <class T> void BenchmarkWrite(benchmark::State& state, T object)
{
    ByteArray sizing;
    Write(object, sizing);
    std::vector<uint8_t> storage(sizing.size() + MemoryCacheWriter::kBlockSize);
    ByteArray bytes;
    bytes.assign_external(storage.data(), storage.size());
    for (auto _ : state)
    {
        Write(object, bytes);
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sizing.size()));
}

// The same into an owned array that starts empty, as WriteObjectToByteArray does: growth by doubling
// and one trim at completion. Dominated by the allocator (fresh pages on every growth step), not by
// the transfer.
template <class T> void BenchmarkWriteGrowing(benchmark::State& state, T object)
{
    size_t size = 0;
    for (auto _ : state)
    {
        ByteArray bytes;
        Write(object, bytes);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

template <class T> void BenchmarkRead(benchmark::State& state, T object)
{
    ByteArray bytes;
    Write(object, bytes);
    T copy;
    for (auto _ : state)
    {
        Read(copy, bytes);
        benchmark::DoNotOptimize(copy);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// The peer: memcpy of the same number of bytes into a buffer of the same size.
void BM_Memcpy(benchmark::State& state)
{
    size_t size = 4 + kElementCount * sizeof(Particle);
    std::vector<uint8_t> source(size, 1);
    std::vector<uint8_t> destination(size);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), size);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void BM_WriteStructArray(benchmark::State& state)
{
    BenchmarkWrite(state, MakeCloud());
}
void BM_ReadStructArray(benchmark::State& state)
{
    BenchmarkRead(state, MakeCloud());
}
void BM_WriteStructArrayGrowing(benchmark::State& state)
{
    BenchmarkWriteGrowing(state, MakeCloud());
}
void BM_WriteObjectToByteArray(benchmark::State& state)
{
    InitializeObjectRegistry();
    auto* object = static_cast<ParticleObject*>(
        ProduceObjectOfClass<ParticleObject>(kMemBaseObject, kCreateObjectDefault));
    object->m_Particles = MakeCloud().m_Particles;
    ByteArray bytes;
    for (auto _ : state)
    {
        // Empties the array and writes from its first byte into the memory it kept from the last write.
        if (!WriteObjectToByteArray(*object, bytes, kTransferNone))
            state.SkipWithError("the object could not be written");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    DestroySingleObject(object);
    CleanupObjectRegistry();
}
void BM_WritePlainArray(benchmark::State& state)
{
    BenchmarkWrite(state, MakeFloats());
}
void BM_ReadPlainArray(benchmark::State& state)
{
    BenchmarkRead(state, MakeFloats());
}
} // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteStructArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStructArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteStructArrayGrowing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteObjectToByteArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePlainArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPlainArray)->Unit(benchmark::kMillisecond);
KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_WriteStructArray", "BM_Memcpy"},
                                 {"BM_WriteStructArrayGrowing", "BM_Memcpy"},
                                 {"BM_WriteObjectToByteArray", "BM_Memcpy", "<= 2.86"},
                                 {"BM_ReadStructArray", "BM_Memcpy"}, {"BM_WritePlainArray", "BM_Memcpy"},
                                 {"BM_ReadPlainArray", "BM_Memcpy"})
