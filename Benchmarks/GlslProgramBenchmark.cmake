target_link_libraries(GlslProgramBenchmark PRIVATE KavraGfxDevice)
# The surfaceless context of the GL tests, and their GL call counter (0 compiles, 0 vector uploads).
kavra_gl_test_program(GlslProgramBenchmark)
