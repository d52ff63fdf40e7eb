/*
 * Runs the block-cached binary reader and writer against in-memory caches that record which blocks
 * were locked, how many locks are still held and which ranges were read directly. A reader goes
 * through InitRead, an optional move, reads and End; a writer goes through InitWrite, writes and
 * CompleteWriting. Bounds failures show up as captured log messages, zeroed output and an end
 * position that stops at the failed read. The larger tests do the same work in two ways and
 * compare the results: a kept block against fresh readers, one long write against block-sized
 * pieces, and Transfer against a plain resize and read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Tests/Serialize/SerializeTestSupport.h"

using namespace serialize_test;

namespace
{
// Copies n bytes starting at first. The caller must keep first + n within bytes.size(), because
// the iterators are formed without a check.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t first, size_t n)
{
    return std::vector<uint8_t>(bytes.begin() + static_cast<ptrdiff_t>(first),
                                bytes.begin() + static_cast<ptrdiff_t>(first + n));
}
} // namespace

TEST(BufferedCacheReader, FourByteReadAcrossOneBoundary)
{
    std::vector<uint8_t> bytes = PatternBytes(600);
    VectorCacheReader cache(bytes, 256);
    BufferedCacheReader reader;
    reader.InitRead(cache, 0, 600);
    // Two bytes are left in block 0 (254 and 255), so the four-byte value has to take its other
    // two (256 and 257) from block 1.
    reader.SetPosition(254);
    uint32_t value = 0;
    reader.ReadValue(value);
    EXPECT_EQ(std::memcmp(&value, bytes.data() + 254, 4), 0);
    EXPECT_EQ(cache.locks, (std::vector<uint64_t>{0, 1}));
    // Two locks were taken but one is held, so block 0 was given back when the reader moved on to
    // block 1.
    EXPECT_EQ(cache.lockedNow, 1);
    EXPECT_EQ(reader.GetPosition(), 258u);
    EXPECT_EQ(reader.End(), 258u);
    EXPECT_EQ(cache.lockedNow, 0);
    // The first End released the block, so this second call has to report the position without
    // one.
    EXPECT_EQ(reader.End(), 258u);
    EXPECT_EQ(reader.GetPosition(), 258u);
}

TEST(BufferedCacheReader, LongReadUsesOneDirectReadForTheWholeBlocks)
{
    std::vector<uint8_t> bytes = PatternBytes(1200);
    VectorCacheReader cache(bytes, 256);
    BufferedCacheReader reader;
    reader.InitRead(cache, 0, 1200);
    reader.SetPosition(100);
    std::vector<uint8_t> out(1000);
    reader.Read(out.data(), out.size());
    EXPECT_EQ(out, Slice(bytes, 100, 1000));
    // The range [100, 1100) splits into 156 bytes from block 0, blocks 1 to 3 as one direct read
    // of 768 bytes at 256, and 76 bytes from block 4, which starts at 1024.
    EXPECT_EQ(cache.directReads, (std::vector<VectorCacheReader::Range>{{256, 768}}));
    EXPECT_EQ(cache.locks.back(), 4u);
    EXPECT_EQ(reader.End(), 1100u);
}

// Reads of every size crossing 0, 1, 2 and many block boundaries, from every phase within a block,
// with small blocks so that the cases stay short.
TEST(BufferedCacheReader, ReadsCrossingAnyNumberOfBlocksMatchTheSource)
{
    // 301 is a multiple of none of the block sizes, so the last block is partial in every round: 5
    // bytes of 8, 13 of 16 or 45 of 64.
    const std::vector<uint8_t> bytes = PatternBytes(301);
    for (uint64_t blockSize : {8u, 16u, 64u})
    {
        // Two blocks' worth of starts gives each offset within a block twice, once in block 0 and
        // once after Skip has moved into block 1.
        for (size_t start = 0; start < 2 * blockSize; ++start)
        {
            for (size_t n : {size_t(1), size_t(3), size_t(blockSize), size_t(blockSize + 5),
                             size_t(3 * blockSize + 1), size_t(301 - 2 * blockSize)})
            {
                // Only 64-byte blocks reach this: their 3 * 64 + 1 = 193 bytes fit from starts up
                // to 108, while the other sizes fit from every start.
                if (start + n > bytes.size())
                    continue;
                VectorCacheReader cache(bytes, blockSize);
                BufferedCacheReader reader;
                reader.InitRead(cache, 0, bytes.size());
                reader.Skip(start);
                std::vector<uint8_t> out(n);
                reader.Read(out.data(), n);
                ASSERT_EQ(out, Slice(bytes, start, n)) << blockSize << " " << start << " " << n;
                uint16_t next = 0;
                // A second read shows that the long one left the position and the current block in
                // step. It is left out when fewer than two bytes remain, as with block size 8,
                // start 15 and n 285, which ends at 300.
                if (start + n + 2 <= bytes.size())
                {
                    reader.ReadValue(next);
                    ASSERT_EQ(std::memcmp(&next, bytes.data() + start + n, 2), 0);
                }
                // Whether a block is still held after the reads is left open here; more than one
                // would mean that an earlier block was not given back.
                EXPECT_LE(cache.lockedNow, 1);
                reader.End();
                EXPECT_EQ(cache.lockedNow, 0);
            }
        }
    }
}

TEST(BufferedCacheReader, ReadingToTheExactEndOfTheLastBlockNeverLocksPastTheContent)
{
    std::vector<uint8_t> bytes = PatternBytes(512);
    VectorCacheReader cache(bytes, 256);
    CapturedLog log;
    BufferedCacheReader reader;
    reader.InitRead(cache, 0, 512);
    std::vector<uint8_t> out(512);
    reader.Read(out.data(), 512);
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(reader.End(), 512u);
    // Blocks 0 and 1 hold all 512 bytes. A reader that moved on as soon as it had used byte 511
    // would ask for block 2, which has no content.
    for (uint64_t block : cache.locks)
        EXPECT_LT(block, 2u);
    EXPECT_EQ(log.Count(), 0u);
}

TEST(BufferedCacheReader, ReadPastTheRangeLogsOnceAndZeroesEveryLaterRead)
{
    std::vector<uint8_t> bytes = PatternBytes(300);
    VectorCacheReader cache(bytes, 256);
    CapturedLog log;
    BufferedCacheReader reader;
    reader.InitRead(cache, 0, 100);
    // The value would end at 102. Block 0 and the file both hold those bytes, so it is the range
    // end of 100 that must stop the read.
    reader.SetPosition(98);
    uint32_t value = 0xFFFFFFFF;
    reader.ReadValue(value);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{CorruptionMessage("test.bytes", 102, ">", 100)}));

    // Later reads give zeros even where the locked block still holds bytes, and log nothing more.
    reader.SetPosition(10);
    uint8_t byte = 0xFF;
    reader.Read(&byte, 1);
    EXPECT_EQ(byte, 0);
    // This read would overrun the range as well, from 10 to 310, yet the log count below stays at
    // one.
    std::vector<uint8_t> out(300, 0xFF);
    reader.Read(out.data(), out.size());
    EXPECT_EQ(out, std::vector<uint8_t>(300, 0));
    reader.Skip(4);
    reader.Align();
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_EQ(log.Count(), 1u);
    // The end position is 98, where the failed read began. The SetPosition(10), the two reads, the
    // Skip and the Align that came after the failure have not changed it.
    EXPECT_EQ(reader.End(), 98u);
}

TEST(BufferedCacheReader, EveryBoundsTestHasItsMessage)
{
    std::vector<uint8_t> bytes = PatternBytes(300);
    struct Case
    {
        uint64_t rangeFirst, rangeSize, readAt, n;
        std::string message;
    };
    // The first range claims 400 bytes of a 300-byte file, so 296 + 8 = 304 is reported against
    // the content size. In the second, 96 + 8 = 104 passes the range end. In the third the read
    // starts at 30, before the range's first byte at 40, and the message gives the start of the
    // read instead of its end.
    const Case cases[] = {
        {0, 400, 296, 8, CorruptionMessage("test.bytes", 304, ">", 300)},
        {0, 100, 96, 8, CorruptionMessage("test.bytes", 104, ">", 100)},
        {40, 100, 30, 4, CorruptionMessage("test.bytes", 30, "<", 40)},
    };
    for (const Case& c : cases)
    {
        VectorCacheReader cache(bytes, 64);
        CapturedLog log;
        BufferedCacheReader reader;
        reader.InitRead(cache, c.rangeFirst, c.rangeSize);
        reader.SetPosition(c.readAt);
        std::vector<uint8_t> out(c.n, 0xFF);
        reader.Read(out.data(), out.size());
        // Comparing the whole list also proves that one bad read logs exactly one message, even
        // where several limits could be tested.
        EXPECT_EQ(log.Messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(out, std::vector<uint8_t>(c.n, 0));
        reader.End();
    }
}

// A later block is cut to the range end too, so the inline path cannot read past the range.
TEST(BufferedCacheReader, BlocksLockedLaterStopAtTheRangeEnd)
{
    std::vector<uint8_t> bytes = PatternBytes(600);
    VectorCacheReader cache(bytes, 256);
    CapturedLog log;
    BufferedCacheReader reader;
    // The range ends 44 bytes into block 1, which itself goes on to 512. After 296 bytes four are
    // left in the range, so the eight-byte value would end at 304, inside the block but outside
    // the range.
    reader.InitRead(cache, 0, 300);
    std::vector<uint8_t> out(296);
    reader.Read(out.data(), out.size());
    EXPECT_EQ(log.Count(), 0u);
    uint64_t value = ~uint64_t(0);
    reader.ReadValue(value);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{CorruptionMessage("test.bytes", 304, ">", 300)});
}

TEST(BufferedCacheReader, AlignRoundsTheBlockOffsetUpToFour)
{
    std::vector<uint8_t> bytes = PatternBytes(64);
    VectorCacheReader cache(bytes, 16);
    BufferedCacheReader reader;
    reader.InitRead(cache, 0, 64);
    // Position 21 is offset 5 in the 16-byte block 1. Rounding the offset up to 8 gives 16 + 8 =
    // 24, and a second Align finds a multiple of four and stays there.
    reader.SetPosition(21);
    reader.Align();
    EXPECT_EQ(reader.GetPosition(), 24u);
    reader.Align();
    EXPECT_EQ(reader.GetPosition(), 24u);
    reader.End();
}

TEST(BufferedCacheReader, RangeInsideTheFileStartsAtItsFirstByte)
{
    std::vector<uint8_t> bytes = PatternBytes(1000);
    VectorCacheReader cache(bytes, 128);
    BufferedCacheReader reader;
    // No SetPosition follows, so InitRead itself must place the reader at 300, which is 44 bytes
    // into block 2. Positions count from the start of the file, hence the end at 800 and not 500.
    reader.InitRead(cache, 300, 500);
    std::vector<uint8_t> out(500);
    reader.Read(out.data(), out.size());
    EXPECT_EQ(out, Slice(bytes, 300, 500));
    EXPECT_EQ(reader.End(), 800u);
}

TEST(BufferedCacheWriter, SixHundredBytesGoInPiecesOfOneBlock)
{
    std::vector<uint8_t> bytes = PatternBytes(600);
    VectorCacheWriter cache(256);
    BufferedCacheWriter writer;
    writer.InitWrite(cache);
    writer.Write(bytes.data(), bytes.size());
    // The 600 bytes fall into blocks as 256 + 256 + 88. Block 2 stays locked after the write,
    // since later writes may continue in it.
    EXPECT_EQ(cache.locks, (std::vector<uint64_t>{0, 1, 2}));
    EXPECT_EQ(cache.lockedBlock, 2u);
    EXPECT_EQ(cache.lockedNow, 1);
    EXPECT_EQ(writer.GetPosition(), 600u);
    // Completing releases the last block and tells the cache the true size. The three blocks span
    // 768 bytes, and without that size the content could not be cut back to 600.
    EXPECT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(cache.lockedNow, 0);
    EXPECT_EQ(cache.completedSize, 600u);
    EXPECT_EQ(cache.bytes, bytes);
}

TEST(BufferedCacheWriter, WritesCrossingAnyNumberOfBlocksLandInOrder)
{
    for (uint64_t blockSize : {8u, 16u, 64u})
    {
        // The bytes written one by one put the bulk write at each offset of the first two blocks
        // in turn.
        for (size_t first = 0; first < 2 * blockSize; ++first)
        {
            for (size_t n : {size_t(1), size_t(2), size_t(blockSize - 1), size_t(blockSize),
                             size_t(2 * blockSize + 3), size_t(9 * blockSize)})
            {
                std::vector<uint8_t> expected = PatternBytes(first + n + 4);
                VectorCacheWriter cache(blockSize);
                BufferedCacheWriter writer;
                writer.InitWrite(cache);
                for (size_t i = 0; i < first; ++i)
                    writer.WriteByte(expected[i]);
                writer.Write(expected.data() + first, n);
                // The tail checks that the writer can go on after the bulk write, and it may cross
                // a boundary itself: with block size 8, first 5 and n 1 it covers bytes 6 to 9.
                uint32_t tail;
                std::memcpy(&tail, expected.data() + first + n, 4);
                writer.WriteValue(tail);
                ASSERT_TRUE(writer.CompleteWriting());
                ASSERT_EQ(cache.bytes, expected) << blockSize << " " << first << " " << n;
                EXPECT_EQ(cache.lockedNow, 0);
            }
        }
    }
}

// A long write locks the same blocks in the same order, and ends in the same block at the same position,
// as the same bytes written in pieces of at most one block through WriteAcrossBlocks.
TEST(BufferedCacheWriter, LongWriteLocksBlocksAsPiecesOfOneBlockWould)
{
    const uint64_t blockSize = 16;
    for (size_t first = 0; first < 2 * blockSize; ++first)
    {
        // The fifth size makes the write end exactly on a block boundary. With first 3 it is 80 -
        // 3 = 77 bytes and ends at 80; with first 19 it is 77 again and ends at 96. That is where
        // locking the next block too early or too late would show.
        for (size_t n :
             {size_t(blockSize - 1), size_t(blockSize), size_t(blockSize + 1), size_t(3 * blockSize),
              size_t(5 * blockSize - first % blockSize), size_t(7 * blockSize + 5)})
        {
            std::vector<uint8_t> bytes = PatternBytes(first + n);
            VectorCacheWriter whole(blockSize), pieces(blockSize);
            BufferedCacheWriter wholeWriter, piecesWriter;
            wholeWriter.InitWrite(whole);
            piecesWriter.InitWrite(pieces);
            for (size_t i = 0; i < first; ++i)
            {
                wholeWriter.WriteByte(bytes[i]);
                piecesWriter.WriteByte(bytes[i]);
            }
            wholeWriter.Write(bytes.data() + first, n);
            // For n = 117 this makes seven pieces of 16 bytes and a last one of 5, taken from the
            // same source bytes as the single write.
            for (size_t done = 0; done < n; done += blockSize)
                piecesWriter.WriteAcrossBlocks(bytes.data() + first + done,
                                               std::min<size_t>(blockSize, n - done));
            SCOPED_TRACE(testing::Message() << first << " " << n);
            // The lock state is compared before CompleteWriting, because completing gives back the
            // block that the two writers must agree on.
            EXPECT_EQ(whole.locks, pieces.locks);
            EXPECT_EQ(whole.lockedBlock, pieces.lockedBlock);
            EXPECT_EQ(whole.lockedNow, 1);
            EXPECT_EQ(wholeWriter.GetPosition(), first + n);
            EXPECT_EQ(piecesWriter.GetPosition(), first + n);
            ASSERT_TRUE(wholeWriter.CompleteWriting());
            ASSERT_TRUE(piecesWriter.CompleteWriting());
            EXPECT_EQ(whole.bytes, bytes);
            EXPECT_EQ(pieces.bytes, bytes);
        }
    }
}

TEST(BufferedCacheWriter, AlignWritesZerosUpToFour)
{
    VectorCacheWriter cache(8);
    BufferedCacheWriter writer;
    writer.InitWrite(cache);
    // Seven bytes leave one to pad, and that zero also fills the 8-byte block. The second Align
    // must then write nothing. The byte at 8 needs three zeros to reach 12, so the padding is
    // tried in the second block too.
    for (int i = 0; i < 7; ++i)
        writer.WriteByte(0xAA);
    writer.Align();
    EXPECT_EQ(writer.GetPosition(), 8u);
    writer.Align();
    EXPECT_EQ(writer.GetPosition(), 8u);
    writer.WriteByte(0xBB);
    writer.Align();
    writer.CompleteWriting();
    EXPECT_EQ(cache.bytes,
              (std::vector<uint8_t>{0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0, 0xBB, 0, 0, 0}));
}

TEST(CacheBases, GetAddressOfMemoryIsRefusedByDefault)
{
    std::vector<uint8_t> bytes(4);
    VectorCacheReader reader(bytes, 4);
    VectorCacheWriter writer(4);
    CapturedLog log;
    // Neither in-memory cache offers its memory as one address, so a caller gets null and a
    // message that names the base class. A caller therefore has to handle null.
    EXPECT_EQ(reader.GetAddressOfMemory(), nullptr);
    EXPECT_EQ(writer.GetAddressOfMemory(), nullptr);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                  "GetAddressOfMemory called on CacheReaderBase which does not support it",
                                  "GetAddressOfMemory called on CacheWriterBase which does not support it"}));
}

// A reader that keeps its block from one range to the next reads every range exactly as a fresh reader
// per range does (bytes, positions, bounds state, messages): ranges in one block, across blocks, ahead,
// behind, starting on a block's first or last byte, empty, at the content's end, overrunning and outside
// the content. It never holds more than its one block between ranges, and none once released.
TEST(BufferedCacheReader, KeptBlockReadsEveryRangeAsAFreshReader)
{
    struct Range
    {
        uint64_t first;
        uint64_t size;
        size_t read;  // bytes read from the start of the range (more than size overruns it)
        size_t align; // read before an Align, then the rest of `read`
    };
    const std::vector<uint8_t> bytes = PatternBytes(301);
    // The order matters, since the block left by one entry is what the next one finds. {100, 30,
    // 34, 2} asks for four bytes more than its range, {290, 11, 15, 0} runs past the content end
    // at 301, and {302, 4, 4, 0} starts beyond it. The entry after a failing one shows that
    // InitRead clears the failed state.
    const std::vector<Range> ranges = {
        {0, 10, 10, 3},   {10, 5, 5, 0},    {15, 1, 1, 0},     {16, 40, 40, 7},    {56, 8, 8, 0},
        {60, 4, 4, 0},    {63, 20, 20, 1},  {8, 8, 8, 0},      {7, 1, 1, 0},       {100, 0, 0, 0},
        {100, 30, 34, 2}, {130, 30, 30, 0}, {131, 2, 2, 0},    {200, 101, 101, 9}, {301, 0, 0, 0},
        {290, 11, 15, 0}, {300, 1, 1, 0},   {0, 301, 301, 40}, {5, 4, 4, 0},       {299, 2, 2, 1},
        {302, 4, 4, 0},   {150, 10, 3, 0},  {152, 10, 10, 5},  {64, 64, 64, 0},    {127, 2, 2, 0},
    };
    // At 512 the whole content is one block that can serve range after range; at 8 a range such as
    // {0, 301} crosses 37 boundaries.
    for (uint64_t blockSize : {8u, 16u, 64u, 512u})
    {
        SCOPED_TRACE(blockSize);
        VectorCacheReader keptCache(bytes, blockSize);
        BufferedCacheReader kept;
        // With this set, End may leave the block locked for the next InitRead, so the cache and
        // the reader live across all ranges and Release has to give the block back at the end.
        kept.SetKeepsBlock(true);
        for (size_t r = 0; r < ranges.size(); ++r)
        {
            SCOPED_TRACE(r);
            const Range& range = ranges[r];
            // Takes either reader through identical steps and records each position and bounds
            // flag in one list, so that a single comparison covers them all.
            auto readRange = [&](BufferedCacheReader& reader, CacheReaderBase& cache,
                                 std::vector<uint8_t>& out, std::vector<uint64_t>& positions) {
                reader.InitRead(cache, range.first, range.size);
                // The fill is the same for both runs, so a byte that one reader zeroes and the
                // other leaves alone shows up as a difference.
                out.assign(range.read, 0xEE);
                const size_t head = std::min(range.align, range.read);
                // A value where it fits, so both the inline path and the block-crossing one are taken.
                if (head >= 4)
                {
                    uint32_t value = 0;
                    reader.ReadValue(value);
                    std::memcpy(out.data(), &value, 4);
                    reader.Read(out.data() + 4, head - 4);
                }
                else if (head > 0)
                {
                    reader.Read(out.data(), head);
                }
                positions.push_back(reader.GetPosition());
                reader.Align();
                positions.push_back(reader.GetPosition());
                // Align uses up bytes of the range, so a read that would have fitted can now
                // overrun. {0, 10, 10, 3} moves from 3 to 4, and its remaining 7 bytes would end
                // at 11, past 10. Both readers must fail there in the same way.
                if (range.read > head)
                    reader.Read(out.data() + head, range.read - head);
                positions.push_back(reader.GetPosition());
                positions.push_back(reader.IsOutOfBounds() ? 1u : 0u);
                positions.push_back(reader.End());
                positions.push_back(reader.IsOutOfBounds() ? 1u : 0u);
                // A second end reports the same position and checks nothing more.
                positions.push_back(reader.End());
                positions.push_back(reader.IsOutOfBounds() ? 1u : 0u);
            };
            std::vector<uint8_t> freshBytes, keptBytes;
            std::vector<uint64_t> freshPositions, keptPositions;
            std::vector<std::string> freshMessages, keptMessages;
            {
                // The fresh run gets its own scope, so its log capture is over before the kept
                // reader's begins and the two message lists cannot mix.
                VectorCacheReader freshCache(bytes, blockSize);
                CapturedLog log;
                BufferedCacheReader fresh;
                readRange(fresh, freshCache, freshBytes, freshPositions);
                freshMessages = log.Messages();
                EXPECT_EQ(freshCache.lockedNow, 0);
            }
            {
                CapturedLog log;
                readRange(kept, keptCache, keptBytes, keptPositions);
                keptMessages = log.Messages();
            }
            EXPECT_EQ(keptBytes, freshBytes);
            EXPECT_EQ(keptPositions, freshPositions);
            EXPECT_EQ(keptMessages, freshMessages);
            EXPECT_LE(keptCache.lockedNow, 1);
            EXPECT_GE(keptCache.lockedNow, 0);
        }
        // End has not promised to unlock in this mode, so Release must come while the cache is
        // still alive.
        kept.Release();
        EXPECT_EQ(keptCache.lockedNow, 0);
    }
}

// A standard string or an empty standard vector whose elements lie in the locked block is filled straight
// from there; every other read resizes the target and reads into it. Over block sizes that put the elements
// inside one block or across several, starts that leave the floats off their alignment, targets empty,
// shorter, longer or with capacity to spare, and a count too large for the range: the text, the elements,
// the capacities, the position reached and the messages are those of that resize and read.
TEST(BinaryReadTransfer, StringsAndVectorsFilledFromTheBlockMatchAResizedRead)
{
    // The destination's state before the read. The reserve is requested after the values are
    // assigned, so {"", {}, 40} is an empty vector with room for 40 floats.
    struct Target
    {
        const char* text;
        std::vector<float> values;
        size_t reserve;
    };
    const Target targets[] = {{"", {}, 0},           {"", {}, 40}, {"old text that is long", {9.0f}, 0},
                              {"ab", {1, 2, 3}, 64}, {"", {}, 3},  {"x", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0}};
    const int32_t textLengths[] = {0, 1, 5, 17, 40};
    // The last is more floats than the range holds.
    const int32_t floatCounts[] = {0, 1, 3, 16, 40, 1000};
    // 13 is not a multiple of four, so floats straddle blocks and Align, which rounds the offset
    // within the block, departs from the file's padding: position 16 is offset 3 of block 1 and
    // moves to 17. The two reads must still agree there.
    const uint64_t blockSizes[] = {4, 8, 13, 64, 4096};
    for (uint64_t blockSize : blockSizes)
        for (size_t start = 0; start < 4; ++start)
            for (int32_t textLength : textLengths)
                for (int32_t floatCount : floatCounts)
                    for (const Target& target : targets)
                    {
                        // start pad bytes, the text's count and characters, the floats' count and values.
                        std::vector<uint8_t> bytes(start, 0xEE);
                        auto put = [&](const void* value, size_t n)
                        {
                            const size_t at = bytes.size();
                            bytes.resize(at + n);
                            std::memcpy(bytes.data() + at, value, n);
                        };
                        put(&textLength, 4);
                        for (int32_t i = 0; i < textLength; ++i)
                            bytes.push_back(uint8_t('a' + i % 26));
                        // Padded as written, to the next multiple of 4 in the file.
                        while (bytes.size() % 4 != 0)
                            bytes.push_back(0);
                        put(&floatCount, 4);
                        // For the count of 1000 no values are stored, so the count claims 4000
                        // bytes with nothing behind it.
                        for (int32_t i = 0; i < floatCount && floatCount < 1000; ++i)
                        {
                            // Steps of a half from -3 are exact in a float, so the vectors can be
                            // compared for equality.
                            const float value = 0.5f * float(i) - 3.0f;
                            put(&value, 4);
                        }
                        // The range begins after the pad bytes, so its size leaves them out and
                        // its end is the end of the file.
                        const uint64_t rangeSize = bytes.size() - start;
                        auto makeTargets = [&](std::string& text, std::vector<float>& values)
                        {
                            text = target.text;
                            values = target.values;
                            values.reserve(target.reserve);
                        };

                        // The plain read: each count checked, the target resized to it, the bytes read in
                        // (a string's then aligned).
                        std::string plainText;
                        std::vector<float> plainValues;
                        makeTargets(plainText, plainValues);
                        VectorCacheReader plainCache(bytes, blockSize);
                        CapturedLog plainLog;
                        BinaryReadTransfer plain;
                        plain.BeginTransfer(plainCache, start, rangeSize, kTransferNone);
                        // The guards on count below rely on a refused ReadArrayCount leaving it at
                        // zero or less. Otherwise ReadDirect would write into a target that has
                        // just been resized to 0.
                        int32_t count = 0;
                        plainText.resize(plain.ReadArrayCount(count, 1) ? size_t(count) : 0);
                        if (count > 0)
                            plain.ReadDirect(plainText.data(), size_t(count));
                        plain.Align();
                        plainValues.resize(plain.ReadArrayCount(count, 4) ? size_t(count) : 0);
                        if (count > 0)
                            plain.ReadDirect(plainValues.data(), size_t(count) * 4);
                        const uint64_t plainEnd = plain.EndTransfer();
                        const std::vector<std::string> plainMessages = plainLog.Messages();

                        std::string readText;
                        std::vector<float> readValues;
                        makeTargets(readText, readValues);
                        VectorCacheReader cache(bytes, blockSize);
                        CapturedLog log;
                        BinaryReadTransfer transfer;
                        transfer.BeginTransfer(cache, start, rangeSize, kTransferNone);
                        transfer.Transfer(readText, "m_Text");
                        transfer.Transfer(readValues, "m_Values");
                        const uint64_t end = transfer.EndTransfer();

                        const std::string where = "block " + std::to_string(blockSize) + " start " +
                                                  std::to_string(start) + " text " + std::to_string(textLength) +
                                                  " floats " + std::to_string(floatCount) + " target " +
                                                  target.text + "/" + std::to_string(target.values.size());
                        ASSERT_EQ(readText, plainText) << where;
                        // Equal capacities show that filling from the block grows the target just
                        // as resize does, including when spare room was already there.
                        EXPECT_EQ(readText.capacity(), plainText.capacity()) << where;
                        ASSERT_EQ(readValues, plainValues) << where;
                        EXPECT_EQ(readValues.capacity(), plainValues.capacity()) << where;
                        EXPECT_EQ(end, plainEnd) << where;
                        EXPECT_EQ(log.Messages(), plainMessages) << where;
                        // The same list of locks means that the shortcut neither locks a block
                        // again nor takes one that the plain read would not need.
                        EXPECT_EQ(cache.locks, plainCache.locks) << where;
                        EXPECT_EQ(cache.lockedNow, 0) << where;
                        // With blocks of whole words the padding is where the reader aligns to: every
                        // element arrives.
                        if (floatCount < 1000 && blockSize % 4 == 0)
                        {
                            EXPECT_EQ(readValues.size(), size_t(floatCount)) << where;
                        }
                    }
}
