# The camera pixel-test scene (engine start-up, fixture shaders, mesh objects) on the GL tests'
# surfaceless context; run without MESA_GLES_VERSION_OVERRIDE (the ES 3.0 device).
target_link_libraries(ForwardLoopBenchmark PRIVATE KavraCameraPixelTestSupport)
kavra_gl_test_program(ForwardLoopBenchmark)
# g++ 12 at -O3 reports a false -Wrestrict inside std::string concatenation of the fixture shader texts.
target_compile_options(KavraCameraPixelTestSupport PRIVATE -Wno-restrict)
