# The camera pixel-test scene (engine start-up, fixture shaders) on the GL tests' surfaceless context;
# run without MESA_GLES_VERSION_OVERRIDE (the ES 3.0 device).
target_link_libraries(PrePassBenchmark PRIVATE KavraCameraPixelTestSupport)
kavra_gl_test_program(PrePassBenchmark)
target_compile_options(KavraCameraPixelTestSupport PRIVATE -Wno-restrict)
