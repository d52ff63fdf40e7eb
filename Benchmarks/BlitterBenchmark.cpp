// The software blitter at 1024 × 1024 beside pixman compositing the same layouts (PIXMAN_OP_SRC, the
// matching filter): RGB565 ↔ ARGB8888, ARGB4444 → ARGB8888, nearest and bilinear 1024² → 512² in
// ARGB8888; ARGB8888 → 8-bit luminance beside a plain loop (pixman has no luminance layout). Items are
// destination pixels (MPixel/s). Half floats: a million conversions each way beside Imath's half and
// meshoptimizer's meshopt_quantizeHalf (report only: both round differently from the blitter).
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for interleaved medians.

#include <benchmark/benchmark.h>

#include <Imath/half.h>
#include <meshoptimizer.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Graphics/Blitter/Blitter.h"
#include "Runtime/Graphics/Blitter/BlitterFloat.h"

namespace
{
// Source edge for the whole program. Widths stay multiples of 4, so even a 2-byte format has a
// pitch divisible by 4, as pixman requires of a stride: 1024 * 2 = 2048.
const int kSize = 1024;
const int kHalfSize = 512;

// A tightly packed pixel block that serves both sides: View() hands it to the engine and Pixman()
// to the peer, so both read and write the same row layout.
struct Buffer
{
    std::vector<uint32_t> words; // 4-byte aligned storage for pixman
    int bytesPerPixel;
    int width;
    int height;

