# The race car of the wheel rig (KavraGameVehicle) on the code-built test track, built by the game's test rig.
target_link_libraries(CarRigBenchmark PRIVATE KavraGameTestSupport KavraGameImage KavraGameVehicle KavraGameApp
                                              KavraPhysics KavraPhysicsKit KavraScriptingBindings KavraScripting
                                              KavraKavraEngine KavraVantor)
