# The kit's scene of its pixel tests (engine start-up, runtime with the kit's image, UI camera and root)
# on the GL tests' surfaceless context; run without MESA_GLES_VERSION_OVERRIDE (the ES 3.0 device).
target_link_libraries(UiKitBenchmark PRIVATE KavraUiKit KavraCameraPixelTestSupport KavraScriptingBindings KavraiOS
                                             KavraClasses)
kavra_gl_test_program(UiKitBenchmark)
