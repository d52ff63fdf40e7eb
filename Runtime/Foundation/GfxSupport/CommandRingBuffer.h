#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class Mutex;
class Semaphore;

// One side's position in the stream. The writer's `available` is the space it
// may fill before it must wait; the other words belong to the transfer
// operations of the threaded device.
struct CommandRingBufferPosition
{
    uint32_t position;
    uint32_t available;
    uint32_t lap;
    uint32_t reserved[2];
};
static_assert(sizeof(CommandRingBufferPosition) == 20, "position records are five 32-bit words");

// Single-producer, single-consumer byte stream from the threaded graphics
// device client (main thread) to its worker. This is the set-up and tear-down;
// the reading, writing, waiting and waking operations belong to the device.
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

private:
    void CreateSynchronisation();
    void ResetRecords();

    Mode m_Mode;
    uint8_t* m_Buffer;
    uint32_t m_BufferSize;
    uint32_t m_GrowthStep;
    CommandRingBufferPosition* m_Reader;
    CommandRingBufferPosition* m_Writer;
    CommandRingBufferPosition m_Records[2];
    Mutex* m_Mutex;
    Semaphore* m_WriterSemaphore;
    Semaphore* m_ReaderSemaphore;
    std::atomic<int32_t> m_WriterSleeping;
    std::atomic<int32_t> m_ReaderSleeping;
    double m_WriterWaitTime; // seconds
    double m_ReaderWaitTime; // seconds
    // Whether Destroy frees m_Buffer: only what Create allocated, never caller memory.
    bool m_OwnsBuffer;
};
