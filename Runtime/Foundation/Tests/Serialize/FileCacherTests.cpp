/*
 * Exercises block caches over files and memory, the buffered reader on top of them, and resource
 * images, which let a stream store a count and an offset in place of array data. A cache hands out
 * a pointer range per locked block, and a block can be evicted only once its locks are gone; the
 * reader does this locking itself as it moves through a range. Several file tests rewrite the file
 * behind a live cache, so the bytes seen tell a cached block from a fresh read. Captured log
 * messages check the reported errors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "Runtime/Foundation/Serialize/FileCachers.h"
#include "Runtime/Foundation/Tests/Serialize/SerializeTestSupport.h"

using namespace serialize_test;

namespace
{
// Owns a fresh directory for one test and deletes it with its contents on destruction. Each test
// declares it before the cache or image, so it is destroyed after them and the files outlive their
// users.
class TempFolder
{
public:
    TempFolder()
    {
        // mkdtemp overwrites the six X characters in place with a unique suffix, so the pattern
        // has to be a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "kavra-ser-XXXXXX").string();
        m_Path = mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(m_Path); }
    std::string File(const char* name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

// Replaces the whole file. Truncation makes a shorter array leave a shorter file, which the
// short-read tests depend on when they cut 256 bytes down to 140.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Locks and unlocks in one go, so the call counts as a use in the eviction order yet leaves the
// block free to be evicted. The byte is copied before the unlock because the pointer may be relied
// on only while the lock is held. The block must hold at least one byte.
uint8_t FirstByteOfBlock(FileCacherRead& cache, uint64_t block)
{
    uint8_t* first;
    uint8_t* end;
    cache.LockCacheBlock(block, &first, &end);
    uint8_t value = *first;
    cache.UnlockCacheBlock(block);
    return value;
}
} // namespace

TEST(FileCacherRead, BlocksCoverTheFileAndTheLastOneIsShort)
{
    TempFolder folder;
    std::vector<uint8_t> bytes = PatternBytes(20000);
    WriteFile(folder.File("a"), bytes);
    FileCacherRead cache(folder.File("a").c_str(), 7168, 2);
    EXPECT_EQ(cache.GetFileLength(), 20000u);
    EXPECT_EQ(cache.GetPathName(), folder.File("a").c_str());
    // 20000 bytes in blocks of 7168 leave 20000 - 2 * 7168 = 5664 for the last one, whose end
    // pointer marks the end of the file, not of a full block.
    const uint64_t expectedSizes[] = {7168, 7168, 5664};
    for (uint64_t block = 0; block < 3; ++block)
    {
        uint8_t* first;
        uint8_t* end;
        cache.LockCacheBlock(block, &first, &end);
        ASSERT_EQ(static_cast<uint64_t>(end - first), expectedSizes[block]);
        EXPECT_EQ(std::memcmp(first, bytes.data() + block * 7168, expectedSizes[block]), 0);
        cache.UnlockCacheBlock(block);
    }
}

TEST(FileCacherRead, EvictsTheLeastRecentlyLockedBlockAndReadsItAgainLater)
{
    TempFolder folder;
    std::vector<uint8_t> bytes(3 * 64, 0);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i / 64 + 1); // block b holds b + 1
    WriteFile(folder.File("a"), bytes);
    FileCacherRead cache(folder.File("a").c_str(), 64, 2);

    // lock 0, unlock 0, lock 1, unlock 1: two blocks kept
    EXPECT_EQ(FirstByteOfBlock(cache, 0), 1);
    EXPECT_EQ(FirstByteOfBlock(cache, 1), 2);
    EXPECT_EQ(cache.GetCachedBlockCount(), 2u);
    // Locking 2 evicts block 0, the least recently locked.
    EXPECT_EQ(FirstByteOfBlock(cache, 2), 3);
    EXPECT_FALSE(cache.IsBlockCached(0));
    EXPECT_TRUE(cache.IsBlockCached(1));
    // Locking 0 again evicts block 1 and reads block 0 anew.
    EXPECT_EQ(FirstByteOfBlock(cache, 0), 1);
    EXPECT_FALSE(cache.IsBlockCached(1));
    EXPECT_TRUE(cache.IsBlockCached(2));
    // Using block 2 again makes block 0 the older one.
    EXPECT_EQ(FirstByteOfBlock(cache, 2), 3);
    EXPECT_EQ(FirstByteOfBlock(cache, 1), 2);
    EXPECT_FALSE(cache.IsBlockCached(0));
    EXPECT_EQ(cache.GetCachedBlockCount(), 2u);
}

// Small blocks are read ahead in large pieces. Whatever the order of the locks, each block holds the
// file's bytes, and a block read again after its eviction sees the file as it is then.
TEST(FileCacherRead, BlocksReadAheadHoldTheFileInAnyOrder)
{
    TempFolder folder;
    const size_t kBlock = 7168;
    std::vector<uint8_t> bytes = PatternBytes(700000);
    WriteFile(folder.File("a"), bytes);
    FileCacherRead cache(folder.File("a").c_str(), kBlock, 4);
    // Rounds up: (700000 + 7167) / 7168 = 98 blocks, numbered 0 to 97, the last one holding 700000
    // - 97 * 7168 = 4704 bytes.
    const uint64_t blockCount = (bytes.size() + kBlock - 1) / kBlock;
    std::vector<uint64_t> order;
    for (uint64_t block = 0; block < blockCount; ++block)
        order.push_back(block);
    // The comparison uses the value before the decrement, so the unsigned index runs from 97 down
    // to 0 and its wrapped value is never used.
    for (uint64_t block = blockCount; block-- > 0;)
        order.push_back(block);
    // 37 and 98 share no factor, so the products modulo 98 visit each block once, in jumps: 0, 37,
    // 74, 13, 50 and so on.
    for (uint64_t i = 0; i < blockCount; ++i)
        order.push_back((i * 37) % blockCount);
    for (uint64_t block : order)
    {
        uint8_t* first;
        uint8_t* end;
        cache.LockCacheBlock(block, &first, &end);
        const size_t expected = std::min(kBlock, bytes.size() - block * kBlock);
        ASSERT_EQ(static_cast<size_t>(end - first), expected) << block;
        ASSERT_EQ(std::memcmp(first, bytes.data() + block * kBlock, expected), 0) << block;
        cache.UnlockCacheBlock(block);
    }

    // Blocks 0 and 1 came out of one large read; block 0, evicted since, is read from the changed file.
    std::vector<uint8_t> changed(bytes.size(), 0x5A);
    WriteFile(folder.File("a"), changed);
    uint8_t* first;
    uint8_t* end;
    // Six other blocks pass through a cache of four, which pushes block 0 out if it is still
    // there.
    for (uint64_t block = 10; block < 16; ++block)
        FirstByteOfBlock(cache, block);
    ASSERT_FALSE(cache.IsBlockCached(0));
    EXPECT_EQ(FirstByteOfBlock(cache, 0), 0x5A);
    cache.LockCacheBlock(1, &first, &end);
    EXPECT_EQ(std::vector<uint8_t>(first, end), std::vector<uint8_t>(kBlock, 0x5A));
    cache.UnlockCacheBlock(1);
}

// Blocks handed out of the read-ahead window point into it. A reader that keeps one block locked while it
// locks the next (an object across a block boundary) walks the whole file: at every window boundary the
// locked block keeps its bytes, and the next block still reads right. A block cached from the window keeps
// what it held when the window is read again elsewhere, and is not read again from the (changed) file.
TEST(FileCacherRead, BlocksFromTheWindowKeepTheirBytesAcrossRefills)
{
    TempFolder folder;
    const size_t kBlock = 7168;
    std::vector<uint8_t> bytes = PatternBytes(700000);
    WriteFile(folder.File("a"), bytes);
    const uint64_t blockCount = (bytes.size() + kBlock - 1) / kBlock;
    // An ASSERT in a lambda returns from the lambda only, so after a mismatch the test goes on
    // with the next block; the streamed block number tells which one failed.
    auto expectBlock = [&](uint64_t block, const uint8_t* first, const uint8_t* end)
    {
        const size_t expected = std::min(kBlock, bytes.size() - block * kBlock);
        ASSERT_EQ(static_cast<size_t>(end - first), expected) << block;
        ASSERT_EQ(std::memcmp(first, bytes.data() + block * kBlock, expected), 0) << block;
    };
    {
        FileCacherRead cache(folder.File("a").c_str(), kBlock, 2);
        uint8_t* heldFirst = nullptr;
        uint8_t* heldEnd = nullptr;
        cache.LockCacheBlock(0, &heldFirst, &heldEnd);
        // Each turn has two blocks locked, as many as the cache's maximum. The previous block is
        // compared after the next one is locked, because a refill for the new block is what could
        // overwrite it; only then is it unlocked and the new one held.
        for (uint64_t block = 1; block < blockCount; ++block)
        {
            uint8_t* first;
            uint8_t* end;
            cache.LockCacheBlock(block, &first, &end);
            expectBlock(block, first, end);
            expectBlock(block - 1, heldFirst, heldEnd);
            cache.UnlockCacheBlock(block - 1);
            heldFirst = first;
            heldEnd = end;
        }
        // The loop unlocks the block before the current one, so the final block, 97, is still
        // locked here.
        cache.UnlockCacheBlock(blockCount - 1);
    }
    {
        FileCacherRead cache(folder.File("a").c_str(), kBlock, 2);
        // Blocks 3 and 90 start 87 * 7168 = 623616 bytes apart, so that reading the second can
        // move the window while the first is cached but no longer locked.
        FirstByteOfBlock(cache, 3);
        FirstByteOfBlock(cache, 90);
        ASSERT_TRUE(cache.IsBlockCached(3));
        // The content changes but not the length: old bytes now prove that a block came from the
        // cache, and 0x5A proves a new read.
        WriteFile(folder.File("a"), std::vector<uint8_t>(bytes.size(), 0x5A));
        uint8_t* first;
        uint8_t* end;
        for (uint64_t block : {uint64_t(3), uint64_t(90)})
        {
            cache.LockCacheBlock(block, &first, &end);
            expectBlock(block, first, end);
            cache.UnlockCacheBlock(block);
        }
        // A block not cached is read from the file as it is now.
        EXPECT_EQ(FirstByteOfBlock(cache, 50), 0x5A);
    }
}

TEST(FileCacherRead, LockedBlocksAreNeverEvicted)
{
    TempFolder folder;
    WriteFile(folder.File("a"), PatternBytes(300));
    FileCacherRead cache(folder.File("a").c_str(), 100, 2);
    uint8_t* first;
    uint8_t* end;
    cache.LockCacheBlock(0, &first, &end);
    cache.LockCacheBlock(1, &first, &end);
    // With blocks 0 and 1 locked nothing can be evicted, so the third lock takes the count past
    // the maximum of 2 instead of failing.
    cache.LockCacheBlock(2, &first, &end);
    EXPECT_EQ(cache.GetCachedBlockCount(), 3u);
    // Block 0 becomes the only unlocked block and goes at once; the cache shrinks to its maximum
    // on an unlock, without waiting for another lock.
    cache.UnlockCacheBlock(0);
    EXPECT_EQ(cache.GetCachedBlockCount(), 2u);
    EXPECT_FALSE(cache.IsBlockCached(0));
    cache.UnlockCacheBlock(1);
    cache.UnlockCacheBlock(2);
    EXPECT_EQ(cache.GetCachedBlockCount(), 2u);

    // A block locked twice stays until both locks are gone.
    cache.LockCacheBlock(1, &first, &end);
    cache.LockCacheBlock(1, &first, &end);
    cache.UnlockCacheBlock(1);
    // Blocks 1 and 2 are cached at this point. Block 1 still has one of its two locks, so block 2
    // has to make room for block 0.
    cache.LockCacheBlock(0, &first, &end);
    cache.UnlockCacheBlock(0);
    EXPECT_TRUE(cache.IsBlockCached(1));
    EXPECT_FALSE(cache.IsBlockCached(2));
    cache.UnlockCacheBlock(1);
}

// Long mixed runs of locks and unlocks against a plain model of the cache: the least recently locked
// unlocked block goes first, locked blocks stay (the count may then pass the maximum until they are
// unlocked), and every locked block keeps its bytes while others come and go.
TEST(FileCacherRead, MixedLocksFollowTheLeastRecentlyLockedModel)
{
    struct Run
    {
        uint64_t maximumBlocks;
        uint64_t fileBlocks;
        uint32_t seed;
    };
    // In each run the file has more blocks than the cache may keep, so evictions are needed; the
    // first run keeps a single block of four.
    const Run runs[] = {{1, 4, 1}, {2, 6, 2}, {3, 8, 3}, {4, 5, 4}, {2, 3, 5}};
    const uint64_t kBlock = 64;
    for (const Run& run : runs)
    {
        SCOPED_TRACE(run.seed);
        TempFolder folder;
        // 17 bytes short of full blocks: with four blocks the file has 239 bytes and its last
        // block 239 - 192 = 47, so a partial block takes part in the run too.
        const std::vector<uint8_t> bytes = PatternBytes(size_t(run.fileBlocks * kBlock - 17));
        WriteFile(folder.File("a"), bytes);
        FileCacherRead cache(folder.File("a").c_str(), kBlock, run.maximumBlocks);

        // The stamp is the time of the latest lock and decides the eviction order; unlocking
        // leaves it alone.
        struct ModelBlock
        {
            int locks;
            uint32_t stamp;
        };
        std::map<uint64_t, ModelBlock> model;
        uint32_t clock = 0;
        // Removes the unlocked entry with the smallest stamp, or nothing if all are locked. In
        // that case the model grows past the maximum, just as the cache is expected to.
        auto evictOldest = [&] {
            auto oldest = model.end();
            for (auto it = model.begin(); it != model.end(); ++it)
                if (it->second.locks == 0 && (oldest == model.end() || it->second.stamp < oldest->second.stamp))
                    oldest = it;
            if (oldest != model.end())
                model.erase(oldest);
        };
        // One open lock with the range it returned. The same block can appear several times, once
        // for each lock.
        struct Held
        {
            uint64_t block;
            uint8_t* first;
            uint8_t* end;
        };
        std::vector<Held> held;
        uint32_t state = run.seed * 2654435761u;
        // A linear congruential step on wrapping 32-bit arithmetic. The low bits of such a
        // generator have short periods, the lowest merely alternating, so eight of them are
        // shifted out before the values are reduced with %.
        auto next = [&] {
            state = state * 1664525u + 1013904223u;
            return state >> 8;
        };
        for (int step = 0; step < 600; ++step)
        {
            // With nothing held only a lock is possible, and with five held an unlock is forced;
            // otherwise a drawn bit decides. Five is above the maximum of each run, so the limit
            // can be passed.
            const bool lock = held.empty() || (held.size() < 5 && next() % 2 == 0);
            if (lock)
            {
                const uint64_t block = next() % run.fileBlocks;
                auto it = model.find(block);
                if (it == model.end())
                {
                    // Room is made before the new entry goes in. Inserted first, it would have no
                    // locks and stamp 0 and be picked as the oldest itself.
                    if (model.size() >= run.maximumBlocks)
                        evictOldest();
                    it = model.emplace(block, ModelBlock{0, 0}).first;
                }
                // Locking a cached block renews its stamp as well, so reuse moves it to the back
                // of the eviction order.
                it->second.stamp = ++clock;
                ++it->second.locks;
                Held h{block, nullptr, nullptr};
                cache.LockCacheBlock(block, &h.first, &h.end);
                held.push_back(h);
            }
            else
            {
                const size_t pick = next() % held.size();
                const uint64_t block = held[pick].block;
                held.erase(held.begin() + long(pick));
                ModelBlock& entry = model.at(block);
                // The entry evicted here is the one just unlocked, since the count is above the
                // maximum only while all entries are locked. With a maximum of 1 and blocks 0 and
                // 2 locked, unlocking 0 removes 0. The reference in entry is then dead and must
                // not be used further down.
                if (--entry.locks == 0 && model.size() > run.maximumBlocks)
                    evictOldest();
                cache.UnlockCacheBlock(block);
            }
            ASSERT_EQ(cache.GetCachedBlockCount(), model.size()) << step;
            // Checks each block of the file, since equal counts alone could hide that a different
            // block was evicted.
            for (uint64_t block = 0; block < run.fileBlocks; ++block)
                ASSERT_EQ(cache.IsBlockCached(block), model.count(block) != 0) << step << " " << block;
            // Ranges handed out in earlier steps are compared again after each step, which catches
            // a cache that moves or reuses the memory of a locked block.
            for (const Held& h : held)
            {
                const size_t expected = size_t(std::min<uint64_t>(kBlock, bytes.size() - h.block * kBlock));
                ASSERT_EQ(size_t(h.end - h.first), expected) << step;
                ASSERT_EQ(std::memcmp(h.first, bytes.data() + h.block * kBlock, expected), 0) << step;
            }
        }
        // Up to five locks can be left over; releasing them has to bring the count back to the
        // maximum without a further lock.
        for (const Held& h : held)
            cache.UnlockCacheBlock(h.block);
        EXPECT_LE(cache.GetCachedBlockCount(), run.maximumBlocks);
    }
}

TEST(FileCacherRead, MissingFileIsReportedAndReadsAsEmpty)
{
    TempFolder folder;
    CapturedLog log;
    std::string path = folder.File("missing");
    // Failing to open is logged, not fatal: the cache is still built and has length 0.
    FileCacherRead cache(path.c_str(), 64, 2);
    EXPECT_EQ(cache.GetFileLength(), 0u);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Could not open file " + path + " for read"});
    log.Clear();
    EXPECT_EQ(cache.GetAddressOfMemory(), nullptr);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{
                                  "GetAddressOfMemory called on CacheReaderBase which does not support it"});
}

TEST(FileCacherRead, ShortReadsGiveZerosAndAreNotKept)
{
    TempFolder folder;
    std::vector<uint8_t> bytes = PatternBytes(256);
    WriteFile(folder.File("a"), bytes);
    FileCacherRead cache(folder.File("a").c_str(), 128, 2);
    // The cache was built when the file had 256 bytes; now 140 remain. Block 1 spans 128 to 255,
    // so 12 of its bytes still exist and 116 are missing, yet the range handed out keeps its full
    // 128 bytes.
    WriteFile(folder.File("a"), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 140));

    CapturedLog log;
    uint8_t* first;
    uint8_t* end;
    cache.LockCacheBlock(1, &first, &end);
    ASSERT_EQ(end - first, 128);
    EXPECT_EQ(std::memcmp(first, bytes.data() + 128, 12), 0);
    EXPECT_EQ(std::vector<uint8_t>(first + 12, end), std::vector<uint8_t>(116, 0));
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Could not read 128 bytes at position 128 of file " +
                                                       folder.File("a")});
    cache.UnlockCacheBlock(1);
    // The unlock drops the block although the cache has room for it, so its zeros cannot be handed
    // to a later lock.
    EXPECT_FALSE(cache.IsBlockCached(1));

    // Once the file is whole again the block reads completely.
    WriteFile(folder.File("a"), bytes);
    cache.LockCacheBlock(1, &first, &end);
    EXPECT_EQ(std::memcmp(first, bytes.data() + 128, 128), 0);
    cache.UnlockCacheBlock(1);
    EXPECT_TRUE(cache.IsBlockCached(1));
}

// A reader that keeps its block between ranges lets go of one a short read filled with zeros, so the next
// range reads the file again instead of the zeros; an intact block stays locked from range to range.
TEST(FileCacherRead, AKeptReaderLetsGoOfABlockAShortReadFilled)
{
    TempFolder folder;
    std::vector<uint8_t> bytes = PatternBytes(256);
    WriteFile(folder.File("a"), bytes);
    FileCacherRead cache(folder.File("a").c_str(), 128, 2);
    WriteFile(folder.File("a"), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 140));

    CapturedLog log;
    BufferedCacheReader reader;
    // With this set the reader can keep its block locked after End, so a following range in the
    // same block finds it still there.
    reader.SetKeepsBlock(true);
    std::vector<uint8_t> out(8);
    reader.InitRead(cache, 144, 16);
    reader.Read(out.data(), out.size());
    EXPECT_EQ(out, std::vector<uint8_t>(8, 0));
    // 144 + 8: End gives the position reached, not the end of the announced range, which is 160.
    // Position 144 lies behind the cut at 140, which is why all eight bytes were zero.
    EXPECT_EQ(reader.End(), 152u);
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_FALSE(cache.IsBlockCached(1));

    WriteFile(folder.File("a"), bytes);
    reader.InitRead(cache, 144, 16);
    reader.Read(out.data(), out.size());
    EXPECT_EQ(out, std::vector<uint8_t>(bytes.begin() + 144, bytes.begin() + 152));
    EXPECT_EQ(reader.End(), 152u);
    EXPECT_TRUE(cache.IsBlockIntact(1));
    EXPECT_TRUE(cache.IsBlockCached(1));
    // Carries on at the position End returned, inside the same block 1; the log count at the end
    // shows that no further read fell short.
    reader.InitRead(cache, 152, 8);
    reader.Read(out.data(), out.size());
    EXPECT_EQ(out, std::vector<uint8_t>(bytes.begin() + 152, bytes.begin() + 160));
    reader.End();
    // Gives up the lock that outlasts End while the reader keeps its block.
    reader.Release();
    EXPECT_EQ(log.Count(), 1u);
}

TEST(FileCacherRead, DirectReadPastTheEndIsReportedAndZeroFilled)
{
    TempFolder folder;
    std::vector<uint8_t> bytes = PatternBytes(100);
    WriteFile(folder.File("a"), bytes);
    FileCacherRead cache(folder.File("a").c_str(), 64, 2);
    CapturedLog log;
    // Prefilled with 0xEE so that zeros in the tail must have been written by the read. Of the 20
    // bytes at 90 the file has only ten, 90 to 99.
    std::vector<uint8_t> out(20, 0xEE);
    cache.DirectRead(out.data(), 90, 20);
    EXPECT_EQ(std::memcmp(out.data(), bytes.data() + 90, 10), 0);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 10, out.end()), std::vector<uint8_t>(10, 0));
    ASSERT_EQ(log.Count(), 2u);
    EXPECT_EQ(log.Messages()[0], "m_FileSize - position < size");
}

TEST(FileCacherRead, BufferedReaderCrossesManyBlocksThroughTheFile)
{
    TempFolder folder;
    std::vector<uint8_t> bytes = PatternBytes(20000);
    WriteFile(folder.File("a"), bytes);
    FileCacherRead cache(folder.File("a").c_str(), 7168, 2);
    BufferedCacheReader reader;
    // The 17000 bytes read run from block 0 to position 17999 in block 2, crossing 7168 and 14336.
    // The three-byte read first makes the large one start at 1003. The range would reach to 19000,
    // but End returns 18000, where reading stopped.
    reader.InitRead(cache, 1000, 18000);
    std::vector<uint8_t> out(17000);
    reader.Read(out.data(), 3);
    reader.Read(out.data() + 3, out.size() - 3);
    EXPECT_EQ(out, std::vector<uint8_t>(bytes.begin() + 1000, bytes.begin() + 18000));
    EXPECT_EQ(reader.End(), 18000u);
    EXPECT_LE(cache.GetCachedBlockCount(), 2u);
}

TEST(ReadThroughBlocks, CopiesAcrossBlocksAndNothingForZeroBytes)
{
    TempFolder folder;
    std::vector<uint8_t> bytes = PatternBytes(20000);
    WriteFile(folder.File("a"), bytes);
    FileCacherRead cache(folder.File("a").c_str(), 7168, 2);
    std::vector<uint8_t> out(10, 0xEE);
    // Bytes 7165 to 7167 come from block 0 and the other seven from block 1.
    ReadThroughBlocks(cache, out.data(), 7165, 10);
    EXPECT_EQ(out, std::vector<uint8_t>(bytes.begin() + 7165, bytes.begin() + 7175));
    EXPECT_TRUE(cache.IsBlockCached(0));
    EXPECT_TRUE(cache.IsBlockCached(1));

    std::vector<uint8_t> untouched(4, 0xEE);
    ReadThroughBlocks(cache, untouched.data(), 5, 0);
    EXPECT_EQ(untouched, std::vector<uint8_t>(4, 0xEE));
}

TEST(MemoryCacherReadBlocks, LastBlockHoldsTheRemainder)
{
    std::vector<uint8_t> storage = PatternBytes(3 * 102400);
    uint8_t* blocks[3] = {storage.data(), storage.data() + 102400, storage.data() + 204800};
    // The stream is shorter than the 307200 bytes of storage, so block 2 ends after 250000 -
    // 204800 = 45200 bytes.
    MemoryCacherReadBlocks cache(blocks, 250000, 102400);
    uint8_t* first;
    uint8_t* end;
    cache.LockCacheBlock(2, &first, &end);
    EXPECT_EQ(end - first, 45200);
    cache.UnlockCacheBlock(2);
    EXPECT_EQ(cache.GetPathName(), "none");
    EXPECT_EQ(cache.GetAddressOfMemory(), storage.data());

    std::vector<uint8_t> out(1000);
    // Crosses the boundary at 102400: 400 bytes from block 0, then 600 from block 1.
    cache.DirectRead(out.data(), 102000, 1000);
    EXPECT_EQ(out, std::vector<uint8_t>(storage.begin() + 102000, storage.begin() + 103000));
}

TEST(MemoryCacherReadBlocks, ScatteredBlocksReadAsOneStream)
{
    // Blocks that do not lie next to each other, as the cloning writer hands them out.
    std::vector<std::vector<uint8_t>> owned;
    std::vector<uint8_t> bytes = PatternBytes(1000);
    std::vector<uint8_t*> blocks;
    for (size_t i = 0; i < 1000; i += 256)
    {
        owned.emplace_back(bytes.begin() + static_cast<ptrdiff_t>(i),
                           bytes.begin() + static_cast<ptrdiff_t>(std::min<size_t>(i + 256, 1000)));
        // The last piece has only 1000 - 768 = 232 bytes and is padded to the full block size.
        // Resizing can move its bytes, so the block addresses are gathered afterwards.
        owned.back().resize(256);
    }
    for (auto& block : owned)
        blocks.push_back(block.data());
    MemoryCacherReadBlocks cache(blocks.data(), 1000, 256);
    BufferedCacheReader reader;
    reader.InitRead(cache, 0, 1000);
    std::vector<uint8_t> out(1000);
    reader.Read(out.data(), 100);
    reader.Read(out.data() + 100, 900);
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(reader.End(), 1000u);
}

namespace
{
struct ImageUser
{
    std::string m_Name;
    std::vector<uint8_t> m_Bytes;
    std::vector<float> m_Floats;
    int32_t m_After = 0;
    ResourceImage* m_Image = nullptr;
    static const char* GetTypeString() { return "ImageUser"; }
    // The image is requested again before each array, while m_After has no request and comes from
    // the stream itself. A null image is passed on as well, which the error test below uses. The
    // requests sit under if constexpr, so they are not instantiated for a writing pass.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsReading())
            transfer.RequestResourceImage(m_Image);
        transfer.Transfer(m_Name, "m_Name");
        if constexpr (TransferFunction::IsReading())
            transfer.RequestResourceImage(m_Image);
        transfer.Transfer(m_Bytes, "m_Bytes");
        if constexpr (TransferFunction::IsReading())
            transfer.RequestResourceImage(m_Image);
        transfer.Transfer(m_Floats, "m_Floats");
        transfer.Transfer(m_After, "m_After");
    }
};

// Lays words out lowest byte first, as the stream stores them: 77 becomes 4D 00 00 00. The cast to
// unsigned turns -1 into four FF bytes.
std::vector<uint8_t> Placeholders(std::initializer_list<int32_t> words)
{
    std::vector<uint8_t> bytes;
    for (int32_t w : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(uint32_t(w) >> (8 * i)));
    return bytes;
}
} // namespace

TEST(ResourceImage, ArraysInTheImageAreCopiedIntoTheFields)
{
    TempFolder folder;
    // The floats are little endian: 00 00 80 3F is 1.0 and 00 00 00 40 is 2.0. They start at
    // offset 8, behind five letters and three single bytes.
    std::vector<uint8_t> image = {'h', 'e', 'l', 'l', 'o', 1, 2, 3, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40};
    WriteFile(folder.File("a.resS"), image);
    ResourceImage loaded(folder.File("a.resS").c_str(), false);
    ASSERT_TRUE(loaded.IsLoaded());
    EXPECT_EQ(loaded.GetSize(), 16u);

    // (count, offset) pairs: "hello" at 0, 3 bytes at 5, 2 floats at 8; then 77.
    std::vector<uint8_t> bytes = Placeholders({5, 0, 3, 5, 2, 8, 77});
    ImageUser user;
    user.m_Image = &loaded;
    CapturedLog log;
    EXPECT_EQ(ReadFromBytes(user, bytes), bytes.size());
    EXPECT_EQ(user.m_Name, "hello");
    EXPECT_EQ(user.m_Bytes, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(user.m_Floats, (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(user.m_After, 77);
    EXPECT_EQ(log.Count(), 0u);
}

TEST(ResourceImage, MissingOrShortImagesGiveAnErrorAndNoData)
{
    TempFolder folder;
    WriteFile(folder.File("short.resS"), {1, 2, 3, 4});
    ResourceImage shortImage(folder.File("short.resS").c_str(), false);
    CapturedLog log;
    ResourceImage missing(folder.File("missing.resS").c_str(), false);
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Resource image couldn't be loaded completely"});

    // An image with the messages it should cause, one per array in the order of the transfers.
    struct Case
    {
        ResourceImage* image;
        std::vector<std::string> messages;
    };
    // The first of three requests on a 4-byte image. Sizes are reported in bytes, not elements, so
    // the two floats appear as 8 bytes.
    std::string tooShort = "Resource image '" + folder.File("short.resS") +
                           "' is too short: 5 bytes at offset 0 requested, 4 available.";
    const Case cases[] = {
        {nullptr, std::vector<std::string>(3, "Resource image for 'test.bytes' couldn't be loaded!")},
        {&missing, std::vector<std::string>(3, "Resource image for 'test.bytes' couldn't be loaded!")},
        {&shortImage,
         {tooShort,
          "Resource image '" + folder.File("short.resS") +
              "' is too short: 3 bytes at offset 5 requested, 4 available.",
          "Resource image '" + folder.File("short.resS") +
              "' is too short: 8 bytes at offset 8 requested, 4 available."}},
    };
    std::vector<uint8_t> bytes = Placeholders({5, 0, 3, 5, 2, 8, 77});
    for (const Case& c : cases)
    {
        log.Clear();
        ImageUser user;
        // Old values show that a failed request empties a field instead of leaving it. The final
        // word still reads 77, so the count and offset are consumed on failure too.
        user.m_Name = "old";
        user.m_Bytes = {9};
        user.m_Floats = {9.0f};
        user.m_Image = c.image;
        EXPECT_EQ(ReadFromBytes(user, bytes), bytes.size());
        EXPECT_EQ(user.m_Name, "");
        EXPECT_TRUE(user.m_Bytes.empty());
        EXPECT_TRUE(user.m_Floats.empty());
        EXPECT_EQ(user.m_After, 77);
        EXPECT_EQ(log.Messages(), c.messages);
    }
}

TEST(ResourceImage, DeferredImagesDescribeWhereStreamedDataLies)
{
    ResourceImage deferred("Data/level0.resS", true);
    EXPECT_FALSE(deferred.IsLoaded());
    std::vector<uint8_t> bytes(8);
    VectorCacheReader cache(bytes, 8);
    BufferedCacheReader reader;
    reader.InitRead(cache, 0, 8);
    // The path in the result comes from this image, so the request has to precede the query;
    // offset and size are the arguments of the query itself.
    reader.RequestResourceImage(&deferred);
    StreamedResourceInfo info;
    ASSERT_TRUE(reader.GetStreamedResourceInfo(4096, 1000, info));
    EXPECT_EQ(info.offset, 4096u);
    EXPECT_EQ(info.size, 1000u);
    EXPECT_EQ(info.path, "Data/level0.resS");
    reader.End();
}

namespace
{
// A byte array through the byte-array transfer of both binary passes, an aligned word after it.
struct ByteArrayUser
{
    DynamicArray<uint8_t> m_Code{kMemDynamicArray};
    int32_t m_After = 0;
    ResourceImage* m_Image = nullptr;
    static const char* GetTypeString() { return "ByteArrayUser"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsReading())
            if (m_Image != nullptr)
                transfer.RequestResourceImage(m_Image);
        transfer.TransferUInt8DynamicArray(m_Code);
        // Keeps the following word aligned in both passes: a count and five bytes take 9 bytes and
        // are padded to 12.
        transfer.Align();
        transfer.Transfer(m_After, "m_After");
    }
};
} // namespace

TEST(ByteArrayTransfer, CountThenBytesThenPaddingRoundTrip)
{
    ByteArrayUser user;
    user.m_Code = {7, 8, 9, 10, 11};
    user.m_After = 77;
    const std::vector<uint8_t> bytes = WriteToBytes(user);
    std::vector<uint8_t> expected = Placeholders({5});
    expected.insert(expected.end(), {7, 8, 9, 10, 11, 0, 0, 0});
    const std::vector<uint8_t> after = Placeholders({77});
    expected.insert(expected.end(), after.begin(), after.end());
    EXPECT_EQ(bytes, expected);

    // Read into an array that holds more: exactly the stored count remains.
    ByteArrayUser copy;
    copy.m_Code = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(ReadFromBytes(copy, bytes), bytes.size());
    EXPECT_EQ(std::vector<uint8_t>(copy.m_Code.begin(), copy.m_Code.end()), (std::vector<uint8_t>{7, 8, 9, 10, 11}));
    EXPECT_TRUE(copy.m_Code.owns_data());
    EXPECT_EQ(copy.m_After, 77);

    // Into an empty array the capacity is exactly the count.
    ByteArrayUser fresh;
    EXPECT_EQ(ReadFromBytes(fresh, bytes), bytes.size());
    EXPECT_EQ(fresh.m_Code.capacity(), 5u);
}

TEST(ByteArrayTransfer, ACountBeyondTheStreamGivesAnEmptyArray)
{
    CapturedLog log;
    ByteArrayUser user;
    user.m_Code = {1, 2};
    // The count claims 1000 bytes where only eight follow.
    const std::vector<uint8_t> bytes = Placeholders({1000, 1, 2});
    ReadFromBytes(user, bytes);
    EXPECT_TRUE(user.m_Code.empty());
    EXPECT_EQ(log.Count(), 1u);
}

TEST(ByteArrayTransfer, FromAResourceImageTheBytesAreBorrowedAndTheRequestCleared)
{
    TempFolder folder;
    WriteFile(folder.File("code.resS"), {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5});
    // Declared before the user because m_Code will point into the image's memory, so the image has
    // to be destroyed last.
    ResourceImage image(folder.File("code.resS").c_str(), false);
    ASSERT_TRUE(image.IsLoaded());

    // (count 3, offset 2), then the word after: read from the stream, not the image.
    const std::vector<uint8_t> bytes = Placeholders({3, 2, 77});
    ByteArrayUser user;
    user.m_Code = {1, 2, 3, 4};
    user.m_Image = &image;
    CapturedLog log;
    EXPECT_EQ(ReadFromBytes(user, bytes), bytes.size());
    EXPECT_EQ(log.Count(), 0u);
    ASSERT_EQ(user.m_Code.size(), 3u);
    EXPECT_FALSE(user.m_Code.owns_data());
    EXPECT_EQ(user.m_Code.data(), image.GetData() + 2);
    EXPECT_EQ(user.m_After, 77);

    // Written out, borrowed bytes are stored like owned ones.
    std::vector<uint8_t> expected = Placeholders({3});
    expected.insert(expected.end(), {0xA2, 0xA3, 0xA4, 0});
    const std::vector<uint8_t> after = Placeholders({77});
    expected.insert(expected.end(), after.begin(), after.end());
    EXPECT_EQ(WriteToBytes(user), expected);

    // A later plain read takes memory of its own and never writes into the image.
    user.m_Image = nullptr;
    // The stored count equals the size of the borrowed array, so the new bytes would fit in place.
    // Writing there would turn the image's byte 2 from A2 into 1.
    const std::vector<uint8_t> plain = [] {
        std::vector<uint8_t> b = Placeholders({3});
        b.insert(b.end(), {1, 2, 3, 0});
        const std::vector<uint8_t> tail = Placeholders({5});
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    }();
    EXPECT_EQ(ReadFromBytes(user, plain), plain.size());
    EXPECT_TRUE(user.m_Code.owns_data());
    EXPECT_EQ(std::vector<uint8_t>(user.m_Code.begin(), user.m_Code.end()), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(image.GetData()[2], 0xA2);
    EXPECT_EQ(user.m_After, 5);
}

TEST(ByteArrayTransfer, AnOffsetPastTheImageGivesAnErrorAndAnEmptyArray)
{
    TempFolder folder;
    WriteFile(folder.File("code.resS"), {1, 2, 3, 4});
    ResourceImage image(folder.File("code.resS").c_str(), false);
    // For an image of 4 bytes, {1, 4} starts right at its end and {2, 3} runs one byte over, 3 + 2
    // = 5; then come a negative offset, a negative count and a count far beyond the image.
    const struct
    {
        int32_t count;
        int32_t offset;
    } cases[] = {{1, 4}, {2, 3}, {1, -1}, {-1, 0}, {INT32_MAX, 0}};
    for (const auto& c : cases)
    {
        CapturedLog log;
        ByteArrayUser user;
        user.m_Code = {9};
        user.m_Image = &image;
        const std::vector<uint8_t> bytes = Placeholders({c.count, c.offset, 77});
        EXPECT_EQ(ReadFromBytes(user, bytes), bytes.size());
        EXPECT_TRUE(user.m_Code.empty()) << c.count << " at " << c.offset;
        EXPECT_EQ(log.Count(), 1u) << c.count << " at " << c.offset;
        EXPECT_EQ(user.m_After, 77);
    }
}
