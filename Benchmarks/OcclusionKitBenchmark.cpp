// The occlusion kit's portal query over 10,000 and 100,000 objects in a 32 x 4 x 32 grid, beside a flat
// six-plane frustum loop over the same boxes (structure of arrays) that keeps the same kind of index list:
// the query does the same frustum test after its cell test, so the goal is at most twice the flat loop's
// time per object. And loading a 10 MB block (every check, the copy and the derived object tables) beside a
// memcpy of it: the goal is at most five times the copy.
//
// The city: 256 x 32 x 256 units, cells of 8 units. A cell sees the cells of its street (same x or same z
// within 10 cells, every height) and its neighbours directly, and through each of 4 of 64 gates the cells
// of one more block further on. Objects are boxes of 0.5 to 3 units scattered at random (fixed seed). The
// camera stands in the middle looking along +z with a 90 degree field of view.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "Platform/OcclusionKit/OcclusionDataWriter.h"
#include "Platform/OcclusionKit/OcclusionKit.h"

#include "Benchmarks/BenchmarkRatios.h"

namespace
{
using namespace occlusion;

constexpr uint32_t kNx = 32, kNy = 4, kNz = 32;
constexpr float kCellSize = 8.0f;

uint32_t CellIndex(uint32_t x, uint32_t y, uint32_t z)
{
    return x + kNx * (y + kNy * z);
}

Description MakeCity(int objectCount, int gatesPerCell)
{
    Description city;
    city.volume = Box{{0, 0, 0}, {kNx * kCellSize, kNy * kCellSize, kNz * kCellSize}};
    city.cells[0] = kNx;
    city.cells[1] = kNy;
    city.cells[2] = kNz;
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < objectCount; ++i)
    {
        Box box;
        for (int axis = 0; axis < 3; ++axis)
        {
            const float size = 0.5f + 2.5f * unit(random);
            const float low = city.volume.max[axis] - size;
            box.min[axis] = low * unit(random);
            box.max[axis] = box.min[axis] + size;
        }
        city.objects.push_back({box, i});
    }
    for (int g = 0; g < 64; ++g)
    {
        const float x = float(g % 8) * 32.0f + 16.0f, z = float(g / 8) * 32.0f + 16.0f;
        city.gates.push_back({Box{{x - 1, 0, z - 1}, {x + 1, 8, z + 1}}, objectCount + g});
    }
    const uint32_t cellCount = kNx * kNy * kNz;
    city.directCells.resize(cellCount);
    city.gateCells.resize(cellCount);
    for (uint32_t z = 0; z < kNz; ++z)
        for (uint32_t y = 0; y < kNy; ++y)
            for (uint32_t x = 0; x < kNx; ++x)
            {
                std::vector<uint32_t>& seen = city.directCells[CellIndex(x, y, z)];
                for (uint32_t z2 = 0; z2 < kNz; ++z2)
                    for (uint32_t y2 = 0; y2 < kNy; ++y2)
                        for (uint32_t x2 = 0; x2 < kNx; ++x2)
                        {
                            const int dx = std::abs(int(x2) - int(x)), dz = std::abs(int(z2) - int(z));
                            if ((dx <= 1 && dz <= 1) || (dx == 0 && dz <= 10) || (dz == 0 && dx <= 10))
                                seen.push_back(CellIndex(x2, y2, z2));
                        }
                for (int k = 0; k < gatesPerCell; ++k)
                {
                    Description::GateCells entry;
                    entry.gate = (x / 4 + 8 * (z / 4) + uint32_t(k) * 17) % 64;
                    const uint32_t bx = (x + 4 + uint32_t(k) * 3) % kNx, bz = (z + 2 + uint32_t(k)) % kNz;
                    for (uint32_t y2 = 0; y2 < kNy; ++y2)
                        for (uint32_t dz = 0; dz < 3; ++dz)
                            for (uint32_t dx = 0; dx < 3; ++dx)
                                entry.cells.push_back(CellIndex((bx + dx) % kNx, y2, (bz + dz) % kNz));
                    city.gateCells[CellIndex(x, y, z)].push_back(entry);
                }
            }
    return city;
}

// The six planes of a camera at `eye` looking along +z with 90 degrees on both axes, near 0.3, far 300.
Frustum CameraFrustum(const float eye[3])
{
    const float h = std::sqrt(0.5f);
    const Plane planes[6] = {
        {{h, 0, h}, -h * (eye[0] + eye[2])},  {{-h, 0, h}, h * (eye[0] - eye[2])},
        {{0, h, h}, -h * (eye[1] + eye[2])},  {{0, -h, h}, h * (eye[1] - eye[2])},
        {{0, 0, 1}, -eye[2] - 0.3f},          {{0, 0, -1}, eye[2] + 300.0f},
    };
    return Frustum(planes, 6, nullptr, eye);
}

