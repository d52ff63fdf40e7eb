# Persistent events on the managed runtime beside a vector of std::function.
target_link_libraries(${stem} PRIVATE KavraKavraEngine KavraScriptingBindings KavraScripting KavraCamera KavraVantor)
