#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

#include <atomic>
#include <cstring>
#include <new>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"

namespace
{
// Written by whichever thread runs RunCommand; read only for the not-handled message.
std::atomic<int32_t> s_LastGfxCommand{0};

// Room for one copied skin record.
const size_t kSkinRecordAlignment = 16;
} // namespace

int32_t GfxDeviceWorker::GetLastCommand()
{
    return s_LastGfxCommand.load(std::memory_order_relaxed);
}

GfxDeviceWorker::GfxDeviceWorker(int maxCallDepth, CommandRingBuffer* mainQueue)
    : m_MaxCallDepth(maxCallDepth > 0 ? maxCallDepth : 0), m_CurrentReader(mainQueue), m_MainQueue(mainQueue),
      m_Scratch(kMemDynamicArray), m_SkinRecords(kMemDynamicArray), m_MappedVBOs(kMemDynamicArray)
{
    m_StatisticsSnapshot.ClearCounters();
    if (m_MaxCallDepth > 0)
    {
        m_LevelReaders = new CommandRingBuffer[size_t(m_MaxCallDepth)];
        m_CallStack = new ThreadedDisplayList*[size_t(m_MaxCallDepth)]();
    }
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_Thread != nullptr)
    {
        // The owner sent the quit command: the loop has ended or ends after it.
        m_Thread->WaitForExit(true);
        delete m_Thread;
        m_Thread = nullptr;
        // The thread gave the context up when it quit; the device is destroyed where it is current.
        if (m_Device != nullptr && !m_OwnsContext.load(std::memory_order_acquire))
            m_Device->AcquireThreadOwnership();
    }
    if (m_Device != nullptr)
    {
        SetRealGfxDeviceThreadOwnership();
        if (IsInstalledRealGfxDevice(m_Device))
            DestroyRealGfxDevice();
        else
            KAVRA_DELETE(m_Device, kMemGfxThread);
        m_Device = nullptr;
    }
    // Lists still on the call stack (a worker destroyed inside a replay) keep their references: their
    // owners release them.
    delete[] m_LevelReaders;
    delete[] m_CallStack;
    ReleaseSkinRecords();
}

GfxDevice* GfxDeviceWorker::CreateRealDevice(int deviceType, bool startThread, bool deviceFlag)
{
    GfxDevice* device = CreateRealGfxDevice(deviceType, deviceFlag);
    if (device == nullptr)
        return nullptr;
    m_Device = device;
    SetRealGfxDevice(device);
    if (startThread)
        StartThread();
    return device;
}

bool GfxDeviceWorker::StartThread()
{
    if (m_Device == nullptr || m_Thread != nullptr)
        return false;
    m_Thread = new Thread();
    m_Thread->SetName(kThreadName);
    // The calling thread lets the graphics context go; the worker takes it first thing.
    m_Device->ReleaseThreadOwnership();
    if (!m_Thread->Run(&GfxDeviceWorker::ThreadEntry, this))
    {
        // Logged by Run: the device stays with the calling thread.
        delete m_Thread;
        m_Thread = nullptr;
        m_Device->AcquireThreadOwnership();
        return false;
    }
    m_Thread->SetPriority(kNormalPriority);
    return true;
}

void* GfxDeviceWorker::ThreadEntry(void* self)
{
    GfxDeviceWorker& worker = *static_cast<GfxDeviceWorker*>(self);
    worker.m_Device->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    if (worker.m_Device->IsThreadable())
        static_cast<GfxThreadableDevice*>(worker.m_Device)->OnDeviceCreated(true);
    while (!worker.m_Quit)
        worker.RunCommand(worker.CurrentReader());
    return nullptr;
}

void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    while (int32_t(fence - m_FenceCounter.load(std::memory_order_acquire)) > 0)
        Thread::Sleep(0.001);
}

void GfxDeviceWorker::GetLastFrameStats(GfxDeviceStats& destination)
{
    Mutex::AutoLock lock(m_StatisticsMutex);
    destination = m_StatisticsSnapshot;
}

const uint8_t* GfxDeviceWorker::ReadStreamData(CommandRingBuffer& reader, uint32_t size)
{
    if (GfxCommandDataUsesBulk(size, reader.GetBufferSize(), m_CallDepth >= 1))
    {
        if (m_Scratch.size() < size)
            m_Scratch.resize_uninitialized(size);
        return reader.ReadBulkData(m_Scratch.data(), size, kGfxBulkAlignment, kGfxBulkChunkSize) ? m_Scratch.data()
                                                                                              : nullptr;
    }
    reader.ReleaseReadData();
    return reader.ClaimRead((size + 3u) & ~3u, 4);
}

void GfxDeviceWorker::WriteReplyData(CommandRingBuffer& reader, const void* source, uint32_t sourceSize)
{
    AnswerGfxRemoteReplyBlocks(reader, source, sourceSize);
}

void GfxDeviceWorker::CallDisplayList(ThreadedDisplayList& list)
{
    if (m_CallDepth >= m_MaxCallDepth)
    {
        ErrorString(FormatString("GfxDevice: display lists nest deeper than %d; the call is skipped",
                                 m_MaxCallDepth));
        return;
    }
    list.AddRef();
    EnterDisplayList(list);
    while (m_CallDepth > 0)
        RunCommand(CurrentReader());
}

