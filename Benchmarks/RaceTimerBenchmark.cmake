# The race timer (KavraGameRace) on the engine with the main internal calls and the UI kit.
target_link_libraries(RaceTimerBenchmark PRIVATE KavraGameRace KavraGameImage KavraGameApp KavraUiKit
                                                 KavraScriptingBindings KavraScripting KavraCamera KavraKavraEngine
                                                 KavraVantor)
