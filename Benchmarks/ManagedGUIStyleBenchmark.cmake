# The managed skin's style look-up and the managed event's type filter over the GUI core.
target_link_libraries(${stem} PRIVATE KavraKavraEngine KavraScriptingBindings KavraScripting KavraIMGUI KavraCamera
                      KavraVantor)
