# The game's tyre model on the script runtime with the engine and game images.
target_link_libraries(${stem} PRIVATE KavraGameVehicle KavraGameImage KavraKavraEngine KavraScriptingBindings KavraScripting
                      KavraCamera KavraVantor)
