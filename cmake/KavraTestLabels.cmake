# Labels beyond the subsystem's own, given to discovered tests by their suite or full name.
#
#   Threaded            tests that start threads; `make tsan` runs them under ThreadSanitizer
#   NoThreadSanitizer   tests that cannot pass under ThreadSanitizer for reasons of the tool; `make tsan`
#                       leaves them out. Each one below says why.
#
# scripts/check-thread-sanitizer-labels.py (label Build) fails when a test of a threaded suite forks or
# joins a thread from itself without being named in KAVRA_NO_THREAD_SANITIZER_TESTS or in
# KAVRA_FORKING_TESTS_RUN_UNDER_THREAD_SANITIZER.
#
# The labels are applied when CTest reads the test list, after the discovered tests are added.

set(KAVRA_THREADED_SUITES
    # jobs, threads and the memory manager's per-thread allocators
    JobScheduler Thread Mutex Semaphore WakeSignal
    MemoryManager TLSAllocator StackAllocator DefaultAllocator DynamicHeap IphoneNewLabelAllocator
    Log
    # web requests, their loaders and the disk cache
    WWW WWWConnection WebStreamHeader WebStreamLoader FileStream Cache CurrentCache DiskCacheStream
    # asynchronous loading, serialized files, screenshots and preferences
    AsyncOperationTest AssetBundleTest PersistentManagerTest SerializedFileTest
    ScreenshotTest ScreenshotImage ScreenshotPath ScreenshotSuperSize ScreenshotWriterQueueTest
    PlayerPrefsTest
    # the collector with attached threads
    HeapTest
    # accelerometer samples from the motion thread
    MotionInputTest DeviceInputHostTest
    # texture IDs handed out from several threads at once
    GfxDeviceIDs
    # batched ray casts of the 3D ray-cast service from several threads
    PhysicsRaycastThreadedTest
    # cloth scenes stepped on the job scheduler's workers
    ClothScenePoolThreadedTest
    # CPU skinning jobs on a scheduler with workers
    GfxSkinning
    # the skinned mesh renderer's skin jobs run through the device's skinning group on 0 and 3 workers
    SkinJob
    # a writer and a reader thread on one command ring
    CommandRingThreads GfxCommandRemoteReply
    # the threaded device's worker thread (also over the ES 2.0 and ES 3.0 devices, their programs' own
    # test entries)
    GfxDeviceWorkerThread ThreadedES2Parity ThreadedES3Parity ThreadedES3Skinning ThreadedDisplayListTest
    ThreadedVBOTest
    # a compute shader's device objects made and released through the threaded device's worker
    ComputeShaderThreaded
    # shader texts parsed on two threads at once; shared objects retained and released on two threads;
    # sub-shaders taking their tag IDs on two threads at once
    SurfexParserThreads ThreadSharedObjectThreads SubShaderTagThreads
    # physics kit scenes stepped on several threads at once
    KitThreads KitClothThreads
    # the Metal layer's execution thread (started by the first commit of a process)
    MetalShimCompletion MetalShimPass MetalShimBlit MetalShimRecording
    # the Metal device's frames committed to the layer and completed on its thread (the device's own
    # suites are labelled Threaded in Runtime/GfxDevice/Tests/Metal)
    KavraMetalEntryPoints
    # the shell's Metal frames on the layer (player runs under --api metal-shim); frames captured by the
    # screenshot writer thread
    MetalShellFrames CaptureShellRun
    # threads racing to make one folder
    DirectoryRaceTest
    # a scripted-input file fed through a FIFO by a writer thread
    HostScriptFile
    # a mesh read and cooked on a loading thread, then finished on the main thread
    MeshCollisionCacheTest
    # textures queued for upload by a loading thread
    Texture2DPendingUploads
    # the clean-up's objects deleted while a loading thread takes the persistent manager's lock
    PlayerCleanupLockOrderTest
    # the procedural system's worker linking and computing while the main thread rebuilds and forgets
    SubstanceSystemTest
    # procedural materials linked and computed by that worker, destroyed while it computes; their output
    # cache written and read on it
    ProceduralMaterialTest ProceduralOutputCacheTest)

set(KAVRA_NO_THREAD_SANITIZER_TESTS
    # The collector stops the world with signals; ThreadSanitizer holds signals back until the receiving
    # thread reaches a point of its own choosing, so the collector gives up ("Signals delivery fails
    # constantly") and aborts.
    HeapTest.AttachedThreadsKeepTheirObjectsThroughConcurrentCollections
    # Death test: fork() takes every allocator lock and the child makes the locks anew, which the tool
    # never sees released; it reports the destruction of a locked mutex in the child.
    MemoryManager.MainThreadCleanupReturnsEveryLabelToTheFallback
    # These fork a child process for the same reason (allocator locks held across fork and made anew in
    # the child); the tool reports a lock-order inversion against a lock it believes still held there.
    PlayerPrefsTest.AFileThatCannotBeReadIsLeftAsItIsAndNeverSavedOver
    PlayerPrefsTest.AFailedWriteIsReportedAndKeepsTheOldFile
    PlayerPrefsTest.TwoProcessesSavingAtOnceAlwaysLeaveAWholeFile
    PlayerPrefsTest.AGarbageFileInHomeIsMovedAsideAndAnotherProcessReadsTheNewStore
    PlayerPrefsTest.AReadThatFailsOnceIsRetriedAndTheSessionsChangesAreMergedIntoTheFile
    DiskCacheStream.WriteErrorAtCloseKeepsTheCachedCopy
    # The thread joins itself to check the report; the tool aborts the process on a self-join before the
    # join can fail.
    Thread.JoiningItselfIsReported)

# Tests of threaded suites that fork and still pass under the tool (checked with `make tsan`): a child
# that only dies (a death test) or only exits without taking a lock the tool saw held.
set(KAVRA_FORKING_TESTS_RUN_UNDER_THREAD_SANITIZER
    MemoryManager.ThrowingNewNeverReturnsNull
    MemoryManager.ForkWhileAnotherThreadAllocatesLeavesTheChildUsable)

function(kavra_label_tests target label)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake")
  file(WRITE "${include_file}"
       "set(threaded_suites \"${KAVRA_THREADED_SUITES}\")\n"
       "set(untestable \"${KAVRA_NO_THREAD_SANITIZER_TESTS}\")\n"
       "foreach(test IN LISTS ${target}_TESTS)\n"
       "  set(labels ${label})\n"
       "  string(REGEX REPLACE \"^([^/]*/)?([^.]*)\\\\..*$\" \"\\\\2\" suite \"\${test}\")\n"
       "  list(FIND threaded_suites \"\${suite}\" found)\n"
       "  if(NOT found EQUAL -1)\n"
       "    list(APPEND labels Threaded)\n"
       "  endif()\n"
       "  list(FIND untestable \"\${test}\" found)\n"
       "  if(NOT found EQUAL -1)\n"
       "    list(APPEND labels NoThreadSanitizer)\n"
       "  endif()\n"
       "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"\${labels}\")\n"
       "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