    // The byte count is rounded up to whole words, plus one spare word: 1024 x 1024 at 2 bytes is
    // 2097152 bytes, so 524288 + 1 words. The cast on w comes first so that the product is
    // computed in size_t.
    Buffer(int w, int h, int bpp) : words((size_t(w) * h * bpp + 3) / 4 + 1), bytesPerPixel(bpp), width(w), height(h)
    {
        // The fixed seed gives buffers of equal size the same contents, so the engine and its peer
        // convert identical pixels in every run.
        std::mt19937 random(5);
        for (uint32_t& word : words)
            word = random();
    }
    uint8_t* Data() { return reinterpret_cast<uint8_t*>(words.data()); }
    int Pitch() const { return width * bytesPerPixel; }
    BlitBitmap View(const BlitFormat& format) { return MakeBitmapView(width, height, Pitch(), format, Data()); }
    // The image only wraps the words and does not own them. The Buffer has to outlive it, and the
    // caller drops it with pixman_image_unref.
    pixman_image_t* Pixman(pixman_format_code_t format)
    {
        return pixman_image_create_bits(format, width, height, words.data(), Pitch());
    }
};

// The source is always kSize square, so the caller has to pair the mode with dstSize: kBlitCopy
// with kSize, a scaling mode with kHalfSize. Buffers and views are made before the loop, which
// leaves only the blit in the timing.
void EngineBlit(benchmark::State& state, KnownBlitFormat dst, KnownBlitFormat src, int dstSize, BlitMode mode)
{
    const BlitFormat d = GetKnownBlitFormat(dst);
    const BlitFormat s = GetKnownBlitFormat(src);
    Buffer source(kSize, kSize, int(s.BytesPerPixel()));
    Buffer destination(dstSize, dstSize, int(d.BytesPerPixel()));
    const BlitBitmap dv = destination.View(d);
    const BlitBitmap sv = source.View(s);
    for (auto _ : state)
    {
        BlitBitmaps(dv, sv, mode);
        benchmark::ClobberMemory();
    }
    // Counts destination pixels, so a halving blit reports 512 * 512 = 262144 items per iteration
    // although its source holds 1048576.
    state.SetItemsProcessed(state.iterations() * int64_t(dstSize) * dstSize);
}

// Peer of EngineBlit. The byte counts are passed beside the pixman formats because Buffer sizes
// its storage from them; each has to match its format, or pixman would work with the wrong pitch.
void PixmanBlit(benchmark::State& state, pixman_format_code_t dst, int dstBytes, pixman_format_code_t src,
                int srcBytes, int dstSize, pixman_filter_t filter)
{
    Buffer source(kSize, kSize, srcBytes);
    Buffer destination(dstSize, dstSize, dstBytes);
    pixman_image_t* s = source.Pixman(src);
    pixman_image_t* d = destination.Pixman(dst);
    // At equal sizes no transform or filter is set, so the filter argument has no effect on the
    // plain conversions.
    if (dstSize != kSize)
    {
        pixman_transform_t transform;
        // Pixman's transform maps destination coordinates back to the source, so halving needs a
        // factor of 1024 / 512 = 2, not 0.5. With the bilinear filter, the centre of destination
        // pixel 0 at 0.5 lands on 1.0, midway between source pixels 0 and 1, and each result
        // averages a 2 x 2 block.
        pixman_transform_init_scale(&transform, pixman_double_to_fixed(double(kSize) / dstSize),
                                    pixman_double_to_fixed(double(kSize) / dstSize));
        // Pixman keeps its own copy of the transform, so the local may go out of scope before the
        // loop.
        pixman_image_set_transform(s, &transform);
        pixman_image_set_filter(s, filter, nullptr, 0);
    }
    for (auto _ : state)
    {
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, dstSize, dstSize);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    state.SetItemsProcessed(state.iterations() * int64_t(dstSize) * dstSize);
}

void Blit565To8888(benchmark::State& state)
{
    EngineBlit(state, kBlitFormatARGB8888, kBlitFormatRGB565, kSize, kBlitCopy);
}
void Pixman565To8888(benchmark::State& state)
{
    PixmanBlit(state, PIXMAN_a8r8g8b8, 4, PIXMAN_r5g6b5, 2, kSize, PIXMAN_FILTER_NEAREST);
}
void Blit8888To565(benchmark::State& state)
{
    EngineBlit(state, kBlitFormatRGB565, kBlitFormatARGB8888, kSize, kBlitCopy);
}
void Pixman8888To565(benchmark::State& state)
{
    PixmanBlit(state, PIXMAN_r5g6b5, 2, PIXMAN_a8r8g8b8, 4, kSize, PIXMAN_FILTER_NEAREST);
}
void Blit4444To8888(benchmark::State& state)
{
    EngineBlit(state, kBlitFormatARGB8888, kBlitFormatARGB4444, kSize, kBlitCopy);
}
void Pixman4444To8888(benchmark::State& state)
{
    PixmanBlit(state, PIXMAN_a8r8g8b8, 4, PIXMAN_a4r4g4b4, 2, kSize, PIXMAN_FILTER_NEAREST);
}
void BlitNearestHalve8888(benchmark::State& state)
{
    EngineBlit(state, kBlitFormatARGB8888, kBlitFormatARGB8888, kHalfSize, kBlitScaleNearest);
}
void PixmanNearestHalve8888(benchmark::State& state)
{
    PixmanBlit(state, PIXMAN_a8r8g8b8, 4, PIXMAN_a8r8g8b8, 4, kHalfSize, PIXMAN_FILTER_NEAREST);
}
void BlitBilinearHalve8888(benchmark::State& state)
{
    EngineBlit(state, kBlitFormatARGB8888, kBlitFormatARGB8888, kHalfSize, kBlitScaleBilinear);
}
void PixmanBilinearHalve8888(benchmark::State& state)
{
    PixmanBlit(state, PIXMAN_a8r8g8b8, 4, PIXMAN_a8r8g8b8, 4, kHalfSize, PIXMAN_FILTER_BILINEAR);
}
void Blit8888ToL8(benchmark::State& state)
{
    EngineBlit(state, kBlitFormatL8, kBlitFormatARGB8888, kSize, kBlitCopy);
}
// The straightforward loop: the same luminance weights in single precision per pixel.
void Loop8888ToL8(benchmark::State& state)
{
    Buffer source(kSize, kSize, 4);
    Buffer destination(kSize, kSize, 1);
    for (auto _ : state)
    {
        // One index walks both buffers from end to end, which works because Buffer rows have no
        // padding.
        const uint32_t* s = source.words.data();
        uint8_t* d = destination.Data();
        for (int i = 0; i < kSize * kSize; ++i)
        {
            const uint32_t p = s[i];
            // Each product is truncated before the sum, so the result cannot exceed 255: white
            // gives 76 + 149 + 29 = 254. Alpha is ignored.
            d[i] = uint8_t(float((p >> 16) & 0xFF) * 0.299f) + uint8_t(float((p >> 8) & 0xFF) * 0.587f) +
                   uint8_t(float(p & 0xFF) * 0.114f);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSize) * kSize);
}

// The number of half-float conversions per iteration, 1048576; unrelated to kHalfSize, which is an
// image edge.
const int kHalfCount = 1 << 20;

// Built once, on the first call and ahead of that benchmark's timed loop; the three float-to-half
// benchmarks then share the same values.
const std::vector<float>& HalfInputs()
{
    static const std::vector<float> values = [] {
        std::vector<float> v(kHalfCount);
        std::mt19937 random(9);
        // The range runs past 65504, the largest finite half, so some inputs overflow.
        std::uniform_real_distribution<float> range(-70000.0f, 70000.0f);
        // About a quarter of the values shrink to at most 0.07 in magnitude; those whose unscaled
        // magnitude is under about 61 fall below 2^-14, where halves become subnormal.
        for (float& f : v)
            f = range(random) * (random() % 4 == 0 ? 1e-6f : 1.0f);
        return v;
    }();
    return values;
}

// Random 16-bit patterns rather than converted floats, so zeros, subnormals, infinities and NaNs
// occur too. With 65536 possible patterns, each turns up 16 times on average.
const std::vector<uint16_t>& HalfPatterns()
{
    static const std::vector<uint16_t> values = [] {
        std::vector<uint16_t> v(kHalfCount);
        std::mt19937 random(10);
        for (uint16_t& h : v)
            h = uint16_t(random());
        return v;
    }();
    return values;
}

void BlitFloatToHalf(benchmark::State& state)
{
    const std::vector<float>& in = HalfInputs();
    std::vector<uint16_t> out(in.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = blitter::FloatToHalf(in[i]);
        // Exposes the output's address to the compiler, so that ClobberMemory makes it carry out
        // the stores; without the two, the conversion loop could be removed as unused work.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
}
void ImathFloatToHalf(benchmark::State& state)
{
    const std::vector<float>& in = HalfInputs();
    std::vector<uint16_t> out(in.size());
    for (auto _ : state)
    {
        // Constructing the half does the conversion; bits() only takes out the 16-bit pattern, so
        // the output has the same form as the other two converters'.
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = Imath::half(in[i]).bits();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
}
void MeshoptFloatToHalf(benchmark::State& state)
{
    const std::vector<float>& in = HalfInputs();
    std::vector<uint16_t> out(in.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = meshopt_quantizeHalf(in[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
}
void BlitHalfToFloat(benchmark::State& state)
{
    const std::vector<uint16_t>& in = HalfPatterns();
    std::vector<float> out(in.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = blitter::HalfToFloat(in[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
}
void ImathHalfToFloat(benchmark::State& state)
{
    const std::vector<uint16_t>& in = HalfPatterns();
    std::vector<float> out(in.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < in.size(); ++i)
        {
            Imath::half h;
            // The pattern has to go in through setBits. Constructing a half from the integer would
            // convert its numeric value: 0x3C00 stands for 1.0 but would become 15360.
            h.setBits(in[i]);
            out[i] = float(h);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
}
} // namespace

// The registered function names are the keys by which the ratio lines find their runs. Adding
// arguments to one side of a pair only would change the rest of its run name, and the pair would
// no longer match.
BENCHMARK(Blit565To8888)->Unit(benchmark::kMicrosecond);
BENCHMARK(Pixman565To8888)->Unit(benchmark::kMicrosecond);
BENCHMARK(Blit8888To565)->Unit(benchmark::kMicrosecond);
BENCHMARK(Pixman8888To565)->Unit(benchmark::kMicrosecond);
BENCHMARK(Blit4444To8888)->Unit(benchmark::kMicrosecond);
BENCHMARK(Pixman4444To8888)->Unit(benchmark::kMicrosecond);
BENCHMARK(BlitNearestHalve8888)->Unit(benchmark::kMicrosecond);
BENCHMARK(PixmanNearestHalve8888)->Unit(benchmark::kMicrosecond);
BENCHMARK(BlitBilinearHalve8888)->Unit(benchmark::kMicrosecond);
BENCHMARK(PixmanBilinearHalve8888)->Unit(benchmark::kMicrosecond);
BENCHMARK(Blit8888ToL8)->Unit(benchmark::kMicrosecond);
BENCHMARK(Loop8888ToL8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BlitFloatToHalf)->Unit(benchmark::kMicrosecond);
BENCHMARK(ImathFloatToHalf)->Unit(benchmark::kMicrosecond);
BENCHMARK(MeshoptFloatToHalf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BlitHalfToFloat)->Unit(benchmark::kMicrosecond);
BENCHMARK(ImathHalfToFloat)->Unit(benchmark::kMicrosecond);

// The strings have to equal the registered names exactly; a pair without a match is skipped
// silently. BlitFloatToHalf appears twice and so gets one line for each peer. No pair has a goal,
// so the ratios are printed alone.
KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"Blit565To8888", "Pixman565To8888"}, {"Blit8888To565", "Pixman8888To565"},
                                 {"Blit4444To8888", "Pixman4444To8888"},
                                 {"BlitNearestHalve8888", "PixmanNearestHalve8888"},
                                 {"BlitBilinearHalve8888", "PixmanBilinearHalve8888"},
                                 {"Blit8888ToL8", "Loop8888ToL8"}, {"BlitFloatToHalf", "ImathFloatToHalf"},
                                 {"BlitFloatToHalf", "MeshoptFloatToHalf"}, {"BlitHalfToFloat", "ImathHalfToFloat"})
