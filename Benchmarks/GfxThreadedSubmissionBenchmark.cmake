target_link_libraries(GfxThreadedSubmissionBenchmark PRIVATE KavraGfxDevice)
# The surfaceless context of the GL tests and their fake shell, handed to the worker thread.
kavra_gl_test_program(GfxThreadedSubmissionBenchmark)
