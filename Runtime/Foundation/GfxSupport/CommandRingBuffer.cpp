#include "Runtime/Foundation/GfxSupport/CommandRingBuffer.h"

#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Semaphore.h"

CommandRingBuffer::CommandRingBuffer()
    : m_Mode(kModeFixed), m_Buffer(nullptr), m_BufferSize(0), m_GrowthStep(kDefaultGrowthStep),
      m_Reader(nullptr), m_Writer(nullptr), m_Records{}, m_Mutex(nullptr), m_WriterSemaphore(nullptr),
      m_ReaderSemaphore(nullptr), m_WriterSleeping(0), m_ReaderSleeping(0), m_WriterWaitTime(0.0),
      m_ReaderWaitTime(0.0), m_OwnsBuffer(false)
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
    m_Reader = &m_Records[0];
    m_Writer = &m_Records[1];
    m_Mode = mode;
    if (size > 0)
    {
        m_Buffer =
            static_cast<uint8_t*>(AllocateLabeled(size, 16, kMemUtility, kAllocateOptionNone, "", __LINE__));
        m_OwnsBuffer = true;
    }
    m_BufferSize = size;
    ResetRecords();
    if (mode == kModeThreaded)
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
    uint8_t* bytes = static_cast<uint8_t*>(memory);
    m_Mode = mode;
    m_Reader = reinterpret_cast<CommandRingBufferPosition*>(bytes);
    m_Writer = reinterpret_cast<CommandRingBufferPosition*>(bytes + sizeof(CommandRingBufferPosition));
    m_Buffer = bytes + kInMemoryHeaderSize;
    m_BufferSize = size - kInMemoryHeaderSize;
    m_OwnsBuffer = false;
    ResetRecords();
    if (mode == kModeThreaded)
        CreateSynchronisation();
    return true;
}

void CommandRingBuffer::InitFixed(void* memory, uint32_t size)
{
    Destroy();
    m_Mode = kModeFixed;
    m_Reader = &m_Records[0];
    m_Writer = &m_Records[1];
    m_Buffer = static_cast<uint8_t*>(memory);
    m_BufferSize = memory != nullptr ? size : 0;
    m_OwnsBuffer = false;
    ResetRecords();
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
    std::memset(m_Records, 0, sizeof(m_Records));
    m_Mutex = nullptr;
    m_WriterSemaphore = nullptr;
    m_ReaderSemaphore = nullptr;
    m_WriterSleeping.store(0);
    m_ReaderSleeping.store(0);
    m_OwnsBuffer = false;
}