struct Fixture
{
    explicit Fixture(int objectCount)
    {
        const std::vector<uint8_t> bytes = BuildOcclusionData(MakeCity(objectCount, 2));
        data = LoadOcclusionData(bytes.data(), bytes.size());
        block.resize(GetQueryBlockSize() / sizeof(std::max_align_t) + 1);
        query = CreateQuery(block.data(), block.size() * sizeof(std::max_align_t), data);
        gates.assign(size_t(GetGateStateBytes(data)) / 4, 0x55555555u);
        query->AttachGateStates(gates.data(), gates.size() * 4);
        for (int i = 0; i < objectCount; ++i)
        {
            Box box;
            GetObjectBox(data, i, box);
            for (int axis = 0; axis < 3; ++axis)
            {
                centre[axis].push_back(0.5f * (box.min[axis] + box.max[axis]));
                extents[axis].push_back(0.5f * (box.max[axis] - box.min[axis]));
            }
        }
        indices.resize(size_t(objectCount));
    }
    ~Fixture()
    {
        DestroyQuery(query);
        Free(data);
    }

    Data* data;
    std::vector<std::max_align_t> block;
    Query* query;
    std::vector<uint32_t> gates;
    std::vector<float> centre[3], extents[3];
    std::vector<int> indices;
};

Fixture& GetFixture(int objectCount)
{
    static Fixture small(10000);
    static Fixture large(100000);
    return objectCount == 10000 ? small : large;
}

const float kEye[3] = {130.0f, 12.0f, 100.0f};

void BM_OcclusionQuery(benchmark::State& state)
{
    Fixture& fixture = GetFixture(int(state.range(0)));
    const Frustum frustum = CameraFrustum(kEye);
    IndexList objects(fixture.indices.data(), int(fixture.indices.size()));
    Buffer buffer;
    Visibility visibility(&objects, &buffer);
    int visible = 0;
    for (auto _ : state)
    {
        if (fixture.query->QueryPortalVisibility(frustum, visibility, kQueryFrustumCull) != kQueryOk)
        {
            state.SkipWithError("the camera is outside the volume");
            break;
        }
        visible = objects.GetCount();
        benchmark::DoNotOptimize(fixture.indices.data());
    }
    state.counters["visible"] = visible;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FlatFrustum(benchmark::State& state)
{
    Fixture& fixture = GetFixture(int(state.range(0)));
    const Frustum frustum = CameraFrustum(kEye);
    const Plane* planes = frustum.GetPlanes();
    const size_t count = fixture.indices.size();
    const float* cx = fixture.centre[0].data();
    const float* cy = fixture.centre[1].data();
    const float* cz = fixture.centre[2].data();
    const float* ex = fixture.extents[0].data();
    const float* ey = fixture.extents[1].data();
    const float* ez = fixture.extents[2].data();
    int* out = fixture.indices.data();
    int visible = 0;
    for (auto _ : state)
    {
        int kept = 0;
        for (size_t i = 0; i < count; ++i)
        {
            bool inside = true;
            for (int p = 0; p < 6; ++p)
            {
                const Plane& plane = planes[p];
                const float distance = plane.normal[0] * cx[i] + plane.normal[1] * cy[i] + plane.normal[2] * cz[i] +
                                       plane.distance;
                const float reach = std::fabs(plane.normal[0]) * ex[i] + std::fabs(plane.normal[1]) * ey[i] +
                                    std::fabs(plane.normal[2]) * ez[i];
                if (distance + reach < 0.0f)
                {
                    inside = false;
                    break;
                }
            }
            if (inside)
                out[kept++] = int(i);
        }
        visible = kept;
        benchmark::DoNotOptimize(out);
    }
    state.counters["visible"] = visible;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// About 10 MB: 100,000 objects (2.8 MB), 4096 direct sets (2 MB) and 3 gate entries per cell (6.3 MB).
const std::vector<uint8_t>& TenMegabytes()
{
    static const std::vector<uint8_t> bytes = BuildOcclusionData(MakeCity(100000, 3));
    return bytes;
}

void BM_LoadOcclusionData(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = TenMegabytes();
    for (auto _ : state)
    {
        Data* data = LoadOcclusionData(bytes.data(), bytes.size());
        if (data == nullptr)
        {
            state.SkipWithError("the block was refused");
            break;
        }
        benchmark::DoNotOptimize(data);
        Free(data);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}

void BM_MemcpyBlock(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = TenMegabytes();
    for (auto _ : state)
    {
        // Allocated per run like the loader's copy.
        std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
        std::memcpy(copy.get(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
} // namespace

BENCHMARK(BM_OcclusionQuery)->Arg(10000)->Arg(100000);
BENCHMARK(BM_FlatFrustum)->Arg(10000)->Arg(100000);
BENCHMARK(BM_LoadOcclusionData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyBlock)->Unit(benchmark::kMillisecond);

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_OcclusionQuery", "BM_FlatFrustum"}, {"BM_LoadOcclusionData", "BM_MemcpyBlock"});
