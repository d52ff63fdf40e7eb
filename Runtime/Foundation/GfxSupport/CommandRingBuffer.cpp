#include "Runtime/Foundation/GfxSupport/CommandRingBuffer.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Semaphore.h"

CommandRingBuffer::CommandRingBuffer()
    : m_Mode(kModeFixed), m_Buffer(nullptr), m_BufferSize(0), m_GrowthStep(kDefaultGrowthStep),
      m_Reader(nullptr), m_Writer(nullptr), m_Mutex(nullptr), m_WriterSemaphore(nullptr),
      m_ReaderSemaphore(nullptr), m_OwnsBuffer(false), m_GapBeforeReader{}, m_ReaderRecord{},
      m_WriterSleeping(0), m_ReaderWaitTime(0.0), m_GapBeforeWriter{}, m_WriterRecord{}, m_ReaderSleeping(0),
      m_WriterWaitTime(0.0), m_GapAfterWriter{}
{
}

CommandRingBuffer::~CommandRingBuffer()
{
    Destroy();
}

void CommandRingBuffer::ResetRecords()
{
    std::memset(m_Reader, 0, sizeof(CommandRingBufferPosition));
    std::memset(m_Writer, 0, sizeof(CommandRingBufferPosition));
    m_Writer->available = m_BufferSize;
}

void CommandRingBuffer::CreateSynchronisation()
{
    // Semaphores log their own creation failures.
    m_Mutex = KAVRA_NEW(Mutex, kMemUtility)();
    m_WriterSemaphore = KAVRA_NEW(Semaphore, kMemUtility)();
    m_ReaderSemaphore = KAVRA_NEW(Semaphore, kMemUtility)();
}

void CommandRingBuffer::Create(Mode mode, uint32_t size)
{
    Destroy();
    m_Reader = &m_ReaderRecord;
    m_Writer = &m_WriterRecord;
    m_Mode = mode;
    if (size > 0)
    {
        m_Buffer =
            static_cast<uint8_t*>(AllocateLabeled(size, 16, kMemUtility, kAllocateOptionNone, "", __LINE__));
        m_OwnsBuffer = true;
    }
    m_BufferSize = size;
    ResetRecords();
    if (IsCircular())
        CreateSynchronisation();
}

bool CommandRingBuffer::CreateInMemory(Mode mode, uint32_t size, void* memory)
{
    Destroy();
    if (memory == nullptr || size < kInMemoryHeaderSize)
    {
        ErrorFormat("CommandRingBuffer: %u bytes of memory cannot hold the stream's %u-byte position records",
                    size, kInMemoryHeaderSize);
        return false;
    }
    // The published words of the records are shared between threads as 32-bit atomics.
    if (reinterpret_cast<uintptr_t>(memory) % alignof(uint32_t) != 0)
    {
        ErrorString("CommandRingBuffer: the memory of a stream's position records must be 4-byte aligned");
        return false;
    }
    uint8_t* bytes = static_cast<uint8_t*>(memory);
    m_Mode = mode;
    m_Reader = reinterpret_cast<CommandRingBufferPosition*>(bytes);
    m_Writer = reinterpret_cast<CommandRingBufferPosition*>(bytes + sizeof(CommandRingBufferPosition));
    m_Buffer = bytes + kInMemoryHeaderSize;
    m_BufferSize = size - kInMemoryHeaderSize;
    m_OwnsBuffer = false;
    ResetRecords();
    // A circular stream in caller memory can fill up like any other: it gets
    // its own mutex and semaphores so that both sides can wait.
    if (IsCircular())
        CreateSynchronisation();
    return true;
}

void CommandRingBuffer::InitFixed(void* memory, uint32_t size)
{
    Destroy();
    m_Mode = kModeFixed;
    m_Reader = &m_ReaderRecord;
    m_Writer = &m_WriterRecord;
    m_Buffer = static_cast<uint8_t*>(memory);
    m_BufferSize = memory != nullptr ? size : 0;
    m_OwnsBuffer = false;
    ResetRecords();
    // A replay reads the whole content without waiting.
    m_Reader->available = m_BufferSize;
}

