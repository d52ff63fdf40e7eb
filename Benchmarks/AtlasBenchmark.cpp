// Atlas packing of 64 readable RGBA32 textures (sides 16-256, fixed seed) with a 2048 maximum:
// - the placement step (PlaceTexturePackRects) beside stb_rect_pack's skyline packer on the same sizes in a
//   2048 x 2048 target (report only);
// - the whole PackTextures call with mip maps off and apply off (atlas initialised and cleared, every
//   texture converted into its rectangle) beside a plain loop copying the same rows into the same
//   rectangles of an atlas buffer with memcpy, the limit (goal: at most 1.5x its time); and beside two
//   like-for-like plain loops, since the atlas is ARGB32 and every RGBA32 pixel is converted: the same rows
//   converted pixel by pixel, and that after zero-filling the whole atlas buffer.
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for interleaved medians.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include <stb_rect_pack.h>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TexturePacking.h"

namespace
{
constexpr int kTextureCount = 64;
constexpr int kMaximumSize = 2048;

struct Inputs
{
    std::vector<Texture2D*> textures;
    std::vector<TexturePackRect> sizes;
};

const Inputs& GetInputs()
{
    static const Inputs s_Inputs = []
    {
        objectmodeltest::StartObjectModel();
        RegisterGraphicsClasses();
        RunClassRegisterCallbacks();
        static NullGfxDevice device;
        SetGfxDevice(&device);
        GetGraphicsCaps().maxTextureSize = 4096;
        Inputs inputs;
        std::mt19937 random(86);
        std::uniform_int_distribution<int> side(16, 256);
        for (int i = 0; i < kTextureCount; ++i)
        {
            auto* texture = static_cast<Texture2D*>(
                Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
            const int width = side(random), height = side(random);
            texture->InitImages(width, height, kTexFormatRGBA32, 0, 1);
            uint8_t* data = texture->GetRawImageData();
            for (int k = 0; k < texture->GetCompleteImageSize(); ++k)
                data[k] = uint8_t(k * 7 + i);
            inputs.textures.push_back(texture);
            TexturePackRect rect;
            rect.width = width;
            rect.height = height;
            inputs.sizes.push_back(rect);
        }
        return inputs;
    }();
    return s_Inputs;
}

void BM_KavraPlacement(benchmark::State& state)
{
    const Inputs& inputs = GetInputs();
    std::vector<TexturePackRect> rects;
    std::vector<size_t> order;
    int width = 0, height = 0;
    for (auto _ : state)
    {
        rects = inputs.sizes;
        bool shrunk = false;
        if (!PlaceTexturePackRects(rects, kMaximumSize, 0, false, width, height, shrunk, order))
        {
            state.SkipWithError("placement failed");
            break;
        }
        benchmark::DoNotOptimize(rects.data());
    }
    state.counters["atlas_width"] = width;
    state.counters["atlas_height"] = height;
}

void BM_StbSkylinePlacement(benchmark::State& state)
{
    const Inputs& inputs = GetInputs();
    std::vector<stbrp_rect> rects(inputs.sizes.size());
    std::vector<stbrp_node> nodes(kMaximumSize);
    for (auto _ : state)
    {
        for (size_t i = 0; i < rects.size(); ++i)
        {
            rects[i] = stbrp_rect{};
            rects[i].id = int(i);
            rects[i].w = inputs.sizes[i].width;
            rects[i].h = inputs.sizes[i].height;
        }
        stbrp_context context;
        stbrp_init_target(&context, kMaximumSize, kMaximumSize, nodes.data(), int(nodes.size()));
        if (!stbrp_pack_rects(&context, rects.data(), int(rects.size())))
        {
            state.SkipWithError("stb packing failed");
            break;
        }
        benchmark::DoNotOptimize(rects.data());
    }
}

void BM_KavraPackTextures(benchmark::State& state)
{
    const Inputs& inputs = GetInputs();
    auto* atlas = static_cast<Texture2D*>(
        Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<Rectf> rects(inputs.textures.size());
    for (auto _ : state)
    {
        if (!PackTextures(*atlas, kMaximumSize, int(inputs.textures.size()), inputs.textures.data(), rects.data(), 0,
                          false, false))
        {
            state.SkipWithError("packing failed");
            break;
        }
        benchmark::DoNotOptimize(atlas->GetRawImageData());
    }
    state.counters["atlas_width"] = atlas->GetDataWidth();
    state.counters["atlas_height"] = atlas->GetDataHeight();
    DestroySingleObject(atlas);
}

void BM_MemcpyRowsIntoRectangles(benchmark::State& state)
{
    const Inputs& inputs = GetInputs();
    std::vector<TexturePackRect> rects = inputs.sizes;
    std::vector<size_t> order;
    int width = 0, height = 0;
    bool shrunk = false;
    PlaceTexturePackRects(rects, kMaximumSize, 0, false, width, height, shrunk, order);
    std::vector<uint8_t> atlas(size_t(width) * size_t(height) * 4);
    for (auto _ : state)
    {
        for (size_t i : order)
        {
            const Texture2D& texture = *inputs.textures[i];
            const size_t rowBytes = size_t(texture.GetDataWidth()) * 4;
            const uint8_t* source = texture.GetRawImageData();
            for (int y = 0; y < texture.GetDataHeight(); ++y)
                std::memcpy(&atlas[((size_t(rects[i].y) + size_t(y)) * size_t(width) + size_t(rects[i].x)) * 4],
                            source + rowBytes * size_t(y), rowBytes);
        }
        benchmark::DoNotOptimize(atlas.data());
        benchmark::ClobberMemory();
    }
}

// The same rows into the same rectangles with the RGBA32 -> ARGB32 conversion the atlas format asks for, as
// a plain loop over pixels (the like-for-like peer of the copying work); with a zero fill of the whole atlas
// first, the call's whole work done plainly (the atlas is zero wherever no texture lies).
void ConvertRowsIntoRectangles(benchmark::State& state, bool zeroFirst)
{
    const Inputs& inputs = GetInputs();
    std::vector<TexturePackRect> rects = inputs.sizes;
    std::vector<size_t> order;
    int width = 0, height = 0;
    bool shrunk = false;
    PlaceTexturePackRects(rects, kMaximumSize, 0, false, width, height, shrunk, order);
    std::vector<uint32_t> atlas(size_t(width) * size_t(height));
    for (auto _ : state)
    {
        if (zeroFirst)
            std::memset(atlas.data(), 0, atlas.size() * 4);
        for (size_t i : order)
        {
            const Texture2D& texture = *inputs.textures[i];
            const size_t rowPixels = size_t(texture.GetDataWidth());
            const uint8_t* source = texture.GetRawImageData();
            for (int y = 0; y < texture.GetDataHeight(); ++y)
            {
                uint32_t* destination =
                    &atlas[(size_t(rects[i].y) + size_t(y)) * size_t(width) + size_t(rects[i].x)];
                const uint8_t* row = source + rowPixels * 4 * size_t(y);
                for (size_t x = 0; x < rowPixels; ++x)
                {
                    uint32_t rgba;
                    std::memcpy(&rgba, row + 4 * x, 4);
                    destination[x] = (rgba << 8) | (rgba >> 24); // bytes r, g, b, a -> a, r, g, b
                }
            }
        }
        benchmark::DoNotOptimize(atlas.data());
        benchmark::ClobberMemory();
    }
}

void BM_ConvertRowsIntoRectangles(benchmark::State& state)
{
    ConvertRowsIntoRectangles(state, false);
}

void BM_ZeroAtlasAndConvertRows(benchmark::State& state)
{
    ConvertRowsIntoRectangles(state, true);
}
} // namespace

BENCHMARK(BM_KavraPlacement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbSkylinePlacement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KavraPackTextures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyRowsIntoRectangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertRowsIntoRectangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZeroAtlasAndConvertRows)->Unit(benchmark::kMillisecond);

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_KavraPlacement", "BM_StbSkylinePlacement"},
                                 {"BM_KavraPackTextures", "BM_MemcpyRowsIntoRectangles", "<= 1.5"},
                                 {"BM_KavraPackTextures", "BM_ConvertRowsIntoRectangles", "<= 1.5"},
                                 {"BM_KavraPackTextures", "BM_ZeroAtlasAndConvertRows", "<= 1.5"})
