#pragma once

// The worker of the threaded device: it owns the real back end behind a GfxDeviceClient, reads the
// command stream the client writes into the main ring (GfxCommandStream.h), runs each command on the
// real device, writes results back into memory the client handed over and answers the client's waits
// through two semaphores. Normally on its own thread "KavraGfxDeviceWorker"; a worker without a thread
// only replays display lists on the calling thread (CallDisplayList).
//
// Replayed display lists are read through one fixed reader per nesting level; the depth is bounded by
// the call stack the owner asks for (4 for the client): a call beyond it is logged and skipped, the
// list's reference released.

#include <atomic>
#include <cstdint>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/GfxSupport/CommandRingBuffer.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"

class GfxDevice;
class Thread;
class ThreadedDisplayList;
class VBO;

class GfxDeviceWorker
{
public:
    // The name of the worker's thread.
    static constexpr const char* kThreadName = "KavraGfxDeviceWorker";

    GfxDeviceWorker(int maxCallDepth, CommandRingBuffer* mainQueue);
    // Joins the thread (the owner sent the quit command first), then destroys the real device on the
    // calling thread, which takes the graphics context back for it.
    ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Creates the real device of the kind (8, 11, 16) and, when asked, the thread that drives it: the
    // calling thread lets the graphics context go first and the thread takes it. Null when the device
    // could not be made (then nothing runs); a thread that cannot start leaves the device on the calling
    // thread (false from HasThread).
    GfxDevice* CreateRealDevice(int deviceType, bool startThread, bool deviceFlag);
    // Starts the thread for a device made without one (after the owner has read what it needs of the
    // device on this thread). False when there is no device, a thread runs already, or it cannot start.
    bool StartThread();

    // Reads and executes one command from reader.
    void RunCommand(CommandRingBuffer& reader);
    // One step of the worker's loop: the next command of the main queue or of the innermost list.
    void RunNextCommand() { RunCommand(CurrentReader()); }
    // Replays a list to its end on the calling thread (no worker thread; its patch values already
    // written into its data by the caller).
    void CallDisplayList(ThreadedDisplayList& list);

    void SignalReply() { m_ReplySemaphore.Signal(); }
    void WaitForReply() { m_ReplySemaphore.WaitForSignal(); }
    void Signal() { m_PresentSemaphore.Signal(); }
    void WaitForSignal() { m_PresentSemaphore.WaitForSignal(); }
    // Returns once the worker executed `fence` CPU-fence markers (polled every millisecond; the signed
    // 32-bit distance, so that the counters may wrap).
    void WaitOnCPUFence(uint32_t fence);
    // The statistics of the real device as the last synchronise command left them.
    void GetLastFrameStats(GfxDeviceStats& destination);

    // The data block after a command's fixed payload: copied into the scratch array when it came as bulk
    // data (longer than half the ring, outside display lists), else in place in the ring after the read
    // space was given back (valid until the next release). Null when the ring refused it.
    const uint8_t* ReadStreamData(CommandRingBuffer& reader, uint32_t size);
    // Answers a reply-block request of the asker with up to sourceSize bytes.
    void WriteReplyData(CommandRingBuffer& reader, const void* source, uint32_t sourceSize);

    GfxDevice* GetDevice() const { return m_Device; }
    bool HasThread() const { return m_Thread != nullptr; }
    int GetCallDepth() const { return m_CallDepth; }
    int GetMaxCallDepth() const { return m_MaxCallDepth; }
    bool OwnsContext() const { return m_OwnsContext.load(std::memory_order_acquire); }
    int32_t GetPresentCounter() const { return m_PresentCounter.load(std::memory_order_acquire); }
    uint32_t GetFenceCounter() const { return m_FenceCounter.load(std::memory_order_acquire); }
    // The code of the last command read by any worker (for the not-handled message).
    static int32_t GetLastCommand();

private:
    static void* ThreadEntry(void* self);
    // The reader of the next command: the main queue, or the level reader of the innermost list.
    CommandRingBuffer& CurrentReader() { return *m_CurrentReader; }
    void EnterDisplayList(ThreadedDisplayList& list);
    void ReturnFromDisplayList();
    void Execute(int32_t code, CommandRingBuffer& reader);
    void ExecuteRecords(int32_t code, CommandRingBuffer& reader);
    void ExecuteSurfaces(int32_t code, CommandRingBuffer& reader);
    void ExecuteTextures(int32_t code, CommandRingBuffer& reader);
    void ExecuteFrame(int32_t code, CommandRingBuffer& reader);
    void ExecuteGeometry(int32_t code, CommandRingBuffer& reader);
    void ExecuteCompute(int32_t code, CommandRingBuffer& reader);
    void ExecuteVBOCommand(int32_t code, CommandRingBuffer& reader);
    void BeginSkinBatch(int count);
    void SkinMesh(CommandRingBuffer& reader);
    void EndSkinBatch();
    void ReleaseSkinRecords();

    int m_CallDepth = 0;
    int m_MaxCallDepth = 0;
    Thread* m_Thread = nullptr;
    CommandRingBuffer* m_CurrentReader = nullptr;
    CommandRingBuffer* m_MainQueue = nullptr;
    CommandRingBuffer* m_LevelReaders = nullptr;
    ThreadedDisplayList** m_CallStack = nullptr;
    DynamicArray<uint8_t> m_Scratch;
    // Copied skin records of the current skinning batch (each kSkinMeshRecordBytes, 16-aligned).
    DynamicArray<uint8_t*> m_SkinRecords;
    DynamicArray<VBO*> m_MappedVBOs;
    int m_SkinJobGroup = -1;
    Semaphore m_PresentSemaphore;
    Semaphore m_ReplySemaphore;
    std::atomic<uint32_t> m_FenceCounter{0};
    std::atomic<int32_t> m_PresentCounter{0};
    Mutex m_StatisticsMutex;
    GfxDeviceStats m_StatisticsSnapshot;
    GfxDevice* m_Device = nullptr;
    std::atomic<bool> m_OwnsContext{true};
    bool m_Quit = false;
};