void CommandRingBuffer::Destroy()
{
    if (m_Buffer != nullptr)
    {
        if (m_OwnsBuffer)
            FreeLabeled(m_Buffer, kMemUtility);
        ResetRecords();
        m_Writer->available = 0;
    }
    // The synchronisation objects go with the record even when a threaded
    // stream never had a buffer.
    KAVRA_DELETE(m_Mutex, kMemUtility);
    KAVRA_DELETE(m_WriterSemaphore, kMemUtility);
    KAVRA_DELETE(m_ReaderSemaphore, kMemUtility);

    m_Mode = kModeFixed;
    m_Buffer = nullptr;
    m_BufferSize = 0;
    m_GrowthStep = kDefaultGrowthStep;
    m_Reader = nullptr;
    m_Writer = nullptr;
    m_ReaderRecord = CommandRingBufferPosition{};
    m_WriterRecord = CommandRingBufferPosition{};
    m_Mutex = nullptr;
    m_WriterSemaphore = nullptr;
    m_ReaderSemaphore = nullptr;
    m_WriterSleeping.store(0);
    m_ReaderSleeping.store(0);
    m_WriterWaitTime = 0.0;
    m_ReaderWaitTime = 0.0;
    m_OwnsBuffer = false;
}

namespace
{
// The published pair is read by the other thread; the other words of a
// position record are private to their side.
uint32_t LoadShared(uint32_t& word)
{
    return std::atomic_ref<uint32_t>(word).load(std::memory_order_seq_cst);
}

void StoreShared(uint32_t& word, uint32_t value)
{
    std::atomic_ref<uint32_t>(word).store(value, std::memory_order_seq_cst);
}

uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}
} // namespace

void CommandRingBuffer::Reset()
{
    if (m_Writer == nullptr)
        return;
    ResetRecords();
}

uint32_t CommandRingBuffer::GetCurrentSize() const
{
    if (m_Mode == kModeGrowable)
        return m_Writer != nullptr ? m_Writer->position : 0;
    return m_BufferSize;
}

void CommandRingBuffer::PublishLocked(CommandRingBufferPosition& side)
{
    StoreShared(side.publishedPosition, side.position);
    StoreShared(side.publishedLap, side.lap);
}

void CommandRingBuffer::Publish(CommandRingBufferPosition& side)
{
    // Within a lap one store suffices: the other side only ever sees the
    // position grow. A lap change goes out as a pair under the mutex.
    if (side.publishedLap == side.lap || m_Mutex == nullptr)
    {
        if (m_Mutex == nullptr)
            StoreShared(side.publishedLap, side.lap);
        StoreShared(side.publishedPosition, side.position);
    }
    else
    {
        Mutex::AutoLock lock(*m_Mutex);
        PublishLocked(side);
    }
}

void CommandRingBuffer::SubmitWriteData()
{
    Publish(*m_Writer);
    WakeReader();
}

void CommandRingBuffer::ReleaseReadData()
{
    Publish(*m_Reader);
    WakeWriter();
}

void CommandRingBuffer::WakeWriter()
{
    int32_t expected = 1;
    if (m_WriterSemaphore != nullptr && m_WriterSleeping.compare_exchange_strong(expected, 0))
        m_WriterSemaphore->Signal(); // logs "Failed to post to a semaphore (errno:%d)"
}

void CommandRingBuffer::WakeReader()
{
    int32_t expected = 1;
    if (m_ReaderSemaphore != nullptr && m_ReaderSleeping.compare_exchange_strong(expected, 0))
        m_ReaderSemaphore->Signal();
}

void CommandRingBuffer::Sleep(std::atomic<int32_t>& flag, Semaphore* semaphore, double& waitTotal)
{
    const double began = GetTimeSinceStartup();
    if (!semaphore->WaitForSignal()) // logs "Failed to wait on a semaphore (errno:%d)"
    {
        // Not signalled: take the mark back so that the next sleep is matched
        // by exactly one post. When the other side cleared it first, its post
        // is on the way; take it so that it cannot end a later sleep early.
        int32_t expected = 1;
        if (!flag.compare_exchange_strong(expected, 0))
            semaphore->TryWaitForSignal();
    }
    waitTotal += GetTimeSinceStartup() - began;
}

