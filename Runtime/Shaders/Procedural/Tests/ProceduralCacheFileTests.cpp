// Output cache files: names, the size rule, the round trip on disk, and files of every length and with a
// lying size field refused without leaving memory behind.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "Runtime/Foundation/Files/File.h"
#include "Runtime/Foundation/Serialize/BinaryReadTransfer.h"
#include "Runtime/Foundation/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Foundation/Tests/Serialize/SerializeTestSupport.h"
#include "Runtime/Shaders/Procedural/ProceduralCacheFile.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// Buffers handed out by Allocate and not yet given back through Release. Tests end by expecting it
// empty, so a read that fails after allocating must have released its buffer.
std::set<void*> g_Live;

void* Allocate(size_t bytes, size_t alignment)
{
    void* memory = nullptr;
    // posix_memalign reports failure by its return value. A refused block returns null before it
    // can enter the live set.
    if (posix_memalign(&memory, alignment, bytes) != 0)
        return nullptr;
    g_Live.insert(memory);
    return memory;
}

void Release(void* memory)
{
    // erase returns 1 for a live block and 0 for one already released or never handed out, so a
    // double release fails the test here.
    EXPECT_EQ(g_Live.erase(memory), 1u);
    std::free(memory);
}

// A read position over bytes owned by the caller, passed as the user pointer of ReadMemory. The
// vector must outlive it.
struct Memory
{
    const Bytes* bytes;
    size_t at = 0;
};

int ReadMemory(void* user, void* buffer, int count)
{
    Memory& memory = *static_cast<Memory*>(user);
    // Hands over what is left when less than count remains: with 60 bytes and at = 50, a request
    // for 20 copies 10 and returns 10. at never passes the size, so the subtraction cannot wrap.
    const size_t n = std::min(size_t(count), memory.bytes->size() - memory.at);
    if (n != 0)
        std::memcpy(buffer, memory.bytes->data() + memory.at, n);
    memory.at += n;
    return int(n);
}

// A 4 x 2 RGBA32 output with two levels (32 + 8 bytes).
SubstanceOutputTexture Output(Bytes& pixels)
{
    pixels.resize(40);
    // 7 is odd, so the 40 values all differ even after wrapping at 256 (39 * 7 = 273 is stored as
    // 17). A shifted or swapped byte shows.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7);
    // The result points into pixels: the caller must keep that vector alive and unresized while
    // using it.
    return SubstanceOutputTexture{pixels.data(), 4, 2, 0, 0, 2, 0};
}

// The expected file: the first 16 bytes of the struct as they lie in memory, the size field, then
// the pixels from byte 20. The size is a separate argument so that a test can make it disagree
// with the data.
Bytes FileBytes(const SubstanceOutputTexture& head, int32_t size, const Bytes& pixels)
{
    // Sized once (growing it in steps trips the optimiser's bounds check).
    Bytes bytes(20 + pixels.size());
    std::memcpy(bytes.data(), &head, 16);
    std::memcpy(bytes.data() + 16, &size, 4);
    if (!pixels.empty())
        std::memcpy(bytes.data() + 20, pixels.data(), pixels.size());
    return bytes;
}

TEST(ProceduralCacheFile, FolderAndFileNames)
{
    Hash128 hash;
    EXPECT_EQ(ProceduralCacheFolderName(hash), "0000000000000000");
    hash.bytes[0] = 1;
    hash.bytes[1] = 0;
    hash.bytes[2] = 255;
    EXPECT_EQ(ProceduralCacheFolderName(hash).substr(0, 5), "10255");
    // Bytes are printed in decimal without padding: 1, 0 and 255 take five characters and the 13
    // zero bytes one each, 18 in all.
    EXPECT_EQ(ProceduralCacheFolderName(hash).size(), 18u);
    EXPECT_EQ(ProceduralCacheFilePath("cache/10255", 4294967295u), "cache/10255/4294967295.cache");
    EXPECT_EQ(ProceduralCacheFilePath("f", 7), "f/7.cache");
}

TEST(ProceduralCacheFile, HashStoresSixteenBytes)
{
    Hash128 hash;
    for (int i = 0; i < 16; ++i)
        hash.bytes[i] = uint8_t(i * 17);
    const Bytes bytes = serialize_test::WriteToBytes(hash);
    EXPECT_EQ(bytes, Bytes(std::begin(hash.bytes), std::end(hash.bytes)));
    Hash128 read;
    EXPECT_EQ(serialize_test::ReadFromBytes(read, bytes), 16u);
    EXPECT_EQ(ProceduralCacheFolderName(read), ProceduralCacheFolderName(hash));
    const TypeTreeNode root = serialize_test::BuildTypeTree(hash);
    ASSERT_EQ(root.m_Children.size(), 16u);
    EXPECT_EQ(root.m_Children.back().m_Name, "bytes[15]");
    EXPECT_EQ(root.m_Children.back().m_Type, "UInt8");
}

