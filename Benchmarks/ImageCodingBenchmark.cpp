// PNG and JPEG conversion beside the same libraries called directly, in the same program:
// - LoadImageIntoTexture of a 2048 × 2048 RGBA PNG (a smooth picture with some noise) into a texture on
//   the null device, beside libpng's simplified png_image read of the same bytes into ARGB memory (goal: at
//   most 1.2× its time);
// - LoadImageIntoTexture of a 2048 × 2048 quality-90 4:2:0 JPEG, beside a libjpeg-turbo scanline loop into
//   three-byte memory (goal: at most 1.2×);
// - EncodeImageToPNG of a 1024 × 768 RGB24 image (zlib level 1) beside libpng's row writer at level 1
//   (goal: at most 1.2×) and, for reference, png_image_write_to_memory (its fastest setting,
//   PNG_IMAGE_FLAG_FAST: zlib level 3 without filters; it has no level 1).
// Items are pixels: the Mpix/s figure is items_per_second / 1e6.
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for interleaved medians.

#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Image/ImageBuffer.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture/ImageCoding.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

namespace
{
// 2048 × 2048 gives 4,194,304 pixels an iteration. Both sides of each decode pair count the same
// number, so their pixel rates compare directly.
const int kDecodeSide = 2048;
const int kEncodeWidth = 1024;
const int kEncodeHeight = 768;

// The benchmarks that go through engine code call this before their loop. The work sits in the
// initialiser of a local static, so it runs once however many benchmarks or repetitions ask for
// it.
void StartTextures()
{
    static const bool s_Started = []
    {
        objectmodeltest::StartObjectModel();
        RegisterGraphicsClasses();
        RunClassRegisterCallbacks();
        // Static because SetGfxDevice gets its address and the textures loaded later still need
        // the device after this lambda has returned.
        static NullGfxDevice device;
        SetGfxDevice(&device);
        GetGraphicsCaps().npotSupport = 2;
        return true;
    }();
    (void)s_Started;
}

// Top-first pixels of a smooth picture with low noise, channels 3 or 4.
std::vector<uint8_t> Picture(int width, int height, int channels)
{
    // The cast comes first so that the whole product is computed in size_t: 2048 × 2048 × 4 is
    // 16,777,216 bytes.
    std::vector<uint8_t> pixels(size_t(width) * height * channels);
    // A fixed seed gives the same picture, and so the same encoded bytes, in each run. It must not
    // be zero, because the xorshift steps below would then stay at zero.
    uint32_t state = 2463534242u;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // The low three bits give noise from 0 to 7. The generator steps once a pixel whatever
            // the channel count, so the three- and four-channel pictures have the same colours.
            const int noise = int(state & 7);
            uint8_t* p = &pixels[(size_t(y) * width + x) * channels];
            // A ramp from left to right. At x = 2047 of 2048 it gives 254, and with noise 7 the
            // sum 261 is masked to 5.
            p[0] = uint8_t((x * 255 / width + noise) & 0xFF);
            p[1] = uint8_t((y * 255 / height + noise) & 0xFF);
            // The diagonal ramp runs from 64 to 190 at 2048 × 2048, so even with noise 7 it stays
            // at or below 197 and the mask changes nothing.
            p[2] = uint8_t(((x + y) * 127 / (width + height) + 64 + noise) & 0xFF);
            // Alpha varies between 240 and 255, with 255 wherever x equals y, so the alpha channel
            // is not one constant value.
            if (channels == 4)
                p[3] = uint8_t(255 - ((x ^ y) & 15));
        }
    return pixels;
}

std::vector<uint8_t> EncodePngSimplified(int width, int height, const std::vector<uint8_t>& rgba)
{
    png_image image;
    // libpng's simplified API needs the opaque pointer to be null and the version set before the
    // first call.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer, libpng only reports the needed size. The second call then compresses into a
    // vector of that size. A row stride of 0 means rows packed without padding.
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<uint8_t> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
    // The write call stores the number of bytes it produced in size, so the vector is cut to the
    // real PNG length.
    out.resize(size);
    return out;
}

