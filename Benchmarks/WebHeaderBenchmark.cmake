# The managed WWW's header parser; its peer is a plain std::string_view splitter in the same program.
target_link_libraries(${stem} PRIVATE KavraKavraEngine KavraScriptingBindings KavraScripting KavraCamera KavraVantor)
