# The game's tilt input and steering response (KavraGameVehicle) on the engine with the main internal calls.
target_link_libraries(TiltInputBenchmark PRIVATE KavraGameImage KavraGameVehicle KavraGameApp KavraScriptingBindings
                                                 KavraScripting KavraCamera KavraKavraEngine KavraVantor)
