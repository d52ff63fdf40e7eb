# The skinned mesh combiner (KavraGameRace) over 200 parts built in code by the game's test rig.
target_link_libraries(ScreenshotBenchmark PRIVATE KavraGameTestSupport KavraGameImage KavraGameRace KavraGameVehicle
                                                  KavraGameApp KavraScriptingBindings KavraScripting KavraKavraEngine
                                                  KavraVantor)
