# The game's tween engine (KavraGameApp) on the engine with the main internal calls.
target_link_libraries(TweenBenchmark PRIVATE KavraGameImage KavraGameApp KavraScriptingBindings KavraScripting KavraCamera
                                             KavraKavraEngine KavraVantor)
