// The camera's pixel copy and the system font catalogue beside their peers.
// - KavraCameraCaptureReadToMemory of a 1280 x 720 frame with padded rows (copied out of the locked
//   buffer, then row by row bottom-up) beside one plain pass of row-flipping memcpy over the same buffer.
//   Goal: at most 1.3 times the peer.
// - LookupSystemFontFace of a catalogued key beside what the catalogue saves: opening DejaVuSans.ttf with
//   FreeType and reading the same fields (face count, family, style, style and face flags). Goal: at
//   least 100 times faster (a ratio of at most 0.01).

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Classes/Kavra/CameraCapture.h"
#include "Platform/Host/CaptureDevice.h"
#include "Runtime/iOS/KavraShellCallbacks.h"
#include "Runtime/iOS/SystemFontCatalogue.h"
#include "Runtime/iOS/WebCamFrames.h"

namespace
{
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// A row padded past its pixels, as cameras deliver them.
constexpr size_t kBytesPerRow = size_t(kWidth) * 4 + 64;

CVPixelBuffer* PaddedFrame()
{
    uint8_t* bytes = static_cast<uint8_t*>(std::calloc(kBytesPerRow, kHeight));
    for (size_t i = 0; i < kBytesPerRow * kHeight; ++i)
        bytes[i] = uint8_t(i * 31u);
    return new CVPixelBuffer{kCVPixelBufferTag, 1, kWidth, kHeight, kBytesPerRow, bytes, 0};
}

void NoHandler(uintptr_t, WebCamFrameRecord*) {}

void BM_CameraReadToMemory(benchmark::State& state)
{
    SetWebCamFrameArrivedHandler(&NoHandler);
    CameraCaptureController controller;
    controller.initCapture(CaptureDevicesWithMediaTypeVideo()[0], kWidth, kHeight, 30.0f);
    CVPixelBuffer* frame = PaddedFrame();
    CMSampleBuffer sample{frame};
    controller.captureOutputDidOutputSampleBuffer(*controller.captureOutput(), sample);
    CVPixelBufferRelease(frame);
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 4);
    for (auto _ : state)
    {
        KavraCameraCaptureReadToMemory(&controller, out.data(), kWidth, kHeight);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    controller.stop();
    SetWebCamFrameArrivedHandler(nullptr);
}

void BM_RowFlipMemcpy(benchmark::State& state)
{
    CVPixelBuffer* frame = PaddedFrame();
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 4);
    const size_t row = size_t(kWidth) * 4;
    for (auto _ : state)
    {
        for (int i = 0; i < kHeight; ++i)
            std::memcpy(out.data() + size_t(i) * row, frame->bytes + size_t(kHeight - 1 - i) * kBytesPerRow, row);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    CVPixelBufferRelease(frame);
}

BENCHMARK(BM_CameraReadToMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowFlipMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CameraReadToMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowFlipMemcpy)->Unit(benchmark::kMicrosecond);

void BM_CatalogueLookup(benchmark::State& state)
{
    KavraShellCallbacks callbacks;
    callbacks.osVersionFlags = [] { return 63u; };
    KavraSetShellCallbacks(&callbacks);
    ResetSystemFontCatalogueForTests();
    int32_t face = 0;
    for (auto _ : state)
    {
        const SystemFontFaceInfo info = LookupSystemFontFace("AlNile", face);
        benchmark::DoNotOptimize(info);
        face = (face + 1) & 3;
    }
    KavraSetShellCallbacks(nullptr);
}

void BM_FreeTypeFaceFields(benchmark::State& state)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        state.SkipWithError("FreeType cannot start");
        return;
    }
    for (auto _ : state)
    {
        FT_Face face = nullptr;
        if (FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face) != 0)
        {
            state.SkipWithError("DejaVuSans.ttf cannot be opened (fonts-dejavu-core)");
            break;
        }
        benchmark::DoNotOptimize(face->num_faces);
        benchmark::DoNotOptimize(face->family_name);
        benchmark::DoNotOptimize(face->style_name);
        benchmark::DoNotOptimize(face->style_flags);
        benchmark::DoNotOptimize(face->face_flags);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

BENCHMARK(BM_CatalogueLookup);
BENCHMARK(BM_FreeTypeFaceFields);
BENCHMARK(BM_CatalogueLookup);
BENCHMARK(BM_FreeTypeFaceFields);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_CameraReadToMemory", "BM_RowFlipMemcpy", "<= 1.3"},
                                 {"BM_CatalogueLookup", "BM_FreeTypeFaceFields", "<= 0.01"})
