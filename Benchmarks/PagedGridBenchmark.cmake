# The menu screens' layout pieces (KavraGameMenus) on the engine with the main internal calls.
target_link_libraries(PagedGridBenchmark PRIVATE KavraGameImage KavraGameMenus KavraGameApp KavraGameData
                                                   KavraScriptingBindings KavraScripting KavraCamera KavraKavraEngine
                                                   KavraVantor)
