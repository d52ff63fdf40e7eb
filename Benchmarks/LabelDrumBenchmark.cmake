# The label drum's layout (KavraGameVehicle) on the engine with the main internal calls and the UI kit.
target_link_libraries(LabelDrumBenchmark PRIVATE KavraGameImage KavraGameVehicle KavraGameApp KavraUiKit
                                                 KavraScriptingBindings KavraScripting KavraCamera KavraKavraEngine
                                                 KavraVantor)
