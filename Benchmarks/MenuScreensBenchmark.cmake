# The game's menu screens (KavraGameMenus) on the engine with the main internal calls.
target_link_libraries(MenuScreensBenchmark PRIVATE KavraGameImage KavraGameMenus KavraGameApp KavraGameData
                                                   KavraScriptingBindings KavraScripting KavraCamera KavraKavraEngine
                                                   KavraVantor)
