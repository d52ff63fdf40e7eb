# Ground conforming of the race scene (KavraGameRace) on the engine with physics and the main internal calls.
target_link_libraries(${stem} PRIVATE KavraGameImage KavraGameRace KavraKavraEngine KavraScriptingBindings KavraScripting
                                      KavraPhysics KavraCamera KavraShaders KavraGraphics KavraVantor)
