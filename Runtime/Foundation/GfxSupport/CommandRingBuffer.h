#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

class Mutex;
class Semaphore;

// One side's position in the stream. `position`, `available` and `lap` belong
// to that side alone: `available` is the offset it may reach without looking
// at the other side (writer: end of free space; reader: end of written data).
// The published pair is what the other side may see; the lap of the pair only
// changes under the ring's mutex, so a new lap never shows with an old
// position.
struct CommandRingBufferPosition
{
    uint32_t position;
    uint32_t available;
    uint32_t lap;
    uint32_t publishedPosition;
    uint32_t publishedLap;
};
static_assert(sizeof(CommandRingBufferPosition) == 20, "position records are five 32-bit words");

// Single-producer, single-consumer byte stream from the threaded graphics
// device client (main thread) to its worker; the same record holds recorded
// command streams (growable) and replays them (fixed). Writer and reader move
// the same sequence of items with the same sizes and alignments, so both pass
// the end of a circular buffer at the same item and wrap to offset 0 of the
// next lap. The fast paths take no lock and no atomic: an alignment, a compare
// with the side's cached limit and a copy.
//
// Progress: the writer makes what it wrote visible before it may wait, and a
// reader that has given back everything it read gives back its wrap as well.
// A group of items the reader keeps (reads before its next release) must fit
// the ring with room for the tail skipped at a wrap: half the ring always
// does. A single item larger than a circular ring can never fit and is refused
// with an error, as is a bulk chunk whose record is larger than half of it.
class CommandRingBuffer
{
public:
    enum Mode : uint32_t
    {
        kModeThreaded = 0, // owned buffer, mutex and two semaphores
        kModeFixed = 1,    // caller memory or none (the idle state)
        kModeGrowable = 2, // owned buffer that grows by at least the growth step
        kModeInMemory = 3  // position records and data inside caller memory
    };

    static const uint32_t kDefaultGrowthStep = 8192;                                   // bytes
    static const uint32_t kInMemoryHeaderSize = 2 * sizeof(CommandRingBufferPosition); // 40 bytes

    CommandRingBuffer();
    ~CommandRingBuffer();
    CommandRingBuffer(const CommandRingBuffer&) = delete;
    CommandRingBuffer& operator=(const CommandRingBuffer&) = delete;

    // Allocates `size` bytes (none for 0: a growable stream then gets its
    // buffer on the first write). A record already set up is destroyed first.
    void Create(Mode mode, uint32_t size);
    // Puts both position records and the data area into `memory` of `size`
    // bytes: reader record at 0, writer record at 20, data from 40. Refused
    // with an error (false, record left idle) when size is below 40 or memory
    // is null. The memory stays the caller's.
    bool CreateInMemory(Mode mode, uint32_t size, void* memory);
    // Fixed stream over caller memory of `size` bytes, no synchronisation.
    void InitFixed(void* memory, uint32_t size);
    // Frees what the record owns and returns it to the idle state; harmless
    // on an idle record.
    void Destroy();

    // Empties the stream: both records zeroed, the writer owns all the space.
    void Reset();
    // Growable: bytes written so far; any other mode: the capacity.
    uint32_t GetCurrentSize() const;

    // Writer side. Claims `size` bytes at the write position rounded up to
    // `alignment` (a power of two; 1 for unaligned items) and returns where to
    // put them, waiting for space, wrapping or growing as the mode says. Null
    // (with an error) when the claim can never be satisfied.
    uint8_t* ClaimWrite(uint32_t size, uint32_t alignment)
    {
        uint32_t start = (m_Writer->position + alignment - 1) & ~(alignment - 1);
        uint32_t end = start + size;
        if (end > m_Writer->available || end < start)
        {
            if (!WaitForWriteSpace(start, end))
                return nullptr;
        }
        m_Writer->position = end;
        return m_Buffer + start;
    }
    template <class T> bool WriteValue(const T& value, uint32_t alignment = alignof(T))
    {
        uint8_t* dst = ClaimWrite(sizeof(T), alignment);
        if (dst == nullptr)
            return false;
        std::memcpy(dst, &value, sizeof(T));
        return true;
    }
    // Makes everything written so far visible to the reader and wakes it.
    void SubmitWriteData();
    // Writes a 32-bit length, then chunks of at most `chunk` bytes, each at an
    // `alignment`-rounded position, padded to the alignment, followed by the
    // marker word 1234 and submitted. False (error, nothing written) when a
    // chunk record cannot fit a circular ring.
    bool WriteBulkData(const void* data, uint32_t count, uint32_t alignment, uint32_t chunk);

