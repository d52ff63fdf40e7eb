# The player itself, with the same script images as kavra-player (the sample's, the game's and the game
# bundle's harness), on the game's bundle and the sample bundle this tree writes.
target_link_libraries(GameBundleBenchmark PRIVATE KavraClasses KavraSampleScripts KavraGameImage KavraGameBundleScripts)
target_compile_definitions(GameBundleBenchmark PRIVATE KAVRA_GAME_BUNDLE="${PROJECT_BINARY_DIR}/GameBundle"
                                                       KAVRA_SAMPLE_BUNDLE="${PROJECT_BINARY_DIR}/SampleBundle")
add_dependencies(GameBundleBenchmark game-bundle sample-bundle)