std::vector<uint8_t> EncodeJpegQ90(int width, int height, const std::vector<uint8_t>& rgb)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error manager must be in place before the compressor is created, since creation can
    // already report an error. The standard manager ends the process on a fatal error, which is
    // why no result is tested below.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // A null buffer with size 0 makes jpeg_mem_dest allocate and grow its own memory, which the
    // caller has to free.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    // Set before jpeg_set_defaults, which derives the JPEG's colour space and sampling from it.
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info); // YCbCr with 2×2 chroma sampling: 4:2:0
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, so the counter both selects the row and ends
    // the loop.
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t(info.next_scanline) * width * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Buffer and size are final only after this call has written out the remaining data, so the
    // copy has to follow it.
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    // Destroying the compressor does not release the memory destination's buffer.
    std::free(buffer);
    return out;
}

// Built on the first call and then shared, so both PNG readers decode identical bytes. They call
// it before their timed loops, which keeps the encoding out of the measurement.
const std::vector<uint8_t>& DecodePngBytes()
{
    static const std::vector<uint8_t> bytes =
        EncodePngSimplified(kDecodeSide, kDecodeSide, Picture(kDecodeSide, kDecodeSide, 4));
    return bytes;
}

const std::vector<uint8_t>& DecodeJpegBytes()
{
    static const std::vector<uint8_t> bytes = EncodeJpegQ90(kDecodeSide, kDecodeSide, Picture(kDecodeSide, kDecodeSide, 3));
    return bytes;
}

// One texture is reused for all iterations, so the time covers loading into an existing object and
// not creating or destroying it.
void LoadImagePNG(benchmark::State& state)
{
    StartTextures();
    const std::vector<uint8_t>& png = DecodePngBytes();
    auto* texture = static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    for (auto _ : state)
        if (!LoadImageIntoTexture(*texture, png.data(), png.size(), false, false) ||
            texture->GetDataWidth() != kDecodeSide)
            state.SkipWithError("the PNG did not load");
    // The 64-bit iteration count stands first, so the product stays 64-bit: 1000 iterations
    // already make 4,194,304,000 pixels, more than an int holds.
    state.SetItemsProcessed(state.iterations() * kDecodeSide * kDecodeSide);
    DestroySingleObject(texture);
}

void LibpngSimplifiedRead(benchmark::State& state)
{
    const std::vector<uint8_t>& png = DecodePngBytes();
    // Allocated once outside the loop, so the peer's time holds no allocation of the output.
    std::vector<uint8_t> argb(size_t(kDecodeSide) * kDecodeSide * 4);
    for (auto _ : state)
    {
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
            state.SkipWithError("libpng refused the PNG");
        // The output layout is chosen between the two calls: the first reads the header and fills
        // in the image, the second converts to this format.
        image.format = PNG_FORMAT_ARGB;
        png_image_finish_read(&image, nullptr, argb.data(), 0, nullptr);
        benchmark::DoNotOptimize(argb.data());
    }
    state.SetItemsProcessed(state.iterations() * kDecodeSide * kDecodeSide);
}

void LoadImageJPEG(benchmark::State& state)
{
    StartTextures();
    const std::vector<uint8_t>& jpeg = DecodeJpegBytes();
    auto* texture = static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    // The format test makes sure that the engine produced three bytes a pixel, the same layout
    // that the libjpeg loop writes.
    for (auto _ : state)
        if (!LoadImageIntoTexture(*texture, jpeg.data(), jpeg.size(), false, false) ||
            texture->GetTextureFormat() != kTexFormatRGB24)
            state.SkipWithError("the JPEG did not load");
    state.SetItemsProcessed(state.iterations() * kDecodeSide * kDecodeSide);
    DestroySingleObject(texture);
}

// The decompressor is created and destroyed in each iteration, so its set-up counts in the time.
// Only the pixel buffer is kept between iterations.
void LibjpegScanlineLoop(benchmark::State& state)
{
    const std::vector<uint8_t>& jpeg = DecodeJpegBytes();
    std::vector<uint8_t> rgb(size_t(kDecodeSide) * kDecodeSide * 3);
    for (auto _ : state)
    {
        jpeg_decompress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, jpeg.data(), (unsigned long)(jpeg.size()));
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        // The rows are placed by kDecodeSide and not by the decoded width, so the buffer fits only
        // because DecodeJpegBytes makes a picture of exactly that side.
        while (info.output_scanline < info.output_height)
        {
            JSAMPROW row = &rgb[size_t(info.output_scanline) * kDecodeSide * 3];
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(rgb.data());
    }
    state.SetItemsProcessed(state.iterations() * kDecodeSide * kDecodeSide);
}

// The three encoders share these pixels. They live until the program ends, so EncodePNGLevel1 can
// point its ImageReference at them without a copy.
const std::vector<uint8_t>& EncodeSource()
{
    static const std::vector<uint8_t> rgb = Picture(kEncodeWidth, kEncodeHeight, 3);
    return rgb;
}

