#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include <jerror.h>
#include <jpeglib.h>

#include "Runtime/Graphics/Blitter/JpegMemorySource.h"

namespace
{
// A 16×16 colour JPEG (4:2:0, so one scan of four luminance and two chrominance blocks) made with the library.
std::vector<uint8_t> MakeJpeg()
{
    jpeg_compress_struct c;
    jpeg_error_mgr errors;
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = 16;
    c.image_height = 16;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    unsigned char row[16 * 3];
    while (c.next_scanline < 16)
    {
        for (int x = 0; x < 16; ++x)
        {
            row[x * 3] = uint8_t(x * 16);
            row[x * 3 + 1] = uint8_t(c.next_scanline * 16);
            row[x * 3 + 2] = uint8_t(255 - x * 8);
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

// Error manager that counts premature-end warnings and returns from fatal errors instead of exiting.
struct CountingErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    int endOfFileWarnings;
    int otherWarnings;
};

void Emit(j_common_ptr common, int level)
{
    CountingErrors* errors = reinterpret_cast<CountingErrors*>(common->err);
    if (level == -1)
    {
        if (common->err->msg_code == JWRN_JPEG_EOF)
            ++errors->endOfFileWarnings;
        else
            ++errors->otherWarnings;
    }
}

[[noreturn]] void Exit(j_common_ptr common)
{
    std::longjmp(reinterpret_cast<CountingErrors*>(common->err)->jump, 1);
}

struct DecodeResult
{
    bool finished; // header, every scanline and the end of the image were read without a fatal error
    int endOfFileWarnings;
    int otherWarnings;
    int refills;
    int lines;
    std::vector<uint8_t> pixels;
};

// Counts the source's refills around its own routine.
boolean (*g_Fill)(j_decompress_ptr) = nullptr;
int g_Refills = 0;
boolean CountingFill(j_decompress_ptr d)
{
    ++g_Refills;
    return g_Fill(d);
}

DecodeResult Decode(const uint8_t* data, size_t size)
{
    // Kept out of the frame that longjmp returns to: locals changed after setjmp are not reliable there.
    static DecodeResult result;
    static jpeg_decompress_struct d;
    static CountingErrors errors;
    result = DecodeResult{false, 0, 0, 0, 0, {}};
    g_Refills = 0;
    std::memset(&errors, 0, sizeof(errors));
    d.err = jpeg_std_error(&errors.manager);
    errors.manager.emit_message = &Emit;
    errors.manager.error_exit = &Exit;
    jpeg_create_decompress(&d);
    if (setjmp(errors.jump) == 0)
    {
        SetJpegMemorySource(&d, data, size);
        g_Fill = d.src->fill_input_buffer;
        d.src->fill_input_buffer = &CountingFill;
        jpeg_read_header(&d, TRUE);
        jpeg_start_decompress(&d);
        result.pixels.resize(size_t(d.output_width) * d.output_height * d.output_components);
        while (d.output_scanline < d.output_height)
        {
            JSAMPROW row = &result.pixels[size_t(d.output_scanline) * d.output_width * d.output_components];
            result.lines += int(jpeg_read_scanlines(&d, &row, 1));
        }
        jpeg_finish_decompress(&d);
        result.finished = true;
    }
    jpeg_destroy_decompress(&d);
    result.endOfFileWarnings = errors.endOfFileWarnings;
    result.otherWarnings = errors.otherWarnings;
    result.refills = g_Refills;
    return result;
}

// Bytes that end exactly where an inaccessible page begins: the decoder is not built with
// AddressSanitizer, so a read past the buffer is caught by the fault instead.
class GuardedBytes
{
public:
    GuardedBytes(const uint8_t* data, size_t size) : m_Size(size)
    {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        m_Readable = (size + page - 1) / page * page;
        m_Mapping = static_cast<uint8_t*>(
            mmap(nullptr, m_Readable + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(m_Mapping + m_Readable, page, PROT_NONE);
        if (size > 0)
            std::memcpy(Data(), data, size);
    }
    ~GuardedBytes() { munmap(m_Mapping, m_Readable + size_t(sysconf(_SC_PAGESIZE))); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    const uint8_t* Data() const { return m_Mapping + m_Readable - m_Size; }
    uint8_t* Data() { return m_Mapping + m_Readable - m_Size; }

private:
    size_t m_Size;
    size_t m_Readable;
    uint8_t* m_Mapping;
};

// Finds the start-of-scan marker: what follows its header is entropy-coded data.
size_t ScanDataOffset(const std::vector<uint8_t>& jpeg)
{
    for (size_t i = 0; i + 3 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            return i + 2 + (size_t(jpeg[i + 2]) << 8 | jpeg[i + 3]);
    return 0;
}

TEST(JpegMemorySource, AWholeBufferDecodesWithoutWarnings)
{
    const std::vector<uint8_t> jpeg = MakeJpeg();
    const GuardedBytes bytes(jpeg.data(), jpeg.size());
    const DecodeResult r = Decode(bytes.Data(), jpeg.size());
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.lines, 16);
    EXPECT_EQ(r.endOfFileWarnings, 0);
    EXPECT_EQ(r.otherWarnings, 0);
    EXPECT_NEAR(r.pixels[0], 0, 12);          // red of the top-left pixel
    EXPECT_NEAR(r.pixels[15 * 3], 240, 12);   // red of the top-right pixel
}

TEST(JpegMemorySource, ABufferCutInTheScanDataEndsWithOneWarning)
{
    const std::vector<uint8_t> jpeg = MakeJpeg();
    const size_t scan = ScanDataOffset(jpeg);
    ASSERT_GT(scan, 0u);
    ASSERT_LT(scan + 8, jpeg.size() - 2);
    for (size_t cut : {scan, scan + 1, scan + 8, (scan + jpeg.size()) / 2, jpeg.size() - 2, jpeg.size() - 1})
    {
        const GuardedBytes bytes(jpeg.data(), cut);
        const DecodeResult r = Decode(bytes.Data(), cut);
        EXPECT_TRUE(r.finished) << cut;
        EXPECT_EQ(r.lines, 16) << cut;
        EXPECT_EQ(r.endOfFileWarnings, 1) << cut;
        EXPECT_EQ(r.refills, 1) << cut;
    }
}

TEST(JpegMemorySource, BuffersCutInTheHeaderWarnAndNeverPassForWholeImages)
{
    const std::vector<uint8_t> jpeg = MakeJpeg();
    const size_t scan = ScanDataOffset(jpeg);
    for (size_t cut : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(20), scan / 2, scan - 1})
    {
        const GuardedBytes bytes(jpeg.data(), cut);
        const DecodeResult r = Decode(bytes.Data(), cut);
        EXPECT_FALSE(r.finished && r.lines == 16 && r.otherWarnings == 0) << cut;
        EXPECT_GE(r.endOfFileWarnings, 1) << cut;
        EXPECT_EQ(r.endOfFileWarnings, r.refills) << cut;
    }
}

TEST(JpegMemorySource, SkipsPastTheEndRefillInTheirLoop)
{
    static const uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    jpeg_decompress_struct d;
    CountingErrors errors;
    std::memset(&errors, 0, sizeof(errors));
    d.err = jpeg_std_error(&errors.manager);
    errors.manager.emit_message = &Emit;
    jpeg_create_decompress(&d);
    SetJpegMemorySource(&d, data, sizeof(data));
    jpeg_source_mgr* source = d.src;

    source->skip_input_data(&d, 0);
    source->skip_input_data(&d, -5);
    EXPECT_EQ(source->bytes_in_buffer, 10u);
    source->skip_input_data(&d, 4);
    EXPECT_EQ(source->next_input_byte, data + 4);
    EXPECT_EQ(errors.endOfFileWarnings, 0);

    // 6 bytes remain: 11 consumes them and two refills of 2 bytes, then stops one byte into a third.
    source->skip_input_data(&d, 11);
    EXPECT_EQ(errors.endOfFileWarnings, 3);
    EXPECT_EQ(source->bytes_in_buffer, 1u);
    EXPECT_EQ(source->next_input_byte[0], JPEG_EOI);

    // Reinstalling reuses the same source manager.
    SetJpegMemorySource(&d, data, sizeof(data));
    EXPECT_EQ(d.src, source);
    EXPECT_EQ(source->bytes_in_buffer, 10u);

    // A skip of the largest marker length from a short buffer.
    source->skip_input_data(&d, 65533);
    EXPECT_EQ(errors.endOfFileWarnings, 3 + 32762);
    EXPECT_EQ(source->next_input_byte[-1], 0xFF);
    jpeg_destroy_decompress(&d);
}

TEST(JpegMemorySource, AForeignSourceManagerIsReplacedNotReused)
{
    const std::vector<uint8_t> jpeg = MakeJpeg();
    jpeg_decompress_struct d;
    jpeg_error_mgr errors;
    d.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, jpeg.data(), jpeg.size()); // the library's own, smaller record
    jpeg_source_mgr* foreign = d.src;
    SetJpegMemorySource(&d, jpeg.data(), jpeg.size());
    EXPECT_NE(d.src, foreign);
    jpeg_read_header(&d, TRUE);
    EXPECT_EQ(d.image_width, 16u);
    jpeg_destroy_decompress(&d);
}
} // namespace
