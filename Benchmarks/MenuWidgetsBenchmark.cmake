# The game's menu widgets (KavraGameMenus) on the engine with the main internal calls.
target_link_libraries(MenuWidgetsBenchmark PRIVATE KavraGameImage KavraGameMenus KavraGameApp KavraScriptingBindings
                                                   KavraScripting KavraCamera KavraKavraEngine KavraVantor)
# The popup benchmark builds the standard popup prefab with the menus' test rig.
target_sources(MenuWidgetsBenchmark PRIVATE ${PROJECT_SOURCE_DIR}/Game/Menus/Tests/Support/PopupRig.cpp)
target_link_libraries(MenuWidgetsBenchmark PRIVATE KavraGameData)
