# How test programs are registered with CTest (kavra_discover_suites, below), and the labels beyond the
# subsystem's own that their tests get by suite or full name.
#
#   Threaded            tests that start threads; `make tsan` runs them under ThreadSanitizer
#   NoThreadSanitizer   tests that cannot pass under ThreadSanitizer for reasons of the tool; `make tsan`
#                       leaves them out. Each one below says why.
#
# scripts/check-thread-sanitizer-labels.py (label Build) fails when a test of a threaded suite forks or
# joins a thread from itself without being named in KAVRA_NO_THREAD_SANITIZER_TESTS or in
# KAVRA_FORKING_TESTS_RUN_UNDER_THREAD_SANITIZER.
#
# The labels are written with the tests when a program is linked (cmake/KavraSuiteDiscovery.cmake).

set(KAVRA_THREADED_SUITES
    # jobs, threads and the memory manager's per-thread allocators
    JobScheduler Thread Mutex MainThreadBiasedMutex Semaphore WakeSignal
    MemoryManager TLSAllocator StackAllocator DefaultAllocator DynamicHeap IphoneNewLabelAllocator
    Log
    # web requests, their loaders and the disk cache
    WWW WWWConnection WebStreamHeader WebStreamLoader FileStream Cache CurrentCache DiskCacheStream
    # web pages fetched from a loopback server's thread
    WebViewControllerTest WebViewControllerRunTest
    # asynchronous loading, serialized files, screenshots and preferences
    AsyncOperationTest AssetBundleTest PersistentManagerTest SerializedFileTest LoadingThreadIntegrationTest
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
    # particle systems updated in jobs on 0 to 7 workers
    ParticleFrameDriverTest
    # particle systems colliding with the world from jobs on 0 to 7 workers (batched ray casts at once)
    ParticleCollisionTest
    # the managed particle calls waiting for an update job held open on a worker
    ManagedParticleSystemTest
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
    # sub-shaders taking their tag IDs on two threads at once; program variants freed by the threaded
    # device's worker while the main thread builds
    SurfexParserThreads ThreadSharedObjectThreads SubShaderTagThreads SubProgramBlockThreads
    # physics kit scenes stepped on several threads at once
    KitThreads KitClothThreads
    # the audio kit's real-time outputs (their mixer threads) and OpenAL Soft's loopback device
    AudioKitRealTime AudioKitOpenAL AudioKitRealTimeUnits AudioKitRealTimeStreams
    # script audio filters called on the null output's mixer thread
    ManagedAudioFilterThreads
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
    # two threads making the system font catalogue's first query at once
    SystemFontCatalogueTest
    # a scripted-input file fed through a FIFO by a writer thread
    HostScriptFile
    # the social kit's completions on its own thread; the social callback queue filled from four threads;
    # player runs whose social completions hop from the kit's thread to the main run loop
    GameKitTest SocialQueueThreads GameCenterRunTest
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
    ProceduralMaterialTest ProceduralOutputCacheTest
    # the gameplay-video client's sharing screen answering on its worker; the replay strip sharing through it
    VideoShareTest ReplayControlsTest)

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

# Suites whose tests must each have a process of their own (run one CTest test per test); each says why.
set(KAVRA_ONE_TEST_PER_PROCESS_SUITES
    # Each test starts the whole player in the test's process; the script runtime initialises once per
    # process and the frame rate a script sets is the process's, so a second start sees the first's.
    ShellRunTest CameraCaptureRun
    # Its flows drive whole races under real physics (a minute and more each under the sanitizers): one
    # process each, so that they spread over the cores instead of adding up in one.
    RaceControllerTest)

# kavra_discover_suites(<target> LABEL <label> [TEST_PREFIX <prefix>] [WORKING_DIRECTORY <dir>]
#                       [PROPERTIES <name> <value>...])
#
# Registers a GoogleTest program's tests with CTest after every link of the program: one CTest test per
# suite (the program run with --gtest_filter=<suite>.*, named <prefix><suite>), since every process of a
# test program pays the sanitizers' start and leak check at exit (about 0.15 s) and many suites start the
# runtime once per process. A suite of KAVRA_ONE_TEST_PER_PROCESS_SUITES, and a test named in
# KAVRA_NO_THREAD_SANITIZER_TESTS, runs as a CTest test of its own (<prefix><suite>.<test>), the rest of its
# suite without it. Labels: <label>, Threaded for KAVRA_THREADED_SUITES, NoThreadSanitizer as above.
function(kavra_discover_suites target)
  cmake_parse_arguments(ARG "" "LABEL;TEST_PREFIX;WORKING_DIRECTORY" "PROPERTIES" ${ARGN})
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(extra "")
  foreach(value IN LISTS ARG_PROPERTIES)
    string(APPEND extra " [==[${value}]==]")
  endforeach()
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(config ${base}_suites_config.cmake)
  set(tests_file ${base}_suites.cmake)
  string(CONCAT content
       "set(program [==[$<TARGET_FILE:${target}>]==])\n"
       "set(working_dir [==[${ARG_WORKING_DIRECTORY}]==])\n"
       "set(prefix [==[${ARG_TEST_PREFIX}]==])\n"
       "set(label [==[${ARG_LABEL}]==])\n"
       "set(output [==[${tests_file}]==])\n"
       "set(extra_properties [===[${extra}]===])\n"
       "set(threaded_suites [==[${KAVRA_THREADED_SUITES}]==])\n"
       "set(untestable [==[${KAVRA_NO_THREAD_SANITIZER_TESTS}]==])\n"
       "set(one_per_process [==[${KAVRA_ONE_TEST_PER_PROCESS_SUITES}]==])\n")
  file(GENERATE OUTPUT ${config} CONTENT "${content}")
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -D KAVRA_SUITES_CONFIG=${config}
                             -P ${PROJECT_SOURCE_DIR}/cmake/KavraSuiteDiscovery.cmake
                     BYPRODUCTS ${tests_file}
                     VERBATIM)
  set(include_file ${base}_suites_include.cmake)
  file(WRITE ${include_file}
       "if(EXISTS [==[${tests_file}]==])\n"
       "  include([==[${tests_file}]==])\n"
       "else()\n"
       "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
