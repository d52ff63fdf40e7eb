# The kit's scene of its pixel tests (engine start-up, runtime with the kit's image, UI camera and root)
# on the GL tests' surfaceless context; run without MESA_GLES_VERSION_OVERRIDE (the ES 3.0 device).
target_link_libraries(UiKitBenchmark PRIVATE KavraUiKit KavraCameraPixelTestSupport KavraScriptingBindings KavraiOS
                                             KavraClasses)
kavra_gl_test_program(UiKitBenchmark)
# The labels' font from the baker; Dear ImGui 1.86 (libimgui-dev) as the peer of the label frame.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KavraImGui REQUIRED IMPORTED_TARGET imgui)
target_link_libraries(UiKitBenchmark PRIVATE KavraUiFontBaker)
target_include_directories(UiKitBenchmark SYSTEM PRIVATE ${KavraImGui_INCLUDE_DIRS})
target_link_libraries(UiKitBenchmark PRIVATE ${KavraImGui_LINK_LIBRARIES})
