# The race HUD's tachometer (KavraGameVehicle) on the engine with the main internal calls and the UI kit.
target_link_libraries(RaceHudBenchmark PRIVATE KavraGameImage KavraGameVehicle KavraGameRace KavraGameMenus
                                               KavraGameApp KavraUiKit KavraScriptingBindings KavraScripting
                                               KavraCamera KavraKavraEngine KavraVantor)
