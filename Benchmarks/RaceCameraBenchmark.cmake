# The race cameras (KavraGameRace) with 40 trackside cameras under the director, built in code by the
# game's test rig.
target_link_libraries(RaceCameraBenchmark PRIVATE KavraGameTestSupport KavraGameImage KavraGameRace KavraGameVehicle
                                                  KavraGameApp KavraScriptingBindings KavraScripting KavraKavraEngine
                                                  KavraVantor)
