# The curve's internal calls run on the script runtime with the engine image.
target_link_libraries(${stem} PRIVATE KavraKavraEngine KavraScriptingBindings KavraScripting KavraCamera KavraVantor)