    // Reader side: the mirror image. The bytes stay valid until ReleaseReadData.
    const uint8_t* ClaimRead(uint32_t size, uint32_t alignment)
    {
        uint32_t start = (m_Reader->position + alignment - 1) & ~(alignment - 1);
        uint32_t end = start + size;
        if (end > m_Reader->available || end < start)
        {
            if (!WaitForReadData(start, end))
                return nullptr;
        }
        m_Reader->position = end;
        return m_Buffer + start;
    }
    // The next value; a value-initialised one when the read was refused.
    template <class T> T ReadValue(uint32_t alignment = alignof(T))
    {
        T value{};
        const uint8_t* src = ClaimRead(sizeof(T), alignment);
        if (src != nullptr)
            std::memcpy(&value, src, sizeof(T));
        return value;
    }
    // Gives everything read so far back to the writer and wakes it.
    void ReleaseReadData();
    // Reads what WriteBulkData wrote for the same count, alignment and chunk;
    // a null destination consumes the payload without copying it. False when
    // the transfer was refused (the writer refused the same one).
    bool ReadBulkData(void* destination, uint32_t count, uint32_t alignment, uint32_t chunk);

    // Slow paths behind the claims: move `start`/`end` to the next lap when the
    // item passes the end, then wait until it fits (circular), grow (growable)
    // or refuse (fixed past its end, or an item that can never fit).
    bool WaitForWriteSpace(uint32_t& start, uint32_t& end);
    bool WaitForReadData(uint32_t& start, uint32_t& end);
    // Post the other side's semaphore when it is marked sleeping.
    void WakeWriter();
    void WakeReader();

    // Whether a side is marked asleep (or about to sleep); for tests.
    bool IsWriterSleeping() const { return m_WriterSleeping.load() != 0; }
    bool IsReaderSleeping() const { return m_ReaderSleeping.load() != 0; }
    void ResetWriterWaitTime() { m_WriterWaitTime = 0.0; }
    void ResetReaderWaitTime() { m_ReaderWaitTime = 0.0; }

    Mode GetMode() const { return m_Mode; }
    uint8_t* GetBuffer() const { return m_Buffer; }
    uint32_t GetBufferSize() const { return m_BufferSize; }
    uint32_t GetGrowthStep() const { return m_GrowthStep; }
    CommandRingBufferPosition* GetReader() const { return m_Reader; }
    CommandRingBufferPosition* GetWriter() const { return m_Writer; }
    Mutex* GetMutex() const { return m_Mutex; }
    Semaphore* GetWriterSemaphore() const { return m_WriterSemaphore; }
    Semaphore* GetReaderSemaphore() const { return m_ReaderSemaphore; }
    bool OwnsBuffer() const { return m_OwnsBuffer; }
    double GetWriterWaitTime() const { return m_WriterWaitTime; }
    double GetReaderWaitTime() const { return m_ReaderWaitTime; }

    static constexpr uint32_t kBulkMarker = 1234;

private:
    void CreateSynchronisation();
    void ResetRecords();
    bool IsCircular() const { return m_Mode == kModeThreaded || m_Mode == kModeInMemory; }
    bool CheckFits(uint32_t start, uint32_t end, const char* side) const;
    bool CheckBulk(uint32_t count, uint32_t alignment, uint32_t chunk) const;
    void PublishLocked(CommandRingBufferPosition& side);
    void Publish(CommandRingBufferPosition& side);
    void Sleep(std::atomic<int32_t>& flag, Semaphore* semaphore, double& waitTotal);

    // Read by both sides, written only while setting up.
    Mode m_Mode;
    uint8_t* m_Buffer;
    uint32_t m_BufferSize;
    uint32_t m_GrowthStep;
    CommandRingBufferPosition* m_Reader;
    CommandRingBufferPosition* m_Writer;
    Mutex* m_Mutex;
    Semaphore* m_WriterSemaphore;
    Semaphore* m_ReaderSemaphore;
    // Whether Destroy frees m_Buffer: only what Create allocated, never caller memory.
    bool m_OwnsBuffer;

    // What each side writes all the time sits apart from what the other side
    // writes: the reader's record with the writer's sleeping mark (which the
    // reader clears on every release), the writer's record with the reader's
    // mark. Sharing a cache line between the two sides would move it from core
    // to core on every claim. The gaps are wider than a line (and the pair of
    // lines some cores fetch together), so no alignment of the object is asked.
    static const size_t kSideGap = 128;
    [[maybe_unused]] char m_GapBeforeReader[kSideGap];
    CommandRingBufferPosition m_ReaderRecord;
    std::atomic<int32_t> m_WriterSleeping;
    double m_ReaderWaitTime; // seconds
    [[maybe_unused]] char m_GapBeforeWriter[kSideGap];
    CommandRingBufferPosition m_WriterRecord;
    std::atomic<int32_t> m_ReaderSleeping;
    double m_WriterWaitTime; // seconds
    [[maybe_unused]] char m_GapAfterWriter[kSideGap];
};