TEST(ProceduralCacheFile, SizeFollowsTheHeadAndTheFormat)
{
    struct Case
    {
        uint16_t width, height;
        uint8_t mips;
        TextureFormat format;
        int64_t size;
    };
    // RGBA32 at 4 x 2 is 32 bytes, then 2 x 1 is 8 and 1 x 1 is 4. PVRTC at 4 bits a pixel takes
    // 32 bytes for 8 x 8. A size of -1 marks a head or format that is refused.
    const Case cases[] = {
        {4, 2, 2, kTexFormatRGBA32, 32 + 8},
        {4, 2, 0, kTexFormatRGBA32, 32 + 8 + 4}, // 0: the full chain
        {8, 8, 1, kTexFormatPVRTC_RGBA4, 32},
        {2, 2, 0, kTexFormatPVRTC_RGB4, 32 * 2}, // levels below 8 x 8 take 8 x 8
        {0, 4, 1, kTexFormatRGBA32, -1},
        {4, 4, 1, TextureFormat(0), -1},
        {4, 4, 1, TextureFormat(60), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProceduralCacheDataSize(SubstanceOutputTexture{nullptr, c.width, c.height, 0, 0, c.mips, 0},
                                          c.format),
                  c.size)
            << c.width << "x" << c.height << " mips " << int(c.mips) << " format " << c.format;
}

TEST(ProceduralCacheFile, WrittenFileReadsBackWhole)
{
    TemporaryFolder folder;
    Bytes pixels;
    const SubstanceOutputTexture output = Output(pixels);
    ASSERT_TRUE(WriteProceduralCacheFile("12.cache", kTexFormatRGBA32, output));
    File file;
    ASSERT_TRUE(file.Open("12.cache", kReadPermission));
    // More room than the expected 16 + 4 + 40 = 60 bytes, so that surplus bytes in the file would
    // be noticed.
    Bytes onDisk(100);
    onDisk.resize(size_t(file.ReadSequential(onDisk.data(), 100)));
    file.Close();
    ASSERT_EQ(onDisk.size(), 60u);
    EXPECT_EQ(onDisk, FileBytes(output, 40, pixels));

    SubstanceOutputTexture read{};
    ASSERT_TRUE(ReadProceduralCacheFile("12.cache", kTexFormatRGBA32, read, &Allocate, &Release));
    EXPECT_EQ(read.level0Width, 4);
    EXPECT_EQ(read.level0Height, 2);
    EXPECT_EQ(read.mipCount, 2);
    ASSERT_NE(read.pixels, nullptr);
    EXPECT_NE(read.pixels, pixels.data());
    EXPECT_EQ(Bytes(static_cast<uint8_t*>(read.pixels), static_cast<uint8_t*>(read.pixels) + 40), pixels);
    // After a successful read the buffer belongs to the caller.
    Release(read.pixels);

    // The same file read for a texture now in another format: its size is not this output's.
    EXPECT_FALSE(ReadProceduralCacheFile("12.cache", kTexFormatPVRTC_RGBA4, read, &Allocate, &Release));
    EXPECT_FALSE(ReadProceduralCacheFile("missing.cache", kTexFormatRGBA32, read, &Allocate, &Release));
    EXPECT_FALSE(WriteProceduralCacheFile("no-folder/1.cache", kTexFormatRGBA32, output));
    SubstanceOutputTexture empty = output;
    empty.pixels = nullptr;
    EXPECT_FALSE(WriteProceduralCacheFile("13.cache", kTexFormatRGBA32, empty));
    EXPECT_TRUE(g_Live.empty());
}

TEST(ProceduralCacheFile, EveryCutAndEveryLyingSizeIsRefused)
{
    Bytes pixels;
    const SubstanceOutputTexture output = Output(pixels);
    const Bytes whole = FileBytes(output, 40, pixels);
    for (size_t length = 0; length < whole.size(); ++length)
    {
        const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(length));
        Memory memory{&cut};
        SubstanceOutputTexture read{};
        EXPECT_FALSE(ReadProceduralCache(&ReadMemory, &memory, kTexFormatRGBA32, read, &Allocate, &Release))
            << length;
        // The stored head begins with the writer's pixel pointer. A refused read must not leave
        // that stale value in the result.
        EXPECT_EQ(read.pixels, nullptr);
    }
    // The true size is 40. 44 would be the full chain of three levels, while the head says two.
    for (int32_t size : {0, -1, 39, 41, 44, 0x7FFFFFFF, int32_t(0x80000000)})
    {
        Bytes lying = FileBytes(output, size, pixels);
        // With 48 bytes of pixels behind the head, sizes 41 and 44 are refused for disagreeing
        // with the head and not because the data runs out.
        lying.resize(lying.size() + 8);
        Memory memory{&lying};
        SubstanceOutputTexture read{};
        EXPECT_FALSE(ReadProceduralCache(&ReadMemory, &memory, kTexFormatRGBA32, read, &Allocate, &Release))
            << size;
    }
    // A head of no size at all.
    SubstanceOutputTexture zero = output;
    zero.level0Width = 0;
    const Bytes noSize = FileBytes(zero, 40, pixels);
    Memory memory{&noSize};
    SubstanceOutputTexture read{};
    EXPECT_FALSE(ReadProceduralCache(&ReadMemory, &memory, kTexFormatRGBA32, read, &Allocate, &Release));
    EXPECT_TRUE(g_Live.empty());
}
} // namespace