bool CommandRingBuffer::CheckFits(uint32_t start, uint32_t end, const char* side) const
{
    if (end < start || end - start > m_BufferSize)
    {
        ErrorFormat("CommandRingBuffer: a %u-byte %s can never fit a %u-byte ring", end - start, side,
                    m_BufferSize);
        return false;
    }
    return true;
}

bool CommandRingBuffer::WaitForWriteSpace(uint32_t& start, uint32_t& end)
{
    if (m_Mode == kModeGrowable)
    {
        // Grow to hold the item even when its start was rounded past the old
        // size, and by at least the growth step.
        const uint64_t wanted = std::max<uint64_t>(end, uint64_t(m_BufferSize) + m_GrowthStep);
        if (end < start || wanted > 0x7FFFFFFFu)
        {
            ErrorFormat("CommandRingBuffer: a %u-byte write at offset %u passes the largest growable stream",
                        end - start, start);
            return false;
        }
        const uint32_t newSize = uint32_t(wanted);
        m_Buffer = static_cast<uint8_t*>(
            ReallocateLabeled(m_Buffer, newSize, 16, kMemUtility, kAllocateOptionNone, "", __LINE__));
        m_OwnsBuffer = true;
        m_BufferSize = newSize;
        m_Writer->available = newSize;
        return true;
    }
    if (!IsCircular() || m_Mutex == nullptr)
    {
        ErrorFormat("CommandRingBuffer: a %u-byte write at offset %u passes the end of the %u-byte stream",
                    end - start, start, m_BufferSize);
        return false;
    }
    if (!CheckFits(start, end, "write"))
        return false;

    CommandRingBufferPosition& writer = *m_Writer;
    CommandRingBufferPosition& reader = *m_Reader;
    m_Mutex->Lock();
    // What is written becomes visible before the writer may wait: a reader
    // waiting for it could otherwise never give back the space.
    if (writer.publishedPosition != writer.position || writer.publishedLap != writer.lap)
    {
        PublishLocked(writer);
        WakeReader();
    }
    if (end > m_BufferSize)
    {
        // The tail from the old position to the end is skipped; the reader
        // skips it at the same item.
        end -= start;
        start = 0;
        writer.position = 0;
        writer.lap += 1;
    }
    for (;;)
    {
        const uint32_t seenPosition = LoadShared(reader.publishedPosition);
        const uint32_t seenLap = LoadShared(reader.publishedLap);
        const uint32_t ahead = writer.lap - seenLap;
        writer.available = ahead == 0 ? m_BufferSize : ahead == 1 ? seenPosition : 0;
        if (ahead <= 1 && end <= writer.available)
        {
            m_Mutex->Unlock();
            return true;
        }
        m_WriterSleeping.fetch_add(1);
        m_Mutex->Unlock();
        // The reader may have given space back since the snapshot without
        // seeing the mark: then this sleep ends at once.
        if (LoadShared(reader.publishedPosition) != seenPosition ||
            LoadShared(reader.publishedLap) != seenLap)
            WakeWriter();
        WakeReader();
        Sleep(m_WriterSleeping, m_WriterSemaphore, m_WriterWaitTime);
        m_Mutex->Lock();
    }
}

