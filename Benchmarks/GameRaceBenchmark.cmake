# The player itself, with the same script images as kavra-player (the sample's, the game's and the game
# bundle's harness), on the game bundle this tree writes.
target_link_libraries(GameRaceBenchmark PRIVATE KavraClasses KavraSampleScripts KavraGameImage KavraGameBundleScripts)
target_compile_definitions(GameRaceBenchmark PRIVATE KAVRA_GAME_BUNDLE="${PROJECT_BINARY_DIR}/GameBundle"
                                                     KAVRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(GameRaceBenchmark game-bundle)
