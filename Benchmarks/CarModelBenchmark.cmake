# The car model (KavraGameVehicle) on the engine with physics, built in code by the game's test rig.
target_link_libraries(CarModelBenchmark PRIVATE KavraGameTestSupport KavraGameImage KavraGameVehicle KavraGameApp
                                                KavraPhysics KavraScriptingBindings KavraScripting KavraKavraEngine KavraVantor)
