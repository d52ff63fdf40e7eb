# The managed GUI layout passes over the engine's styles.
target_link_libraries(${stem} PRIVATE KavraKavraEngine KavraScriptingBindings KavraScripting KavraIMGUI KavraVantor)
