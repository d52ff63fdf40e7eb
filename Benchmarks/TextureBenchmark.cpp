// The texture code at 1024 × 1024 beside its peers:
// - GetImagePixels and SetImagePixels on RGBA32, and BlitImage RGB24 → RGBA32 (the blitter's widening
//   routine for channels that stay in place), beside straightforward per-pixel loops (goal: at most 1.2×
//   their time);
// - the upload of a 1000 × 600 ARGB32 texture on a device without non-power-of-two support (scaled and
//   padded 1024 × 1024 images built, handed to the null device) beside the blitter called directly for
//   the same two images (goal: at most 1.2×);
// - ETC2_RGBA8 decoding beside Mesa's (upload and read-back on llvmpipe; report only, skipped without a
//   driver), and PVRTC 4 bpp decoding beside writing width × height × 4 bytes (report only).
// - UploadImageData of a 1024² RGBA32 chain (11 levels) through the OpenGL ES 2.0 device beside raw
//   glTexImage2D of the same levels on the same context (goal: at least 0.9× its throughput, the chain
//   handed to GL without a copy). These two need the ES 2.0 context (MESA_GLES_VERSION_OVERRIDE=2.0),
//   which in turn hides Mesa's ES 3 context from the ETC2 pair: run the program once with the override and
//   once without; the rows that cannot run report why.
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for interleaved medians.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Blitter/Blitter.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageBuffer.h"
#include "Runtime/Graphics/Image/ImagePixels.h"
#include "Runtime/Graphics/Image/Tests/MesaES3Context.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