void EncodePNGLevel1(benchmark::State& state)
{
    StartTextures();
    const std::vector<uint8_t>& rgb = EncodeSource();
    // The row stride is 1024 × 3 = 3072 bytes, without padding. The cast only satisfies the
    // parameter type; the pixels must stay unchanged for the other encoders.
    const ImageReference image(kEncodeWidth, kEncodeHeight, kEncodeWidth * 3, kTexFormatRGB24,
                               const_cast<uint8_t*>(rgb.data()));
    for (auto _ : state)
    {
        // A new array in each iteration, so the growth of the output is timed, as it is for the
        // vector of the row writer.
        DynamicArray<uint8_t> out(kMemTempAlloc);
        if (!EncodeImageToPNG(image, out))
            state.SkipWithError("the encoder failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kEncodeWidth * kEncodeHeight);
}

// libpng's output callbacks. Write appends to the vector that png_set_write_fn stored as the I/O
// pointer; Flush has nothing to do for memory.
struct VectorWriter
{
    static void Write(png_structp png, png_bytep data, png_size_t length)
    {
        auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
        out->insert(out->end(), data, data + length);
    }
    static void Flush(png_structp) {}
};

// libpng reports errors by longjmp to the setjmp here. The function's own frame holds no object
// with a destructor, and the caller keeps ownership of both structs and the vector.
bool WriteRowsLevel1(png_structp png, png_infop info, const std::vector<uint8_t>* rgb, std::vector<uint8_t>* out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, &VectorWriter::Write, &VectorWriter::Flush);
    // Compression level and header have to be set before png_write_info, which writes the first
    // chunks.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, kEncodeWidth, kEncodeHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kEncodeHeight; ++y)
        png_write_row(png, rgb->data() + size_t(y) * kEncodeWidth * 3);
    png_write_end(png, info);
    return true;
}

void LibpngRowWriterLevel1(benchmark::State& state)
{
    const std::vector<uint8_t>& rgb = EncodeSource();
    for (auto _ : state)
    {
        std::vector<uint8_t> out;
        out.reserve(4096);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (!WriteRowsLevel1(png, info, &rgb, &out))
            state.SkipWithError("libpng failed");
        // Reached after success and after failure, so the structs are released either way.
        png_destroy_write_struct(&png, &info);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kEncodeWidth * kEncodeHeight);
}

void LibpngImageWriteToMemory(benchmark::State& state)
{
    const std::vector<uint8_t>& rgb = EncodeSource();
    // Four bytes a pixel is 3,145,728 bytes against 2,359,296 of raw RGB. That leaves room for the
    // PNG, so one call is enough and no sizing pass is timed.
    std::vector<uint8_t> out(size_t(kEncodeWidth) * kEncodeHeight * 4);
    for (auto _ : state)
    {
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        image.width = kEncodeWidth;
        image.height = kEncodeHeight;
        image.format = PNG_FORMAT_RGB;
        image.flags = PNG_IMAGE_FLAG_FAST;
        // In and out: the capacity goes in and the written length comes back. It is reset in each
        // iteration, or the next call would take the last PNG's length as its capacity.
        png_alloc_size_t size = out.size();
        if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr))
            state.SkipWithError("libpng failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kEncodeWidth * kEncodeHeight);
}
} // namespace

BENCHMARK(LoadImagePNG)->Unit(benchmark::kMillisecond);
BENCHMARK(LibpngSimplifiedRead)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadImageJPEG)->Unit(benchmark::kMillisecond);
BENCHMARK(LibjpegScanlineLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodePNGLevel1)->Unit(benchmark::kMillisecond);
BENCHMARK(LibpngRowWriterLevel1)->Unit(benchmark::kMillisecond);
BENCHMARK(LibpngImageWriteToMemory)->Unit(benchmark::kMillisecond);

// Each row names a benchmark and its peer as registered above, so renaming a function means
// changing its row too. The last row has no bound because that peer is only a reference.
KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"LoadImagePNG", "LibpngSimplifiedRead", "<= 1.2"},
                                 {"LoadImageJPEG", "LibjpegScanlineLoop", "<= 1.2"},
                                 {"EncodePNGLevel1", "LibpngRowWriterLevel1", "<= 1.2"},
                                 {"EncodePNGLevel1", "LibpngImageWriteToMemory"})
