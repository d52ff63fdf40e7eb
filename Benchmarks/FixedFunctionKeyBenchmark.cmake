target_link_libraries(FixedFunctionKeyBenchmark PRIVATE KavraGfxDevice)
# The surfaceless context of the GL tests (the programs are linked once, before the timed loops).
kavra_gl_test_program(FixedFunctionKeyBenchmark)