void GfxDeviceWorker::EnterDisplayList(ThreadedDisplayList& list)
{
    m_CallStack[m_CallDepth] = &list;
    CommandRingBuffer& level = m_LevelReaders[m_CallDepth];
    level.InitFixed(list.GetData(), list.GetSize());
    m_CurrentReader = &level;
    m_CallDepth += 1;
}

void GfxDeviceWorker::ReturnFromDisplayList()
{
    if (m_CallDepth <= 0)
    {
        ErrorString("GfxDevice: a display-list return outside any display list is ignored");
        return;
    }
    m_CallDepth -= 1;
    if (ThreadedDisplayList* list = m_CallStack[m_CallDepth])
    {
        m_CallStack[m_CallDepth] = nullptr;
        m_LevelReaders[m_CallDepth].InitFixed(nullptr, 0);
        list->Release();
    }
    m_CurrentReader = m_CallDepth == 0 ? m_MainQueue : &m_LevelReaders[m_CallDepth - 1];
}

void GfxDeviceWorker::RunCommand(CommandRingBuffer& reader)
{
    const int32_t code = ReadGfxCommandCode(reader);
    const GfxCommandDesc* desc = GetGfxCommandDesc(code);
    if (desc == nullptr || (desc->flags & kGfxCmdFlagUnassigned) != 0)
        // The stream is not resynchronised: the next word is read as the next code.
        LogEngineMessageFormat(kLogError, 0, __LINE__, "Gfx command not handled: %d (Last command: %d)", code,
                               s_LastGfxCommand.load(std::memory_order_relaxed));
    else
        Execute(code, reader);
    s_LastGfxCommand.store(code, std::memory_order_relaxed);
}

// Skinning batch: the records are copied out of the ring, each job writes into a mapped real VBO, and the
// batch ends once every job ran.

void GfxDeviceWorker::BeginSkinBatch(int count)
{
    JobScheduler* scheduler = GetJobScheduler();
    m_SkinJobGroup = scheduler != nullptr && count > 0 ? scheduler->BeginGroup(count) : -1;
    if (count > 0)
        m_SkinRecords.reserve(size_t(count));
}

namespace
{
void* RunWorkerSkinJob(void* record)
{
    if (IGfxSkinningServices* services = GetGfxSkinningServices())
        services->RunSkinMeshJob(record);
    return nullptr;
}
} // namespace

void GfxDeviceWorker::SkinMesh(CommandRingBuffer& reader)
{
    alignas(16) GfxCmdSkinRecord skin = ReadGfxCommandItem<kGfxCmdSkinMesh, 0, GfxCmdSkinRecord>(reader);
    void* cell = ReadGfxCommandItem<kGfxCmdSkinMesh, 1, void*>(reader);
    reader.ReleaseReadData();
    IGfxSkinningServices* services = GetGfxSkinningServices();
    VBO* vbo = cell != nullptr ? *static_cast<VBO**>(cell) : nullptr;
    VertexStreamData stream;
    // A VBO that cannot be mapped is skipped without a message; the client already answered for the job,
    // so its job memory (which came along with the record) is freed here.
    if (services == nullptr)
        return;
    if (vbo == nullptr || !vbo->MapVertexStream(stream, 0))
    {
        services->ReleaseSkinMeshInfo(reinterpret_cast<const SkinMeshInfo*>(skin.bytes));
        return;
    }
    uint8_t* record =
        static_cast<uint8_t*>(KAVRA_MALLOC_ALIGNED(kMemGfxThread, kSkinMeshRecordBytes, kSkinRecordAlignment));
    services->CopySkinMeshInfo(*reinterpret_cast<const SkinMeshInfo*>(skin.bytes), record, stream.buffer);
    m_SkinRecords.push_back(record);
    m_MappedVBOs.push_back(vbo);
    JobScheduler* scheduler = GetJobScheduler();
    if (m_SkinJobGroup < 0 || scheduler == nullptr ||
        !scheduler->SubmitJob(m_SkinJobGroup, RunWorkerSkinJob, record, nullptr))
        RunWorkerSkinJob(record);
}

void GfxDeviceWorker::EndSkinBatch()
{
    if (m_SkinJobGroup >= 0)
        if (JobScheduler* scheduler = GetJobScheduler())
            scheduler->WaitForGroup(m_SkinJobGroup);
    m_SkinJobGroup = -1;
    ReleaseSkinRecords();
    for (VBO* vbo : m_MappedVBOs)
        vbo->UnmapVertexStream(0);
    m_MappedVBOs.clear();
}

void GfxDeviceWorker::ReleaseSkinRecords()
{
    IGfxSkinningServices* services = GetGfxSkinningServices();
    for (uint8_t* record : m_SkinRecords)
    {
        if (services != nullptr)
            services->ReleaseSkinMeshInfo(reinterpret_cast<const SkinMeshInfo*>(record));
        KAVRA_FREE(kMemGfxThread, record);
    }
    m_SkinRecords.clear();
}
