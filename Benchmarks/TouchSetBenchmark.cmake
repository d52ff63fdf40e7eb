# The three touch-control sets (KavraGameVehicle) on the engine with the main internal calls.
target_link_libraries(TouchSetBenchmark PRIVATE KavraGameImage KavraGameVehicle KavraGameApp KavraUiKit
                                                 KavraScriptingBindings KavraScripting KavraCamera KavraKavraEngine
                                                 KavraVantor)