bool CommandRingBuffer::WaitForReadData(uint32_t& start, uint32_t& end)
{
    if (!IsCircular() || m_Mutex == nullptr)
    {
        ErrorFormat("CommandRingBuffer: a %u-byte read at offset %u passes the end of the %u-byte stream",
                    end - start, start, m_Reader != nullptr ? m_Reader->available : 0u);
        return false;
    }
    if (!CheckFits(start, end, "read"))
        return false;

    CommandRingBufferPosition& writer = *m_Writer;
    CommandRingBufferPosition& reader = *m_Reader;
    m_Mutex->Lock();
    if (end > m_BufferSize)
    {
        const bool allReleased =
            reader.publishedPosition == reader.position && reader.publishedLap == reader.lap;
        end -= start;
        start = 0;
        reader.position = 0;
        reader.lap += 1;
        // Nothing of the old lap is held any more: hand its tail back now, so
        // that a writer waiting for more than the space before the reader's
        // old position can go on.
        if (allReleased)
        {
            PublishLocked(reader);
            WakeWriter();
        }
    }
    for (;;)
    {
        const uint32_t seenPosition = LoadShared(writer.publishedPosition);
        const uint32_t seenLap = LoadShared(writer.publishedLap);
        const uint32_t behind = seenLap - reader.lap;
        reader.available = behind == 0 ? seenPosition : behind == 1 ? m_BufferSize : 0;
        if (behind <= 1 && end <= reader.available)
        {
            m_Mutex->Unlock();
            return true;
        }
        m_ReaderSleeping.fetch_add(1);
        m_Mutex->Unlock();
        if (LoadShared(writer.publishedPosition) != seenPosition ||
            LoadShared(writer.publishedLap) != seenLap)
            WakeReader();
        WakeWriter();
        Sleep(m_ReaderSleeping, m_ReaderSemaphore, m_ReaderWaitTime);
        m_Mutex->Lock();
    }
}

bool CommandRingBuffer::CheckBulk(uint32_t count, uint32_t alignment, uint32_t chunk) const
{
    if (chunk == 0 || alignment == 0 || (alignment & (alignment - 1)) != 0 || chunk > 0x7FFFFFFFu)
    {
        ErrorFormat("CommandRingBuffer: bulk chunks of %u bytes at alignment %u are not a transfer", chunk,
                    alignment);
        return false;
    }
    if (count == 0 || !IsCircular())
        return true;
    // A chunk and its marker stay held by the reader until both are read: the
    // record must fit half the ring to pass at any position.
    const uint64_t record =
        uint64_t(AlignUp(std::min(chunk, count), alignment)) + sizeof(uint32_t) + (alignof(uint32_t) - 1);
    if (record > m_BufferSize / 2)
    {
        ErrorFormat(
            "CommandRingBuffer: a bulk transfer of %u bytes in %u-byte chunks cannot pass a %u-byte ring",
            count, chunk, m_BufferSize);
        return false;
    }
    return true;
}

bool CommandRingBuffer::WriteBulkData(const void* data, uint32_t count, uint32_t alignment, uint32_t chunk)
{
    if (data == nullptr && count > 0)
    {
        ErrorFormat("CommandRingBuffer: a bulk transfer of %u bytes has no data", count);
        return false;
    }
    if (!CheckBulk(count, alignment, chunk))
        return false;
    if (!WriteValue<uint32_t>(count))
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (uint32_t offset = 0; offset < count;)
    {
        const uint32_t length = std::min(chunk, count - offset);
        const uint32_t padded = AlignUp(length, alignment);
        uint8_t* dst = ClaimWrite(padded, alignment);
        if (dst == nullptr)
            return false;
        std::memcpy(dst, bytes + offset, length);
        std::memset(dst + length, 0, padded - length);
        WriteValue<uint32_t>(kBulkMarker);
        SubmitWriteData();
        offset += length;
    }
    SubmitWriteData();
    return true;
}

bool CommandRingBuffer::ReadBulkData(void* destination, uint32_t count, uint32_t alignment, uint32_t chunk)
{
    if (!CheckBulk(count, alignment, chunk))
        return false;
    if (ClaimRead(sizeof(uint32_t), alignof(uint32_t)) ==
        nullptr) // the length word: the caller knows the count
        return false;
    uint8_t* bytes = static_cast<uint8_t*>(destination);
    for (uint32_t offset = 0; offset < count;)
    {
        const uint32_t length = std::min(chunk, count - offset);
        const uint8_t* src = ClaimRead(AlignUp(length, alignment), alignment);
        if (src == nullptr)
            return false;
        if (bytes != nullptr)
            std::memcpy(bytes + offset, src, length);
        ClaimRead(sizeof(uint32_t), alignof(uint32_t)); // the marker, not checked
        ReleaseReadData();
        offset += length;
    }
    return true;
}
