# Screenshots and the skinned mesh combiner (KavraGameRace) on the GL pixel rig of the track tests: the
# engine's OpenGL ES device on the surfaceless context, the managed runtime over the engine and game
# images, and libpng for the peer.
find_package(PNG REQUIRED)
target_link_libraries(ScreenshotBenchmark PRIVATE KavraGameTestSupport KavraGameRace KavraUiKit KavraCameraPixelTestSupport
                                                  KavraClasses PNG::PNG GTest::gtest)
kavra_gl_test_program(ScreenshotBenchmark)
