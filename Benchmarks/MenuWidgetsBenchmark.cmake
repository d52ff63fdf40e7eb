# The game's menu widgets (KavraGameMenus) on the engine with the main internal calls.
target_link_libraries(MenuWidgetsBenchmark PRIVATE KavraGameImage KavraGameMenus KavraGameApp KavraScriptingBindings
                                                   KavraScripting KavraCamera KavraKavraEngine KavraVantor)
