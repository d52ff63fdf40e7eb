# The managed text generator over the engine's generator and the DejaVu face.
find_package(Freetype REQUIRED)
target_link_libraries(${stem} PRIVATE KavraKavraEngine KavraScriptingBindings KavraScripting KavraText KavraGraphics
                      KavraCamera KavraVantor Freetype::Freetype)
