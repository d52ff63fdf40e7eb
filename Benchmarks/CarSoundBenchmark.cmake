# The car's sound behaviours (KavraGameVehicle) on the audio kit's capture mixer, built in code by the game's
# test rig.
target_link_libraries(CarSoundBenchmark PRIVATE KavraGameTestSupport KavraGameImage KavraGameVehicle KavraGameApp
                                                KavraAudio KavraAudioKit KavraScriptingBindings KavraScripting
                                                KavraKavraEngine KavraVantor)