namespace
{
const int kSize = 1024;

std::vector<uint8_t> RandomBytes(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    return bytes;
}

void GetPixelsRGBA32(benchmark::State& state)
{
    const std::vector<uint8_t> image = RandomBytes(size_t(kSize) * kSize * 4, 1);
    std::vector<ColorRGBAf> colors(size_t(kSize) * kSize);
    for (auto _ : state)
    {
        GetImagePixels(image.data(), kSize, kSize, kTexFormatRGBA32, 0, 0, kSize, kSize, colors.data());
        benchmark::DoNotOptimize(colors.data());
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

void LoopGetPixelsRGBA32(benchmark::State& state)
{
    const std::vector<uint8_t> image = RandomBytes(size_t(kSize) * kSize * 4, 1);
    std::vector<ColorRGBAf> colors(size_t(kSize) * kSize);
    for (auto _ : state)
    {
        const uint8_t* p = image.data();
        for (ColorRGBAf& c : colors)
        {
            c = ColorRGBAf(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
            p += 4;
        }
        benchmark::DoNotOptimize(colors.data());
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

void SetPixelsRGBA32(benchmark::State& state)
{
    std::vector<uint8_t> image(size_t(kSize) * kSize * 4);
    std::vector<ColorRGBAf> colors(size_t(kSize) * kSize);
    for (size_t i = 0; i < colors.size(); ++i)
        colors[i] = ColorRGBAf(float(i % 7) / 6.0f, 0.25f, 0.5f, 1.0f);
    for (auto _ : state)
    {
        SetImagePixels(image.data(), kSize, kSize, kTexFormatRGBA32, 0, 0, kSize, kSize, int(colors.size()),
                       colors.data());
        benchmark::DoNotOptimize(image.data());
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

void LoopSetPixelsRGBA32(benchmark::State& state)
{
    std::vector<uint8_t> image(size_t(kSize) * kSize * 4);
    std::vector<ColorRGBAf> colors(size_t(kSize) * kSize);
    for (size_t i = 0; i < colors.size(); ++i)
        colors[i] = ColorRGBAf(float(i % 7) / 6.0f, 0.25f, 0.5f, 1.0f);
    auto toByte = [](float v) -> uint8_t { return v < 0.0f ? 0 : (v > 1.0f ? 255 : uint8_t(v * 255.0f + 0.5f)); };
    for (auto _ : state)
    {
        uint8_t* p = image.data();
        for (const ColorRGBAf& c : colors)
        {
            p[0] = toByte(c.r);
            p[1] = toByte(c.g);
            p[2] = toByte(c.b);
            p[3] = toByte(c.a);
            p += 4;
        }
        benchmark::DoNotOptimize(image.data());
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

void BlitRGB24ToRGBA32(benchmark::State& state)
{
    std::vector<uint8_t> source = RandomBytes(size_t(kSize) * kSize * 3 + 16, 2);
    std::vector<uint8_t> destination(size_t(kSize) * kSize * 4 + 16);
    const ImageReference s(kSize, kSize, kSize * 3, kTexFormatRGB24, source.data());
    const ImageReference d(kSize, kSize, kSize * 4, kTexFormatRGBA32, destination.data());
    for (auto _ : state)
    {
        BlitImage(d, s, kImageBlitCopy);
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

void LoopRGB24ToRGBA32(benchmark::State& state)
{
    std::vector<uint8_t> source = RandomBytes(size_t(kSize) * kSize * 3 + 16, 2);
    std::vector<uint8_t> destination(size_t(kSize) * kSize * 4 + 16);
    for (auto _ : state)
    {
        const uint8_t* s = source.data();
        uint8_t* d = destination.data();
        for (int i = 0; i < kSize * kSize; ++i, s += 3, d += 4)
        {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = 255;
        }
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

// The object model with the texture classes and the null device, once per program.
} // namespace

// Also used by the ES 2.0 upload rows (TextureUpload/ES2Upload.cpp).
void StartTextures()
{
    static const bool s_Started = []
    {
        objectmodeltest::StartObjectModel();
        RegisterGraphicsClasses();
        RunClassRegisterCallbacks();
        static NullGfxDevice device;
        SetGfxDevice(&device);
        GetGraphicsCaps().npotSupport = 0;
        return true;
    }();
    (void)s_Started;
}

namespace
{
void UploadNonPowerOfTwo(benchmark::State& state)
{
    StartTextures();
    Texture2D* texture =
        static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    texture->InitImages(1000, 600, kTexFormatARGB32, 0, 1);
    const std::vector<uint8_t> pixels = RandomBytes(1000 * 600 * 4, 3);
    std::memcpy(texture->GetRawImageData(), pixels.data(), pixels.size());
    for (auto _ : state)
        texture->UploadImageData(false);
    state.SetItemsProcessed(state.iterations() * 1024 * 1024 * 2);
    DestroySingleObject(texture);
}

void BlitterNonPowerOfTwo(benchmark::State& state)
{
    const std::vector<uint8_t> pixels = RandomBytes(1000 * 600 * 4, 3);
    std::vector<uint8_t> scaled(size_t(1024) * 1024 * 4 + 16);
    std::vector<uint8_t> padded(size_t(1024) * 1024 * 4 + 16);
    const BlitFormat format = DescribePixelFormat(kTexFormatARGB32);
    const BlitBitmap source = MakeBitmapView(1000, 600, 4000, format, const_cast<uint8_t*>(pixels.data()));
    const BlitBitmap scaledView = MakeBitmapView(1024, 1024, 4096, format, scaled.data());
    const BlitBitmap paddedView = MakeBitmapView(1024, 1024, 4096, format, padded.data());
    for (auto _ : state)
    {
        BlitBitmaps(scaledView, source, kBlitScaleBilinear);
        BlitBitmaps(paddedView, source, kBlitCopy);
        benchmark::DoNotOptimize(scaled.data());
        benchmark::DoNotOptimize(padded.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024 * 2);
}

std::vector<uint8_t> ETC2Data()
{
    // Random words: every mode of the format appears.
    return RandomBytes(size_t(CalculateImageSize(kSize, kSize, kTexFormatETC2_RGBA8)), 4);
}

void DecodeETC2(benchmark::State& state)
{
    const std::vector<uint8_t> data = ETC2Data();
    std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4);
    for (auto _ : state)
    {
        DecompressPVRTCOrETC2Image(kTexFormatETC2_RGBA8, kSize, kSize, data.data(), kSize, kSize, rgba.data());
        benchmark::DoNotOptimize(rgba.data());
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

void MesaETC2(benchmark::State& state)
{
    mesatest::MesaES3& mesa = mesatest::MesaES3::Get();
    if (!mesa.IsAvailable())
    {
        state.SkipWithError(mesa.WhyNot().c_str());
        return;
    }
    const std::vector<uint8_t> data = ETC2Data();
    for (auto _ : state)
    {
        std::vector<uint8_t> rgba = mesa.Decode(GL_COMPRESSED_RGBA8_ETC2_EAC, kSize, kSize, data);
        benchmark::DoNotOptimize(rgba.data());
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

void DecodePVRTC(benchmark::State& state)
{
    const std::vector<uint8_t> data =
        RandomBytes(size_t(CalculateImageSize(kSize, kSize, kTexFormatPVRTC_RGBA4)), 5);
    std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4);
    for (auto _ : state)
    {
        DecompressPVRTCOrETC2Image(kTexFormatPVRTC_RGBA4, kSize, kSize, data.data(), kSize, kSize, rgba.data());
        benchmark::DoNotOptimize(rgba.data());
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

void WriteDecodedBytes(benchmark::State& state)
{
    std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4);
    uint8_t value = 0;
    for (auto _ : state)
    {
        std::memset(rgba.data(), value++, rgba.size());
        benchmark::DoNotOptimize(rgba.data());
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
} // namespace

BENCHMARK(GetPixelsRGBA32)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoopGetPixelsRGBA32)->Unit(benchmark::kMicrosecond);
BENCHMARK(SetPixelsRGBA32)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoopSetPixelsRGBA32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BlitRGB24ToRGBA32)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoopRGB24ToRGBA32)->Unit(benchmark::kMicrosecond);
BENCHMARK(UploadNonPowerOfTwo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BlitterNonPowerOfTwo)->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeETC2)->Unit(benchmark::kMicrosecond);
BENCHMARK(MesaETC2)->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodePVRTC)->Unit(benchmark::kMicrosecond);
BENCHMARK(WriteDecodedBytes)->Unit(benchmark::kMicrosecond);

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"GetPixelsRGBA32", "LoopGetPixelsRGBA32"}, {"SetPixelsRGBA32", "LoopSetPixelsRGBA32"},
                                 {"BlitRGB24ToRGBA32", "LoopRGB24ToRGBA32"},
                                 {"UploadNonPowerOfTwo", "BlitterNonPowerOfTwo"}, {"UploadChainRGBA32", "RawTexImage2DChain"},
                                 {"DecodeETC2", "MesaETC2"},
                                 {"DecodePVRTC", "WriteDecodedBytes"})
